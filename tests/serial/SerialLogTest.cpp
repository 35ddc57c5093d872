/*
 * Tests the serial capture log. WriteSerialHeader turns a watch header block into one
 * comma-separated line and an empty line, and WriteSerialSamples decodes the packed sample stream
 * into three-digit lines, filling in missing values. ReadSerialLogInfo reads such a file back into
 * a ProfileInfo, and CountDiveTimeSamples counts dive time from its depth lines. ImportSerialLogs
 * runs the reader over several files, reports progress through the services and hands each dive to
 * a store callback. Pack, Join and HeaderBlock build watch bytes, and Written captures what a
 * writer put into a file.
 */
#include "support/QuietMainServices.h"
#include "morvane/transfer/SerialLog.h"
#include "platform/db/DateTime.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>

using namespace seriallog;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

using Bytes = std::vector<uint8_t>;

// Packs three-digit values two to three bytes, as the watch streams them; an odd value count
// leaves a half byte that the next separator or the end drops.
Bytes Pack(std::initializer_list<int> values) {
    // Each value becomes three decimal digits, one per nibble, high nibble first: Pack({5, 120})
    // gives nibbles 0,0,5,1,2,0 and bytes 0x00, 0x51, 0x20.
    std::vector<int> nibbles;
    for (int v : values) {
        nibbles.push_back(v / 100 % 10);
        nibbles.push_back(v / 10 % 10);
        nibbles.push_back(v % 10);
    }
    // Pads an odd nibble count with 0, so Pack({100}) gives 0x10, 0x00.
    if (nibbles.size() % 2) nibbles.push_back(0);
    Bytes out;
    for (size_t i = 0; i < nibbles.size(); i += 2) out.push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kSep{kSeparatorByte};
const Bytes kEnd{kEndByte};

Bytes HeaderBlock(uint8_t unit = kUnitMetric) {
    Bytes b(kBlockSize, 0);
    b[3] = 5;
    b[4] = unit;
    b[5] = 0x20, b[6] = 0x23, b[7] = 0x07, b[8] = 0x15; // 2023-07-15
    b[9] = 2;                                          // dive of the day, plain
    b[10] = 0x10, b[11] = 0x05, b[12] = 0x30;          // entry 10:05:30
    b[13] = 0x10, b[14] = 0x52, b[15] = 0x00;          // surfacing 10:52:00
    b[16] = 0x01, b[17] = 0x30;                        // rest 1:30
    // Each three-byte group holds two three-digit BCD values: 0x12 0x32 0x45 reads as digits 1,2,3
    // and 2,4,5.
    b[18] = 0x12, b[19] = 0x32, b[20] = 0x45;          // max depth 123, min water 245
    b[21] = 0x06, b[22] = 0x78, b[23] = 0x90;          // average depth 67, further 890
    return b;
}

class SerialLogTest : public testsupport::TempFolderTest {
protected:
    std::string Path(const std::string& name) const { return folders.root() + "/" + name; }

    // Runs a writer into a file and gives its bytes.
    template <class Fn>
    std::string Written(Fn fn, int* result = nullptr) {
        const std::string path = Path("out.log");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        TextOut out(f);
        const int r = fn(out);
        std::fclose(f);
        if (result) *result = r;
        return readFile(path);
    }

    std::string Samples(const Bytes& stream, int* result = nullptr) {
        return Written([&](TextOut& out) { return WriteSerialSamples(out, stream); }, result);
    }
};

// Every line, the last included, ends in CRLF, as the writers put it.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

TEST_F(SerialLogTest, HeaderBlockBecomesTheHeaderLineAndAnEmptyLine) {
    int r = 0;
    EXPECT_EQ(Written([](TextOut& out) { return WriteSerialHeader(out, HeaderBlock()); }, &r),
              "M,2023,7,15,2,10,5,30,10,52,0,1,30,123,245,67,890\r\n\r\n");
    EXPECT_EQ(r, kOk);
    // The imperial unit byte turns the leading letter into F.
    EXPECT_EQ(Written([](TextOut& out) { return WriteSerialHeader(out, HeaderBlock(kUnitImperial)); }).substr(0, 7),
              "F,2023,");
}

TEST_F(SerialLogTest, UnknownUnitOrShortBlockWritesNothing) {
    int r = 0;
    // An unknown unit byte and a block one byte short both report kBadUnit and write nothing.
    EXPECT_EQ(Written([](TextOut& out) { return WriteSerialHeader(out, HeaderBlock(0x41)); }, &r), "");
    EXPECT_EQ(r, kBadUnit);
    Bytes shortBlock = HeaderBlock();
    shortBlock.resize(kBlockSize - 1);
    EXPECT_EQ(Written([&](TextOut& out) { return WriteSerialHeader(out, shortBlock); }, &r), "");
    EXPECT_EQ(r, kBadUnit);
}

struct SampleCase {
    const char* name;
    Bytes stream;
    std::string lines;
};

// Missing values (999) between two known ones are filled by a straight ramp with an integer step;
// a remainder above 4 rounds the step up, and no filled value goes past its target.
TEST_F(SerialLogTest, SampleStreamsDecodeAndFillGaps) {
    // Worked: 120 to 80 over four intervals steps by -10. 69 to 0 over seven is 9 remainder 6, so
    // the step is 10 and the last fill is 9. 13 to 0 over eight is 1 remainder 5, so it rounds up
    // to 2 and clamps the seventh fill at 0. Missing values at the start ramp from 0, and trailing
    // ones before a separator or the end ramp toward 0. A value after a separator ramps from the
    // one before it, and the separator itself writes an empty line.
    const SampleCase cases[] = {
        {"plain values", Join({Pack({5, 120, 340}), kEnd}), Lines({"005", "120", "340"})},
        {"gap between two depths", Join({Pack({120, 999, 999, 999, 80}), kEnd}),
         Lines({"120", "110", "100", "090", "080"})},
        {"the worked ramp", Join({Pack({100, 999, 999, 999, 999, 50}), kEnd}),
         Lines({"100", "090", "080", "070", "060", "050"})},
        {"a remainder above 4 rounds the step up", Join({Pack({69, 999, 999, 999, 999, 999, 999, 0}), kEnd}),
         Lines({"069", "059", "049", "039", "029", "019", "009", "000"})},
        {"a rounded step never passes its target", Join({Pack({13, 999, 999, 999, 999, 999, 999, 999, 0}), kEnd}),
         Lines({"013", "011", "009", "007", "005", "003", "001", "000", "000"})},
        {"a stream that starts missing ramps from 0", Join({Pack({999, 999, 60}), kEnd}),
         Lines({"020", "040", "060"})},
        {"missing at the end of temperatures close toward 0",
         Join({Pack({100}), kSep, Pack({250, 999, 999}), kEnd}), Lines({"100", "", "250", "125", "000"})},
        {"one missing value before the separator", Join({Pack({100, 999}), kSep, Pack({250}), kEnd}),
         Lines({"100", "000", "", "250"})},
        {"the separator keeps the last value", Join({Pack({100}), kSep, Pack({999, 200}), kEnd}),
         Lines({"100", "", "150", "200"})},
        {"the end byte stops the stream", Join({Pack({100, 200}), kEnd, Pack({300})}), Lines({"100", "200"})},
        {"no end byte: the stream's end", Pack({100, 200}), Lines({"100", "200"})},
        {"an empty stream", kEnd, ""},
    };
    // Each case runs through its own file and must report kOk even when values were filled.
    for (const SampleCase& c : cases) {
        int r = 0;
        EXPECT_EQ(Samples(c.stream, &r), c.lines) << c.name;
        EXPECT_EQ(r, kOk) << c.name;
    }
}

TEST_F(SerialLogTest, HostileStreamsStayWithinTheirBytes) {
    // A fixed seed makes the 50 random streams, of 1 to 2000 bytes each, the same on every run.
    std::mt19937 rng(7);
    std::vector<Bytes> streams = {Bytes(4096, 0xEF), Bytes(4096, 0x99), Bytes(4096, 0xAB), Bytes(3, 0xFE),
                                  Bytes{0xFE, 0xFE, 0xFE, 0xEF}};
    for (int i = 0; i < 50; ++i) {
        Bytes b(1 + rng() % 2000);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        streams.push_back(b);
    }
    for (const Bytes& s : streams) {
        int r = 0;
        const std::string text = Samples(s, &r);
        EXPECT_EQ(r, kOk);
        // Every line is a number or empty: nothing from beyond the stream leaks in.
        EXPECT_EQ(text.find_first_not_of("0123456789\r\n"), std::string::npos);
    }
}

TEST_F(SerialLogTest, AFailedWriteIsReported) {
    // /dev/full refuses every write; with buffering off, the failure shows in the header write
    // itself rather than at fclose.
    std::FILE* f = std::fopen("/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);
    TextOut out(f);
    EXPECT_EQ(WriteSerialHeader(out, HeaderBlock()), kWriteFailed);
    std::fclose(f);
}

TEST_F(SerialLogTest, CaptureFileReadsBackIntoTheDiveRecord) {
    const std::string path = Path("quen0000.log");
    writeFile(path, Lines({"M,2023,7,15,2,10,5,30,10,52,0,1,30,123,245,67,890", "", "005", "009", "010", "",
                           "250", "240"}));
    ProfileInfo info;
    // Filling with 0xAA first shows any field the reader leaves unset, since the checks below
    // expect each one to be zeroed or read from the file.
    std::memset(&info, 0xAA, sizeof info);
    ASSERT_EQ(ReadSerialLogInfo(path, info), SerialLogRead::Ok);
    // The unary plus prints the fields as numbers on failure; M reads as Mode 1.
    EXPECT_EQ(+info.Mode, 1);
    EXPECT_TRUE(db::SameDateTime(info.Date, db::EncodeDate(2023, 7, 15)));
    EXPECT_EQ(+info.TodayNO, 2);
    EXPECT_TRUE(db::SameDateTime(info.EntryTime, db::EncodeTime(10, 5, 30, 0)));
    EXPECT_TRUE(db::SameDateTime(info.SurfTime, db::EncodeTime(10, 52, 0, 0)));
    EXPECT_TRUE(db::SameDateTime(info.RestTime, db::EncodeTime(1, 30, 0, 0)));
    EXPECT_TRUE(db::SameDateTime(info.DiveTime, db::EncodeTime(0, 0, 5, 0))); // only 010 is deeper than 9
    EXPECT_EQ(+info.MaxDepth, 123);
    EXPECT_EQ(+info.MinWater, 245);
    EXPECT_EQ(+info.AveDepth, 67);
    EXPECT_EQ(+info.WatchID, 0u); // so the duplicate test never matches a serial dive
    EXPECT_EQ(+info.Attr | info.DiveType | info.Nx | info.HighlandDive | info.DiveNo | info.O2Percent, 0);
    EXPECT_EQ(+info.Decompression, 0.0);
}

TEST_F(SerialLogTest, DiveTimeCountsDepthLinesByUnit) {
    // Among imperial depth lines, 004 counts and 003 does not: sixty 004 lines give 60 × 5 s = 5
    // minutes, and the line after the empty one is not counted.
    std::string imperial = Lines({"F,2023,7,15,1,10,0,0,11,0,0,0,0,50,70,30,0", ""});
    for (int i = 0; i < 60; ++i) imperial += "004\r\n";
    imperial += "003\r\n\r\n100\r\n";
    writeFile(Path("f.log"), imperial);
    EXPECT_TRUE(db::SameDateTime(CountDiveTimeSamples(Path("f.log")), db::EncodeTime(0, 5, 0, 0)));
    // Neither unit counts every line; a line that is no number reads as 0.
    writeFile(Path("x.log"), Lines({"X", "", "000", "abc", "-5"}));
    // With the unknown unit X, all three lines count: 3 × 5 s = 15 s.
    EXPECT_TRUE(db::SameDateTime(CountDiveTimeSamples(Path("x.log")), db::EncodeTime(0, 0, 15, 0)));
    // A missing file counts as no dive time.
    EXPECT_EQ(CountDiveTimeSamples(Path("missing.log")), 0.0);
}

TEST_F(SerialLogTest, CaptureWrittenAndReadBackRoundTrips) {
    const std::string text = Written([](TextOut& out) {
        WriteSerialHeader(out, HeaderBlock());
        return WriteSerialSamples(out, Join({Pack({20, 999, 120, 80}), kSep, Pack({250, 240}), kEnd}));
    });
    // The gap between 20 and 120 fills with 70; four depths above 9 then give 20 s of dive time.
    EXPECT_EQ(text, "M,2023,7,15,2,10,5,30,10,52,0,1,30,123,245,67,890\r\n\r\n" +
                        Lines({"020", "070", "120", "080", "", "250", "240"}));
    ProfileInfo info;
    ASSERT_EQ(ReadSerialLogInfo(Path("out.log"), info), SerialLogRead::Ok);
    EXPECT_TRUE(db::SameDateTime(info.DiveTime, db::EncodeTime(0, 0, 20, 0)));
    EXPECT_EQ(+info.MaxDepth, 123);
}

TEST_F(SerialLogTest, HostileCaptureFilesAreRefusedNotCrashed) {
    const std::string good = "M,2023,7,15,2,10,5,30,10,52,0,1,30,123,245,67";
    // Built from the array with its length so the NUL inside stays in the string; sizeof - 1 drops
    // only the terminator.
    static const char kWithNul[] = "M,2023,7,15,2,10\0,5,30,10,52,0,1,30,123,245,67\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        SerialLogRead expected;
    };
    // A header needs the unit letter and fifteen numbers, each within 32 bits and together forming
    // a real date and valid times of day; the seventeenth field of the written form is not
    // required.
    const Case cases[] = {
        {"empty file", "", SerialLogRead::BadHeader},
        {"no first line", "\r\n005\r\n", SerialLogRead::BadHeader},
        {"unit letter only", "M\r\n", SerialLogRead::BadHeader},
        {"fifteen fields", "M,2023,7,15,2,10,5,30,10,52,0,1,30,123,245\r\n", SerialLogRead::BadHeader},
        {"sixteen fields", good + "\r\n", SerialLogRead::Ok},
        {"a field that is no number", "M,2023,7,15,2,10,5,30,10,52,0,1,30,12x,245,67\r\n", SerialLogRead::BadHeader},
        {"an empty field", "M,2023,7,,2,10,5,30,10,52,0,1,30,123,245,67\r\n", SerialLogRead::BadHeader},
        {"a field beyond 32 bits", "M,2023,7,15,99999999999,10,5,30,10,52,0,1,30,123,245,67\r\n",
         SerialLogRead::BadHeader},
        {"month 13", "M,2023,13,15,2,10,5,30,10,52,0,1,30,123,245,67\r\n", SerialLogRead::BadHeader},
        {"30 February", "M,2023,2,30,2,10,5,30,10,52,0,1,30,123,245,67\r\n", SerialLogRead::BadHeader},
        {"year 0", "M,0,7,15,2,10,5,30,10,52,0,1,30,123,245,67\r\n", SerialLogRead::BadHeader},
        {"entry hour 24", "M,2023,7,15,2,24,5,30,10,52,0,1,30,123,245,67\r\n", SerialLogRead::BadHeader},
        {"rest minute 60", "M,2023,7,15,2,10,5,30,10,52,0,1,60,123,245,67\r\n", SerialLogRead::BadHeader},
        {"negative second", "M,2023,7,15,2,10,5,-1,10,52,0,1,30,123,245,67\r\n", SerialLogRead::BadHeader},
        {"a NUL inside the line", std::string(kWithNul, sizeof kWithNul - 1), SerialLogRead::BadHeader},
        {"a header line of 5000 characters", good + std::string(5000, '7') + "\r\n", SerialLogRead::BadHeader},
        {"binary garbage", std::string("\xFF\xEF\x00\x01\x80\r\n\x9F", 8), SerialLogRead::BadHeader},
        {"a million commas", std::string(1000000, ',') + "\r\n", SerialLogRead::BadHeader},
    };
    for (const Case& c : cases) {
        writeFile(Path("h.log"), c.bytes);
        ProfileInfo info{};
        std::string why;
        EXPECT_EQ(ReadSerialLogInfo(Path("h.log"), info, &why), c.expected) << c.name;
        // Every refusal must also give a reason through the third argument.
        if (c.expected == SerialLogRead::BadHeader) {
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
    ProfileInfo info{};
    // A file that cannot be found is Missing, not BadHeader.
    EXPECT_EQ(ReadSerialLogInfo(Path("none.log"), info), SerialLogRead::Missing);
}

// Records the progress calls of the import.
class FakeServices : public testsupport::QuietMainServices {
public:
    std::vector<int> positions;
    int max = -1;
    void SetProgressMax(std::int16_t n) override { max = n; }
    void SetProgressPosition(std::int16_t n) override { positions.push_back(n); }
    int ShowMessageBox(int, int, unsigned) override { return 0; }
    int ShowMessageBoxCaption(int, const std::string&, unsigned) override { return 0; }
};

TEST_F(SerialLogTest, ImportStoresEachCaptureAndCountsStoredOnes) {
    const std::string header = "M,2023,7,15,1,10,5,30,10,52,0,1,30,123,245,67,890\r\n\r\n";
    writeFile(Path("a.log"), header);
    writeFile(Path("c.log"), header);
    FakeServices services;
    std::vector<std::string> seen;
    int pumps = 0;
    const int stored = ImportSerialLogs({Path("a.log"), Path("b.log"), Path("c.log")}, services,
                                        [&](const ProfileInfo&, const std::string& path) {
                                            seen.push_back(path);
                                            return seen.size() == 1 ? 1 : 0; // the second is a duplicate
                                        },
                                        [&] { ++pumps; });
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{Path("a.log"), Path("c.log")})); // the missing file is skipped
    // Progress counts every path given, the missing b.log included: maximum 3, positions 1, 2, 3;
    // the pump callback ran twice.
    EXPECT_EQ(services.max, 3);
    EXPECT_EQ(services.positions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pumps, 2);
    // An empty list stores nothing and needs no store callback.
    EXPECT_EQ(ImportSerialLogs({}, services, nullptr), 0);
}

TEST_F(SerialLogTest, ABadHeaderEndsTheImportAfterTheDivesBeforeIt) {
    writeFile(Path("a.log"), "M,2023,7,15,1,10,5,30,10,52,0,1,30,123,245,67,890\r\n\r\n");
    // An empty first line is a bad header: the import throws ESerialLogError at b.log, after a.log
    // was stored and before c.log is read.
    writeFile(Path("b.log"), "\r\n010\r\n");
    writeFile(Path("c.log"), "M,2023,7,15,1,10,5,30,10,52,0,1,30,123,245,67,890\r\n\r\n");
    FakeServices services;
    int added = 0;
    EXPECT_THROW(ImportSerialLogs({Path("a.log"), Path("b.log"), Path("c.log")}, services,
                                  [&](const ProfileInfo&, const std::string&) { return ++added, 1; }),
                 ESerialLogError);
    EXPECT_EQ(added, 1);
}

} // namespace
