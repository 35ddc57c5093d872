// Data > Export into a folder where an earlier run left its journal ".ExpNx.run", or where that
// name is taken by something else, and the boxes of a run that ends early: what the user is told,
// and that nothing a finished export wrote goes without a question.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/CopyUnit.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ExportJournal.h"
#include "morvane/transfer/ExportLogs.h"
#include "platform/db/Table.h"
#include "platform/sys/ReplaceFile.h"
#include "support/OrdinaryUser.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

QString counts(int logs, int albums, int records) {
    return QStringLiteral("Dive log count:%1\r\nDive album count:%2\r\nCSV unit count:%3\r\n").arg(logs).arg(albums).arg(records);
}
QString complete(int records) { return LocaleText(610).replace(QStringLiteral("%d"), QString::number(records)); }
QString withFolder(QString text, const std::string& folder) {
    return text.replace(QStringLiteral("%s"), QString::fromStdString(folder));
}

std::vector<std::string> namesUnder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The common book; the program starts once the test has prepared its folders.
class ExportJournalJourneys : public Program, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Program::SetUp();
        book::Make(logDir());
    }
    void TearDown() override {
        sys::setDiskFullForTests({});
        Program::TearDown();
    }
    void startProgram() {
        ASSERT_TRUE(start());
        Settle();
    }
    // The export dialog with logs and albums chosen and OK clicked; the dialog then stands again
    // (the run did not end) and is cancelled, or has closed.
    std::function<int(QDialog&)> exportWithAlbums(bool standsAgain, QPointer<TExportForm>* form = nullptr) {
        return OnDialog<TExportForm>([standsAgain, form](TExportForm& f) {
            if (form) *form = &f;
            Click(f.JandLandARadioButton);
            Click(f.OkButton);
            if (!standsAgain) return;
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.isEnabled());
            Click(f.CancelButton);
        });
    }
};

// The album dive exported by another process, before the program starts, that was killed once its data file had its name,
// before its journal went. The folder holds that finished export: refused while its data file is
// there; once the user removed the data file, the next export asks before it replaces each file.
TEST_P(ExportJournalJourneys, AFinishedExportKilledBeforeItsJournalWentAsksBeforeItsFilesAreReplaced) {
    const std::string out = folders.makeDir("Exports/finished");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db::TTable logs(logDir(), "LogNx.db"), trips(logDir(), "DiaNx.db");
        logs.Open();
        trips.Open();
        exchange::TExchangeExport exp(logs, &trips, logDir());
        exp.TargetFolder = out + "/";
        exp.LogItems = {{book::kAlbumDive, true, true}};
        exp.DataFilePlaced = [] { ::raise(SIGKILL); };
        exp.WriteLogExport(true, true);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the export ended before its kill";
    ASSERT_TRUE(fs::exists(out + "/" + exchange::kDataFileName));
    ASSERT_TRUE(fs::exists(out + "/" + exchange::kJournalName));
    // What the finished export copied, in the order its copy goes.
    std::vector<std::string> copied;
    for (const std::string& name : namesUnder(out))
        if (name.find('/') != std::string::npos && name.find("Quen.alb") == std::string::npos) copied.push_back(name);
    ASSERT_EQ(copied, (std::vector<std::string>{"Qnnx0001.nxl/Quen.log", "Qnnx0001.nxl/pic0001.jpg",
                                                "Qnnx0001.nxl/pic0002.jpg"}));
    const std::string album = readFile(out + "/Qnnx0001.nxl/Quen.alb");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    selectOnly(book::kAlbumDive);

    // The folder holds an export: the chooser comes again, and is cancelled.
    boxes.expectDialog(exportWithAlbums(true));
    boxes.expectDialog(ChooseFolder(out));
    boxes.expect(LocaleText(488));
    boxes.expectDialog(OnDialog<TDirSelectForm>([](TDirSelectForm& f) { Click(f.CancelButton); }));
    Trigger(main()->ActionDataExport);
    ASSERT_TRUE(fs::exists(out + "/" + exchange::kDataFileName));

    fs::remove(out + "/" + exchange::kDataFileName);
    boxes.expectDialog(exportWithAlbums(false));
    boxes.expectDialog(ChooseFolder(out));
    for (const std::string& name : copied)
        boxes.expect(QString::fromStdString(out + "/" + name) + "\n" + LocaleText(484), msgbox::IDYES);
    boxes.expect(counts(1, 1, 1)).expect(complete(1));
    Trigger(main()->ActionDataExport);
    for (const std::string& name : copied) EXPECT_TRUE(fs::exists(out + "/" + name)) << name;
    EXPECT_EQ(readFile(out + "/Qnnx0001.nxl/Quen.alb"), album);
    EXPECT_FALSE(fs::exists(out + "/" + exchange::kJournalName));
}

// A ".ExpNx.run" that is not an export's journal (a file of the user's, a folder, a link): the
// export says so and the chooser comes again; nothing is written into any of those folders.
TEST_P(ExportJournalJourneys, AJournalNameTakenByAnythingElseIsRefusedWithABox) {
    const std::string elsewhere = folders.makeDir("Elsewhere");
    writeFile(elsewhere + "/notes.txt", "the user's notes");
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> kinds = {
        {"file", [](const std::string& path) { writeFile(path, "the user's own file\n"); }},
        {"folder", [](const std::string& path) { fs::create_directory(path); }},
        {"link", [&](const std::string& path) { fs::create_symlink(elsewhere + "/notes.txt", path); }},
    };
    std::vector<std::string> targets;
    for (const auto& [kind, make] : kinds) {
        targets.push_back(folders.makeDir("Exports/" + kind));
        make(targets.back() + "/" + exchange::kJournalName);
    }
    ASSERT_NO_FATAL_FAILURE(startProgram());
    selectOnly(book::kAlbumDive);
    boxes.expectDialog(exportWithAlbums(true));
    for (const std::string& target : targets) {
        boxes.expectDialog(ChooseFolder(target));
        boxes.expect(withFolder(LocaleText(catalogue::Added::ExportJournalNotOurs), target));
    }
    boxes.expectDialog(OnDialog<TDirSelectForm>([](TDirSelectForm& f) { Click(f.CancelButton); }));
    Trigger(main()->ActionDataExport);
    for (const std::string& target : targets)
        EXPECT_EQ(namesUnder(target), std::vector<std::string>{exchange::kJournalName}) << target;
    EXPECT_EQ(readFile(elsewhere + "/notes.txt"), "the user's notes");
}

// A cut run's journal names a picture the tidy-up at the start of the next export cannot remove:
// the user is told, and the export goes on.
TEST_P(ExportJournalJourneys, ATidyUpAtTheStartThatLeavesFilesSaysSo) {
    const std::string out = folders.makeDir("Exports/cut");
    const std::string cut = out + "/Qnnx0009.nxl";
    writeFile(cut + "/pic0001.jpg", "copied by a cut run");
    writeFile(out + "/" + exchange::kJournalName,
              "Morvane export run journal 1\nQnnx0009.nxl\nQnnx0009.nxl/pic0001.jpg\n");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    selectOnly(book::kAlbumDive);
    testsupport::AsOrdinaryUser user(folders.root());
    ASSERT_TRUE(user.Active());
    ASSERT_EQ(::chmod(cut.c_str(), 0555), 0);
    boxes.expectDialog(exportWithAlbums(false));
    boxes.expectDialog(ChooseFolder(out));
    boxes.expect(withFolder(LocaleText(catalogue::Added::ExportFilesLeft), out));
    boxes.expect(counts(1, 1, 1)).expect(complete(1));
    Trigger(main()->ActionDataExport);
    ::chmod(cut.c_str(), 0755);
    EXPECT_TRUE(fs::exists(cut + "/pic0001.jpg"));
    EXPECT_TRUE(fs::exists(out + "/Qnnx0001.nxl/pic0002.jpg"));
}

// The disk runs full at the data file, once the files are copied: the box that says so stands on
// its own over the dialog, the copy window gone.
TEST_P(ExportJournalJourneys, TheBoxOfACutExportStandsWithoutTheCopyWindow) {
    const std::string out = folders.makeDir("Exports/full");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    selectOnly(book::kAlbumDive);
    QPointer<TExportForm> form;
    int seen = 0;
    boxes.whileShown([&] {
        ++seen;
        ASSERT_TRUE(form);
        EXPECT_TRUE(!form->CopyWindow || !form->CopyWindow->isVisible()) << "the copy window stands behind the box";
    });
    boxes.expectDialog(exportWithAlbums(true, &form));
    boxes.expectDialog(ChooseFolder(out));
    boxes.expect(withFolder(LocaleText(exchange::expmsg::DiskFull), out));
    sys::setDiskFullForTests([out](const std::string& t) { return t == out + "/" + exchange::kDataFileName; });
    Trigger(main()->ActionDataExport);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ExportJournalJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
