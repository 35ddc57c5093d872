/*
 * A one-line edit dialog: the caller gives a caption, a starting text and a byte limit, and reads
 * Text() after mrOk. OK stays disabled while the line is empty. On OK the text is cut to the limit
 * in code-page bytes and written back into the line before the dialog ends, so Text() then returns
 * the cut text.
 */
#include "morvane/editors/UconfEdit.h"

#include "common/MessageIds.h"
#include "morvane/editors/RecordServices.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DialogService.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using catalogue::kMsgOk;
using catalogue::kMsgCancel;
} // namespace

namespace uconfedit {

std::string CutToCodePage(const std::string& utf8, int maxBytes) {
    // A negative limit becomes 0 and yields an empty text; without this, -1 cast to size_t would
    // act as no limit at all.
    if (maxBytes < 0) maxBytes = 0;
    // The limit counts code-page bytes after conversion, not UTF-8 bytes or characters, and the
    // cut text is converted back to UTF-8.
    return sys::fromAnsi(sys::cutAnsiBytes(sys::toAnsi(utf8), static_cast<size_t>(maxBytes)));
}

} // namespace uconfedit

TFormUConfEdit::TFormUConfEdit(QWidget* owner, const QString& caption, const QString& text, int maxLength)
    : QDialog(owner), maxLength_(maxLength) {
    setObjectName(QStringLiteral("FormUConfEdit"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    recordsvc::ApplyFont(*this);

    EditContent = new QLineEdit(this);
    EditContent->setObjectName(QStringLiteral("EditContent"));
    BtnOk = new QPushButton(recordsvc::Text(kMsgOk), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(recordsvc::Text(kMsgCancel), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EditContent);
    layout->addLayout(buttons);

    setWindowTitle(caption);
    // An initial text from a file is shown as it is; only typing is held to the limits.
    EditContent->setText(text);
    codepage::LimitTyping(EditContent, maxLength);
    EditContent->setMinimumWidth(240);
    // Called once by hand because the textChanged connection is made only afterwards; this way an
    // empty starting text opens with OK disabled.
    EditContentChange();

    connect(EditContent, &QLineEdit::textChanged, this, [this] { EditContentChange(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    setFixedSize(sizeHint());
}

void TFormUConfEdit::EditContentChange() { BtnOk->setEnabled(!EditContent->text().isEmpty()); }

void TFormUConfEdit::BtnOkClick() {
    // Enter reaches here only through the default button, which is disabled while empty.
    if (EditContent->text().isEmpty()) return;
    const std::string cut = uconfedit::CutToCodePage(Text(), maxLength_);
    // Signals are blocked so that writing the cut text back fires no textChanged.
    EditContent->blockSignals(true);
    // The cut text stays in the line, so Text() read after the dialog returns what fits the limit.
    EditContent->setText(QString::fromStdString(cut));
    EditContent->blockSignals(false);
    done(dialogs::mrOk);
}

void TFormUConfEdit::BtnCancelClick() { done(dialogs::mrCancel); }

void TFormUConfEdit::reject() { done(dialogs::mrCancel); }

std::string TFormUConfEdit::Text() const { return EditContent->text().toStdString(); }
