/*
 * Builds a fixed-size dialog with a single-selection destination list beside OK, Cancel and Help
 * buttons, labelled from the record's catalogue and shown in its font. OK and Cancel end the
 * dialog with mrOk or mrCancel, and closing the window counts as Cancel through reject. Help opens
 * HelpTopic, which the caller sets, and the destructor closes any help left open.
 */
#include "morvane/editors/UConfMove.h"

#include "common/MessageIds.h"
#include "morvane/editors/RecordServices.h"
#include "platform/sys/gui/DialogService.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using catalogue::kMsgCancel, catalogue::kMsgHelp, catalogue::kMsgOk;
} // namespace

TFormUConfMove::TFormUConfMove(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormUConfMove"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // The font is set before any child exists, and Qt passes a widget's font on to its children.
    recordsvc::ApplyFont(*this);

    LBoxDest = new QListWidget(this);
    LBoxDest->setObjectName(QStringLiteral("LBoxDest"));
    LBoxDest->setSelectionMode(QAbstractItemView::SingleSelection);
    BtnOk = new QPushButton(recordsvc::Text(kMsgOk), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(recordsvc::Text(kMsgCancel), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnHelp = new QPushButton(recordsvc::Text(kMsgHelp), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(LBoxDest);
    layout->addLayout(buttons);

    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    // The size is fixed at the layout's natural size here, so rows the caller adds later to
    // LBoxDest do not enlarge the dialog.
    setFixedSize(sizeHint());
}

TFormUConfMove::~TFormUConfMove() { recordsvc::CloseHelp(); }

void TFormUConfMove::BtnOkClick() { done(dialogs::mrOk); }
void TFormUConfMove::BtnCancelClick() { done(dialogs::mrCancel); }
void TFormUConfMove::BtnHelpClick() { recordsvc::ShowHelp(HelpTopic); }
void TFormUConfMove::reject() { done(dialogs::mrCancel); }
