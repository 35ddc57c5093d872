/*
 * Checks the message catalogue through catalogue::text and CLocaleString. For each numbered id
 * below kMessageCount, it compares the English text (locale 1033) with the Japanese one (1041) on
 * what callers depend on: printf placeholders, '%' counts, line breaks, '|'-separated filter
 * fields and menu accelerators. It also checks that the Japanese encodes to code page 932 and
 * survives a round trip. The anonymous-namespace helpers each pull one of these features out of a
 * string, so the two languages can be compared as plain vectors or strings. Further tests pin
 * chosen texts exactly and fix which ids are empty. They also cover the added texts outside the
 * numbered range, the out-of-range answers of CLocaleString ("0") and catalogue::text (empty), and
 * what Edition::Stelbrin changes.
 */
#include "common/Localestring.h"

#include "platform/sys/Codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using catalogue::Edition;

// Locale identifiers: 1033 selects English and 1041 Japanese; LocaleString tests below show that
// every other value reads English.
constexpr int32_t kEnglishLcid = 1033;
constexpr int32_t kJapaneseLcid = 1041;

// Both helpers name Edition::Main explicitly, so they read the same tables whichever edition this
// binary was built as.
std::string en(int32_t id) { return std::string(catalogue::text(Edition::Main, kEnglishLcid, id)); }
std::string ja(int32_t id) { return std::string(catalogue::text(Edition::Main, kJapaneseLcid, id)); }

// "%s" and "%d" in order of appearance.
std::vector<std::string> placeholders(const std::string& s) {
    // Only "%s" and "%d" are collected: "%5d" or "%x" yield nothing, which is why the main test
    // also compares raw '%' counts.
    std::vector<std::string> out;
    // The bound i + 1 < s.size() keeps s[i + 1] in range; on an empty or one-character string the
    // loop body never runs.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '%' && (s[i + 1] == 's' || s[i + 1] == 'd')) out.push_back(s.substr(i, 2));
    return out;
}

// Keeps only CR and LF, in order, so "a\r\nb" gives "\r\n"; comparing these strings makes both
// languages agree on the number and the kind of breaks.
std::string lineBreaks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c == '\r' || c == '\n') out += c;
    return out;
}

// Every "(...)" group, as in a filter description "JPEG File (*.jpeg;*.jpg)".
std::vector<std::string> parenthesised(const std::string& s) {
    std::vector<std::string> out;
    // Each group runs from a '(' to the first ')' after it, and every '(' starts a group, so
    // "(a(b)" yields "(a(b)" and "(b)"; an unclosed '(' ends the scan.
    for (size_t open = s.find('('); open != std::string::npos; open = s.find('(', open + 1)) {
        size_t close = s.find(')', open);
        if (close == std::string::npos) break;
        out.push_back(s.substr(open, close - open + 1));
    }
    return out;
}

// The accelerator letter of an English text ("Set PC &Clock.." -> 'C'), or 0.
char englishAccelerator(const std::string& s) {
    // Only the first '&' is looked at; one at the very end, or followed by a non-letter as in
    // "&&", gives 0. For "Set PC &Clock.." amp is 7 and 'C' is returned in its own case.
    size_t amp = s.find('&');
    if (amp == std::string::npos || amp + 1 >= s.size()) return 0;
    return std::isalpha(static_cast<unsigned char>(s[amp + 1])) ? s[amp + 1] : 0;
}

// The letter of a trailing "(&X)" or "(&X)..." of a Japanese text, or 0.
char japaneseAccelerator(const std::string& s) {
    // Trailing dots are skipped first, so both "時刻合わせ(&C)..." and "TQPgm(&C)" are read at their
    // last ')'. end < 3 keeps end - 3 from wrapping; "(&" must sit exactly three bytes before the
    // ')', so only a single upper-case ASCII letter qualifies. In "TQPgm(&C)", end is 8, "(&"
    // starts at 5 and the letter at 7 is 'C'.
    size_t end = s.find_last_not_of('.');
    if (end == std::string::npos || end < 3 || s[end] != ')') return 0;
    if (s.compare(end - 3, 2, "(&") != 0) return 0;
    char letter = s[end - 1];
    return std::isupper(static_cast<unsigned char>(letter)) ? letter : 0;
}

// Starts with one empty field, so there are always separators + 1 fields: "" gives one empty field
// and "a|b|" gives "a", "b", "".
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Ids that no text was ever given.
const std::set<int32_t> kUnused = {214, 458, 459, 460, 461, 462, 463, 464, 548, 562, 647};

} // namespace

// Callers format these texts with printf and split filters on '|': a Japanese text that differs
// in any of these ways would misformat or crash, or break a file dialog.
TEST(MessageCatalogue, LanguagesAgreeInEverythingCallersRelyOn) {
    for (int32_t id = 0; id < catalogue::kMessageCount; ++id) {
        SCOPED_TRACE("message " + std::to_string(id));
        const std::string e = en(id), j = ja(id);
        // Ids with an empty Japanese text skip every comparison here; which ids those are is fixed
        // by EmptyTextsAreExactlyTheKnownOnes.
        if (j.empty()) continue; // a few texts have no Japanese wording at all

        // Same placeholder order keeps printf reading the caller's arguments with the right types;
        // the '%' count catches any other conversion the placeholder helper ignores.
        EXPECT_EQ(placeholders(e), placeholders(j));
        EXPECT_EQ(std::count(e.begin(), e.end(), '%'), std::count(j.begin(), j.end(), '%'));
        EXPECT_EQ(lineBreaks(e), lineBreaks(j));

        // Filters alternate description|pattern|description|pattern. Message 613 splits into "動画
        // ファイル (*.avi;*.mpeg;*.mpg)" and "*.avi;*.mpeg;*.mpg".
        const auto ep = split(e, '|'), jp = split(j, '|');
        EXPECT_EQ(ep.size(), jp.size());
        // Field comparisons need equal counts; otherwise indexing jp by ep's positions could run
        // past its end, and the mismatch is already reported.
        if (ep.size() > 1 && ep.size() == jp.size()) {
            // Odd-index fields are the patterns a file dialog matches on, so they must be byte for
            // byte equal.
            for (size_t i = 1; i < ep.size(); i += 2) EXPECT_EQ(ep[i], jp[i]);
            // Even-index fields are descriptions that may be translated but must keep the same
            // "(*.ext)" groups.
            for (size_t i = 0; i < ep.size(); i += 2)
                EXPECT_EQ(parenthesised(ep[i]), parenthesised(jp[i]));
        }

        // An English accelerator requires the Japanese to end in "(&X)" with exactly one '&'. "Set
        // PC &Clock.." against "時刻合わせ(&C)..." gives 'C' on both sides.
        if (char letter = englishAccelerator(e)) {
            char jaLetter = japaneseAccelerator(j);
            EXPECT_NE(jaLetter, 0) << "no accelerator suffix: " << j;
            EXPECT_EQ(std::count(j.begin(), j.end(), '&'), 1) << j;
            // Id 143 keeps its presence and '&' checks; only the letter comparison is waived.
            if (jaLetter && id != 143) { // its Japanese menu text has always used C
                EXPECT_EQ(jaLetter, std::toupper(static_cast<unsigned char>(letter)));
            }
        } else {
            // Without an English accelerator the Japanese may contain no '&' at all.
            EXPECT_EQ(j.find('&'), std::string::npos) << j;
        }
    }
}

// Runs over every id, empty texts included, unlike the comparison test.
TEST(MessageCatalogue, EveryJapaneseTextFitsCodePage932) {
    for (int32_t id = 0; id < catalogue::kMessageCount; ++id) {
        SCOPED_TRACE("message " + std::to_string(id));
        const std::string j = ja(id);
        // canEncode alone would pass text that converts to different characters when read back,
        // hence the second check.
        EXPECT_TRUE(sys::canEncode(j, 932)) << j;
        // A wave dash and a few others encode one way only; the round trip catches them.
        EXPECT_EQ(sys::fromAnsi(sys::toAnsi(j, 932), 932), j);
    }
}

// The texts beyond the numbered ones: each has both languages, with the same placeholders, and
// the Japanese fits code page 932; an id outside gives an empty text.
TEST(MessageCatalogue, AddedTextsHaveBothLanguages) {
    // catalogue::Added values 0 to kAddedCount - 1 are walked by casting the index; Added::Count,
    // just past them, must read as empty.
    for (int32_t i = 0; i < catalogue::kAddedCount; ++i) {
        SCOPED_TRACE("added text " + std::to_string(i));
        const auto id = static_cast<catalogue::Added>(i);
        const std::string e(catalogue::text(kEnglishLcid, id)), j(catalogue::text(kJapaneseLcid, id));
        EXPECT_FALSE(e.empty());
        EXPECT_FALSE(j.empty());
        // Differing wording shows a Japanese text was actually supplied, not left as the English
        // one.
        EXPECT_NE(e, j);
        EXPECT_EQ(placeholders(e), placeholders(j));
        EXPECT_TRUE(sys::canEncode(j, 932)) << j;
        // CLocaleString's GetString taking an Added id must give the same Japanese as
        // catalogue::text.
        EXPECT_EQ(CLocaleString(kJapaneseLcid).GetString(id), j);
    }
    EXPECT_TRUE(catalogue::text(kEnglishLcid, catalogue::Added::Count).empty());
}

TEST(MessageCatalogue, EnglishTextsStandAsShipped) {
    struct Case {
        int32_t id;
        const char* text;
    };
    // Exact texts with their spacing and breaks: 235 has two spaces, 485 breaks with "\n" while
    // 490 uses "\r\n", and 615 is a full description|pattern filter.
    const Case cases[] = {
        {0, "dummy"},
        {24, "Receve diving log"},
        {103, "TankMaterial"},
        {141, "Set PC &Clock.."},
        {206, "Inport &User name..."},
        {235, "Previous  Data"},
        {380, "receiveing"},
        {485, "This log (Date %s : No. %d : Diver : %s) is already added to\nanother Trip Summary(%s).\n"
              "Do you want to move the log?"},
        {490, "There is not enough disk space.  Log buckup file cannot be created.\r\n"
              "Modify file location without making log backup file?"},
        {508, "\"Date\",\"Repeat No.\", and \"Dive No.\"are required field."},
        {588, "Start receiving riles."},
        {611, "%d new profile data received"},
        {615, "Supporting Files (*.bmp;*.jpeg;*.jpg;*.avi;*.mpeg;*.mpg)|*.bmp;*.jpeg;*.jpg;*.avi;*.mpeg;*.mpg"},
        {639, "A meaningful error was detected in the database.\nYes to do force?\n"
              "(If select No, database will be replaced by the previously saved data when next.)"},
        {645, "Maiking backup files ..."},
    };
    for (const Case& c : cases) EXPECT_EQ(en(c.id), c.text) << "message " << c.id;
}

TEST(MessageCatalogue, JapaneseTextsGivenByTheProduct) {
    struct Case {
        int32_t id;
        const char* text;
    };
    // Besides accelerator and filter forms, these pin single-character texts (71, 115, 443 to 449)
    // whose English counterparts are, for 71 and 115, empty.
    const Case cases[] = {
        {0, "dummy"},
        {71, "本"},
        {101, "QUENTARO GRAPH Nx"},
        {115, "透視度"},
        {141, "時刻合わせ(&C)..."},
        {143, "TQPgm(&C)"},
        {443, "日"},
        {446, "水"},
        {449, "土"},
        {561, "Japan"},
        {564, "QUENTARO GRAPH 2.0 J"},
        {571, "\xE3\x80\x80"}, // one ideographic space
        {613, "動画 ファイル (*.avi;*.mpeg;*.mpg)|*.avi;*.mpeg;*.mpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(ja(c.id), c.text) << "message " << c.id;
    // Product names read the same inside Japanese sentences.
    const Case names[] = {{310, "QUENTARO GRAPH Nx"}, {389, "QUENTARO GRAPH Nx"}, {390, "QuentaroGraph 2 V21 / 2001"}};
    // Only containment is checked, since these ids hold sentences around the name.
    for (const Case& c : names) EXPECT_NE(ja(c.id).find(c.text), std::string::npos) << "message " << c.id;
}

// Which texts are empty is itself meaningful: callers show an empty label for them.
TEST(MessageCatalogue, EmptyTextsAreExactlyTheKnownOnes) {
    // The never-filled ids are empty in both languages. English is also empty for 71, 115 and 571,
    // and Japanese for 10, 11 and 574. Any other empty text, or any of these becoming non-empty,
    // fails.
    std::set<int32_t> emptyEnglish = kUnused, emptyJapanese = kUnused;
    emptyEnglish.insert({71, 115, 571});
    emptyJapanese.insert({10, 11, 574});
    for (int32_t id = 0; id < catalogue::kMessageCount; ++id) {
        EXPECT_EQ(en(id).empty(), emptyEnglish.count(id) == 1) << "message " << id;
        EXPECT_EQ(ja(id).empty(), emptyJapanese.count(id) == 1) << "message " << id;
    }
}

TEST(MessageCatalogue, HomePageIsOneAddressInBothLanguages) {
    // rfind with start position 0 can only match at offset 0, so this tests that the English text
    // begins with the prefix; the Japanese must be the identical string.
    EXPECT_EQ(en(catalogue::kMsgHomePage).rfind("https://www.example.org/", 0), 0u);
    EXPECT_EQ(en(catalogue::kMsgHomePage), ja(catalogue::kMsgHomePage));
}

// Every unit names the shared ids through common/MessageIds.h; each must still name its text.
TEST(MessageCatalogue, SharedIdsNameTheirTexts) {
    struct Case {
        int32_t id;
        const char* english;
        const char* japanese;
    };
    // These ids are named constants used across units, so a renumbering of the catalogue shows up
    // here as a wrong text.
    const Case cases[] = {
        {catalogue::kMsgEnvironmentBroken, "Environment broken.", "環境が壊れています。"},
        {catalogue::kMsgProductName, "QUENTARO GRAPH Nx", "QUENTARO GRAPH Nx"},
        {catalogue::kMsgOk, "OK", "OK"},
        {catalogue::kMsgCancel, "Cancel", "キャンセル"},
        {catalogue::kMsgHelp, "Help", "ヘルプ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(en(c.id), c.english) << "message " << c.id;
        EXPECT_EQ(ja(c.id), c.japanese) << "message " << c.id;
    }
}

// Only the exact value 1041 selects Japanese.
TEST(LocaleString, OnlyLocale1041ReadsJapanese) {
    EXPECT_EQ(CLocaleString(1041).GetString(443), "日");
    // Values with 1041 in the low bits (1041 + 0x10000), zero, negative and INT_MIN all fall back
    // to English, as do other locales.
    for (int32_t lcid : {1033, 2057, 2052, 0, -1, 1041 + 0x10000, INT_MIN}) {
        SCOPED_TRACE(lcid);
        EXPECT_EQ(CLocaleString(lcid).GetString(443), "Sun");
        EXPECT_EQ(CLocaleString(lcid).GetString(141), "Set PC &Clock..");
    }
}

// GetString has three outcomes: id 0 is "dummy", 647 lies inside the catalogue but was never given
// text so it is empty, and ids from 648 up or below 0 give the string "0".
TEST(LocaleString, IdsOutsideTheCatalogueGiveZero) {
    for (int32_t lcid : {1033, 1041}) {
        const CLocaleString locale(lcid);
        EXPECT_EQ(locale.GetString(0), "dummy");
        EXPECT_EQ(locale.GetString(647), "");
        for (int32_t id : {648, -1, INT_MAX, INT_MIN}) EXPECT_EQ(locale.GetString(id), "0") << id;
    }
    EXPECT_EQ(CLocaleString(1033).GetString(645), "Maiking backup files ...");
}

TEST(LocaleString, EmptyTextsStayEmpty) {
    for (int32_t id : {71, 115, 571}) EXPECT_EQ(CLocaleString(1033).GetString(id), "") << id;
    for (int32_t id : {10, 11, 574}) EXPECT_EQ(CLocaleString(1041).GetString(id), "") << id;
}

// Common data reads the same tables but answers an empty text outside them.
TEST(CatalogueText, IdsOutsideGiveEmptyText) {
    // contains() covers ids 0 to 647, both bounds inclusive; outside, catalogue::text answers an
    // empty text in both languages, where CLocaleString answers "0".
    for (int32_t id : {648, -1, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(catalogue::contains(id)) << id;
        EXPECT_EQ(catalogue::text(1033, id), "") << id;
        EXPECT_EQ(catalogue::text(1041, id), "") << id;
    }
    EXPECT_TRUE(catalogue::contains(0));
    EXPECT_TRUE(catalogue::contains(647));
}

TEST(CatalogueText, StelbrinEditionDiffersOnlyInItsEnglishTankLabels) {
    // This binary is built as the main edition, yet passing Edition::Stelbrin explicitly reads
    // that edition's tables.
    EXPECT_EQ(catalogue::builtEdition(), Edition::Main);
    const std::set<int32_t> differing = {103, 109};
    for (int32_t id = 0; id < catalogue::kMessageCount; ++id) {
        SCOPED_TRACE("message " + std::to_string(id));
        EXPECT_EQ(catalogue::text(Edition::Stelbrin, kJapaneseLcid, id), ja(id));
        // Comparing the inequality with set membership requires 103 and 109 to differ and every
        // other English id to match.
        EXPECT_EQ(catalogue::text(Edition::Stelbrin, kEnglishLcid, id) != en(id), differing.count(id) == 1);
    }
    EXPECT_EQ(catalogue::text(Edition::Stelbrin, kEnglishLcid, 103), "Tank Material");
    EXPECT_EQ(catalogue::text(Edition::Stelbrin, kEnglishLcid, 109), "Tank Capacity");
}
