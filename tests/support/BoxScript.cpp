/*
 * Replaces the program's message box, modal dialog and file dialog handlers for tests. The strict
 * handlers fail the test on any box or dialog and answer at once: a box with its escape answer, a
 * dialog with Cancel, a file dialog with an empty name. A BoxScript installs handlers that consume
 * its own queues of expected boxes, dialogs and file names in FIFO order, each kind separately,
 * and records every request it sees. Its destructor reports expectations still queued and
 * reinstalls the strict handlers.
 */
#include "support/BoxScript.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace testsupport {
namespace {

// Picks the answer a box gets when dismissed: Cancel if offered, else No, else OK, else its first
// button.
int escapeOf(unsigned flags) {
    auto b = msgbox::buttonsOf(flags);
    for (int want : {msgbox::IDCANCEL, msgbox::IDNO, msgbox::IDOK})
        for (int x : b)
            if (x == want) return x;
    return b.front();
}

void strictHandlers() {
    // Failing with ADD_FAILURE rather than an assertion lets the code under test go on with a
    // normal answer instead of aborting mid-call.
    msgbox::setHandler([](const msgbox::Request& r) {
        ADD_FAILURE() << "Unexpected message box: [" << r.caption.toStdString() << "] " << r.text.toStdString();
        return escapeOf(r.flags);
    });
    dialogs::setModalHandler([](QDialog& d) {
        ADD_FAILURE() << "Unexpected modal dialog: " << d.metaObject()->className();
        return int(dialogs::mrCancel);
    });
    dialogs::setFileHandler([](const dialogs::FileRequest& r) {
        ADD_FAILURE() << "Unexpected file dialog: " << r.caption.toStdString();
        return QString();
    });
}

// Maps a box answer id to the Qt button that shows it; ids with no case here become OK.
QMessageBox::StandardButton standardButtonOf(int id) {
    switch (id) {
    case msgbox::IDCANCEL: return QMessageBox::Cancel;
    case msgbox::IDABORT: return QMessageBox::Abort;
    case msgbox::IDRETRY: return QMessageBox::Retry;
    case msgbox::IDIGNORE: return QMessageBox::Ignore;
    case msgbox::IDYES: return QMessageBox::Yes;
    case msgbox::IDNO: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// A box over its owner in its own modal run, answered from inside that run by a click on the
// answer's button once the box has the keyboard. Then, as the desktop does when a box closes,
// the window that had the keyboard before gets it back: at once offscreen, when the display
// gives it on a real one.
void answerOnScreen(const msgbox::Request& r, int answer) {
    // A QPointer becomes null if that window is destroyed while the box runs, so the reactivation
    // at the end never touches a deleted widget.
    const QPointer<QWidget> before = QApplication::activeWindow();
    QMessageBox box(r.owner);
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    QPushButton* chosen = nullptr;
    // Buttons are added in the order buttonsOf gives; the one matching the scripted answer is kept
    // for the click.
    for (const int id : msgbox::buttonsOf(r.flags)) {
        QPushButton* b = box.addButton(standardButtonOf(id));
        if (id == answer) chosen = b;
    }
    if (!chosen) {
        ADD_FAILURE() << "The box offers no button for answer " << answer;
        return;
    }
    // The zero-delay timer fires only once exec() below is running its event loop, so the wait,
    // click and check all happen inside the box's own modal run.
    QTimer::singleShot(0, &box, [&box, chosen] {
        EXPECT_TRUE(QTest::qWaitFor([&box] { return QApplication::activeWindow() == &box; }))
            << "the box never had the keyboard";
        QTest::mouseClick(chosen, Qt::LeftButton);
        // A box still visible after the click was not closed by it; reject() ends exec() so the
        // test cannot hang.
        if (box.isVisible()) {
            ADD_FAILURE() << "the click did not answer the box";
            box.reject();
        }
    });
    box.exec();
    if (before) before->activateWindow();
}

} // namespace

void installStrictBoxes() { strictHandlers(); }

BoxScript::BoxScript() {
    // Each request is recorded and the whileShown callback runs before the queue is checked, so
    // both also happen for unexpected boxes.
    msgbox::setHandler([this](const msgbox::Request& r) {
        shown_.push_back(r);
        if (whileShown_) whileShown_();
        if (boxes_.empty()) {
            ADD_FAILURE() << "Unexpected message box: [" << r.caption.toStdString() << "] " << r.text.toStdString();
            return escapeOf(r.flags);
        }
        Box b = boxes_.front();
        boxes_.pop_front();
        // Only containment is checked: an empty textPart matches any box, and a mismatch still
        // pops the expectation and returns its answer.
        EXPECT_TRUE(r.text.contains(b.textPart))
            << "Expected a box with \"" << b.textPart.toStdString() << "\", got \"" << r.text.toStdString() << "\"";
        if (onScreen_) answerOnScreen(r, b.answer);
        return b.answer;
    });
    // Unlike the box and file handlers, this one does not run whileShown or record the dialog.
    dialogs::setModalHandler([this](QDialog& d) {
        if (dialogs_.empty()) {
            ADD_FAILURE() << "Unexpected modal dialog: " << d.metaObject()->className();
            return int(dialogs::mrCancel);
        }
        auto fn = std::move(dialogs_.front());
        dialogs_.pop_front();
        return fn(d);
    });
    dialogs::setFileHandler([this](const dialogs::FileRequest& r) {
        fileRequests_.push_back(r);
        if (whileShown_) whileShown_();
        if (files_.empty()) {
            ADD_FAILURE() << "Unexpected file dialog: " << r.caption.toStdString();
            return QString();
        }
        QString f = files_.front();
        files_.pop_front();
        // As the save dialog does, a name typed without a suffix gets the default one.
        if (!r.defaultSuffix.isEmpty() && !f.isEmpty() && QFileInfo(f).suffix().isEmpty())
            f += QLatin1Char('.') + r.defaultSuffix;
        return f;
    });
}

// Leftover expectations are reported as failures; restoring the strict handlers makes any box
// after this object is gone fail as well.
BoxScript::~BoxScript() {
    for (const Box& b : boxes_) ADD_FAILURE() << "Expected box not shown: " << b.textPart.toStdString();
    if (!dialogs_.empty()) ADD_FAILURE() << dialogs_.size() << " expected dialog(s) not shown";
    if (!files_.empty()) ADD_FAILURE() << files_.size() << " expected file dialog(s) not shown";
    strictHandlers();
}

BoxScript& BoxScript::expect(const QString& textPart, int answer) {
    boxes_.push_back(Box{textPart, answer});
    return *this;
}

BoxScript& BoxScript::expectDialog(std::function<int(QDialog&)> fn) {
    dialogs_.push_back(std::move(fn));
    return *this;
}

BoxScript& BoxScript::expectFile(const QString& path) {
    files_.push_back(path);
    return *this;
}

BoxScript& BoxScript::onScreen() {
    onScreen_ = true;
    return *this;
}

BoxScript& BoxScript::whileShown(std::function<void()> fn) {
    whileShown_ = std::move(fn);
    return *this;
}

} // namespace testsupport
