/*
 * Runs the two-level list dialog. Items are on the left, each with its own entries on the right,
 * and below them are default item and entry combos stored in the user configuration. ConfList
 * holds the data and the current item. After each change the form reloads the widgets from it
 * through UpdateItemList and UpdateContentList, which also decide the button states. FormCreate
 * loads the spec's files, adds the common item when the spec asks for it, and reads the defaults;
 * a start failure makes Execute return mrAbort without showing. OK saves the lists, then the
 * defaults, and any failure ends with mrAbort.
 */
#include "morvane/editors/UserListForm.h"

#include "common/MessageIds.h"
#include "morvane/editors/RecordServices.h"
#include "morvane/editors/UConfMove.h"
#include "morvane/editors/UconfEdit.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/Pump.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using catalogue::kMsgProductName;
using catalogue::kMsgCancel, catalogue::kMsgHelp, catalogue::kMsgOk;
constexpr int kMsgAdd = 139, kMsgDelete = 140, kMsgModify = 374, kMsgMove = 418;
constexpr int kMsgInitial = 377;
constexpr int kMsgCannotMove = 475;
constexpr int kMsgNoUserEnvironment = 523;
// Bytes a default read from "USER.CNF" takes at most.
constexpr int kDefaultReadBytes = 20;

// front() is the lowest selected row, which the common-item checks rely on.
std::vector<int> selectedRows(const QListWidget& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected()) rows.push_back(i);
    return rows;
}

// Blocks no signals itself; every caller holds a QSignalBlocker on the list.
void fillList(QListWidget& list, const std::vector<std::string>& texts) {
    list.clear();
    for (const std::string& t : texts) list.addItem(QString::fromStdString(t));
}

// An out-of-range row such as -1 leaves no current row.
void selectOnly(QListWidget& list, int row) {
    list.clearSelection();
    if (row < 0 || row >= list.count()) {
        list.setCurrentRow(-1);
        return;
    }
    list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void enable(std::initializer_list<QWidget*> widgets, bool on) {
    for (QWidget* w : widgets) w->setEnabled(on);
}

// A default item name is stored as "name,..." by the log editor: only the part before the last
// comma names the item.
std::string cutAtLastComma(const std::string& text) {
    // "Reef,2" gives "Reef" and "A,B,C" gives "A,B", while text without a comma is returned whole.
    const auto comma = text.rfind(',');
    return comma == std::string::npos ? text : text.substr(0, comma);
}

void setComboText(QComboBox& combo, const std::string& text) { combo.setEditText(QString::fromStdString(text)); }

// Refills the choices of an editable combo; its typed text stays.
void setChoices(QComboBox& combo, const std::vector<std::string>& texts, int selected) {
    const QString typed = combo.currentText();
    const QSignalBlocker block(combo);
    combo.clear();
    for (const std::string& t : texts) combo.addItem(QString::fromStdString(t));
    // selected is the choice to make current, or -1 for none.
    combo.setCurrentIndex(selected);
    // Restores the text the user had typed, which clear() and setCurrentIndex can replace.
    combo.setEditText(typed);
}

} // namespace

// OnDropDown runs before the popup opens, so the owner can refill the choices the popup will show.
void TDropDownCombo::showPopup() {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
}

TUserListForm::TUserListForm(QWidget* owner, const UserListSpec& spec)
    : QDialog(owner), ConfList(spec.Files.MaxItems, spec.Files.MaxSubItems), spec_(spec) {
    ConfList.OnPump = pump::pumpMessages;
    build();
    FormCreate();
}

TUserListForm::~TUserListForm() { recordsvc::CloseHelp(); }

void TUserListForm::build() {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    recordsvc::ApplyFont(*this);
    auto name = [](QObject* o, const char* n) { o->setObjectName(QString::fromLatin1(n)); };
    auto button = [&](int msg, const char* n) {
        auto* b = new QPushButton(msg ? recordsvc::Text(msg) : QString(), this);
        name(b, n);
        return b;
    };
    // item and entry are the spec's labels for the two levels. The group title, the column labels
    // and, without point defaults, the default labels reuse them.
    const QString item = recordsvc::Text(spec_.ItemLabelId), entry = recordsvc::Text(spec_.EntryLabelId);

    GrpRegist = new QGroupBox(item + QStringLiteral(" / ") + entry, this);
    name(GrpRegist, "GrpRegist");
    LblRItem = new QLabel(item, this);
    name(LblRItem, "LblRItem");
    LBoxItem = new QListWidget(this);
    name(LBoxItem, "LBoxItem");
    LBoxItem->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BtnIAdd = button(kMsgAdd, "BtnIAdd");
    BtnIMod = button(kMsgModify, "BtnIMod");
    BtnIDel = button(kMsgDelete, "BtnIDel");
    BBtnIUp = button(0, "BBtnIUp");
    BBtnIDown = button(0, "BBtnIDown");
    LblRCont = new QLabel(entry, this);
    name(LblRCont, "LblRCont");
    LBoxCont = new QListWidget(this);
    name(LBoxCont, "LBoxCont");
    LBoxCont->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BtnCAdd = button(kMsgAdd, "BtnCAdd");
    BtnCMod = button(kMsgModify, "BtnCMod");
    BtnCDel = button(kMsgDelete, "BtnCDel");
    BtnCMove = button(kMsgMove, "BtnCMove");
    BBtnCUp = button(0, "BBtnCUp");
    BBtnCDown = button(0, "BBtnCDown");
    BBtnIUp->setText(QStringLiteral("\u25b2"));
    BBtnIDown->setText(QStringLiteral("\u25bc"));
    BBtnCUp->setText(QStringLiteral("\u25b2"));
    BBtnCDown->setText(QStringLiteral("\u25bc"));

    auto* regist = new QGridLayout(GrpRegist);
    auto* itemButtons = new QVBoxLayout;
    for (QWidget* w : {BtnIAdd, BtnIMod, BtnIDel, BBtnIUp, BBtnIDown}) itemButtons->addWidget(w);
    itemButtons->addStretch();
    auto* contButtons = new QVBoxLayout;
    for (QWidget* w : {BtnCAdd, BtnCMod, BtnCDel, BtnCMove, BBtnCUp, BBtnCDown}) contButtons->addWidget(w);
    contButtons->addStretch();
    regist->addWidget(LblRItem, 0, 0);
    regist->addWidget(LBoxItem, 1, 0);
    regist->addLayout(itemButtons, 1, 1);
    regist->addWidget(LblRCont, 0, 2);
    regist->addWidget(LBoxCont, 1, 2);
    regist->addLayout(contButtons, 1, 3);

    // Builds one default pair: an editable item combo and entry combo, typing limited to the
    // spec's default lengths and refilled on drop-down. Point-default dialogs use unsuffixed
    // names, and the others number the pairs from 1.
    auto makePair = [&](int n) {
        auto* di = new TDropDownCombo(this);
        auto* dc = new TDropDownCombo(this);
        const std::string suffix = spec_.PointDefaults ? std::string() : std::to_string(n + 1);
        di->setObjectName(QString::fromStdString("CBoxDI" + suffix));
        dc->setObjectName(QString::fromStdString("CBoxDC" + suffix));
        for (auto [combo, length] : {std::pair{di, spec_.DefaultItemLength}, std::pair{dc, spec_.DefaultEntryLength}}) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            codepage::LimitTyping(combo, length);
        }
        di->OnDropDown = [this, n] { CBoxDIDropDown(n); };
        dc->OnDropDown = [this, n] { CBoxDCDropDown(n); };
        CBoxDI.push_back(di);
        CBoxDC.push_back(dc);
    };
    for (int n = 0; n < spec_.DefaultPairs; ++n) makePair(n);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrpRegist);
    LblDItem = new QLabel(recordsvc::Text(spec_.PointDefaults ? kMsgInitial : spec_.ItemLabelId), this);
    LblDCont = new QLabel(recordsvc::Text(spec_.PointDefaults ? kMsgInitial : spec_.EntryLabelId), this);
    // Point defaults put the first pair's combos under the two lists; other specs get a Default
    // group with one row per pair.
    if (spec_.PointDefaults) {
        name(LblDItem, "LblLocDeafult");
        name(LblDCont, "LblPosDefault");
        regist->addWidget(LblDItem, 2, 0);
        regist->addWidget(CBoxDI[0], 3, 0);
        regist->addWidget(LblDCont, 2, 2);
        regist->addWidget(CBoxDC[0], 3, 2);
    } else {
        name(LblDItem, "LblDItem");
        name(LblDCont, "LblDCont");
        GrpDefault = new QGroupBox(recordsvc::Text(kMsgInitial), this);
        name(GrpDefault, "GrpDefault");
        auto* grid = new QGridLayout(GrpDefault);
        grid->addWidget(LblDItem, 0, 0);
        grid->addWidget(LblDCont, 0, 1);
        for (int n = 0; n < spec_.DefaultPairs; ++n) {
            grid->addWidget(CBoxDI[static_cast<size_t>(n)], n + 1, 0);
            grid->addWidget(CBoxDC[static_cast<size_t>(n)], n + 1, 1);
        }
        layout->addWidget(GrpDefault);
    }

    BtnOk = button(kMsgOk, "BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = button(kMsgCancel, "BtnCancel");
    BtnHelp = button(kMsgHelp, "BtnHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QWidget* w : {BtnOk, BtnCancel, BtnHelp}) buttons->addWidget(w);
    layout->addLayout(buttons);
    setWindowTitle(recordsvc::Text(spec_.CaptionId));

    // Selection changes drive the item and content refreshes. The refills in UpdateItemList and
    // UpdateContentList run with these signals blocked, so they do not call back into these
    // handlers.
    connect(LBoxItem, &QListWidget::itemSelectionChanged, this, [this] { LBoxItemClick(); });
    connect(LBoxCont, &QListWidget::itemSelectionChanged, this, [this] { LBoxContClick(); });
    connect(BtnIAdd, &QPushButton::clicked, this, [this] { BtnIAddClick(); });
    connect(BtnIMod, &QPushButton::clicked, this, [this] { BtnIModClick(); });
    connect(BtnIDel, &QPushButton::clicked, this, [this] { BtnIDelClick(); });
    connect(BBtnIUp, &QPushButton::clicked, this, [this] { BBtnIUpClick(); });
    connect(BBtnIDown, &QPushButton::clicked, this, [this] { BBtnIDownClick(); });
    connect(BtnCAdd, &QPushButton::clicked, this, [this] { BtnCAddClick(); });
    connect(BtnCMod, &QPushButton::clicked, this, [this] { BtnCModClick(); });
    connect(BtnCDel, &QPushButton::clicked, this, [this] { BtnCDelClick(); });
    connect(BtnCMove, &QPushButton::clicked, this, [this] { BtnCMoveClick(); });
    connect(BBtnCUp, &QPushButton::clicked, this, [this] { BBtnCUpClick(); });
    connect(BBtnCDown, &QPushButton::clicked, this, [this] { BBtnCDownClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

// ---- opening

void TUserListForm::FormCreate() {
    // If the user folder is missing or the list files fail to load, startResult_ becomes mrAbort
    // and the dialog is never shown.
    char dir[PELLIVAR_MAX_PATH] = {};
    if (!path_uconf_dir(dir)) {
        recordsvc::ShowMessage(kMsgNoUserEnvironment, spec_.CaptionId, nullptr);
        startResult_ = mrAbort;
        return;
    }
    ConfDir = dir;
    if (!recordsvc::ShowErrorCode(ConfList.LoadData(ConfDir, spec_.Files), spec_.CaptionId)) {
        startResult_ = mrAbort;
        return;
    }
    // With HasCommon, the item guards below treat row 0 as the common item. When the loaded data
    // does not begin with it, InsItem adds it with the spec's fixed content.
    if (spec_.HasCommon && (ConfList.Count() == 0 || ConfList.Row(0).Name != CommonItemName))
        ConfList.InsItem(CommonItemName, spec_.Files.FixedContent);
    // Selects the first item, which also loads its entries.
    UpdateItemList(0);
    readDefaults();
}

void TUserListForm::readDefaults() {
    // One byte beyond kDefaultReadBytes leaves room for the terminating NUL. buf[0] is reset
    // before each read, so a read that fills nothing shows an empty combo.
    char buf[kDefaultReadBytes + 1];
    for (int n = 0; n < spec_.DefaultPairs; ++n) {
        const size_t i = static_cast<size_t>(n);
        // Point defaults read the fixed Location and Point keys of the item and entry sections.
        if (spec_.PointDefaults) {
            buf[0] = 0;
            get_uconf_string(spec_.ItemSection, "Location", sizeof buf, buf);
            setComboText(*CBoxDI[i], buf);
            buf[0] = 0;
            get_uconf_string(spec_.EntrySection, "Point", sizeof buf, buf);
            setComboText(*CBoxDC[i], buf);
            continue;
        }
        buf[0] = 0;
        // Pair n maps to index n + 1 in each section, so pair 0 reads index 1. A read that does
        // not return PELLIVAR_OK leaves the combo empty.
        if (get_uconf_index_data(spec_.ItemSection, n + 1, sizeof buf, buf) != PELLIVAR_OK) buf[0] = 0;
        setComboText(*CBoxDI[i], cutAtLastComma(buf));
        buf[0] = 0;
        if (get_uconf_index_data(spec_.EntrySection, n + 1, sizeof buf, buf) != PELLIVAR_OK) buf[0] = 0;
        setComboText(*CBoxDC[i], buf);
    }
}

// Both Execute and exec return the start failure instead of showing a dialog that could not load.
int TUserListForm::Execute() {
    if (startResult_ != 0) return startResult_;
    return dialogs::exec(*this);
}

int TUserListForm::exec() {
    if (startResult_ != 0) return startResult_;
    return QDialog::exec();
}

// ---- the item side

void TUserListForm::UpdateItemList(int index, bool clickMode) {
    // The item list is refilled, and ConfList's current item moved to index, only when at most one
    // row is selected and this is not a click on the item that is already current. A
    // multi-selection is kept as the user made it.
    std::vector<int> selected = selectedRows(*LBoxItem);
    if (selected.size() <= 1 && !(clickMode && index == ConfList.CurrentIndex())) {
        const QSignalBlocker block(LBoxItem);
        std::vector<std::string> names;
        ConfList.LoadItem(names);
        fillList(*LBoxItem, names);
        // SetCurrentItem returns the row to select, and selectOnly clears the current row when
        // that row is out of range.
        selectOnly(*LBoxItem, ConfList.SetCurrentItem(index));
    }
    {
        const QSignalBlocker block(LBoxCont);
        // The entry list is emptied and its buttons disabled first; a single selected item reloads
        // it below.
        LBoxCont->clear();
    }
    enable({BtnCAdd, BtnCMod, BtnCDel, BtnCMove, BBtnCUp, BBtnCDown}, false);
    // Add on the item side depends only on the item limit.
    BtnIAdd->setEnabled(ConfList.Count() < spec_.MaxItems);

    // The selection is read again because the refill above may have changed it.
    selected = selectedRows(*LBoxItem);
    if (ConfList.Count() > 0 && !selected.empty()) {
        if (selected.size() > 1) {
            // Several rows can be deleted together unless the common item at row 0 is among them.
            // The other item buttons need exactly one row.
            BtnIDel->setEnabled(!(spec_.HasCommon && selected.front() == 0));
            enable({BtnIMod, BBtnIUp, BBtnIDown}, false);
        } else {
            UpdateContentList(-1);
            const int row = selected.front();
            // The common item cannot be renamed, deleted or moved. The first other item, row 1
            // when a common item exists, cannot move up, and the last item cannot move down.
            if (spec_.HasCommon && row == 0) {
                enable({BtnIMod, BtnIDel, BBtnIUp, BBtnIDown}, false);
            } else {
                enable({BtnIMod, BtnIDel, BBtnIUp, BBtnIDown}, true);
                if (row == (spec_.HasCommon ? 1 : 0)) BBtnIUp->setEnabled(false);
                if (row == LBoxItem->count() - 1) BBtnIDown->setEnabled(false);
            }
        }
    } else {
        enable({BtnIMod, BtnIDel, BBtnIUp, BBtnIDown}, false);
    }
}

void TUserListForm::UpdateContentList(int index) {
    {
        const QSignalBlocker block(LBoxCont);
        // kContentClear empties the list, and kContentClick keeps it as the click left it. Any
        // other index reloads the current item's entries and, when not negative, selects that row
        // clamped to the last, so 7 with 5 entries selects row 4.
        if (index == kContentClear) {
            LBoxCont->clear();
        } else if (index != kContentClick) {
            std::vector<std::string> entries;
            ConfList.LoadContent(entries);
            fillList(*LBoxCont, entries);
            if (index >= 0 && LBoxCont->count() > 0) selectOnly(*LBoxCont, std::min(index, LBoxCont->count() - 1));
        }
    }
    // Add needs a current item and room below MaxEntries, and a clear always disables it.
    BtnCAdd->setEnabled(index != kContentClear && ConfList.CurrentIndex() >= 0 &&
                        LBoxCont->count() < spec_.MaxEntries);
    const std::vector<int> selected = selectedRows(*LBoxCont);
    if (LBoxCont->count() > 0 && !selected.empty()) {
        // Delete and Move work on any selection. Modify, Up and Down need exactly one row, with Up
        // off at the top and Down off at the bottom.
        enable({BtnCDel, BtnCMove}, true);
        if (selected.size() > 1) {
            enable({BtnCMod, BBtnCUp, BBtnCDown}, false);
        } else {
            enable({BtnCMod, BBtnCUp, BBtnCDown}, true);
            if (selected.front() == 0) BBtnCUp->setEnabled(false);
            if (selected.front() == LBoxCont->count() - 1) BBtnCDown->setEnabled(false);
        }
    } else {
        // With nothing selected, the current row is dropped too, with signals blocked so
        // LBoxContClick does not fire.
        const QSignalBlocker block(LBoxCont);
        LBoxCont->setCurrentRow(-1);
        enable({BtnCMod, BtnCDel, BtnCMove, BBtnCUp, BBtnCDown}, false);
    }
}

// clickMode keeps a click on the already current item from refilling the item list; the buttons
// and entries are still refreshed.
void TUserListForm::LBoxItemClick() { UpdateItemList(LBoxItem->currentRow(), true); }

void TUserListForm::LBoxContClick() { UpdateContentList(kContentClick); }

QString TUserListForm::entryCaption(QPushButton* button, QLabel* label) const {
    return recordsvc::EntryCaption(button->text(), label->text());
}

// Opens the one-line entry dialog titled by the button and label, with typing limited to
// maxLength. out is set only on OK.
bool TUserListForm::askText(QPushButton* button, QLabel* label, const QString& text, int maxLength,
                            std::string& out) {
    TFormUConfEdit edit(this, entryCaption(button, label), text, maxLength);
    if (dialogs::exec(edit) != dialogs::mrOk) return false;
    out = edit.Text();
    return true;
}

void TUserListForm::BtnIAddClick() {
    std::string name;
    if (!askText(BtnIAdd, LblRItem, QString(), spec_.NameLength, name)) return;
    // With several rows selected the list would not be refilled and the new item stay unseen.
    {
        const QSignalBlocker block(LBoxItem);
        LBoxItem->clearSelection();
    }
    // AddItem returns the row of the new item, which becomes current.
    UpdateItemList(ConfList.AddItem(name));
}

void TUserListForm::BtnIModClick() {
    // currentRow gives the text to edit. ModItem renames ConfList's current item, which
    // UpdateItemList set from the same selection.
    const int row = LBoxItem->currentRow();
    if (row < 0) return;
    std::string name;
    if (!askText(BtnIMod, LblRItem, LBoxItem->item(row)->text(), spec_.NameLength, name)) return;
    UpdateItemList(ConfList.ModItem(name));
}

void TUserListForm::BtnIDelClick() {
    const std::vector<int> rows = selectedRows(*LBoxItem);
    if (rows.empty()) return;
    {
        const QSignalBlocker block(LBoxItem);
        LBoxItem->clearSelection();
    }
    // Rows are deleted from the highest down so that the lower ones keep their positions.
    // UpdateItemList(*it) makes each row ConfList's current item for DelItem, and the cleared
    // selection lets that refill happen.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (spec_.HasCommon && *it == 0) continue; // the button is disabled then; never lose "[Common]"
        UpdateItemList(*it);
        ConfList.DelItem();
    }
    // Afterwards the row where the lowest deleted item stood is selected.
    UpdateItemList(rows.front());
}

void TUserListForm::BBtnIUpClick() {
    // "[Common]" stays first.
    if (spec_.HasCommon && ConfList.CurrentIndex() <= 1) return;
    UpdateItemList(ConfList.UpItem());
}

void TUserListForm::BBtnIDownClick() {
    // The common item at row 0 never moves down.
    if (spec_.HasCommon && ConfList.CurrentIndex() == 0) return;
    UpdateItemList(ConfList.DownItem());
}

// ---- the entry side

void TUserListForm::BtnCAddClick() {
    std::string text;
    if (!askText(BtnCAdd, LblRCont, QString(), spec_.EntryLength, text)) return;
    // AddContent returns the row of the new entry, which is then selected.
    UpdateContentList(ConfList.AddContent(text));
}

void TUserListForm::BtnCModClick() {
    const int row = LBoxCont->currentRow();
    if (row < 0) return;
    std::string text;
    if (!askText(BtnCMod, LblRCont, LBoxCont->item(row)->text(), spec_.EntryLength, text)) return;
    // ModContent returns the row to select after the edit.
    UpdateContentList(ConfList.ModContent(row, text));
}

void TUserListForm::BtnCDelClick() {
    int last = -1;
    const QSignalBlocker block(LBoxCont);
    // i advances only past unselected rows, because after a deletion the next entry moves into row
    // i. With rows 1 and 3 of 5 selected, row 1 is deleted and then the old row 3, now at row 2,
    // so last is 2 and that row is selected after the reload.
    for (int i = 0; i < LBoxCont->count();) {
        if (!LBoxCont->item(i)->isSelected()) {
            ++i;
            continue;
        }
        // ConfList and the widget lose the same row, so i indexes both.
        ConfList.DelContent(i);
        delete LBoxCont->takeItem(i);
        last = i;
    }
    UpdateContentList(last);
}

void TUserListForm::BtnCMoveClick() {
    const int selectedCount = static_cast<int>(selectedRows(*LBoxCont).size());
    if (selectedCount == 0) return;
    TFormUConfMove move(this);
    move.setWindowTitle(entryCaption(BtnCMove, LblRCont));
    move.HelpTopic = spec_.HelpTopic;
    std::vector<std::string> names;
    ConfList.LoadItem(names);
    std::vector<int> targets;
    // Destinations are the other items that can take every selected entry; with MaxEntries 10 and
    // 3 selected, an item holding 8 is left out. targets maps each row of the destination list to
    // its ConfList index.
    for (int i = 0; i < ConfList.Count(); ++i) {
        const int count = static_cast<int>(ConfList.Row(i).Entries.size());
        if (i == ConfList.CurrentIndex() || count + selectedCount > spec_.MaxEntries) continue;
        targets.push_back(i);
        move.LBoxDest->addItem(QString::fromStdString(names[static_cast<size_t>(i)]));
    }
    // When no item can take the entries, a message is shown instead of the move dialog.
    if (targets.empty()) {
        recordsvc::ShowMessage(kMsgCannotMove, kMsgProductName, this);
        return;
    }
    move.LBoxDest->setCurrentRow(0);
    if (dialogs::exec(move) != dialogs::mrOk) return;
    const int chosen = move.LBoxDest->currentRow();
    // A chosen row outside targets leaves everything as it is.
    if (chosen < 0 || chosen >= static_cast<int>(targets.size())) return;
    const int target = targets[static_cast<size_t>(chosen)];

    int last = -1;
    {
        const QSignalBlocker block(LBoxCont);
        // Uses the same shifting walk as BtnCDelClick. last is what MoveContent returned for the
        // final moved entry, and it becomes the row to select.
        for (int i = 0; i < LBoxCont->count();) {
            if (!LBoxCont->item(i)->isSelected()) {
                ++i;
                continue;
            }
            last = ConfList.MoveContent(i, target);
            delete LBoxCont->takeItem(i);
        }
    }
    UpdateContentList(last);
}

// UpContent and DownContent return the entry's new row, which is selected again.
void TUserListForm::BBtnCUpClick() { UpdateContentList(ConfList.UpContent(LBoxCont->currentRow())); }

void TUserListForm::BBtnCDownClick() { UpdateContentList(ConfList.DownContent(LBoxCont->currentRow())); }

// ---- defaults

int TUserListForm::itemChoices(int pair) {
    QComboBox& combo = *CBoxDI[static_cast<size_t>(pair)];
    std::vector<std::string> names;
    ConfList.LoadItem(names);
    // A leading common item is not offered as a default item. first maps shown rows back to
    // ConfList rows, so shown row 2 is ConfList row 3.
    const int first = spec_.HasCommon && !names.empty() && names.front() == CommonItemName ? 1 : 0;
    std::vector<std::string> shown(names.begin() + first, names.end());
    const std::string typed = combo.currentText().toStdString();
    int matched = -1;
    // An exact match of the typed text becomes the current choice. The return value is its
    // ConfList row, or -1 without a match.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == typed) {
            matched = static_cast<int>(i);
            break;
        }
    setChoices(combo, shown, matched);
    return matched < 0 ? -1 : matched + first;
}

void TUserListForm::CBoxDIDropDown(int pair) { itemChoices(pair); }

void TUserListForm::CBoxDCDropDown(int pair) {
    // The item combo is refreshed on the way. LoadContent is then called on the same vector for
    // the item that the typed text names, if any, and after that for the common item.
    const int item = itemChoices(pair);
    std::vector<std::string> entries;
    if (item >= 0) TListConfItem::LoadContent(ConfList.Row(item), entries);
    if (spec_.HasCommon && ConfList.Count() > 0 && ConfList.Row(0).Name == CommonItemName)
        TListConfItem::LoadContent(ConfList.Row(0), entries);
    setChoices(*CBoxDC[static_cast<size_t>(pair)], entries, -1);
}

// ---- closing

bool TUserListForm::writeDefaults() {
    // Each default is cut to its limit in code-page bytes before it is written.
    auto cut = [](const QComboBox& combo, int length) {
        return uconfedit::CutToCodePage(combo.currentText().toStdString(), length);
    };
    // The setters take a writable char*, so the text is copied into a NUL-terminated buffer. An
    // error code is shown and makes the call return false.
    auto write = [&](auto&& setter, std::string text) {
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        return recordsvc::ShowErrorCode(setter(buf.data()), spec_.CaptionId);
    };
    // Point defaults write one Location and one Point key, and the second write runs only if the
    // first succeeded.
    if (spec_.PointDefaults) {
        return write([&](char* v) { return set_uconf_string(spec_.ItemSection, "Location", v); },
                     cut(*CBoxDI[0], spec_.DefaultItemLength)) &&
               write([&](char* v) { return set_uconf_string(spec_.EntrySection, "Point", v); },
                     cut(*CBoxDC[0], spec_.DefaultEntryLength));
    }
    // All item defaults go first, then all entry defaults, each to index n + 1. The first failure
    // stops the rest.
    for (int n = 0; n < spec_.DefaultPairs; ++n)
        if (!write([&](char* v) { return set_uconf_index_data(spec_.ItemSection, n + 1, v); },
                   cut(*CBoxDI[static_cast<size_t>(n)], spec_.DefaultItemLength)))
            return false;
    for (int n = 0; n < spec_.DefaultPairs; ++n)
        if (!write([&](char* v) { return set_uconf_index_data(spec_.EntrySection, n + 1, v); },
                   cut(*CBoxDC[static_cast<size_t>(n)], spec_.DefaultEntryLength)))
            return false;
    return true;
}

void TUserListForm::BtnOkClick() {
    // The lists are saved before any default, and the defaults are not written after a failed list
    // save. Either failure closes the dialog with mrAbort.
    if (!recordsvc::ShowErrorCode(ConfList.SaveData(ConfDir, spec_.Files), spec_.CaptionId) || !writeDefaults()) {
        done(mrAbort);
        return;
    }
    done(dialogs::mrOk);
}

void TUserListForm::BtnCancelClick() { done(dialogs::mrCancel); }

void TUserListForm::reject() { done(dialogs::mrCancel); }

void TUserListForm::BtnHelpClick() { recordsvc::ShowHelp(spec_.HelpTopic); }
