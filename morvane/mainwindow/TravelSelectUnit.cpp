/*
 * Fills a list from the owner's trip combo, preselects the current trip, and leaves the choice in
 * the list's selection for ItemIndex to read. All logs clears the selection and accepts; OK
 * accepts unless a trip is required and none is selected.
 */
#include "morvane/mainwindow/TravelSelectUnit.h"

#include "common/Localestring.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TTravelSelectForm::TTravelSelectForm(TMainForm* owner, const std::string& helpTopic, bool tripRequired)
    : QDialog(owner), owner_(owner), helpTopic_(helpTopic), tripRequired_(tripRequired) {
    QFont f = font();
    owner_->SetLanguageFont(f);
    setFont(f);
    setWindowTitle(LocaleText(411));
    setMinimumSize(400, 120);

    TravelListBox = new QListWidget(this);
    btn_AllLog = new QPushButton(LocaleText(238), this);
    btn_Ok = new QPushButton(LocaleText(catalogue::kMsgOk), this);
    btn_Ok->setDefault(true);
    btn_Cancel = new QPushButton(LocaleText(catalogue::kMsgCancel), this);
    btn_Help = new QPushButton(LocaleText(catalogue::kMsgHelp), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TravelListBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_AllLog);
    buttons->addStretch();
    buttons->addWidget(btn_Ok);
    buttons->addWidget(btn_Cancel);
    buttons->addWidget(btn_Help);
    layout->addLayout(buttons);
    resize(460, 300);

    connect(btn_AllLog, &QPushButton::clicked, this, &TTravelSelectForm::btn_AllLogClick);
    connect(btn_Ok, &QPushButton::clicked, this, &TTravelSelectForm::btn_OkClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_Help, &QPushButton::clicked, this, &TTravelSelectForm::btn_HelpClick);
    connect(TravelListBox, &QListWidget::itemDoubleClicked, this, &TTravelSelectForm::btn_OkClick);

    const QComboBox* combo = owner_->TravelSelectCombo;
    for (int i = 1; i < combo->count(); ++i) TravelListBox->addItem(combo->itemText(i));
    int current = -1;
    // TripIds follows the combo, so TripIds[i] is row i - 1: a CurrentTripId equal to TripIds[3]
    // selects row 2, and id 0 selects nothing here.
    if (owner_->CurrentTripId != 0)
        for (int i = 1; i < static_cast<int>(owner_->TripIds.size()) && i <= TravelListBox->count(); ++i)
            if (owner_->TripIds[static_cast<size_t>(i)] == owner_->CurrentTripId) current = i - 1;
    // A required trip starts on row 0 when the current one is not listed.
    if (current < 0 && tripRequired_ && TravelListBox->count() > 0) current = 0;
    // In the list's default single selection mode, setting the current row also selects it, and
    // the selection is what ItemIndex reads.
    if (current >= 0) TravelListBox->setCurrentRow(current);
    btn_AllLog->setVisible(!tripRequired_);
}

// Closes any help the help button opened through the owner.
TTravelSelectForm::~TTravelSelectForm() { owner_->CloseHelp(); }

int TTravelSelectForm::ItemIndex() const {
    const QList<QListWidgetItem*> chosen = TravelListBox->selectedItems();
    // A row that is current but not selected counts as none.
    return chosen.isEmpty() ? -1 : TravelListBox->row(chosen.front());
}

void TTravelSelectForm::btn_AllLogClick() {
    TravelListBox->clearSelection();
    TravelListBox->setCurrentRow(-1);
    accept();
}

void TTravelSelectForm::btn_OkClick() {
    // With a trip required, OK with nothing selected acts as Cancel.
    if (ItemIndex() < 0 && tripRequired_) reject();
    else accept();
}

void TTravelSelectForm::btn_HelpClick() { owner_->ShowHelp(helpTopic_); }
