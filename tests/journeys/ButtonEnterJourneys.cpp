// Enter on a button that has the keyboard presses that button, in the dialogs whose buttons the
// focus never makes the default: the import, the folder chooser, the register of watch users and
// the transfer. Enter elsewhere in them does what it did: in a list or a text box it presses the
// button the dialog has for it, or nothing; and the graph window, no dialog, keeps its Enter for
// its Main button. Worked by keyboard alone, on an English and on a Japanese desktop; the same
// journeys run on xcb under Xvfb, where the keyboard comes from the display.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/transfer/ExportLogs.h"
#include "morvane/transfer/ImpUnit.h"
#include "morvane/transfer/ProfRecv.h"
#include "morvane/transfer/RecongAdd.h"
#include "morvane/transfer/RecongDel.h"
#include "obex/ObexTestServer.h"
#include "obex/WatchFiles.h"
#include "platform/obex/Obex.h"
#include "platform/sys/gui/Pump.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::ObexTestServer;
using testsupport::readFile;
using testsupport::writeFile;

constexpr std::uint32_t kWatchId = 0x12345678;

// A control as a failure names it.
std::string Named(const QWidget* w) {
    if (!w) return "nothing";
    return w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
}

// A key pressed where the keyboard is (the window itself while none of its controls has it),
// as the user presses it; then the program goes idle.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* holder = QApplication::focusWidget();
    if (!holder) holder = QApplication::activeWindow();
    ASSERT_NE(holder, nullptr) << "no window has the keyboard";
    QTest::keyClick(holder, key, modifiers);
    pump::runIdleUntilDone();
}

// Tab until the control has the keyboard, at most one round of the dialog.
void TabTo(QWidget* control) {
    for (int i = 0; i < 20 && QApplication::focusWidget() != control; ++i) ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), control) << "Tab never reached " << Named(control) << ", it is in "
                                                    << Named(QApplication::focusWidget());
}

// Enter as the main keyboard and the keypad give it.
struct EnterKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
constexpr EnterKey kReturn{"Enter", Qt::Key_Return, Qt::NoModifier};
constexpr EnterKey kKeypadEnter{"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier};

class ButtonEnterJourneys : public Journey, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        obx::setTcpEndpoint(std::nullopt);
        obx::setTimeoutMs(10000);
    }
    std::string recongFile() const { return folders.programDir() + "/USERCONF/RECONG.IND"; }
};

// Data > Import with the folder list in an exchange folder of one log: Tab to OK and Enter, on
// the main keyboard and on the keypad, imports it.
TEST_P(ButtonEnterJourneys, EnterOnTheImportsOkImports) {
    int logs = book::kDives;
    for (const EnterKey& enter : {kReturn, kKeypadEnter}) {
        SCOPED_TRACE(enter.name);
        const std::string source = folders.makeDir(std::string("exchange-") + (enter.key == Qt::Key_Enter ? "pad" : "main")) + "/";
        const int sourceLog = enter.key == Qt::Key_Enter ? 5 : 2;
        ASSERT_EQ(book::ExportFromAnotherBook(folders.makeDir(std::string("other-") + std::to_string(sourceLog)) + "/", source,
                                              [sourceLog](exchange::TExchangeExport& exp) {
                                                  exp.LogItems = {{sourceLog, true, true}};
                                                  return exp.WriteLogExport(true, false);
                                              }),
                  0);
        boxes.expectDialog(OnDialog<TImpForm>([&](TImpForm& f) {
            GoToFolder(f.DirectoryListBox, source);
            ASSERT_TRUE(f.OkButton->isEnabled());
            ASSERT_NO_FATAL_FAILURE(TabTo(f.OkButton));
            ASSERT_NO_FATAL_FAILURE(Press(enter.key, enter.modifiers));
            EXPECT_FALSE(f.isVisible()) << enter.name << " on OK left the import dialog up";
        }));
        boxes.expect(LocaleText(389), msgbox::IDYES).expect(LocaleText(611).replace(QStringLiteral("%d"), "1"));
        Trigger(main()->ActionDataImport);
        EXPECT_EQ(list().RowCount(), ++logs);
    }
}

// Data > Import: Tab to Cancel and Enter closes the dialog with nothing imported.
TEST_P(ButtonEnterJourneys, EnterOnTheImportsCancelCancels) {
    boxes.expectDialog(OnDialog<TImpForm>([](TImpForm& f) {
        ASSERT_NO_FATAL_FAILURE(TabTo(f.CancelButton));
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
        EXPECT_FALSE(f.isVisible()) << "Enter on Cancel left the import dialog up";
        EXPECT_EQ(f.result(), dialogs::mrCancel);
    }));
    Trigger(main()->ActionDataImport);
    EXPECT_EQ(list().RowCount(), book::kDives);
}

// Preferences > General, Modify: the chooser with another folder in use, Tab to Cancel and
// Enter: the chooser closes and the log-folder field keeps its folder. OK, the chooser's
// default, stays what Enter presses in its folder list's stead.
TEST_P(ButtonEnterJourneys, EnterOnTheChoosersCancelKeepsTheFolder) {
    std::string opened = logDir();
    while (opened.size() > 1 && opened.back() == '/') opened.pop_back();
    fs::create_directories(opened + "/Archive");
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        const QString before = f.LogDir->text();
        Click(f.btn_DirRef);
        EXPECT_EQ(f.LogDir->text(), before);
        Click(f.btn_Cancel);
    }));
    boxes.expectDialog(OnDialog<TDirSelectForm>([&](TDirSelectForm& chooser) {
        // The chooser puts the keyboard in its folder list once it is active.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == chooser.DirectoryListBox; }))
            << "the keyboard is in " << Named(QApplication::focusWidget());
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Down));
        ASSERT_EQ(chooser.DirectoryListBox->Directory(), opened + "/Archive");
        ASSERT_NO_FATAL_FAILURE(TabTo(chooser.CancelButton));
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
        EXPECT_FALSE(chooser.isVisible()) << "Enter on Cancel left the chooser up";
        EXPECT_EQ(chooser.result(), dialogs::mrCancel);
    }));
    Trigger(main()->ActionConfigMain);
}

// Data > Delete user: Enter on Delete takes the user off the list and leaves the dialog up;
// Enter on Cancel closes it with the register as it was. Enter in the list presses OK, the
// dialog's default, as before: the register loses the user deleted.
TEST_P(ButtonEnterJourneys, TheRegisterOfUsersTakesEnterOnItsButtons) {
    const std::string two = "[Config]\r\nCount=2\r\n[List]\r\n12345678=Mika\r\n9abcdef0=Aino\r\n";
    writeFile(recongFile(), two);
    const auto deleteFirst = [](TFormRecongDel& f) {
        ASSERT_EQ(f.LbxRecongName->count(), 2);
        ClickListRow(f.LbxRecongName, 0);
        ASSERT_NO_FATAL_FAILURE(TabTo(f.BtnDel));
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
        ASSERT_TRUE(f.isVisible()) << "Enter on Delete closed the dialog";
        ASSERT_EQ(f.LbxRecongName->count(), 1);
        EXPECT_EQ(f.LbxRecongName->item(0)->text(), "Aino");
    };
    boxes.expectDialog(OnDialog<TFormRecongDel>([&](TFormRecongDel& f) {
        ASSERT_NO_FATAL_FAILURE(deleteFirst(f));
        ASSERT_NO_FATAL_FAILURE(TabTo(f.BtnCancel));
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
        EXPECT_FALSE(f.isVisible()) << "Enter on Cancel left the dialog up";
    }));
    Trigger(main()->ActionDataUserDelete);
    EXPECT_EQ(readFile(recongFile()), two);

    boxes.expectDialog(OnDialog<TFormRecongDel>([&](TFormRecongDel& f) {
        ASSERT_NO_FATAL_FAILURE(deleteFirst(f));
        ClickListRow(f.LbxRecongName, 0);
        ASSERT_EQ(QApplication::focusWidget(), f.LbxRecongName);
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
        EXPECT_FALSE(f.isVisible()) << "Enter in the list left the dialog up";
    }));
    Trigger(main()->ActionDataUserDelete);
    const std::string left = readFile(recongFile());
    EXPECT_EQ(left.find("Mika"), std::string::npos) << left;
    EXPECT_NE(left.find("Aino"), std::string::npos) << left;
}

// Data > Change user: in the transfer dialog Enter on Start reads the watch; in the user's
// dialog a name typed and Enter in its box stores it, as OK does.
TEST_P(ButtonEnterJourneys, TheTransferTakesEnterOnStartAndTheNameBoxKeepsItsEnter) {
    writeFile(recongFile(), "[Config]\r\nCount=1\r\n[List]\r\n12345678=Mika\r\n");
    ObexTestServer server({{"/watch/devinfo.bin", testsupport::watchfiles::devInfo("K384X", kWatchId)}});
    ASSERT_GT(server.port(), 0);
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", server.port()});
    boxes.expectDialog(OnDialog<TFormProfRecv>([](TFormProfRecv& f) {
        ASSERT_NO_FATAL_FAILURE(TabTo(f.BtnStart));
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    }));
    boxes.expectDialog(OnDialog<TFormRecongAdd>([](TFormRecongAdd& f) {
        EXPECT_EQ(f.EdtRecongName->text(), "Mika");
        TypeInto(f.EdtRecongName, "Aino");
        ASSERT_EQ(QApplication::focusWidget(), f.EdtRecongName);
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
        EXPECT_FALSE(f.isVisible()) << "Enter in the name box left the dialog up";
    }));
    Trigger(main()->ActionDataUserChange);
    const std::string recong = readFile(recongFile());
    EXPECT_NE(recong.find("12345678=Aino"), std::string::npos) << recong;
}

// The graph window is no dialog: its Enter stays its Main button's, also while the keyboard
// stands on the first picture button, where the window opens.
TEST_P(ButtonEnterJourneys, TheGraphWindowsEnterStaysItsMainButtons) {
    ClickLogs({1});
    Trigger(main()->ActionViewGraphToggle);
    TGraphForm& g = *program->Graph();
    ASSERT_TRUE(g.isVisible());
    // The desktop gives the new window the keyboard (without a window manager, the journey).
    g.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g)) << "the graph window never got the keyboard";
    ASSERT_EQ(QApplication::focusWidget(), g.btn_SetFirst);
    ASSERT_NO_FATAL_FAILURE(Click(g.btn_Forward));
    const QString cursor = g.CurPosPanel->text();
    ASSERT_NO_FATAL_FAILURE(TabTo(g.btn_Close));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    EXPECT_TRUE(QTest::qWaitFor([this] { return main()->isActiveWindow(); })) << "Enter did not bring the main window forward";
    EXPECT_TRUE(g.isVisible()) << "Enter on End ended the graph";
    EXPECT_EQ(g.CurPosPanel->text(), cursor);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ButtonEnterJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
