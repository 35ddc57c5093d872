// A log book whose tables are gone and whose newest text backup something other than the
// program emptied or cut inside a record (a sync tool, a disk fault): the start says that the
// previously saved data replaces the book and lists that generation's logs, not none or a part
// of them. What was set aside and the generation restored outlive the closes that follow, and a
// second damage keeps its files beside the first one's. A newest backup without trips or
// without logs, as the user left the book by deleting them, is the book restored; the previous
// generation, which holds them, is kept under names the start tells, and stays.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImpUnit.h"
#include "platform/db/TableFile.h"

#include <QAction>
#include <QPushButton>
#include <algorithm>
#include <functional>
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
    void restoreAfter(const std::function<void()>& change, const char* emptiedFile, const std::vector<int>& idsAfter);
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
        bool tripEmptied; // the trip file emptied as well
        const char* logAside;
        const char* tripAside;
    };
    const Damage damages[] = {
        {"emptied", [](const std::string&) { return std::string(); }, true, "LogNx_unread.nxb", "DiaNx_unread.nxb"},
        {"cut inside a record",
         [](const std::string& bytes) { return bytes.substr(0, 6 * kLogBackupRecordLength + 400); }, false,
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
        if (d.tripEmptied) writeFile(logDir() + "DiaNx.nxb", "");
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

// Two runs leave the book with two backup generations; in a third the user does `change`, and
// the tables are lost after it. The next start restores the book as the third run left it, and
// a box names the files that keep the previous generation, which the runs after leave alone.
void BackupFallBackJourney::restoreAfter(const std::function<void()>& change, const char* emptiedFile,
                                         const std::vector<int>& idsAfter) {
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(start());
        Settle();
        CloseProgram();
    }
    ASSERT_TRUE(start());
    Settle();
    ASSERT_NO_FATAL_FAILURE(change());
    CloseProgram();
    ASSERT_TRUE(backupOf(emptiedFile).empty()) << emptiedFile << " still holds records";
    const std::string previousLog = backupOf("LogNx_backup.nxb"), previousTrip = backupOf("DiaNx_backup.nxb");
    ASSERT_FALSE(previousLog.empty());
    ASSERT_FALSE(previousTrip.empty());
    ASSERT_TRUE(db::DeleteTableFiles(logDir() + "LogNx.db"));
    ASSERT_TRUE(db::DeleteTableFiles(logDir() + "DiaNx.db"));

    const QString keptFiles = QString::fromStdString(logDir() + "LogNx_kept.nxb\n" + logDir() + "DiaNx_kept.nxb");
    const QString told = LocaleText(catalogue::Added::OlderBackupKept).replace(QStringLiteral("%s"), keptFiles);
    boxes.expect(told);
    const size_t boxesBefore = boxes.shown().size();
    ASSERT_TRUE(start());
    Settle();
    ASSERT_EQ(boxes.shown().size(), boxesBefore + 1) << "the start said nothing";
    EXPECT_EQ(boxes.shown()[boxesBefore].text, told);
    EXPECT_EQ(sortedListedIds(), idsAfter);
    CloseProgram();

    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(start());
        Settle();
        EXPECT_EQ(sortedListedIds(), idsAfter);
        CloseProgram();
    }
    EXPECT_EQ(boxes.shown().size(), boxesBefore + 1);
    EXPECT_EQ(backupOf("LogNx_kept.nxb"), previousLog);
    EXPECT_EQ(backupOf("DiaNx_kept.nxb"), previousTrip);
}

// The user deletes every trip and imports five logs: the newest backup holds fifteen logs and
// no trip, the previous one ten logs and both trips.
TEST_P(BackupFallBackJourney, ANewestBackupWithoutTripsIsRestoredAndThePreviousOneKeptAndNamed) {
    OnDesktop(GetParam());
    book::Make(logDir());
    const std::string source = folders.makeDir("exchange") + "/";
    ASSERT_EQ(book::ExportFromAnotherBook(folders.makeDir("other") + "/", source,
                                          [](exchange::TExchangeExport& exp) {
                                              for (int id = 2; id <= 6; ++id) exp.LogItems.push_back({id, true, true});
                                              return exp.WriteLogExport(true, false);
                                          }),
              0);
    std::vector<int> fifteen = allDives();
    for (int id = book::kDives + 1; id <= book::kDives + 5; ++id) fifteen.push_back(id);
    restoreAfter(
        [&] {
            // The last first: the trip chooser lists them in order.
            for (int trip = book::kTrips; trip >= 1; --trip) {
                ShowTrip(trip);
                boxes.expect("", msgbox::IDOK);
                Trigger(main()->ActionFileDel);
            }
            boxes.expectDialog(OnDialog<TImpForm>([&](TImpForm& f) {
                GoToFolder(f.DirectoryListBox, source);
                Click(f.OkButton);
            }));
            boxes.expect(LocaleText(389), msgbox::IDYES).expect(LocaleText(611).replace(QStringLiteral("%d"), "5"));
            Trigger(main()->ActionDataImport);
            ASSERT_EQ(sortedListedIds(), fifteen);
        },
        "DiaNx.nxb", fifteen);
}

// The user deletes every log: the newest backup holds the trips and no log.
TEST_P(BackupFallBackJourney, ANewestBackupWithoutLogsIsRestoredAndThePreviousOneKeptAndNamed) {
    OnDesktop(GetParam());
    book::Make(logDir());
    restoreAfter(
        [&] {
            SelectAllLogs();
            boxes.expect("", msgbox::IDOK);
            Trigger(main()->ActionFileDel);
            ASSERT_EQ(list().RowCount(), 0);
        },
        "LogNx.nxb", {});
}

INSTANTIATE_TEST_SUITE_P(Desktops, BackupFallBackJourney, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
