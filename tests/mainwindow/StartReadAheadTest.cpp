// The program's start reads the log book's tables ahead while the window is built: the book
// opens from what was read, every log is listed, and a damaged book is told as always.
#include "common/Localestring.h"
#include "pellivar/Pellivar.h"
#include "platform/db/LoaderTesting.h"
#include "tests/mainwindow/MainWindowHarness.h"
#include "support/TablePages.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Enough logs for the log table to be read in parts and checked alongside.
constexpr int kLogs = 1200;
constexpr int kTrips = 20; // each in February of one year

std::vector<DiveRow> dives(int n) {
    std::vector<DiveRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(DiveRow{.id = i, .diveNo = i, .maxDepth = 10.0 + i % 40, .travelId = i % (kTrips + 1),
                               .diver = "Diver " + std::to_string(i)});
    return rows;
}

std::vector<int> oneTo(int n) {
    std::vector<int> ids;
    for (int i = 1; i <= n; ++i) ids.push_back(i);
    return ids;
}

// Overwrites the page of the log table's first index: the rows still read, only the file's
// check finds the damage.
void damageIndex(const std::string& tablePath) {
    const testsupport::TablePages layout = testsupport::ReadTablePages(tablePath);
    ASSERT_FALSE(layout.indexRoots.empty());
    ASSERT_GT(layout.indexRoots.front(), 1u);
    writeFile(tablePath, testsupport::OverwritePage(readFile(tablePath), layout.indexRoots.front(), layout.pageSize));
}

} // namespace

class StartReadAheadTest : public MainWindowTest {};

TEST_F(StartReadAheadTest, TheProgramOpensTheBookItReadAheadAndListsEveryLog) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(kLogs), kTrips);
    const int before = db::detail::ReadAheadTakenCount();
    ASSERT_TRUE(start());
    idle();
    EXPECT_EQ(db::detail::ReadAheadTakenCount() - before, 2) << "the log table and the trip table";
    EXPECT_FALSE(db::detail::ReadAheadPending(logDir() + "LogNx.db"));
    EXPECT_FALSE(db::detail::ReadAheadPending(logDir() + "DiaNx.db"));
    EXPECT_EQ(listedIds(), oneTo(kLogs));
    EXPECT_EQ(main()->BufferedCount, kLogs);
}

TEST_F(StartReadAheadTest, ABookWhoseLogTableIsDamagedIsToldAsAlwaysAndComesBackFromTheBackup) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(kLogs), kTrips);
    ASSERT_TRUE(start());
    idle();
    ASSERT_EQ(listedIds(), oneTo(kLogs));
    ASSERT_TRUE(main()->close()); // the close writes the backup
    program.reset();

    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        int taken; // reads ahead the start takes
    };
    const Case cases[] = {
        // Read ahead and taken; the check that came with it finds the damage.
        {"an index page only the check reads", damageIndex, 1},
        // The read ahead fails and the open reads and fails as always.
        {"the file's start overwritten",
         [](const std::string& path) {
             std::string bytes = readFile(path);
             for (size_t i = 0; i < 200; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
             writeFile(path, bytes);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(logDir() + "LogNx.db.damaged");
        fs::remove(logDir() + "DiaNx.db.damaged");
        c.damage(logDir() + "LogNx.db");
        const int before = db::detail::ReadAheadTakenCount();
        {
            BoxScript boxes;
            boxes.expect(LocaleText(636));
            ASSERT_TRUE(start());
            idle();
        }
        EXPECT_EQ(db::detail::ReadAheadTakenCount() - before, c.taken);
        EXPECT_TRUE(fs::exists(logDir() + "LogNx.db.damaged"));
        EXPECT_EQ(listedIds(), oneTo(kLogs));
        ASSERT_TRUE(main()->close());
        program.reset();
    }
}

// The book was read ahead in the top folder's "Log" while the configured folder was missing;
// the start makes the configured folder and opens its new book there. The rows read ahead of
// the other book are not kept for the session.
TEST_F(StartReadAheadTest, TheReadAheadOfABookTheStartDoesNotOpenIsDroppedOnceTheBookIsOpen) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(kLogs), kTrips);
    const std::string configured = folders.root() + "/Book/";
    std::string value = configured;
    ASSERT_NE(set_prof_string("Config", "Nx Log Dir", value.data(), "QUENTARO.INI"), 0);
    const int before = db::detail::ReadAheadTakenCount();
    ASSERT_TRUE(start());
    idle();
    EXPECT_EQ(main()->LogDir(), configured);
    EXPECT_TRUE(listedIds().empty());
    EXPECT_EQ(db::detail::ReadAheadTakenCount(), before);
    EXPECT_FALSE(db::detail::ReadAheadPending(logDir() + "LogNx.db"));
    EXPECT_FALSE(db::detail::ReadAheadPending(logDir() + "DiaNx.db"));
    ASSERT_TRUE(main()->close());
}
