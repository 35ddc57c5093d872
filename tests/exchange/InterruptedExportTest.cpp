// An export killed before it ends: the album it was to replace stays in place until the pictures
// the new one names are copied, and the next export into that folder tidies what the killed run
// left (scratch files, albums written or kept aside) before it counts the room it needs.
#include "exchange/ExchangeBook.h"
#include "exchange/UserAlbum.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportJournal.h"
#include "morvane/transfer/ExportLogs.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "support/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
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

const std::string kEarlier = "[List]\r\nCount=1\r\n1=pic0001.jpg\r\n[pic0001.jpg]\r\nComment=earlier\r\n";
const std::string kJournalHead = "Morvane export run journal 1\n";
using Boxes = std::vector<std::pair<int, std::string>>;

class InterruptedExportTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override { sys::setAnsiCodePage(1252); }
    void TearDown() override { sys::setAnsiCodePage(0); }

    // A log book of one log (ID 3) whose album names two pictures of the user's own, and a log
    // (ID 4) with a profile and an album of one picture.
    std::string sourceBook() {
        const std::string dir = folders.makeDir("Source");
        Book source(dir);
        for (const int id : {3, 4}) {
            source.log.Append();
            source.logCol(logcol::ID).SetAsInteger(id);
            source.logCol(logcol::Mode).SetAsInteger(1);
            source.logCol(logcol::DiveCount).SetAsInteger(1);
            source.logCol(logcol::Date).SetAsDateTime(db::EncodeDate(2024, 5, id));
            source.log.Post();
        }
        const std::string pictures = folders.makeDir("Pictures") + "/";
        writeFile(pictures + "a.jpg", Jpeg(320, 240, 10));
        writeFile(pictures + "b.jpg", Jpeg(240, 320, 90));
        writeFile(pictures + "c.jpg", Jpeg(200, 200, 150));
        WriteUserAlbum(DiveFolderPath(source.logDir, 3), {{pictures + "a.jpg", "a"}, {pictures + "b.jpg", "b"}});
        writeFile(DiveFolderPath(source.logDir, 4) + "Quen.log", "M,profile 4\r\n");
        WriteUserAlbum(DiveFolderPath(source.logDir, 4), {{pictures + "c.jpg", "c"}});
        return dir;
    }

    static int exportInto(const std::string& bookDir, const std::string& out,
                          const std::function<void(TExchangeExport&)>& prepare = {}) {
        Book source(bookDir, false);
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        exp.TargetFolder = out;
        exp.LogItems = {{3, true, true}};
        exp.Box = [](int, const std::string&, unsigned) { return 1; };
        if (prepare) prepare(exp);
        return exp.WriteLogExport(true, true);
    }

    // Runs the export in a child process that kills itself where its hooks say so.
    static void exportKilled(const std::string& bookDir, const std::string& out,
                             const std::function<void(TExchangeExport&)>& killPoint) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            exportInto(bookDir, out, killPoint);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the export ended before its kill";
    }

    // Exports logs 3 and 4 into `out`; `asked` gets every file the copy asks about (answered yes).
    static int exportBoth(const std::string& bookDir, const std::string& out, std::vector<std::string>* asked = nullptr) {
        return exportInto(bookDir, out, [asked](TExchangeExport& exp) {
            exp.LogItems = {{3, true, true}, {4, true, true}};
            exp.Copies.Queue.ConfirmReplace = [asked](const std::string& target) {
                if (asked) asked->push_back(target);
                return msgbox::IDYES;
            };
        });
    }

    static std::vector<std::string> namesUnder(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(e.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The folder as the boxes show it: no trailing '/'.
    static std::string shown(std::string folder) {
        folder.pop_back();
        return folder;
    }
    // Every box of a run, by id and text.
    static std::function<void(TExchangeExport&)> noting(Boxes& boxes) {
        return [&boxes](TExchangeExport& exp) {
            exp.Box = [&boxes](int id, const std::string& text, unsigned) {
                boxes.emplace_back(id, text);
                return 1;
            };
        };
    }
};

TEST_F(InterruptedExportTest, AKilledExportLeavesTheEarlierAlbumAndTheNextOneTidiesUp) {
    const std::string bookDir = sourceBook();
    struct Case {
        const char* name;
        std::function<void(TExchangeExport&)> killPoint;
    } cases[] = {
        {"killed in the middle of the first picture's copy",
         [](TExchangeExport& exp) {
             exp.Copies.Queue.Progress = [](std::int64_t done, std::int64_t) {
                 if (done > 0) ::raise(SIGKILL);
                 return true;
             };
         }},
        {"killed once the pictures are copied, before the album",
         [](TExchangeExport& exp) {
             exp.Copies.Queue.Progress = [](std::int64_t, std::int64_t) { return true; };
             exp.Copies.Queue.Finished = [] { ::raise(SIGKILL); };
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folders.makeDir("Out" + std::to_string(++n)) + "/";
        const std::string album = out + "Qnnx0001.nxl/Quen.alb";
        writeFile(album, kEarlier);

        exportKilled(bookDir, out, c.killPoint);
        // The album in the folder is still the earlier one: none names a picture never copied.
        EXPECT_EQ(readFile(album), kEarlier);
        EXPECT_FALSE(fs::exists(out + kDataFileName));

        ASSERT_EQ(exportInto(bookDir, out), kExportOk);
        EXPECT_EQ(namesUnder(out),
                  (std::vector<std::string>{kDataFileName, "Qnnx0001.nxl", "Qnnx0001.nxl/Quen.alb",
                                            "Qnnx0001.nxl/pic0001.jpg", "Qnnx0001.nxl/pic0002.jpg"}));
        EXPECT_NE(readFile(album).find("2=pic0002.jpg"), std::string::npos);
    }
}

// What a run killed after its album took the name left: the new album in place, the earlier one
// kept aside, scratch files. The next export puts the earlier album back and removes its own
// names only, before its space check.
TEST_F(InterruptedExportTest, TheLeftoversOfAKilledRunGoAndOnlyThey) {
    const std::string out = folders.makeDir("Out") + "/";
    const std::string rec = out + "Qnnx0002.nxl/";
    fs::create_directories(rec);
    writeFile(rec + "Quen.alb", "[List]\r\nCount=1\r\n1=pic0009.jpg\r\n");
    writeFile(rec + "Quen.alb.keep", kEarlier);
    writeFile(rec + "Quen.alb.new", "half an album");
    writeFile(rec + ".~0123456789", std::string(4096, 'x'));
    writeFile(out + ".~abcdef0123", "half a data file");
    // Names the export never makes stay, as does everything outside record folders of its names.
    writeFile(rec + ".~notours", "user");
    writeFile(rec + "notes.keep", "user");
    fs::create_directories(out + "Holiday");
    writeFile(out + "Holiday/.~0123456789", "user");
    writeFile(out + "Holiday/Quen.alb.keep", "user");
    // An album kept aside that is still the album itself loses only its second name.
    const std::string same = out + "Qnnx0003.nxt/";
    fs::create_directories(same);
    writeFile(same + "Quen.alb", kEarlier);
    ASSERT_EQ(::link((same + "Quen.alb").c_str(), (same + "Quen.alb.keep").c_str()), 0);

    Book book(folders.makeDir("Book"));
    TExchangeExport exp(book.log, &book.trip, book.logDir);
    exp.TargetFolder = out;
    exp.ClearLeftovers();
    EXPECT_EQ(namesUnder(out),
              (std::vector<std::string>{"Holiday", "Holiday/.~0123456789", "Holiday/Quen.alb.keep", "Qnnx0002.nxl",
                                        "Qnnx0002.nxl/.~notours", "Qnnx0002.nxl/Quen.alb", "Qnnx0002.nxl/notes.keep",
                                        "Qnnx0003.nxt", "Qnnx0003.nxt/Quen.alb"}));
    EXPECT_EQ(readFile(rec + "Quen.alb"), kEarlier);
    EXPECT_EQ(readFile(same + "Quen.alb"), kEarlier);
}

// The files a killed run copied are its own: the next export into the folder removes them with
// the run's other leftovers, so it asks about none of them and leaves what a whole export leaves.
TEST_F(InterruptedExportTest, AKilledRunsOwnFilesGoWithoutAQuestion) {
    const std::string bookDir = sourceBook();
    const std::string reference = folders.makeDir("Reference") + "/";
    ASSERT_EQ(exportBoth(bookDir, reference), kExportOk);
    const auto firstPicture = static_cast<std::int64_t>(fs::file_size(reference + "Qnnx0001.nxl/pic0001.jpg"));
    struct Case {
        const char* name;
        std::function<void(TExchangeExport&)> killPoint;
    } cases[] = {
        {"killed in the middle of the first picture's copy",
         [](TExchangeExport& exp) {
             exp.Copies.Queue.Progress = [](std::int64_t done, std::int64_t) {
                 if (done > 0) ::raise(SIGKILL);
                 return true;
             };
         }},
        {"killed in the second picture's copy",
         [firstPicture](TExchangeExport& exp) {
             exp.Copies.Queue.Progress = [firstPicture](std::int64_t done, std::int64_t) {
                 if (done > firstPicture) ::raise(SIGKILL);
                 return true;
             };
         }},
        {"killed once every file is copied, before the albums",
         [](TExchangeExport& exp) {
             exp.Copies.Queue.Progress = [](std::int64_t, std::int64_t) { return true; };
             exp.Copies.Queue.Finished = [] { ::raise(SIGKILL); };
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folders.makeDir("Killed" + std::to_string(++n)) + "/";
        exportKilled(bookDir, out, [&](TExchangeExport& exp) {
            exp.LogItems = {{3, true, true}, {4, true, true}};
            c.killPoint(exp);
        });
        ASSERT_TRUE(fs::exists(out + "Qnnx0001.nxl")) << "the kill came before the run made anything";

        std::vector<std::string> asked;
        ASSERT_EQ(exportBoth(bookDir, out, &asked), kExportOk);
        EXPECT_EQ(asked, std::vector<std::string>{});
        EXPECT_EQ(namesUnder(out), namesUnder(reference));
        EXPECT_EQ(readFile(out + "Qnnx0002.nxl/Quen.log"), "M,profile 4\r\n");
    }
}

// What a finished export wrote stays the user's: after its data file was moved away, an export
// into the folder asks before each of its files, also when a killed run came between; only the
// files the killed run created go without a question.
TEST_F(InterruptedExportTest, AFinishedExportsFilesStillAskAfterAKilledRun) {
    const std::string bookDir = sourceBook();
    const std::string out = folders.makeDir("Out") + "/";
    ASSERT_EQ(exportInto(bookDir, out), kExportOk); // log 3 as record 1
    fs::remove(out + kDataFileName);
    // Logs 3 and 4: record 1's pictures are there and are replaced (no question in this run),
    // record 2 is new; the run is killed once its files are copied.
    exportKilled(bookDir, out, [](TExchangeExport& exp) {
        exp.LogItems = {{3, true, true}, {4, true, true}};
        exp.Copies.Queue.Progress = [](std::int64_t, std::int64_t) { return true; };
        exp.Copies.Queue.Finished = [] { ::raise(SIGKILL); };
    });
    ASSERT_TRUE(fs::exists(out + "Qnnx0002.nxl/pic0001.jpg"));

    std::vector<std::string> asked;
    ASSERT_EQ(exportBoth(bookDir, out, &asked), kExportOk);
    EXPECT_EQ(asked, (std::vector<std::string>{out + "Qnnx0001.nxl/pic0001.jpg", out + "Qnnx0001.nxl/pic0002.jpg"}));
    EXPECT_EQ(namesUnder(out),
              (std::vector<std::string>{kDataFileName, "Qnnx0001.nxl", "Qnnx0001.nxl/Quen.alb", "Qnnx0001.nxl/pic0001.jpg",
                                        "Qnnx0001.nxl/pic0002.jpg", "Qnnx0002.nxl", "Qnnx0002.nxl/Quen.alb",
                                        "Qnnx0002.nxl/Quen.log", "Qnnx0002.nxl/pic0001.jpg"}));

    // And a finished run leaves nothing that makes its files go without a question.
    fs::remove(out + kDataFileName);
    asked.clear();
    ASSERT_EQ(exportBoth(bookDir, out, &asked), kExportOk);
    EXPECT_EQ(asked.size(), 4u);
}

// A run killed at its first copy has already noted every file it was to make (and none it
// replaces): the journal holds them all before the first one is there, so no file of the run
// can be on the disk without its name in the journal, and the next export removes only them.
TEST_F(InterruptedExportTest, AKilledRunHadNotedEveryFileItWasToMakeBeforeTheFirst) {
    const std::string bookDir = sourceBook();
    const std::string reference = folders.makeDir("Reference") + "/";
    ASSERT_EQ(exportBoth(bookDir, reference), kExportOk);
    struct Case {
        const char* name;
        bool earlierExport; // record 1 is a finished export's, its data file removed
        std::string journal;
        std::vector<std::string> asked;
    } cases[] = {
        {"into an empty folder", false,
         kJournalHead +
             "Qnnx0001.nxl\nQnnx0002.nxl\n"
             "Qnnx0001.nxl/pic0001.jpg\nQnnx0001.nxl/pic0002.jpg\nQnnx0002.nxl/Quen.log\nQnnx0002.nxl/pic0001.jpg\n",
         {}},
        {"beside a finished export's record", true,
         kJournalHead + "Qnnx0002.nxl\nQnnx0002.nxl/Quen.log\nQnnx0002.nxl/pic0001.jpg\n",
         {"Qnnx0001.nxl/pic0001.jpg", "Qnnx0001.nxl/pic0002.jpg"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folders.makeDir("Out" + std::to_string(++n)) + "/";
        if (c.earlierExport) {
            ASSERT_EQ(exportInto(bookDir, out), kExportOk);
            fs::remove(out + kDataFileName);
        }
        exportKilled(bookDir, out, [&](TExchangeExport& exp) {
            exp.LogItems = {{3, true, true}, {4, true, true}};
            exp.Copies.Queue.Progress = [journal = out + kJournalName](std::int64_t done, std::int64_t) {
                // The first block the run copies: the journal as the kill leaves it.
                if (done > 0) {
                    const std::string text = readFile(journal);
                    const int fd = ::open((journal + ".seen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    if (fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) ::close(fd);
                    ::raise(SIGKILL);
                }
                return true;
            };
        });
        const std::string seen = out + kJournalName + ".seen";
        EXPECT_EQ(readFile(seen), c.journal);
        fs::remove(seen);

        std::vector<std::string> asked;
        ASSERT_EQ(exportBoth(bookDir, out, &asked), kExportOk);
        for (std::string& path : asked) path = path.substr(out.size());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(namesUnder(out), namesUnder(reference));
    }
}

// A run cut short whose tidy-up cannot remove a picture it copied into an earlier record folder
// says so after its reason; its journal keeps the picture, and the next export removes it
// without a question.
TEST_F(InterruptedExportTest, ATidyUpThatLeavesFilesSaysSoAndTheNextExportEndsIt) {
    const std::string bookDir = sourceBook();
    const std::string out = folders.makeDir("Out") + "/";
    const std::string record = out + "Qnnx0001.nxl";
    writeFile(record + "/notes.txt", "the user's");
    testsupport::AsOrdinaryUser user(folders.root());
    ASSERT_TRUE(user.Active());
    std::vector<std::pair<int, std::string>> boxes;
    // Once the pictures are copied the record folder takes no change: the album cannot take its
    // name, and the pictures cannot be removed again.
    const int result = exportInto(bookDir, out, [&](TExchangeExport& exp) {
        exp.Box = [&](int id, const std::string& text, unsigned) {
            boxes.emplace_back(id, text);
            return 1;
        };
        exp.Copies.Queue.Progress = [](std::int64_t, std::int64_t) { return true; };
        exp.Copies.Queue.Finished = [record] { ::chmod(record.c_str(), 0555); };
    });
    ::chmod(record.c_str(), 0755);
    EXPECT_NE(result, kExportOk);
    std::string shown = out;
    shown.pop_back();
    EXPECT_EQ(boxes, (std::vector<std::pair<int, std::string>>{
                         {expmsg::Aborted, "Process is aborted."},
                         {expmsg::FilesLeft, "Some files of the cut export could not be removed from " + shown + "."}}));
    EXPECT_TRUE(fs::exists(record + "/pic0001.jpg"));

    std::vector<std::string> asked;
    ASSERT_EQ(exportInto(bookDir, out,
                         [&](TExchangeExport& exp) {
                             exp.Copies.Queue.ConfirmReplace = [&](const std::string& target) {
                                 asked.push_back(target);
                                 return msgbox::IDYES;
                             };
                         }),
              kExportOk);
    EXPECT_EQ(asked, std::vector<std::string>{});
    EXPECT_EQ(namesUnder(out), (std::vector<std::string>{kDataFileName, "Qnnx0001.nxl", "Qnnx0001.nxl/Quen.alb",
                                                         "Qnnx0001.nxl/notes.txt", "Qnnx0001.nxl/pic0001.jpg",
                                                         "Qnnx0001.nxl/pic0002.jpg"}));
}

// An export killed once its data file had its name, before its journal went, is a finished export:
// refused as one while its data file is there, and once the user removed the data file the next
// export's tidy-up leaves every file and album of it, so the export asks before it replaces them.
TEST_F(InterruptedExportTest, AFinishedExportWhoseJournalOutlivedItKeepsItsFilesAndTheyAsk) {
    const std::string bookDir = sourceBook();
    const std::string reference = folders.makeDir("Reference") + "/";
    ASSERT_EQ(exportBoth(bookDir, reference), kExportOk);
    const std::string out = folders.makeDir("Out") + "/";
    // An earlier export's album in record 1, which the run keeps aside until it ends.
    writeFile(out + "Qnnx0001.nxl/Quen.alb", kEarlier);
    exportKilled(bookDir, out, [](TExchangeExport& exp) {
        exp.LogItems = {{3, true, true}, {4, true, true}};
        exp.DataFilePlaced = [] { ::raise(SIGKILL); };
    });
    ASSERT_TRUE(fs::exists(out + kDataFileName));
    ASSERT_TRUE(fs::exists(out + kJournalName)) << "the kill came after the journal went";
    const auto killed = namesUnder(out);

    Boxes boxes;
    EXPECT_EQ(exportInto(bookDir, out, noting(boxes)), kExportRefused);
    EXPECT_EQ(boxes, (Boxes{{expmsg::FolderHoldsExport, "The selected folder contains export files.\nSelect another folder."}}));
    EXPECT_EQ(namesUnder(out), killed);

    fs::remove(out + kDataFileName);
    {
        Book source(bookDir, false);
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        exp.TargetFolder = out;
        EXPECT_TRUE(exp.ClearLeftovers());
    }
    auto whole = namesUnder(reference);
    whole.erase(std::find(whole.begin(), whole.end(), kDataFileName));
    EXPECT_EQ(namesUnder(out), whole);
    EXPECT_EQ(readFile(out + "Qnnx0001.nxl/Quen.alb"), readFile(reference + "Qnnx0001.nxl/Quen.alb"));

    std::vector<std::string> asked;
    ASSERT_EQ(exportBoth(bookDir, out, &asked), kExportOk);
    EXPECT_EQ(asked, (std::vector<std::string>{out + "Qnnx0001.nxl/pic0001.jpg", out + "Qnnx0001.nxl/pic0002.jpg",
                                               out + "Qnnx0002.nxl/Quen.log", out + "Qnnx0002.nxl/pic0001.jpg"}));
    EXPECT_EQ(namesUnder(out), namesUnder(reference));
}

// A ".ExpNx.run" that is no journal of an export: a run could note nothing it makes there, so
// the export ends with a box before it writes anything, whatever holds the name.
TEST_F(InterruptedExportTest, AJournalNameTakenByAnythingElseEndsTheExportBeforeItWritesAnything) {
    const std::string bookDir = sourceBook();
    const std::string elsewhere = folders.makeDir("Elsewhere") + "/";
    writeFile(elsewhere + "journal", kJournalHead + "Qnnx0001.nxl\n");
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"a file of the user's", [](const std::string& path) { writeFile(path, "my own notes\n"); }},
        {"a file that begins like a journal but differs",
         [](const std::string& path) { writeFile(path, "Morvane export run journal 2\nQnnx0001.nxl\n"); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
        {"a folder holding a journal",
         [](const std::string& path) { writeFile(path + "/" + kJournalName, kJournalHead); }},
        {"a link to a journal", [&](const std::string& path) { fs::create_symlink(elsewhere + "journal", path); }},
        {"a link that leads nowhere", [&](const std::string& path) { fs::create_symlink(elsewhere + "gone", path); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folders.makeDir("Out" + std::to_string(++n)) + "/";
        c.make(out + kJournalName);
        const auto before = namesUnder(out);
        const Boxes refused{{expmsg::JournalNotOurs, "The export cannot use \".ExpNx.run\" in " + shown(out) +
                                                         ".\nRemove it or select another folder."}};
        Boxes boxes;
        EXPECT_EQ(exportInto(bookDir, out, noting(boxes)), kExportRefused);
        EXPECT_EQ(boxes, refused);
        EXPECT_EQ(namesUnder(out), before);
        // The dialog asks the same before its space check.
        boxes.clear();
        Book source(bookDir, false);
        TExchangeExport exp(source.log, &source.trip, source.logDir);
        noting(boxes)(exp);
        exp.TargetFolder = out;
        EXPECT_FALSE(exp.ClearLeftovers());
        EXPECT_EQ(boxes, refused);
        EXPECT_EQ(namesUnder(out), before);
        EXPECT_EQ(readFile(elsewhere + "journal"), kJournalHead + "Qnnx0001.nxl\n");
    }
}

// The tidy-up at the start of an export that cannot remove what a cut run left says so, once,
// whether the dialog tidied just before the run or the run tidies itself; the export goes on.
TEST_F(InterruptedExportTest, ATidyUpAtTheStartThatLeavesFilesSaysSo) {
    const std::string bookDir = sourceBook();
    const std::string out = folders.makeDir("Out") + "/";
    const std::string cut = out + "Qnnx0009.nxl";
    writeFile(cut + "/pic0001.jpg", "copied by a cut run");
    writeFile(out + kJournalName, kJournalHead + "Qnnx0009.nxl\nQnnx0009.nxl/pic0001.jpg\n");
    testsupport::AsOrdinaryUser user(folders.root());
    ASSERT_TRUE(user.Active());
    ::chmod(cut.c_str(), 0555);
    const Boxes left{{expmsg::FilesLeft, "Some files of the cut export could not be removed from " + shown(out) + "."}};
    for (const bool dialogTidiesFirst : {false, true}) {
        SCOPED_TRACE(dialogTidiesFirst ? "tidied by the dialog" : "tidied by the run");
        fs::remove(out + kDataFileName);
        Boxes boxes;
        EXPECT_EQ(exportInto(bookDir, out,
                             [&](TExchangeExport& exp) {
                                 noting(boxes)(exp);
                                 if (dialogTidiesFirst) {
                                     EXPECT_TRUE(exp.ClearLeftovers());
                                 }
                             }),
                  kExportOk);
        EXPECT_EQ(boxes, left);
        EXPECT_TRUE(fs::exists(cut + "/pic0001.jpg"));
        EXPECT_TRUE(fs::exists(out + "Qnnx0001.nxl/pic0002.jpg"));
        writeFile(out + kJournalName, kJournalHead + "Qnnx0009.nxl/pic0001.jpg\n");
    }
    ::chmod(cut.c_str(), 0755);
}

} // namespace
