/*
 * A small wait dialog that keeps the window painting while blocking work runs on the GUI thread:
 * each update call pumps pending events before it returns. Callers set the message and an optional
 * 0-100 bar. A batch copy instead feeds BatchCopyProgress, whose first call saves the bar's state,
 * enlarges the window for a Cancel button and switches the bar to 1000 steps; EndBatchCopy puts
 * all of that back. Cancel, from the button or Escape, only sets a flag, which the next progress
 * call returns to the copier as false.
 */
#include "morvane/transfer/CopyUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "platform/sys/gui/Pump.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
using catalogue::kMsgCancel;
constexpr int kMsgWaitForAMoment = 602;
constexpr int kWidth = 288, kHeight = 111;
// The bar's steps while a batch copy runs.
constexpr int kCopySteps = 1000;

// Without an open common-data record the text comes from LocaleText instead, so the dialog can
// still be built.
QString text(int id) { return _QuenCommonData ? _QuenCommonData->GetMessage(id) : LocaleText(id); }
} // namespace

TCopyForm::TCopyForm(QWidget* owner, const QString& caption, const QString& message) : QDialog(owner) {
    setObjectName(QStringLiteral("CopyForm"));
    // No border icons: the window cannot be closed while the work runs.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setCursor(Qt::WaitCursor);
    setFixedSize(kWidth, kHeight);
    // The font is adjusted only when the record is open; otherwise the dialog keeps Qt's default
    // font.
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    setWindowTitle(caption);

    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFixedSize(273, 33);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    MsgLabel = makeLabel("MsgLabel");
    WaitLabel = makeLabel("WaitLabel");
    pbBar = new QProgressBar(this);
    pbBar->setObjectName(QStringLiteral("pbBar"));
    pbBar->setRange(0, 100);
    pbBar->setTextVisible(false);
    pbBar->hide();
    CancelButton = new QPushButton(text(kMsgCancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setCursor(Qt::ArrowCursor);
    // With auto-default off, the button does not become the dialog's default, so pressing Enter
    // does not click Cancel.
    CancelButton->setAutoDefault(false);
    CancelButton->hide();
    // The click only raises a flag; the copy stops when its next BatchCopyProgress call returns
    // false.
    connect(CancelButton, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });

    auto* layout = new QVBoxLayout(this);
    // The labels fill the designed width but for a small margin.
    layout->setContentsMargins(7, 6, 7, 6);
    layout->addWidget(MsgLabel, 0, Qt::AlignHCenter);
    layout->addWidget(WaitLabel, 0, Qt::AlignHCenter);
    layout->addWidget(pbBar);
    layout->addWidget(CancelButton, 0, Qt::AlignHCenter);

    MsgLabel->setText(message);
    WaitLabel->setText(LocaleText(kMsgWaitForAMoment));
}

void TCopyForm::SetMessage(const QString& message) {
    MsgLabel->setText(message);
    pump::pumpMessages();
}

void TCopyForm::SetProgress(int percent) {
    pbBar->show();
    pbBar->setValue(std::clamp(percent, 0, 100));
    pump::pumpMessages();
}

bool TCopyForm::BatchCopyProgress(std::int64_t done, std::int64_t total) {
    // Only the first call of a run sets the window up. The flag is reset here so a cancel from an
    // earlier run does not end this one.
    if (!copying_) {
        copying_ = true;
        cancelRequested_ = false;
        savedMaximum_ = pbBar->maximum();
        savedValue_ = pbBar->value();
        savedVisible_ = !pbBar->isHidden();
        // The window grows by the button's row, so the labels and the bar keep their room.
        setFixedSize(kWidth, kHeight + CancelButton->sizeHint().height() + layout()->spacing());
        CancelButton->show();
        pbBar->setRange(0, kCopySteps);
        pbBar->show();
    }
    // The byte counts are scaled to 1000 steps: 250 of 1000 bytes gives step 250. A zero total
    // shows a full bar.
    const std::int64_t steps = total > 0 ? std::clamp<std::int64_t>(done * kCopySteps / total, 0, kCopySteps) : kCopySteps;
    pbBar->setValue(static_cast<int>(steps));
    // Pumping lets a pending Cancel click run, so it is seen by this same call's return value.
    pump::pumpMessages();
    return !cancelRequested_;
}

void TCopyForm::EndBatchCopy() {
    // Without a preceding progress call, and on a second call, nothing is restored.
    if (!copying_) return;
    copying_ = false;
    CancelButton->hide();
    setFixedSize(kWidth, kHeight);
    pbBar->setRange(0, savedMaximum_);
    pbBar->setValue(savedValue_);
    pbBar->setVisible(savedVisible_);
}

// QDialog::reject is not called, so Escape never closes the window; during a copy it only requests
// a cancel.
void TCopyForm::reject() {
    if (copying_) cancelRequested_ = true;
}
