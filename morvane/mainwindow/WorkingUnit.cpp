#include "morvane/mainwindow/WorkingUnit.h"

#include "common/Localestring.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int kMsgWorking = 601; // "Working.."
constexpr int kMsgWait = 602;    // "Wait for a moment"

QPointer<QWidget> disableIfEnabled(QWidget* w, QPointer<QWidget>& focus) {
    if (!w || !w->isEnabled()) return nullptr;
    focus = w->focusWidget();
    w->setEnabled(false);
    return w;
}

void enableAgain(QWidget* w, QWidget* focus) {
    if (!w) return;
    w->setEnabled(true);
    // Only a control that can still take the keys gets them back; one the operation hid or
    // disabled leaves the window as it is.
    if (focus && focus->window() == w && focus->isEnabled() && focus->isVisible() &&
        focus->focusPolicy() != Qt::NoFocus && !w->focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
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

    activeBefore_ = QApplication::activeWindow();
    disabledConfig_ = disableIfEnabled(ConfigForm, focusConfig_);
    disabledGraph_ = disableIfEnabled(GraphForm, focusGraph_);
    disabledMain_ = disableIfEnabled(MainForm, focusMain_);
}

TWorkingForm::~TWorkingForm() {
    enableAgain(disabledConfig_, focusConfig_);
    enableAgain(disabledGraph_, focusGraph_);
    enableAgain(disabledMain_, focusMain_);
    // A window system that made this window the active one, though it asks not to be, leaves no
    // window active when it goes: the window the user worked in takes the keys again.
    if (tookActivation_ && activeBefore_ && activeBefore_->isVisible() && activeBefore_->isEnabled() &&
        (!QApplication::activeWindow() || QApplication::activeWindow() == this))
        activeBefore_->activateWindow();
}

void TWorkingForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) tookActivation_ = true;
    QWidget::changeEvent(event);
}
