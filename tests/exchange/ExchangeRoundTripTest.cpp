// Export a log book and import it into an empty one; and hostile data files, which must give
// their codes and leave the book as it was.
#include "exchange/ExchangeBook.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImportExchange.h"
#include "morvane/transfer/ImportSession.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace exchange;
using exchangetest::Book;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The fixture sets code page 1252 around each test and builds its books in the temporary folders
// from TempFolderTest.
class ExchangeRoundTrip : public testsupport::TempFolderTest {
protected:
    void SetUp() override { sys::setAnsiCodePage(1252); }
    void TearDown() override { sys::setAnsiCodePage(0); }

    // Almost every log column gets a value so the round trip can compare them. WatchID 0xa1b2c3d4
    // cast to int is negative, the diver name holds a non-ASCII letter and a comma, and id % 28 +
    // 1 keeps the day valid for any id, e.g. 250 gives May 31 % 28... 250 % 28 = 26, so May 27.
    void addLog(Book& b, int id, int mode, int nx, int trip) {
        b.log.Append();
        b.logCol(logcol::ID).SetAsInteger(id);
        b.logCol(logcol::WatchID).SetAsInteger(static_cast<int>(0xa1b2c3d4));
        b.logCol(logcol::WatchData).SetAsInteger(1);
        b.logCol(logcol::Mode).SetAsInteger(mode);
        b.logCol(logcol::TravelID).SetAsInteger(trip);
        b.logCol(logcol::DiveNo).SetAsInteger(id * 10);
        b.logCol(logcol::DiveType).SetAsInteger(0);
        b.logCol(logcol::Date).SetAsDateTime(db::EncodeDate(2024, 5, id % 28 + 1));
        b.logCol(logcol::TodayNO).SetAsInteger(2);
        b.logCol(logcol::Diver).SetAsString("Zoë, the diver");
        b.logCol(logcol::Location).SetAsString("Reef");
        b.logCol(logcol::EntryTime).SetAsDateTime(db::EncodeTime(10, 5, 0, 0));
        b.logCol(logcol::DiveTime).SetAsDateTime(db::EncodeTime(0, 45, 10, 0));
        b.logCol(logcol::RestTime).SetAsDateTime(db::EncodeTime(1, 30, 0, 0));
        b.logCol(logcol::SurfTime).SetAsDateTime(db::EncodeTime(10, 50, 10, 0));
        b.logCol(logcol::Reserve).SetAsInteger(50);
        b.logCol(logcol::HighlandDive).SetAsInteger(1);
        // Mode 1 logs carry metric-looking values and mode 2 logs imperial ones.
        b.logCol(logcol::MaxDepth).SetAsString(mode == 1 ? "12.5" : "41");
        b.logCol(logcol::AveWater).SetAsString(mode == 1 ? "21.3" : "70");
        b.logCol(logcol::StopTime).SetAsInteger(3);
        b.logCol(logcol::DiveCount).SetAsInteger(1);
        b.logCol(logcol::Consum).SetAsString("15.25");
        b.logCol(logcol::UArtCont4).SetAsString("Wide, 14mm");
        b.logCol(logcol::Memo).SetAsString("First line\r\nSecond line");
        b.logCol(logcol::Attr).SetAsInteger(0x20);
        b.logCol(logcol::Decompression).SetAsDateTime(db::EncodeTime(0, 3, 0, 0));
        // O2Percent and O2ATA are set only for Nitrox logs, so air logs keep the table's default
        // in those columns.
        if (nx) {
            b.logCol(logcol::O2Percent).SetAsInteger(32);
            b.logCol(logcol::O2ATA).SetAsString("1.4");
        }
        b.logCol(logcol::Nx).SetAsInteger(nx);
        b.logCol(logcol::Alt).SetAsInteger(300);
        b.log.Post();
    }
    void addTrip(Book& b, int id, const std::string& title) {
        b.trip.Append();
        b.tripCol(tripcol::ID).SetAsInteger(id);
        b.tripCol(tripcol::Title).SetAsString(title);
        b.tripCol(tripcol::Start).SetAsDateTime(db::EncodeDate(2024, 5, 1));
        b.tripCol(tripcol::End).SetAsDateTime(db::EncodeDate(2024, 5, 8));
        b.tripCol(tripcol::UArt3).SetAsString("Boat");
        b.tripCol(tripcol::UArtCont3).SetAsString("Sea Star");
        b.tripCol(tripcol::Memo).SetAsString("Trip\r\nmemo");
        b.trip.Post();
    }
    // The record whose ID matches is fetched, and the text of the first count columns is returned
    // in table order. EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT needs a
    // void function.
    std::vector<std::string> row(db::TTable& t, const FieldDesc* fields, int count, int id) {
        db::TRecord r = t.NewRecord();
        EXPECT_TRUE(t.FetchRecord("ID", db::TValue{std::int64_t{id}}, r)) << id;
        std::vector<std::string> v;
        for (int c = 0; c < count; ++c) v.push_back(r.FieldByName(fields[c].name).AsString());
        return v;
    }
    // A session and importer are built on the target's own tables and the reader's return code is
    // passed back. The report is copied out only when a pointer is given.
    int import(Book& target, const std::string& folder, TExchangeImportReport* report = nullptr) {
        TImportSession session(target.log, &target.trip, target.logDir, ImportUi{});
        TExchangeImport imp(session, target.log, target.trip);
        const int r = imp.ReadExchangeFile(folder);
        if (report) *report = imp.Report();
        return r;
    }
};

TEST_F(ExchangeRoundTrip, LogExportImportsEveryCarriedColumn) {
    Book source(folders.makeDir("Source"));
    addLog(source, 17, 1, 1, 0);
    addLog(source, 3, 2, 0, 0);
    addLog(source, 250, 1, 0, 0);
    // Only log 17 gets a profile file, in its dive folder.
    writeFile(source.logDir + "Qnnx0017.nxl/Quen.log", "M,2024,5,18,2\r\n");

    const std::string out = folders.makeDir("Out") + "/";
    TExchangeExport exp(source.log, &source.trip, source.logDir);
    exp.TargetFolder = out;
    // Id 5 is not in the source book, so it is not among the three records written.
    exp.LogItems = {{17, true, true}, {3, true, true}, {250, true, true}, {5, false, true}};
    ASSERT_EQ(exp.WriteLogExport(true, true), 0);
    EXPECT_EQ(exp.RecordsWritten, 3);
    EXPECT_EQ(exp.ProfileCopies, 3);
    const std::string data = readFile(out + kDataFileName);
    ASSERT_EQ(data.size(), 3u * 977);
    // The export numbers records from 1 in LogItems order. The second record starts "2   ,", and
    // log 17's profile comes out under Qnnx0001.nxl.
    EXPECT_EQ(data.substr(977, 5), "2   ,");
    EXPECT_EQ(readFile(out + "Qnnx0001.nxl/Quen.log"), "M,2024,5,18,2\r\n");

    // The target already holds IDs 1 and 2, so the imported logs take 3, 4 and 5 in file order.
    // The first one's profile lands under Qnnx0003.nxl.
    Book target(folders.makeDir("Target"));
    addLog(target, 1, 1, 0, 0);
    addLog(target, 2, 1, 0, 0);
    TExchangeImportReport report;
    ASSERT_EQ(import(target, out, &report), 0);
    EXPECT_EQ(report.StoredLogs, 3);
    EXPECT_FALSE(report.BadData);
    EXPECT_EQ(readFile(target.logDir + "Qnnx0003.nxl/Quen.log"), "M,2024,5,18,2\r\n");

    const std::pair<int, int> pairs[] = {{17, 3}, {3, 4}, {250, 5}};
    for (auto [from, to] : pairs) {
        // Every column before GraphMaxTime is compared as text except ID, which the import
        // reassigns.
        auto a = row(source.log, LogFieldTable, logcol::GraphMaxTime, from);
        auto b = row(target.log, LogFieldTable, logcol::GraphMaxTime, to);
        for (int c = 0; c < logcol::GraphMaxTime; ++c) {
            if (c == logcol::ID) continue;
            EXPECT_EQ(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)]) << LogFieldTable[c].name << " of " << from;
        }
        EXPECT_EQ(b[logcol::ID], std::to_string(to));
    }
}

// Trip 4 is exported with its two logs. RecordsWritten counts the trip record as well as both
// logs, and log 8 is written even with its flags false.
TEST_F(ExchangeRoundTrip, TripExportImportsTheTripUnderAFreeTitle) {
    Book source(folders.makeDir("Source"));
    addTrip(source, 4, "Red Sea");
    addLog(source, 8, 1, 1, 4);
    addLog(source, 9, 2, 0, 4);
    const std::string out = folders.makeDir("Out") + "/";
    TExchangeExport exp(source.log, &source.trip, source.logDir);
    exp.TargetFolder = out;
    exp.CurrentTripId = 4;
    exp.LogItems = {{8, false, false}, {9, true, true}};
    ASSERT_EQ(exp.WriteTripExport(), 0);
    EXPECT_EQ(exp.RecordsWritten, 3);
    EXPECT_EQ(exp.TripsWritten, 1);
    const std::string data = readFile(out + kDataFileName);
    // 11 header bytes, one 1073-byte trip record and two 1239-byte log records make up the data,
    // so trip exports carry logs in a longer layout than the 977-byte log export.
    ASSERT_EQ(data.size(), 11u + 1073 + 2 * 1239);
    EXPECT_EQ(data.substr(0, 11), "NXTR,1   \r\n");

    Book target(folders.makeDir("Target"));
    // The target already has a "Red Sea" trip, so AskTitle is asked once with a proposal holding
    // that title, and "Red Sea 2" is taken.
    addTrip(target, 1, "Red Sea");
    TImportSession session(target.log, &target.trip, target.logDir, ImportUi{});
    TExchangeImport imp(session, target.log, target.trip);
    std::vector<std::string> proposals;
    imp.AskTitle = [&](int, const std::string& proposed) -> std::optional<std::string> {
        proposals.push_back(proposed);
        return "Red Sea 2";
    };
    ASSERT_EQ(imp.ReadExchangeFile(out), 0);
    EXPECT_EQ(imp.Report().StoredTrips, 1);
    EXPECT_EQ(imp.Report().StoredLogs, 2);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_NE(proposals[0].find("Red Sea"), std::string::npos);

    auto a = row(source.trip, TripFieldTable, kTripFieldCount, 4);
    // The target had trip 1, so the imported trip becomes ID 2. Its columns from Start on must
    // match; ID and Title differ.
    auto b = row(target.trip, TripFieldTable, kTripFieldCount, 2);
    EXPECT_EQ(b[tripcol::Title], "Red Sea 2");
    for (int c = tripcol::Start; c < kTripFieldCount; ++c) EXPECT_EQ(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)]);
    // The target had no logs, so log 9 (the air dive) is imported as ID 2, and its TravelID points
    // at the new trip.
    auto log = row(target.log, LogFieldTable, logcol::GraphMaxTime, 2);
    EXPECT_EQ(log[logcol::TravelID], "2");
    EXPECT_EQ(log[logcol::O2Percent], "0"); // an air dive travels with 0 in a trip export
}

// Whether an answer to the title prompt is taken is judged on the title as it is stored: in
// the code page (a character it lacks becomes '?'), trimmed.
TEST_F(ExchangeRoundTrip, TitleAnswersAreJudgedAsTheyWouldBeStored) {
    sys::setAnsiCodePage(1252);
    Book source(folders.makeDir("Source"));
    addTrip(source, 1, "Red Sea");
    const std::string out = folders.makeDir("Out") + "/";
    TExchangeExport exp(source.log, &source.trip, source.logDir);
    exp.TargetFolder = out;
    exp.CurrentTripId = 1;
    ASSERT_EQ(exp.WriteTripExport(), 0);

    // Each case gives the second trip already in the target, the answers given in turn, the prompt
    // ids expected, and the title stored, or empty when none is.
    const struct {
        const char* taken;             // a trip already in the book besides "Red Sea"
        std::vector<std::string> answers;
        std::vector<int> prompts;      // the prompt of each question
        std::string stored;
    } cases[] = {
        {"Reise ? ?saka", {"Reise \u2713 \u014Csaka", "Reise 2"}, {506, 506}, "Reise 2"},
        {"Reise ? ?saka", {"Reise \u2713 \u014Csaka", "Reise \u00D6saka"}, {506, 506}, "Reise \u00D6saka"},
        {"Palau", {"  Palau  ", "Palau 2"}, {506, 506}, "Palau 2"},
        {"Palau", {"Caf\u00E9 \u2713"}, {506}, "Caf\u00E9 ?"},
        {"Palau", {std::string(41, 'x'), "Palau"}, {506, 522, 506}, ""}, // cancelled at last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.front());
        // Each case gets its own target folder, named by its index in the table.
        Book target(folders.makeDir("Target" + std::to_string(&c - cases)));
        addTrip(target, 1, "Red Sea");
        addTrip(target, 2, c.taken);
        TImportSession session(target.log, &target.trip, target.logDir, ImportUi{});
        TExchangeImport imp(session, target.log, target.trip);
        std::vector<int> prompts;
        size_t next = 0;
        // The lambda records every prompt and returns the answers in order. Once they run out it
        // returns nullopt, which ends the questions with nothing stored.
        imp.AskTitle = [&](int prompt, const std::string&) -> std::optional<std::string> {
            prompts.push_back(prompt);
            if (next >= c.answers.size()) return std::nullopt;
            return c.answers[next++];
        };
        imp.ReadExchangeFile(out);
        EXPECT_EQ(prompts, c.prompts);
        std::vector<std::string> titles;
        // Titles are read in table order, so the expected list is the two trips already there
        // followed by the stored one.
        for (target.trip.First(); !target.trip.Eof(); target.trip.Next())
            titles.push_back(target.trip.FieldByName("Title").AsString());
        std::vector<std::string> want{"Red Sea", c.taken};
        if (!c.stored.empty()) want.push_back(c.stored);
        EXPECT_EQ(titles, want);
    }
    sys::setAnsiCodePage(0);
}

// A book holding one log; each hostile file must leave it so, with the reader's code.
TEST_F(ExchangeRoundTrip, HostileDataFilesGiveTheirCodesAndLeaveTheBook) {
    // A valid log record is built from a mostly default log. A trip record also has its log count
    // field overwritten with 9999, so it promises far more logs than follow it.
    _tagDIVELOGSTRUCT good;
    good.Mode = 1;
    good.DiveCount = 1;
    std::array<char, kLogRecordSize> rec{};
    FormatLogRecord(good, 1, 0, false, kExchangeSeparators, rec);
    BlankNuls(rec);
    const std::string record(rec.data(), rec.size());
    _tagTRAVELLOGSTRUCT trip;
    trip.Title = "T";
    std::array<char, kTripRecordSize> tr{};
    FormatTripRecord(trip, kExchangeSeparators, tr);
    PutField(tr, kTripLogCountOffset, 4, "9999");
    BlankNuls(tr);
    const std::string tripRecord(tr.data(), tr.size());
    // A copy of the valid record is returned with the given bytes written over it at the offset.
    auto with = [&](int offset, const std::string& bytes) {
        std::string r = record;
        r.replace(static_cast<size_t>(offset), bytes.size(), bytes);
        return r;
    };
    struct Case {
        const char* name;
        std::string data;
        int code;
        int stored;
    };
    // The codes show the rules. A file too short for a header gives kImportNoData, and a
    // lower-case magic or a non-numeric running number fails the read. A bad field in a log skips
    // that log with kImportOk, while a blank trip record fails the store. A tail shorter than a
    // record is ignored after the one full record is stored.
    const Case cases[] = {
        {"short", "NXT", kImportNoData, 0},
        {"lower-case magic", "nxtr,1   \r\n" + std::string(2000, 'x'), kImportReadFailed, 0},
        {"number not a number", with(0, "ab  "), kImportReadFailed, 0},
        {"bad dive count", with(230, "x  "), kImportOk, 0},
        {"bad date", with(32, "2009/02/30"), kImportOk, 0},
        {"bad hex", with(5, "zzzzzzzz"), kImportOk, 0},
        {"huge trip count, no trip", "NXTR,9999\r\n", kImportOk, 0},
        {"trip promising 9999 logs", TripHeader(1) + tripRecord + "short", kImportOk, 0},
        {"blank trip record", TripHeader(1) + std::string(1073, ' '), kImportStoreFailed, 0},
        {"tail shorter than a record", record + std::string(500, 'z'), kImportOk, 1},
    };
    for (const Case& c : cases) {
        Book target(folders.makeDir(std::string("T") + c.name));
        addLog(target, 1, 1, 0, 0);
        const std::string src = folders.makeDir(std::string("S") + c.name);
        writeFile(src + "/" + kDataFileName, c.data);
        TExchangeImportReport report;
        EXPECT_EQ(import(target, src, &report), c.code) << c.name;
        // Both tables are refreshed so the counts reflect what the import wrote, not the handles'
        // earlier view.
        target.log.Refresh();
        target.trip.Refresh();
        // The book must hold its one log plus exactly the logs the case stores, matching the
        // report.
        EXPECT_EQ(target.log.RecordCountUnfiltered(), 1 + c.stored) << c.name;
        EXPECT_EQ(report.StoredLogs, c.stored) << c.name;
    }
}

} // namespace
