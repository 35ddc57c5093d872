/*
 * Turns the cable's raw blocks into a profile text and reads such a text back. WriteSerialHeader
 * decodes the first block into the "M|F,…" line. WriteSerialSamples unpacks the binary-coded
 * decimal stream of the later blocks into three-digit lines, and WriteGapRamp fills runs of 999
 * values. TextOut carries all output with CR LF line ends and records any failed write. On import,
 * ReadSerialLogInfo parses the header line strictly into a ProfileInfo, and CountDiveTimeSamples
 * rescans the same file for the dive time. ImportSerialLogs runs this for each file and throws at
 * the first bad header.
 */
#include "morvane/transfer/SerialLog.h"

#include "platform/sys/FileHandle.h"
#include "morvane/core/MainServices.h"
#include "platform/db/DateTime.h"
#include "platform/sys/RegularFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace seriallog {

namespace {

// Two BCD nibbles as a decimal number: 0x42 gives 42. Nibbles above 9 are not rejected, so 0xAB
// gives 10 * 10 + 11 = 111.
int Nibbles2(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

using FilePtr = sys::TUniqueFile;

// Reads text lines as the C runtime's text mode gives them: CR LF is one line end. A line is
// cut to maxChars and the rest of it skipped, so no file makes a line grow without bound.
class LineReader {
public:
    explicit LineReader(const std::string& path) : f_(sys::OpenRegularFileStream(path)) {}
    bool IsOpen() const { return f_ != nullptr; }
    bool Next(std::string& line, size_t maxChars) {
        line.clear();
        if (!f_) return false;
        int c = std::getc(f_.get());
        // Returns false only when nothing is left to read, so a last line without '\n' is still
        // returned.
        if (c == EOF) return false;
        // Keeps at most maxChars + 1 characters so that a CR just past the limit can still be told
        // from text. With maxChars 3, "abc\r\n" keeps "abc\r" and becomes "abc", while "abcd\r\n"
        // keeps "abcd" and is cut to "abc".
        for (; c != EOF && c != '\n'; c = std::getc(f_.get()))
            if (line.size() < maxChars + 1) line.push_back(static_cast<char>(c));
        // The CR of a CR LF pair belongs to the line end, not to the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > maxChars) line.resize(maxChars);
        return true;
    }

private:
    FilePtr f_;
};

// A field as the platform's strict integer conversion takes it: blanks around, an optional
// sign, decimal digits, within 32 bits.
bool ParseField(std::string_view s, int& value) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A sign alone, or a field of blanks only, is rejected.
    if (s.empty()) return false;
    long long v = 0;
    for (char c : s) {
        // Any inner non-digit fails the field, including an inner blank: "1 2" is rejected.
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Allowing INT_MAX + 1 here lets "-2147483648" parse. The positive "2147483648" is then
        // rejected by the range check. The bound also stops long digit runs from overflowing.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// The leading decimal number of a line, as the C library's atoi reads it (0 for none).
long long LeadingNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v < 1000000000000LL) v = v * 10 + (s[i] - '0');
    return negative ? -v : v;
}

std::vector<std::string> SplitCommas(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        // Always gives at least one field: "a,,b," gives "a", "", "b", "" and an empty line gives
        // one empty field.
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

} // namespace

void TextOut::Line(const std::string& text) {
    // Without a file nothing is written, but the failure is kept so that Failed reports it.
    if (!f_) {
        failed_ = true;
        return;
    }
    // Empty text skips the data write, so an empty line is just CR LF.
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f_) != text.size()) failed_ = true;
    if (std::fwrite("\r\n", 1, 2, f_) != 2) failed_ = true;
}

void TextOut::Value(int v) {
    char buf[16];
    // Pads to three digits: 7 gives "007", 1234 gives "1234" and -5 gives "-05".
    std::snprintf(buf, sizeof buf, "%03d", v);
    Line(buf);
}

bool DecodeSerialHeader(std::span<const uint8_t> b, SerialHeader& out) {
    // The 32-byte minimum makes every index up to 23 below in range.
    if (b.size() < kBlockSize) return false;
    if (b[4] == kUnitMetric)
        out.Unit = 'M';
    else if (b[4] == kUnitImperial)
        out.Unit = 'F';
    else
        return false;
    int* v = out.Values;
    // Each value is its nibbles in decimal, with no range check. For example, bytes 0x12 and 0x34
    // give 1234.
    v[0] = Nibbles2(b[5]) * 100 + Nibbles2(b[6]); // year
    v[1] = Nibbles2(b[7]);                         // month
    v[2] = Nibbles2(b[8]);                         // day
    v[3] = b[9];                                   // dive of the day, a plain number
    for (int i = 0; i < 3; ++i) v[4 + i] = Nibbles2(b[10 + i]); // entry time
    for (int i = 0; i < 3; ++i) v[7 + i] = Nibbles2(b[13 + i]); // surfacing time
    v[10] = Nibbles2(b[16]);                       // rest hour
    v[11] = Nibbles2(b[17]);                       // rest minute
    // Three nibbles span two bytes: b[18] = 0x12 with b[19] = 0x3_ gives 123. The low nibble of
    // b[19] then leads the next value, so b[19] = 0x_1 with b[20] = 0x05 gives 105.
    v[12] = Nibbles2(b[18]) * 10 + (b[19] >> 4);           // maximum depth
    v[13] = (b[19] & 0x0F) * 100 + Nibbles2(b[20]);        // minimum water temperature
    v[14] = Nibbles2(b[21]) * 10 + (b[22] >> 4);           // average depth
    v[15] = (b[22] & 0x0F) * 100 + Nibbles2(b[23]);        // a further value, kept as it came
    return true;
}

int WriteSerialHeader(TextOut& out, std::span<const uint8_t> block) {
    SerialHeader h;
    // On a bad unit nothing has been written yet.
    if (!DecodeSerialHeader(block, h)) return kBadUnit;
    std::string line(1, h.Unit);
    // The unit letter, then the 16 values joined with commas, for example "M,1234,…".
    for (int v : h.Values) line += "," + std::to_string(v);
    out.Line(line);
    // This empty line is the second line, which CountDiveTimeSamples skips.
    out.Line("");
    return out.Failed() ? kWriteFailed : kOk;
}

// For a = 100, b = 40, n = 2: diff is 60 and step is 60 / 3 = 20, so it writes 080, 060, then 040.
// The step rounds up only when the remainder exceeds 4. For a = 0, b = 50, n = 1 the remainder is
// 0 and step is 25, giving 025, 050. With n = 0 only b is written.
void WriteGapRamp(TextOut& out, int a, int b, long n) {
    const long diff = static_cast<long>(a) - b;
    long step = std::labs(diff / (n + 1));
    if (diff % (n + 1) > 4) ++step;
    for (long k = 1; k <= n; ++k) {
        // Caps the move at |diff|, so a rounded-up step never passes b.
        const long moved = std::min(step * k, std::labs(diff));
        out.Value(static_cast<int>(diff >= 0 ? a - moved : a + moved));
    }
    out.Value(b);
}

int WriteSerialSamples(TextOut& out, std::span<const uint8_t> stream) {
    int last = 0;     // the last valid value; a separator does not reset it
    long pending = 0; // missing values not written yet
    int digits = 0, value = 0;

    // A 999 is only counted. The next valid value first ramps from the last valid value over the
    // pending cells: 010, 999, 999, 040 writes 010, 020, 030, 040.
    auto complete = [&](int v) {
        if (v == kMissingValue) {
            ++pending;
            return;
        }
        if (pending > 0)
            WriteGapRamp(out, last, v, pending);
        else
            out.Value(v);
        pending = 0;
        last = v;
    };
    // A trailing gap ramps to 0 over as many lines as it had samples: 030, 999, 999 writes 030,
    // 015, 000.
    auto closeGap = [&] {
        if (pending > 0) WriteGapRamp(out, last, 0, pending - 1);
        pending = 0;
    };

    for (uint8_t byte : stream) {
        // Digits of an unfinished value are dropped at the end byte.
        if (byte == kEndByte) break;
        if (byte == kSeparatorByte) {
            // Closes any gap, writes the empty line between the depth and temperature blocks, and
            // drops partial digits. last carries over into the next block.
            closeGap();
            out.Line("");
            digits = value = 0;
            continue;
        }
        // Each byte gives two digits, so values straddle bytes: 0x12 0x34 0x56 gives 123 and 456.
        // Nibbles above 9 are added as they are, so a value can exceed 999.
        for (int nibble : {byte >> 4, byte & 0x0F}) {
            value = value * 10 + nibble;
            if (++digits == 3) {
                complete(value);
                digits = value = 0;
            }
        }
    }
    closeGap();
    return out.Failed() ? kWriteFailed : kOk;
}

TDateTime CountDiveTimeSamples(const std::string& path) {
    LineReader in(path);
    // A file that cannot be opened gives a dive time of 0.
    if (!in.IsOpen()) return 0;
    std::string line;
    if (!in.Next(line, kMaxHeaderLine)) return 0;
    const char unit = line.empty() ? '\0' : line[0];
    // An unknown unit letter sets the threshold to LLONG_MIN, so every depth line counts.
    const long long above = unit == 'M' ? 9 : unit == 'F' ? 3 : LLONG_MIN;
    // Skips the second line, whatever it holds; the writer puts an empty line there.
    in.Next(line, kMaxHeaderLine);
    long long count = 0;
    // Stops at the first empty line, which separates depth from temperature, or at the end of the
    // file.
    while (in.Next(line, kMaxHeaderLine) && !line.empty())
        if (LeadingNumber(line) > above) ++count;
    // Each sample is 5 seconds, as a fraction of a day: 720 samples are 3600 s, or about 0.0417.
    return static_cast<double>(count * 5) / 86400.0;
}

SerialLogRead ReadSerialLogInfo(const std::string& path, ProfileInfo& info, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return SerialLogRead::BadHeader;
    };
    LineReader in(path);
    if (!in.IsOpen()) return SerialLogRead::Missing;
    std::string line;
    // An empty file counts as a bad header, not a missing one.
    if (!in.Next(line, kMaxHeaderLine)) return fail("the header line is missing");
    const std::vector<std::string> fields = SplitCommas(line);
    if (fields.size() < kHeaderValues) return fail("the header line has too few fields");
    // f[i] holds field i. f[0] stays 0 because field 0 is the unit letter, and field 16, the
    // header's last value, is not read.
    int f[kHeaderValues] = {};
    for (int i = 1; i < kHeaderValues; ++i)
        if (!ParseField(fields[static_cast<size_t>(i)], f[i]))
            return fail("'" + fields[static_cast<size_t>(i)] + "' is not a valid integer value");

    ProfileInfo p;
    // Zeroes every field that is not set below.
    std::memset(&p, 0, sizeof p);
    // Only exactly "M" gives mode 1; "F" and any other text give 2.
    p.Mode = fields[0] == "M" ? 1 : 2;
    // The record is packed: its date-time fields are filled through locals, never by reference.
    TDateTime date = 0, entry = 0, surf = 0, rest = 0;
    // An impossible date, such as month 13, fails the whole header.
    if (!db::TryEncodeDate(f[1], f[2], f[3], date)) return fail("the date is invalid");
    if (!db::TryEncodeTime(f[5], f[6], f[7], 0, entry) || !db::TryEncodeTime(f[8], f[9], f[10], 0, surf) ||
        !db::TryEncodeTime(f[11], f[12], 0, 0, rest))
        return fail("a time is invalid");
    p.Date = date;
    p.TodayNO = f[4];
    p.EntryTime = entry;
    p.SurfTime = surf;
    p.RestTime = rest;
    // Reopens the file for a second pass over the depth lines.
    p.DiveTime = CountDiveTimeSamples(path);
    p.MaxDepth = f[13];
    p.MinWater = f[14];
    p.AveDepth = f[15];
    // info is assigned only on success; any failure leaves it untouched.
    info = p;
    return SerialLogRead::Ok;
}

int ImportSerialLogs(const std::vector<std::string>& files, TMainServices& services,
                     const AddReceivedDiveFn& addReceivedDive, const std::function<void()>& pump) {
    if (files.empty()) return 0;
    // Capped at INT16_MAX, and so is each position, so past 32767 files the bar stays full.
    services.SetProgressMax(static_cast<std::int16_t>(std::min<size_t>(files.size(), INT16_MAX)));
    int count = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        services.SetProgressPosition(static_cast<std::int16_t>(std::min<size_t>(i + 1, INT16_MAX)));
        ProfileInfo info;
        std::string why;
        switch (ReadSerialLogInfo(files[i], info, &why)) {
        // A missing file is skipped without a message, but the progress bar has already moved past
        // it.
        case SerialLogRead::Missing: continue;
        // Earlier dives stay stored; the message names the file and the reason.
        case SerialLogRead::BadHeader: throw ESerialLogError(files[i] + ": " + why);
        case SerialLogRead::Ok: break;
        }
        // Without an addReceivedDive function nothing is stored and the count stays 0. Results
        // other than 1 are not counted.
        if (addReceivedDive && addReceivedDive(info, files[i]) == 1) ++count;
        if (pump) pump();
    }
    return count;
}

} // namespace seriallog
