// The two panel jobs of the idle handler: the current trip's panel, and the current log's
// panel with its small profile chart; and the events of that chart.
#include "morvane/mainwindow/MainUnit.h"

#include "common/DecimalText.h"
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/LogBook.h"
#include "morvane/graph/GraphAxes.h"
#include "morvane/graph/GraphSource.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/PanelPictures.h"
#include "morvane/mainwindow/PanelRules.h"
#include "platform/chart/Chart.h"
#include "platform/db/Table.h"
#include "platform/sys/FileNames.h"

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <optional>

namespace {

// Shown both in the memo box and as the message box for an unreadable memo.
constexpr int kMsgDatabaseError = 636; // "A meaningful error was detected in the database."
// Length unit names, chosen by the log's Mode field: 1 is metre, any other value feet.
constexpr int kMsgMetre = 99;
constexpr int kMsgFeet = 98;

QString shortDate(TDateTime value) {
    int y = 0, m = 0, d = 0;
    db::DecodeDate(value, y, m, d);
    // An invalid decoded date gives an invalid QDate; what FormatShortDate then returns is its own
    // affair.
    return FormatShortDate(QDate(y, m, d));
}

// As the user reads it: numbers with the user's decimal separator.
QString text(db::TTable& t, const char* field) { return QString::fromStdString(FieldDisplayText(t.FieldByName(field))); }

// Zero-padded hours, minutes and seconds, with milliseconds dropped. For example, 0.0625 of a day
// (1.5 hours) gives "01:30:00".
QString hms(TDateTime t) {
    int h = 0, m = 0, s = 0, ms = 0;
    db::DecodeTime(t, h, m, s, ms);
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

void drawPicture(QLabel* label, const char* bitmap) {
    label->setPixmap(pictures::Bitmap(bitmap));
    // The bitmap name is kept on the label as the "bitmap" property next to its pixmap, so the
    // label can be asked which picture it shows.
    label->setProperty("bitmap", QString::fromLatin1(bitmap));
}

} // namespace

// The memo of the current record, or message 636 on grey; the box comes once per log book.
void TMainForm::ShowMemo(db::TTable& table, QPlainTextEdit* memo) {
    // Reading the field is what can throw. Clearing the style on success removes the grey left by
    // an earlier failure.
    try {
        memo->setPlainText(text(table, "Memo"));
        memo->setStyleSheet(QString());
    } catch (const std::exception&) {
        memo->setPlainText(LocaleText(kMsgDatabaseError));
        memo->setStyleSheet(QStringLiteral("background: rgb(128,128,128);"));
        // The flag lives on LogBook, so after the first failure later memos of the same log book
        // turn grey without a box.
        if (!LogBook->MemoErrorShown) {
            LogBook->MemoErrorShown = true;
            ShowMessageBox(kMsgDatabaseError, 0, 0);
        }
    }
}

void TMainForm::ShowTripPanel() {
    // The flag is cleared even when the panel is not filled, so a request outside trip mode is
    // used up.
    TripInfoDirty = false;
    if (!IsTripMode() || CurrentTripId < 1 || CurrentTripId > loglist::kMaxRecords) return;
    db::TTable& trips = TravelTable();
    if (!trips.Active()) return;
    // The table's own row is remembered and restored at the end. An empty table remembers nothing,
    // and the cursor is then left wherever Locate put it.
    const db::TValue kept = trips.IsEmpty() ? db::TValue{} : trips.FieldByName("ID").Value();
    if (!trips.Locate("ID", {std::int64_t{CurrentTripId}})) return;
    TTravelInfoPanel& p = *TravelInfoPanel;
    p.lbl_TravelTitle->setText(text(trips, "Title"));
    p.lbl_StartDay->setText(shortDate(trips.FieldByName("Start").AsDateTime()));
    p.lbl_EndDay->setText(shortDate(trips.FieldByName("End").AsDateTime()));
    // Trips have eight user article pairs, UArt1 to UArt8 with UArtCont1 to UArtCont8.
    for (int i = 0; i < 8; ++i) {
        p.TravelUART[i]->setText(text(trips, ("UArt" + std::to_string(i + 1)).c_str()));
        p.TravelUARTC[i]->setText(text(trips, ("UArtCont" + std::to_string(i + 1)).c_str()));
    }
    ShowMemo(trips, p.TravelMemo);
    if (IsAlbumShown()) ShowAlbum(AlbumPanel, true, CurrentTripId);
    if (!db::IsNullValue(kept)) trips.Locate("ID", {kept});
    // A trip has no dive error flags, so the error view is disabled.
    ShowErrorFlags(0);
    SetBufferedCount(BufferedCount);
}

void TMainForm::ShowLogPanel() {
    db::TTable& logs = LogTable();
    // The list may have closed the table after its rebuild; the panel reads it for the moment.
    const bool wasOpen = logs.Active();
    if (!wasOpen) logs.Open();
    struct Restore {
        db::TTable& t;
        bool open;
        ~Restore() {
            if (!open) t.Close();
        }
    } restore{logs, wasOpen};

    // The cursor row is kept so the panel read does not move the table's position for other code.
    const db::TValue kept = logs.IsEmpty() ? db::TValue{} : logs.FieldByName("ID").Value();
    TLogListItem* row = CurrentLogItem();
    // In trip mode the log panel is not touched; only the graph window below is filled.
    if (!IsTripMode()) {
        if (!row) {
            ClearLogPanel();
        } else if (logs.Locate("ID", {std::int64_t{row->Data.logId}})) {
            const bool skin = logs.FieldByName("DiveType").AsInteger() == 1;
            const bool nitrox = !skin && logs.FieldByName("Nx").AsInteger() == 1;
            const bool altitude = logs.FieldByName("HighlandDive").AsInteger() == 1;
            SetStatusText(2, LocaleText(loglist::kMsgRow) + QStringLiteral(" : ") +
                                 QString::number(LogList->indexOfTopLevelItem(row) + 1));
            // A hidden panel skips the value fill but still gets the error flags and album below.
            if (IsInfoPanelShown()) FillLogPanelValues(logs, skin, nitrox, altitude);

            const int flags = panel::DiveErrorFlags(logs.FieldByName("Attr").AsInteger(), skin);
            TLogInfoPanel& p = *LogInfoPanel;
            // This marking comes after FillLogPanelValues, which resets these labels to non-red,
            // so the flags win over that reset.
            if (flags & 0x600)
                for (QLabel* l : {p.lbl_MaxDepth, p.lbl_AveDepth, p.lbl_MinWater, p.lbl_AveWater, p.lbl_DiveTime,
                                  p.lbl_ExitTime})
                    TLogInfoPanel::ShowRed(l, true);
            if (flags & 0x100) TLogInfoPanel::ShowRed(p.lbl_AveWater, true);
            ShowErrorFlags(flags);
            if (IsAlbumShown()) ShowAlbum(AlbumPanel, true, row->Data.logId);
        }
    }
    // The graph window is refreshed in both display modes.
    if (IsGraphShown()) FillGraphWindow();
    if (!db::IsNullValue(kept)) logs.Locate("ID", {kept});
}

void TMainForm::FillLogPanelValues(db::TTable& logs, bool skin, bool nitrox, bool altitude) {
    TLogInfoPanel& p = *LogInfoPanel;
    // Closed before ShowProfileChart points them at this log's folder.
    MainDepthTable->Close();
    MainWaterTable->Close();
    // The values, their lines and units are laid out once, when all are in place.
    std::optional<TPanelLayoutHold> hold(std::in_place, p);

    const int kind = panel::DiveKindImageIndex(skin, nitrox, altitude);
    p.DiveKindImage->clear();
    p.DiveKindImage->setPixmap(pictures::DiveKind(kind));
    p.DiveKindImage->setProperty("imageIndex", kind);

    // Scuba-only fields are hidden for a skin dive and the descent count is shown instead, with
    // the reverse for scuba.
    for (QLabel* l : {p.lbl_DiveNo, p.lbl_SSLabel, p.lbl_SSDepth, p.lbl_SSTime, p.lbl_SSDepthUnit, p.lbl_SSTimeUnit})
        l->setVisible(!skin);
    for (QLabel* l : {p.lbl_DecentNoLabel, p.lbl_DecentNo}) l->setVisible(skin);
    // The stop and the descent count share their place in the dive picture.
    p.SafetyStopPanel->setVisible(!skin);
    p.DescentPanel->setVisible(skin);
    // The Nitrox lines appear only for a scuba dive with Nx set, since `nitrox` is false for any
    // skin dive.
    for (QLabel* l : {p.lbl_NitroxLabel, p.lbl_Nitrox, p.lbl_NitroxUnit, p.lbl_OxigenPressureLabel,
                      p.lbl_OxigenPressure, p.lbl_OxigenPressUnit})
        l->setVisible(nitrox);
    for (QLabel* l : {p.lbl_AltLabel, p.lbl_Alt, p.lbl_LengthUnit3}) l->setVisible(altitude);

    drawPicture(p.TypedDiveImage, skin ? "SKIN_BMP" : "SCUBA_BMP");
    p.lbl_TimeOnDay->show();
    // Red from the previous log is cleared first, so the checks below start from plain labels.
    for (QLabel* l : {p.lbl_StartTime, p.lbl_DiveTime, p.lbl_ExitTime, p.lbl_SITime, p.lbl_AveDepth, p.lbl_MaxDepth,
                      p.lbl_AveWater, p.lbl_MinWater})
        TLogInfoPanel::ShowRed(l, false);

    // Mode 1 means metric. Any other value gives feet and Fahrenheit pictures.
    const bool metric = logs.FieldByName("Mode").AsInteger() == 1;
    const QString length = LocaleText(metric ? kMsgMetre : kMsgFeet);
    for (QLabel* l : {p.lbl_SSDepthUnit, p.lbl_LengthUnit1, p.lbl_LengthUnit2, p.lbl_LengthUnit3,
                      p.lbl_VisibilityHUnit, p.lbl_VisibilityVUnit})
        l->setText(length);
    for (QLabel* l : {p.img_TempUnit, p.img_AveWaterUnit, p.img_MinWaterUnit})
        drawPicture(l, metric ? "CENTI_BMP" : "FAHR_BMP");

    const TDateTime date = logs.FieldByName("Date").AsDateTime();
    p.lbl_Date->setText(shortDate(date) + u'(' + QString::fromStdString(DayOfWeekText(date)) + u')');
    p.lbl_TimeOnDay->setText(text(logs, "TodayNO"));
    p.lbl_DiveNo->setText(text(logs, "DiveNo"));
    p.lbl_Nitrox->setText(text(logs, "O2Percent"));
    p.lbl_Alt->setText(text(logs, "Alt"));

    auto timeOf = [&](const char* field) { return logs.FieldByName(field).AsDateTime(); };
    // A zero time means the value was not recorded, and its label is left blank.
    auto nonZero = [&](const char* field) { return !db::SameDateTime(timeOf(field), 0); };
    // Entry and surface times are shown as a pair. If either is non-zero both are shown, so an
    // entry exactly at 00:00:00 still reads as a time when a surface time exists.
    const bool clock = nonZero("EntryTime") || nonZero("SurfTime");
    p.lbl_StartTime->setText(clock ? hms(timeOf("EntryTime")) : QString());
    p.lbl_ExitTime->setText(clock ? hms(timeOf("SurfTime")) : QString());
    p.lbl_DiveTime->setText(nonZero("DiveTime") ? hms(timeOf("DiveTime")) : QString());
    p.lbl_SITime->setText(nonZero("RestTime") ? hms(timeOf("RestTime")) : QString());

    p.lbl_SSDepth->setText(text(logs, "StopDepth"));
    p.lbl_SSTime->setText(text(logs, "StopTime"));
    p.lbl_AveDepth->setText(text(logs, "AveDepth"));
    p.lbl_MaxDepth->setText(text(logs, "MaxDepth"));
    // A blank maximum depth is never checked or marked.
    if (!p.lbl_MaxDepth->text().isEmpty() &&
        panel::MaxDepthImplausible(static_cast<float>(logs.FieldByName("MaxDepth").AsFloat()), metric))
        TLogInfoPanel::ShowRed(p.lbl_MaxDepth, true);
    const int descents = logs.FieldByName("DiveCount").AsInteger();
    // A descent count of 0 shows blank rather than "0".
    p.lbl_DecentNo->setText(descents == 0 ? QString() : QString::number(descents));

    const struct {
        QLabel* label;
        const char* field;
    } plain[] = {{p.lbl_OxigenPressure, "O2ATA"}, {p.lbl_DiverName, "Diver"},      {p.lbl_BuddyName, "Buddy"},
                 {p.lbl_GuideName, "Guide"},      {p.lbl_DiveService, "DiveServ"},  {p.lbl_LocationName, "Location"},
                 {p.lbl_PointName, "Point"},      {p.lbl_Weight, "Weight"},         {p.lbl_Suits, "Suit"},
                 {p.lbl_Inner, "Inner"},          {p.lbl_TankMaterial, "TankMat"},  {p.lbl_Equipment, "Material"},
                 {p.lbl_Capacity, "TankCapa"},    {p.lbl_StartPressure, "StartPres"},
                 {p.lbl_EndPressure, "EndPres"},  {p.lbl_AirConsumption, "Consum"}, {p.lbl_Temp, "Temp"},
                 {p.lbl_AveWater, "AveWater"},    {p.lbl_MinWater, "MinWater"},     {p.lbl_VisibilityH, "ClarityH"},
                 {p.lbl_VisibilityV, "ClarityV"}, {p.lbl_Weather, "Weather"},       {p.lbl_Style1, "Style1"},
                 {p.lbl_Style2, "Style2"},        {p.lbl_SeaCondition, "SeaCond"}};
    for (const auto& f : plain) f.label->setText(text(logs, f.field));
    for (int i = 0; i < 4; ++i) {
        p.lbl_UserArticle[i]->setText(text(logs, ("UArt" + std::to_string(i + 1)).c_str()));
        p.lbl_UserArticleContext[i]->setText(text(logs, ("UArtCont" + std::to_string(i + 1)).c_str()));
    }
    // Only a filled minimum water temperature is tested. MinWaterShown then decides whether the
    // label appears at all.
    if (!p.lbl_MinWater->text().isEmpty())
        p.lbl_MinWater->setVisible(
            panel::MinWaterShown(static_cast<float>(logs.FieldByName("MinWater").AsFloat()), metric));

    // Three bits of Reserve: 4 hides the average water temperature, 2 marks it red and 1 marks the
    // average depth red. For example, 6 hides the value and also marks it red.
    const int reserve = logs.FieldByName("Reserve").AsInteger();
    p.lbl_AveWater->setVisible((reserve & 4) == 0);
    if (reserve & 2) TLogInfoPanel::ShowRed(p.lbl_AveWater, true);
    if (reserve & 1) TLogInfoPanel::ShowRed(p.lbl_AveDepth, true);
    p.ShowUnitsWithValues();
    // The layout happens here, once every value, line and unit is set.
    hold.reset();

    // After the layout: an unreadable memo brings its box over a panel laid out.
    ShowMemo(logs, p.LogMemo);

    // The chart comes after the memo and reads this log's ID from the row.
    ShowProfileChart(logs, logs.FieldByName("ID").AsInteger());
    p.PlaceByDiveType(skin);
    p.DiveKindImage->update();
    p.TypedDiveImage->update();
}

namespace {

// Points a profile table at `name` inside `folder` when that file exists there, else at nothing.
void bindProfileTable(db::TTable& table, const std::string& folder, const char* name) {
    // The folder is set even when the file is missing. An empty table name is what marks
    // "nothing", and ShowProfileChart opens only tables with a name.
    table.SetDatabaseName(folder);
    const auto found = sys::findNoCase(folder, name);
    // The given spelling is stored, not the one found on disk.
    table.SetTableName(found ? std::string(name) : std::string());
}

} // namespace

void TMainForm::ShowProfileChart(db::TTable& logs, int logId) {
    TLogInfoPanel& p = *LogInfoPanel;
    // Both series are cleared first, so a log without a profile never shows the last one.
    p.DepthSeries->Clear();
    p.WaterSeries->Clear();
    // The log's folder is found without regard to case. A chart is built only when that folder
    // exists and WatchData is 1.
    const auto folder = sys::findNoCase(LogDir(), DiveFolderName(logId));
    bool built = false;
    if (folder && logs.FieldByName("WatchData").AsInteger() == 1) {
        try {
            // A non-zero return means the profile tables exist.
            built = BuildProfileTables(*folder + '/', logs) != 0;
        } catch (const std::exception&) {
            // Tables that cannot be built leave the chart covered, as a log without a profile.
            built = false;
        }
    }
    if (!built) {
        p.MainGraphCover->show();
        return;
    }
    // The build may have written the graph bounds into the row.
    logs.Locate("ID", {std::int64_t{logId}});
    // The folder path as found on disk, with the trailing slash that BuildProfileTables also
    // received.
    const std::string f = *folder + '/';
    bindProfileTable(*MainDepthTable, f, "Depth.db");
    bindProfileTable(*MainWaterTable, f, "Water.db");
    const bool metric = logs.FieldByName("Mode").AsInteger() == 1;
    const auto bound = [&](const char* field) { return static_cast<float>(logs.FieldByName(field).AsFloat()); };
    // Bounds come from the metric or the feet columns, following Mode as in the panel fill.
    const float depth = bound(metric ? "GraphMaxDepthM" : "GraphMaxDepthF");
    const float top = bound(metric ? "GraphMaxWaterM" : "GraphMaxWaterF");
    const float bottom = bound(metric ? "GraphMinWaterM" : "GraphMinWaterF");
    const TDateTime time = logs.FieldByName("GraphMaxTime").AsDateTime();
    TChart& chart = *p.MainGraph;
    // The margin is derived from 2500 and the chart's current width by graph::MarginPercent.
    SetupGraphAxes(2, depth, bottom, top, time, -1, chart, 0, graph::MarginPercent(2500, chart.width()));
    // Only a table that found its file is opened.
    if (!MainDepthTable->TableName().empty()) MainDepthTable->Open();
    if (!MainWaterTable->TableName().empty()) MainWaterTable->Open();
    graph::LoadSeries(*p.DepthSeries, *MainDepthTable, graph::kTimeField, graph::DepthYField(metric ? 1 : 2));
    graph::LoadSeries(*p.WaterSeries, *MainWaterTable, graph::kTimeField, graph::WaterYField(metric ? 1 : 2));
    // The cover is lifted only after both series have loaded.
    p.MainGraphCover->hide();
    chart.Invalidate();
}

void TMainForm::SetupGraphAxes(int mode, float depth, float bottomTemp, float topTemp, TDateTime time, int unit,
                               TChart& chart, int marginA, int marginB) {
    const graph::GraphAxes axes =
        graph::ComputeGraphAxes(mode, depth, bottomTemp, topTemp, time, unit, marginA, marginB);
    // A title id of 0 means no title, and it becomes an empty string rather than message 0.
    const QString left = axes.leftTitleId ? LocaleText(axes.leftTitleId) : QString();
    const QString right = axes.rightTitleId ? LocaleText(axes.rightTitleId) : QString();
    graph::ApplyGraphAxes(chart, axes, left, right);
}

// ---- the small profile chart ----

void TMainForm::ConnectMainGraph() {
    TChart& chart = *LogInfoPanel->MainGraph;
    // Mouse events of the small chart reach this form's event filter.
    chart.installEventFilter(this);
    chart.OnBeforeDrawAxes = [this](TChart&) { MainGraphBeforeDrawAxes(); };
    chart.OnBeforeDrawSeries = [this](TChart&) { MainGraphBeforeDrawSeries(); };
    chart.OnAfterDraw = [this](TChart&, QPainter&) { MainGraphAfterDraw(); };
    // The cover stands over the chart whenever there is no profile, and its picture is made at 400
    // by 300.
    LogInfoPanel->MainGraphCover->setPixmap(pictures::ChartCover(QSize(400, 300)));
}

// The double click only raises a flag; the action waits for the mouse release that follows.
void TMainForm::MainGraphDblClick() { MainGraphDblClicked = true; }

void TMainForm::MainGraphMouseUp() {
    if (!MainGraphDblClicked) return;
    // The graph window opens only for at most kMaxGraphLogs selected logs. The flag is cleared
    // either way, so one double click acts at most once.
    if (LogList->SelectedCount() <= loglist::kMaxGraphLogs) {
        if (IsGraphShown()) {
            GraphForm->show();
            GraphForm->raise();
            GraphForm->activateWindow();
        } else {
            // This shows nothing when no GraphForm exists, as ShowGraphWindow requires one.
            ShowGraphWindow(true);
        }
    }
    MainGraphDblClicked = false;
}

// The mouse zoom works only on a chart that has been painted.
void TMainForm::MainGraphAfterDraw() { LogInfoPanel->MainGraph->AllowZoom = true; }
// Both earlier stages of a paint turn zoom off, so it is on only between a completed paint and the
// start of the next.
void TMainForm::MainGraphBeforeDrawAxes() { LogInfoPanel->MainGraph->AllowZoom = false; }
void TMainForm::MainGraphBeforeDrawSeries() { LogInfoPanel->MainGraph->AllowZoom = false; }
