// Slots of the text backup: the written text of each column kind, and the value read back.
#include "LogBookFixture.h"
#include "morvane/core/BackupField.h"
#include "platform/sys/Codepage.h"

#include <charconv>
#include <clocale>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

using namespace logbooktest;

namespace {

using Setter = std::function<void(db::TField)>;

// One formatting case: which log column is filled, how its value is set, and the exact slot text
// expected.
struct FormatCase {
    const char* label;
    int column;
    Setter set; // null: the field stays without a value
    std::string slot;
};

// Both helpers build TDateTime values for the cases. The time helper always passes zero
// milliseconds.
TDateTime date(int y, int m, int d) { return db::EncodeDate(y, m, d); }
TDateTime time(int h, int n, int s) { return db::EncodeTime(h, n, s, 0); }

class BackupFieldTest : public LogBookTest {
protected:
    void SetUp() override {
        LogBookTest::SetUp();
        open();
    }
    // The slot a log column gets for a row whose only other value is its ID.
    std::string format(int column, const Setter& set) {
        db::TTable& log = book->LogTable();
        log.Append();
        log.FieldByName("ID").SetAsInteger(1);
        if (set) set(log.Fields(column));
        log.Post();
        // The record is filled with 'X' so that any byte written outside the slot changes the
        // count checked below.
        std::vector<char> record(kLogBackupRecordLength, 'X');
        const int place = BackupSlotStart(LogFieldTable, column);
        // The width returned must equal the column's slot width in LogFieldTable.
        const int width = FormatBackupField(log, LogFieldTable, column, record, place);
        log.Delete();
        EXPECT_EQ(width, LogFieldTable[column].width);
        // Nothing outside the slot is touched.
        EXPECT_EQ(std::count(record.begin(), record.end(), 'X'), kLogBackupRecordLength - width);
        return std::string(record.data() + place, static_cast<size_t>(width));
    }
};

TEST_F(BackupFieldTest, FormatsEachColumnKindIntoItsSlot) {
    // The expected texts follow the slot widths. An integer in a 5-wide slot saturates to 99999,
    // and -123 in a 2-wide slot gives "-9". Hex is lower case and zero-filled, and -1 shows all 32
    // bits. A float is written with six decimals and then cut, so 25.3 gives "25.300000" cut to
    // "25.30". For 1234.5 the cut leaves "1234." and the point becomes a blank. An empty date
    // shows day zero, 1899/12/30.
    const std::vector<FormatCase> cases = {
        {"integer right-aligned", logcol::ID, [](db::TField f) { f.SetAsInteger(12); }, "  12"},
        {"integer without value", logcol::DiveNo, nullptr, "     "},
        {"integer too wide saturates", logcol::DiveNo, [](db::TField f) { f.SetAsInteger(123456); }, "99999"},
        {"negative integer too wide", logcol::DiveType, [](db::TField f) { f.SetAsInteger(-123); }, "-9"},
        {"hex zero-filled", logcol::WatchID, [](db::TField f) { f.SetAsInteger(0x1a2b); }, "00001a2b"},
        {"hex all bits", logcol::WatchID, [](db::TField f) { f.SetAsInteger(-1); }, "ffffffff"},
        {"hex wider than slot keeps low digits", logcol::Attr, [](db::TField f) { f.SetAsInteger(0x12345); }, "2345"},
        {"unit metric", logcol::Mode, [](db::TField f) { f.SetAsInteger(1); }, "M"},
        {"unit imperial", logcol::Mode, [](db::TField f) { f.SetAsInteger(2); }, "F"},
        {"unit without value", logcol::Mode, nullptr, "F"},
        {"date", logcol::Date, [](db::TField f) { f.SetAsDateTime(date(2011, 12, 13)); }, "2011/12/13"},
        {"date without value", logcol::Date, nullptr, "1899/12/30"},
        {"duration", logcol::DiveTime, [](db::TField f) { f.SetAsDateTime(time(0, 45, 30)); }, "0:45:30 "},
        {"clock time", logcol::EntryTime, [](db::TField f) { f.SetAsDateTime(time(13, 5, 9)); }, "13:05:09"},
        {"time without value", logcol::GraphMaxTime, nullptr, "0:00:00 "},
        {"float six decimals cut", logcol::MaxDepth, [](db::TField f) { f.SetAsFloat(25.3); }, "25.30"},
        {"float cut at the point", logcol::MaxDepth, [](db::TField f) { f.SetAsFloat(1234.5); }, "1234 "},
        {"float integer part fills", logcol::MaxDepth, [](db::TField f) { f.SetAsFloat(12345.6); }, "12345"},
        {"float too wide saturates", logcol::Temp, [](db::TField f) { f.SetAsFloat(-12345.0); }, "-999"},
        {"float negative", logcol::AveWater, [](db::TField f) { f.SetAsFloat(-1.5); }, "-1.50"},
        {"float without value", logcol::Weight, nullptr, "    "},
        {"plain integer text", logcol::StopTime, [](db::TField f) { f.SetAsInteger(5); }, "5  "},
        {"plain integer too wide", logcol::StopTime, [](db::TField f) { f.SetAsInteger(1234); }, "999"},
        {"text with commas", logcol::Diver, [](db::TField f) { f.SetAsString("Anne, Bob"); }, "Anne, Bob           "},
        {"text without value", logcol::Buddy, nullptr, std::string(20, ' ')},
    };
    // The label names the failing case in the output.
    for (const auto& c : cases) EXPECT_EQ(format(c.column, c.set), c.slot) << c.label;
}

// Six decimals as the library writes them: the rounding of halves, the sign of what rounds to
// zero and the edge of the quick way all show here.
std::string librarySix(double v) {
    // std::to_chars in fixed format with six decimals is the reference. An error result becomes
    // "<error>", which no real output can match.
    char buf[backupslot::kFixedSixSize];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("<error>");
}

std::string ourSix(double v) {
    // The 16 extra bytes give room past kFixedSixSize, and the 'X' fill keeps stray bytes out of
    // the result: only the text up to the returned end is compared.
    char buf[backupslot::kFixedSixSize + 16];
    std::memset(buf, 'X', sizeof buf);
    const char* end = backupslot::FixedSixChars(v, buf);
    return std::string(static_cast<const char*>(buf), end);
}

TEST(BackupFloatText, SixDecimalsMatchTheLibraryByteForByte) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The value 2^44 marks the limit named in the comment above, and the cases below probe both
    // sides of it.
    const double fastLimit = std::ldexp(1.0, 44);
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.5, 25.3, -1.5, 1234.5, 12345.6, -12345.0, 0.1, 0.2, 0.3, 1e-7, -1e-7,
        // Halves of a millionth, exact and not: ties go to the even millionth.
        0.0000005, 0.0000015, 0.0000025, 2.5e-6, 3.5e-6, 1.0000005, 2.0000025, 0.1234565, 1234.0000005,
        0.5e-6 * 3, 0.5e-6 * 7, 0.5e-6 * 1001, 0.5e-6 * 999999, 0.5e-6 * 2000001,
        // Exact binary halves of a millionth, and values of many bits.
        std::ldexp(1.0, -21), std::ldexp(3.0, -22), 0.999999500000, 9.9999995, 99999.9999995, 0.3333333333333333,
        // Around the edge of the quick way and far beyond it.
        fastLimit, -fastLimit, std::nextafter(fastLimit, 0.0), std::nextafter(fastLimit, inf),
        std::nextafter(-fastLimit, 0.0), fastLimit + 0.5, 1e13 + 0.0000005, 9007199254740993.0, 1e15, 1e22, 1e100,
        -1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        // Tiny values, subnormals among them, with their signs.
        1e-20, -1e-20, std::numeric_limits<double>::min(), -std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(), 4.9e-310,
        // Where the backup's slots cut the text: 4, 5 and 6 places.
        9999.9999995, 99999.4999995, -999.9999995, -0.0000004, -0.0000005, -0.0000006, -9.9999995};
    // Each case with its neighbours, which sit just off a tie or a cut.
    for (const double v : std::vector<double>(values)) {
        values.push_back(std::nextafter(v, inf));
        values.push_back(std::nextafter(v, -inf));
    }
    for (const double v : values) {
        char bits[32];
        // "%a" prints the exact bits of the double, so a failure names the value without rounding
        // it.
        std::snprintf(bits, sizeof bits, "%a", v);
        EXPECT_EQ(ourSix(v), librarySix(v)) << bits;
    }

    // Random doubles of many magnitudes, halves of millionths and values of every bit pattern.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> magnitude(-30, 50);
    std::uniform_int_distribution<std::int64_t> halves(-(std::int64_t{1} << 50), std::int64_t{1} << 50);
    int mismatches = 0;
    // The loop stops after 10 mismatches to keep a broken formatter from flooding the output.
    for (int i = 0; i < 300000 && mismatches < 10; ++i) {
        double v = 0;
        switch (i % 3) {
        // The three kinds are taken in turn. The first is uniform values scaled by 2^-30 to 2^50.
        // The second is multiples of half a millionth, which all sit on ties, shifted right by i %
        // 40 to vary their size. The third is raw bit patterns, skipping infinities and NaNs.
        case 0: v = std::ldexp(unit(random), magnitude(random)); break;
        case 1: v = static_cast<double>(halves(random) >> (i % 40)) * 0.5e-6; break;
        default: {
            v = std::bit_cast<double>(random());
            if (!std::isfinite(v)) continue;
        }
        }
        const std::string ours = ourSix(v);
        const std::string theirs = librarySix(v);
        if (ours != theirs) {
            ++mismatches;
            char bits[32];
            std::snprintf(bits, sizeof bits, "%a", v);
            ADD_FAILURE() << bits << ": " << ours << " instead of " << theirs;
        }
    }
}

TEST_F(BackupFieldTest, MemoKeepsLineBreaksAndIsCutToItsSlot) {
    // A memo keeps its commas and CR LF. The five bytes are padded with 395 blanks to fill the
    // 400-byte slot, and a 450-byte memo keeps its first 400.
    const std::string memo = format(logcol::Memo, [](db::TField f) { f.SetAsString("a,\r\nb"); });
    EXPECT_EQ(memo, "a,\r\nb" + std::string(395, ' '));
    const std::string longMemo =
        format(logcol::Memo, [](db::TField f) { f.SetAsString(std::string(450, 'm')); });
    EXPECT_EQ(longMemo, std::string(400, 'm'));
}

TEST_F(BackupFieldTest, DoubleByteTextIsCutOnACharacterBoundary) {
    // In code page 932 each of these characters takes two bytes, so ten of them fill the 20-byte
    // slot exactly. The text is given as UTF-8 and reaches the slot in the code page.
    sys::setAnsiCodePage(932);
    // Eleven kanji take 22 bytes; the 20-byte slot keeps ten and a blank is no half character.
    std::string kanji;
    for (int i = 0; i < 11; ++i) kanji += "\xe6\xbc\xa2"; // 漢
    const std::string slot = format(logcol::Diver, [&](db::TField f) { f.SetAsString(kanji); });
    // The code page is reset before the comparison, so a failure does not leak code page 932 into
    // later tests.
    sys::setAnsiCodePage(0);
    std::string expected;
    for (int i = 0; i < 10; ++i) expected += "\x8a\xbf";
    EXPECT_EQ(slot, expected);
}

// A whole row's record, formatted at once, is byte for byte the record its slots make one by
// one; rows of edge values of every column kind, in both tables and both code pages.
struct RowCase {
    const char* label;
    std::function<void(db::TField, const FieldDesc&)> set; // null: every field but the ID stays empty
};

// Routes one value to a field by its kind. Integer-like kinds take the integer, date and time
// kinds take the moment, and any other kind takes the text.
void setEach(db::TField f, const FieldDesc& d, int integer, double real, TDateTime moment, const std::string& text) {
    switch (d.type) {
    case fieldtype::Integer:
    case fieldtype::HexInteger:
    case fieldtype::TextInteger:
    case fieldtype::UnitMode: f.SetAsInteger(integer); break;
    case fieldtype::Float: f.SetAsFloat(real); break;
    case fieldtype::Date:
    case fieldtype::Time:
    case fieldtype::GraphTime: f.SetAsDateTime(moment); break;
    default: f.SetAsString(text); break;
    }
}

// Appends whole pieces until the length is at least bytes, so it can overshoot by part of a piece.
// For example, 40 bytes of 3-byte UTF-8 characters gives 14 of them, which is 28 bytes in code
// page 932.
std::string repeated(const std::string& piece, size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += piece;
    return s;
}

TEST_F(BackupFieldTest, WholeRecordsMatchTheirSlotsFormattedOneByOne) {
    const std::string kanji = "\xe6\xbc\xa2";
    const auto each = [](int i, double r, TDateTime t, std::string s) {
        return [=](db::TField f, const FieldDesc& d) { setEach(f, d, i, r, t, s); };
    };
    // The edge rows reach the int limits, ±1e300, the first and last days, times before the epoch,
    // texts exactly at or one past their width, over-long double-byte texts, accents and control
    // characters.
    const std::vector<RowCase> cases = {
        {"no values", nullptr},
        {"zeros", each(0, 0.0, 0.0, "a")},
        {"ones", each(1, 1.0, 1.0, "1")},
        {"negative small", each(-1, -0.5, -1.25, "-")},
        {"largest integer", each(std::numeric_limits<int>::max(), 1e300, 2958465.999, "z")},
        {"smallest integer", each(std::numeric_limits<int>::min(), -1e300, -693593.0, "y")},
        {"first day", each(7, 0.000001, db::EncodeDate(1, 1, 1), "x")},
        {"last day and time", each(99, 123.4567891, db::EncodeDate(9999, 12, 31) + db::EncodeTime(23, 59, 59, 999), "w")},
        {"before the epoch with a time", each(-99999, -99.999, -36524.75, "v")},
        {"a leap day", each(29, 29.29, db::EncodeDate(2024, 2, 29) + db::EncodeTime(12, 0, 1, 0), "Feb 29")},
        {"fractions that round", each(5, 0.9999999, 0.99999999, "r")},
        {"widths at their limits", [](db::TField f, const FieldDesc& d) { setEach(f, d, 12345, 12345.0, 0.5, std::string(static_cast<size_t>(d.width), 'q')); }},
        {"texts one over", [](db::TField f, const FieldDesc& d) { setEach(f, d, 123456, -1234.0, 0.5, std::string(static_cast<size_t>(d.width) + 1, 'p')); }},
        {"double-byte texts over", [&](db::TField f, const FieldDesc& d) { setEach(f, d, 3, 3.0, 3.0, repeated(kanji, static_cast<size_t>(d.width) * 2)); }},
        {"accented texts", each(4, 4.0, 4.0, "caf\xc3\xa9 \xc3\xa0 la cr\xc3\xa8me")},
        {"control characters", each(8, 8.0, 8.0, "tab\tline\r\nend")},
    };
    struct Table {
        db::TTable* table;
        const FieldDesc* fields;
        int count;
        int length;
    };
    for (const int codePage : {1252, 932}) {
        sys::setAnsiCodePage(codePage);
        for (const Table& t : {Table{&book->LogTable(), LogFieldTable, kLogFieldCount, kLogBackupRecordLength},
                               Table{&book->TravelTable(), TripFieldTable, kTripFieldCount, kTripBackupRecordLength}}) {
            // ResolveColumns maps each description to the table's field number once, and
            // FormatRecord reuses that map for every row.
            const backupslot::TColumns columns = backupslot::ResolveColumns(*t.table, t.fields, t.count);
            for (const auto& c : cases) {
                t.table->Append();
                // The ID (column 0) is set after the other fields, so a setter that also targets
                // column 0 cannot change it.
                for (int col = 1; col < t.count && c.set; ++col) c.set(t.table->Fields(columns.field[col]), t.fields[col]);
                t.table->FieldByName(t.fields[0].name).SetAsInteger(1);
                t.table->Post();
                std::vector<char> whole(static_cast<size_t>(t.length), 'X');
                backupslot::FormatRecord(*t.table, t.fields, t.count, columns, whole);
                // bySlot starts as a copy of the whole record, and each slot is then rewritten on
                // its own. Bytes outside the slots are therefore equal by construction, and the
                // check is whether both ways produce the same slot text.
                std::vector<char> bySlot = whole;
                for (int col = 0; col < t.count; ++col)
                    FormatBackupField(*t.table, t.fields, col, bySlot, BackupSlotStart(t.fields, col));
                t.table->Delete();
                // Comparing slot by slot first makes a failure name its column and code page
                // before the whole-record comparison.
                for (int col = 0; col < t.count; ++col) {
                    const size_t at = static_cast<size_t>(BackupSlotStart(t.fields, col));
                    const size_t width = static_cast<size_t>(t.fields[col].width);
                    EXPECT_EQ(std::string(whole.data() + at, width), std::string(bySlot.data() + at, width))
                        << c.label << ", " << t.fields[col].name << ", code page " << codePage;
                }
                EXPECT_EQ(whole, bySlot) << c.label;
            }
        }
    }
    // Puts back code page 0, which the loop above left at 932.
    sys::setAnsiCodePage(0);
}

// One parsing case: the column, the text placed in its slot, and a check on the resulting field.
struct ParseCase {
    const char* label;
    int column;
    std::string slot;
    std::function<void(const db::TField&)> check;
};

class BackupParseTest : public BackupFieldTest {
protected:
    // Reads one slot of a log record into a row being appended; returns the field.
    template <class Check> void parse(int column, const std::string& text, Check check) {
        db::TTable& log = book->LogTable();
        const std::string record = logRecord(1, {{column, text}});
        log.Append();
        EXPECT_EQ(ParseBackupField(log, LogFieldTable, column, record, BackupSlotStart(LogFieldTable, column)),
                  LogFieldTable[column].width);
        check(log.Fields(column));
        log.Cancel();
    }
};

TEST_F(BackupParseTest, ReadsEachColumnKindBack) {
    const auto isNull = [](const db::TField& f) { EXPECT_TRUE(f.IsNull()); };
    const std::vector<ParseCase> cases = {
        {"integer", logcol::ID, "  12", [](const db::TField& f) { EXPECT_EQ(f.AsInteger(), 12); }},
        {"integer empty", logcol::DiveNo, "", isNull},
        {"negative integer", logcol::DiveType, "-5", [](const db::TField& f) { EXPECT_EQ(f.AsInteger(), -5); }},
        {"hex", logcol::WatchID, "00001a2b", [](const db::TField& f) { EXPECT_EQ(f.AsInteger(), 0x1a2b); }},
        {"hex all bits", logcol::WatchID, "ffffffff", [](const db::TField& f) { EXPECT_EQ(f.AsInteger(), -1); }},
        {"hex empty", logcol::Attr, "", isNull},
        {"unit M", logcol::Mode, "M", [](const db::TField& f) { EXPECT_EQ(f.AsInteger(), 1); }},
        {"unit other", logcol::Mode, "F", [](const db::TField& f) { EXPECT_EQ(f.AsInteger(), 2); }},
        {"unit empty", logcol::Mode, "", isNull},
        {"float", logcol::MaxDepth, "25.30", [](const db::TField& f) { EXPECT_DOUBLE_EQ(f.AsFloat(), 25.3); }},
        {"float comma", logcol::MaxDepth, "25,30", [](const db::TField& f) { EXPECT_DOUBLE_EQ(f.AsFloat(), 25.3); }},
        {"float trailing point", logcol::MaxDepth, "1234.", [](const db::TField& f) { EXPECT_DOUBLE_EQ(f.AsFloat(), 1234); }},
        {"float negative", logcol::AveWater, "-1.50", [](const db::TField& f) { EXPECT_DOUBLE_EQ(f.AsFloat(), -1.5); }},
        {"float empty", logcol::MaxDepth, "", isNull},
        {"date", logcol::Date, "2011/12/13",
         [](const db::TField& f) { EXPECT_TRUE(db::SameDateTime(f.AsDateTime(), date(2011, 12, 13))); }},
        {"zero date", logcol::Date, "1899/12/30", [](const db::TField& f) { EXPECT_EQ(f.AsDateTime(), 0.0); }},
        {"time", logcol::DiveTime, "0:45:30",
         [](const db::TField& f) { EXPECT_TRUE(db::SameTimeOfDay(f.AsDateTime(), time(0, 45, 30))); }},
        {"time zero", logcol::DiveTime, "0:00:00",
         [](const db::TField& f) { EXPECT_FALSE(f.IsNull()); EXPECT_EQ(f.AsDateTime(), 0.0); }},
        {"text trimmed", logcol::Diver, "  Anne, Bob ", [](const db::TField& f) { EXPECT_EQ(f.AsString(), "Anne, Bob"); }},
        {"text ends at a zero byte", logcol::Diver, std::string("Ann\0xyz", 7),
         [](const db::TField& f) { EXPECT_EQ(f.AsString(), "Ann"); }},
        {"memo loses outer line breaks", logcol::Memo, "\r\na\r\nb\r\n",
         [](const db::TField& f) { EXPECT_EQ(f.AsString(), "a\r\nb"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        parse(c.column, c.slot, c.check);
    }
}

TEST_F(BackupParseTest, RefusesTextsThatAreNotOfTheirType) {
    // Each text is refused: a sign with no digits, letters, a signed hex value, two points, month
    // 13, dashes in a date, a five-digit year, and hour 25.
    const std::vector<std::pair<int, std::string>> bad = {
        {logcol::DiveNo, "12a"},       {logcol::DiveNo, "+"},           {logcol::StopTime, "x"},
        {logcol::WatchID, "zz"},       {logcol::WatchID, "-1"},         {logcol::MaxDepth, "1.2.3"},
        {logcol::MaxDepth, "-."},      {logcol::Date, "2011/13/45"},    {logcol::Date, "2011-12-13"},
        {logcol::Date, "99999/1/1"},   {logcol::DiveTime, "25:61:00"},  {logcol::DiveTime, "noon"},
    };
    db::TTable& log = book->LogTable();
    for (const auto& [column, text] : bad) {
        const std::string record = logRecord(1, {{column, text}});
        log.Append();
        EXPECT_THROW(ParseBackupField(log, LogFieldTable, column, record, BackupSlotStart(LogFieldTable, column)),
                     TBackupFormatError)
            << LogFieldTable[column].name << " '" << text << "'";
        // The refused value leaves the field null.
        EXPECT_TRUE(log.Fields(column).IsNull());
        log.Cancel();
    }
    // A slot that does not lie inside the record.
    log.Append();
    // The memo slot at offset 535 would reach past the 600-byte record, so parsing throws instead
    // of reading beyond it.
    EXPECT_THROW(ParseBackupField(log, LogFieldTable, logcol::Memo, std::string(600, ' '), 535), TBackupFormatError);
    log.Cancel();
}

TEST_F(BackupParseTest, NumbersDoNotFollowTheProcessLocale) {
    // The old locale name is copied because the pointer setlocale returns may be overwritten by
    // the next call.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // Either locale uses a decimal comma, so the checks below show that formatting and parsing
    // ignore LC_NUMERIC.
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        << "no locale with a decimal comma: scripts/install-deps.sh generates de_DE.UTF-8";
    EXPECT_EQ(format(logcol::MaxDepth, [](db::TField f) { f.SetAsFloat(25.3); }), "25.30");
    parse(logcol::MaxDepth, "25.30", [](const db::TField& f) { EXPECT_DOUBLE_EQ(f.AsFloat(), 25.3); });
    // Restores the saved locale so that later tests see the usual one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
