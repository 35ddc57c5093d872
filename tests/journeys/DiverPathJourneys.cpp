// The program as a diver uses it, each case on fresh folders, every box and dialog scripted.
#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImpUnit.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "journeys/Journey.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Each test writes the book and the files it needs into logDir() before start(), then reads the
// running program back through list() and main().
class DiverPathTest : public journeys::Program {
protected:
    // Every list row's texts, in list order.
    std::vector<QStringList> rowTexts() const {
        // Rows come as the list shows them, cell by cell, so two snapshots compare equal only when
        // row order, column count and every shown text agree.
        std::vector<QStringList> rows;
        for (int i = 0; i < list().RowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list().columnCount(); ++c) cells << list().Row(i)->text(c);
            rows.push_back(cells);
        }
        return rows;
    }
    // Gives every time column a value: the backup brings a time without one back as the time
    // zero, so a book with empty times would not show the same rows after a rebuild.
    static void fillTimes(const std::string& folder) {
        db::TTable t(folder, "LogNx.db");
        t.Open();
        // All rows are edited inside one transaction and committed together at the end.
        db::TTransaction tx(t.Database());
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            // LogFieldTable is walked until the entry with a null name. Each empty Time or
            // GraphTime field gets 1 hour and 10 plus the row's ID minutes, so the log with ID 3
            // gets 1:13:00 and no two rows share a time.
            for (const FieldDesc* f = LogFieldTable; f->name; ++f)
                if ((f->type == fieldtype::Time || f->type == fieldtype::GraphTime) && t.FieldByName(f->name).IsNull())
                    t.FieldByName(f->name).SetAsDateTime(db::EncodeTime(1, 10 + t.FieldByName("ID").AsInteger(), 0, 0));
            t.Post();
        }
        tx.Commit();
    }
    // Log i gets dive number i, maximum depth 10 + i (log 3: 13.0) and diver "Diver i".
    static std::vector<DiveRow> dives(int n) {
        std::vector<DiveRow> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back(DiveRow{.id = i, .diveNo = i, .maxDepth = 10.0 + i, .diver = "Diver " + std::to_string(i)});
        return rows;
    }
};

TEST_F(DiverPathTest, AnEmptyProgramFolderGivesAnEmptyBookAndABackupOnClose) {
    withHelpFolder();
    ASSERT_TRUE(start());
    idle();
    EXPECT_TRUE(fs::exists(logDir() + "LogNx.db"));
    EXPECT_TRUE(fs::exists(logDir() + "DiaNx.db"));
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_EQ(HighlightedLog(), 0);
    EXPECT_TRUE(main()->ActionFileLogNew->isEnabled());
    // With no log in the book, each action that needs a chosen log stays disabled.
    for (QAction* a : {main()->ActionFileEdit, main()->ActionFileDel, main()->ActionFileMoveLog,
                       main()->ActionDataExport, main()->ActionFileHTML, main()->ActionFilePrintLog,
                       main()->ActionViewPrev, main()->ActionViewNext, main()->ActionViewGraphToggle})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // The backups are removed before close, so finding them afterwards shows that close wrote
    // them.
    fs::remove(logDir() + "LogNx.nxb");
    fs::remove(logDir() + "DiaNx.nxb");
    EXPECT_TRUE(main()->close());
    EXPECT_TRUE(fs::exists(logDir() + "LogNx.nxb"));
    EXPECT_TRUE(fs::exists(logDir() + "DiaNx.nxb"));
}

TEST_F(DiverPathTest, EditDeleteCloseAndADamagedBookComesBackFromTheBackup) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(4));
    fillTimes(logDir());
    // A profile file in log 3's folder lets the delete below show that the folder goes with its
    // log.
    const std::string folder3 = logDir() + DiveFolderName(3);
    fs::create_directories(folder3);
    std::ofstream(folder3 + "/Quen.log") << "profile";
    ASSERT_TRUE(start());
    idle();
    ASSERT_EQ(listedIds(), (std::vector<int>{1, 2, 3, 4}));
    const int depth = columnOf("Max. Depth");
    ASSERT_GE(depth, 0);

    // Edit: the new depth shows in the row.
    selectOnly(2);
    boxes.expectDialog(journeys::OnDialog<TLogEditForm>([](TLogEditForm& form) {
        EXPECT_EQ(form.LogId(), 2);
        journeys::TypeInto(form.Edit(logedit::MaxDepth), "33.5");
        journeys::Click(form.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    ASSERT_GE(rowOf(2), 0);
    // The edited depth is read back as a number, so the check does not rest on how the column
    // formats 33.5.
    EXPECT_EQ(list().Row(rowOf(2))->text(depth).toDouble(), 33.5);

    // Delete: the row and the log's folder go.
    selectOnly(3);
    // The scripted box answers the delete with OK.
    boxes.expect(LocaleText(465), msgbox::IDOK);
    Trigger(main()->ActionFileDel);
    EXPECT_EQ(listedIds(), (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(fs::exists(folder3));

    // The rows as shown before close are what the rebuilt book must show again.
    const std::vector<QStringList> before = rowTexts();
    ASSERT_TRUE(main()->close());
    // The program object is destroyed, so the next start() builds a fresh one that opens the
    // overwritten file.
    program.reset();

    // A failing disk overwrites the start of the log table.
    std::string bytes = readFile(logDir() + "LogNx.db");
    // The table must hold at least 200 bytes, so the overwrite below stays inside the string.
    ASSERT_GT(bytes.size(), 200u);
    for (size_t i = 0; i < 200; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    writeFile(logDir() + "LogNx.db", bytes);

    {
        // A box script of its own, scoped to this start, expects the one box; it ends with the
        // block, before the checks.
        BoxScript boxes;
        boxes.expect(LocaleText(636));
        ASSERT_TRUE(start());
        idle();
    }
    // The damaged table is kept beside the book under a .damaged name, and the rebuilt rows match
    // only because fillTimes gave every time a value.
    EXPECT_TRUE(fs::exists(logDir() + "LogNx.db.damaged"));
    EXPECT_EQ(listedIds(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(rowTexts(), before);
}

TEST_F(DiverPathTest, LogsExportedFromOneProgramFolderImportIntoAnotherWithTheSameRows) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(3));
    fillTimes(logDir());
    writeFile(logDir() + DiveFolderName(2) + "/Quen.log", "M,2004,1,3,1\r\n");
    ASSERT_TRUE(start());
    idle();
    const std::vector<QStringList> exported = rowTexts();
    ASSERT_EQ(exported.size(), 3u);

    // The exchange folder lies outside the program folder. Every listed log is queued for export,
    // and all three records must be written.
    const std::string out = folders.makeDir("Exchange") + "/";
    exchange::TExchangeExport exp(main()->LogTable(), &main()->TravelTable(), main()->LogDir());
    exp.TargetFolder = out;
    for (int i = 0; i < list().RowCount(); ++i) exp.LogItems.push_back({list().Row(i)->Data.logId, true, true});
    ASSERT_EQ(exp.WriteLogExport(true, false), exchange::kExportOk);
    EXPECT_EQ(exp.RecordsWritten, 3);
    // A fatal failure while the second installation starts ends the test before any import is
    // scripted.
    ASSERT_NO_FATAL_FAILURE(startSecondInstallation());

    boxes.expectDialog(journeys::OnDialog<TImpForm>([out](TImpForm& form) {
        journeys::GoToFolder(form.DirectoryListBox, out);
        // The status line names the kind of the folder.
        EXPECT_EQ(form.statusBar->currentMessage(), LocaleText(SourceKindMessage(importkind::kExchange)));
        journeys::Click(form.OkButton);
    }));
    boxes.expect("", msgbox::IDYES);
    boxes.expect("3 new profile data received");
    Trigger(main()->ActionDataImport);
    // The second installation must show the exported rows unchanged, and the log in its second row
    // must carry the profile file byte for byte.
    EXPECT_EQ(rowTexts(), exported);
    EXPECT_EQ(readFile(main()->LogDir() + DiveFolderName(list().Row(1)->Data.logId) + "/Quen.log"),
              "M,2004,1,3,1\r\n");
}

} // namespace
