/*
 * Builds and runs the search-conditions dialog. The constructor creates the controls, lays them
 * out, sets captions, and fills fixed choices from sections of the user configuration and item
 * lists from files beside it, then connects the handlers. Picking a location refills the point
 * combo from the file that the location's line names. Number edits are checked when focus leaves
 * them, through a deferred timer call, and checked again on OK. There btn_OkClick writes each
 * condition into the search section in a fixed order, stopping at the first invalid edit, and
 * finally updates the configuration file.
 */
#include "morvane/mainwindow/SearchUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/MainServices.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Locale.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DatePicker.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Catalogue messages.
constexpr int kMsgSearch = 337;
constexpr int kMsgInvalidEntry = 505;
constexpr int kMsgMeter = 35, kMsgFeet = 36;
constexpr int kMsgLengthMetres = 99, kMsgLengthFeet = 98;
// Indexed by the compare mode itself in btn_ModeClick, so each mode value has to lie in 0..2.
constexpr int kModeCaptions[3] = {4, 5, 6}; // "and above", "and below", "only"
constexpr int kMsgScuba = 131, kMsgSkin = 130, kMsgAir = 288, kMsgNitrox = 287;

constexpr const char* kHelpTopic = "QTNX.chm::/LogList/LogList.html#search";
constexpr const char* kPointList = "POINT.LST";
constexpr const char* kDiverList = "DIVER.LST";
// A fixed-list section lists at most this many items; a larger count is a damaged file.
constexpr int kMaxListItems = 9999;
// List files beyond this size are not item lists.
constexpr std::uintmax_t kMaxListFileBytes = 4 * 1024 * 1024;
// The dynamic property name under which each mode button keeps its current compare mode.
constexpr const char* kModeTag = "tag";

QString text(int id) { return LocaleText(id); }
// QString::toStdString yields UTF-8, which is the form the configuration and the entry checks
// take.
std::string utf8(const QString& s) { return s.toStdString(); }

// The lines of an item list in the ANSI code page, as the class library's string list loads
// them; nothing for a missing or oversized file.
std::vector<QString> readListLines(const std::string& path) {
    std::vector<QString> out;
    std::error_code ec;
    // With an error code, is_regular_file reports false and file_size reports the all-ones value
    // on failure, so an unreadable file also falls past the size limit and yields no lines.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxListFileBytes)
        return out;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < bytes.size()) {
        // Lines break at CR, LF or CRLF: "A\r\nB" gives "A","B" and "A\n\nB" gives "A","","B".
        size_t end = bytes.find_first_of("\r\n", start);
        const std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out.push_back(QString::fromStdString(sys::fromAnsi(line)));
        // A last line without a terminator ends the loop; a trailing terminator ends it too,
        // because start then reaches the size, so no empty last line is added.
        if (end == std::string::npos) break;
        // CRLF counts as one break, so no empty line appears between the two characters.
        if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return out;
}

// A list file named by an item list names a file beside it: only a bare name is followed.
std::optional<std::string> listFileIn(const std::string& folder, const QString& name) {
    const std::string bare = utf8(name.trimmed());
    // Names carrying a folder part are refused, so the lookup stays inside the list folder.
    if (!sys::isBareName(bare)) return std::nullopt;
    return sys::findNoCase(folder, bare);
}

// maxLength counts characters, unlike the byte limits of the text fields below.
QLineEdit* newEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// The texts are kept in "USER.CNF" in the code page and compared with the log's stored texts:
// typing is held to what the code page can hold, within the column's byte width.
QComboBox* newCombo(QWidget* parent, const char* name, int maxBytes) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    codepage::LimitTyping(c, maxBytes);
    return c;
}

// Like newCombo, but for free-text keywords that are not chosen from a list.
QLineEdit* newTextEdit(QWidget* parent, const char* name, int maxBytes) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    codepage::LimitTyping(e, maxBytes);
    return e;
}

// A date picker showing the program's own short date, with its four-digit year.
TDatePicker* newDatePicker(QWidget* parent, const char* name) {
    auto* d = new TDatePicker(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(ShortDateDisplayFormat());
    return d;
}

// A fixed, non-editable choice list; its index rather than its text is what gets stored.
QComboBox* newList(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel* newLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* newButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// The dialog font follows the application locale, or the user's locale when no application locale
// is set yet.
TSearchForm::TSearchForm(QWidget* owner, TMemIniFile& userCnf, TMainServices& services)
    : QDialog(owner), userCnf_(userCnf), services_(services) {
    setObjectName(QStringLiteral("SearchForm"));
    QFont f = font();
    ApplyLanguageFont(f, AppLocale ? AppLocale->Lcid : sys::userLocaleId());
    setFont(f);
    // Every later step uses the control pointers, so the controls must exist first.
    CreateControls();
    SetCaptions();

    // The dates are set before dateChanged is connected below, so opening does not tick the date
    // checks.
    const QDate today = QDate::currentDate();
    StartDate->setDate(today);
    EndDate->setDate(today);

    UnitCombo->addItem(text(kMsgMeter));
    UnitCombo->addItem(text(kMsgFeet));
    // A stored Measure/Mode of 2 selects feet (index 1); any other value, including the default 1,
    // selects metres.
    UnitCombo->setCurrentIndex(userCnf_.ReadInteger("Measure", "Mode", 1) == 2 ? 1 : 0);
    // Called directly because the unit change signal is not connected yet.
    ShowUnitLabels();

    // The empty first entry means "no condition"; index 0 is what gets written for it.
    DiveTypeCombo->addItems({QString(), text(kMsgScuba), text(kMsgSkin)});
    NitroxCombo->addItems({QString(), text(kMsgAir), text(kMsgNitrox)});
    DiveTypeCombo->setCurrentIndex(0);
    NitroxCombo->setCurrentIndex(0);

    for (QPushButton* b : {btn_O2PercentMode, btn_DiveTimeMode, btn_MaxDepthMode, btn_AveDepthMode, btn_TempMode,
                           btn_MinWaterMode, btn_VisibilityHMode, btn_VisibilityVMode}) {
        b->setProperty(kModeTag, search::kAndAbove);
        b->setText(text(kModeCaptions[0]));
        // One handler serves all eight buttons; the captured pointer tells it which one was
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, b] { btn_ModeClick(b); });
    }
    FillChoices();
    FillListCombos();

    // Connected only after filling, so clearing and refilling Location does not run
    // LocationChange.
    connect(UnitCombo, &QComboBox::currentIndexChanged, this, [this] { UnitComboChange(); });
    connect(StartDate, &TDatePicker::dateChanged, this, [this] { StartDateChange(); });
    connect(EndDate, &TDatePicker::dateChanged, this, [this] { EndDateChange(); });
    connect(Location, &QComboBox::currentTextChanged, this, [this] { LocationChange(); });
    connect(btn_Ok, &QPushButton::clicked, this, [this] { btn_OkClick(); });
    // Cancel rejects at once, without any entry check.
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_Help, &QPushButton::clicked, this, [this] { btn_HelpClick(); });

    // Only these ten number edits get the focus-out check; the keyword and combo texts are not
    // checked.
    checkedEdits_ = {MaxDepth, AveDepth, VisibilityH, VisibilityV, Temperature, MinWater,
                     DiveNoStart, DiveNoEnd, O2Percent, DiveTime};
    for (QLineEdit* e : checkedEdits_) e->installEventFilter(this);

    // The size is fixed to what the layout asks for.
    setFixedSize(sizeHint());
}

// Help opened from this dialog is closed together with it.
TSearchForm::~TSearchForm() { services_.CloseHelp(); }

void TSearchForm::CreateControls() {
    lbl_TermLabel = newLabel(this, "lbl_TermLabel");
    StartDateCheck = new QCheckBox(this);
    StartDateCheck->setObjectName(QStringLiteral("StartDateCheck"));
    StartDate = newDatePicker(this, "StartDate");
    lbl_TermBar = newLabel(this, "lbl_TermBar");
    EndDateCheck = new QCheckBox(this);
    EndDateCheck->setObjectName(QStringLiteral("EndDateCheck"));
    EndDate = newDatePicker(this, "EndDate");

    lbl_DiveNo = newLabel(this, "lbl_DiveNo");
    DiveNoStart = newEdit(this, "DiveNoStart", 5);
    lbl_DiveNoBar = newLabel(this, "lbl_DiveNoBar");
    DiveNoEnd = newEdit(this, "DiveNoEnd", 5);
    UnitCombo = newList(this, "UnitCombo");

    lbl_Diver = newLabel(this, "lbl_Diver");
    Diver = newCombo(this, "Diver", 20);
    lbl_DService = newLabel(this, "lbl_DService");
    DService = newCombo(this, "DService", 20);
    lbl_Location = newLabel(this, "lbl_Location");
    Location = newCombo(this, "Location", 20);
    lbl_Point = newLabel(this, "lbl_Point");
    Point = newCombo(this, "Point", 20);
    lbl_Guide = newLabel(this, "lbl_Guide");
    Guide = newCombo(this, "Guide", 20);
    lbl_Buddy = newLabel(this, "lbl_Buddy");
    Buddy = newCombo(this, "Buddy", 20);
    lbl_Suit = newLabel(this, "lbl_Suit");
    Suit = newCombo(this, "Suit", 20);
    lbl_Inner = newLabel(this, "lbl_Inner");
    Inner = newCombo(this, "Inner", 20);
    lbl_TankMaterial = newLabel(this, "lbl_TankMaterial");
    TankMaterial = newCombo(this, "TankMaterial", 10);
    lbl_Equipment = newLabel(this, "lbl_Equipment");
    Equipment = newCombo(this, "Equipment", 10);
    lbl_DiveType = newLabel(this, "lbl_DiveType");
    DiveTypeCombo = newList(this, "DiveTypeCombo");
    lbl_Nitrox = newLabel(this, "lbl_Nitrox");
    NitroxCombo = newList(this, "NitroxCombo");
    lbl_O2Percent = newLabel(this, "lbl_O2Percent");
    O2Percent = newEdit(this, "O2Percent", 2);
    lbl_PercentUnit = newLabel(this, "lbl_PercentUnit");
    btn_O2PercentMode = newButton(this, "btn_O2PercentMode");
    lbl_Weather = newLabel(this, "lbl_Weather");
    Weather = newCombo(this, "Weather", 12);
    lbl_Style = newLabel(this, "lbl_Style");
    Style1 = newCombo(this, "Style1", 10);
    lbl_WaterBody = newLabel(this, "lbl_WaterBody");
    Style2 = newCombo(this, "Style2", 10);
    lbl_SeaCondition = newLabel(this, "lbl_SeaCondition");
    SeaCond = newCombo(this, "SeaCond", 10);

    // The keyword edits are children of the group, so the group's own grid lays them out.
    UserArtticleGroup = new QGroupBox(this);
    UserArtticleGroup->setObjectName(QStringLiteral("UserArtticleGroup"));
    lbl_Keyword = newLabel(UserArtticleGroup, "lbl_Keyword");
    Keyword1 = newTextEdit(UserArtticleGroup, "Keyword1", 20);
    Keyword2 = newTextEdit(UserArtticleGroup, "Keyword2", 20);

    lbl_DiveTime = newLabel(this, "lbl_DiveTime");
    DiveTime = newEdit(this, "DiveTime", 3);
    lbl_MinuteUnit = newLabel(this, "lbl_MinuteUnit");
    btn_DiveTimeMode = newButton(this, "btn_DiveTimeMode");
    lbl_MaxDepth = newLabel(this, "lbl_MaxDepth");
    MaxDepth = newEdit(this, "MaxDepth", 5);
    lbl_LengthUnit1 = newLabel(this, "lbl_LengthUnit1");
    btn_MaxDepthMode = newButton(this, "btn_MaxDepthMode");
    lbl_AveDepth = newLabel(this, "lbl_AveDepth");
    AveDepth = newEdit(this, "AveDepth", 5);
    lbl_LengthUnit2 = newLabel(this, "lbl_LengthUnit2");
    btn_AveDepthMode = newButton(this, "btn_AveDepthMode");
    lbl_Temperature = newLabel(this, "lbl_Temperature");
    Temperature = newEdit(this, "Temperature", 4);
    img_TempUnit1 = newLabel(this, "img_TempUnit1");
    btn_TempMode = newButton(this, "btn_TempMode");
    lbl_MinWater = newLabel(this, "lbl_MinWater");
    MinWater = newEdit(this, "MinWater", 5);
    img_TempUnit2 = newLabel(this, "img_TempUnit2");
    btn_MinWaterMode = newButton(this, "btn_MinWaterMode");
    lbl_VisibilityH = newLabel(this, "lbl_VisibilityH");
    VisibilityH = newEdit(this, "VisibilityH", 4);
    lbl_LengthUnit3 = newLabel(this, "lbl_LengthUnit3");
    btn_VisibilityHMode = newButton(this, "btn_VisibilityHMode");
    lbl_VisibilityV = newLabel(this, "lbl_VisibilityV");
    VisibilityV = newEdit(this, "VisibilityV", 4);
    lbl_LengthUnit4 = newLabel(this, "lbl_LengthUnit4");
    btn_VisibilityVMode = newButton(this, "btn_VisibilityVMode");

    btn_Ok = newButton(this, "btn_Ok");
    btn_Ok->setDefault(true);
    btn_Cancel = newButton(this, "btn_Cancel");
    btn_Help = newButton(this, "btn_Help");

    // Left: dates, numbers, kinds and the texts; right: the limits and the keywords.
    auto* left = new QGridLayout;
    int row = 0;
    // Label in column 0, control spanning columns 1 to 3, and the row counter moves on.
    auto pair = [&](QLabel* l, QWidget* w) {
        left->addWidget(l, row, 0);
        left->addWidget(w, row++, 1, 1, 3);
    };
    left->addWidget(lbl_TermLabel, row, 0);
    auto* dates = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{StartDateCheck, StartDate, lbl_TermBar, EndDateCheck, EndDate})
        dates->addWidget(w);
    left->addLayout(dates, row++, 1, 1, 3);
    left->addWidget(lbl_DiveNo, row, 0);
    auto* numbers = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{DiveNoStart, lbl_DiveNoBar, DiveNoEnd}) numbers->addWidget(w);
    numbers->addStretch();
    left->addLayout(numbers, row++, 1, 1, 3);
    pair(lbl_DiveType, DiveTypeCombo);
    pair(lbl_Nitrox, NitroxCombo);
    left->addWidget(lbl_O2Percent, row, 0);
    auto* o2 = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{O2Percent, lbl_PercentUnit, btn_O2PercentMode}) o2->addWidget(w);
    left->addLayout(o2, row++, 1, 1, 3);
    pair(lbl_Diver, Diver);
    pair(lbl_DService, DService);
    pair(lbl_Location, Location);
    pair(lbl_Point, Point);
    pair(lbl_Guide, Guide);
    pair(lbl_Buddy, Buddy);
    pair(lbl_Suit, Suit);
    pair(lbl_Inner, Inner);
    pair(lbl_TankMaterial, TankMaterial);
    pair(lbl_Equipment, Equipment);
    pair(lbl_Weather, Weather);
    // Style uses all four columns, holding two combos on a single row.
    left->addWidget(lbl_Style, row, 0);
    left->addWidget(Style1, row, 1);
    left->addWidget(lbl_WaterBody, row, 2);
    left->addWidget(Style2, row++, 3);
    pair(lbl_SeaCondition, SeaCond);

    auto* right = new QGridLayout;
    // Row 0, column 1 puts the unit choice above the edit column it applies to.
    right->addWidget(UnitCombo, 0, 1);
    const struct {
        QLabel* label;
        QLineEdit* edit;
        QLabel* unit;
        QPushButton* mode;
    } limits[] = {
        {lbl_DiveTime, DiveTime, lbl_MinuteUnit, btn_DiveTimeMode},
        {lbl_MaxDepth, MaxDepth, lbl_LengthUnit1, btn_MaxDepthMode},
        {lbl_AveDepth, AveDepth, lbl_LengthUnit2, btn_AveDepthMode},
        {lbl_Temperature, Temperature, img_TempUnit1, btn_TempMode},
        {lbl_MinWater, MinWater, img_TempUnit2, btn_MinWaterMode},
        {lbl_VisibilityH, VisibilityH, lbl_LengthUnit3, btn_VisibilityHMode},
        {lbl_VisibilityV, VisibilityV, lbl_LengthUnit4, btn_VisibilityVMode},
    };
    int r = 1;
    // Each limit row is label, edit, unit and mode button, in rows 1 to 7.
    for (const auto& l : limits) {
        right->addWidget(l.label, r, 0);
        right->addWidget(l.edit, r, 1);
        right->addWidget(l.unit, r, 2);
        right->addWidget(l.mode, r++, 3);
    }
    auto* keywords = new QGridLayout(UserArtticleGroup);
    keywords->addWidget(lbl_Keyword, 0, 0);
    keywords->addWidget(Keyword1, 0, 1);
    keywords->addWidget(Keyword2, 1, 1);
    right->addWidget(UserArtticleGroup, r++, 0, 1, 4);
    // The stretch row below the keyword group pushes the right column to the top.
    right->setRowStretch(r, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(12);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Ok);
    buttons->addWidget(btn_Cancel);
    buttons->addWidget(btn_Help);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(buttons);
}

void TSearchForm::SetCaptions() {
    setWindowTitle(text(kMsgSearch));
    const struct {
        QWidget* w;
        int id;
    } captions[] = {
        {lbl_TermLabel, 248}, {lbl_DiveNo, 134},  {lbl_Diver, 252},       {lbl_DService, 127},
        {lbl_Location, 253},  {lbl_Point, 128},   {lbl_Guide, 126},       {lbl_Buddy, 255},
        {lbl_Suit, 105},      {lbl_Inner, 104},   {lbl_TankMaterial, 103}, {lbl_Equipment, 102},
        {lbl_DiveType, 129},  {lbl_Nitrox, 286},  {lbl_O2Percent, 290},   {lbl_Weather, 262},
        {lbl_Style, 111},     {lbl_WaterBody, 87}, {lbl_SeaCondition, 110}, {lbl_Keyword, 434},
        {lbl_DiveTime, 261},  {lbl_MinuteUnit, 97}, {lbl_MaxDepth, 121},  {lbl_AveDepth, 124},
        {lbl_Temperature, 263}, {lbl_MinWater, 259}, {lbl_VisibilityH, 114}, {lbl_VisibilityV, 113},
    };
    // Each entry in the table is a label, so the cast holds.
    for (const auto& c : captions) static_cast<QLabel*>(c.w)->setText(text(c.id));
    UserArtticleGroup->setTitle(text(371));
    lbl_PercentUnit->setText(QStringLiteral("%"));
    lbl_TermBar->setText(QStringLiteral("-"));
    lbl_DiveNoBar->setText(QStringLiteral("-"));
    btn_Ok->setText(text(catalogue::kMsgOk));
    btn_Cancel->setText(text(catalogue::kMsgCancel));
    btn_Help->setText(text(catalogue::kMsgHelp));
}

// Each section holds a Count and keys "1".."Count"; Count=3 reads keys "1","2","3". The count is
// capped at kMaxListItems, and a zero or negative count gives an empty list.
void TSearchForm::FillChoices() {
    const struct {
        QComboBox* combo;
        const char* section;
    } lists[] = {
        {DService, "Diving Service"}, {Suit, "Suit"},     {Inner, "Inner"},
        {TankMaterial, "Tank"},       {Equipment, "Material"}, {Weather, "Weather"},
        {Style1, "Style - Access"},   {Style2, "Style - Water Body"}, {SeaCond, "Sea Condition"},
    };
    for (const auto& l : lists) {
        l.combo->clear();
        const int count = std::min(userCnf_.ReadInteger(l.section, "Count", 0), kMaxListItems);
        for (int i = 1; i <= count; ++i)
            l.combo->addItem(QString::fromStdString(userCnf_.ReadString(l.section, std::to_string(i), "Read Miss")));
        // No item is selected, so the text starts empty, which means no condition.
        l.combo->setCurrentIndex(-1);
    }
}

// Each POINT.LST line holds a location name and a file name, split at the last comma: "Reef
// Bay,REEF.LST" shows "Reef Bay".
void TSearchForm::FillListCombos() {
    const std::string folder = UserConfFolder();
    Location->clear();
    if (const auto points = sys::findNoCase(folder, kPointList)) {
        for (const QString& line : readListLines(*points)) {
            const qsizetype comma = line.lastIndexOf(u',');
            // A line without a comma still adds an empty item, so item index and line index stay
            // equal, which LocationChange relies on.
            Location->addItem(comma < 0 ? QString() : line.left(comma));
        }
    }
    Location->setCurrentIndex(-1);
    for (QComboBox* c : {Diver, Guide, Buddy}) c->clear();
    if (const auto divers = sys::findNoCase(folder, kDiverList)) {
        for (const QString& line : readListLines(*divers))
            for (QComboBox* c : {Diver, Guide, Buddy}) c->addItem(line);
    }
    for (QComboBox* c : {Diver, Guide, Buddy}) c->setCurrentIndex(-1);
}

std::string TSearchForm::UserConfFolder() const {
    // The item lists are looked for in the folder that holds the configuration file.
    return std::filesystem::path(userCnf_.FileName()).parent_path().string();
}

void TSearchForm::ShowUnitLabels() {
    // Index 1 is feet and drives both the length labels and the temperature sign.
    const bool feet = UnitCombo->currentIndex() == 1;
    const QString length = text(feet ? kMsgLengthFeet : kMsgLengthMetres);
    for (QLabel* l : {lbl_LengthUnit1, lbl_LengthUnit2, lbl_LengthUnit3, lbl_LengthUnit4}) l->setText(length);
    // The temperature unit pictures, drawn as their text.
    const QString degrees = feet ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C");
    img_TempUnit1->setText(degrees);
    img_TempUnit2->setText(degrees);
}

// A button without the property reads as 0.
int TSearchForm::ModeOf(const QPushButton* button) { return button->property(kModeTag).toInt(); }

void TSearchForm::btn_ModeClick(QPushButton* button) {
    int mode = ModeOf(button);
    // Cycles and-above, and-below, only, then back to and-above; any other value restarts at
    // and-above.
    mode = mode == search::kAndAbove ? search::kAndBelow : mode == search::kAndBelow ? search::kOnly : search::kAndAbove;
    button->setProperty(kModeTag, mode);
    button->setText(text(kModeCaptions[mode]));
}

void TSearchForm::UnitComboChange() { ShowUnitLabels(); }

// Picking a date turns that bound on, since only checked dates are written.
void TSearchForm::StartDateChange() { StartDateCheck->setChecked(true); }

void TSearchForm::EndDateChange() { EndDateCheck->setChecked(true); }

void TSearchForm::LocationChange() {
    // Only an exact, case-sensitive match finds a position; typed text matching no item gives -1
    // and leaves Point empty.
    const int index = Location->findText(Location->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    const std::string folder = UserConfFolder();
    const auto points = sys::findNoCase(folder, kPointList);
    Point->clear();
    if (index < 0 || !points) return;
    // POINT.LST is read again, and its line at the item's index is the line that item came from.
    const std::vector<QString> lines = readListLines(*points);
    // The file may have fewer lines than the combo holds if it changed after filling.
    if (static_cast<size_t>(index) >= lines.size()) return;
    const QString& line = lines[static_cast<size_t>(index)];
    // The last comma is used, so "Reef, North,REEF.LST" keeps "Reef, North" as the name.
    const qsizetype comma = line.lastIndexOf(u',');
    if (comma < 0) return;
    // A location whose point file is missing shows no points.
    const auto file = listFileIn(folder, line.mid(comma + 1));
    if (!file) return;
    std::vector<QString> entries = readListLines(*file);
    if (!entries.empty()) entries.erase(entries.begin()); // the file's header line
    for (const QString& e : entries) Point->addItem(e);
    Point->setCurrentIndex(-1);
}

void TSearchForm::btn_HelpClick() { services_.ShowHelp(kHelpTopic); }

search::EntryRule TSearchForm::RuleOf(const QLineEdit* edit) const {
    using search::EntryRule;
    // Each checked edit gets its entry rule here; any edit not named falls back to PlusReal.
    if (edit == Temperature || edit == MinWater) return EntryRule::Real;
    if (edit == DiveNoStart || edit == DiveNoEnd) return EntryRule::DiveNo;
    if (edit == O2Percent) return EntryRule::O2Percent;
    if (edit == DiveTime) return EntryRule::Minutes;
    return EntryRule::PlusReal;
}

bool TSearchForm::EditExit(QLineEdit* edit) {
    if (search::EntryValid(RuleOf(edit), utf8(edit->text()))) return true;
    // On focus loss the message carries the dialog's own title as caption.
    services_.ShowMessageBoxCaption(kMsgInvalidEntry, utf8(windowTitle()), msgbox::MB_ICONEXCLAMATION);
    edit->setFocus();
    return false;
}

// Focus-out on a watched edit schedules the check instead of running it inside the event; the
// event is always passed on.
bool TSearchForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or a popup is not leaving the edit, so no message is
        // shown then.
        const bool leavingWindow = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // Cancel must close without a word about the entry left behind.
        if (edit && !leavingWindow && QApplication::focusWidget() != btn_Cancel) {
            // With zero delay the check runs after the focus has moved, so focusWidget names the
            // new holder; the dialog may also have closed by then.
            QTimer::singleShot(0, this, [this, edit] {
                if (isVisible() && QApplication::focusWidget() != btn_Cancel) EditExit(edit);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TSearchForm::CheckOnOk(QLineEdit* edit) {
    if (search::EntryValid(RuleOf(edit), utf8(edit->text()))) return true;
    // Unlike EditExit, caption 0 is passed here rather than the window title.
    services_.ShowMessageBox(kMsgInvalidEntry, 0, msgbox::MB_ICONWARNING);
    edit->setFocus();
    return false;
}

// Conditions are written in order; at the first invalid number edit the method returns with the
// dialog still open, and keys written before it stay in memory.
void TSearchForm::btn_OkClick() {
    using search::kSection;
    // The dates searched for are those the boxes show; a box with a part left empty or a date
    // the box does not take is refused before anything is written.
    if (!TakeShownDates({StartDate, EndDate}, this, LocaleText(catalogue::Added::DateIncomplete),
                        LocaleText(catalogue::Added::DateOutsideRange)))
        return;
    TMemIniFile& cnf = userCnf_;
    const auto write = [&](const char* key, const QString& value) { cnf.WriteString(kSection, key, utf8(value)); };
    // A picked date goes through the database date encoding into the text form stored for
    // searching.
    const auto dateText = [](const QDate& d) {
        return QString::fromStdString(SearchDateToText(db::EncodeDate(d.year(), d.month(), d.day())));
    };

    // The stored unit is the combo index, 0 for metres and 1 for feet.
    cnf.WriteInteger(kSection, "unit", UnitCombo->currentIndex());
    // An unchecked bound is written as an empty string, so an earlier date does not linger.
    write("startdate", StartDateCheck->isChecked() ? dateText(StartDate->date()) : QString());
    write("enddate", EndDateCheck->isChecked() ? dateText(EndDate->date()) : QString());
    if (!CheckOnOk(DiveNoStart)) return;
    write("start", DiveNoStart->text());
    if (!CheckOnOk(DiveNoEnd)) return;
    write("end", DiveNoEnd->text());
    // The indexes of the fixed lists are stored, where 0 is the blank "no condition" entry.
    cnf.WriteInteger(kSection, "dive type", DiveTypeCombo->currentIndex());
    cnf.WriteInteger(kSection, "nitrox", NitroxCombo->currentIndex());
    if (!CheckOnOk(O2Percent)) return;
    write("o2percent", O2Percent->text());

    const struct {
        const char* key;
        QString value;
    } texts[] = {
        {"diver", Diver->currentText()},     {"dive serv", DService->currentText()},
        {"location", Location->currentText()}, {"site", Point->currentText()},
        {"guide", Guide->currentText()},     {"buddy", Buddy->currentText()},
        {"suit", Suit->currentText()},       {"inner", Inner->currentText()},
        {"tank", TankMaterial->currentText()}, {"material", Equipment->currentText()},
        {"weather", Weather->currentText()}, {"style1", Style1->currentText()},
        {"style2", Style2->currentText()},   {"sea", SeaCond->currentText()},
        {"key1", Keyword1->text()},          {"key2", Keyword2->text()},
    };
    // currentText of an editable combo includes typed text not in its list.
    for (const auto& t : texts) write(t.key, t.value);

    const struct {
        const char* key;
        QLineEdit* edit;
    } limits[] = {
        {"dive time", DiveTime}, {"depth max", MaxDepth}, {"depth ave", AveDepth}, {"temperature", Temperature},
        {"water min", MinWater}, {"clarity v", VisibilityH}, {"clarity h", VisibilityV},
    };
    for (const auto& l : limits) {
        if (!CheckOnOk(l.edit)) return;
        write(l.key, l.edit->text());
    }

    const struct {
        const char* key;
        QPushButton* button;
    } modes[] = {
        {"o2percent mode", btn_O2PercentMode}, {"dive time mode", btn_DiveTimeMode},
        {"depth max mode", btn_MaxDepthMode},  {"depth ave mode", btn_AveDepthMode},
        {"temperature mode", btn_TempMode},    {"water min mode", btn_MinWaterMode},
        {"clarity v mode", btn_VisibilityHMode}, {"clarity h mode", btn_VisibilityVMode},
    };
    // All eight mode buttons are written even when their edit is empty.
    for (const auto& m : modes) cnf.WriteInteger(kSection, m.key, ModeOf(m.button));

    // The conditions live in memory; the file is only their copy for the next write.
    cnf.UpdateFile();
    // Accepted is reached only after every check has passed and the file has been updated.
    done(QDialog::Accepted);
}
