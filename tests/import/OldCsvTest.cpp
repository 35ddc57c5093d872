// The ID rule and the import of the two older CSV generations from synthesised data folders.
#include "ImportFixture.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/transfer/ImportText.h"
#include "platform/sys/ReplaceFile.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace importtest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class NextFreeIdTest : public ImportTest {};

TEST_F(NextFreeIdTest, HandsOutRisingFreeIdsAboveTheHint) {
    addRows(1, 2);
    addRow(4);
    // Rows 1, 2 and 4 exist. The first free ID is 3, then 5 rather than stepping back, then 6. No
    // box is shown while IDs remain.
    EXPECT_EQ(session->NextFreeID(0), 3);
    EXPECT_EQ(session->NextFreeID(0), 5);
    EXPECT_EQ(session->NextFreeID(0), 6);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(NextFreeIdTest, SearchFilterDoesNotHideTakenIds) {
    addRows(1, 3);
    // The filter rejects every row, yet IDs 1 to 3 must still count as taken, so the search looks
    // past the filter.
    log.OnFilterRecord = [](db::TTable&, bool& accept) { accept = false; };
    log.SetFiltered(true);
    EXPECT_EQ(session->NextFreeID(0), 4);
}

TEST_F(NextFreeIdTest, FullRegisterBringsMessage539AndStaysFull) {
    // Rows 1..9998 leave only 9999. After that, each call returns -1 and shows the register-full
    // box again: two calls give two boxes.
    addRows(1, 9998);
    EXPECT_EQ(session->NextFreeID(0), 9999);
    EXPECT_EQ(session->NextFreeID(0), -1);
    EXPECT_EQ(session->NextFreeID(0), -1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Exceeded the limit of the log register.");
    EXPECT_EQ(boxes[0].caption, 433);
    // Without a trip table every trip ID is taken.
    EXPECT_EQ(session->NextFreeID(1), -1);
    EXPECT_EQ(boxes.back().text, "Exceeded the limit of the Trip Summary register.");
}

class OldCsvTest : public ImportTest {};

TEST_F(OldCsvTest, Ver2RecordsBecomeRowsWithNewIdsAndProfiles) {
    // Row 1 is taken, so the two records get IDs 2 and 3 whatever their source numbers, 7 and 8.
    addRow(1);
    // Two records, the second imperial only in upper case, and a partial tail that is ignored.
    writeFile(source + "/logtable.csv", qt2Record(7, "f", "B") + qt2Record(8, "F", "-") + std::string(100, 'x'));
    writeFile(source + "/QUEN0007.LOG", "M,profile");
    ASSERT_EQ(session->ReadLogTableCsv(source), 0);
    // The count says 2 for the two stored records, although only record 7 has a profile file.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"2 new profile data received"});
    db::TRecord r;
    // Row 2 is source record 7. Unit "f" keeps mode 1, today "B" gives 11 as DiveOfDay does, and
    // "18,2" gives 18.2.
    ASSERT_TRUE(fetch(2, r));
    EXPECT_EQ(r.FieldByName("Mode").AsInteger(), 1);
    EXPECT_EQ(r.FieldByName("TodayNO").AsInteger(), 11);
    EXPECT_DOUBLE_EQ(r.FieldByName("AveDepth").AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(r.FieldByName("MaxDepth").AsFloat(), 18.2);
    EXPECT_EQ(r.FieldByName("Diver").AsString(), "Diver");
    EXPECT_EQ(r.FieldByName("Memo").AsString(), "memo text");
    EXPECT_EQ(*importtext::TextToDate("2001/05/06"), r.FieldByName("Date").AsDateTime());
    // QUEN0007.LOG is copied into the folder of the new ID 2, not 7.
    EXPECT_EQ(readFile(DiveFolderPath(logDir, 2) + "Quen.log"), "M,profile");
    ASSERT_TRUE(fetch(3, r));
    EXPECT_EQ(r.FieldByName("Mode").AsInteger(), 2);
    EXPECT_EQ(r.FieldByName("TodayNO").AsInteger(), 0);
    // Record 8 had no profile, so no folder was made for ID 3.
    EXPECT_FALSE(fs::exists(DiveFolderPath(logDir, 3)));
}

TEST_F(OldCsvTest, Ver2StopsAtARecordThatCannotBeStored) {
    std::string bad = qt2Record(2);
    put(bad, 80, " "); // a blank watch-data flag
    writeFile(source + "/logtable.csv", qt2Record(1) + bad + qt2Record(3));
    ASSERT_EQ(session->ReadLogTableCsv(source), 0);
    // Only record 1 is stored. The bad record ends the read, so record 3 is never stored, and the
    // count box follows the bad-data box.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Bad data has been found. These data cannot be registered.",
                                                    "1 new profile data received"}));
}

// A profile copy that finds the disk full ends the import there and says so, with the folder.
TEST_F(OldCsvTest, Ver2StopsOnAFullDiskAndSaysSo) {
    writeFile(source + "/logtable.csv", qt2Record(1) + qt2Record(2));
    writeFile(source + "/QUEN0001.LOG", "M,profile 1");
    writeFile(source + "/QUEN0002.LOG", "M,profile 2");
    // The seam reports a full disk only for writes into record 2's folder, so record 1 and its
    // profile go through.
    sys::setDiskFullForTests([](const std::string& target) { return target.find("Qnnx0002.nxl") != std::string::npos; });
    const int result = session->ReadLogTableCsv(source);
    // The seam is cleared before any assertion, so a failing check cannot leave it set for later
    // tests.
    sys::setDiskFullForTests({});
    ASSERT_EQ(result, 0);
    EXPECT_EQ(rows(), 1);
    std::string folder = logDir;
    // The message names the log folder without its trailing '/'.
    if (folder.back() == '/') folder.pop_back();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"There is not enough disk space in drive " + folder + ".",
                                                    "1 new profile data received"}));
    EXPECT_FALSE(fs::exists(DiveFolderPath(logDir, 2) + "Quen.log"));
}

TEST_F(OldCsvTest, MissingDataFiles) {
    // Without its data file the 2001 reader fails silently, while the logtable reader below
    // returns 0 and shows a zero count.
    EXPECT_EQ(session->ReadLog2001Csv(source), importresult::kReadFailed);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(session->ReadLogTableCsv(source), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"0 new profile data received"});
}

TEST_F(OldCsvTest, QT2001MemoBreaksWatchIdsAndBadRecordsThatDoNotStopTheRest) {
    std::string noDescent = qt3Record(2);
    // Blanks the field at 230. This refuses record 2 but does not end the read.
    put(noDescent, 230, "   ");
    // 26 values on the first line, the 24th the watch ID.
    std::string header = "M";
    for (int i = 1; i <= 25; ++i) header += i == 23 ? ",1A2B" : ",0";
    // Only record 3 has a profile. Its header's watch ID 1A2B replaces the record's own
    // "12345678", as the check on row 3 expects 0x1A2B.
    writeFile(source + "/QUEN0003.LOG", header + "\r\n\r\n1\r\n");
    writeFile(source + "/LOG2001.CSV",
              qt3Record(1) + noDescent + qt3Record(3, "12345678") + qt3Record(4, "1234") + qt3Record(5, "ABCDEF01"));
    ASSERT_EQ(session->ReadLog2001Csv(source), 0);
    // Four of the five records are stored, with one bad-data box before the count.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Bad data has been found. These data cannot be registered.",
                                                    "4 new profile data received"}));
    db::TRecord r;
    ASSERT_TRUE(fetch(1, r));
    EXPECT_EQ(r.FieldByName("Memo").AsString(), "line one\r\nline two");
    EXPECT_EQ(r.FieldByName("WatchID").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(r.FieldByName("MaxDepth").AsFloat(), 21.3);
    EXPECT_EQ(r.FieldByName("TodayNO").AsInteger(), 2);
    EXPECT_FALSE(fetch(2, r)); // the refused record's ID stays a gap
    ASSERT_TRUE(fetch(3, r));
    EXPECT_EQ(r.FieldByName("WatchID").AsInteger(), 0x1A2B);
    ASSERT_TRUE(fetch(4, r));
    // The short watch text "1234" reads as 1234, and "ABCDEF01" as 0xABCDEF01. The unsigned cast
    // compares all 32 bits, whatever sign AsInteger gives.
    EXPECT_EQ(r.FieldByName("WatchID").AsInteger(), 1234);
    ASSERT_TRUE(fetch(5, r));
    EXPECT_EQ(static_cast<unsigned>(r.FieldByName("WatchID").AsInteger()), 0xABCDEF01u);
}

TEST_F(OldCsvTest, BlankWatchIdEndsTheImportAsUnreadable) {
    // A blank watch ID on record 2 fails the whole read, yet record 1 is already stored.
    writeFile(source + "/LOG2001.CSV", qt3Record(1) + qt3Record(2, "        "));
    EXPECT_EQ(session->ReadLog2001Csv(source), importresult::kReadFailed);
    EXPECT_EQ(rows(), 1);
}

TEST_F(OldCsvTest, FullRegisterEndsWithoutTheCountBox) {
    addRows(1, 9998);
    writeFile(source + "/logtable.csv", qt2Record(1) + qt2Record(2));
    // 9999 is the one free ID. Record 1 takes it, record 2 finds the register full, and the reader
    // returns kRegisterFull with only that box and no count.
    EXPECT_EQ(session->ReadLogTableCsv(source), importresult::kRegisterFull);
    EXPECT_EQ(rows(), 9999);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Exceeded the limit of the log register."});
}

TEST(ImportTextTest, Fixes) {
    using namespace importtext;
    EXPECT_EQ(FixDateSeparator("2001.05.06"), "2001/05/06");
    EXPECT_EQ(FixDateSeparator("2001-05-06"), "2001/05/06");
    EXPECT_EQ(FixDecimalSeparator("1,5"), "1.5");
    // With a dot already present, the comma is left alone.
    EXPECT_EQ(FixDecimalSeparator("1.234,5"), "1.234,5");
    EXPECT_EQ(HalfWidthNumber("\x82\x50\x82\x51\x81\x44\x82\x54"), "12.5");
    EXPECT_EQ(HalfWidthNumber("\x81\x7c\x82\x52"), "-3");
    EXPECT_EQ(HalfWidthNumber("12,5"), "12.5");
    // Text that is no number gives "0", while blanks alone give an empty string.
    EXPECT_EQ(HalfWidthNumber("abc"), "0");
    EXPECT_EQ(HalfWidthNumber("   "), "");
    EXPECT_EQ(HalfWidthNumber("\x82"), "0"); // a lead byte at the end
    // A digit gives its value and "B" gives 11; "-", a blank or another letter gives 0.
    for (auto [text, n] : std::vector<std::pair<const char*, int>>{{"B", 11}, {"-", 0}, {" ", 0}, {"7", 7}, {"z", 0}})
        EXPECT_EQ(DiveOfDay(text), n) << text;
    EXPECT_FALSE(TextToDate("2001/13/01"));
    EXPECT_FALSE(TextToTime("25:00:00"));
}

} // namespace
