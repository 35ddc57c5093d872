#include "morvane/mainwindow/WorkingUnit.h"

#include "common/Localestring.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int kMsgWorking = 601; // "Working.."
constexpr int kMsgWait = 602;    // "Wait for a moment"

QPointer<QWidget> disableIfEnabled(QWidget* w) {
    if (!w || !w->isEnabled()) return nullptr;
    w->setEnabled(false);
    return w;
}

} // namespace

TWorkingForm::TWorkingForm(QWidget* owner)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(224, 57);
    QFont f = font();
    if (MainForm) MainForm->SetLanguageFont(f);
    setFont(f);
    setWindowTitle(LocaleText(kMsgWorking));

    lbl_working = new QLabel(LocaleText(kMsgWait), this);
    lbl_working->setGeometry(8, 42, 209, 13);
    lbl_Info = new QLabel(this);
    lbl_Info->setGeometry(8, 28, 209, 13);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(8, 8, 209, 16);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    if (owner) {
        const QRect g = owner->frameGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
    }

    disabledConfig_ = disableIfEnabled(ConfigForm);
    disabledGraph_ = disableIfEnabled(GraphForm);
    disabledMain_ = disableIfEnabled(MainForm);
}

TWorkingForm::~TWorkingForm() {
    if (disabledConfig_) disabledConfig_->setEnabled(true);
    if (disabledGraph_) disabledGraph_->setEnabled(true);
    if (disabledMain_) disabledMain_->setEnabled(true);
}
