// The main window's keys: every command carries its designed key, and the keys of the HTML
// pages open their dialog for the selected logs and for the shown trip.
#include "journeys/Journey.h"

#include "morvane/graph/html/HTMLUnit.h"

#include <QAction>
#include <QKeySequence>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using KeyJourneys = Journey;

// Each row pairs a TMainForm action member with the key it must carry, so one loop checks every
// command; an empty string builds an empty QKeySequence, so those rows require the action to have
// no shortcut.
TEST_F(KeyJourneys, EveryCommandCarriesItsKey) {
    const struct {
        QAction* TMainForm::*action;
        const char* keys; // empty: no key
    } commands[] = {
        {&TMainForm::ActionExitExit, "Ctrl+X"},
        {&TMainForm::ActionFileLogNew, "Ctrl+Alt+N"},
        {&TMainForm::ActionFileTravelNew, "Ctrl+N"},
        {&TMainForm::ActionFileEdit, "Ins"},
        {&TMainForm::ActionFileDel, ""},
        {&TMainForm::ActionFileMoveLog, "Ctrl+M"},
        {&TMainForm::ActionFileHTML, "Ctrl+F7"},
        {&TMainForm::ActionFileHTMLTravel, "Ctrl+F8"},
        {&TMainForm::ActionFilePrintLog, "Ctrl+F9"},
        {&TMainForm::ActionFilePrintTravel, "Ctrl+F10"},
        {&TMainForm::ActionFilePrintList, "Ctrl+F11"},
        {&TMainForm::ActionTravelSelect, "Ctrl+T"},
        {&TMainForm::ActionViewSearchLog, "Ctrl+S"},
        {&TMainForm::ActionViewGraphToggle, "Ctrl+G"},
        {&TMainForm::ActionToggleLogListAndAlbum, "Ctrl+V"},
        {&TMainForm::ActionToggleInfoPanelVisible, "Ctrl+Alt+V"},
        {&TMainForm::ActionDisplayModeToLog, "Ctrl+L"},
        {&TMainForm::ActionViewDiveError, "Ctrl+E"},
        {&TMainForm::ActionViewPrev, "Ctrl+B"},
        {&TMainForm::ActionViewNext, "Ctrl+F"},
        {&TMainForm::ActionDataImport, "F11"},
        {&TMainForm::ActionHelpHelp, "F1"},
        {&TMainForm::ActionHelpMainHP, ""},
        {&TMainForm::ActionHelpAbout, ""},
    };
    for (const auto& c : commands) {
        // The pointer-to-member is resolved against the running main window with ->*.
        QAction* a = main()->*c.action;
        // ASSERT stops this test on a null action before shortcut() would use it.
        ASSERT_NE(a, nullptr);
        // The action's object name is streamed on failure so the report names the command with the
        // wrong key.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.keys))) << a->objectName().toStdString();
    }
}

// Presses a key on the main window as the user does, the window being the active one.
void press(TMainForm& window, QKeyCombination keys) {
    // QTest::keyClick hands the key to the widget directly; activating first and pumping idle work
    // makes the window active as a real keypress needs, and the assert fails early if the desktop
    // refuses activation.
    window.activateWindow();
    pump::runIdleUntilDone();
    ASSERT_TRUE(window.isActiveWindow());
    QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
}

TEST_F(KeyJourneys, CtrlF7SavesThePageOfTheSelectedLogs) {
    const std::string page = folders.makeDir("pages") + "/dives.htm";
    ClickLogs({2, 3});
    int kind = -1;
    // The handler records which kind of page the dialog was opened for, then saves; this test
    // expects 0 for the selected logs.
    boxes.expectDialog(OnDialog<THTMLForm>([&kind](THTMLForm& f) {
        kind = f.RecordKind;
        Click(f.SaveButton);
    }));
    // The save dialog's answer is queued before the key, since the expected boxes are taken in
    // order as they appear.
    boxes.expectFile(QString::fromStdString(page));
    press(*main(), Qt::CTRL | Qt::Key_F7);
    // Settle lets the save finish before the page file is read.
    Settle();
    EXPECT_EQ(kind, 0);
    // Finding both divers' names shows the page holds the two clicked logs.
    const std::string html = testsupport::readFile(page);
    EXPECT_NE(html.find("Diver 2"), std::string::npos);
    EXPECT_NE(html.find("Diver 3"), std::string::npos);
}

TEST_F(KeyJourneys, CtrlF8SavesThePageOfTheShownTrip) {
    ShowTrip(book::kTripWithLogs);
    const std::string page = folders.makeDir("pages") + "/trip.htm";
    int kind = -1;
    boxes.expectDialog(OnDialog<THTMLForm>([&kind](THTMLForm& f) {
        kind = f.RecordKind;
        Click(f.SaveButton);
    }));
    boxes.expectFile(QString::fromStdString(page));
    press(*main(), Qt::CTRL | Qt::Key_F8);
    Settle();
    // The trip page is opened with kind 1, unlike the logs page.
    EXPECT_EQ(kind, 1);
    EXPECT_NE(testsupport::readFile(page).find("Trip 1"), std::string::npos);
}

} // namespace
} // namespace journeys
