/*
 * Tests the service that shows Windows-style message boxes and modal dialogs through Qt. MB_ flags
 * map to a list of buttons and a default. A scripted handler (BoxScript) answers boxes, dialogs
 * and file choices in the user's place, and an unscripted box or dialog fails the test without
 * blocking. Tests of the real QMessageBox save handler(), clear it with setHandler({}) and restore
 * it afterwards. Because show() blocks in the box's modal loop, a QTimer polls for the active
 * modal widget and inspects and answers the box from inside that loop.
 */
#include "platform/sys/gui/MessageBoxService.h"
#include "support/BoxScript.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <string>
#include <vector>

using namespace msgbox;

TEST(MessageBoxService, ButtonsAndDefaultsFollowWindowsFlags) {
    EXPECT_EQ(buttonsOf(MB_YESNOCANCEL), (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    // An icon flag such as MB_ICONHAND adds no button.
    EXPECT_EQ(buttonsOf(MB_OK | MB_ICONHAND), (std::vector<int>{IDOK}));
    EXPECT_EQ(defaultButtonOf(MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(defaultButtonOf(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    // MB_DEFBUTTON3 on a box with one button falls back to that button, IDOK.
    EXPECT_EQ(defaultButtonOf(MB_OK | MB_DEFBUTTON3), IDOK);
}

TEST(MessageBoxService, ScriptedBoxGetsItsAnswer) {
    testsupport::BoxScript script;
    // "disk space" is found within the box text "Not enough disk space", so this box gets IDNO and
    // is recorded with its caption.
    script.expect("disk space", IDNO);
    EXPECT_EQ(show("Not enough disk space", "Morvane", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, "Morvane");
}

TEST(MessageBoxService, UnexpectedBoxFailsTheTestAndDoesNotBlock) {
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = show("surprise", "Morvane", MB_YESNO), "Unexpected message box");
    // The unscripted MB_YESNO box still returns at once, with IDNO.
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
    // The flag outlives this test unless cleared here.
    setSessionEnded(false);
    EXPECT_TRUE(script.shown().empty());
}

TEST(DialogService, ScriptedDialogReturnsTheHandlersResult) {
    testsupport::BoxScript script;
    QDialog d;
    // One queued handler answers the first exec(); the second exec() finds none and adds a
    // nonfatal failure.
    script.expectDialog([](QDialog&) { return dialogs::mrOk; });
    EXPECT_EQ(dialogs::exec(d), dialogs::mrOk);
    EXPECT_NONFATAL_FAILURE(dialogs::exec(d), "Unexpected modal dialog");
    script.expectFile("/tmp/x.nxe");
    EXPECT_EQ(dialogs::getOpenFileName(nullptr, "Open", "", "*.nxe"), "/tmp/x.nxe");
}

TEST(MessageBoxService, TheRealBoxOffersThePlatformsStandardButtons) {
    // Keep the scripted handler to restore at the end; with none set, show() builds a real
    // QMessageBox.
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
        // Polling every 5 ms runs inside the box's modal loop, since show() does not return until
        // the box closes.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Stopped before the checks and the click, so no further timeout runs against the same
            // box.
            watch.stop();
            seen = true;
            // Standard buttons: their texts are the platform's, translated by Qt's own catalogues.
            for (QMessageBox::StandardButton b : c.buttons) EXPECT_NE(box->button(b), nullptr) << c.flags;
            // Besides each expected button being present, no extra button may be shown.
            EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.buttons.size())) << c.flags;
            EXPECT_EQ(box->defaultButton(), box->button(c.byDefault)) << c.flags;
            // If the button is missing, reject() still ends the loop, so the test fails instead of
            // hanging.
            if (QAbstractButton* b = box->button(c.pressed)) b->click();
            else box->reject();
        });
        watch.start();
        // For example, MB_OKCANCEL | MB_DEFBUTTON2 defaults to Cancel, and pressing Ok yields
        // IDOK.
        EXPECT_EQ(show("Go on?", "Morvane", c.flags), c.answer) << c.flags;
        EXPECT_TRUE(seen) << c.flags;
    }
    setHandler(script);
}

// The window a box belongs to: the caller's window, or the active one when the caller names
// none or names a window that is not on screen (a form not shown yet); a disabled window still
// owns its box.
TEST(MessageBoxService, TheBoxBelongsToTheCallersWindowOrTheActiveOne) {
    // hidden is never shown, so it is a window not on screen.
    QWidget active, caller, hidden;
    auto* control = new QPushButton("x", &caller);
    active.setWindowTitle("active");
    caller.setWindowTitle("caller");
    active.show();
    caller.show();
    active.activateWindow();
    // The fallback cases expect this window as owner, so it must be the active one first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
    const struct {
        const char* name;
        QWidget* parent;
        bool disabled;
        QWidget* owner;
    } cases[] = {
        {"the caller's window", &caller, false, &caller},
        {"a control's window", control, false, &caller},
        {"a disabled window", &caller, true, &caller},
        {"a window not on screen", &hidden, false, &active},
        {"no window", nullptr, false, &active},
    };
    for (const auto& c : cases) {
        // caller is re-enabled for each case after the disabled one.
        caller.setEnabled(!c.disabled);
        // A fresh script per case, so shown() holds only this case's box.
        testsupport::BoxScript script;
        script.expect("Go on?");
        show("Go on?", "Morvane", MB_OK, c.parent);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].owner, c.owner) << c.name;
    }
}

// The main window under the working window is disabled: its box still stands centred over it,
// not over the screen's corner or centre, and takes the user's answer.
TEST(MessageBoxService, TheRealBoxStandsOverItsOwnerAndIsAnsweredWhenTheOwnerIsDisabled) {
    const Handler script = handler();
    setHandler({});
    QWidget owner;
    // Placed away from the screen's corner and centre, so a box centred on either would fail the
    // 2-pixel check.
    owner.setGeometry(40, 60, 300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    for (const bool disabled : {false, true}) {
        owner.setEnabled(!disabled);
        bool seen = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            watch.stop();
            seen = true;
            // Distance between the box's centre and its owner's, allowed at most 2 pixels summed
            // over both axes.
            const QPoint offCentre = box->geometry().center() - owner.geometry().center();
            EXPECT_LE(offCentre.manhattanLength(), 2)
                << "disabled " << disabled << ": the box stands " << offCentre.x() << "," << offCentre.y()
                << " off its owner's centre";
            EXPECT_TRUE(box->isEnabled()) << "disabled " << disabled;
            if (QAbstractButton* no = box->button(QMessageBox::No)) {
                EXPECT_TRUE(no->isEnabled());
                // A mouse click, not click(), so the box must take real input while its owner is
                // disabled.
                QTest::mouseClick(no, Qt::LeftButton);
            }
            // If the click did not close the box, reject() lets show() return.
            if (box->isVisible()) box->reject();
        });
        watch.start();
        EXPECT_EQ(show("Yes to do force?", "Morvane", MB_YESNO, &owner), IDNO) << "disabled " << disabled;
        EXPECT_TRUE(seen);
    }
    setHandler(script);
}

// A form with an exec() of its own, as the log editor and the list dialogs have.
class OwnExecDialog : public QDialog {
public:
    // Counts calls; with refuse set it returns Rejected without QDialog::exec(), so no event loop
    // starts.
    int exec() override {
        ++execCalls;
        return refuse ? int(QDialog::Rejected) : QDialog::exec();
    }
    int execCalls = 0;
    bool refuse = false; // a form that ends before its loop starts
};

// The handler runs inside the dialog's own exec() and event loop, while the dialog stands; its
// result ends the dialog, whether it left the dialog standing or a click of it closed it.
TEST(DialogService, ScriptedDialogRunsItsOwnExecAndActsFromInsideItsLoop) {
    struct Case {
        const char* name;
        bool clickOk;   // the handler clicks a button that accepts
        int answer;     // what the handler returns
    };
    const Case cases[] = {
        {"left standing, OK", false, dialogs::mrOk},
        {"left standing, Yes", false, dialogs::mrYes},
        {"closed by its button", true, dialogs::mrOk},
        {"closed by its button, then Cancel", true, dialogs::mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::BoxScript script;
        OwnExecDialog d;
        auto* ok = new QPushButton("OK", &d);
        QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
        int accepted = 0, finished = 0;
        QObject::connect(&d, &QDialog::accepted, [&] { ++accepted; });
        QObject::connect(&d, &QDialog::finished, [&] { ++finished; });
        // The handler sees a deeper loop level than this only if it runs inside the dialog's own
        // loop.
        const int outerLoops = QThread::currentThread()->loopLevel();
        bool standing = false, inLoop = false;
        script.expectDialog([&](QDialog& shown) {
            standing = shown.isVisible() && shown.isModal();
            inLoop = QThread::currentThread()->loopLevel() > outerLoops;
            // The click calls accept() and closes the dialog before the handler returns; the
            // handler's answer must still become the result.
            if (c.clickOk) ok->click();
            return c.answer;
        });
        EXPECT_EQ(dialogs::exec(d), c.answer);
        EXPECT_EQ(d.execCalls, 1);
        EXPECT_TRUE(standing);
        EXPECT_TRUE(inLoop);
        EXPECT_FALSE(d.isVisible());
        // For example, after the OK click set the dialog accepted, an answer of mrCancel still
        // ends as result() mrCancel.
        EXPECT_EQ(d.result(), c.answer);
        // The dialog finishes once even when both the click and the handler's answer end it.
        EXPECT_EQ(finished, 1);
        // accepted fires once from the click, or when the answer is mrOk; mrYes or mrCancel
        // without a click emit none.
        EXPECT_EQ(accepted, c.clickOk || c.answer == dialogs::mrOk ? 1 : 0);
    }
}

TEST(DialogService, ADialogOpenedFromAHandlerGetsTheNextHandlerInsideItsOwnLoop) {
    testsupport::BoxScript script;
    QDialog outer, inner;
    std::vector<std::string> order;
    script.expectDialog([&](QDialog& d) {
        order.push_back("outer");
        EXPECT_EQ(&d, &outer);
        // The nested exec() takes the next queued handler, inside the inner dialog's own loop.
        EXPECT_EQ(dialogs::exec(inner), dialogs::mrNo);
        EXPECT_TRUE(outer.isVisible()) << "the outer dialog stands while the inner one runs";
        return dialogs::mrOk;
    });
    script.expectDialog([&](QDialog& d) {
        order.push_back("inner");
        EXPECT_EQ(&d, &inner);
        return dialogs::mrNo;
    });
    EXPECT_EQ(dialogs::exec(outer), dialogs::mrOk);
    // The inner handler runs during the outer one, after it has started.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner"}));
}

TEST(DialogService, AFormThatEndsBeforeItsLoopNeverReachesTheHandler) {
    OwnExecDialog d;
    d.refuse = true;
    int calls = 0;
    // A counting handler set directly, without a BoxScript to remove it.
    dialogs::setModalHandler([&](QDialog&) {
        ++calls;
        return dialogs::mrOk;
    });
    EXPECT_EQ(dialogs::exec(d), int(QDialog::Rejected));
    // Any handler call left queued would run here and raise the count.
    QCoreApplication::processEvents(); // a handler left waiting would run now
    // Strict boxes replace the counting handler before the checks, so later tests do not inherit
    // it.
    testsupport::installStrictBoxes();
    EXPECT_EQ(d.execCalls, 1);
    EXPECT_EQ(calls, 0);
}
