// "DIVER.LST": read limits, hostile lines and the exact bytes written.
#include "morvane/editors/DiverList.h"
#include "morvane/formats/ListTextFile.h"
#include "platform/sys/Codepage.h"
#include "support/TempFolders.h"

#include <filesystem>

namespace {

// Each test works in code page 1252 and in a fresh folder named USERCONF. TearDown sets the code
// page back to 0 so that later tests do not inherit it.
class DiverListTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        sys::setAnsiCodePage(1252);
        dir = folders.makeDir("USERCONF");
    }
    void TearDown() override { sys::setAnsiCodePage(0); }
    std::string dir;
};

TEST_F(DiverListTest, MissingFileIsNoFailure) {
    // The stale "old" entry shows that Read clears the vector first, even though an absent file
    // still counts as success (0).
    std::vector<std::string> names{"old"};
    EXPECT_EQ(diverlist::Read(dir, names), 0);
    EXPECT_TRUE(names.empty());
}

TEST_F(DiverListTest, RoundTripInCodePageWithCrLf) {
    // An embedded newline is written as a blank, so each name stays on one line. Every line ends
    // in CR LF, and "é" becomes a single code-page byte.
    ASSERT_EQ(diverlist::Write(dir, {"Anna", "José", "Line\nBreak"}), 0);
    EXPECT_EQ(testsupport::readFile(dir + "/DIVER.LST"), "Anna\r\nJos\xE9\r\nLine Break\r\n");
    std::vector<std::string> names;
    ASSERT_EQ(diverlist::Read(dir, names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "José", "Line Break"}));
}

TEST_F(DiverListTest, ReadsAtMostAThousandNamesAndFoundInAnyCase) {
    std::string bytes;
    // 1200 lines go in and only the first 1000, d0 to d999, come back. The file is named in lower
    // case to show that the lookup ignores case.
    for (int i = 0; i < 1200; ++i) bytes += "d" + std::to_string(i) + "\n";
    testsupport::writeFile(dir + "/diver.lst", bytes);
    std::vector<std::string> names;
    ASSERT_EQ(diverlist::Read(dir, names), 0);
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.back(), "d999");

    // Writing 1001 names still reads back as 1000. The file keeps its lower-case name instead of
    // gaining an upper-case twin.
    names.push_back("extra");
    ASSERT_EQ(diverlist::Write(dir, names), 0);
    std::vector<std::string> again;
    ASSERT_EQ(diverlist::Read(dir, again), 0);
    EXPECT_EQ(again.size(), 1000u);
    EXPECT_FALSE(std::filesystem::exists(dir + "/DIVER.LST")); // the existing spelling was kept
}

TEST_F(DiverListTest, LongLineArrivesAsSeveralNames) {
    // The 300-byte line comes back as pieces of 259 and 41 bytes (259 + 41 = 300), followed by
    // "End".
    testsupport::writeFile(dir + "/DIVER.LST", std::string(300, 'x') + "\r\nEnd\r\n");
    std::vector<std::string> names;
    ASSERT_EQ(diverlist::Read(dir, names), 0);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].size(), 259u);
    EXPECT_EQ(names[1].size(), 41u);
    EXPECT_EQ(names[2], "End");
}

TEST_F(DiverListTest, UnreadableFileGivesItsCode) {
    // A directory in the file's place makes opening or reading fail, and Read returns that code.
    // Writing into a folder that does not exist returns a negative value.
    std::filesystem::create_directories(dir + "/DIVER.LST");
    std::vector<std::string> names;
    const int r = diverlist::Read(dir, names);
    EXPECT_TRUE(r == listfile::OpenFailed || r == listfile::ReadFailed) << r;
    EXPECT_LT(diverlist::Write(dir + "/missing", {"a"}), 0);
}

} // namespace
