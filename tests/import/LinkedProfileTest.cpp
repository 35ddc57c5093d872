// A log of an exchange folder whose record folder or profile text is a link is stored without
// its profile (nothing is read through a link), and the import's closing box names it.
#include "exchange/ExchangeBook.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImportExchange.h"
#include "morvane/transfer/ImportSession.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace exchange;
using exchangetest::Book;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class LinkedProfileTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { sys::setAnsiCodePage(1252); }
    void TearDown() override { sys::setAnsiCodePage(0); }
};

TEST_F(LinkedProfileTest, LogsStoredWithoutTheirProfileAreNamed) {
    // Builds a source book of trip 1 with logs 1 to 3, each with its own profile text. It is
    // exported twice: as a log export under logs/ and as a trip export under trip/.
    Book source(folders.makeDir("Source"));
    source.trip.Append();
    source.tripCol(tripcol::ID).SetAsInteger(1);
    source.tripCol(tripcol::Title).SetAsString("Trip");
    source.trip.Post();
    for (int id : {1, 2, 3}) {
        source.log.Append();
        source.logCol(logcol::ID).SetAsInteger(id);
        source.logCol(logcol::Mode).SetAsInteger(1);
        source.logCol(logcol::TravelID).SetAsInteger(1);
        source.logCol(logcol::DiveCount).SetAsInteger(1);
        source.logCol(logcol::Date).SetAsDateTime(db::EncodeDate(2024, 5, id));
        source.log.Post();
        writeFile(DiveFolderPath(source.logDir, id) + "Quen.log", "M,profile " + std::to_string(id) + "\r\n");
    }
    const std::string exports = folders.makeDir("Exports") + "/";
    {
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        exp.LogItems = {{1, true, true}, {2, true, true}, {3, true, true}};
        exp.TargetFolder = exports + "logs/";
        fs::create_directories(exp.TargetFolder);
        ASSERT_EQ(exp.WriteLogExport(true, false), 0);
        exp.TargetFolder = exports + "trip/";
        fs::create_directories(exp.TargetFolder);
        exp.CurrentTripId = 1;
        ASSERT_EQ(exp.WriteTripExport(), 0);
    }
    const std::string outside = folders.makeDir("Outside") + "/";
    writeFile(outside + "rec/Quen.log", "SECRET");
    // Turns a path, file or folder, into a symbolic link to `to`. remove_all comes first because
    // create_symlink fails when the path already exists.
    const auto link = [](const std::string& from, const std::string& to) {
        fs::remove_all(from);
        fs::create_symlink(to, from);
    };
    const std::string notFound = "File is not found.";
    // Each case spoils a fresh copy of one export and lists the boxes expected, in order. The
    // not-found box names every profile not read, joined by newlines, ahead of the count box or
    // the trip's closing boxes.
    struct Case {
        const char* name;
        const char* variant;
        std::function<void(const std::string& copy)> make;
        std::vector<std::string> boxes;
    } cases[] = {
        {"a record folder that is a link", "logs",
         [&](const std::string& c) { link(c + "Qnnx0002.nxl", outside + "rec"); },
         {notFound + "\nQnnx0002.nxl/Quen.log", "3 new profile data received"}},
        {"profiles that are links", "logs",
         [&](const std::string& c) {
             link(c + "Qnnx0001.nxl/Quen.log", outside + "rec/Quen.log");
             link(c + "Qnnx0003.nxl/Quen.log", outside + "rec/Quen.log");
         },
         {notFound + "\nQnnx0001.nxl/Quen.log\nQnnx0003.nxl/Quen.log", "3 new profile data received"}},
        {"a profile that is missing: nothing to name", "logs",
         [&](const std::string& c) { fs::remove(c + "Qnnx0001.nxl/Quen.log"); }, {"3 new profile data received"}},
        {"a trip's log folder that is a link", "trip",
         [&](const std::string& c) { link(c + "Qnnx0003.nxl", outside + "rec"); },
         {notFound + "\nQnnx0003.nxl/Quen.log", "Importing data completed",
          "'Trip Summary' 1 and 'diving log' 3 was registered."}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = folders.makeDir("copy" + std::to_string(++n)) + "/";
        // Every case starts from an unmodified copy, so one case's links never reach the next.
        fs::copy(exports + c.variant, copy, fs::copy_options::recursive);
        c.make(copy);
        Book target(folders.makeDir("Target" + std::to_string(n)));
        std::vector<std::string> boxes;
        ImportUi ui;
        // Session boxes and import boxes go into one list, so their relative order is checked as
        // well.
        ui.Box = [&](const std::string& text, int, unsigned) {
            boxes.push_back(text);
            return 1;
        };
        TImportSession session(target.log, &target.trip, target.logDir, ui);
        TExchangeImport imp(session, target.log, target.trip);
        imp.Box = [&](int, const std::string& text, unsigned) {
            boxes.push_back(text);
            return 1;
        };
        imp.AskTitle = [](int, const std::string& proposed) -> std::optional<std::string> { return proposed; };
        // ReadExchangeFile must succeed even with links present; ShowReport is then called so its
        // boxes are compared too.
        ASSERT_EQ(imp.ReadExchangeFile(copy), 0);
        imp.ShowReport();
        EXPECT_EQ(boxes, c.boxes);
        target.log.Refresh();
        // All three logs are stored, whatever happened to their profiles.
        EXPECT_EQ(target.log.RecordCountUnfiltered(), 3);
        for (int id = 1; id <= 3; ++id) {
            const std::string profile = DiveFolderPath(target.logDir, id) + "Quen.log";
            // A linked log may have no profile; where one exists it must never be the text behind
            // the link.
            if (fs::exists(profile)) {
                EXPECT_NE(readFile(profile), "SECRET");
            }
        }
    }
}

} // namespace
