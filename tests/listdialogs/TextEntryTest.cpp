// The text entry's limits (code-page bytes, characters the code page holds) and its OK state.
#include "ListDialogFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace listtest {
namespace {

// Reuses ListDialogTest's program folder and common-data record unchanged.
class TextEntryTest : public ListDialogTest {};

// Types each character as a key press, so it passes the edit's validator as a user's keys do.
void typeInto(QWidget* widget, const QString& text) {
    // Key events are sent instead of calling setText, so the edit's validator drops what does not
    // fit, as it would for real typing.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

// OK is disabled while the text is empty and follows every change. An initial text enables it at
// once.
TEST_F(TextEntryTest, OkFollowsTheTextFromTheStart) {
    TFormUConfEdit add(nullptr, QStringLiteral("Add - [Items]"), QString(), 12);
    EXPECT_FALSE(add.BtnOk->isEnabled());
    EXPECT_EQ(add.windowTitle(), QStringLiteral("Add - [Items]"));
    add.EditContent->setText(QStringLiteral("Fins"));
    EXPECT_TRUE(add.BtnOk->isEnabled());
    add.EditContent->clear();
    EXPECT_FALSE(add.BtnOk->isEnabled());

    TFormUConfEdit modify(nullptr, QStringLiteral("Modify"), QStringLiteral("Mask"), 12);
    EXPECT_TRUE(modify.BtnOk->isEnabled());
}

TEST_F(TextEntryTest, EscapeAndCancelGiveCancel) {
    // reject, which Escape triggers, and the Cancel button both end with mrCancel.
    TFormUConfEdit edit(nullptr, QString(), QStringLiteral("x"), 12);
    edit.reject();
    EXPECT_EQ(edit.result(), dialogs::mrCancel);
    edit.BtnCancelClick();
    EXPECT_EQ(edit.result(), dialogs::mrCancel);
}

struct TypingCase {
    int codePage;
    const char* typed;
    int maxLength;
    const char* kept;
};

class TypingTest : public TextEntryTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, KeepsOnlyWhatFitsTheCodePage) {
    const TypingCase c = GetParam();
    // Each case sets its own code page, and the fixture's TearDown restores 0 afterwards. The text
    // kept in the edit must also come out of Text() after OK.
    sys::setAnsiCodePage(c.codePage);
    TFormUConfEdit edit(nullptr, QString(), QString(), c.maxLength);
    typeInto(edit.EditContent, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit.EditContent->text().toStdString(), c.kept);
    edit.BtnOkClick();
    EXPECT_EQ(edit.result(), dialogs::mrOk);
    EXPECT_EQ(edit.Text(), c.kept);
}

// The limit of 12 counts code-page bytes, not characters. In code page 932 each katakana takes two
// bytes, so "ダイビングスーツ" keeps six characters (12 bytes). "aダイビングス" keeps 1 + 5×2 = 11 bytes,
// because a sixth katakana would make 13.
INSTANTIATE_TEST_SUITE_P(Limits, TypingTest,
                         ::testing::Values(TypingCase{1252, "Wetsuit 5mm", 12, "Wetsuit 5mm"},
                                           TypingCase{1252, "abcdefghijklmnop", 12, "abcdefghijkl"},
                                           TypingCase{1252, "Café", 12, "Café"},
                                           // Kana is not in the Western code page.
                                           TypingCase{1252, "aあb", 12, "ab"},
                                           // Double-byte characters count two bytes each.
                                           TypingCase{932, "ダイビングスーツ", 12, "ダイビングス"},
                                           TypingCase{932, "aダイビングス", 12, "aダイビング"}));

TEST_F(TextEntryTest, OkCutsAnInitialTextToTheByteLimitOnACharacterBoundary) {
    // A text given at construction never passes the validator, so OK does the cutting. Here 24
    // bytes become six characters (12 bytes).
    sys::setAnsiCodePage(932);
    // Twelve double-byte characters given as the text to modify: 24 bytes.
    TFormUConfEdit edit(nullptr, QString(), QStringLiteral("アイウエオカキクケコサシ"), 12);
    edit.BtnOkClick();
    EXPECT_EQ(edit.EditContent->text(), QStringLiteral("アイウエオカ"));

    // With a leading "a", 1 + 5×2 = 11 bytes are kept, because the next character would reach 13
    // and cannot be split.
    TFormUConfEdit odd(nullptr, QString(), QStringLiteral("aアイウエオカキ"), 12);
    odd.BtnOkClick();
    EXPECT_EQ(odd.EditContent->text(), QStringLiteral("aアイウエオ"));
}

TEST_F(TextEntryTest, MoveDialogResults) {
    // The move dialog, with a help topic set, gives mrCancel on reject and mrOk on OK.
    TFormUConfMove move(nullptr);
    move.HelpTopic = "QTNX.chm::/SetUItem/SetUItem.html";
    move.reject();
    EXPECT_EQ(move.result(), dialogs::mrCancel);
    move.BtnOkClick();
    EXPECT_EQ(move.result(), dialogs::mrOk);
}

} // namespace
} // namespace listtest
