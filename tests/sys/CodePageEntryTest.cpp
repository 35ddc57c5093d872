// Typing held to the code page: what an edit keeps, and the boxes that refuse at the key with a
// notice (one-line box, combo box, memo), under a Western and a Japanese code page.
#include "platform/sys/Codepage.h"
#include "common/Localestring.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "support/DesktopLanguage.h"
#include "support/MaySkip.h"
#include "support/TypeText.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using codepage::Refusal;

namespace {

// Sets the code page for one scope and puts 0 back on leaving, even when an assertion ends the
// test early.
struct CodePageScope {
    explicit CodePageScope(int cp) { sys::setAnsiCodePage(cp); }
    ~CodePageScope() { sys::setAnsiCodePage(0); }
};

// Test texts are UTF-8 literals; this turns them into the QString the boxes take.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

std::string repeated(const char* piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// Long pastes: the box keeps what fits of them whole, and a character the code page cannot hold
// far past the cut is still named.
const std::string kLongPaste = "a" + repeated("x", 128000) + "b";
// Before "ab" and after share the prefix "a" and suffix "b", so the insertion is the 128000 x's;
// 400 bytes less those two leaves 398.
const std::string kLongPasteKept = "a" + repeated("x", 398) + "b";
const std::string kLongKana = repeated("\xE3\x82\xA2", 64000); // ア
// Under code page 932 each ア counts two bytes, so 400 bytes keep 200 of them.
const std::string kLongKanaKept = repeated("\xE3\x82\xA2", 200);
const std::string kLongWithKanaAtEnd = repeated("x", 128000) + "\xE3\x81\x82"; // あ
// The 400 x's fill the limit, yet the refusal expected is CannotHold, not TooLong: the unholdable
// あ past the cut is the one named.
const std::string kLongWithKanaKept = repeated("x", 400);

// One edit: the text before and after it, the byte limit, whether a line break counts as CR LF,
// and the text and refusal expected.
struct FitCase {
    const char* name;
    int codePage;
    const char* before;
    const char* after;
    int maxBytes;
    bool crlf;
    const char* kept;
    Refusal refusal;
};

class FitEditTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitEditTest, KeepsWhatTheStoreHolds) {
    const FitCase c = GetParam();
    CodePageScope cp(c.codePage);
    const codepage::Fitted f = codepage::FitEdit(u(c.before), u(c.after), c.maxBytes, c.crlf);
    EXPECT_EQ(f.text, u(c.kept)) << c.name;
    EXPECT_EQ(f.refusal, c.refusal) << c.name;
}

// Worked numbers: ダイビングスーツ is 16 bytes at 932, so 12 keep six kana; after "a" five kana make 11
// and a sixth would make 13, so a byte stays unused; hello to heLLLLo keeps "he" and "o", leaving
// room for two L's.
INSTANTIATE_TEST_SUITE_P(
    Edits, FitEditTest,
    ::testing::Values(
        FitCase{"fits", 1252, "ab", "abc", 3, false, "abc", Refusal::None},
        FitCase{"one past the limit", 1252, "abc", "abcd", 3, false, "abc", Refusal::TooLong},
        FitCase{"accents are in the Western code page", 1252, "", "Café", 12, false, "Café", Refusal::None},
        FitCase{"kana typed under a Western code page", 1252, "ab", "aあb", 12, false, "ab", Refusal::CannotHold},
        FitCase{"a paste keeps what the code page holds", 1252, "", "xあyい", 12, false, "xy", Refusal::CannotHold},
        FitCase{"double-byte characters count two", 932, "", "ダイビングスーツ", 12, false, "ダイビングス",
                Refusal::TooLong},
        FitCase{"never half a character", 932, "a", "aダイビングスーツ", 12, false, "aダイビング", Refusal::TooLong},
        FitCase{"a replacement keeps what fits", 1252, "hello", "heLLLLo", 5, false, "heLLo", Refusal::TooLong},
        FitCase{"deleting from a text loaded too long", 932, "アイウエオカキ", "アイウエオカ", 12, false, "アイウエオカ",
                Refusal::None},
        FitCase{"typing into a text loaded too long", 932, "アイウエオカキ", "アイウエオカキク", 12, false,
                "アイウエオカキ", Refusal::TooLong},
        FitCase{"a line break is CR LF in a memo", 1252, "abc", "abc\n", 5, true, "abc\n", Refusal::None},
        FitCase{"a line break past the memo's limit", 1252, "abcd", "abcd\n", 5, true, "abcd", Refusal::TooLong},
        FitCase{"no code page holds an emoji", 932, "a", "a\xF0\x9F\x98\x80", 12, false, "a", Refusal::CannotHold},
        FitCase{"a long paste keeps what fits", 1252, "ab", kLongPaste.c_str(), 400, false, kLongPasteKept.c_str(),
                Refusal::TooLong},
        FitCase{"a long paste of double-byte characters", 932, "", kLongKana.c_str(), 400, false,
                kLongKanaKept.c_str(), Refusal::TooLong},
        FitCase{"a long paste with a character the code page cannot hold past the cut", 1252, "",
                kLongWithKanaAtEnd.c_str(), 400, false, kLongWithKanaKept.c_str(), Refusal::CannotHold}),
    [](const auto& info) {
        // GoogleTest parameter names allow only letters, digits and underscores, so every other
        // byte becomes '_'; the cast keeps negative chars, as UTF-8 bytes are, out of isalnum.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A window with the box, shown as the user sees it.
class TypingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout and every box added later are children of the window, so they go with it at
        // the end of each test.
        layout = new QVBoxLayout(&window);
        window.resize(300, 200);
    }
    // Tests here set the code page directly, so it is reset after each one.
    void TearDown() override { sys::setAnsiCodePage(0); }
    void show() {
        window.show();
        // Waits until the window is on screen so that the key events reach the boxes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QLabel* notice() const { return window.findChild<QLabel*>(codepage::NoticeName); }
    // False also when no notice label exists yet.
    bool noticeShown() const { return notice() && notice()->isVisible(); }

    QWidget window;
    QVBoxLayout* layout = nullptr;
};

struct TypedCase {
    int codePage;
    int maxBytes;
    const char* typed;
    const char* kept;
    Refusal refusal;
};

class LineTypingTest : public TypingTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(LineTypingTest, OneLineBoxAndComboRefuseAtTheKey) {
    const TypedCase c = GetParam();
    sys::setAnsiCodePage(c.codePage);
    auto* edit = new QLineEdit(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    layout->addWidget(edit);
    layout->addWidget(combo);
    codepage::LimitTyping(edit, c.maxBytes);
    codepage::LimitTyping(combo, c.maxBytes);
    show();
    for (QWidget* box : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo)}) {
        // The same text goes into both boxes in turn; hiding the notice first keeps the combo's
        // check from seeing the notice the line box raised.
        if (notice()) notice()->hide();
        testsupport::typeText(box, u(c.typed));
        const QString text = box == edit ? edit->text() : combo->currentText();
        EXPECT_EQ(text, u(c.kept)) << box->metaObject()->className();
        EXPECT_EQ(noticeShown(), c.refusal != Refusal::None) << box->metaObject()->className();
        if (c.refusal != Refusal::None) {
            EXPECT_EQ(notice()->text(), codepage::RefusalText(c.refusal));
        }
    }
}

// Under 1252 the あ of "Reef あ wall" is refused and both spaces stay; under 932 it takes two bytes,
// 12 in all, within 20.
INSTANTIATE_TEST_SUITE_P(Keys, LineTypingTest,
                         ::testing::Values(TypedCase{1252, 12, "Wetsuit 5mm", "Wetsuit 5mm", Refusal::None},
                                           TypedCase{1252, 12, "abcdefghijklmnop", "abcdefghijkl", Refusal::TooLong},
                                           TypedCase{1252, 20, "Reef あ wall", "Reef  wall", Refusal::CannotHold},
                                           TypedCase{932, 12, "ダイビングスーツ", "ダイビングス", Refusal::TooLong},
                                           TypedCase{932, 20, "Reef あ wall", "Reef あ wall", Refusal::None}));

TEST_F(TypingTest, TextsFromTheProgramAreShownAsTheyAreAndCanBeShortened) {
    sys::setAnsiCodePage(932);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    codepage::LimitTyping(edit, 12);
    show();
    // A name stored under another code page, longer than the box takes today.
    edit->setText(u("アイウエオカキ"));
    EXPECT_EQ(edit->text(), u("アイウエオカキ"));
    EXPECT_FALSE(noticeShown());
    testsupport::typeText(edit, u("ク"));
    EXPECT_EQ(edit->text(), u("アイウエオカキ"));
    EXPECT_TRUE(noticeShown());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Two backspaces leave five kana, 10 bytes, so a one-byte "a" fits again at 11.
    EXPECT_EQ(edit->text(), u("アイウエオ"));
    testsupport::typeText(edit, u("a"));
    EXPECT_EQ(edit->text(), u("アイウエオa"));
}

TEST_F(TypingTest, APasteKeepsWhatFits) {
    sys::setAnsiCodePage(1252);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    codepage::LimitTyping(edit, 8);
    show();
    QTest::keyClicks(edit, "ab");
    // After "ab", あ is dropped and six of the rest fit: 2 + 6 = 8 bytes, cursor after them; the
    // refusal named is CannotHold.
    edit->insert(u("cdeあfghijk")); // what a paste does
    EXPECT_EQ(edit->text(), u("abcdefgh"));
    EXPECT_EQ(edit->cursorPosition(), 8);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(notice()->text(), codepage::RefusalText(Refusal::CannotHold));

    // A long paste over the whole text keeps its start.
    notice()->hide();
    edit->selectAll();
    // With everything selected no old text remains on either side, so unlike the FitEdit case the
    // final "b" is cut and the start is kept.
    edit->insert(QString::fromStdString(kLongPaste));
    EXPECT_EQ(edit->text(), u("axxxxxxx"));
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(notice()->text(), codepage::RefusalText(Refusal::TooLong));
}

class MemoTypingTest : public TypingTest, public ::testing::WithParamInterface<int> {};

TEST_P(MemoTypingTest, MemoCountsLineBreaksAsTwoBytes) {
    sys::setAnsiCodePage(GetParam());
    auto* memo = new TCodePageMemo(&window);
    memo->SetByteLimit(10);
    layout->addWidget(memo);
    show();
    QTest::keyClicks(memo, "abcd");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "efgh");
    // 4 + 2 + 4 = 10 bytes with the break as CR LF; a second break would need two more.
    EXPECT_EQ(memo->toPlainText(), u("abcd\nefgh")); // 10 bytes stored
    EXPECT_FALSE(noticeShown());
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "i");
    EXPECT_EQ(memo->toPlainText(), u("abcd\nefgh"));
    EXPECT_TRUE(noticeShown());

    // Characters the code page cannot hold, typed in the middle, and a paste.
    memo->clear();
    notice()->hide();
    // あ comes as an input-method commit; 932 holds it in two bytes, 1252 refuses it.
    testsupport::typeText(memo, u("aあ"));
    const bool japanese = GetParam() == 932;
    EXPECT_EQ(memo->toPlainText(), japanese ? u("aあ") : u("a"));
    EXPECT_EQ(noticeShown(), !japanese);
    QApplication::clipboard()->setText(u("\xF0\x9F\x98\x80xyzxyzxyz"));
    // A clipboard that does not keep text makes the paste untestable here, so the skip is marked
    // as allowed.
    if (QApplication::clipboard()->text().isEmpty()) SKIP_ON_THIS_MACHINE("no clipboard on this platform");
    notice()->hide();
    memo->moveCursor(QTextCursor::End);
    memo->paste();
    // Western "a" is 1 byte and all 9 of "xyzxyzxyz" fill it to 10; Japanese "aあ" is 3 and 7 of
    // them fill it to 10; the emoji is dropped in both.
    EXPECT_EQ(codepage::StoredBytes(memo->toPlainText(), true), 10);
    EXPECT_FALSE(memo->toPlainText().contains(u("\xF0\x9F\x98\x80")));
    EXPECT_TRUE(noticeShown());
}

INSTANTIATE_TEST_SUITE_P(CodePages, MemoTypingTest, ::testing::Values(1252, 932));

TEST_F(TypingTest, TheNoticeSpeaksTheUsersLanguage) {
    // The texts are the message catalogue's.
    {
        // The Japanese desktop language holds only for this block; English follows after it ends.
        testsupport::DesktopLanguage japanese(testsupport::kJapanese);
        EXPECT_EQ(codepage::RefusalText(Refusal::CannotHold), u("この文字は保存できません。"));
        EXPECT_EQ(codepage::RefusalText(Refusal::TooLong), LocaleText(catalogue::Added::NoMoreTextFits));
    }
    testsupport::DesktopLanguage english(testsupport::kEnglish);
    EXPECT_EQ(codepage::RefusalText(Refusal::TooLong), u("No more text fits in this box."));
    EXPECT_EQ(codepage::RefusalText(Refusal::CannotHold), u("This character cannot be stored."));
}

} // namespace
