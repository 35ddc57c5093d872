/*
 * Turns a log's dive-error flag bits into catalogue messages and lists them, one per line, in a
 * read-only memo of a dialog with a single OK button. SetErrorFlags empties the memo before
 * refilling it, so one dialog can be filled again for another log. The global ErrorDispForm names
 * the dialog from its construction until its destruction.
 */
#include "morvane/mainwindow/ErrorDispUnit.h"

#include "common/Localestring.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TErrorDispForm* ErrorDispForm = nullptr;

namespace diveerror {

// Bits are tested in ascending bit order, and the messages follow that order. For example, 0x0003
// gives 620 and then 619. A set bit that is not in the table, such as 0x0100, adds nothing, and 0
// gives an empty list.
std::vector<int> ErrorMessageIds(int flags) {
    static constexpr struct {
        int bit;
        int messageId;
    } kErrors[] = {
        {0x0001, 620}, // permanent error 1: deco stop exceeded
        {0x0002, 619}, // permanent error 2: deco stop missed
        {0x0004, 622}, // ascent rate
        {0x0008, 623}, // maximum depth
        {0x0010, 621}, // deco
        {0x0800, 624}, // oxygen toxicity time
        {0x1000, 625}, // PO2 limit
    };
    std::vector<int> ids;
    for (const auto& e : kErrors)
        if (flags & e.bit) ids.push_back(e.messageId);
    return ids;
}

} // namespace diveerror

TErrorDispForm::TErrorDispForm(QWidget* owner) : QDialog(owner) {
    // The global is set before anything else. The destructor clears it only while it still names
    // this dialog, so a newer dialog's entry survives an older one's destruction.
    ErrorDispForm = this;
    QFont f = font();
    if (MainForm) MainForm->SetLanguageFont(f);
    setFont(f);
    setWindowTitle(LocaleText(384));
    auto* layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkButton = new QPushButton(LocaleText(catalogue::kMsgOk), this);
    OkButton->setDefault(true);
    buttons->addWidget(OkButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &TErrorDispForm::OkButtonClick);
    resize(360, 220);
}

TErrorDispForm::~TErrorDispForm() {
    if (ErrorDispForm == this) ErrorDispForm = nullptr;
}

void TErrorDispForm::SetErrorFlags(int flags) {
    // Clearing first makes each call replace the list rather than add to it.
    Memo->clear();
    for (int id : diveerror::ErrorMessageIds(flags)) Memo->appendPlainText(LocaleText(id));
}

void TErrorDispForm::OkButtonClick() { accept(); }
