/*
 * Sets up and tears down the journey fixture, and carries out the user's acts. Program::SetUp
 * points HOME and XDG_CONFIG_HOME into the journey's folders and records every shell open in
 * `opened`; TearDown puts the environment back. User acts are real QTest mouse and key events,
 * each followed by pump::runIdleUntilDone or Settle, so the next act meets an idle program.
 * OnDialog answers build on ShowModal and FinishModal. ShowModal fills the shared tooSmallDialogs
 * list, which TearDown turns into failures. CloseProgram runs the application's event loop under a
 * guard timer until the main window's close ends it.
 */
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/editors/Albunit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/SearchUnit.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "platform/sys/gui/Pump.h"
#include "platform/sys/gui/Shell.h"
#include "support/DateBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace journeys {
namespace {

// Longest a journey waits for the event loop to end after the close; only a loop that never
// ends reaches it.
constexpr int kLoopEndGuardMs = 15000;

// Searches depth-first through the submenus as well, so an action nested several menus deep still
// counts as reachable from a top-level menu.
bool inMenu(const QMenu* menu, const QAction* action) {
    for (QAction* a : menu->actions()) {
        if (a == action) return true;
        if (a->menu() && inMenu(a->menu(), action)) return true;
    }
    return false;
}

// The dialogs of this journey that stood smaller than their layouts need.
std::vector<std::string>& tooSmallDialogs() {
    // A function-local static, so it outlives each fixture; SetUp and TearDown both clear it, so
    // each journey reports only the dialogs it showed itself.
    static std::vector<std::string> names;
    return names;
}

// Looks up the bar's own widget for the action first, then falls back to any child tool button
// whose default action is this one; returns nullptr when the action has no button.
QToolButton* toolButtonOf(QToolBar* bar, QAction* action) {
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action))) return b;
    for (auto* b : bar->findChildren<QToolButton*>())
        if (b->defaultAction() == action) return b;
    return nullptr;
}

} // namespace

void Program::SetUp() {
    tooSmallDialogs().clear();
    oldHome_ = qgetenv("HOME");
    oldConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(home() + "/.config");
    qputenv("HOME", QByteArray::fromStdString(home()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home() + "/.config"));
    withHelpFolder();
    shell::setHandler([this](const QString& program, const QStringList& arguments) {
        opened << (program.isEmpty() ? arguments.value(0) : program + ' ' + arguments.join(' '));
        return true;
    });
    boxes.whileShown([] { pump::runIdleUntilDone(); });
}

// The book must be in logDir() before start(). The main window is expected to be enabled once the
// program settles, which marks the end of start-up.
void Journey::SetUp() {
    Program::SetUp();
    book::Make(logDir());
    ASSERT_TRUE(start());
    Settle();
    ASSERT_TRUE(main()->isEnabled()) << "the start-up did not end";
}

// The program is closed first, so dialogs shown during the close are also judged. The environment
// is restored only after the base TearDown has run.
void Program::TearDown() {
    if (program && main() && main()->isVisible()) CloseProgram();
    for (const std::string& name : tooSmallDialogs()) ADD_FAILURE() << name << " stood smaller than its controls need";
    tooSmallDialogs().clear();
    shell::setHandler({});
    MainWindowTest::TearDown();
    qputenv("HOME", oldHome_);
    if (oldConfigHome_.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfigHome_);
    language_.reset();
    sys::setAnsiCodePage(0);
}

// A second call replaces the earlier desktop; the earlier one is destroyed before the new one is
// built.
void Program::OnDesktop(const Desktop& d) {
    language_.reset();
    language_.emplace(d);
}

// Opens the table afresh on every call, so it reads what is stored now. If the fetch fails, the
// failure is non-fatal and the blank new record is returned.
db::TRecord Program::Fetch(const char* table, int id) {
    db::TTable t(logDir(), table);
    t.Open();
    db::TRecord r = t.NewRecord();
    EXPECT_TRUE(t.FetchRecord("ID", db::TValue{std::int64_t{id}}, r)) << table << " " << id;
    return r;
}

// An ASSERT here returns from this helper only; callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// the journey.
void ChooseInBox(QComboBox* box, int index) {
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << box->objectName().toStdString();
    ASSERT_LT(index, box->count());
    // A box the user may also type into opens from its arrow; any other opens from anywhere.
    QPoint at = box->rect().center();
    // On an editable box the centre lies in the line edit, which would take the click as text
    // input, so the click goes to the arrow's sub-control rectangle instead.
    if (box->isEditable()) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        at = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
    }
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
    QAbstractItemView* rows = box->view();
    ASSERT_TRUE(QTest::qWaitFor([rows] { return rows->isVisible(); })) << "the box did not open";
    // The open list takes the arrow keys to the row and Enter; a click into a list that has
    // just opened is taken as the end of the opening click.
    for (int at = rows->currentIndex().row(); at != index; at += at < index ? 1 : -1)
        QTest::keyClick(rows, at < index ? Qt::Key_Down : Qt::Key_Up);
    // Checks that the key presses reached the row before Enter takes it. Example: current row 1,
    // index 3 gives two Down presses; with no current row (-1) and index 0, one Down press.
    ASSERT_EQ(rows->currentIndex().row(), index);
    QTest::keyClick(rows, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([rows] { return !rows->isVisible(); })) << "the box stayed open";
    EXPECT_EQ(box->currentIndex(), index);
    pump::runIdleUntilDone();
}

// The item is scrolled into view first, so its visual rectangle lies inside the viewport where the
// click lands.
void ClickListRow(QListWidget* list, int row) {
    ASSERT_NE(list, nullptr);
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr) << "row " << row << " is not offered";
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    EXPECT_EQ(list->currentRow(), row);
    pump::runIdleUntilDone();
}

void ClickTab(QTabWidget* tabs, QWidget* page) {
    ASSERT_NE(tabs, nullptr);
    const int index = tabs->indexOf(page);
    // indexOf gives -1 when the page belongs to another tab widget.
    ASSERT_GE(index, 0) << "the page is not in " << tabs->objectName().toStdString();
    QTabBar* bar = tabs->tabBar();
    ASSERT_TRUE(bar->isVisible() && bar->isTabEnabled(index));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    EXPECT_EQ(tabs->currentWidget(), page);
    pump::runIdleUntilDone();
}

void GoToFolder(TDirectoryListBox* folders, const std::string& folder) {
    ASSERT_NE(folders, nullptr);
    ASSERT_TRUE(folders->isVisible() && folders->isEnabled()) << "the folder list is not on screen";
    // Normalises the path and strips trailing slashes, so "/a/b/" and "/a/./b" both become "/a/b";
    // a lone "/" stays as it is.
    std::string target = std::filesystem::path(folder).lexically_normal().string();
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    const auto onTheWay = [&target](const std::string& listed) {
        // A listed folder is on the way when it equals the target or is an ancestor ending at a
        // separator. "/a" is on the way to "/a/b", but "/ab" is not. "/" is special-cased so the
        // prefix is not "//".
        return listed == target || target.rfind(listed == "/" ? listed : listed + '/', 0) == 0;
    };
    // Each step goes up to a shared ancestor or down one folder; the depth bounds the walk.
    for (int step = 0; step < 128 && folders->Directory() != target; ++step) {
        int next = -1;
        std::size_t nextLength = 0;
        for (int row = 0; row < folders->count(); ++row) {
            const std::string listed = folders->item(row)->data(Qt::UserRole).toString().toStdString();
            // Keeps the longest on-the-way entry other than the current folder; with >=, a later
            // row of equal length wins. From "/x/y" towards "/a", the ancestor "/" is picked; from
            // "/" with "/a" listed, "/a" is picked.
            if (listed != folders->Directory() && onTheWay(listed) && listed.size() >= nextLength) {
                next = row;
                nextLength = listed.size();
            }
        }
        ASSERT_GE(next, 0) << "no way from " << folders->Directory() << " to " << target;
        // A double click opens a folder. It comes as the mouse makes it: a click, then the
        // second press the desktop reports as a double click.
        QListWidgetItem* entry = folders->item(next);
        folders->scrollToItem(entry);
        const QPoint at = folders->visualItemRect(entry).center();
        // Reproduces the real event order of a double click: press and release, then a press the
        // desktop reports as a double click, then the final release.
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(folders->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(folders->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        pump::runIdleUntilDone();
    }
    ASSERT_EQ(folders->Directory(), target);
}

// The folder is captured by value, because the answer runs later, when the chooser appears.
std::function<int(QDialog&)> ChooseFolder(const std::string& folder) {
    return OnDialog<TDirSelectForm>([folder](TDirSelectForm& f) {
        GoToFolder(f.DirectoryListBox, folder);
        Click(f.OkButton);
    });
}

// A failure inside ChooseInBox stops here, before Settle waits on the program.
void Program::ChooseTripInBox(int index) {
    ASSERT_NO_FATAL_FAILURE(ChooseInBox(main()->TravelSelectCombo, index));
    Settle();
}

// A plain click on the first row and a Shift click on the last select the whole range.
void Program::SelectAllLogs() {
    ASSERT_GT(list().RowCount(), 0);
    ClickLogs({list().Row(0)->Data.logId});
    clickRow(list().Row(list().RowCount() - 1)->Data.logId, Qt::ShiftModifier);
    Settle();
}

// qWaitFor calls the lambda repeatedly until it returns true or its timeout passes. A program that
// is gone also counts as settled.
void Program::Settle() {
    // Idle passes until the program's own pauses (the list's refresh, the trip box's decision)
    // have run out.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        pump::runIdleUntilDone();
        return !program || !main() || (!main()->LogUpdateTimer->isActive() && !main()->TravelDecideTimer->isActive());
    })) << "the program's timers kept running";
}

// Reachability and enabled state are EXPECTs, so the action is still triggered after a failed
// check and the journey goes on to report later faults too.
void Program::Trigger(QAction* action) {
    ASSERT_NE(action, nullptr);
    bool reachable = toolButtonOf(main()->ToolBar, action) != nullptr;
    for (QAction* top : main()->menuBar()->actions())
        if (top->menu() && inMenu(top->menu(), action)) reachable = true;
    EXPECT_TRUE(reachable) << action->objectName().toStdString() << " is in no menu and not on the tool bar";
    EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString() << " is disabled";
    action->trigger();
    Settle();
}

void Program::ClickToolButton(QAction* action) {
    QToolButton* button = toolButtonOf(main()->ToolBar, action);
    ASSERT_NE(button, nullptr) << action->objectName().toStdString() << " has no tool button";
    Click(button);
    Settle();
}

void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is not on screen";
    EXPECT_TRUE(button->isEnabled()) << button->text().toStdString() << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton);
    // The user's next act comes after the program has drawn and gone idle again.
    pump::runIdleUntilDone();
}

// No Settle here; ClickLogs, CtrlClickLog and SelectAllLogs settle once after all their clicks.
void Program::clickRow(int logId, Qt::KeyboardModifiers modifiers) {
    const int row = rowOf(logId);
    ASSERT_GE(row, 0) << "log " << logId << " is not listed";
    TLogListItem* item = list().Row(row);
    list().scrollToItem(item);
    // The row's rectangle spans every column; the click lands in its visible part.
    const QRect r = list().visualItemRect(item);
    // x lies 20 px inside the row, capped at half the viewport width (a 30 px viewport gives 15),
    // so it never falls in a column scrolled out of sight.
    const QPoint at(std::min(r.left() + 20, list().viewport()->width() / 2), r.center().y());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, at);
}

void Program::ClickLogs(std::initializer_list<int> ids) {
    bool first = true;
    for (const int id : ids) {
        // The plain first click replaces any earlier selection; each Ctrl click then adds its row.
        clickRow(id, first ? Qt::NoModifier : Qt::ControlModifier);
        first = false;
    }
    Settle();
}

void Program::CtrlClickLog(int id) {
    clickRow(id, Qt::ControlModifier);
    Settle();
}

void Program::ShowTrip(int tripId) {
    // The answer is queued before Trigger, so it is ready when the chooser opens. Trip ids start
    // at 1 and rows at 0: trip 1 is row 0.
    boxes.expectDialog(OnDialog<TTravelSelectForm>([tripId](TTravelSelectForm& f) {
        ClickListRow(f.TravelListBox, tripId - 1);
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionTravelSelect);
    ASSERT_NO_FATAL_FAILURE(ExpectTripShown(tripId));
}

void Program::ExpectSearchOfDiveNos(const char* from, const char* to) {
    // Only queues the answer; the dialog opens when the caller triggers the search.
    boxes.expectDialog(OnDialog<TSearchForm>([from, to](TSearchForm& f) {
        TypeInto(f.DiveNoStart, from);
        TypeInto(f.DiveNoEnd, to);
        Click(f.btn_Ok);
    }));
}

void Program::ExpectTripShown(int tripId) {
    const std::string title = Fetch("DiaNx.db", tripId).FieldByName("Title").AsString();
    const QComboBox* box = main()->TravelSelectCombo;
    // Index 0 is the head entry, so a trip needs an index above 0; the trip is identified by its
    // stored title ending the box text after a space.
    ASSERT_GT(box->currentIndex(), 0) << "the trip box shows no trip";
    ASSERT_TRUE(box->currentText().endsWith(' ' + QString::fromStdString(title)))
        << box->currentText().toStdString() << " is not trip " << tripId;
    ASSERT_TRUE(main()->TravelInfoPanel->isVisible()) << "the trip panel is not on screen";
    ASSERT_FALSE(main()->LogInfoPanel->isVisible());
}

void Program::ExpectLogsShown() {
    const QComboBox* box = main()->TravelSelectCombo;
    ASSERT_EQ(box->currentIndex(), 0) << box->currentText().toStdString() << " stands in the trip box";
    // The head entry reads "select a trip" here; in a trip display it leads back to all logs.
    constexpr int kMsgSelectTrip = 221;
    ASSERT_EQ(box->currentText(), LocaleText(kMsgSelectTrip));
    ASSERT_TRUE(main()->LogInfoPanel->isVisible()) << "the log panel is not on screen";
    ASSERT_FALSE(main()->TravelInfoPanel->isVisible());
}

// Returns 0 when there is no current row, when the current row is not selected, or when it is
// scrolled outside the viewport.
int Program::HighlightedLog() const {
    const QModelIndex at = list().currentIndex();
    if (!at.isValid() || !list().selectionModel()->isSelected(at)) return 0;
    QTreeWidgetItem* row = list().topLevelItem(at.row());
    if (!row || !list().viewport()->rect().intersects(list().visualItemRect(row))) return 0;
    return list().Row(at.row())->Data.logId;
}

int Program::AlbumItemsShown() const {
    if (!main()->AlbumPanel->isVisible() || !main()->Album) return 0;
    int shown = 0;
    // Counts the visible panels over all album::MaxItems slots; empty slots have no panel or a
    // hidden one.
    for (int i = 0; i < album::MaxItems; ++i) {
        const QFrame* panel = main()->Album->Clip(i).Panel;
        if (panel && panel->isVisible()) ++shown;
    }
    return shown;
}

// The guard ends a loop that never finishes with exit code 1 and marks the failure. The close is
// queued with a zero-delay single shot, so it runs inside exec(). The guard is stopped before it
// goes out of scope.
void Program::CloseProgram(std::function<void()> userAct) {
    ASSERT_TRUE(program && main());
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        QCoreApplication::exit(1);
    });
    TMainForm* window = main();
    // Captures the window pointer now, so the default act does not depend on main() at the time it
    // runs.
    if (!userAct) userAct = [window] { window->close(); };
    QTimer::singleShot(0, window, userAct);
    guard.start(kLoopEndGuardMs);
    QApplication::exec();
    guard.stop();
    EXPECT_FALSE(guardFired) << "the event loop did not end when the main window closed";
    for (QWidget* w : VisibleWindows())
        ADD_FAILURE() << "still on screen after the close: " << w->metaObject()->className() << " \""
                      << w->windowTitle().toStdString() << '"';
    // The entry's end: the run's objects go and the lock with them.
    program.reset();
    // The new start succeeds only if the reset run has given up the single-instance lock.
    entry::TProgram next;
    EXPECT_TRUE(next.Start()) << "the next start was refused";
}

std::vector<QWidget*> Program::VisibleWindows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)) out.push_back(w);
    return out;
}

std::vector<std::string> Program::FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code swallows a missing or unreadable folder, which yields an empty list.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void ShowModal(QDialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.activateWindow();
    // On a display of its own the window has the keyboard once the display gives it, which the
    // user waits for before typing; offscreen it has it at once.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)) << dialog.metaObject()->className() << " never had the keyboard";
    pump::runIdleUntilDone();
    EXPECT_TRUE(dialog.isVisible()) << dialog.metaObject()->className() << " is not on screen";
    EXPECT_FALSE(dialog.size().isEmpty());
    // Room for what its layout needs; the journey judges it at its end.
    const QSize need = dialog.minimumSizeHint();
    // Either dimension below the layout's hint counts. Only the class name is noted, and TearDown
    // turns it into a failure.
    if (dialog.width() < need.width() || dialog.height() < need.height())
        tooSmallDialogs().push_back(dialog.metaObject()->className());
    if (const QScreen* screen = dialog.screen()) {
        EXPECT_TRUE(screen->availableGeometry().intersects(dialog.frameGeometry()))
            << dialog.metaObject()->className() << " lies off the screen";
    }
}

int FinishModal(QDialog& dialog) {
    // A dialog still open is rejected, so it does not stay on screen; its result then reflects the
    // rejection.
    if (dialog.isVisible()) {
        ADD_FAILURE() << dialog.metaObject()->className() << " still stands after the user's clicks";
        dialog.reject();
    }
    return dialog.result();
}

void TypeInto(QWidget* control, const QString& text) {
    ASSERT_NE(control, nullptr);
    QWidget* target = control;
    // An editable combo box takes keys in its line edit, so the typing goes there.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) target = combo->lineEdit();
    EXPECT_TRUE(target->isEnabled()) << control->objectName().toStdString() << " is disabled";
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        EXPECT_FALSE(edit->isReadOnly()) << control->objectName().toStdString() << " is read-only";
    }
    target->setFocus(Qt::MouseFocusReason);
    // Ctrl+A selects the old text so the typing replaces it; an empty text needs Delete to clear
    // the selection.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
}

void ShowAsUser(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Handles the events queued by the exposure before the journey looks at the window.
    QApplication::processEvents();
}

QString NoticeShown(QWidget& window) {
    auto* notice = window.findChild<QLabel*>(codepage::NoticeName);
    return notice && notice->isVisible() ? notice->text() : QString();
}

void HideNotice(QWidget& window) {
    if (auto* notice = window.findChild<QLabel*>(codepage::NoticeName)) notice->hide();
}

void TypeOver(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    testsupport::typeText(box, text);
}

void TypeYear(TDatePicker* date, const char* year) {
    TypeDatePart(date, dateparts::Part::Year, QString::fromLatin1(year));
}

dateparts::Part DatePartAt(TDatePicker* date, int index) {
    dateparts::Layout layout;
    EXPECT_TRUE(dateparts::ReadFormat(date->displayFormat(), layout)) << date->displayFormat().toStdString();
    // QList::value returns a default-constructed part for an index the format does not have.
    return layout.parts.value(index);
}

void ClickDatePart(TDatePicker* date, dateparts::Part part) {
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->isVisible() && date->isEnabled()) << date->objectName().toStdString();
    ASSERT_TRUE(testsupport::clickDatePart(date, part))
        << "the part is not on the screen: " << date->lineEdit()->text().toStdString();
    EXPECT_EQ(date->currentPart(), part) << date->lineEdit()->text().toStdString();
}

// Typing goes to the picker itself once the click has made the part current.
void TypeDatePart(TDatePicker* date, dateparts::Part part, const QString& text) {
    ClickDatePart(date, part);
    QTest::keyClicks(date, text);
    pump::runIdleUntilDone();
}

} // namespace journeys
