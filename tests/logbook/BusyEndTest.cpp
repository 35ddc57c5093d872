// A busy level ended by a guard's destructor: an error at its end (a table error from switching
// the search off) is shown in the error box, once, and neither ends the program nor costs the
// work done.
#include "LogBookFixture.h"

#include "platform/db/DbError.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <stdexcept>

using namespace logbooktest;

namespace {

const char* const kEndError = "Table '/gone/LogNx.db' does not exist";

void failAtEnd() { throw db::EDatabaseError(db::TableFault::Missing, "/gone/LogNx.db", kEndError); }

class BusyEndTest : public LogBookTest {};

TEST_F(BusyEndTest, ABackupWhoseBusyLevelCannotEndShowsTheErrorAndKeepsItsResult) {
    open(*book, svc);
    fill(*book, 3, 2);
    const struct Case {
        const char* name;
        std::uint64_t free;
        int answer; // to the question of a disk with little room
        int result;
    } cases[] = {
        {"a backup written", 1024 * MiB, msgbox::IDOK, 0},
        {"a backup the user stops for want of room", 1 * MiB, msgbox::IDCANCEL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeSpace = c.free;
        svc.answers = {c.answer};
        svc.errors.clear();
        svc.endWorkFails = failAtEnd;
        EXPECT_EQ(book->BackupLogBook(logbook::kBackupProgramEnd), c.result);
        svc.endWorkFails = nullptr;
        EXPECT_EQ(svc.errors, std::vector<std::string>{kEndError});
        EXPECT_EQ(svc.busy, 0);
        EXPECT_FALSE(svc.batchBusy);
    }
    EXPECT_EQ(read("LogNx.nxb").size(), 3u * kLogBackupRecordLength);
}

// A guard left by an error that is already on its way to its box adds no second box.
TEST_F(BusyEndTest, AnEndThatFailsWhileAnotherErrorUnwindsLeavesTheBoxToThatError) {
    svc.BeginWork();
    svc.endWorkFails = failAtEnd;
    try {
        struct Guard {
            FakeServices& s;
            ~Guard() { EndWorkFromGuard(s, true); }
        } guard{svc};
        throw std::runtime_error("the action's own error");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the action's own error");
    }
    EXPECT_TRUE(svc.errors.empty());
    EXPECT_EQ(svc.busy, 0);
}

} // namespace
