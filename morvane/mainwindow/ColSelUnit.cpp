/*
 * Lets the user choose and order the log list's columns using two lists: available captions on the
 * left, kept sorted, and chosen captions on the right in display order. The choice is stored in
 * user settings as comma-separated ordinals, each a field's position among the captioned entries
 * of LogFieldTable; the colsel functions read and write that text. The constructor fills both
 * lists from the stored setting. Moves and arrows change the lists with signals blocked, then
 * refresh the buttons once, and OK maps each caption back to its ordinal by its position in
 * AllCaptions.
 */
#include "morvane/mainwindow/ColSelUnit.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/MainUnit.h"
#include "platform/sys/IniFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Set by the constructor and cleared by the destructor only if it still points at that dialog.
TColSelForm* ColSelForm = nullptr;

namespace colsel {

const std::vector<int>& CaptionIds() {
    // Built once, on the first call, from table entries up to the one with a null name, skipping
    // caption id 0. A field's ordinal is its index here: for caption ids a, 0, b the list is {a,
    // b}, and ordinal 1 means b.
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        for (const FieldDesc* f = LogFieldTable; f->name; ++f)
            if (f->captionId != 0) v.push_back(f->captionId);
        return v;
    }();
    return ids;
}

std::vector<int> ParseColumnArray(const std::string& text) {
    const int captioned = static_cast<int>(CaptionIds().size());
    std::vector<int> ordinals;
    for (int j = 0; j < captioned; ++j) {
        // Missing entries read as -1, which ends the list.
        const int v = TMainForm::CsvIntAt(text, j, -1);
        // The log list ends its columns at the same entry, so both show the same choice; an
        // ordinal is never used as an index unless it names a captioned field.
        if (v < 0 || v >= kLogFieldCount) break;
        // Values from the captioned count up to kLogFieldCount are skipped without ending the
        // read: with 5 captioned fields, "0,7,3" gives {0, 3} when 7 is below kLogFieldCount.
        if (v < captioned) ordinals.push_back(v);
    }
    return ordinals;
}

// For example, {2, 0, 5} gives "2,0,5"; an empty list gives an empty string.
std::string ComposeColumnArray(const std::vector<int>& ordinals) {
    std::string out;
    for (int v : ordinals) {
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

} // namespace colsel

namespace {

constexpr const char* kHelpTopic = "QTNX.chm::/LogList/LogList.html#select_column";

// Ordinals 0 to n-1, every captioned column in table order; used as the default setting when none
// is stored.
std::vector<int> allOrdinals() {
    std::vector<int> v;
    for (int i = 0; i < static_cast<int>(colsel::CaptionIds().size()); ++i) v.push_back(i);
    return v;
}

} // namespace

TColSelForm::TColSelForm(TMainForm* owner) : QDialog(owner), owner_(owner) {
    ColSelForm = this;
    QFont f = font();
    // The owner is dereferenced here and in later handlers, so it must not be null.
    owner_->SetLanguageFont(f);
    setFont(f);
    setWindowTitle(LocaleText(223));

    ColumnListBox = new QListWidget(this);
    ColumnListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only the left list sorts, so the right list keeps the column order the user sets.
    ColumnListBox->setSortingEnabled(true);
    SelectListBox = new QListWidget(this);
    SelectListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RMoveButton = new QPushButton(LocaleText(9), this);
    LMoveButton = new QPushButton(LocaleText(8), this);
    BBtnCUp = new QToolButton(this);
    BBtnCUp->setArrowType(Qt::UpArrow);
    BBtnCDown = new QToolButton(this);
    BBtnCDown->setArrowType(Qt::DownArrow);
    OkButton = new QPushButton(LocaleText(catalogue::kMsgOk), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(LocaleText(catalogue::kMsgCancel), this);
    HelpButton = new QPushButton(LocaleText(catalogue::kMsgHelp), this);
    btn_Reset = new QPushButton(LocaleText(224), this);

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(ColumnListBox, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(RMoveButton);
    moves->addWidget(LMoveButton);
    moves->addStretch();
    lists->addLayout(moves);
    lists->addWidget(SelectListBox, 1);
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(BBtnCUp);
    order->addWidget(BBtnCDown);
    order->addStretch();
    lists->addLayout(order);
    layout->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_Reset);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons);
    setFixedSize(520, 360);

    connect(ColumnListBox, &QListWidget::itemSelectionChanged, this, &TColSelForm::ListBoxClick);
    connect(SelectListBox, &QListWidget::itemSelectionChanged, this, &TColSelForm::ListBoxClick);
    connect(RMoveButton, &QPushButton::clicked, this, &TColSelForm::RMoveButtonClick);
    connect(LMoveButton, &QPushButton::clicked, this, &TColSelForm::LMoveButtonClick);
    connect(BBtnCUp, &QToolButton::clicked, this, &TColSelForm::BBtnCUpClick);
    connect(BBtnCDown, &QToolButton::clicked, this, &TColSelForm::BBtnCDownClick);
    connect(OkButton, &QPushButton::clicked, this, &TColSelForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TColSelForm::HelpButtonClick);
    connect(btn_Reset, &QPushButton::clicked, this, &TColSelForm::btn_ResetClick);

    // Because AllCaptions keeps table order, a caption's index in it equals its ordinal, and OK
    // relies on that.
    for (int id : colsel::CaptionIds()) AllCaptions << LocaleText(id);
    ColumnListBox->addItems(AllCaptions);
    const std::string stored = owner_->UserCnf->ReadString(
        "Default", "List Column Array", colsel::ComposeColumnArray(allOrdinals()));
    // AllCaptions.at stays in range because ParseColumnArray returns only ordinals below the
    // captioned count.
    for (int ordinal : colsel::ParseColumnArray(stored)) SelectListBox->addItem(AllCaptions.at(ordinal));
    // Each chosen caption is removed from the left list by exact text, so every caption stands in
    // only one list.
    for (int i = 0; i < SelectListBox->count(); ++i)
        for (QListWidgetItem* hidden : ColumnListBox->findItems(SelectListBox->item(i)->text(), Qt::MatchExactly))
            delete hidden;
    UpdateButtons();
}

TColSelForm::~TColSelForm() {
    owner_->CloseHelp();
    if (ColSelForm == this) ColSelForm = nullptr;
}

// Up and down need exactly one selected row away from the matching end: with 4 rows and row 3
// selected, up is on and down is off.
void TColSelForm::UpdateButtons() {
    RMoveButton->setEnabled(!ColumnListBox->selectedItems().isEmpty());
    const QList<QListWidgetItem*> shown = SelectListBox->selectedItems();
    LMoveButton->setEnabled(!shown.isEmpty());
    const int row = shown.size() == 1 ? SelectListBox->row(shown.front()) : -1;
    BBtnCUp->setEnabled(row > 0);
    BBtnCDown->setEnabled(row >= 0 && row < SelectListBox->count() - 1);
}

void TColSelForm::ListBoxClick() { UpdateButtons(); }

void TColSelForm::MoveSelected(QListWidget* from, QListWidget* to) {
    QPushButton* pressed = from == ColumnListBox ? RMoveButton : LMoveButton;
    // Focus is read before the move, since disabling the button may take focus from it.
    const bool keyboardOnButton = pressed->hasFocus();
    {
        // The buttons follow the lists once the move is done, not at each step of it: a button
        // disabled on the way, while the selection is empty, would hand the keyboard focus on to
        // the next control, OK among them, and the user's next Enter would close the dialog.
        const QSignalBlocker quietFrom(from), quietTo(to);
        int place = -1;
        // After takeItem the next item shifts into slot i, so i advances only past items that
        // stay. place records the last row removed.
        for (int i = 0; i < from->count();) {
            QListWidgetItem* item = from->item(i);
            if (!item->isSelected()) {
                ++i;
                continue;
            }
            to->addItem(item->text());
            delete from->takeItem(i);
            place = i;
        }
        if (place >= 0) {
            from->clearSelection();
            if (from->count() > 0) {
                // Selects the item now at the last removed row, or the last item: moving rows 2
                // and 4 out of 5 gives place 3, and at = min(3, 2) = 2.
                const int at = std::min(place, from->count() - 1);
                from->setCurrentRow(at, QItemSelectionModel::ClearAndSelect);
            }
        }
    }
    UpdateButtons();
    // OK stays disabled while no column is chosen.
    OkButton->setEnabled(SelectListBox->count() > 0);
    // With nothing left to move the button is off; the keyboard goes to the fields just moved.
    if (keyboardOnButton && !pressed->isEnabled()) to->setFocus(Qt::OtherFocusReason);
}

void TColSelForm::RMoveButtonClick() { MoveSelected(ColumnListBox, SelectListBox); }
void TColSelForm::LMoveButtonClick() { MoveSelected(SelectListBox, ColumnListBox); }

void TColSelForm::MoveCurrent(int step) {
    const QList<QListWidgetItem*> shown = SelectListBox->selectedItems();
    if (shown.size() != 1) return;
    const int row = SelectListBox->row(shown.front());
    const int to = row + step;
    if (to < 0 || to >= SelectListBox->count()) return;
    {
        // As for the moves between the lists: the buttons follow the outcome only.
        const QSignalBlocker quiet(SelectListBox);
        // Taking and reinserting the same item moves it without copying its text, and
        // setCurrentRow keeps it as the only selection.
        QListWidgetItem* item = SelectListBox->takeItem(row);
        SelectListBox->insertItem(to, item);
        SelectListBox->setCurrentRow(to, QItemSelectionModel::ClearAndSelect);
    }
    UpdateButtons();
}

void TColSelForm::BBtnCUpClick() { MoveCurrent(-1); }
void TColSelForm::BBtnCDownClick() { MoveCurrent(1); }

void TColSelForm::OkButtonClick() {
    std::vector<int> ordinals;
    for (int i = 0; i < SelectListBox->count(); ++i) {
        // A caption not found in AllCaptions is skipped, and the rest keep their order.
        const int ordinal = static_cast<int>(AllCaptions.indexOf(SelectListBox->item(i)->text()));
        if (ordinal >= 0) ordinals.push_back(ordinal);
    }
    owner_->UserCnf->WriteString("Default", "List Column Array", colsel::ComposeColumnArray(ordinals));
    accept();
}

// Reset puts every caption into the chosen list in table order and empties the left list. It asks
// the owner to reset column widths, then saves and closes through OK, so the stored setting lists
// every ordinal.
void TColSelForm::btn_ResetClick() {
    SelectListBox->clear();
    SelectListBox->addItems(AllCaptions);
    ColumnListBox->clear();
    owner_->ColumnWidthReset = true;
    OkButtonClick();
}

void TColSelForm::HelpButtonClick() { owner_->ShowHelp(kHelpTopic); }
