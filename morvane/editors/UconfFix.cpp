/*
 * Builds and runs the tabbed dialog that edits the fixed choice lists, the diver list, the default
 * combos and the three new-log radio groups. The constructor lays out the widgets. FormCreate then
 * reads the user folder's configuration into cnf_ and the diver list into entries_, and fills
 * lists, combos and radios while loading_ is still true, so none of that counts as a change. Edits
 * go only to entries_, and listChanged_, comboChanged_ and radioChanged_ record what the user
 * touched. current_ names the list that the shared Add, Modify, Delete and move buttons act on.
 * BtnOkClick writes the flagged parts back, and a start or save failure yields mrAbort.
 */
#include "morvane/editors/UconfFix.h"

#include "common/MessageIds.h"
#include "morvane/editors/DiverList.h"
#include "morvane/editors/FixedChoice.h"
#include "morvane/editors/RecordServices.h"
#include "morvane/editors/UconfEdit.h"
#include "morvane/formats/ListTextFile.h"
#include "pellivar/Pellivar.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/FormSize.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kMsgCaption = 378;
using catalogue::kMsgCancel, catalogue::kMsgHelp, catalogue::kMsgOk;
constexpr int kMsgAdd = 139, kMsgDelete = 140, kMsgModify = 374;
constexpr int kMsgInitial = 377;
constexpr int kMsgNoUserEnvironment = 523;
constexpr const char* kHelpTopic = "QTNX.chm::/SetFixItem/SetFixItem.html";

// Pages in tab order, and the list each page puts the focus on (-1: none).
enum Page { kPageDefault, kPageDiver, kPageWeather, kPageTank, kPageDServe, kPageStyle, kPageSeaCond, kPageSuitInner,
            kPageMaterial };
// Indexed by Page. SheetShow returns before it reads the -1 entry of kPageDefault. Each other
// entry is the first list on that page, so kPageStyle gives kAccess, and the water body list
// becomes current only when it is focused or clicked.
constexpr int kFirstList[] = {-1, TFormUConfFix::kDiver, TFormUConfFix::kWeather, TFormUConfFix::kTank,
                              TFormUConfFix::kDServe, TFormUConfFix::kAccess, TFormUConfFix::kSeaCond,
                              TFormUConfFix::kSuit, TFormUConfFix::kMaterial};

// Object names of the three radio group boxes, in RadioIndex order.
const char* const kRadioNames[] = {"DefaultDiveType", "DefaultUnit", "DefaultDiveKind"};
// Caption and the two items of each radio group.
constexpr int kRadioTexts[][3] = {{129, 131, 130}, {360, 284, 285}, {286, 288, 287}};

// The list whose entries a default combo offers.
int listOfCombo(int combo) {
    // A key without a list section offers the diver list. For any other key, the list index is the
    // offset of its FixedLists() entry, which this file uses as the ListIndex.
    const char* section = fixedchoice::DefaultKeys()[static_cast<size_t>(combo)].ListSection;
    if (!section) return TFormUConfFix::kDiver;
    const fixedchoice::TFixedList* list = fixedchoice::FindFixedList(section);
    return static_cast<int>(list - fixedchoice::FixedLists().data());
}

// Gives the section, control name and length and entry limits of a list, with FixedLists() indexed
// by ListIndex throughout this file.
const fixedchoice::TFixedList& limits(int list) { return fixedchoice::FixedLists()[static_cast<size_t>(list)]; }

// Returns the selected rows in ascending row order.
std::vector<int> selectedRows(const QListWidget& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected()) rows.push_back(i);
    return rows;
}

} // namespace

// loading_ is cleared only after FormCreate, so the combo texts FormCreate sets do not mark
// comboChanged_ and the skin-dive rule applied at load marks no radio group.
TFormUConfFix::TFormUConfFix(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormUConfFix"));
    build();
    FormCreate();
    loading_ = false;
}

TFormUConfFix::~TFormUConfFix() { recordsvc::CloseHelp(); }

void TFormUConfFix::build() {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    recordsvc::ApplyFont(*this);
    setWindowTitle(recordsvc::Text(kMsgCaption));
    auto name = [](QObject* o, const char* n) { o->setObjectName(QString::fromLatin1(n)); };
    auto button = [&](int msg, const char* n) {
        auto* b = new QPushButton(msg ? recordsvc::Text(msg) : QString(), this);
        name(b, n);
        return b;
    };

    PageControl = new QTabWidget(this);
    name(PageControl, "PageControl");
    auto page = [&](const char* n, const QString& caption) {
        auto* w = new QWidget(PageControl);
        name(w, n);
        PageControl->addTab(w, caption);
        return w;
    };
    // Each list is named after its FixedLists() control and watched by eventFilter for focus. It
    // reports selection changes to LBoxClick with its own index.
    auto makeList = [&](int list) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(limits(list).Control));
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->installEventFilter(this);
        connect(l, &QListWidget::itemSelectionChanged, this, [this, list] { LBoxClick(list); });
        Lists[static_cast<size_t>(list)] = l;
        return l;
    };
    // Typing in the combo is limited by LimitTyping to the key's Length, and the drop-down refills
    // the choices. A typed change marks the combo for saving unless the form is still loading.
    auto makeCombo = [&](int combo) {
        const fixedchoice::TDefaultKey& key = fixedchoice::DefaultKeys()[static_cast<size_t>(combo)];
        auto* c = new TDropDownCombo(this);
        c->setObjectName(QString::fromLatin1(key.Control));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        codepage::LimitTyping(c, key.Length);
        c->OnDropDown = [this, combo] { CBoxDiverDown(combo); };
        connect(c, &QComboBox::editTextChanged, this, [this, combo] {
            // Texts set by FormCreate arrive here too, and loading_ keeps them from counting as
            // user edits.
            if (loading_) return;
            comboChanged_[static_cast<size_t>(combo)] = true;
            CBoxChange();
        });
        DefaultCombos[static_cast<size_t>(combo)] = c;
        return c;
    };
    auto labelled = [&](QGridLayout* grid, int row, int textId, QWidget* w) {
        grid->addWidget(new QLabel(recordsvc::Text(textId), this), row, 0);
        grid->addWidget(w, row, 1);
    };
    // A list with its default combo below it, on a page or in a group.
    auto listWithDefault = [&](QWidget* parent, int list, int combo) {
        auto* v = new QVBoxLayout(parent);
        v->addWidget(makeList(list));
        auto* grid = new QGridLayout;
        labelled(grid, 0, kMsgInitial, makeCombo(combo));
        v->addLayout(grid);
    };
    auto group = [&](QWidget* parent, const char* n, int textId) {
        auto* g = new QGroupBox(recordsvc::Text(textId), parent);
        name(g, n);
        return g;
    };

    SheetNewLogDefault = page("SheetNewLogDefault", recordsvc::Text(414));
    {
        auto* v = new QVBoxLayout(SheetNewLogDefault);
        // Each radio group gets two buttons with ids 0 and 1. The id is the item index that
        // RadioIndexOf returns and that BtnOkClick stores.
        for (int r = 0; r < kRadioCount; ++r) {
            auto* box = group(SheetNewLogDefault, kRadioNames[r], kRadioTexts[r][0]);
            auto* bg = new QButtonGroup(box);
            auto* h = new QHBoxLayout(box);
            for (int item = 0; item < 2; ++item) {
                auto* rb = new QRadioButton(recordsvc::Text(kRadioTexts[r][item + 1]), box);
                bg->addButton(rb, item);
                h->addWidget(rb);
            }
            // Only a click marks the group changed, because the setChecked calls in showRadios and
            // applyDiveKindRule emit no idClicked.
            connect(bg, &QButtonGroup::idClicked, this, [this, r](int) {
                radioChanged_[static_cast<size_t>(r)] = true;
                CBoxChange();
            });
            RadioBoxes[static_cast<size_t>(r)] = box;
            Radios[static_cast<size_t>(r)] = bg;
            v->addWidget(box);
        }
        v->addStretch();
    }

    SheetDiver = page("SheetDiver", recordsvc::Text(252));
    {
        auto* v = new QVBoxLayout(SheetDiver);
        v->addWidget(makeList(kDiver));
        auto* grid = new QGridLayout;
        labelled(grid, 0, 415, makeCombo(kCDiver));
        labelled(grid, 1, 416, makeCombo(kCBuddy));
        labelled(grid, 2, 88, makeCombo(kCGuide));
        v->addLayout(grid);
    }
    SheetWeather = page("SheetWeather", recordsvc::Text(262));
    (new QVBoxLayout(SheetWeather))->addWidget(makeList(kWeather));
    SheetTank = page("SheetTank", recordsvc::Text(265));
    (new QVBoxLayout(SheetTank))->addWidget(makeList(kTank));
    SheetDServe = page("SheetDServe", recordsvc::Text(127));
    listWithDefault(SheetDServe, kDServe, kCDServe);

    SheetStyle = page("SheetStyle", recordsvc::Text(112));
    GbxAccess = group(SheetStyle, "GbxAccess", 111);
    GbxWaterBody = group(SheetStyle, "GbxWaterBody", 87);
    listWithDefault(GbxAccess, kAccess, kCAccess);
    listWithDefault(GbxWaterBody, kWaterBody, kCWaterBody);
    {
        auto* h = new QHBoxLayout(SheetStyle);
        h->addWidget(GbxAccess);
        h->addWidget(GbxWaterBody);
    }
    SheetSeaCond = page("SheetSeaCond", recordsvc::Text(110));
    (new QVBoxLayout(SheetSeaCond))->addWidget(makeList(kSeaCond));

    SheetSuitInner = page("SheetSuitInner", recordsvc::Text(105) + QStringLiteral(" / ") + recordsvc::Text(104));
    GbxSuit = group(SheetSuitInner, "GbxSuit", 105);
    GbxInner = group(SheetSuitInner, "GbxInner", 104);
    listWithDefault(GbxSuit, kSuit, kCSuit);
    listWithDefault(GbxInner, kInner, kCInner);
    {
        auto* h = new QHBoxLayout(SheetSuitInner);
        h->addWidget(GbxSuit);
        h->addWidget(GbxInner);
    }
    SheetMaterial = page("SheetMaterial", recordsvc::Text(102));
    (new QVBoxLayout(SheetMaterial))->addWidget(makeList(kMaterial));

    // The entry dialog's title names the list's page, or its group where a page holds two.
    const std::array<QWidget*, kListCount> titled = {SheetDiver, SheetWeather, SheetTank, SheetDServe, GbxAccess,
                                                     GbxWaterBody, SheetSeaCond, GbxSuit, GbxInner, SheetMaterial};
    // listCaptions_ supplies askText's entry caption. A kWaterBody entry is titled with the
    // GbxWaterBody group title, and a kTank entry with the tank page's tab text.
    for (int l = 0; l < kListCount; ++l) {
        QWidget* w = titled[static_cast<size_t>(l)];
        auto* g = qobject_cast<QGroupBox*>(w);
        listCaptions_[static_cast<size_t>(l)] = g ? g->title() : PageControl->tabText(PageControl->indexOf(w));
    }

    BtnAdd = button(kMsgAdd, "BtnAdd");
    BtnMod = button(kMsgModify, "BtnMod");
    BtnDel = button(kMsgDelete, "BtnDel");
    BBtnUp = button(0, "BBtnUp");
    BBtnDown = button(0, "BBtnDown");
    BBtnUp->setText(QStringLiteral("\u25b2"));
    BBtnDown->setText(QStringLiteral("\u25bc"));
    BtnOk = button(kMsgOk, "BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = button(kMsgCancel, "BtnCancel");
    BtnHelp = button(kMsgHelp, "BtnHelp");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {BtnAdd, BtnMod, BtnDel, BBtnUp, BBtnDown}) buttons->addWidget(w);
    buttons->addStretch();
    for (QWidget* w : {BtnOk, BtnCancel, BtnHelp}) buttons->addWidget(w);
    layout->addLayout(buttons);

    // One size for every page: all tabs in view, and room for the list buttons that the first
    // page hides.
    PageControl->setMinimumWidth(PageControl->tabBar()->sizeHint().width() + 4);
    formsize::FixAtLeast(*this, QSize());

    // Every tab change goes through SheetShow, which shows or hides the list buttons and moves the
    // focus to the page's first list.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int p) { SheetShow(p); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnMod, &QPushButton::clicked, this, [this] { BtnModClick(); });
    connect(BtnDel, &QPushButton::clicked, this, [this] { BtnDelClick(); });
    connect(BBtnUp, &QPushButton::clicked, this, [this] { BBtnUpClick(); });
    connect(BBtnDown, &QPushButton::clicked, this, [this] { BBtnDownClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

// ---- opening

void TFormUConfFix::FormCreate() {
    // Without the user folder the dialog cannot work, and startResult_ makes Execute and exec
    // return mrAbort without showing it.
    char dir[PELLIVAR_MAX_PATH] = {};
    if (!path_uconf_dir(dir)) {
        recordsvc::ShowMessage(kMsgNoUserEnvironment, kMsgCaption, nullptr);
        startResult_ = dialogs::mrAbort;
        return;
    }
    confDir_ = dir;
    {
        // The tab is set with signals blocked, then SheetShow is called directly, so the list
        // buttons are hidden even when the index does not change and no currentChanged arrives.
        const QSignalBlocker block(PageControl);
        PageControl->setCurrentIndex(kPageDefault);
    }
    SheetShow(kPageDefault);

    // All fixed lists, radio defaults and default texts come from one in-memory copy of the user
    // configuration file, which saveCnf writes back.
    cnf_ = std::make_unique<TMemIniFile>(listfile::PathInFolder(confDir_, fixedchoice::UserCnfFileName));
    const fixedchoice::TRadioDefaults radios = fixedchoice::ReadRadioDefaults(*cnf_);
    showRadios(radios.DiveTypeIndex, radios.UnitIndex, radios.DiveKindIndex);

    // The diver list is read first, from its own file, and a failure aborts before any fixed list
    // is loaded.
    if (!recordsvc::ShowErrorCode(diverlist::Read(confDir_, entries_[kDiver]), kMsgCaption)) {
        startResult_ = dialogs::mrAbort;
        return;
    }
    fillList(kDiver, -1);
    // Fixed lists begin at kWeather. Each is read with its section's length and entry limits and
    // shown with no row selected.
    for (int l = kWeather; l < kListCount; ++l) {
        const fixedchoice::TFixedList& list = limits(l);
        entries_[static_cast<size_t>(l)] =
            fixedchoice::ReadFixedList(*cnf_, list.Section, list.MaxLength, std::string(), list.MaxEntries);
        fillList(l, -1);
    }
    // Default texts are set while loading_ is true, so editTextChanged marks no combo.
    for (int c = 0; c < kComboCount; ++c)
        DefaultCombos[static_cast<size_t>(c)]->setEditText(
            QString::fromStdString(fixedchoice::ReadDefaultText(*cnf_, fixedchoice::DefaultKeys()[static_cast<size_t>(c)])));
    // Applied after the radios are shown, so a stored skin dive with another kind shows item 0 and
    // a disabled group. loading_ keeps that correction from marking the group changed.
    applyDiveKindRule();
}

void TFormUConfFix::showRadios(int diveType, int unit, int diveKind) {
    // Selections made here are no user's choice: they set no changed flag.
    const int items[] = {diveType, unit, diveKind};
    // A stored index with no button, for example 5, leaves that group with nothing checked, and
    // RadioIndexOf reads that as 0.
    for (int r = 0; r < kRadioCount; ++r)
        if (QAbstractButton* b = Radios[static_cast<size_t>(r)]->button(items[r])) b->setChecked(true);
}

// Execute and exec both return the start failure instead of showing a dialog that could not load.
int TFormUConfFix::Execute() {
    if (startResult_ != 0) return startResult_;
    return dialogs::exec(*this);
}

int TFormUConfFix::exec() {
    if (startResult_ != 0) return startResult_;
    return QDialog::exec();
}

// checkedId is -1 when no button is checked, and that counts as item 0.
int TFormUConfFix::RadioIndexOf(RadioIndex group) const {
    const int id = Radios[static_cast<size_t>(group)]->checkedId();
    return id < 0 ? 0 : id;
}

// click() emits idClicked, so this marks the group changed and reapplies the skin-dive rule just
// as a mouse click does.
void TFormUConfFix::ClickRadio(RadioIndex group, int item) {
    if (QAbstractButton* b = Radios[static_cast<size_t>(group)]->button(item)) b->click();
}

// ---- pages and lists

bool TFormUConfFix::eventFilter(QObject* watched, QEvent* event) {
    // Focus entering any list makes it current_. The event is passed on, not consumed.
    if (event->type() == QEvent::FocusIn)
        for (int l = 0; l < kListCount; ++l)
            if (watched == Lists[static_cast<size_t>(l)]) LBoxEnter(l);
    return QDialog::eventFilter(watched, event);
}

void TFormUConfFix::SheetShow(int page) {
    // Leaving the defaults page brings the list buttons back. shownPage_ starts at -1, so the
    // first SheetShow call never does this.
    if (shownPage_ == kPageDefault && page != kPageDefault) SheetNewLogDefaultHide();
    shownPage_ = page;
    if (page == kPageDefault) {
        SheetNewLogDefaultShow();
        return;
    }
    // Pages outside kFirstList are ignored.
    if (page < 0 || page >= static_cast<int>(std::size(kFirstList))) return;
    const int list = kFirstList[page];
    // The explicit LBoxEnter makes the list current even when setFocus sends no FocusIn, as when
    // the list already has the focus.
    Lists[static_cast<size_t>(list)]->setFocus();
    LBoxEnter(list);
}

// The first page has no list, so the list buttons are hidden while it shows; current_ keeps its
// last list.
void TFormUConfFix::SheetNewLogDefaultShow() {
    for (QWidget* w : {BtnAdd, BtnMod, BtnDel, BBtnUp, BBtnDown}) w->hide();
}

void TFormUConfFix::SheetNewLogDefaultHide() {
    for (QWidget* w : {BtnAdd, BtnMod, BtnDel, BBtnUp, BBtnDown}) w->show();
}

void TFormUConfFix::LBoxEnter(int list) {
    // An out-of-range list, such as the -1 of the defaults page, leaves current_ as it is.
    if (list < 0 || list >= kListCount) return;
    current_ = list;
    updateButtons();
}

void TFormUConfFix::LBoxClick(int list) {
    // A click in a list that has not had the focus still makes it the one the buttons act on.
    if (list != current_) LBoxEnter(list);
    else updateButtons();
}

// Refills the widget from entries_ with its signals blocked, so no itemSelectionChanged reaches
// LBoxClick. select is the row to select, and -1 or a row past the end selects none.
void TFormUConfFix::fillList(int list, int select) {
    QListWidget& w = *Lists[static_cast<size_t>(list)];
    const QSignalBlocker block(w);
    w.clear();
    for (const std::string& e : entries_[static_cast<size_t>(list)]) w.addItem(QString::fromStdString(e));
    if (select >= 0 && select < w.count()) w.setCurrentRow(select, QItemSelectionModel::ClearAndSelect);
}

void TFormUConfFix::updateButtons() {
    // Before any list has been entered, every list button is disabled.
    if (current_ < 0) {
        for (QWidget* w : {BtnAdd, BtnMod, BtnDel, BBtnUp, BBtnDown}) w->setEnabled(false);
        return;
    }
    const QListWidget& w = *Lists[static_cast<size_t>(current_)];
    const std::vector<int> rows = selectedRows(w);
    // fixedchoice decides the enabling from the row count, the list's MaxEntries, the number of
    // selected rows and, for a single selection, its row.
    const fixedchoice::TListButtons b = fixedchoice::ListButtonStates(
        w.count(), limits(current_).MaxEntries, static_cast<int>(rows.size()), rows.size() == 1 ? rows.front() : -1);
    BtnAdd->setEnabled(b.Add);
    BtnMod->setEnabled(b.Modify);
    BtnDel->setEnabled(b.Delete);
    BBtnUp->setEnabled(b.Up);
    BBtnDown->setEnabled(b.Down);
}

bool TFormUConfFix::askText(QPushButton* button, const QString& text, std::string& out) {
    // The caption joins the pressed button's text with the list's page or group title, and the
    // entry is limited to the list's MaxLength.
    const QString caption = recordsvc::EntryCaption(button->text(), listCaptions_[static_cast<size_t>(current_)]);
    TFormUConfEdit edit(this, caption, text, limits(current_).MaxLength);
    // Cancel leaves out untouched and returns false, so callers change nothing.
    if (dialogs::exec(edit) != dialogs::mrOk) return false;
    out = edit.Text();
    return true;
}

// ---- list editing

void TFormUConfFix::BtnAddClick() {
    if (current_ < 0) return;
    auto& entries = entries_[static_cast<size_t>(current_)];
    // Re-checks the entry limit before asking, then appends the new text at the end.
    if (static_cast<int>(entries.size()) >= limits(current_).MaxEntries) return;
    std::string text;
    if (!askText(BtnAdd, QString(), text)) return;
    entries.push_back(text);
    listChanged_[static_cast<size_t>(current_)] = true;
    // Selects the new last row, so a third entry gives row 2.
    fillList(current_, static_cast<int>(entries.size()) - 1);
    updateButtons();
}

void TFormUConfFix::BtnModClick() {
    if (current_ < 0) return;
    const std::vector<int> rows = selectedRows(*Lists[static_cast<size_t>(current_)]);
    // Modify acts only on a single selected row.
    if (rows.size() != 1) return;
    const int row = rows.front();
    auto& entries = entries_[static_cast<size_t>(current_)];
    std::string text;
    if (!askText(BtnMod, QString::fromStdString(entries[static_cast<size_t>(row)]), text)) return;
    entries[static_cast<size_t>(row)] = text;
    listChanged_[static_cast<size_t>(current_)] = true;
    fillList(current_, row);
    updateButtons();
}

void TFormUConfFix::BtnDelClick() {
    if (current_ < 0) return;
    const std::vector<int> rows = selectedRows(*Lists[static_cast<size_t>(current_)]);
    if (rows.empty()) return;
    // DeleteRows removes the selected rows and returns the row that fillList then selects.
    const int select = fixedchoice::DeleteRows(entries_[static_cast<size_t>(current_)], rows);
    listChanged_[static_cast<size_t>(current_)] = true;
    fillList(current_, select);
    updateButtons();
}

void TFormUConfFix::BBtnUpClick() {
    if (current_ < 0) return;
    const std::vector<int> rows = selectedRows(*Lists[static_cast<size_t>(current_)]);
    // Only a single row below the top can move up. MoveRow returns its new row, which stays
    // selected.
    if (rows.size() != 1 || rows.front() == 0) return;
    const int to = fixedchoice::MoveRow(entries_[static_cast<size_t>(current_)], rows.front(), -1);
    listChanged_[static_cast<size_t>(current_)] = true;
    fillList(current_, to);
    updateButtons();
}

void TFormUConfFix::BBtnDownClick() {
    if (current_ < 0) return;
    const std::vector<int> rows = selectedRows(*Lists[static_cast<size_t>(current_)]);
    // A single row can move down only if it is not the last row.
    if (rows.size() != 1 || rows.front() >= Lists[static_cast<size_t>(current_)]->count() - 1) return;
    const int to = fixedchoice::MoveRow(entries_[static_cast<size_t>(current_)], rows.front(), 1);
    listChanged_[static_cast<size_t>(current_)] = true;
    fillList(current_, to);
    updateButtons();
}

// ---- defaults

void TFormUConfFix::CBoxDiverDown(int combo) {
    // The pick list offers the list as it stands now, unsaved changes included; the typed text stays.
    QComboBox& c = *DefaultCombos[static_cast<size_t>(combo)];
    const QString typed = c.currentText();
    // Signals are blocked so that refilling the choices and restoring the text do not mark the
    // combo changed.
    const QSignalBlocker block(c);
    c.clear();
    for (const std::string& e : entries_[static_cast<size_t>(listOfCombo(combo))]) c.addItem(QString::fromStdString(e));
    // findText gives -1 when the typed text is not an entry, so no choice is current. setEditText
    // then puts back the typed text, which the refill can have replaced.
    c.setCurrentIndex(c.findText(typed));
    c.setEditText(typed);
}

// Every default combo edit and radio click ends here, and only the skin-dive rule depends on them.
void TFormUConfFix::CBoxChange() { applyDiveKindRule(); }

void TFormUConfFix::applyDiveKindRule() {
    // A skin dive carries no tank: its gas is always air.
    const bool skin = RadioIndexOf(kDiveType) == 1;
    // setChecked emits no idClicked, so the forced change to item 0 marks the group here, except
    // while loading.
    if (skin && RadioIndexOf(kDiveKind) != 0) {
        Radios[kDiveKind]->button(0)->setChecked(true);
        if (!loading_) radioChanged_[kDiveKind] = true;
    }
    // The dive kind group stays disabled while skin is chosen.
    RadioBoxes[kDiveKind]->setEnabled(!skin);
}

// ---- closing

bool TFormUConfFix::saveCnf() {
    // UpdateFile writes the whole in-memory configuration. A failure shows error code -2005 under
    // the dialog caption.
    if (cnf_->UpdateFile()) return true;
    recordsvc::ShowErrorCode(-2005, kMsgCaption);
    return false;
}

void TFormUConfFix::BtnOkClick() {
    // A dialog that never loaded closes with its start result and writes nothing.
    if (startResult_ != 0) {
        done(startResult_);
        return;
    }
    using namespace fixedchoice;
    // The radio groups go to disk first, so a failure further on leaves them written.
    if (radioChanged_[kDiveType] || radioChanged_[kUnit] || radioChanged_[kDiveKind]) {
        // Dive type and unit are stored as item index + 1, so skin (item 1) is written as 2. Dive
        // kind is stored as the index itself and forced to 0 for skin.
        const int type = RadioIndexOf(kDiveType);
        if (radioChanged_[kDiveType]) WriteUserInt(*cnf_, "Default", "Dive Type", type + 1);
        if (radioChanged_[kUnit]) WriteUserInt(*cnf_, "Measure", "Mode", RadioIndexOf(kUnit) + 1);
        if (radioChanged_[kDiveKind]) WriteUserInt(*cnf_, "Default", "Dive Kind", type == 1 ? 0 : RadioIndexOf(kDiveKind));
        // The changed radio values are saved in one write, and a failure stops before anything
        // else is written.
        if (!saveCnf()) {
            done(dialogs::mrAbort);
            return;
        }
    }
    // The diver list goes to its own file, only when it was edited. Its failure stops before any
    // default or fixed list is written.
    if (listChanged_[kDiver] && !recordsvc::ShowErrorCode(diverlist::Write(confDir_, entries_[kDiver]), kMsgCaption)) {
        done(dialogs::mrAbort);
        return;
    }

    // Defaults and fixed lists are written to cnf_ in memory and saved together at the end, only
    // if anything was written.
    bool dirty = false;
    auto writeDefault = [&](int combo) {
        if (!comboChanged_[static_cast<size_t>(combo)]) return;
        WriteDefaultText(*cnf_, DefaultKeys()[static_cast<size_t>(combo)],
                         DefaultCombos[static_cast<size_t>(combo)]->currentText().toStdString());
        dirty = true;
    };
    // The diver, buddy and guide defaults are written before any fixed list.
    for (int c : {kCDiver, kCBuddy, kCGuide}) writeDefault(c);
    // Each changed fixed list is written with its MaxLength, followed by the changed defaults
    // drawn from that list, so kCAccess follows kAccess when listOfCombo maps it there.
    for (int l = kWeather; l < kListCount; ++l) {
        if (listChanged_[static_cast<size_t>(l)]) {
            WriteFixedList(*cnf_, limits(l).Section, entries_[static_cast<size_t>(l)], limits(l).MaxLength);
            dirty = true;
        }
        for (int c = kCDServe; c < kComboCount; ++c)
            if (listOfCombo(c) == l) writeDefault(c);
    }
    if (dirty && !saveCnf()) {
        done(dialogs::mrAbort);
        return;
    }
    done(dialogs::mrOk);
}

void TFormUConfFix::BtnCancelClick() { done(dialogs::mrCancel); }

// Escape and the close box end with mrCancel through done, the same result as BtnCancel.
void TFormUConfFix::reject() { done(dialogs::mrCancel); }

void TFormUConfFix::BtnHelpClick() { recordsvc::ShowHelp(kHelpTopic); }
