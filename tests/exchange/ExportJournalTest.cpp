// The journal of an export run names what the run made in the exchange folder. What it names is
// removed at the next export only when it is a name the export makes, a regular file or an empty
// record folder, reached without a link; anything else named there stays as it is.
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportJournal.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace exchange;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

const std::string kHead = "Morvane export run journal 1\n";

class ExportJournalTest : public testsupport::TempFolderTest {
protected:
    static std::vector<std::string> namesUnder(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            names.push_back(e.path().lexically_relative(folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ExportJournalTest, OnlyTheExportsOwnNamesGoAndNeverThroughALink) {
    const std::string out = folders.makeDir("Out") + "/";
    const std::string outside = folders.makeDir("Outside") + "/";
    writeFile(outside + "pic0001.jpg", "the user's picture");
    writeFile(outside + "Quen.log", "the user's profile");
    // Made by the cut run: a record folder with its files, and a file in an earlier folder.
    writeFile(out + "Qnnx0001.nxl/pic0001.jpg", "run");
    writeFile(out + "Qnnx0001.nxl/mov0002.avi", "run");
    writeFile(out + "Qnnx0001.nxl/mov0002.jpg", "run");
    writeFile(out + "Qnnx0001.nxl/Quen.log", "run");
    writeFile(out + "Qnnx0001.nxl/Quen.alb", "run");
    writeFile(out + "Qnnx0002.nxt/pic0003.jpg", "run");
    writeFile(out + "Qnnx0002.nxt/pic0001.jpg", "an earlier export's");
    // Named in the journal but not what the export makes there now.
    fs::create_directories(out + "Qnnx0003.nxl");
    fs::create_symlink(outside + "pic0001.jpg", out + "Qnnx0003.nxl/pic0001.jpg");
    fs::create_symlink(outside, out + "Qnnx0004.nxl");
    writeFile(out + "Qnnx0005.nxl/notes.txt", "the user's");
    fs::create_directories(out + "Qnnx0006.nxl/pic0001.jpg");
    writeFile(out + "notes.txt", "the user's");
    writeFile(out + "Holiday/pic0001.jpg", "the user's");
    const std::string journal = kHead +
                                "Qnnx0001.nxl\n"
                                "Qnnx0001.nxl/pic0001.jpg\n"
                                "Qnnx0001.nxl/mov0002.avi\n"
                                "Qnnx0001.nxl/mov0002.jpg\n"
                                "Qnnx0001.nxl/Quen.log\n"
                                "Qnnx0001.nxl/Quen.alb\n"
                                "Qnnx0002.nxt/pic0003.jpg\n"
                                "Qnnx0003.nxl/pic0001.jpg\n"
                                "Qnnx0004.nxl/pic0001.jpg\n"
                                "Qnnx0004.nxl/Quen.log\n"
                                "Qnnx0004.nxl\n"
                                "Qnnx0005.nxl\n"
                                "Qnnx0006.nxl/pic0001.jpg\n"
                                "Qnnx0007.nxl/pic0009.jpg\n"
                                "notes.txt\n"
                                "Holiday/pic0001.jpg\n"
                                "../Outside/pic0001.jpg\n"
                                "Qnnx0002.nxt/../notes.txt\n"
                                "Qnnx0002.nxt/notes.txt\n"
                                "/" + out + "notes.txt\n"
                                "Qnnx0002.nxt/pic0001";
    writeFile(out + kJournalName, journal);

    EXPECT_TRUE(ClearJournalled(out));
    EXPECT_EQ(namesUnder(out),
              (std::vector<std::string>{"Holiday", "Holiday/pic0001.jpg", "Qnnx0002.nxt", "Qnnx0002.nxt/pic0001.jpg",
                                        "Qnnx0003.nxl", "Qnnx0003.nxl/pic0001.jpg", "Qnnx0004.nxl", "Qnnx0005.nxl",
                                        "Qnnx0005.nxl/notes.txt", "Qnnx0006.nxl", "Qnnx0006.nxl/pic0001.jpg",
                                        "notes.txt"}));
    EXPECT_TRUE(fs::is_symlink(out + "Qnnx0003.nxl/pic0001.jpg"));
    EXPECT_TRUE(fs::is_symlink(out + "Qnnx0004.nxl"));
    EXPECT_EQ(readFile(outside + "pic0001.jpg"), "the user's picture");
    EXPECT_EQ(readFile(outside + "Quen.log"), "the user's profile");
    EXPECT_EQ(readFile(out + "Qnnx0002.nxt/pic0001.jpg"), "an earlier export's");
}

TEST_F(ExportJournalTest, AJournalThatIsNotOursOrBelongsToAFinishedRunRemovesNothing) {
    struct Case {
        const char* name;
        std::string journal;
        bool dataFile;
        bool journalStays;
    } cases[] = {
        {"another first line", "Some file of the user's\nQnnx0001.nxl/pic0001.jpg\n", false, true},
        {"beside the data file of the run that wrote it", kHead + "Qnnx0001.nxl/pic0001.jpg\n", true, false},
        {"of a run that got as far as its data file", kHead + "Qnnx0001.nxl/pic0001.jpg\n=finished\n", false, false},
        {"of a run that noted a file after its end", kHead + "=finished\nQnnx0001.nxl/pic0001.jpg\n", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folders.makeDir("Out" + std::to_string(++n)) + "/";
        writeFile(out + "Qnnx0001.nxl/pic0001.jpg", "picture");
        if (c.dataFile) writeFile(out + kDataFileName, "records");
        writeFile(out + kJournalName, c.journal);
        EXPECT_TRUE(ClearJournalled(out));
        EXPECT_EQ(readFile(out + "Qnnx0001.nxl/pic0001.jpg"), "picture");
        EXPECT_EQ(fs::exists(out + kJournalName), c.journalStays);
    }
    // A journal name that is a link is never read or written through.
    const std::string out = folders.makeDir("Linked") + "/";
    writeFile(out + "Qnnx0001.nxl/pic0001.jpg", "picture");
    const std::string elsewhere = folders.root() + "/elsewhere.txt";
    writeFile(elsewhere, kHead + "Qnnx0001.nxl/pic0001.jpg\n");
    fs::create_symlink(elsewhere, out + kJournalName);
    EXPECT_TRUE(ClearJournalled(out));
    EXPECT_TRUE(fs::exists(out + "Qnnx0001.nxl/pic0001.jpg"));
    TExportJournal journal;
    journal.Start(out);
    EXPECT_NE(journal.Note("Qnnx0002.nxl"), 0);
    EXPECT_EQ(readFile(elsewhere), kHead + "Qnnx0001.nxl/pic0001.jpg\n");
}

// The state of a journal decides what the next export does with the folder: a cut run's files go,
// a finished run's stay, and a name held by anything but a journal of ours keeps exports out.
TEST_F(ExportJournalTest, TheJournalTellsACutRunFromAFinishedOneAndFromWhatIsNotOurs) {
    struct Case {
        const char* name;
        std::function<void(const std::string& out)> make;
        TJournalState state;
        bool pictureStays;
    } cases[] = {
        {"no journal", [](const std::string&) {}, TJournalState::None, true},
        {"a cut run", [](const std::string& out) { writeFile(out + kJournalName, kHead + "Qnnx0001.nxl/pic0001.jpg\n"); },
         TJournalState::CutRun, false},
        {"a run killed as it made its journal, with nothing noted",
         [](const std::string& out) { writeFile(out + kJournalName, kHead.substr(0, 11)); }, TJournalState::CutRun, true},
        {"a run killed before it wrote its journal's first line",
         [](const std::string& out) { writeFile(out + kJournalName, ""); }, TJournalState::CutRun, true},
        {"a finished run",
         [](const std::string& out) { writeFile(out + kJournalName, kHead + "Qnnx0001.nxl/pic0001.jpg\n=finished\n"); },
         TJournalState::Finished, true},
        {"a finished run rolled back after all",
         [](const std::string& out) {
             writeFile(out + kJournalName, kHead + "Qnnx0001.nxl/pic0001.jpg\n=finished\n=cut\n");
         },
         TJournalState::CutRun, false},
        {"a run killed as it noted its end",
         [](const std::string& out) { writeFile(out + kJournalName, kHead + "Qnnx0001.nxl/pic0001.jpg\n=finished"); },
         TJournalState::CutRun, false},
        {"a file of the user's", [](const std::string& out) { writeFile(out + kJournalName, "Qnnx0001.nxl/pic0001.jpg\n"); },
         TJournalState::NotOurs, true},
        {"a folder", [](const std::string& out) { fs::create_directory(out + kJournalName); }, TJournalState::NotOurs,
         true},
        {"a link", [](const std::string& out) { fs::create_symlink(out + "Qnnx0001.nxl/pic0001.jpg", out + kJournalName); },
         TJournalState::NotOurs, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folders.makeDir("Out" + std::to_string(++n)) + "/";
        writeFile(out + "Qnnx0001.nxl/pic0001.jpg", "picture");
        c.make(out);
        EXPECT_EQ(JournalState(out), c.state);
        EXPECT_TRUE(ClearJournalled(out));
        EXPECT_EQ(fs::exists(out + "Qnnx0001.nxl/pic0001.jpg"), c.pictureStays);
        // What a run of ours left goes with the tidy-up; anything else stays as it is.
        EXPECT_EQ(fs::exists(out + kJournalName) || fs::is_symlink(out + kJournalName), c.state == TJournalState::NotOurs);
    }
}

// A run notes its end before its data file takes its name; rolled back after that, it notes
// that it did not end, so the next export still removes what it made.
TEST_F(ExportJournalTest, ARunNotesItsEndAndARollBackAfterItTakesItBack) {
    const std::string out = folders.makeDir("Out") + "/";
    TExportJournal journal;
    journal.Start(out);
    ASSERT_EQ(journal.NoteFinished(false), 0);
    EXPECT_FALSE(fs::exists(out + kJournalName)) << "a run that made nothing needs no journal";
    ASSERT_EQ(journal.NoteFinished(true), 0);
    EXPECT_EQ(readFile(out + kJournalName), kHead + "=finished\n");
    journal.Remove();

    journal.Start(out);
    ASSERT_EQ(journal.Note("Qnnx0001.nxl"), 0);
    ASSERT_EQ(journal.NoteFinished(false), 0);
    EXPECT_EQ(JournalState(out), TJournalState::Finished);
    journal.Keep();
    EXPECT_EQ(readFile(out + kJournalName), kHead + "Qnnx0001.nxl\n=finished\n=cut\n");
    EXPECT_EQ(JournalState(out), TJournalState::CutRun);
}

// Each name is on the disk before the caller makes the file; a run's journal that an earlier
// tidy-up kept is written on, and a finished run takes it away.
TEST_F(ExportJournalTest, NotesAreWrittenBeforeTheFilesAndGoWithTheRun) {
    const std::string out = folders.makeDir("Out") + "/";
    TExportJournal journal;
    journal.Start(out);
    EXPECT_FALSE(fs::exists(out + kJournalName)) << "a run that makes nothing leaves no journal";
    ASSERT_EQ(journal.Note("Qnnx0001.nxl"), 0);
    ASSERT_EQ(journal.Note("Qnnx0001.nxl/pic0001.jpg"), 0);
    EXPECT_EQ(readFile(out + kJournalName), kHead + "Qnnx0001.nxl\nQnnx0001.nxl/pic0001.jpg\n");
    journal.Keep();

    // A later run goes on after a kept journal (even one whose last line was cut).
    writeFile(out + kJournalName, kHead + "Qnnx0001.nxl\nQnnx0001.nxl/pic00");
    TExportJournal later;
    later.Start(out);
    ASSERT_EQ(later.Note("Qnnx0002.nxl"), 0);
    EXPECT_EQ(readFile(out + kJournalName), kHead + "Qnnx0001.nxl\nQnnx0001.nxl/pic00\nQnnx0002.nxl\n");
    later.Remove();
    EXPECT_FALSE(fs::exists(out + kJournalName));
}

} // namespace
