#pragma once
// The program started as its entry starts it, on a log book that gives every window content, in
// the language of the test; helpers that bring a window up the way the user does.
#include "layout/FormProbe.h"
#include "layout/LayoutBook.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace layouttest {

class ProgramForms : public testsupport::MainWindowTest {
public:
    // Starts the program on the layout book in `language` and, unless told otherwise, lets the
    // first idle jobs finish (the splash window stands until then).
    void Open(const std::string& language, bool settle = true);
    void TearDown() override;

    FormProbe& Probe() { return *probe_; }
    TMainForm& Main() const { return *main(); }
    TGraphForm& Graph() const { return *program->Graph(); }
    // Shows the log in the log panel (a click on its row).
    void ShowLog(int logId);
    // Selects these logs in the list by clicks on their rows, the first one focused.
    void SelectLogs(std::initializer_list<int> logIds);
    // Lets timers run out and idle jobs finish.
    void Settle(int ms = 120);
    // The trip display of the trip at `index` of the tool bar's trip box, chosen there with a
    // click, the arrow keys and Enter.
    void ChooseTrip(int index);

    // Triggers `action`; the first modal dialog it shows goes to `fn` (which may click on and
    // answer further dialogs through `script`), then is cancelled unless `fn` says otherwise.
    void OnDialog(QAction* action, const std::function<int(QDialog&)>& fn);
    // Inspects a modal dialog and cancels it.
    int InspectAndCancel(QDialog& d, const QString& name, QSize size = QSize(),
                         const layoutcheck::Options& options = {});

    testsupport::BoxScript& Script() { return *script_; }
    std::string MakeDir(const std::string& name) const { return folders.makeDir(name); }

private:
    void clickRow(int logId, Qt::KeyboardModifiers modifiers);
    std::unique_ptr<Language> language_;
    std::unique_ptr<FormProbe> probe_;
    std::unique_ptr<testsupport::BoxScript> script_;
};

} // namespace layouttest
