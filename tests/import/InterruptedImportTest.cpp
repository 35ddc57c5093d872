// An import killed half way, then another import that gives the killed record's ID to a log of
// its own: the new log starts with an empty folder, never the killed record's profile, thumbnails
// or album files.
#include "exchange/ExchangeBook.h"
#include "exchange/UserAlbum.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImportExchange.h"
#include "morvane/transfer/ImportSession.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace exchange;
using exchangetest::Book;
using exchangetest::Jpeg;
using exchangetest::WriteUserAlbum;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class InterruptedImportTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { sys::setAnsiCodePage(1252); }
    void TearDown() override { sys::setAnsiCodePage(0); }

    // Appends and posts one log row dated day `id` of May 2024, so id must be a valid day of that
    // month; exportOne passes 7.
    static void addLog(Book& b, int id, const std::string& place) {
        b.log.Append();
        b.log.FieldByName(LogFieldTable[logcol::ID].name).SetAsInteger(id);
        b.log.FieldByName(LogFieldTable[logcol::Mode].name).SetAsInteger(1);
        b.log.FieldByName(LogFieldTable[logcol::DiveCount].name).SetAsInteger(1);
        b.log.FieldByName(LogFieldTable[logcol::Date].name).SetAsDateTime(db::EncodeDate(2024, 5, id));
        b.log.FieldByName(LogFieldTable[logcol::Location].name).SetAsString(place);
        b.log.Post();
    }

    // An exchange folder of one log (source ID 7), with a profile text and an album when given.
    std::string exportOne(const std::string& name, const std::string& profile, bool album) {
        Book source(folders.makeDir(name + "Book"));
        addLog(source, 7, name);
        // The source record's folder; the profile and album are written there so the export has
        // files to carry.
        const std::string record = DiveFolderPath(source.logDir, 7);
        if (!profile.empty()) writeFile(record + "Quen.log", profile);
        if (album) {
            const std::string pictures = folders.makeDir(name + "Pictures") + "/";
            writeFile(pictures + "a.jpg", Jpeg(320, 240, 10));
            writeFile(pictures + "b.jpg", Jpeg(240, 320, 90));
            WriteUserAlbum(record, {{pictures + "a.jpg", "a"}, {pictures + "b.jpg", "b"}});
        }
        const std::string out = folders.makeDir(name) + "/";
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        exp.TargetFolder = out;
        // Only log 7 is exported, with both flags set.
        exp.LogItems = {{7, true, true}};
        EXPECT_EQ(exp.WriteLogExport(true, true), 0);
        return out;
    }

    // Runs one exchange import into target. Every box is answered with 1 and every title question
    // with the proposed title, so nothing waits on a user. The caller's ui keeps its progress and
    // pump hooks, but its Box is replaced. The log is refreshed so counts read afterwards include
    // the new rows.
    static TExchangeImportReport import(Book& target, const std::string& folder, ImportUi ui) {
        ui.Box = [](const std::string&, int, unsigned) { return 1; };
        TImportSession session(target.log, &target.trip, target.logDir, ui);
        TExchangeImport imp(session, target.log, target.trip);
        imp.Box = [](int, const std::string&, unsigned) { return 1; };
        imp.AskTitle = [](int, const std::string& proposed) -> std::optional<std::string> { return proposed; };
        imp.ReadExchangeFile(folder);
        target.log.Refresh();
        return imp.Report();
    }

    // Runs an import in a child process that kills itself where `killNow` says so.
    static void importKilled(const std::string& bookDir, const std::string& folder,
                             const std::function<bool(const std::string& logDir, std::int64_t done,
                                                      std::int64_t total)>& killNow) {
        // Forks so that SIGKILL ends only the child; the parent survives to inspect what the dead
        // import left on disk.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Book target(bookDir);
            ImportUi ui;
            // Both hooks consult killNow. CopyProgress passes the copy's counts; Pump passes -1
            // for both, so predicates on counts stay false there. Returning true lets the copy go
            // on until the kill.
            ui.CopyProgress = [&](std::int64_t done, std::int64_t total) {
                if (killNow(target.logDir, done, total)) ::raise(SIGKILL);
                return true;
            };
            ui.Pump = [&] {
                if (killNow(target.logDir, -1, -1)) ::raise(SIGKILL);
            };
            import(target, folder, ui);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that finishes leaves through _exit(0), which skips the atexit handlers and stdio
        // flushing inherited from the test process; its normal exit status then fails this check
        // with the message.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the import ended before its kill";
    }

    // Sorted names directly inside folder. The error_code overload yields an empty list when
    // folder does not exist, so {} matches both an empty folder and no folder.
    static std::vector<std::string> namesIn(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(InterruptedImportTest, ALogGivenTheKilledRecordsIdStartsWithAnEmptyFolder) {
    const std::string killed = exportOne("Killed", "M,killed profile\r\n", true);
    const std::string bare = exportOne("Bare", "", false);
    const std::string profiled = exportOne("Profiled", "M,new profile\r\n", false);
    using KillPoint = std::function<bool(const std::string&, std::int64_t, std::int64_t)>;
    // Kills once at least half is copied: with total 1000 it kills at done 500. The done > 0 test
    // keeps Pump's -1 calls and a zero start from killing.
    const KillPoint halfWayThroughTheAlbumCopy = [](const std::string&, std::int64_t done, std::int64_t total) {
        return done > 0 && done * 2 >= total;
    };
    // Ignores the counts and kills from either hook once record 1's first thumbnail exists in the
    // child's log folder.
    const KillPoint afterTheFirstThumbnail = [](const std::string& logDir, std::int64_t, std::int64_t) {
        return fs::exists(logDir + "Qnnx0001.nxl/thumb01.jpg");
    };
    struct Case {
        const char* name;
        KillPoint killAt;
        std::string next; // the import that takes ID 1 afterwards
        std::vector<std::string> folderAfter; // the new log's folder ("" = none)
    } cases[] = {
        {"killed in the album copy, a log without files next", halfWayThroughTheAlbumCopy, bare, {}},
        {"killed at the thumbnails, a log with a profile next", afterTheFirstThumbnail, profiled, {"Quen.log"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fresh book folder, numbered by n.
        const std::string bookDir = folders.makeDir("Target" + std::to_string(++n));
        importKilled(bookDir, killed, c.killAt);
        // The kill left the record's folder behind, with the killed record's profile in it.
        ASSERT_EQ(readFile(bookDir + "/Qnnx0001.nxl/Quen.log"), "M,killed profile\r\n");

        Book target(bookDir, false); // the tables as the kill left them
        // This import runs on the same book with the tables as the kill left them.
        const TExchangeImportReport report = import(target, c.next, {});
        // One stored log and one row in all show that the killed import left no row, so the new
        // log takes ID 1 and with it the leftover folder's path.
        ASSERT_EQ(report.StoredLogs, 1);
        ASSERT_EQ(target.log.RecordCountUnfiltered(), 1);
        // The folder holds only what the new import wrote. For the bare log that is nothing; for
        // the profiled log it is its own Quen.log. None of the killed record's profile or
        // thumbnails remain.
        EXPECT_EQ(namesIn(bookDir + "/Qnnx0001.nxl"), c.folderAfter);
        if (!c.folderAfter.empty()) {
            EXPECT_EQ(readFile(bookDir + "/Qnnx0001.nxl/Quen.log"), "M,new profile\r\n");
        }
        EXPECT_FALSE(fs::exists(bookDir + "/Import/Qnnx0001.nxl")) << "the killed record's album files stay";
    }
}

TEST_F(InterruptedImportTest, AnIdHandedOutClearsOnlyItsOwnLeftoverAndNeverFollowsALink) {
    // Plants leftovers for ID 1 in the record folder, in the import store, and at a .nxt path that
    // is a link to a folder outside the book. It also plants a record folder for ID 2.
    Book target(folders.makeDir("Target"));
    const std::string outside = folders.makeDir("Outside") + "/";
    writeFile(outside + "keep.txt", "mine");
    writeFile(target.logDir + "Qnnx0001.nxl/Quen.log", "leftover");
    writeFile(target.logDir + "Import/Qnnx0001.nxl/pic0001.jpg", "leftover");
    fs::create_directory_symlink(outside, target.logDir + "Qnnx0001.nxt");
    writeFile(target.logDir + "Qnnx0002.nxl/Quen.log", "not yet handed out");
    TImportSession session(target.log, &target.trip, target.logDir, {});
    // ID 1 is handed out for a log and then for a trip; after these calls every ID 1 leftover must
    // be gone.
    ASSERT_EQ(session.NextFreeID(0), 1);
    ASSERT_EQ(session.NextFreeID(1), 1);
    // symlink_status looks at the path itself, so a link that survives is caught even where
    // exists() would follow it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target.logDir + "Qnnx0001.nxl")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target.logDir + "Import/Qnnx0001.nxl")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target.logDir + "Qnnx0001.nxt")));
    // Removing the link must not touch the folder it points to.
    EXPECT_EQ(readFile(outside + "keep.txt"), "mine");
    // A folder of an ID not yet handed out is left as it was.
    EXPECT_EQ(readFile(target.logDir + "Qnnx0002.nxl/Quen.log"), "not yet handed out");
}

// The folder of a log deleted before may keep a log book a user put there (the deletion left it):
// the ID handed out again clears the log's left-overs around it, and an import that gives up its
// album copy removes what it made there, never that book.
TEST_F(InterruptedImportTest, AnIdHandedOutAgainNeverTakesALogBookKeptInItsFolder) {
    // The album export also carries a profile, so the cancelled import has more than album files
    // to take back.
    const std::string album = exportOne("Album", "M,new profile\r\n", true);
    Book target(folders.makeDir("Target"));
    const std::string folder = target.logDir + "Qnnx0001.nxl/";
    writeFile(folder + "Quen.log", "the deleted log's");
    const std::vector<std::string> book = {"LogNx.db", "DiaNx.db", "LogNx.nxb", "DiaNx.nxb"};
    // The four book files sit in a subfolder of the deleted log's record folder.
    for (const std::string& name : book) writeFile(folder + "sub/" + name, "kept " + name);

    ImportUi ui;
    ui.CopyProgress = [](std::int64_t, std::int64_t) { return false; }; // the user cancels the copy
    import(target, album, ui);
    // Only sub remains. The deleted log's Quen.log was cleared when ID 1 was handed out, and the
    // cancelled import removed what it had written. The book files keep their contents.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"sub"});
    EXPECT_EQ(namesIn(folder + "sub"), (std::vector<std::string>{"DiaNx.db", "DiaNx.nxb", "LogNx.db", "LogNx.nxb"}));
    for (const std::string& name : book) EXPECT_EQ(readFile(folder + "sub/" + name), "kept " + name);
}

} // namespace
