// The user's settings kept aside while the take-over replaces their folder: put back when the
// copy fails, and never deleted while they are the only copy, neither by the run that kept them
// nor by a later one.
#include "morvane/mainwindow/KeptFolder.h"
#include "platform/sys/ReplaceFile.h"
#include "support/FolderSnapshot.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <stdexcept>

using namespace testsupport;
namespace fs = std::filesystem;
using envconvert::TKeptFolder;

namespace {

class KeptFolderTest : public TempFolderTest {
protected:
    void TearDown() override { sys::setDiskFullUnderForTests({}); }

    const std::string conf = folders.makeDir("USERCONF") + "/";
    const std::string keep = folders.root() + "/USERCONF.keep/";
    const std::string keepName = folders.root() + "/USERCONF.keep";

    // Every file under `folder` by its path inside, with its bytes.
    static FolderSnapshot filesIn(const std::string& folder) {
        return FolderSnapshot::Of(folder, FolderSnapshot::Take::FilesOnly);
    }
    // The names in the root folder that begin with "USERCONF".
    std::vector<std::string> confFolders() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folders.root()))
            if (e.path().filename().string().rfind("USERCONF", 0) == 0) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

const std::map<std::string, std::string> kOwnSettings{
    {"USER.CNF", "[Measure]\r\nWeight=kg-own\r\n"},
    {"sub/DIVER.LST", std::string("Mia\r\n\x82\xA0\x00\xFF\r\n", 10)},
};

void writeAll(const std::string& folder, const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) writeFile(folder + name, bytes);
}

TEST_F(KeptFolderTest, PutsTheKeptFilesBackOverWhatAFailedCopyLeft) {
    writeFile(conf + "USER.CNF", "own");
    writeFile(conf + "sub/DIVER.LST", "Mia");
    fs::create_directories(folders.root() + "/elsewhere");
    fs::create_directory_symlink(folders.root() + "/elsewhere", conf + "link");
    {
        TKeptFolder kept(conf, keep);
        ASSERT_TRUE(kept.Kept());
        EXPECT_FALSE(fs::exists(fs::symlink_status(keep + "link"))) << "a link is never kept";
        writeFile(conf + "USER.CNF", "half copied");
        writeFile(conf + "LOCA.LST", "left over");
        EXPECT_TRUE(kept.Restore());
        EXPECT_EQ(readFile(conf + "USER.CNF"), "own");
        EXPECT_EQ(readFile(conf + "sub/DIVER.LST"), "Mia");
        EXPECT_FALSE(fs::exists(conf + "LOCA.LST"));
    }
    EXPECT_FALSE(fs::exists(keep)) << "the kept copy goes once it is put back";
    EXPECT_EQ(confFolders(), std::vector<std::string>{"USERCONF"});
}

TEST_F(KeptFolderTest, KeptFilesThatCannotBePutBackStayKept) {
    writeFile(conf + "USER.CNF", "own");
    {
        TKeptFolder kept(conf, keep);
        ASSERT_TRUE(kept.Kept());
        // A file stands where the folder was: nothing can be put back there.
        fs::remove_all(conf);
        writeFile(folders.root() + "/USERCONF", "in the way");
        EXPECT_FALSE(kept.Restore());
        EXPECT_EQ(kept.Where(), keepName);
    }
    EXPECT_EQ(readFile(keep + "USER.CNF"), "own");
}

TEST_F(KeptFolderTest, AKeptCopyLeftByAnEarlierRunIsNeverReplaced) {
    writeAll(keep, kOwnSettings);
    writeFile(conf + "USER.CNF", "half restored");
    {
        TKeptFolder kept(conf, keep);
        EXPECT_FALSE(kept.Kept()) << "nothing may be kept over the earlier copy";
        EXPECT_FALSE(kept.Restore());
    }
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(keep)));
    EXPECT_EQ(readFile(conf + "USER.CNF"), "half restored");
}

// What a start finds of a copy an earlier run left, and what it does with it.
struct LeftCase {
    const char* name;
    bool keepLeft;        // a whole kept copy stands at the kept name
    bool diskFull;        // writes into the user-configuration folder fail
    bool earlierAside;    // "USERCONF.keep.1" holds settings an earlier start could not put back
    TKeptFolder::Left outcome;
    const char* where;    // the copy's name afterwards, when not put back
};

class LeftCopyTest : public KeptFolderTest, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(LeftCopyTest, AStartPutsALeftCopyBackOrKeepsItUnderANameOfItsOwn) {
    const LeftCase& c = GetParam();
    // What the failed run left in the folder: half of an older generation's settings.
    const std::map<std::string, std::string> halfCopied{{"USER.CNF", "[Measure]\r\nWeight=lbs\r\n"},
                                                        {"LOCA.LST", "Okinawa\r\n"}};
    writeAll(conf, halfCopied);
    if (c.keepLeft) writeAll(keep, kOwnSettings);
    const std::map<std::string, std::string> earlier{{"USER.CNF", "earlier"}};
    if (c.earlierAside) writeAll(keepName + ".1/", earlier);
    if (c.diskFull) sys::setDiskFullUnderForTests(conf);

    const TKeptFolder::LeftCopy left = TKeptFolder::PutBackLeftCopy(conf, keep);
    sys::setDiskFullUnderForTests({});

    EXPECT_EQ(left.outcome, c.outcome);
    switch (c.outcome) {
    case TKeptFolder::Left::None:
        EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(halfCopied), filesIn(conf))) << "nothing to put back: the folder stays as it is";
        break;
    case TKeptFolder::Left::PutBack:
        EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(conf))) << "the kept files, and only they, are back";
        EXPECT_FALSE(fs::exists(keep));
        break;
    case TKeptFolder::Left::NotPutBack:
        EXPECT_EQ(left.where, folders.root() + "/" + c.where);
        EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(left.where))) << "every byte is still kept";
        EXPECT_FALSE(fs::exists(keep)) << "a later copy could take the kept name";
        break;
    }
    if (c.earlierAside) {
        EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(earlier), filesIn(keepName + ".1"))) << "an earlier copy is never touched";
    }

    std::vector<std::string> expected{"USERCONF"};
    if (c.earlierAside) expected.push_back("USERCONF.keep.1");
    if (c.outcome == TKeptFolder::Left::NotPutBack) expected.push_back(c.where);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(confFolders(), expected);

    // A later take-over keeps the present folder afresh and never touches the copy set aside.
    {
        TKeptFolder kept(conf, keep);
        EXPECT_TRUE(kept.Kept());
    }
    if (c.outcome == TKeptFolder::Left::NotPutBack) {
        EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(left.where)));
    }
    EXPECT_FALSE(fs::exists(keep));
}

using L = TKeptFolder::Left;
INSTANTIATE_TEST_SUITE_P(
    Starts, LeftCopyTest,
    ::testing::Values(LeftCase{"NoneLeft", false, false, false, L::None, nullptr},
                      LeftCase{"NoneLeftOnAFullDisk", false, true, false, L::None, nullptr},
                      LeftCase{"LeftAndPutBack", true, false, false, L::PutBack, nullptr},
                      LeftCase{"LeftAndPutBackBesideAnEarlierOne", true, false, true, L::PutBack, nullptr},
                      LeftCase{"LeftOnAFullDisk", true, true, false, L::NotPutBack, "USERCONF.keep.1"},
                      LeftCase{"LeftOnAFullDiskBesideAnEarlierOne", true, true, true, L::NotPutBack,
                               "USERCONF.keep.2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptFolderTest, AHalfMadeCopyIsNotTakenForAKeptOne) {
    // A run that ended while it kept the folder leaves its unfinished copy under the scratch
    // name; the folder itself is whole.
    writeAll(conf, kOwnSettings);
    writeFile(keepName + ".new/USER.CNF", "[Measure]\r\n");
    EXPECT_EQ(TKeptFolder::PutBackLeftCopy(conf, keep).outcome, TKeptFolder::Left::None);
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(conf)));
    {
        TKeptFolder kept(conf, keep);
        ASSERT_TRUE(kept.Kept());
        EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(keep))) << "the kept copy is made afresh and whole";
    }
    EXPECT_EQ(confFolders(), std::vector<std::string>{"USERCONF"});
}

// How a take-over's run ends, and what it leaves of the kept copy.
enum class RunEnd {
    FolderLeftAlone,   // the folder was never touched: the copy is not needed
    EndedInTheMiddle,  // the folder was being replaced when the run ended (a throw, a kill)
    Finished,          // the replacement is whole and recorded
    PutBack,           // the replacement failed and the copy went back
};

struct RunCase {
    const char* name;
    RunEnd end;
    bool copyStays;    // the kept copy is still there once the run has ended
};

class RunEndTest : public KeptFolderTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunEndTest, TheKeptCopyGoesOnlyOnceTheUsersSettingsAreNoLongerNeeded) {
    const RunCase& c = GetParam();
    writeAll(conf, kOwnSettings);
    const std::map<std::string, std::string> older{{"USER.CNF", "[Measure]\r\nPressure=psi\r\n"}};
    try {
        TKeptFolder kept(conf, keep);
        ASSERT_TRUE(kept.Kept());
        if (c.end != RunEnd::FolderLeftAlone) {
            kept.Replacing();
            fs::remove_all(conf + "sub");
            writeAll(conf, older);
            EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(keep))) << "while the folder is replaced, the copy is whole";
        }
        if (c.end == RunEnd::EndedInTheMiddle) throw std::runtime_error("the run ends here");
        if (c.end == RunEnd::Finished) {
            kept.Finished();
            EXPECT_FALSE(fs::exists(keep)) << "the copy goes as the replacement is recorded";
        }
        if (c.end == RunEnd::PutBack) {
            EXPECT_TRUE(kept.Restore());
        }
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fs::exists(keep), c.copyStays);
    EXPECT_FALSE(fs::exists(keepName + ".new"));
    if (c.copyStays) {
        EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(keep)));
        // The next start puts the user's settings back, byte for byte.
        EXPECT_EQ(TKeptFolder::PutBackLeftCopy(conf, keep).outcome, TKeptFolder::Left::PutBack);
    }
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(c.end == RunEnd::Finished ? older : kOwnSettings), filesIn(conf)));
    EXPECT_EQ(confFolders(), std::vector<std::string>{"USERCONF"});
}

INSTANTIATE_TEST_SUITE_P(Runs, RunEndTest,
                         ::testing::Values(RunCase{"FolderLeftAlone", RunEnd::FolderLeftAlone, false},
                                           RunCase{"EndedInTheMiddle", RunEnd::EndedInTheMiddle, true},
                                           RunCase{"Finished", RunEnd::Finished, false},
                                           RunCase{"PutBack", RunEnd::PutBack, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a start finds under the scratch name: a copy a run was making (the folder then still
// whole) or deleting (no longer needed) when it ended. It goes; nothing else is touched, and
// what the program never makes there (a link, a file) is left alone.
struct ScratchCase {
    const char* name;
    std::function<void(const std::string& scratch, const std::string& elsewhere)> leave;
    bool cleared; // nothing stays under the scratch name
};

class LeftScratchTest : public KeptFolderTest, public ::testing::WithParamInterface<ScratchCase> {};

TEST_P(LeftScratchTest, AStartClearsTheScratchCopyAndNothingElse) {
    const ScratchCase& c = GetParam();
    const std::string elsewhere = folders.makeDir("elsewhere") + "/";
    writeAll(elsewhere, kOwnSettings);
    writeAll(conf, kOwnSettings);
    const std::string scratch = keepName + ".new";
    c.leave(scratch, elsewhere);

    EXPECT_EQ(TKeptFolder::ClearLeftScratch(keep), c.cleared);
    EXPECT_EQ(fs::exists(fs::symlink_status(scratch)), !c.cleared);
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(conf)));
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(elsewhere))) << "a link there is never followed";
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, LeftScratchTest,
    ::testing::Values(ScratchCase{"Nothing", [](const std::string&, const std::string&) {}, true},
                      ScratchCase{"AHalfMadeCopy",
                                  [](const std::string& scratch, const std::string&) {
                                      writeFile(scratch + "/USER.CNF", "[Measure]\r\n");
                                      writeFile(scratch + "/sub/.~0123456789", "");
                                  },
                                  true},
                      ScratchCase{"AWholeCopy",
                                  [](const std::string& scratch, const std::string&) {
                                      writeAll(scratch + "/", kOwnSettings);
                                  },
                                  true},
                      ScratchCase{"ALinkToAFolder",
                                  [](const std::string& scratch, const std::string& elsewhere) {
                                      fs::create_directory_symlink(elsewhere, scratch);
                                  },
                                  false},
                      ScratchCase{"AFileOfSomeoneElse",
                                  [](const std::string& scratch, const std::string&) { writeFile(scratch, "x"); },
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptFolderTest, ALinkAtTheKeptNameIsNoCopyAndIsNotFollowed) {
    const std::string elsewhere = folders.makeDir("elsewhere") + "/";
    writeAll(elsewhere, kOwnSettings);
    writeFile(conf + "USER.CNF", "present");
    fs::create_directory_symlink(elsewhere, keepName);
    EXPECT_EQ(TKeptFolder::PutBackLeftCopy(conf, keep).outcome, TKeptFolder::Left::None);
    EXPECT_EQ(readFile(conf + "USER.CNF"), "present");
    EXPECT_TRUE(SameTree(FolderSnapshot::OfFiles(kOwnSettings), filesIn(elsewhere)));
    EXPECT_TRUE(fs::is_symlink(keepName));
}

} // namespace
