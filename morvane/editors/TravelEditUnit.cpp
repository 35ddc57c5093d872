#include "morvane/editors/TravelEditUnit.h"

#include "common/Localestring.h"
#include "common/MessageIds.h"
#include "common/Qncommon.h"
#include "morvane/editors/RecordEditorHost.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DatePicker.h"
#include "platform/sys/gui/DialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Catalogue texts.
enum : int {
    MsgMemo = 279, MsgTitle = 318, MsgDate = 319, MsgCaptionNew = 403, MsgCaptionEdit = 404,
    MsgAlbum = 242, MsgTitleTaken = 506, MsgTitleRequired = 507,
};
constexpr unsigned BoxFlags = 0x30; // exclamation icon, OK button

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

QDate toQDate(TDateTime d) {
    int y = 0, m = 0, day = 0;
    db::DecodeDate(d, y, m, day);
    return QDate(y, m, day);
}

TDateTime fromQDate(const QDate& d) {
    TDateTime out = 0;
    db::TryEncodeDate(d.year(), d.month(), d.day(), out);
    return out;
}

// The memo's background: the window colour, or grey for a memo that could not be read.
void setMemoColour(QPlainTextEdit* memo, bool unreadable) {
    QPalette p = memo->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(unreadable ? QPalette::Mid : QPalette::Base));
    memo->setPalette(p);
}

} // namespace

TTravelEditForm::TTravelEditForm(TRecordEditorHost& host, QWidget* owner, db::TTable& travelTable,
                                 TMemIniFile& userCnf, bool isNew)
    : QDialog(owner), host_(host), table_(travelTable), userCnf_(userCnf), isNew_(isNew),
      stage_(host.LogDir(), album::TripAlbum, &host.Services()) {
    QFont f = font();
    host_.SetLanguageFont(f);
    setFont(f);
    buildControls();

    const std::vector<std::string> items = travel::ReadTripItems(uconfDir());
    for (int i = 0; i < travel::ItemCount; ++i) {
        UArt[i]->clear();
        UArtCont[i]->clear();
        for (const std::string& name : items) UArt[i]->addItem(qs(name));
    }
    resetForm();
    if (isNew_) {
        setWindowTitle(qs(host_.Services().Message(MsgCaptionNew)));
        // The defaults go into the texts only; the entry lists follow when the user picks an item.
        for (int i = 0; i < travel::ItemCount; ++i) {
            const QSignalBlocker quiet(UArt[i]);
            UArt[i]->setEditText(qs(userCnf_.ReadString("Travel Diary Item", std::to_string(i + 1), "")));
            UArtCont[i]->setEditText(qs(userCnf_.ReadString("Travel Diary Entry", std::to_string(i + 1), "")));
        }
    } else {
        setWindowTitle(qs(host_.Services().Message(MsgCaptionEdit)));
        travel::TTravelRecord t;
        if (travel::LoadTrip(table_, host_.CurrentTripId(), t)) {
            Title->setText(qs(t.Title));
            StartDate->setDate(toQDate(t.Start));
            EndDate->setDate(toQDate(t.End));
            // As for a new trip: the stored texts only, no entry lists.
            for (int i = 0; i < travel::ItemCount; ++i) {
                const QSignalBlocker quiet(UArt[i]);
                UArt[i]->setEditText(qs(t.UArt[i]));
                UArtCont[i]->setEditText(qs(t.UArtCont[i]));
            }
            Memo->setPlainText(qs(t.Memo));
            setMemoColour(Memo, t.MemoUnreadable);
            memoKept_ = t.MemoUnreadable;
        }
    }
}

TTravelEditForm::~TTravelEditForm() {
    stage_.Discard();
    host_.Services().CloseHelp();
}

void TTravelEditForm::buildControls() {
    TMainServices& s = host_.Services();
    auto* grid = new QGridLayout(this);
    lbl_Title = new QLabel(qs(s.Message(MsgTitle)), this);
    Title = new QLineEdit(this);
    Title->setObjectName("Title");
    // Typing takes only what the code page holds, and no more bytes than the columns keep.
    codepage::LimitTyping(Title, travel::TitleLength);
    grid->addWidget(lbl_Title, 0, 0);
    grid->addWidget(Title, 0, 1, 1, 3);

    lbl_Term = new QLabel(qs(s.Message(MsgDate)), this);
    StartDate = new TDatePicker(this);
    EndDate = new TDatePicker(this);
    // The dates read as every other date of the program does, in the user's order.
    for (TDatePicker* d : {StartDate, EndDate}) d->setDisplayFormat(ShortDateDisplayFormat());
    lbl_TermSep = new QLabel("-", this);
    auto* term = new QHBoxLayout;
    term->addWidget(StartDate);
    term->addWidget(lbl_TermSep);
    term->addWidget(EndDate);
    grid->addWidget(lbl_Term, 1, 0);
    grid->addLayout(term, 1, 1, 1, 3);

    for (int i = 0; i < travel::ItemCount; ++i) {
        UArt[i] = new QComboBox(this);
        UArtCont[i] = new QComboBox(this);
        for (QComboBox* c : {UArt[i], UArtCont[i]}) {
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            codepage::LimitTyping(c, travel::ItemLength);
        }
        UArt[i]->setObjectName(QString("UArt%1").arg(i + 1));
        UArtCont[i]->setObjectName(QString("UArtCont%1").arg(i + 1));
        connect(UArt[i], &QComboBox::currentTextChanged, this, [this, i] { UArtChange(i); });
        // Choosing the item already in the box changes no text, yet it fills the entries.
        connect(UArt[i], &QComboBox::activated, this, [this, i] { UArtChange(i); });
        grid->addWidget(UArt[i], 2 + i, 0, 1, 2);
        grid->addWidget(UArtCont[i], 2 + i, 2, 1, 2);
    }

    lbl_Memo = new QLabel(qs(s.Message(MsgMemo)), this);
    auto* memo = new TCodePageMemo(this);
    memo->SetByteLimit(travel::MemoLength);
    Memo = memo;
    Memo->setObjectName("Memo");
    connect(Memo, &QPlainTextEdit::textChanged, this, &TTravelEditForm::MemoChange);
    grid->addWidget(lbl_Memo, 10, 0);
    grid->addWidget(Memo, 11, 0, 1, 4);

    btn_Ok = new QPushButton(qs(s.Message(catalogue::kMsgOk)), this);
    btn_Cancel = new QPushButton(qs(s.Message(catalogue::kMsgCancel)), this);
    btn_Help = new QPushButton(qs(s.Message(catalogue::kMsgHelp)), this);
    btn_Album = new QPushButton(qs(s.Message(MsgAlbum)), this);
    btn_Ok->setDefault(true);
    connect(btn_Ok, &QPushButton::clicked, this, &TTravelEditForm::btn_OkClick);
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { done(dialogs::mrCancel); });
    connect(btn_Help, &QPushButton::clicked, this, &TTravelEditForm::btn_HelpClick);
    connect(btn_Album, &QPushButton::clicked, this, &TTravelEditForm::btn_AlbumClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_Album);
    buttons->addStretch();
    buttons->addWidget(btn_Ok);
    buttons->addWidget(btn_Cancel);
    buttons->addWidget(btn_Help);
    grid->addLayout(buttons, 12, 0, 1, 4);
}

void TTravelEditForm::resetForm() {
    Title->clear();
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    for (int i = 0; i < travel::ItemCount; ++i) {
        UArt[i]->setEditText(QString());
        UArtChange(i);
        UArtCont[i]->setEditText(QString());
    }
    Memo->clear();
}

std::string TTravelEditForm::uconfDir() const { return host_.TopDir() + "USERCONF"; }

void TTravelEditForm::UArtChange(int index) {
    if (index < 0 || index >= travel::ItemCount) index = 0;
    QComboBox* item = UArt[index];
    QComboBox* entries = UArtCont[index];
    const QString keep = entries->currentText();
    const int row = item->findText(item->currentText(), Qt::MatchFixedString);
    std::vector<std::string> lines;
    // An item that is not in the list, or whose content file is missing, offers no entries.
    const bool found = row >= 0 && travel::ReadTripEntries(uconfDir(), ss(item->itemText(row)), lines);
    entries->blockSignals(true);
    entries->clear();
    if (found)
        for (const std::string& l : lines) entries->addItem(qs(l));
    entries->setEditText(keep);
    entries->blockSignals(false);
}

// Typing gives an unreadable (grey) memo the normal colour back, and what is typed then replaces
// the stored bytes.
void TTravelEditForm::MemoChange() {
    setMemoColour(Memo, false);
    memoKept_ = false;
}

travel::TTravelRecord TTravelEditForm::collect() const {
    travel::TTravelRecord t;
    t.Title = ss(Title->text());
    t.Start = fromQDate(StartDate->date());
    t.End = fromQDate(EndDate->date());
    for (int i = 0; i < travel::ItemCount; ++i) {
        t.UArt[i] = ss(UArt[i]->currentText());
        t.UArtCont[i] = ss(UArtCont[i]->currentText());
    }
    // Line breaks are kept as the 8-bit text files and the other editor keep them.
    t.Memo = ss(Memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    t.MemoUnreadable = memoKept_;
    return t;
}

void TTravelEditForm::btn_OkClick() {
    // Each date as its box shows it; a box with a part left empty or a date the box does not
    // take is refused, as the title is.
    if (!TakeShownDates({StartDate, EndDate}, this, LocaleText(catalogue::Added::DateIncomplete),
                        LocaleText(catalogue::Added::DateOutsideRange)))
        return;
    const travel::TTravelRecord t = collect();
    const int editedId = isNew_ ? 0 : host_.CurrentTripId();
    travel::TitleCheck check = travel::TitleCheck::Ok;
    try {
        check = travel::CheckTitle(table_, t.Title, editedId);
    } catch (const std::exception&) {
        check = travel::TitleCheck::Ok; // an unreadable table is the store's failure, not the title's
    }
    if (check != travel::TitleCheck::Ok) {
        host_.Services().ShowMessageBoxCaption(check == travel::TitleCheck::Empty ? MsgTitleRequired : MsgTitleTaken,
                                               ss(windowTitle()), BoxFlags);
        Title->setFocus();
        return;
    }
    if (isNew_) storedId_ = travel::StoreTrip(table_, 0, t, &stage_);
    else if (editedId >= 1 && editedId <= 9999) storedId_ = travel::StoreTrip(table_, editedId, t, &stage_);
    if (storedId_ != 0) TellAlbumBesideLogBook(stage_, this);
    host_.RefreshTables();
    done(dialogs::mrOk);
}

void TTravelEditForm::btn_AlbumClick() {
    RunAlbumStageButton(stage_, host_, this, isNew_ ? 0 : host_.CurrentTripId(), true);
}

void TTravelEditForm::btn_HelpClick() {
    host_.Services().ShowHelp(isNew_ ? "QTNX.chm::/Travel/Travel.html#new_travel"
                                     : "QTNX.chm::/Travel/Travel.html#edit_travel");
}

void TTravelEditForm::done(int result) {
    // Every ending throws the album stage away; a stored trip has consumed it already.
    stage_.Discard();
    QDialog::done(result);
}

void TTravelEditForm::reject() { done(dialogs::mrCancel); }
