/*
 * Drives the running program the way a user does. `Open` creates the language, the layout probe
 * and the dialog script, writes the layout log book into the log folder and starts the program.
 * The other helpers click rows, pick a trip or trigger actions, and then let timers and idle jobs
 * run out through `Settle`. Modal dialogs are handled through the script: `OnDialog` queues the
 * handler and only then triggers the action. `TearDown` hides the graph window before the base
 * teardown, drops the script, and fails the test if the probe inspected no window.
 */
#include "layout/ProgramForms.h"

#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace layouttest {

// The steps run in order: the language and probe exist before `start()`, and the book is written
// into `logDir()` before the program is started on it. A failed start returns from `Open` only,
// and the settling is then skipped.
void ProgramForms::Open(const std::string& language, bool settle) {
    language_ = std::make_unique<Language>(language);
    probe_ = std::make_unique<FormProbe>(language);
    script_ = std::make_unique<testsupport::BoxScript>();
    withHelpFolder();
    MakeLayoutBook(logDir());
    ASSERT_TRUE(start());
    if (settle) Settle();
}

// The graph window is hidden while the program still exists. The probe check runs only if `Open`
// made a probe, so a test that never opened the program is not blamed for inspecting nothing.
void ProgramForms::TearDown() {
    if (program && program->Graph()) program->Graph()->hide();
    MainWindowTest::TearDown();
    script_.reset();
    if (probe_) {
        EXPECT_GE(probe_->Count(), 1) << "no window was inspected";
    }
    probe_.reset();
    language_.reset();
}

// Pumps events in slices of up to 10 ms until `ms` have passed, then runs `idle()` once more. With
// the default of 120 this is about twelve slices.
void ProgramForms::Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    idle();
}

void ProgramForms::clickRow(int logId, Qt::KeyboardModifiers modifiers) {
    // A negative row means the log is not in the list; the assertion then returns from this helper
    // before any click.
    const int row = rowOf(logId);
    ASSERT_GE(row, 0) << "no row for log " << logId;
    TLogListItem* item = list().Row(row);
    list().scrollToItem(item);
    // The row's rectangle spans every column; the click lands in its visible part.
    const QRect r = list().visualItemRect(item);
    // The x is 20 pixels into the row but never past the middle of the viewport, so a narrow list
    // still gets the click; for example, a row starting at 0 in a 30-wide viewport is clicked at
    // min(20, 15) = 15. The y is the row's centre.
    const QPoint at(std::min(r.left() + 20, list().viewport()->width() / 2), r.center().y());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, at);
}

void ProgramForms::ShowLog(int logId) {
    clickRow(logId, Qt::NoModifier);
    Settle();
}

void ProgramForms::SelectLogs(std::initializer_list<int> logIds) {
    // Clicked from the last to the first, the others with Ctrl: the first is clicked last and
    // keeps the focus frame.
    const std::vector<int> ids(logIds);
    // For {3, 7, 9}: 9 is clicked plainly, which replaces the selection, then 7 and 3 are clicked
    // with Ctrl, so 3 is clicked last.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        clickRow(*it, it == ids.rbegin() ? Qt::NoModifier : Qt::ControlModifier);
    Settle();
}

void ProgramForms::ChooseTrip(int index) {
    QComboBox* box = main()->TravelSelectCombo;
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << "the trip box is not on screen";
    ASSERT_LT(index, box->count());
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* rows = box->view();
    ASSERT_TRUE(QTest::qWaitFor([rows] { return rows->isVisible(); })) << "the trip box did not open";
    // Moves one arrow key at a time from the current row toward `index`; from row 0 to index 2
    // this is Down twice, and from 3 to 1 Up twice.
    for (int at = rows->currentIndex().row(); at != index; at += at < index ? 1 : -1)
        QTest::keyClick(rows, at < index ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(rows, Qt::Key_Return);
    // The program decides after its pause; then the trip panel stands in the log panel's place.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        idle();
        return !main()->TravelDecideTimer->isActive() && main()->TravelInfoPanel->isVisible();
    })) << "the trip display did not come";
    Settle();
}

void ProgramForms::OnDialog(QAction* action, const std::function<int(QDialog&)>& fn) {
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    // The handler is queued before the trigger, because the modal dialog appears while the action
    // runs.
    script_->expectDialog(fn);
    action->trigger();
    Settle(30);
}

int ProgramForms::InspectAndCancel(QDialog& d, const QString& name, QSize size, const layoutcheck::Options& options) {
    // The dialog is inspected while still open; the result is `mrCancel` whatever the probe found,
    // and a dialog that ignores Escape is reported by name.
    probe_->Inspect(d, name, size, options);
    // The user leaves the window with Escape.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.isVisible(); })) << name.toStdString() << " stayed after Escape";
    return dialogs::mrCancel;
}

} // namespace layouttest
