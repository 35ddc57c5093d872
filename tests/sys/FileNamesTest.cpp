/*
 * Tests the name helpers. isBareName accepts only a single plain name that cannot reach another
 * folder. findNoCase and resolveNoCase match names in real folders without regard to case, and
 * they prefer an exact spelling. resolveNoCase keeps any components that do not exist exactly as
 * given.
 */
#include "platform/sys/FileNames.h"
#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace sys;
using testsupport::writeFile;

TEST(FileNames, BareNameRefusesEverythingThatCouldLeaveTheFolder) {
    struct Case { std::string name; bool bare; };
    // "..foo" and "a b" are plain names. The rejected names include empty names, dot components,
    // either slash, drive prefixes, a trailing slash, and an embedded NUL, which the
    // three-argument string constructor keeps.
    const Case cases[] = {
        {"Quen.log", true}, {"thumb01.jpg", true}, {"..foo", true}, {"a b", true},
        {"", false}, {".", false}, {"..", false}, {"../x", false}, {"a/b", false},
        {"/etc/passwd", false}, {"..\\x", false}, {"C:x", false}, {"C:\\Windows", false},
        {std::string("a\0b", 3), false}, {"dir/", false}, {"\\\\server\\share", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isBareName(c.name), c.bare) << c.name;
}

class FileNamesFs : public testsupport::TempFolderTest {};

TEST_F(FileNamesFs, FindsAnySpellingPreferringTheExactOne) {
    std::string dir = folders.makeDir("album");
    writeFile(dir + "/Quen.alb", "x");
    EXPECT_EQ(findNoCase(dir, "quen.alb").value(), dir + "/Quen.alb");
    EXPECT_EQ(findNoCase(dir, "QUEN.ALB").value(), dir + "/Quen.alb");
    EXPECT_FALSE(findNoCase(dir, "quen.al").has_value());
    writeFile(dir + "/quen.alb", "y");
    // Once both spellings exist, the exact spelling wins over Quen.alb.
    EXPECT_EQ(findNoCase(dir, "quen.alb").value(), dir + "/quen.alb");
    // A folder that does not exist gives nullopt rather than an error.
    EXPECT_FALSE(findNoCase(dir + "/missing", "x").has_value());
}

TEST_F(FileNamesFs, ResolvesEveryComponentAndKeepsTheMissingTail) {
    std::string root = folders.makeDir("Top");
    writeFile(root + "/Work/Sub/File.TXT", "x");
    EXPECT_EQ(resolveNoCase(root + "/WORK/sub/file.txt"), root + "/Work/Sub/File.TXT");
    // "work" resolves to Work, but New does not exist, so New/x.txt is kept as written.
    EXPECT_EQ(resolveNoCase(root + "/work/New/x.txt"), root + "/Work/New/x.txt");
    EXPECT_EQ(toSlashes("a\\b\\c"), "a/b/c");
}
