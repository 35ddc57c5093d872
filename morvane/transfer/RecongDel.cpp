/*
 * Lets the user delete watch-to-name bindings from the register using two parallel lists: the
 * visible names and a hidden list of the matching IDs. Both are filled row by row from
 * ListEntries, so row i of each list belongs to the same entry. Delete removes a row from both
 * lists only; nothing reaches the register until OK rewrites it with the rows left, and Cancel
 * drops the edits. ShowRecongChange opens the add dialog instead, and refuses a new watch when the
 * register is full.
 */
#include "morvane/transfer/RecongDel.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/transfer/RecongAdd.h"
#include "morvane/transfer/RecongFile.h"
#include "platform/sys/gui/DialogService.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using catalogue::kMsgCancel, catalogue::kMsgHelp, catalogue::kMsgOk, catalogue::kMsgProductName;
constexpr int kMsgDelete = 140;
constexpr int kMsgDeleteUserName = 582, kMsgExceededMaxNumber = 581;
constexpr const char* kHelpTopic = "QTNX.chm::/Watch/Watch.html#del_user";
} // namespace

TFormRecongDel::TFormRecongDel(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormRecongDel"));
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    setWindowTitle(LocaleText(kMsgDeleteUserName));
    LbxRecongName = new QListWidget(this);
    LbxRecongName->setObjectName(QStringLiteral("LbxRecongName"));
    LbxRecongID = new QListWidget(this);
    LbxRecongID->setObjectName(QStringLiteral("LbxRecongID"));
    // The ID list is never shown; it only keeps each name's ID at the same row index.
    LbxRecongID->hide();
    auto makeButton = [this](const char* name, int id) {
        auto* b = new QPushButton(LocaleText(id), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnDel = makeButton("BtnDel", kMsgDelete);
    BtnOk = makeButton("BtnOk", kMsgOk);
    BtnOk->setDefault(true);
    BtnCancel = makeButton("BtnCancel", kMsgCancel);
    BtnHelp = makeButton("BtnHelp", kMsgHelp);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(LbxRecongName, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnDel);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    layout->addLayout(buttons);

    recongPath_ = recong::RecongPath(RecongUserConfFolder());
    for (const recong::Entry& e : recong::ListEntries(recongPath_)) {
        LbxRecongName->addItem(QString::fromStdString(e.Name));
        LbxRecongID->addItem(QString::fromStdString(e.Id));
    }

    connect(BtnDel, &QPushButton::clicked, this, &TFormRecongDel::BtnDelClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFormRecongDel::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormRecongDel::BtnCancelClick);
    connect(BtnHelp, &QPushButton::clicked, this, &TFormRecongDel::BtnHelpClick);
    connect(LbxRecongName, &QListWidget::itemSelectionChanged, this, &TFormRecongDel::LbxRecongNameClick);
    UpdateButtons();
}

TFormRecongDel::~TFormRecongDel() {
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

void TFormRecongDel::UpdateButtons() {
    BtnDel->setEnabled(LbxRecongName->currentRow() >= 0 && !LbxRecongName->selectedItems().isEmpty());
}

void TFormRecongDel::LbxRecongNameClick() { UpdateButtons(); }

void TFormRecongDel::BtnDelClick() {
    const int row = LbxRecongName->currentRow();
    if (row < 0 || row >= LbxRecongName->count()) return;
    // takeItem hands over ownership, so each item is deleted here; both lists lose the same row to
    // stay aligned.
    delete LbxRecongName->takeItem(row);
    delete LbxRecongID->takeItem(row);
    const int left = LbxRecongName->count();
    if (left > 0) {
        // The selection moves to the next row, or to the new last one: with rows 0 to 4, deleting
        // row 4 selects row 3.
        LbxRecongName->setCurrentRow(row < left ? row : left - 1);
    } else {
        // With no rows left nothing is current, which disables Delete.
        LbxRecongName->setCurrentRow(-1);
        LbxRecongName->clearSelection();
    }
    UpdateButtons();
}

void TFormRecongDel::BtnOkClick() {
    std::vector<recong::Entry> entries;
    // Each entry pairs the hidden ID with the name in the same row.
    for (int i = 0; i < LbxRecongName->count() && i < LbxRecongID->count(); ++i)
        entries.push_back({LbxRecongID->item(i)->text().toStdString(), LbxRecongName->item(i)->text().toStdString()});
    // One atomic rewrite: the register is never left deleted half-way.
    recong::RewriteEntries(recongPath_, entries);
    done(dialogs::mrOk);
}

void TFormRecongDel::BtnCancelClick() { done(dialogs::mrCancel); }

void TFormRecongDel::BtnHelpClick() {
    if (_QuenCommonData) _QuenCommonData->ShowHelp(kHelpTopic);
}

void TFormRecongDel::done(int result) { QDialog::done(result == dialogs::mrOk ? dialogs::mrOk : dialogs::mrCancel); }

void ShowRecongDelete(QWidget* owner) {
    // The result is not read, because the dialog writes the register itself on OK.
    TFormRecongDel form(owner);
    dialogs::exec(form);
}

void ShowRecongChange(QWidget* owner, unsigned watchId) {
    TFormRecongAdd form(owner, recong::WatchIdText(watchId), 0);
    // Checked before the dialog is shown: a watch not yet in the register cannot be added once the
    // register holds kMaxCount entries, so a message box appears instead and nothing is written.
    // Renaming a known watch is always allowed.
    if (form.State() == TFormRecongAdd::StateAdd && form.Count() >= recong::kMaxCount) {
        if (_QuenCommonData) _QuenCommonData->ShowMessage(kMsgExceededMaxNumber, kMsgProductName, owner);
        return;
    }
    dialogs::exec(form);
}
