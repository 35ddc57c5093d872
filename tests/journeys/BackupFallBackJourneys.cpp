// A log book whose tables are gone and whose newest text backup something other than the
// program emptied or cut inside a record (a sync tool, a disk fault): the start says that the
// previously saved data replaces the book and lists that generation's logs, not none or a part
// of them. What was set aside and the generation restored outlive the closes that follow, and a
// second damage keeps its files beside the first one's.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "platform/db/TableFile.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using testsupport::readFile;
using testsupport::writeFile;

class BackupFallBackJourney : public Program, public ::testing::WithParamInterface<Desktop> {
protected:
    std::string backupOf(const char* name) const { return readFile(logDir() + name); }
    std::vector<int> sortedListedIds() const {
        std::vector<int> ids = listedIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::vector<int> allDives() {
        std::vector<int> ids;
        for (int id = 1; id <= book::kDives; ++id) ids.push_back(id);
        return ids;
    }
};

TEST_P(BackupFallBackJourney, AnEmptiedOrCutNewestBackupBringsBackThePreviousOneAndBothStay) {
    OnDesktop(GetParam());
    book::Make(logDir());
    // Two runs leave the book with two backup generations, as a book in use has.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(start());
        Settle();
        CloseProgram();
    }
    ASSERT_FALSE(backupOf("LogNx_backup.nxb").empty());

    struct Damage {
        const char* what;
        std::string (*damage)(const std::string& bytes);
        const char* logAside;
        const char* tripAside;
    };
    const Damage damages[] = {
        {"emptied", [](const std::string&) { return std::string(); }, "LogNx_unread.nxb", "DiaNx_unread.nxb"},
        {"cut inside a record",
         [](const std::string& bytes) { return bytes.substr(0, 6 * kLogBackupRecordLength + 400); },
         "LogNx_unread2.nxb", "DiaNx_unread2.nxb"},
    };
    std::vector<std::pair<std::string, std::string>> aside; // file name, bytes set aside
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(db::DeleteTableFiles(logDir() + "LogNx.db"));
        ASSERT_TRUE(db::DeleteTableFiles(logDir() + "DiaNx.db"));
        const std::string newestLog = d.damage(backupOf("LogNx.nxb"));
        ASSERT_GT(backupOf("LogNx.nxb").size(), newestLog.size());
        writeFile(logDir() + "LogNx.nxb", newestLog);
        const std::string newestTrip = backupOf("DiaNx.nxb");
        const std::string previousLog = backupOf("LogNx_backup.nxb"), previousTrip = backupOf("DiaNx_backup.nxb");

        boxes.expect(LocaleText(638));
        const size_t boxesBefore = boxes.shown().size();
        ASSERT_TRUE(start());
        Settle();
        EXPECT_EQ(boxes.shown().size(), boxesBefore + 1) << "the start said nothing";
        if (boxes.shown().size() > boxesBefore) {
            EXPECT_EQ(boxes.shown()[boxesBefore].text, LocaleText(638));
        }
        EXPECT_EQ(sortedListedIds(), allDives());
        CloseProgram();

        // The close made the backup of the book as restored; the generation restored stays
        // behind it, and the damaged pair stays aside.
        EXPECT_EQ(backupOf("LogNx_backup.nxb"), previousLog);
        EXPECT_EQ(backupOf("DiaNx_backup.nxb"), previousTrip);
        aside.emplace_back(d.logAside, newestLog);
        aside.emplace_back(d.tripAside, newestTrip);
        for (const auto& [name, bytes] : aside) EXPECT_EQ(backupOf(name.c_str()), bytes) << name;
    }

    // Later runs change nothing that was set aside.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(start());
        Settle();
        EXPECT_EQ(sortedListedIds(), allDives());
        CloseProgram();
    }
    for (const auto& [name, bytes] : aside) EXPECT_EQ(backupOf(name.c_str()), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Desktops, BackupFallBackJourney, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
