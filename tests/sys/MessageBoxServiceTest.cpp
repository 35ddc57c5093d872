#include "platform/sys/gui/MessageBoxService.h"
#include "support/BoxScript.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

using namespace msgbox;

TEST(MessageBoxService, ButtonsAndDefaultsFollowWindowsFlags) {
    EXPECT_EQ(buttonsOf(MB_YESNOCANCEL), (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(buttonsOf(MB_OK | MB_ICONHAND), (std::vector<int>{IDOK}));
    EXPECT_EQ(defaultButtonOf(MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(defaultButtonOf(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    EXPECT_EQ(defaultButtonOf(MB_OK | MB_DEFBUTTON3), IDOK);
}

TEST(MessageBoxService, ScriptedBoxGetsItsAnswer) {
    testsupport::BoxScript script;
    script.expect("disk space", IDNO);
    EXPECT_EQ(show("Not enough disk space", "Morvane", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, "Morvane");
}

TEST(MessageBoxService, UnexpectedBoxFailsTheTestAndDoesNotBlock) {
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = show("surprise", "Morvane", MB_YESNO), "Unexpected message box");
    EXPECT_EQ(answer, IDNO);
}

TEST(MessageBoxService, AfterTheSessionEndedEveryBoxAnswersAsItsCloseBox) {
    testsupport::BoxScript script; // nobody may be asked
    setSessionEnded(true);
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {{MB_OK, IDOK}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}, {MB_OKCANCEL | MB_DEFBUTTON1, IDCANCEL}};
    for (const auto& c : cases) EXPECT_EQ(show("Rebuild the log book?", "Morvane", c.flags), c.answer) << c.flags;
    setSessionEnded(false);
    EXPECT_TRUE(script.shown().empty());
}

TEST(DialogService, ScriptedDialogReturnsTheHandlersResult) {
    testsupport::BoxScript script;
    QDialog d;
    script.expectDialog([](QDialog&) { return dialogs::mrOk; });
    EXPECT_EQ(dialogs::exec(d), dialogs::mrOk);
    EXPECT_NONFATAL_FAILURE(dialogs::exec(d), "Unexpected modal dialog");
    script.expectFile("/tmp/x.nxe");
    EXPECT_EQ(dialogs::getOpenFileName(nullptr, "Open", "", "*.nxe"), "/tmp/x.nxe");
}

TEST(MessageBoxService, TheRealBoxOffersThePlatformsStandardButtons) {
    const Handler script = handler();
    setHandler({});
    const struct {
        unsigned flags;
        std::vector<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton byDefault, pressed;
        int answer;
    } cases[] = {
        {MB_OKCANCEL | MB_DEFBUTTON2, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Cancel, QMessageBox::Ok,
         IDOK},
        {MB_YESNO, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Yes, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::Cancel,
         QMessageBox::Yes, IDYES},
        {MB_ABORTRETRYIGNORE, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, QMessageBox::Abort,
         QMessageBox::Ignore, IDIGNORE},
    };
    for (const auto& c : cases) {
        bool seen = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            watch.stop();
            seen = true;
            // Standard buttons: their texts are the platform's, translated by Qt's own catalogues.
            for (QMessageBox::StandardButton b : c.buttons) EXPECT_NE(box->button(b), nullptr) << c.flags;
            EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.buttons.size())) << c.flags;
            EXPECT_EQ(box->defaultButton(), box->button(c.byDefault)) << c.flags;
            if (QAbstractButton* b = box->button(c.pressed)) b->click();
            else box->reject();
        });
        watch.start();
        EXPECT_EQ(show("Go on?", "Morvane", c.flags), c.answer) << c.flags;
        EXPECT_TRUE(seen) << c.flags;
    }
    setHandler(script);
}
