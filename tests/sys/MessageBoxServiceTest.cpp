#include "platform/sys/gui/MessageBoxService.h"
#include "support/BoxScript.h"

#include <QDialog>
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
