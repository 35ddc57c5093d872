/*
 * The log editor dialog. It builds every control, moves their values to and from a LogEditModel,
 * and drives loading, storing, stepping between logs and creating new ones through the host and
 * the record functions. FormCreate, run at the end of the constructor, either fills the new-log
 * defaults or loads the host's current row; when it can do neither it marks the dialog closed, and
 * exec then returns Rejected without showing. The four mode flags change through SetScuba,
 * SetNitrox, SetAltitude and SetWatchData, each of which ends in ApplyModes, which enables, locks
 * and colours the controls from all four flags together. Album changes are staged, committed only
 * after a successful store, and discarded when the dialog closes.
 */
#include "morvane/editors/LogEditUnit.h"

#include "common/DecimalText.h"
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/editors/AlbumStage.h"
#include "morvane/editors/FixedChoice.h"
#include "morvane/editors/LogEditLists.h"
#include "morvane/editors/LogEditRecord.h"
#include "morvane/editors/RecordEditorHost.h"
#include "morvane/formats/AlbumFile.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DatePicker.h"
#include "platform/sys/gui/FormSize.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>

// The destructor clears this pointer only while it still points at the form being destroyed.
TLogEditForm* LogEditForm = nullptr;

using namespace logedit;

namespace {

constexpr int kMsgContinue = 442;
constexpr int kMsgSaveFailed = 541;
constexpr const char* kHelpNewLog = "QTNX.chm::/Log/Log.html#new_log";
constexpr const char* kHelpEditLog = "QTNX.chm::/Log/Log.html#edit_log";

// The usual album stage: "Qnnx-001.nxl" in the host's log folder.
class StageAlbum : public TLogEditAlbum {
public:
    explicit StageAlbum(TLogEditHost& host)
        : host_(host), stage_(host.LogDir(), album::DiveAlbum, host.MainServices()) {}
    // Prepare gives the folder to edit, or an empty string when staging failed; in that case the
    // user is told instead of the album editor being opened.
    void EditAlbum(QWidget* owner, int logId) override {
        const std::string folder = stage_.Prepare(logId);
        if (!folder.empty()) host_.RunAlbumEditor(owner, folder);
        else TellAlbumBesideLogBook(stage_, owner);
    }
    // A failed commit is reported with the same message as a failed preparation.
    void Commit(QWidget* owner, int logId) override {
        if (!stage_.Commit(logId, owner)) TellAlbumBesideLogBook(stage_, owner);
    }
    void Discard() override { stage_.Discard(); }

private:
    TLogEditHost& host_;
    album::TAlbumStage stage_;
};

// Only fields that get a kind here receive the focus-out filter and the exit check. The pick-list
// fields and the memo fall to nullopt.
std::optional<CheckKind> checkKindOf(Field f) {
    switch (f) {
    case RestHour: case EntryHour: case SurfHour: case DiveHour: return CheckKind::Hour;
    case RestMin: case RestSec: case EntryMin: case EntrySec: case SurfMin: case SurfSec: case DiveMin:
    case DiveSec: return CheckKind::MinSec;
    case StartPre: return CheckKind::StartPre;
    case EndPre: return CheckKind::EndPre;
    case MaxDepth: case AveDepth: case Capa: case Consum: case Weight: case ClarityH: case ClarityV: case PO2ATA:
    case StopDepth: return CheckKind::PlusReal;
    case Temp: case AveWater: case MinWater: return CheckKind::Real;
    case Alt: return CheckKind::Int;
    case TodayNo: return CheckKind::TodayNo;
    case DiveNo: return CheckKind::DiveNo;
    case PO2Percent: return CheckKind::PO2Percent;
    case DiveCount: return CheckKind::DiveCount;
    case StopTime: return CheckKind::StopTime;
    default: return std::nullopt;
    }
}

// Counts whole days from 30 December 1899 and adds the time of day as a fraction of 86,400,000 ms:
// noon on 31 December 1899 gives 1.5.
TDateTime toDateTime(const QDateTime& t) {
    const qint64 days = QDate(1899, 12, 30).daysTo(t.date());
    return static_cast<double>(days) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

// db::DecodeDate splits the day number into year, month and day; the time of day is not carried
// into the QDate.
QDate toQDate(TDateTime d) {
    int y = 1899, m = 12, day = 30;
    db::DecodeDate(d, y, m, day);
    return QDate(y, m, day);
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Replaces the pick list but keeps the text already typed. Signals are blocked while the box is
// cleared and refilled, so currentTextChanged does not fire; the Location and user-item boxes
// refill other lists on that signal.
void setItems(QComboBox* combo, const std::vector<std::string>& items) {
    const QString text = combo->currentText();
    combo->blockSignals(true);
    combo->clear();
    for (const auto& i : items) combo->addItem(qs(i));
    combo->setEditText(text);
    combo->blockSignals(false);
}

// Changes only the Base colour, the background of entry areas, taking it from the application
// palette's role. Button gives the grey of locked or disabled fields, and Mid the grey of an
// unreadable memo.
void setBase(QWidget* w, QPalette::ColorRole role) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(role));
    w->setPalette(p);
}

} // namespace

// The order matters: controls exist before captions, unit labels and lists are set, and FormCreate
// runs last because it loads values into those filled lists.
TLogEditForm::TLogEditForm(QWidget* owner, TLogEditHost& host, TMemIniFile& userCnf, bool isNew,
                           std::unique_ptr<TLogEditAlbum> album)
    : QDialog(owner), host_(host), userCnf_(userCnf), album_(std::move(album)) {
    IsNewLog = isNew;
    // When no album is passed, the form falls back to the staged album in the host's log folder.
    if (!album_) album_ = std::make_unique<StageAlbum>(host_);
    uconfDir_ = host_.UserConfDir();
    QFont f = font();
    host_.SetLanguageFont(f);
    setFont(f);
    buildControls();
    setCaptions();

    const std::pair<const char*, const char*> measures[] = {{"StartPreUnit", "Pressure"},
                                                            {"CapaUnit", "Capacity"},
                                                            {"ConsumUnit", "Consumption"},
                                                            {"WeightUnit", "Weight"}};
    const char* defaults[] = {"Kg/cm2", "L", "Kg/cm2/min", "Kg"};
    // The pressure, capacity, consumption and weight labels come from [Measure] in the user file,
    // with metric texts as defaults. The end-pressure label then copies the start-pressure label,
    // so it is set afterwards.
    for (int i = 0; i < 4; ++i)
        UnitLabel(measures[i].first)->setText(qs(userCnf_.ReadString("Measure", measures[i].second, defaults[i])));
    UnitLabel("EndPreUnit")->setText(UnitLabel("StartPreUnit")->text());

    const std::pair<Field, const char*> sections[] = {
        {DServ, "Diving Service"}, {Suit, "Suit"},       {Inner, "Inner"},
        {TankMat, "Tank"},         {Material, "Material"}, {Weather, "Weather"},
        {Style1, "Style - Access"}, {Style2, "Style - Water Body"}, {SeaCond, "Sea Condition"}};
    for (const auto& [field, section] : sections) FillComboFromSection(Combo(field), section);

    // The location and user-item names are kept in members because FillPointList and
    // UArtComboBoxChange look them up again later.
    locations_ = LocationNames(uconfDir_);
    setItems(Combo(Location), locations_);
    userItems_ = UserItemNames(uconfDir_);
    for (int i = 0; i < 4; ++i) setItems(Combo(static_cast<Field>(UArt1 + i)), userItems_);
    std::vector<std::string> divers;
    fixedchoice::ReadDiverList(uconfDir_, divers);
    for (Field p : {Diver, Guide, Buddy}) setItems(Combo(p), divers);
    Saved = false;
    FormCreate();
    formsize::FixAtLeast(*this, QSize(789, 515));
}

TLogEditForm::~TLogEditForm() {
    // An editor that never went through done, or through FormCreate's early end, discards its
    // staged album changes here.
    if (!closed_) album_->Discard();
    host_.CloseHelp();
    if (LogEditForm == this) LogEditForm = nullptr;
}

QLineEdit* TLogEditForm::Edit(Field f) const { return qobject_cast<QLineEdit*>(Control(f)); }
QComboBox* TLogEditForm::Combo(Field f) const { return qobject_cast<QComboBox*>(Control(f)); }

// A linear search by object name that gives nullptr when no such label exists. Callers that call
// setText on the result rely on buildControls having made a label of that name.
QLabel* TLogEditForm::UnitLabel(const char* name) const {
    for (QLabel* l : unitLabels_)
        if (l->objectName() == QLatin1String(name)) return l;
    return nullptr;
}

QLineEdit* TLogEditForm::addEdit(Field f) {
    auto* e = new QLineEdit(this);
    e->setObjectName(kFields[static_cast<size_t>(f)].control);
    // Typing takes only what the code page holds, and no more bytes than the column keeps.
    codepage::LimitTyping(e, kFields[static_cast<size_t>(f)].maxLength);
    // Only fields with a check kind get the filter, so focus-out checks run for those fields
    // alone.
    if (checkKindOf(f)) e->installEventFilter(this);
    fields_[static_cast<size_t>(f)] = e;
    return e;
}

QComboBox* TLogEditForm::addCombo(Field f) {
    // People, places, equipment, conditions, styles and user items: free text with a pick list.
    auto* c = new QComboBox(this);
    c->setObjectName(kFields[static_cast<size_t>(f)].control);
    c->setEditable(true);
    // NoInsert keeps the Enter key from adding typed text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // Long list entries scroll in the box rather than widen the dialog.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(6);
    codepage::LimitTyping(c, kFields[static_cast<size_t>(f)].maxLength);
    fields_[static_cast<size_t>(f)] = c;
    return c;
}

void TLogEditForm::buildControls() {
    setObjectName("LogEditForm");
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 6);
    top->setSpacing(4);
    // Every unit label and caption made here is kept in unitLabels_, so UnitLabel can find it by
    // name; findChild in ApplyModes reaches it through its object name.
    auto unit = [&](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        unitLabels_.push_back(l);
        return l;
    };
    auto label = [&](const char* name, int id) { return unit(name, LocaleText(id)); };
    // Tight rows: the whole log fits the designed dialog.
    auto tight = [](QGridLayout* g) {
        g->setContentsMargins(6, 2, 6, 4);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        return g;
    };

    // Date, numbers, type and altitude.
    auto* head = new QHBoxLayout;
    head->setSpacing(4);
    Date = new TDatePicker(this);
    Date->setObjectName("Date");
    // The date reads as every other date of the program does, in the user's order.
    Date->setDisplayFormat(ShortDateDisplayFormat());
    // DateEdit is the read-only date shown for watch logs; ApplyModes shows it instead of the
    // picker.
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName("DateEdit");
    DateEdit->setReadOnly(true);
    DiveTypeCombo = new QComboBox(this);
    DiveTypeCombo->setObjectName("DiveTypeCombo");
    AltCheck = new QCheckBox(this);
    AltCheck->setObjectName("AltCheck");
    head->addWidget(label("DateLabel", 248));
    head->addWidget(Date);
    head->addWidget(DateEdit);
    head->addSpacing(8);
    head->addWidget(label("TodayNoLabel", 133));
    head->addWidget(addEdit(TodayNo));
    head->addSpacing(8);
    head->addWidget(label("DiveNoLabel", 134));
    head->addWidget(addEdit(DiveNo));
    head->addSpacing(8);
    head->addWidget(label("DiveTypeLabel", 129));
    head->addWidget(DiveTypeCombo);
    head->addSpacing(8);
    head->addWidget(AltCheck);
    head->addWidget(addEdit(Alt));
    head->addWidget(unit("AltUnit"));
    head->addStretch(1);
    top->addLayout(head);
    // Tab walks the row as it reads: the date, its numbers, then the dive's type and altitude.
    QWidget* headOrder[] = {Date, DateEdit, Control(TodayNo), Control(DiveNo), DiveTypeCombo, AltCheck, Control(Alt)};
    // setTabOrder links each widget to the next one in the list.
    for (size_t k = 1; k < std::size(headOrder); ++k) setTabOrder(headOrder[k - 1], headOrder[k]);

    // People and places.
    auto* people = new QGridLayout;
    people->setHorizontalSpacing(4);
    people->setVerticalSpacing(2);
    const std::tuple<Field, const char*, int> who[] = {{Diver, "DiverLabel", 252}, {Location, "LocLabel", 253},
                                                       {Point, "PointLabel", 128}, {DServ, "DServLabel", 127},
                                                       {Guide, "GuideLabel", 126}, {Buddy, "BuddyLabel", 255}};
    int i = 0;
    for (const auto& [f, name, id] : who) {
        // Two rows of three label and list pairs: i = 4 (Guide) goes to row 1, columns 2 and 3.
        people->addWidget(label(name, id), i / 3, (i % 3) * 2);
        people->addWidget(addCombo(f), i / 3, (i % 3) * 2 + 1);
        people->setColumnStretch((i % 3) * 2 + 1, 1);
        ++i;
    }
    top->addLayout(people);

    // The dive: times, depths, gas and oxygen on the left; stop, descent count, pressures, tank
    // and consumption on the right.
    auto* dive = new QGroupBox(this);
    dive->setObjectName("DivePanel");
    auto* diveColumns = new QHBoxLayout(dive);
    diveColumns->setContentsMargins(0, 0, 0, 0);
    diveColumns->setSpacing(0);
    auto* dg = tight(new QGridLayout);
    auto* dg2 = tight(new QGridLayout);
    diveColumns->addLayout(dg);
    diveColumns->addLayout(dg2);
    // The separator is the first character that is not a letter in the system's short time format:
    // "HH:mm" gives ":" and "h.mm" gives "."; a format with no such character gives ":".
    const QString sep = [] {
        const QString fmt = QLocale::system().timeFormat(QLocale::ShortFormat);
        for (QChar c : fmt)
            if (!c.isLetter()) return QString(c);
        return QStringLiteral(":");
    }();
    const std::tuple<const char*, int, Field> times[] = {{"RestTimeLabel", 125, RestHour},
                                                         {"DiveTimeLabel", 261, DiveHour},
                                                         {"EntryTimeLabel", 123, EntryHour},
                                                         {"SurfTimeLabel", 122, SurfHour}};
    // sepNo numbers the separator labels 1 to 8 across the four time rows.
    int sepNo = 1, row = 0;
    for (const auto& [name, id, first] : times) {
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        for (int k = 0; k < 3; ++k) {
            if (k > 0) line->addWidget(unit(("TimeSepLabel" + std::to_string(sepNo++)).c_str(), sep));
            // first + k relies on each Hour, Min and Sec field following one another in the Field
            // list.
            line->addWidget(addEdit(static_cast<Field>(first + k)));
        }
        line->addStretch(1);
        dg->addWidget(label(name, id), row, 0);
        dg->addLayout(line, row++, 1);
    }
    // Adds a label, an edit and an optional unit label as one grid row, and moves the caller's row
    // counter on.
    auto pair = [&](QGridLayout* g, int& r, const char* labelName, int id, Field f, const char* unitName,
                    const QString& unitText = {}) {
        g->addWidget(label(labelName, id), r, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(addEdit(f));
        if (unitName) line->addWidget(unit(unitName, unitText));
        line->addStretch(1);
        g->addLayout(line, r++, 1);
    };
    pair(dg, row, "MaxDepthLabel", 121, MaxDepth, "LengthUnit1");
    pair(dg, row, "AveDepthLabel", 124, AveDepth, "LengthUnit2");
    RadioAir = new QRadioButton(QStringLiteral("Air"), dive);
    RadioAir->setObjectName("RadioAir");
    RadioNx = new QRadioButton(QStringLiteral("Nx"), dive);
    RadioNx->setObjectName("RadioNx");
    auto* gas = new QHBoxLayout;
    gas->setSpacing(4);
    gas->addWidget(RadioAir);
    gas->addWidget(RadioNx);
    gas->addWidget(addEdit(PO2Percent));
    gas->addWidget(unit("PO2PercentUnit", QStringLiteral("%")));
    gas->addStretch(1);
    dg->addLayout(gas, row++, 0, 1, 2);
    PO2ATAButton = new QPushButton(dive);
    PO2ATAButton->setObjectName("PO2ATAButton");
    dg->addWidget(PO2ATAButton, row, 0);
    auto* ata = new QHBoxLayout;
    ata->setSpacing(4);
    ata->addWidget(addEdit(PO2ATA));
    ata->addWidget(unit("PO2ATAUnit", QStringLiteral("ATA")));
    ata->addStretch(1);
    dg->addLayout(ata, row++, 1);
    // The stretch row below the last row keeps the rows packed at the top of the column.
    dg->setRowStretch(row, 1);

    int row2 = 0;
    dg2->addWidget(label("StopLabel", 120), row2, 0);
    auto* stop = new QHBoxLayout;
    stop->setSpacing(4);
    stop->addWidget(addEdit(StopDepth));
    stop->addWidget(unit("SSDepthUnit"));
    stop->addWidget(addEdit(StopTime));
    stop->addWidget(unit("SSTUnit", LocaleText(97)));
    stop->addStretch(1);
    dg2->addLayout(stop, row2++, 1);
    pair(dg2, row2, "DiveCountLabel", 117, DiveCount, "DiveCountUnit", LocaleText(96));
    pair(dg2, row2, "StartPreLabel", 108, StartPre, "StartPreUnit");
    pair(dg2, row2, "EndPreLabel", 106, EndPre, "EndPreUnit");
    pair(dg2, row2, "CapaLabel", 283, Capa, "CapaUnit");
    ConsButton = new QPushButton(dive);
    ConsButton->setObjectName("ConsButton");
    dg2->addWidget(ConsButton, row2, 0);
    auto* cons = new QHBoxLayout;
    cons->setSpacing(4);
    cons->addWidget(addEdit(Consum));
    cons->addWidget(unit("ConsumUnit"));
    cons->addStretch(1);
    dg2->addLayout(cons, row2++, 1);
    dg2->setRowStretch(row2, 1);

    // Equipment and user items under the dive, the environment beside it, the memo under that.
    auto group = [&](const char* name, int captionId) {
        auto* g = new QGroupBox(captionId ? LocaleText(captionId) : QString(), this);
        g->setObjectName(name);
        return g;
    };
    auto row3 = [&](QGridLayout* g, int r, const char* labelName, int id, QWidget* w, const char* unitName) {
        g->addWidget(label(labelName, id), r, 0);
        g->addWidget(w, r, 1);
        if (unitName) g->addWidget(unit(unitName), r, 2);
    };
    QGroupBox* matBox = group("MatPanel", 0);
    QGridLayout* mat = tight(new QGridLayout(matBox));
    row3(mat, 0, "SuitLabel", 105, addCombo(Suit), nullptr);
    row3(mat, 1, "InnerLabel", 104, addCombo(Inner), nullptr);
    row3(mat, 2, "WeightLabel", 270, addEdit(Weight), "WeightUnit");
    row3(mat, 3, "TankMatLabel", 103, addCombo(TankMat), nullptr);
    row3(mat, 4, "MatLabel", 102, addCombo(Material), nullptr);
    mat->setColumnStretch(1, 1);
    QGroupBox* envBox = group("EnvPanel", 0);
    QGridLayout* env = tight(new QGridLayout(envBox));
    row3(env, 0, "WeatherLabel", 262, addCombo(Weather), nullptr);
    row3(env, 1, "TempLabel", 263, addEdit(Temp), "TempUnit");
    row3(env, 2, "AveWaterLabel", 258, addEdit(AveWater), "AveWaterUnit");
    row3(env, 3, "MinWaterLabel", 259, addEdit(MinWater), "MinWaterUnit");
    row3(env, 4, "ClarityHLabel", 114, addEdit(ClarityH), "VisibilityHUnit");
    row3(env, 5, "ClarityVLabel", 113, addEdit(ClarityV), "VisibilityVUnit");
    row3(env, 6, "SeaCondLabel", 110, addCombo(SeaCond), nullptr);
    row3(env, 7, "Style1Label", 111, addCombo(Style1), nullptr);
    row3(env, 8, "Style2Label", 87, addCombo(Style2), nullptr);
    env->setColumnStretch(1, 1);
    env->setRowStretch(9, 1);
    QGroupBox* userBox = group("UserGroupBox", 132);
    QGridLayout* user = tight(new QGridLayout(userBox));
    for (int k = 0; k < 4; ++k) {
        // Each user-item box carries a tag from 1 to 4, and a change of its text refills the
        // content list beside it.
        QComboBox* art = addCombo(static_cast<Field>(UArt1 + k));
        art->setProperty("tag", k + 1);
        connect(art, &QComboBox::currentTextChanged, this, [this, k] { UArtComboBoxChange(k + 1); });
        user->addWidget(art, k, 0);
        user->addWidget(addCombo(static_cast<Field>(UArtCont1 + k)), k, 1);
    }
    user->setRowStretch(4, 1);

    // The memo gets its own byte limit and goes into fields_ by hand, so that Control and text
    // reach it like every other field.
    auto* memo = new TCodePageMemo(this);
    memo->SetByteLimit(kMemoBytes);
    Memo = memo;
    Memo->setObjectName("Memo");
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fields_[static_cast<size_t>(logedit::Memo)] = Memo;

    auto* middle = new QGridLayout;
    middle->setSpacing(4);
    middle->addWidget(dive, 0, 0, 1, 2);
    middle->addWidget(envBox, 0, 2);
    middle->addWidget(matBox, 1, 0);
    middle->addWidget(userBox, 1, 1);
    middle->addWidget(Memo, 1, 2);
    middle->setColumnStretch(0, 1);
    middle->setColumnStretch(1, 1);
    middle->setColumnStretch(2, 1);
    top->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name) {
        b = new QPushButton(this);
        b->setObjectName(name);
        buttons->addWidget(b);
    };
    button(PreButton, "PreButton");
    button(NextButton, "NextButton");
    button(AlbEditButton, "AlbEditButton");
    buttons->addStretch();
    button(OkButton, "OkButton");
    button(CancelButton, "CancelButton");
    button(HelpButton, "HelpButton");
    top->addLayout(buttons);

    // Number boxes as wide as the digits they take; the lists keep the rest of their cell.
    for (size_t k = 0; k < fields_.size(); ++k)
        if (auto* edit = qobject_cast<QLineEdit*>(fields_[k])) {
            // Each box fits maxLength + 1 zeros plus 10 pixels, at least three zeros: a field of
            // maxLength 1 or 2 is as wide as "000".
            const int digits = std::max(2, kFields[k].maxLength);
            edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 1, u'0')) + 10);
        }

    // activated fires only on a user's choice, not on setCurrentIndex from FromModel, so a load
    // does not run SetScuba here; LoadRecord calls it itself.
    connect(DiveTypeCombo, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { SetScuba(index == kScuba); });
    // clicked also comes only from the user, so radio states set by FromModel do not change
    // IsNitrox until the loaders call SetNitrox.
    connect(RadioNx, &QRadioButton::clicked, this, [this] { SetNitrox(true); });
    connect(RadioAir, &QRadioButton::clicked, this, [this] { SetNitrox(false); });
    connect(AltCheck, &QCheckBox::clicked, this, [this](bool on) { SetAltitude(on); });
    connect(Combo(Location), &QComboBox::currentTextChanged, this, [this] { FillPointList(); });
    // textChanged also fires on setPlainText, which is why FromModel blocks the memo's signals.
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] { memoChanged(); });
    connect(Date, &TDatePicker::dateChanged, this,
            [this](QDate d) { DateEdit->setText(FormatShortDate(d)); });
    connect(OkButton, &QPushButton::clicked, this, &TLogEditForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TLogEditForm::CancelButtonClick);
    connect(PreButton, &QPushButton::clicked, this, &TLogEditForm::PreButtonClick);
    connect(NextButton, &QPushButton::clicked, this, &TLogEditForm::NextButtonClick);
    connect(ConsButton, &QPushButton::clicked, this, &TLogEditForm::ConsButtonClick);
    connect(PO2ATAButton, &QPushButton::clicked, this, &TLogEditForm::PO2ATAButtonClick);
    connect(HelpButton, &QPushButton::clicked, this, &TLogEditForm::HelpButtonClick);
    connect(AlbEditButton, &QPushButton::clicked, this, &TLogEditForm::AlbEditButtonClick);
    OkButton->setDefault(true);
    // The altitude edit starts disabled; ApplyModes enables it once the altitude box is ticked.
    Edit(Alt)->setEnabled(false);
}

void TLogEditForm::setCaptions() {
    setWindowTitle(LocaleText(IsNewLog ? 229 : 230));
    // Items are added scuba first, then skin, so an item's index equals kScuba or kSkin.
    DiveTypeCombo->addItem(LocaleText(131));
    DiveTypeCombo->addItem(LocaleText(130));
    AltCheck->setText(LocaleText(289));
    PO2ATAButton->setText(LocaleText(291));
    ConsButton->setText(LocaleText(107));
    const std::pair<QPushButton*, int> captions[] = {{PreButton, 295}, {NextButton, 296}, {AlbEditButton, 242},
                                                     {OkButton, catalogue::kMsgOk},  {CancelButton, catalogue::kMsgCancel}, {HelpButton, catalogue::kMsgHelp}};
    for (const auto& [b, id] : captions) b->setText(LocaleText(id));
}

// ---- modes ----

void TLogEditForm::SetScuba(bool on) {
    IsScuba = on;
    // Leaving scuba for skin forces Air, except for watch logs, whose gas stays as loaded.
    if (!on && !IsWatchData) {
        RadioAir->setChecked(true);
        IsNitrox = false;
    }
    ApplyModes();
}

void TLogEditForm::SetNitrox(bool on) {
    IsNitrox = on;
    ApplyModes();
}

void TLogEditForm::SetAltitude(bool on) {
    IsAltitude = on;
    ApplyModes();
}

void TLogEditForm::SetWatchData(bool on) {
    IsWatchData = on;
    ApplyModes();
}

void TLogEditForm::ApplyModes() {
    const bool W = IsWatchData, S = IsScuba, N = IsNitrox, A = IsAltitude;
    // Watch logs show measured fields in the button colour to mark them as locked; other logs use
    // the normal background.
    const QPalette::ColorRole locked = W ? QPalette::Button : QPalette::Base;
    auto enabledColour = [](QWidget* w) { setBase(w, w->isEnabled() ? QPalette::Base : QPalette::Button); };
    auto enable = [&](const char* name, bool on) {
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) w->setEnabled(on);
    };

    // CheckDate treats a hidden picker as a date not to be checked.
    Date->setVisible(!W);
    DateEdit->setVisible(W);
    setBase(DateEdit, locked);
    for (Field f : {TodayNo, RestHour, RestMin, RestSec, DiveHour, DiveMin, DiveSec, EntryHour, EntryMin, EntrySec,
                    SurfHour, SurfMin, SurfSec, MaxDepth, AveDepth, AveWater, MinWater}) {
        Edit(f)->setReadOnly(W);
        setBase(Edit(f), locked);
    }
    // The O2 percent edit is read-only for watch logs and disabled when Air is chosen; it is grey
    // when disabled, otherwise it takes the locked or normal colour.
    QLineEdit* pct = Edit(PO2Percent);
    pct->setReadOnly(W);
    pct->setEnabled(N);
    setBase(pct, N ? locked : QPalette::Button);
    enable("PO2PercentUnit", N);
    // The gas choice is open only on scuba logs that did not come from the watch.
    RadioAir->setEnabled(!W && S);
    RadioNx->setEnabled(!W && S);
    AltCheck->setEnabled(!W);
    // The descent count belongs to skin dives. Pressures, tank, consumption, safety stop and dive
    // number belong to scuba. Each enabledColour call comes after the enable calls because it
    // reads isEnabled.
    for (const char* n : {"DiveCountLabel", "DiveCountEdit", "DiveCountUnit"}) enable(n, !S);
    enabledColour(Edit(DiveCount));
    for (const char* n : {"StartPreLabel", "StartPreEdit", "StartPreUnit", "EndPreLabel", "EndPreEdit", "EndPreUnit",
                          "CapaLabel", "CapaEdit", "CapaUnit", "ConsButton", "ConsumEdit", "ConsumUnit", "StopLabel",
                          "StopDepthEdit", "SSDepthUnit", "StopTimeEdit", "SSTUnit", "DiveNoLabel", "DiveNoEdit"})
        enable(n, S);
    for (Field f : {StartPre, EndPre, Capa, Consum, StopDepth, StopTime, DiveNo}) enabledColour(Edit(f));
    enable("AltEdit", A);
    enable("AltUnit", A);
    enabledColour(Edit(Alt));
    for (const char* n : {"PO2ATAButton", "PO2ATAEdit", "PO2ATAUnit"}) enable(n, N);
    enabledColour(Edit(PO2ATA));
}

void TLogEditForm::SetUnits(bool imperial) {
    // Only the length and temperature labels follow the unit system; the pressure and weight
    // labels come from the user file.
    const QString length = LocaleText(imperial ? 98 : 99);
    for (const char* n : {"AltUnit", "SSDepthUnit", "LengthUnit1", "LengthUnit2", "VisibilityHUnit", "VisibilityVUnit"})
        UnitLabel(n)->setText(length);
    const QString degrees = imperial ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C");
    for (const char* n : {"TempUnit", "AveWaterUnit", "MinWaterUnit"}) UnitLabel(n)->setText(degrees);
    // Imperial is read as 1 or 0 by ToModel and both calculators.
    Imperial = imperial ? 1 : 0;
}

// ---- lists ----

void TLogEditForm::FillComboFromSection(QComboBox* combo, const std::string& section) {
    setItems(combo, fixedchoice::ReadFixedList(userCnf_, section, 0, fixedchoice::ReadMissText));
}

void TLogEditForm::FillPointList() {
    // The point list follows the location text currently in the box.
    setItems(Combo(Point), PointListFor(uconfDir_, locations_, text(Location)));
}

void TLogEditForm::UArtComboBoxChange(int tag) {
    // A tag outside 2 to 4 maps to the first item: tags 1, 0 and 5 all give k = 0.
    const int k = (tag >= 2 && tag <= 4) ? tag - 1 : 0;
    setItems(Combo(static_cast<Field>(UArtCont1 + k)),
             UserEntryListFor(uconfDir_, userItems_, text(static_cast<Field>(UArt1 + k))));
}

void TLogEditForm::UpdateNavButtons(int row) {
    // A row of -1 (no row) disables both buttons; Pre is open from the second row on, and Next on
    // every row but the last.
    PreButton->setEnabled(row >= 0 && row > 0);
    NextButton->setEnabled(row >= 0 && row < host_.LogRowCount() - 1);
}

// ---- data between the widgets and the model ----

void TLogEditForm::setText(Field f, const std::string& value) {
    QWidget* w = Control(f);
    // A loaded value shows from its start: a text longer than its box would otherwise show its
    // end ("Vet suit 5mm" for "Wet suit 5mm").
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(qs(value));
        e->setCursorPosition(0);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setEditText(qs(value));
        if (c->lineEdit()) c->lineEdit()->setCursorPosition(0);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(qs(value));
    }
}

std::string TLogEditForm::text(Field f) const {
    QWidget* w = Control(f);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
    // The memo's line breaks become CRLF in the model; FromModel turns CRLF back into LF.
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText().replace('\n', QStringLiteral("\r\n")).toStdString();
    return {};
}

char TLogEditForm::decimal() const { return UserDecimalSeparator(); }

LogEditModel TLogEditForm::ToModel() const {
    LogEditModel m;
    // The picker holds the date even while it is hidden for a watch log, because FromModel always
    // sets it.
    const QDate d = Date->date();
    db::TryEncodeDate(d.year(), d.month(), d.day(), m.date);
    for (int f = 0; f < FieldCount; ++f) m.text[static_cast<size_t>(f)] = text(static_cast<Field>(f));
    // Any index other than scuba, including -1, counts as skin.
    m.diveType = DiveTypeCombo->currentIndex() == kScuba ? kScuba : kSkin;
    m.nitrox = RadioNx->isChecked();
    m.altitude = AltCheck->isChecked();
    m.watchData = IsWatchData;
    m.imperial = Imperial == 1;
    m.memoUnreadable = memoKept_;
    return m;
}

// FromModel leaves the mode flags alone; each caller follows it with the Set calls that apply
// them.
void TLogEditForm::FromModel(const LogEditModel& m) {
    Date->setDate(toQDate(m.date));
    DateEdit->setText(FormatShortDate(Date->date()));
    for (int f = 0; f < FieldCount; ++f) {
        // The memo is skipped in the loop because it needs its line breaks converted and its
        // signals blocked.
        if (f == logedit::Memo) continue;
        setText(static_cast<Field>(f), m.text[static_cast<size_t>(f)]);
    }
    // With signals blocked, memoChanged does not run for a loaded text, so an unreadable memo
    // stays grey and keeps its flag.
    Memo->blockSignals(true);
    Memo->setPlainText(qs(m[logedit::Memo]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Memo->blockSignals(false);
    setBase(Memo, m.memoUnreadable ? QPalette::Mid : QPalette::Base);
    memoKept_ = m.memoUnreadable;
    DiveTypeCombo->setCurrentIndex(m.diveType == kScuba ? 0 : 1);
    (m.nitrox ? RadioNx : RadioAir)->setChecked(true);
    AltCheck->setChecked(m.altitude);
}

// Typing gives an unreadable (grey) memo the normal colour back, and what is typed then replaces
// the stored bytes; the memo itself holds what is typed to what the column keeps.
void TLogEditForm::memoChanged() {
    setBase(Memo, QPalette::Base);
    memoKept_ = false;
}

// ---- record ----

void TLogEditForm::ClearFields() {
    // Going through the model keeps the dive type, gas and units, which logedit::ClearFields
    // leaves as they are.
    LogEditModel m = ToModel();
    logedit::ClearFields(m, toDateTime(QDateTime::currentDateTime()));
    FromModel(m);
}

void TLogEditForm::SetNewLogDefaults() {
    const LogEditModel m = NewLogDefaults(userCnf_, toDateTime(QDateTime::currentDateTime()));
    // FromModel sets values only; the Set calls then apply the modes. SetScuba comes after
    // SetNitrox and SetWatchData(false), so on a skin default it can still force Air.
    FromModel(m);
    SetNitrox(m.nitrox);
    SetWatchData(false);
    SetUnits(m.imperial);
    SetScuba(m.diveType == kScuba);
    SetAltitude(AltCheck->isChecked());
    FillPointList();
    for (int tag = 1; tag <= 4; ++tag) UArtComboBoxChange(tag);
}

bool TLogEditForm::LoadRecord(int logId) {
    LogEditModel m;
    if (!LoadLogById(host_.LogTable(), logId, m, toDateTime(QDateTime::currentDateTime()), decimal())) return false;
    // logId_ changes only when the load succeeds, so a failed load leaves the form pointing at the
    // log it showed before.
    logId_ = logId;
    FromModel(m);
    SetUnits(m.imperial);
    FillPointList();
    // The point text is set again after its list is refilled.
    setText(Point, m[Point]);
    for (int tag = 1; tag <= 4; ++tag) UArtComboBoxChange(tag);
    // The watch flag is set before SetScuba, so a watch log of a skin dive keeps its stored gas
    // instead of being forced to Air.
    SetWatchData(m.watchData);
    SetNitrox(RadioNx->isChecked());
    SetScuba(DiveTypeCombo->currentIndex() == kScuba);
    SetAltitude(AltCheck->isChecked());
    return true;
}

bool TLogEditForm::CheckRequiredFields() {
    // The start value is only a default; CheckRequiredFields sets focus to the empty field before
    // it returns a message.
    Field focus = TodayNo;
    const int message = logedit::CheckRequiredFields(ToModel(), focus);
    if (message == 0) return true;
    showBox(message, windowTitle(), msgbox::MB_ICONEXCLAMATION | msgbox::MB_OK);
    Control(focus)->setFocus();
    return false;
}

bool TLogEditForm::CheckDate() {
    // A watch log's date is not typed: the box is hidden and holds the stored date.
    return Date->isHidden() || TakeShownDates({Date}, this, LocaleText(catalogue::Added::DateIncomplete),
                                              LocaleText(catalogue::Added::DateOutsideRange));
}

bool TLogEditForm::StoreRecord() {
    // The album is committed only when the log was stored, but the host's tables are refreshed
    // either way.
    const bool ok = StoreLogById(host_.LogTable(), logId_, ToModel(), decimal());
    if (ok) album_->Commit(this, logId_);
    host_.RefreshTables();
    return ok;
}

// ---- handlers ----

void TLogEditForm::FormCreate() {
    if (IsNewLog) {
        PreButton->hide();
        NextButton->hide();
        SetNewLogDefaults();
        return;
    }
    // An existing log's dive type cannot be changed.
    DiveTypeCombo->setEnabled(false);
    const int row = host_.CurrentLogRow();
    // A row of -1 or a failed load leaves nothing to edit.
    if (row >= 0 && LoadRecord(host_.LogIdOfRow(row))) {
        UpdateNavButtons(row);
        return;
    }
    // Nothing to edit: the dialog ends before it is shown.
    setResult(QDialog::Rejected);
    closed_ = true;
    album_->Discard();
}

int TLogEditForm::exec() {
    // A dialog that FormCreate already ended returns Rejected without being shown.
    if (closed_) return QDialog::Rejected;
    return QDialog::exec();
}

int TLogEditForm::showBox(int messageId, const QString& caption, unsigned flags) {
    return host_.ShowMessageBoxCaption(messageId, caption.toStdString(), flags);
}

bool TLogEditForm::checkAllFields() {
    for (int f = 0; f < FieldCount; ++f) {
        QLineEdit* e = Edit(static_cast<Field>(f));
        // Disabled fields and fields locked read-only for a watch log are skipped. The first field
        // that fails stops the loop with the keyboard left in it by FieldExit.
        if (!e || !checkKindOf(static_cast<Field>(f)) || !e->isEnabled() || e->isReadOnly()) continue;
        if (!FieldExit(static_cast<Field>(f))) return false;
    }
    return true;
}

void TLogEditForm::OkButtonClick() {
    // The date first, as it stands first in the form.
    if (!CheckDate()) return;
    // A field whose check was passed by (a click that did not move the focus) is judged now.
    if (!checkAllFields()) return;
    if (!CheckRequiredFields()) return;
    if (!IsNewLog) {
        // The ID is taken before StoreRecord, and RefreshLogRow is asked for that log's row
        // afterwards.
        const int id = logId_;
        if (!StoreRecord()) {
            showBox(kMsgSaveFailed, windowTitle(), msgbox::MB_ICONEXCLAMATION | msgbox::MB_OK);
            return;
        }
        bool removed = false;
        const int row = host_.RefreshLogRow(id, removed);
        if (row >= 0) host_.SelectOnlyRow(row);
        accept();
        return;
    }

    db::TTable& table = host_.LogTable();
    // The unit mode comes from the user file, not from the form's labels.
    const int id = AppendNewLog(table, NewLogUnitMode(userCnf_), ToModel(), decimal());
    // The album is committed under the ID just created, before the tables are refreshed.
    if (id != 0) album_->Commit(this, id);
    host_.RefreshTables();
    if (id == 0) {
        showBox(kMsgSaveFailed, windowTitle(), msgbox::MB_ICONEXCLAMATION | msgbox::MB_OK);
        return;
    }
    const int row = host_.AddLogRow(id);
    if (row >= 0) host_.SelectOnlyRow(row);
    // Once the book holds 9999 logs, the question is not asked and the dialog closes. Any answer
    // other than No starts another new log, and Saved makes a later Cancel report accepted.
    if (table.RecordCountUnfiltered() < kMaxLogs &&
        showBox(kMsgContinue, windowTitle(), msgbox::MB_YESNO | msgbox::MB_ICONQUESTION) != msgbox::IDNO) {
        Saved = true;
        SetNewLogDefaults();
        // The next log starts where the first did: the keyboard in the date, its first part
        // ready to be typed over, not on the OK just pressed. On a desktop the editor gets the
        // keyboard back from the box only later, and the date then keeps the part it has: the
        // first, which the new date set above selected.
        Date->setFocus(Qt::TabFocusReason);
        return;
    }
    accept();
}

void TLogEditForm::CancelButtonClick() { reject(); }

void TLogEditForm::reject() {
    // Logs already stored while the editor stayed open make the main window refresh its list.
    if (Saved) QDialog::accept();
    else QDialog::reject();
}

void TLogEditForm::done(int result) {
    // closed_ keeps the destructor from discarding the album a second time.
    closed_ = true;
    album_->Discard();
    QDialog::done(result);
}

void TLogEditForm::stepTo(bool next) {
    // The shown log is stored before the step, so a failed store keeps the user on it.
    if (!CheckDate()) return;
    const int id = logId_;
    if (!StoreRecord()) {
        // The shown log keeps its edits on the screen rather than being left unsaved.
        showBox(kMsgSaveFailed, windowTitle(), msgbox::MB_ICONEXCLAMATION | msgbox::MB_OK);
        return;
    }
    bool removed = false;
    // When removed is set, Next does not advance from the returned row. Example: stepping forward
    // from row 3 of 10 loads row 4; stepping forward from the last row, 9, loads row 9 again;
    // Previous from row 0 stays on row 0.
    int row = host_.RefreshLogRow(id, removed);
    if (!next && row > 0) --row;
    if (next && row >= 0 && !removed && row < host_.LogRowCount() - 1) ++row;
    if (row >= 0 && LoadRecord(host_.LogIdOfRow(row))) host_.SelectOnlyRow(row);
    UpdateNavButtons(row);
    Saved = true;
}

void TLogEditForm::PreButtonClick() { stepTo(false); }
void TLogEditForm::NextButtonClick() { stepTo(true); }

void TLogEditForm::ConsButtonClick() {
    const CalcResult r =
        CalcConsumption({text(StartPre), text(EndPre), text(AveDepth), text(DiveHour), text(DiveMin), Imperial == 1},
                        kFields[Consum].maxLength, decimal());
    // A catalogue message shows under the calculator's caption, a conversion error shows in the
    // application's error box, and a silent result changes nothing.
    if (r.messageId) {
        showBox(r.messageId, LocaleText(kMsgAirConsumCaption), msgbox::MB_OK);
    } else if (!r.error.empty()) {
        msgbox::show(qs(r.error), MorvaneApplication::title(), msgbox::MB_OK | msgbox::MB_ICONERROR, this);
    } else if (!r.silent) {
        setText(Consum, r.text);
    }
}

void TLogEditForm::PO2ATAButtonClick() {
    const CalcResult r = CalcPartialPressure(text(PO2Percent), text(MaxDepth), Imperial == 1,
                                             kFields[PO2ATA].maxLength, decimal());
    // The message box takes the button's own caption as its title.
    if (r.messageId) showBox(r.messageId, PO2ATAButton->text(), msgbox::MB_OK);
    else if (!r.silent) setText(PO2ATA, r.text);
}

void TLogEditForm::HelpButtonClick() { host_.ShowHelp(IsNewLog ? kHelpNewLog : kHelpEditLog); }

void TLogEditForm::AlbEditButtonClick() { album_->EditAlbum(this, IsNewLog ? 0 : logId_); }

bool TLogEditForm::FieldExit(Field f) {
    const auto kind = checkKindOf(f);
    QLineEdit* e = Edit(f);
    if (!kind || !e) return true;
    const std::string other = *kind == CheckKind::StartPre ? text(EndPre)
                              : *kind == CheckKind::EndPre ? text(StartPre)
                                                           : std::string();
    const FieldCheck r = CheckFieldText(*kind, text(f), other, decimal());
    if (r.messageId == 0) {
        // Only a rewritten text is set back (for example "7" as "07"), so an accepted text that
        // did not change is left alone.
        if (r.text != text(f)) e->setText(qs(r.text));
        return true;
    }
    // inExit_ is set while the message box is up, so the focus loss the box causes does not run
    // the check a second time.
    inExit_ = true;
    showBox(r.messageId, windowTitle(), msgbox::MB_ICONEXCLAMATION | msgbox::MB_OK);
    e->setFocus();
    inExit_ = false;
    return false;
}

bool TLogEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !inExit_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving for Cancel, another window or a pop-up is no exit from the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != CancelButton) {
            // Finds which field the focus left; only fields given a check kind have this filter,
            // so at most one matches.
            for (int f = 0; f < FieldCount; ++f) {
                if (Control(static_cast<Field>(f)) == watched) {
                    FieldExit(static_cast<Field>(f));
                    break;
                }
            }
        }
    }
    // The event is always passed on; the filter only watches for focus loss.
    return QDialog::eventFilter(watched, event);
}
