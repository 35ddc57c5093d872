/*
 * Builds the metres-or-feet dialog and runs it modally. The constructor takes its font and texts
 * from the catalogue in the program's language. It lays the two labels above a centred row of the
 * two buttons and connects each button to a handler that records its unit and ends the dialog as
 * accepted. AskUnitMode runs a dialog on the stack and reads UnitMode after it closes, so a dialog
 * left by Escape still reports 0.
 */
#include "morvane/graph/ModeChgDlgUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/FormSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMsgCaption = 383; // "Mode selection"
constexpr int kMsgLabel1 = 386;  // "Unit of depth should be meters only or feet only"
constexpr int kMsgLabel2 = 387;  // "Specify measurement unit"
constexpr int kMsgMeter = 284;
constexpr int kMsgFeet = 285;
} // namespace

TModeChgDlg::TModeChgDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ModeChgDlg"));
    QFont f = font();
    // Without an application locale, the user's locale ID chooses the language font.
    ApplyLanguageFont(f, AppLocale ? AppLocale->Lcid : sys::userLocaleId());
    setFont(f);
    setWindowTitle(LocaleText(kMsgCaption));

    Label1 = new QLabel(LocaleText(kMsgLabel1), this);
    Label2 = new QLabel(LocaleText(kMsgLabel2), this);
    MeterButton = new QPushButton(LocaleText(kMsgMeter), this);
    FeetButton = new QPushButton(LocaleText(kMsgFeet), this);
    MeterButton->setObjectName(QStringLiteral("MeterButton"));
    FeetButton->setObjectName(QStringLiteral("FeetButton"));
    // As the default button, Meter is also what Enter picks.
    MeterButton->setDefault(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(Label1);
    column->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MeterButton);
    buttons->addWidget(FeetButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    formsize::FixAtLeast(*this, QSize(354, 115));

    connect(MeterButton, &QPushButton::clicked, this, &TModeChgDlg::MeterButtonClick);
    connect(FeetButton, &QPushButton::clicked, this, &TModeChgDlg::FeetButtonClick);
}

// Help pages open in the desktop's browser, which the program does not own: nothing to close.
TModeChgDlg::~TModeChgDlg() = default;

void TModeChgDlg::MeterButtonClick() {
    // UnitMode is set before done() so that it can still be read once exec returns.
    UnitMode = 1;
    done(QDialog::Accepted);
}

void TModeChgDlg::FeetButtonClick() {
    UnitMode = 2;
    done(QDialog::Accepted);
}

namespace graph {

int AskUnitMode(QWidget* owner) {
    TModeChgDlg dlg(owner);
    // The modal result is ignored: UnitMode alone carries the choice, and it is 0 if neither
    // button was pressed.
    dialogs::exec(dlg);
    return dlg.UnitMode;
}

} // namespace graph
