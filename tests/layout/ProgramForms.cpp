#include "layout/ProgramForms.h"

#include "morvane/mainwindow/MainUnit.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace layouttest {

void ProgramForms::Open(const std::string& language, bool settle) {
    language_ = std::make_unique<Language>(language);
    probe_ = std::make_unique<FormProbe>(language);
    script_ = std::make_unique<testsupport::BoxScript>();
    withHelpFolder();
    MakeLayoutBook(logDir());
    ASSERT_TRUE(start());
    if (settle) Settle();
}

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

void ProgramForms::Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    idle();
}

void ProgramForms::ShowLog(int logId) {
    for (int i = 0; i < list().RowCount(); ++i)
        if (list().Row(i)->Data.logId == logId) {
            main()->SelectOnlyRow(list().Row(i));
            list().setCurrentItem(list().Row(i));
            Settle();
            return;
        }
    ADD_FAILURE() << "no row for log " << logId;
}

void ProgramForms::SelectLogs(std::initializer_list<int> logIds) {
    list().clearSelection();
    bool first = true;
    for (int id : logIds)
        for (int i = 0; i < list().RowCount(); ++i)
            if (list().Row(i)->Data.logId == id) {
                if (first) list().setCurrentItem(list().Row(i));
                list().Row(i)->setSelected(true);
                first = false;
            }
    Settle();
}

void ProgramForms::OnDialog(QAction* action, const std::function<int(QDialog&)>& fn) {
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    script_->expectDialog(fn);
    action->trigger();
    Settle(30);
}

int ProgramForms::InspectAndCancel(QDialog& d, const QString& name, QSize size, const layoutcheck::Options& options) {
    probe_->Inspect(d, name, size, options);
    d.hide();
    return dialogs::mrCancel;
}

} // namespace layouttest
