// The list fills its rows by writing each cell from the table's value; the cells must read
// byte for byte as the value's text through FormatLogCell did, for every column, value and
// kind of dive, in both languages.
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/LogCellText.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QDate>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <random>

using namespace loglist;

namespace {

// Builds cells of each kind the table hands the writer; each helper sets only the kind and the one
// member that kind reads.
db::TCellRef nullCell() { return db::TCellRef{}; }
db::TCellRef integer(std::int64_t v) {
    db::TCellRef c;
    c.kind = db::TCellRef::Kind::Integer;
    c.integer = v;
    return c;
}
db::TCellRef real(double v) {
    db::TCellRef c;
    c.kind = db::TCellRef::Kind::Real;
    c.real = v;
    return c;
}
db::TCellRef text(std::string_view v) {
    db::TCellRef c;
    c.kind = db::TCellRef::Kind::Text;
    c.text = v;
    return c;
}

// Text and null give zero, so a text cell's reference number is 0.
double numberOf(const db::TCellRef& v) {
    if (v.kind == db::TCellRef::Kind::Integer) return static_cast<double>(v.integer);
    if (v.kind == db::TCellRef::Kind::Real) return v.real;
    return 0;
}

// The value as the list made it before it wrote cells itself: through QDate, printf and
// std::to_string.
CellValue referenceValue(const db::TCellRef& v, int column) {
    CellValue c;
    c.null = v.IsNull();
    if (c.null) return c;
    c.number = numberOf(v);
    // A text cell keeps its bytes in every column, whatever the column's type.
    if (v.kind == db::TCellRef::Kind::Text) {
        c.text.assign(v.text);
        return c;
    }
    // For these kinds the reference carries only the number, with an empty text.
    const int kind = LogFieldTable[column].cellKind;
    if (kind == cellkind::DiveType || kind == cellkind::Duration || kind == cellkind::TankGas ||
        kind == cellkind::ClockTime)
        return c;
    switch (LogFieldTable[column].type) {
    case fieldtype::Date: {
        int y = 0, m = 0, d = 0;
        db::DecodeDate(c.number, y, m, d);
        c.text = FormatShortDate(QDate(y, m, d)).toStdString();
        break;
    }
    case fieldtype::Time:
    case fieldtype::GraphTime: c.text = FormatHMMSS(c.number); break;
    case fieldtype::Float: {
        char buf[64];
        // For example, 25.3 gives "25.3", 1.0 / 3.0 gives "0.333333333333333", 1e-5 gives "1e-05",
        // and 1e15 gives "1e+15" because its exponent reaches the precision of 15.
        std::snprintf(buf, sizeof buf, "%.15g", c.number);
        c.text = buf;
        break;
    }
    default:
        // The value is cut to int, so real 25.3 gives "25" and -3.25 gives "-3".
        c.text = std::to_string(v.kind == db::TCellRef::Kind::Integer ? static_cast<int>(v.integer)
                                                                       : static_cast<int>(v.real));
        break;
    }
    return c;
}

// A text of two- and three-byte characters whose 255th byte falls inside a character.
std::string longText() {
    // The text is one byte, then five-byte groups until 300 is passed: 1 + 60 × 5 = 301 bytes.
    // Byte index 254 is (254 - 1) % 5 = 3 into a group, the second byte of 日.
    std::string s = "x";
    while (s.size() < 300) s += "\xC3\xA9\xE6\x97\xA5"; // "é日"
    return s;
}

TEST(LogCellWriter, WritesEveryCellAsFormatLogCellShowsIt) {
    // The numeric locale is kept and set to "C", so the decimal point printf writes is always '.';
    // it is put back at the end.
    const std::string locale = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    // A fixed separator and format make FormatShortDate's reference text the same on every
    // machine.
    SetDateSeparator('/');
    SetShortDateFormat("dd/mm/yyyy");
    const std::string longest = longText();
    // These sit either side of the 255-byte mark that the text of longText cuts inside a
    // character.
    const std::string cut255(255, 'a');
    const std::string cut256(256, 'b');
    std::vector<db::TCellRef> values = {
        nullCell(), integer(0), integer(1), integer(-1), integer(2), integer(12), integer(3'000'000'000LL),
        real(0.0), real(-0.0), real(1.0), real(25.3), real(-3.25), real(1e-5), real(0.0001), real(123456.789),
        real(1e15), real(1.0 / 3.0), real(36526.5), real(0.5), real(0.99999999), real(-693594.0), real(2958465.9),
        text(""), text("Ann"), text("12"), text(longest), text(cut255), text(cut256)};
    // And random dates, times and depths as the tables hold them.
    std::mt19937_64 random(7);
    for (int i = 0; i < 40; ++i) {
        // A day number below 80000 with a fraction in whole seconds, then a depth from -1000.00 to
        // 999.99 in hundredths, then an integer from -10000 to 9999.
        values.push_back(real(static_cast<double>(random() % 80000) + static_cast<double>(random() % 86400) / 86400));
        values.push_back(real(static_cast<double>(static_cast<std::int64_t>(random() % 200000) - 100000) / 100.0));
        values.push_back(integer(static_cast<std::int64_t>(random() % 20000) - 10000));
    }
    const TDateTime t = db::EncodeTime(0, 42, 5, 0);
    const CLocaleString english(1033), japanese(catalogue::kJapaneseLcid);
    LogCellWriter writer;
    int compared = 0;
    for (const CLocaleString* language : {&english, &japanese}) {
        // Columns -1 and kLogFieldCount are one past each end; FormatLogCell is not called for
        // them, so the writer must give an empty text.
        for (int column = -1; column <= kLogFieldCount; ++column) {
            for (const db::TCellRef& value : values) {
                // Bits 0 to 2 set diveType, nx and highlandDive, and facts / 8 picks no time, a
                // dive time or a surface time. For example, 13 = 8 + 5 gives a skin highland dive
                // with a dive time.
                for (int facts = 0; facts < 24; ++facts) {
                    RowFacts row;
                    row.diveType = facts & 1;
                    row.nx = (facts >> 1) & 1;
                    row.highlandDive = (facts >> 2) & 1;
                    row.diveTime = facts / 8 == 1 ? t : 0;
                    row.surfTime = facts / 8 == 2 ? t : 0;
                    std::string expected;
                    bool refused = false;
                    try {
                        if (column >= 0 && column < kLogFieldCount)
                            expected = FormatLogCell(*language, column, referenceValue(value, column), row.diveType,
                                                     row.nx, row.highlandDive, row.diveTime, row.surfTime);
                    } catch (const std::exception&) {
                        refused = true; // a date no calendar has
                    }
                    if (refused) {
                        // Where the reference throws, the writer must throw too rather than write
                        // some text.
                        EXPECT_ANY_THROW(writer.Cell(*language, column, value, row)) << "column " << column;
                        continue;
                    }
                    const std::string_view written = writer.Cell(*language, column, value, row);
                    ASSERT_EQ(written, expected) << "column " << column << " facts " << facts << " kind "
                                                 << static_cast<int>(value.kind) << " number " << numberOf(value);
                    // The row keeps the same bytes, cut where a character begins.
                    TLogListItem::Cells a, b;
                    // Adding both texts to a row checks that the bytes kept, and the lengths each
                    // cut leaves, are the same.
                    a.Add(expected);
                    b.Add(written);
                    ASSERT_EQ(a.text, b.text);
                    ASSERT_EQ(a.lengths, b.lengths);
                    ++compared;
                }
            }
        }
    }
    // This floor shows that the loops really compared cells, and did not skip them through throws.
    EXPECT_GT(compared, 100000);
    std::setlocale(LC_NUMERIC, locale.c_str());
}

// The writer reads the short date format again when it changes, as the list's dates follow it.
TEST(LogCellWriter, DatesFollowAChangeOfTheDateFormat) {
    // The writer is made before the format changes, so each Cell call must read the present
    // setting.
    LogCellWriter writer;
    const CLocaleString english(1033);
    const db::TCellRef date = real(db::EncodeDate(2011, 12, 3));
    SetDateSeparator('/');
    SetShortDateFormat("dd/mm/yyyy");
    EXPECT_EQ(writer.Cell(english, logcol::Date, date, RowFacts{}), "03/12/2011");
    SetShortDateFormat("yyyy/mm/dd");
    EXPECT_EQ(writer.Cell(english, logcol::Date, date, RowFacts{}), "2011/12/03");
    SetDateSeparator('.');
    EXPECT_EQ(writer.Cell(english, logcol::Date, date, RowFacts{}), "2011.12.03");
    // Both settings go back to those the other test sets.
    SetDateSeparator('/');
    SetShortDateFormat("dd/mm/yyyy");
}

} // namespace
