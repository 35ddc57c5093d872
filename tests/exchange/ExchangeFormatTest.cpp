// The bytes of one exchange log record, the CSV list's separators, and the reader's fixes.
#include "morvane/transfer/ExchangeFormat.h"

#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

using namespace exchange;

namespace {

// Before each test the ANSI code page is set to 1252. Afterwards it is set to 0 and any user
// separators a test installed are cleared, so one test's separators never reach the next.
class ExchangeFormatTest : public ::testing::Test {
protected:
    void SetUp() override { sys::setAnsiCodePage(1252); }
    void TearDown() override {
        sys::setAnsiCodePage(0);
        SetUserSeparators(std::nullopt);
    }
    // The record is formatted into a zero-filled array of kLogRecordSize with the arguments 1 and
    // 0, which the first test reads back as the running number at offset 0 and the trip at offset
    // 18. BlankNuls then turns the NULs left in unused field space into blanks, so the result can
    // be compared as text and searched for '\0'.
    std::string format(const _tagDIVELOGSTRUCT& log, bool o2Always = false, TSeparators sep = kExchangeSeparators) {
        std::array<char, kLogRecordSize> r{};
        FormatLogRecord(log, 1, 0, o2Always, sep, r);
        BlankNuls(r);
        return std::string(r.data(), r.size());
    }
};

// Each value exercises one rule. The 25-byte diver name shows the cut to 20 bytes, the memo
// carries a CR LF, Mode 2 gives "F", and Nx 0 means O2Percent 32 must not be written.
_tagDIVELOGSTRUCT sampleLog() {
    _tagDIVELOGSTRUCT r;
    r.ID = 17;
    r.WatchID = 255;
    r.Mode = 2;
    r.DiveNo = 12;
    r.Date = db::EncodeDate(2009, 5, 1);
    r.Diver = "Abcdefghijklmnopqrstuvwxy"; // 25 bytes
    r.DiveTime = db::EncodeTime(0, 9, 5, 0);
    r.MaxDepth = "12.5";
    r.Memo = "a\r\nb";
    r.Attr = 10;
    r.Nx = 0;
    r.O2Percent = 32;
    return r;
}

TEST_F(ExchangeFormatTest, LogRecordHasItsFieldsAtFixedOffsets) {
    const std::string r = format(sampleLog());
    ASSERT_EQ(r.size(), 977u);
    struct Case {
        int offset;
        std::string bytes;
    };
    const Case cases[] = {
        {0, "1   ,"},             // running number, not the ID
        {5, "000000ff,"},         // WatchID 255
        {16, "F,"},               // imperial
        {18, "0   ,"},            // no trip
        {32, "2009/05/01,"},
        {46, "Abcdefghijklmnopqrst,"}, // cut to 20 bytes
        {172, "0:00:00 ,"},       // an empty time is the zero value
        {199, "0:09:05 ,"},
        {214, "12.5 ,"},
        {535, "a\xFE\xFF" "b "},  // memo break as FE FF
        {936, "000a,"},           // Attr 10
        {955, "    ,"},           // O2Percent only for Nitrox dives
        {975, "\r\n"},
    };
    // The offset is streamed with each failure so the broken field can be told apart.
    for (const Case& c : cases) EXPECT_EQ(r.substr(static_cast<size_t>(c.offset), c.bytes.size()), c.bytes) << c.offset;
    EXPECT_EQ(r.find('\0'), std::string::npos);
    // After the 4-byte memo "a FE FF b" at 535, bytes 539 to 934 must all be blanks, so the memo
    // field is padded with spaces up to the field before Attr.
    EXPECT_EQ(r.substr(539, 396), std::string(396, ' '));
}

// A default log has a zero TDateTime, which prints as 1899/12/30. With o2Always true, O2Percent is
// written as "0" even though Nx is 0.
TEST_F(ExchangeFormatTest, EmptyDateIsTheZeroDateAndTripVariantWritesO2Always) {
    _tagDIVELOGSTRUCT log;
    log.Mode = 1;
    const std::string r = format(log, true);
    EXPECT_EQ(r.substr(16, 1), "M");
    EXPECT_EQ(r.substr(32, 10), "1899/12/30");
    EXPECT_EQ(r.substr(955, 4), "0   ");
}

// The second set uses '.' for both date and time. Whatever the decimal separator is, offset 213
// stays the column comma and the record stays 977 bytes, so no column moves.
TEST_F(ExchangeFormatTest, CsvKeepsTheUserSeparatorsInTheirColumns) {
    for (const TSeparators sep : {TSeparators{',', '.', ':'}, TSeparators{'.', '-', '.'}}) {
        SetUserSeparators(sep);
        const std::string r = format(sampleLog(), false, UserSeparators());
        EXPECT_EQ(r.substr(214, 5), std::string("12") + sep.decimal + "5 ");
        EXPECT_EQ(r.substr(32, 11), std::string("2009") + sep.date + "05" + sep.date + "01,");
        EXPECT_EQ(r.substr(199, 8), std::string("0") + sep.time + "09" + sep.time + "05 ");
        EXPECT_EQ(r.substr(213, 1), ",");
        EXPECT_EQ(r.size(), 977u);
    }
}

TEST_F(ExchangeFormatTest, TripHeaderAndTripRecordLayout) {
    // The header is "NXTR," plus the trip count padded to four bytes and CR LF: 11 bytes in all.
    EXPECT_EQ(TripHeader(1), std::string("NXTR,1   \r\n"));
    _tagTRAVELLOGSTRUCT t;
    t.ID = 3;
    t.Title = "Red Sea";
    t.Start = db::EncodeDate(2024, 4, 30);
    t.UArt8 = "Boat";
    t.UArtCont1 = "Liveaboard";
    std::array<char, kTripRecordSize> r{};
    FormatTripRecord(t, kExchangeSeparators, r);
    BlankNuls(r);
    const std::string s(r.data(), r.size());
    EXPECT_EQ(s.substr(0, 13), "3   ,Red Sea ");
    EXPECT_EQ(s.substr(45, 12), ",2024/04/30,");
    // The offset reads 215 as 68 plus seven 21-byte steps.
    EXPECT_EQ(s.substr(68 + 21 * 7, 5), "Boat ");
    EXPECT_EQ(s.substr(236, 11), "Liveaboard ");
    EXPECT_EQ(s.substr(804, 2), "\r\n");
}

TEST_F(ExchangeFormatTest, MemoBreaksRoundTrip) {
    // Only the CR LF pair becomes FE FF; a lone CR or LF is kept as it is.
    EXPECT_EQ(CrLfToMemoBreaks("a\r\nb\rc\n"), "a\xFE\xFF" "b\rc\n");
    EXPECT_EQ(MemoBreaksToCrLf("a\xFE\xFF" "b"), "a\r\nb");
}

TEST_F(ExchangeFormatTest, ReaderFixesAndStrictNumbers) {
    TDateTime d = 0;
    // Dates are accepted with '.', '/' or '-' between the parts, and times with ':' or '.'.
    for (const char* text : {"2009.05.01", "2009/05/01", "2009-05-01"}) {
        ASSERT_TRUE(ParseDate(text, d)) << text;
        EXPECT_TRUE(db::SameDateTime(d, db::EncodeDate(2009, 5, 1)));
    }
    for (const char* text : {"1:02:03", "1.02.03"}) {
        ASSERT_TRUE(ParseTime(text, d)) << text;
        EXPECT_TRUE(db::SameTimeOfDay(d, db::EncodeTime(1, 2, 3, 0)));
    }
    // A month of 13 or an hour of 25 fails the parse, as does text that is no date at all.
    EXPECT_FALSE(ParseDate("2009/13/01", d));
    EXPECT_FALSE(ParseDate("x", d));
    EXPECT_FALSE(ParseTime("25:00:00", d));
    // A lone comma becomes the decimal point. Text that has both a point and a comma is returned
    // unchanged.
    EXPECT_EQ(FixDecimalSeparator("1,5"), "1.5");
    EXPECT_EQ(FixDecimalSeparator("1.234,5"), "1.234,5");
    int n = 0;
    // An optional "0x" is allowed. Eight hex digits fill 32 bits, so ffffffff comes back as -1,
    // and a ninth digit fails.
    EXPECT_TRUE(ParseHex("0xff", n));
    EXPECT_EQ(n, 255);
    EXPECT_TRUE(ParseHex("ffffffff", n));
    EXPECT_EQ(n, -1);
    EXPECT_FALSE(ParseHex("123456789", n));
    // Empty text, trailing letters and a value beyond int all fail.
    EXPECT_FALSE(ParseDecimal("", n));
    EXPECT_FALSE(ParseDecimal("12a", n));
    EXPECT_FALSE(ParseDecimal("99999999999", n));
    // Leading digits are read up to the blank padding; text with no leading digit gives nullopt.
    EXPECT_EQ(LeadingNumber("1   "), 1);
    EXPECT_EQ(LeadingNumber("x"), std::nullopt);
}

} // namespace
