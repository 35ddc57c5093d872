/*
 * Exercises the library's text helpers for paths and lines: joining a folder and a name, cutting
 * trailing separators, line ends and blanks, and cutting a string to a byte count without
 * splitting a double-byte character. Each case copies text into a local buffer, calls one helper,
 * and checks both the return value and what the buffer holds afterwards.
 */
#include "PellivarFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

class PathTextTest : public pellivartest::PellivarTest {};

TEST_F(PathTextTest, MakePathname) {
    // Doubled trailing separators collapse to one, an empty folder still gives a leading
    // separator, and an empty name leaves the folder's separator in place.
    struct Case { const char* dir; const char* name; const char* path; } cases[] = {
        {"/log//", "quen.alb", "/log/quen.alb"}, {"", "x", "/x"}, {"/log", "", "/log/"}, {"/", "x", "/x"}};
    for (const Case& c : cases) {
        char out[260];
        EXPECT_EQ(make_pathname(c.dir, c.name, out), out);
        EXPECT_STREQ(out, c.path) << c.dir;
    }
    // The output may be the folder buffer itself, and the whole folder still appears in the
    // result.
    char inPlace[260] = "/top/";
    make_pathname(inPlace, "USERCONF", inPlace);
    EXPECT_STREQ(inPlace, "/top/USERCONF");

    // A path that does not fit the path buffer is not cut into another path.
    char out[261];
    // A guard byte just past a 260-byte buffer shows whether anything was written beyond the path
    // limit.
    out[260] = '#';
    // 257 characters plus "/a" make 259, which fits in 260 bytes with the terminator; "ab" makes
    // 260 characters, which do not fit, so the result is empty.
    std::string dir(257, 'd'); // with "/a" 259 bytes and the terminator
    EXPECT_STREQ(make_pathname(dir.c_str(), "a", out), (dir + "/a").c_str());
    EXPECT_STREQ(make_pathname(dir.c_str(), "ab", out), "");
    EXPECT_EQ(out[260], '#');
}

TEST_F(PathTextTest, TrailingSeparatorsAndLineEnds) {
    // Every trailing separator is cut, and the last kept byte is returned, or 0 when nothing is
    // left; a trailing backslash is not cut.
    struct Mark { const char* text; const char* kept; int last; } marks[] = {
        {"///", "", 0}, {"C:/", "C:", ':'}, {"/a/b//", "/a/b", 'b'}, {"", "", 0}, {"a\\", "a\\", '\\'}};
    for (const Mark& m : marks) {
        char buf[16];
        std::strcpy(buf, m.text);
        EXPECT_EQ(del_last_dirmark(buf), m.last) << m.text;
        EXPECT_STREQ(buf, m.kept);
    }
    // Only one final '\n' is removed, then up to two '\r' before it; without a final '\n' nothing
    // is removed, so "a\r" stays whole.
    struct Null { const char* text; const char* kept; int removed; } nulls[] = {
        {"a\r\r\r\n", "a\r", 3}, {"a\r", "a\r", 0}, {"a\n", "a", 1}, {"\r\n", "", 2}, {"", "", 0}, {"a\n\n", "a\n", 1}};
    for (const Null& n : nulls) {
        char buf[16];
        std::strcpy(buf, n.text);
        EXPECT_EQ(set_null(buf), n.removed);
        EXPECT_STREQ(buf, n.kept);
    }
}

TEST_F(PathTextTest, BlanksAreSkippedAndCut) {
    // Only spaces and tabs are skipped: a newline stops the scan, and an all-blank string gives a
    // pointer to its terminator.
    char s1[] = " \t x";
    EXPECT_EQ(blk_skip(s1), s1 + 3);
    char s2[] = "  \n x";
    EXPECT_EQ(blk_skip(s2), s2 + 2);
    char s3[] = "   ";
    EXPECT_EQ(blk_skip(s3), s3 + 3);

    // Trailing blanks are cut and the last kept byte is returned, but an all-blank string keeps
    // one space and returns 1, and an empty string returns 0.
    struct Case { const char* text; const char* kept; int result; } cases[] = {
        {"   ", " ", 1}, {"a \t ", "a", 1}, {"ab \t", "ab", 'b'}, {"", "", 0}, {"abc", "abc", 'c'}};
    for (const Case& c : cases) {
        char buf[16];
        std::strcpy(buf, c.text);
        EXPECT_EQ(blk_del(buf), c.result) << c.text;
        EXPECT_STREQ(buf, c.kept);
    }
}

TEST_F(PathTextTest, CutsCountCodePageBytesAndKeepCharactersWhole) {
    // The cut keeps at most max bytes and returns the new length; in "abア" with max 3 the katakana
    // would cover bytes 3 and 4, so it is dropped whole and 2 is returned.
    struct Case { const char* text; int max; const char* kept; int result; } japanese[] = {
        {"abア", 3, "ab", 2}, {"aアb", 3, "aア", 3}, {"abcdef", 4, "abcd", 4}, {"ア", 1, "", 0}, {"abc", 0, "", 0},
        {"ｱｲｳ", 2, "ｱｲ", 2}}; // half-width kana take one byte each
    {
        // The Japanese code page applies only inside this block, so the checks after it run under
        // the fixture's English language.
        testsupport::DesktopLanguage ja(testsupport::kJapanese);
        for (const Case& c : japanese) {
            char buf[32];
            std::strcpy(buf, c.text);
            EXPECT_EQ(adjust_string(buf, c.max), c.result) << c.text;
            EXPECT_STREQ(buf, c.kept) << c.text;
        }
        // Only a double-byte character counts; half-width kana are single bytes and give 0.
        EXPECT_EQ(str_multibyte("abアc"), 1);
        EXPECT_EQ(str_multibyte("abｱc"), 0);
        EXPECT_EQ(str_multibyte("abc"), 0);
    }
    char buf[] = "été!";
    EXPECT_EQ(adjust_string(buf, 3), 3); // one code-page byte each in 1252
    EXPECT_STREQ(buf, "été");
    EXPECT_EQ(str_multibyte("été"), 0);
}

} // namespace
