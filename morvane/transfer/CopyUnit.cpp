#include "morvane/transfer/CopyUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "platform/sys/gui/Pump.h"

#include <QLabel>
#include <algorithm>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr int kMsgWaitForAMoment = 602;
}

TCopyForm::TCopyForm(QWidget* owner, const QString& caption, const QString& message) : QDialog(owner) {
    setObjectName(QStringLiteral("CopyForm"));
    // No border icons: the window cannot be closed while the work runs.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setCursor(Qt::WaitCursor);
    setFixedSize(288, 111);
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

    auto* layout = new QVBoxLayout(this);
    // The labels fill the designed width but for a small margin.
    layout->setContentsMargins(7, 6, 7, 6);
    layout->addWidget(MsgLabel, 0, Qt::AlignHCenter);
    layout->addWidget(WaitLabel, 0, Qt::AlignHCenter);
    layout->addWidget(pbBar);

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
