#pragma once
// The program as the user meets it; the one harness of every whole-program test. Each journey
// starts from folders holding a log book with dive folders and profiles (the common book below,
// or one the journey makes), starts the program as its entry does, acts as the user acts (a
// menu or tool-bar action, a click, the keys), looks at what the user would see, and ends the
// program as the user does: the main window's close, after which the event loop must end, no
// window may stay on screen and the single-instance lock must be free for the next start.
//
// Only what lies outside the machine is answered by stand-ins: boxes and file dialogs (the
// box script), the browser (the shell seam), the watch and the printer. Modal dialogs are the
// real ones: run in their own modal loop, looked at and worked through their own controls.
#include "platform/db/Table.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DatePicker.h"
#include "support/BoxScript.h"
#include "support/DesktopLanguage.h"
#include "support/TypeText.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QListWidget;
class QTabWidget;
class QWidget;
class TDirectoryListBox;
namespace exchange {
class TExchangeExport;
}

namespace journeys {

// The book every journey starts from (see JourneyBook.cpp).
namespace book {
inline constexpr int kDives = 10;
inline constexpr int kTrips = 2;
// Dives 1..8 came from a watch and have profiles (8 in feet, the others in metres); 3 and 4
// belong to trip 1; 9 was entered by hand and carries dive-error flags; 10 is a skin dive.
// Dive 1 has an album of two pictures. Every dive was made in "Palau", each at its own site.
inline constexpr int kTripWithLogs = 1;
inline constexpr int kErrorDive = 9;
inline constexpr int kSkinDive = 10;
inline constexpr int kAlbumDive = 1;
inline constexpr int kAlbumItems = 2;
// Depth rows of one profile (every 5 s for 6 minutes) and its temperature rows.
inline constexpr int kDepthPoints = 73;
inline constexpr int kWaterPoints = 1;
std::vector<testsupport::DiveRow> Dives();
// The dive site of a log: "Wall A" for the first.
std::string SiteOf(int logId);
// Writes the book into the log folder: tables, dive folders with profiles, the album.
void Make(const std::string& logDir);
// Another installation: makes the book in `otherBookDir` and lets `write` export from it into
// `target`, an exchange folder for the journey to import. Returns what `write` returns.
int ExportFromAnotherBook(const std::string& otherBookDir, const std::string& target,
                          const std::function<int(exchange::TExchangeExport&)>& write);
} // namespace book

// A desktop: its language decides the catalogue and the ANSI code page (1252 or 932).
using testsupport::Desktop;
using testsupport::kEnglish;
using testsupport::kJapanese;

// The program on the journey's folders, before its start: the user's home lies in the folders,
// the desktop opens pages through the stand-in browser, and boxes are scripted. A journey with a
// book of its own makes it in logDir() and then calls start(); Journey starts from the common one.
class Program : public testsupport::MainWindowTest {
protected:
    void SetUp() override;
    // A journey that left the program running ends it as the user does; then the room of the
    // dialogs it showed is judged, and the desktop is put back.
    void TearDown() override;

    // Before start(): the desktop the program runs on, until the journey ends. A Journey's
    // fixture calls it in its SetUp before Journey::SetUp(), which starts the program.
    void OnDesktop(const Desktop& d);

    // ---- the user's acts ----
    // An action as the user reaches it: it is enabled and sits in a menu of the menu bar or on
    // the tool bar; then it is triggered.
    void Trigger(QAction* action);
    // The tool-bar button of an action, clicked with the mouse.
    void ClickToolButton(QAction* action);
    // Clicks on the list rows of these logs: the first plainly, the others with Ctrl.
    void ClickLogs(std::initializer_list<int> ids);
    // A click with Ctrl on the list row of a log: a selected row is deselected.
    void CtrlClickLog(int id);
    // Only this log selected, by a plain click on its row.
    void selectOnly(int logId) { ClickLogs({logId}); }
    // The trip display of a trip, reached through View > Select Trip Summary: the user clicks
    // the trip's row in the chooser and OK.
    void ShowTrip(int tripId);
    // The next search dialog is answered as the user fills it for the dive numbers `from` to
    // `to`: both typed, then OK. The caller opens it, from the menu or the tool bar.
    void ExpectSearchOfDiveNos(const char* from, const char* to);
    // Lets the program run until it is idle, as it does between the user's acts.
    void Settle();

    // Ends the program as the user does (the main window's close box, or `userAct`) inside the
    // program's event loop, and checks that the process would end: the loop ends, no window
    // stays on screen, and the next start is not refused.
    void CloseProgram(std::function<void()> userAct = {});

    // ---- what the user sees ----
    // The trip display shown: the trip box stands on the trip (its date and title) and the trip
    // panel is on screen instead of the log panel.
    void ExpectTripShown(int tripId);
    // The display of all logs shown: the trip box stands on its head entry, which offers the
    // trips, and the log panel is on screen instead of the trip panel.
    void ExpectLogsShown();
    // The log of the row the list highlights as the current one: the row with the focus, drawn
    // selected and inside the list's visible part; 0 when no row is.
    int HighlightedLog() const;
    // The album items the album view shows (0 when the list is shown instead).
    int AlbumItemsShown() const;
    // The top-level windows on screen (the main window included).
    static std::vector<QWidget*> VisibleWindows();
    // Files in a folder (names only, sorted).
    static std::vector<std::string> FilesIn(const std::string& folder);

    // The user's home (documents folder, desktop settings) lies in the journey's folders.
    std::string home() const { return folders.root() + "/home"; }

    // Every box and file dialog is answered here; an unexpected one fails the journey.
    testsupport::BoxScript boxes;
    // What the desktop was asked to open (the browser's stand-in).
    QStringList opened;

    // The trip display chosen in the tool bar's trip box, as the user picks it: the box opened
    // with a click, the row reached with the arrow keys and Enter; then the program decides
    // after its pause.
    void ChooseTripInBox(int index);
    // Selects every listed log, as the user does: a click on the first row, Shift and a click on
    // the last.
    void SelectAllLogs();

    // A record of "LogNx.db" or "DiaNx.db" as stored.
    db::TRecord Fetch(const char* table, int id);

private:
    void clickRow(int logId, Qt::KeyboardModifiers modifiers);
    QByteArray oldHome_, oldConfigHome_;
    std::optional<testsupport::DesktopLanguage> language_;
};

// The common book (see book::) started as the program's entry starts it.
class Journey : public Program {
protected:
    void SetUp() override;
};

// ---- modal dialogs, worked as the user works them ----

// Shows a dialog as its modal run shows it and lets the event loop run; checks that it is on
// screen and lies on the screen, and notes for the journey's end whether it has the room its
// layout needs.
void ShowModal(QDialog& dialog);
// The dialog's result once the user's clicks closed it; a dialog still standing fails.
int FinishModal(QDialog& dialog);

// An answer for BoxScript::expectDialog: the dialog must be a Form; it is shown, `act` works
// its controls (and normally clicks its OK or Cancel button), and the result is the dialog's.
template <class Form> std::function<int(QDialog&)> OnDialog(std::function<void(Form&)> act) {
    return [act](QDialog& d) -> int {
        auto* form = dynamic_cast<Form*>(&d);
        EXPECT_NE(form, nullptr) << "another dialog came: " << d.metaObject()->className();
        if (!form) return dialogs::mrCancel;
        ShowModal(d);
        act(*form);
        return FinishModal(d);
    };
}

// A click with the mouse on a visible, enabled button; then the program draws and goes idle
// before the user's next act.
void Click(QAbstractButton* button);

// Picks an entry of a drop-down box as the user does: a click opens its list, the arrow keys
// reach the entry and Enter takes it.
void ChooseInBox(QComboBox* box, int index);

// A click with the mouse on a row of a list box.
void ClickListRow(QListWidget* list, int row);

// A click on the tab of a page of a tab box, which brings the page to the front.
void ClickTab(QTabWidget* tabs, QWidget* page);

// Walks a folder list to a folder as the user does: a double click on the deepest listed
// folder on the way, one step at a time, until the list stands in the folder.
void GoToFolder(TDirectoryListBox* folders, const std::string& folder);
// An answer for BoxScript::expectDialog: the folder chooser, walked to `folder` as above and
// confirmed with its OK button.
std::function<int(QDialog&)> ChooseFolder(const std::string& folder);

// Replaces the text of an enabled, editable control by typing, as the keyboard does (an empty
// text deletes it).
void TypeInto(QWidget* control, const QString& text);

// Clicks inside one part (year, month, day) of a date box, where the text shows it on the screen.
void ClickDatePart(TDatePicker* date, dateparts::Part part);
// Clicks inside one part of a date box and types over it.
void TypeDatePart(TDatePicker* date, dateparts::Part part, const QString& text);
// The part of a date box at a place in its format's order (0 the first typed).
dateparts::Part DatePartAt(TDatePicker* date, int index);

// A window handed to a journey is put on screen as exec() puts it, and waited for.
void ShowAsUser(QWidget& window);
// The code-page refusal notice of a window, when it is on screen.
QString NoticeShown(QWidget& window);
void HideNotice(QWidget& window);
// Selects the whole text of a box and types over it, character by character as keys give it.
void TypeOver(QLineEdit* box, const QString& text);
// A click into the year of a date box, wherever the desktop's order puts it, then the year typed.
void TypeYear(TDatePicker* date, const char* year);

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString repeated(const char* utf8, int n) { return u(utf8).repeated(n); }

} // namespace journeys

// The names the editor journeys were written with.
namespace editorpaths {
using journeys::Desktop;
using journeys::kEnglish;
using journeys::kJapanese;
using journeys::repeated;
using journeys::u;
class EditorPathTest : public journeys::Program {
protected:
    void onDesktop(const Desktop& d) { OnDesktop(d); }
    static void showAsUser(QWidget& w) { journeys::ShowAsUser(w); }
    static QString noticeShown(QWidget& window) { return journeys::NoticeShown(window); }
    static void hideNotice(QWidget& window) { journeys::HideNotice(window); }
    static void typeYear(TDatePicker* date, const char* year) { journeys::TypeYear(date, year); }
    static void typeOver(QLineEdit* box, const QString& text) { journeys::TypeOver(box, text); }
    db::TRecord fetch(const char* table, int id) { return Fetch(table, id); }
};
} // namespace editorpaths
