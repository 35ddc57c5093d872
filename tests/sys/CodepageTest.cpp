#include "platform/sys/Codepage.h"
#include "platform/sys/Locale.h"

#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>

using namespace sys;

namespace {
const std::string kNihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";   // 日本語
const std::string kNihongoSjis = "\x93\xFA\x96\x7B\x8C\xEA";
const std::string kKana = "\xEF\xBD\xB1";                               // half-width ｱ
}

TEST(Codepage, JapaneseRoundTripsThroughCp932) {
    EXPECT_EQ(toAnsi(kNihongo, 932), kNihongoSjis);
    EXPECT_EQ(fromAnsi(kNihongoSjis, 932), kNihongo);
    EXPECT_EQ(toAnsi(kKana, 932), "\xB1");
    EXPECT_EQ(fromAnsi("\xB1", 932), kKana);
}

TEST(Codepage, WesternRoundTripsThroughCp1252) {
    const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC 5\xC2\xB0";  // Café € 5°
    const std::string ansi = "Caf\xE9 \x80 5\xB0";
    EXPECT_EQ(toAnsi(utf8, 1252), ansi);
    EXPECT_EQ(fromAnsi(ansi, 1252), utf8);
}

TEST(Codepage, UndefinedCp1252BytesSurviveARoundTrip) {
    std::string odd = "\x81\x8D\x8F\x90\x9D";
    EXPECT_EQ(fromAnsi(odd, 1252), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(toAnsi(fromAnsi(odd, 1252), 1252), odd);
    // Other C1 characters are no byte of 1252: they stay '?' rather than turn into € or ….
    EXPECT_EQ(toAnsi("\xC2\x80\xC2\x85", 1252), "??");
}

TEST(Codepage, KeepingBytesGivesEveryByteBackInEveryPage) {
    // Each byte alone: a lead byte followed by '!' (never a trail byte) is undefined in 932.
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b) all += std::string(1, static_cast<char>(b)) + "!";
    for (int cp : {1252, 932, 1251}) {
        SCOPED_TRACE(cp);
        // Between letters, before a line end and as the text's last byte.
        for (const std::string& text : {all, all + "\r\n" + all, all + "\x81"}) {
            const std::string utf8 = fromAnsiKeepingBytes(text, cp);
            EXPECT_EQ(utf8.find('?'), std::string::npos);
            EXPECT_EQ(toAnsiKeepingBytes(utf8, cp), text);
        }
    }
    // Defined text reads as it always does; only the undefined bytes are kept apart.
    EXPECT_EQ(fromAnsiKeepingBytes(kNihongoSjis, 932), kNihongo);
    EXPECT_EQ(fromAnsiKeepingBytes("\x80\xA0", 932), "\xEF\x9E\x80\xEF\x9E\xA0");
    EXPECT_EQ(fromAnsi("\x80", 932), "?");
    // A lead byte without its trail never takes the line feed with it.
    EXPECT_EQ(fromAnsiKeepingBytes("\x81\n", 932), "\xEF\x9E\x81\n");
}

// 932 holds some characters under two pairs of bytes and writes them back in one form. A lead
// byte that a read kept alone (the byte after it was no trail of it) must stay alone when such a
// character after it is written back: the other form may begin with a trail of that lead byte.
TEST(Codepage, AKeptLeadByteStaysApartFromACharacterWrittenInItsOtherForm) {
    std::vector<std::string> otherForms; // pairs that are written back as another pair
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(static_cast<unsigned char>(lead), 932)) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = fromAnsiKeepingBytes(pair, 932);
            if (toAnsiKeepingBytes(utf8, 932) != pair) otherForms.push_back(pair);
        }
    }
    ASSERT_GT(otherForms.size(), 100u); // the NEC and IBM rows hold the same symbols and kanji
    int apart = 0;
    for (int lone = 0x81; lone <= 0xFC; ++lone) {
        if (!isLeadByte(static_cast<unsigned char>(lone), 932)) continue;
        const std::string kept = fromAnsiKeepingBytes(std::string(1, static_cast<char>(lone)), 932);
        for (const std::string& pair : otherForms) {
            const std::string read = fromAnsiKeepingBytes(static_cast<char>(lone) + pair, 932);
            if (!read.starts_with(kept)) continue; // the two bytes form a character: no lone lead byte
            ++apart;
            ASSERT_EQ(fromAnsiKeepingBytes(toAnsiKeepingBytes(read, 932), 932), read)
                << std::hex << lone << " before " << (static_cast<unsigned char>(pair[0]) << 8 | static_cast<unsigned char>(pair[1]));
        }
    }
    EXPECT_GT(apart, 0);
    // The case that showed it: 0x81 alone before the vendor form of "¬" (0xEEF9), whose own
    // form 0x81CA begins with a trail of 0x81.
    const std::string read = fromAnsiKeepingBytes("\x81\xEE\xF9", 932);
    EXPECT_EQ(read, "\xEF\x9E\x81\xEF\xBF\xA2");
    EXPECT_EQ(fromAnsiKeepingBytes(toAnsiKeepingBytes(read, 932), 932), read);
}

TEST(Codepage, TextTheCodePageCannotHold) {
    EXPECT_FALSE(canEncode(kNihongo, 1252));
    EXPECT_EQ(toAnsi("a" + kNihongo + "b", 1252), "a???b");
    EXPECT_TRUE(canEncode(kNihongo, 932));
    EXPECT_FALSE(canEncode("\xC3\xA9", 932));  // é is not in Shift JIS
    EXPECT_TRUE(canEncode("plain", 932));
    EXPECT_EQ(toAnsi("\xFF\xFEok", 1252), "??ok");  // broken UTF-8
}

TEST(Codepage, CutNeverSplitsADoubleByteCharacter) {
    struct Case { std::string ansi; size_t max; std::string want; };
    const Case cases[] = {
        {kNihongoSjis, 6, kNihongoSjis},
        {kNihongoSjis, 5, "\x93\xFA\x96\x7B"},
        {kNihongoSjis, 1, ""},
        {"a" + kNihongoSjis, 2, "a"},
        {"a" + kNihongoSjis, 3, "a\x93\xFA"},
        {"\xB1\xB2\xB3", 2, "\xB1\xB2"},  // half-width kana are single bytes
        {"abc", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cutAnsiBytes(c.ansi, c.max, 932), c.want) << c.max;
    EXPECT_EQ(cutAnsiBytes("\xE9\xE9\xE9", 2, 1252), "\xE9\xE9");
}

TEST(Codepage, Utf8CutCountsCodePageBytes) {
    EXPECT_EQ(ansiLength(kNihongo, 932), 6u);
    EXPECT_EQ(cutUtf8ToAnsiBytes(kNihongo, 5, 932), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(cutUtf8ToAnsiBytes("ab" + kNihongo, 3, 932), "ab");
    EXPECT_EQ(cutUtf8ToAnsiBytes("\xC3\xA9t\xC3\xA9", 2, 1252), "\xC3\xA9t");
}

TEST(Locale, JapaneseUsersGet1041AndCp932) {
    struct Case { const char* lcAll; const char* lang; int lcid; int cp; };
    const Case cases[] = {
        {"", "ja_JP.UTF-8", 1041, 932},
        {"", "en_US.UTF-8", 1033, 1252},
        {"ja_JP.UTF-8", "en_US.UTF-8", 1041, 932},
        {"", "ru_RU.UTF-8", 1033, 1251},
        {"", "C", 1033, 1252},
        {"", "", 1033, 1252},
    };
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.lcAll, 1);
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(userLocaleId(), c.lcid) << c.lang;
        EXPECT_EQ(codePageForLanguage(userLanguage()), c.cp) << c.lang;
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
}

TEST(Codepage, OverrideWinsOverTheLocale) {
    setAnsiCodePage(932);
    EXPECT_EQ(ansiCodePage(), 932);
    setAnsiCodePage(0);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(ansiCodePage(), 1252);
    ::unsetenv("LANG");
}
