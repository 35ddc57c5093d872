// View modes and panel switches: log or trip display, list or album view, the information
// panel, the graph window, the search switch and the trip filter, and the two panel jobs.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/LogBook.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/Pump.h"

#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kMsgMainDisplay = 220;
constexpr int kMsgSelectTrip = 221;
constexpr int kMsgDatabaseError = 636; // "A meaningful error was detected in the database."
constexpr int kMsgSunday = 443;
constexpr int kDiveErrorBits = 0x181F;

QString shortDate(TDateTime value) {
    int y = 0, m = 0, d = 0;
    db::DecodeDate(value, y, m, d);
    return FormatShortDate(QDate(y, m, d));
}

QString text(db::TTable& t, const char* field) { return QString::fromStdString(t.FieldByName(field).AsString()); }

} // namespace

void TMainForm::SetActionTexts(QAction* action, int captionId, int hintId, int image) {
    action->setText(LocaleText(captionId));
    action->setToolTip(LocaleText(hintId));
    action->setStatusTip(LocaleText(hintId));
    action->setIcon(ToolImage(image));
}

void TMainForm::SetBufferedCount(int n) {
    BufferedCount = n;
    SetStatusText(1, QString::fromStdString(loglist::BufferedText(n, FillCursor, LogList->RowCount())));
}

bool TMainForm::IsAlbumShown() const { return LogList->isHidden(); }
bool TMainForm::IsTripMode() const { return LogInfoPanel->isHidden(); }
bool TMainForm::IsInfoPanelShown() const { return InfoPanel->width() > 1; }
bool TMainForm::IsGraphShown() const { return GraphForm && GraphForm->isVisible(); }

void TMainForm::SetAlbumView(bool on) {
    if (on) {
        if (IsTripMode()) {
            if (CurrentTripId > 0 && CurrentTripId <= loglist::kMaxRecords) ShowAlbum(AlbumPanel, true, CurrentTripId);
        } else if (TLogListItem* row = CurrentLogItem()) {
            ShowAlbum(AlbumPanel, true, row->Data.logId);
        }
        LogList->hide();
        AlbumPanel->show();
        SetActionTexts(ActionToggleLogListAndAlbum, 195, 306, 19);
    } else {
        ShowAlbum(nullptr, false, 0);
        AlbumPanel->hide();
        LogList->show();
        if (isVisible()) LogList->setFocus();
        SetActionTexts(ActionToggleLogListAndAlbum, 194, 308, 20);
    }
}

void TMainForm::ShowAlbum(QWidget* host, bool show, int recordId) {
    // The album grid comes with the album unit; until then the album view stays empty.
    (void)host;
    (void)show;
    (void)recordId;
    Album = nullptr;
}

void TMainForm::ShowGraphWindow(bool show) {
    if (show && GraphForm) {
        GraphForm->show();
        SetActionTexts(ActionViewGraphToggle, 192, 226, 11);
    } else {
        if (GraphForm) {
            GraphForm->hide();
            GraphForm->CloseTables();
        }
        SetActionTexts(ActionViewGraphToggle, 191, 227, 10);
    }
    RestartLogUpdateTimer();
}

void TMainForm::ShowInfoPanel(bool show) {
    InfoPanel->setFixedWidth(show ? std::max(InfoPanelWidth, 2) : 1);
    if (show) SetActionTexts(ActionToggleInfoPanelVisible, 180, 182, 18);
    else SetActionTexts(ActionToggleInfoPanelVisible, 181, 183, 17);
    RequestTripInfoRefresh();
    RestartLogUpdateTimer();
}

void TMainForm::SetDisplayMode(int mode) {
    if (mode == 1) {
        TravelInfoPanel->show();
        LogInfoPanel->hide();
        ActionFileLogNew->setEnabled(false);
        ActionDisplayModeToLog->setEnabled(true);
        SetActionTexts(ActionFileEdit, 155, 156, 2);
        SetActionTexts(ActionFileDel, 157, 158, 3);
        SetActionTexts(ActionFileMoveLog, 161, 162, 5);
        btn_HTMLLog->setDefaultAction(ActionFileHTMLTravel);
        btn_PrintLog->setDefaultAction(ActionFilePrintTravel);
    } else {
        LogInfoPanel->show();
        TravelInfoPanel->hide();
        ActionFileLogNew->setEnabled(true);
        ActionDisplayModeToLog->setEnabled(false);
        SetActionTexts(ActionFileEdit, 151, 152, 2);
        SetActionTexts(ActionFileDel, 153, 154, 3);
        SetActionTexts(ActionFileMoveLog, 159, 160, 4);
        btn_HTMLLog->setDefaultAction(ActionFileHTML);
        btn_PrintLog->setDefaultAction(ActionFilePrintLog);
        SelectTrip(0);
    }
    ShowAlbum(nullptr, false, 0);
    RestartLogUpdateTimer();
}

void TMainForm::ShowErrorFlags(int flags) {
    DiveErrorFlags = flags;
    if (flags == 0) {
        ActionViewDiveError->setEnabled(false);
        return;
    }
    ActionViewDiveError->setEnabled((flags & kDiveErrorBits) != 0);
    const QString red = QStringLiteral("color: red;");
    if (flags & 0x600)
        for (QLabel* l : {LogInfoPanel->lbl_DiveTime, LogInfoPanel->lbl_ExitTime, LogInfoPanel->lbl_MaxDepth,
                          LogInfoPanel->lbl_AveDepth, LogInfoPanel->lbl_MinWater})
            l->setStyleSheet(red);
    if (flags & 0x100) LogInfoPanel->lbl_AveWater->setStyleSheet(red);
}

void TMainForm::SetSearchMode(bool on) {
    if (on != SearchOn) RequestLogListRebuild();
    SearchOn = on;
    if (LogTable().Active()) LogTable().SetFiltered(true);
    if (on) {
        SetActionTexts(ActionViewSearchLog, 186, 187, 9);
    } else {
        if (UserCnf) {
            UserCnf->EraseSection("Search");
            UserCnf->UpdateFile();
        }
        SetActionTexts(ActionViewSearchLog, 184, 185, 8);
    }
}

int TMainForm::LoadSearchConditions() {
    SearchConditions = TSearchConditions{};
    return UserCnf ? ::LoadSearchConditions(*UserCnf, SearchConditions) : 0;
}

void TMainForm::LogTableFilterRecord(db::TTable& table, bool& accept) {
    if (CurrentTripId != 0 && table.FieldByName("TravelID").AsInteger() != CurrentTripId) {
        accept = false;
        return;
    }
    ::LogTableFilterRecord(SearchConditions, SearchOn, table, accept);
}

void TMainForm::SelectTrip(int tripId) {
    if (tripId == CurrentTripId) return;
    CurrentTripId = tripId;
    if (tripId != 0) {
        const auto it = std::find(TripIds.begin(), TripIds.end(), tripId);
        if (it == TripIds.end() || it == TripIds.begin()) {
            SelectTrip(0);
            return;
        }
        TravelSelectCombo->setCurrentIndex(static_cast<int>(it - TripIds.begin()));
        if (LogTable().Active()) LogTable().SetFiltered(true);
        SetDisplayMode(1);
        if (TravelSelectCombo->count() > 0) TravelSelectCombo->setItemText(0, LocaleText(kMsgMainDisplay));
    } else {
        if (LogTable().Active()) LogTable().SetFiltered(true);
        SetDisplayMode(0);
        if (TravelSelectCombo->count() > 0) {
            TravelSelectCombo->setItemText(0, LocaleText(kMsgSelectTrip));
            TravelSelectCombo->setCurrentIndex(0);
        }
    }
    RequestTripInfoRefresh();
    RequestLogListRebuild();
}

void TMainForm::RequestTripInfoRefresh() {
    TripInfoDirty = true;
    pump::pumpMessages();
}

void TMainForm::RestartLogUpdateTimer() {
    if (LogListDirty) return;
    LogUpdateTimer->stop();
    LogUpdateTimer->start();
}

void TMainForm::ClearTripPanel() { TravelInfoPanel->ClearValues(); }

void TMainForm::ClearLogPanel() {
    LogInfoPanel->ClearValues();
    ShowErrorFlags(0);
    LogInfoPanel->DiveKindImage->clear();
    for (QLabel* l : {LogInfoPanel->lbl_NitroxLabel, LogInfoPanel->lbl_Nitrox, LogInfoPanel->lbl_NitroxUnit,
                      LogInfoPanel->lbl_AltLabel, LogInfoPanel->lbl_Alt, LogInfoPanel->lbl_LengthUnit3})
        l->hide();
    MainDepthTable->Close();
    MainWaterTable->Close();
    LogInfoPanel->MainGraphCover->show();
    if (!IsTripMode()) ShowAlbum(nullptr, false, 0);
    SetStatusText(2, LocaleText(loglist::kMsgRow) + QStringLiteral(" : -"));
}

std::string TMainForm::DayOfWeekText(TDateTime date) const {
    const std::int64_t days = db::DateTimeToMSecs(date) / db::MSecsPerDay - (db::DateTimeToMSecs(date) < 0 ? 1 : 0);
    // 1899-12-30, day 0, was a Saturday (7); Sunday is 1.
    const int dow = static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;
    return Message(kMsgSunday + dow - 1);
}

void TMainForm::LoadMeasureUnits() {
    if (!UserCnf) return;
    auto unit = [this](const char* key, const char* def) {
        return QString::fromStdString(UserCnf->ReadString("Measure", key, def));
    };
    LogInfoPanel->lbl_WeightUnit->setText(unit("Weight", "Kg"));
    LogInfoPanel->lbl_SizeUnit->setText(unit("Capacity", "L"));
    LogInfoPanel->lbl_PressUnit1->setText(unit("Pressure", "Kg/cm2"));
    LogInfoPanel->lbl_PressUnit2->setText(unit("Pressure", "Kg/cm2"));
    LogInfoPanel->lbl_ConsumpUnit->setText(unit("Consumption", "Kg/cm2/min"));
}

// The memo of the current record, or message 636 on grey once per log book.
void TMainForm::ShowMemo(db::TTable& table, QPlainTextEdit* memo) {
    try {
        memo->setPlainText(text(table, "Memo"));
        memo->setStyleSheet(QString());
    } catch (const std::exception&) {
        memo->setPlainText(LocaleText(kMsgDatabaseError));
        memo->setStyleSheet(QStringLiteral("background: rgb(128,128,128);"));
        if (!LogBook->MemoErrorShown) {
            LogBook->MemoErrorShown = true;
            ShowMessageBox(kMsgDatabaseError, 0, 0);
        }
    }
}

void TMainForm::ShowTripPanel() {
    TripInfoDirty = false;
    if (!IsTripMode() || CurrentTripId < 1 || CurrentTripId > loglist::kMaxRecords) return;
    db::TTable& trips = TravelTable();
    if (!trips.Active()) return;
    const db::TValue kept = trips.IsEmpty() ? db::TValue{} : trips.FieldByName("ID").Value();
    if (!trips.Locate("ID", {std::int64_t{CurrentTripId}})) return;
    TTravelInfoPanel& p = *TravelInfoPanel;
    p.lbl_TravelTitle->setText(text(trips, "Title"));
    p.lbl_StartDay->setText(shortDate(trips.FieldByName("Start").AsDateTime()));
    p.lbl_EndDay->setText(shortDate(trips.FieldByName("End").AsDateTime()));
    for (int i = 0; i < 8; ++i) {
        p.TravelUART[i]->setText(text(trips, ("UArt" + std::to_string(i + 1)).c_str()));
        p.TravelUARTC[i]->setText(text(trips, ("UArtCont" + std::to_string(i + 1)).c_str()));
    }
    ShowMemo(trips, p.TravelMemo);
    if (!db::IsNullValue(kept)) trips.Locate("ID", {kept});
    ShowErrorFlags(0);
    SetBufferedCount(BufferedCount);
}

void TMainForm::ShowLogPanel() {
    db::TTable& logs = LogTable();
    if (!logs.Active()) return;
    const db::TValue kept = logs.IsEmpty() ? db::TValue{} : logs.FieldByName("ID").Value();
    TLogListItem* row = CurrentLogItem();
    if (IsTripMode()) return;
    if (!row) {
        ClearLogPanel();
        return;
    }
    if (!logs.Locate("ID", {std::int64_t{row->Data.logId}})) return;
    const bool skin = logs.FieldByName("DiveType").AsInteger() == 1;
    const bool nitrox = !skin && logs.FieldByName("Nx").AsInteger() == 1;
    const bool altitude = logs.FieldByName("HighlandDive").AsInteger() == 1;
    SetStatusText(2, LocaleText(loglist::kMsgRow) + QStringLiteral(" : ") +
                         QString::number(LogList->indexOfTopLevelItem(row) + 1));
    TLogInfoPanel& p = *LogInfoPanel;
    if (IsInfoPanelShown()) {
        MainDepthTable->Close();
        MainWaterTable->Close();
        for (QLabel* l : {p.lbl_DiveNo, p.lbl_SSLabel, p.lbl_SSDepth, p.lbl_SSTime, p.lbl_SSDepthUnit, p.lbl_SSTimeUnit})
            l->setVisible(!skin);
        for (QLabel* l : {p.lbl_DecentNoLabel, p.lbl_DecentNo}) l->setVisible(skin);
        for (QLabel* l : {p.lbl_NitroxLabel, p.lbl_Nitrox, p.lbl_NitroxUnit, p.lbl_OxigenPressureLabel,
                          p.lbl_OxigenPressure, p.lbl_OxigenPressUnit})
            l->setVisible(nitrox);
        for (QLabel* l : {p.lbl_AltLabel, p.lbl_Alt, p.lbl_LengthUnit3}) l->setVisible(altitude);
        for (QLabel* l : {p.lbl_StartTime, p.lbl_DiveTime, p.lbl_ExitTime, p.lbl_SITime, p.lbl_AveDepth,
                          p.lbl_MaxDepth, p.lbl_AveWater, p.lbl_MinWater})
            l->setStyleSheet(QString());
        const bool metric = logs.FieldByName("Mode").AsInteger() == 1;
        const QString length = LocaleText(metric ? 99 : 98);
        for (QLabel* l : {p.lbl_SSDepthUnit, p.lbl_LengthUnit1, p.lbl_LengthUnit2, p.lbl_LengthUnit3,
                          p.lbl_VisibilityHUnit, p.lbl_VisibilityVUnit})
            l->setText(length);
        const TDateTime date = logs.FieldByName("Date").AsDateTime();
        p.lbl_Date->setText(shortDate(date) + u'(' + QString::fromStdString(DayOfWeekText(date)) + u')');
        p.lbl_TimeOnDay->setText(text(logs, "TodayNO"));
        p.lbl_DiveNo->setText(text(logs, "DiveNo"));
        p.lbl_Nitrox->setText(text(logs, "O2Percent"));
        p.lbl_Alt->setText(text(logs, "Alt"));
        auto hms = [&](const char* field) {
            int h = 0, m = 0, s = 0, ms = 0;
            db::DecodeTime(logs.FieldByName(field).AsDateTime(), h, m, s, ms);
            return QStringLiteral("%1:%2:%3")
                .arg(h, 2, 10, QLatin1Char('0'))
                .arg(m, 2, 10, QLatin1Char('0'))
                .arg(s, 2, 10, QLatin1Char('0'));
        };
        auto nonZero = [&](const char* field) { return !db::SameDateTime(logs.FieldByName(field).AsDateTime(), 0); };
        const bool clock = nonZero("EntryTime") || nonZero("SurfTime");
        p.lbl_StartTime->setText(clock ? hms("EntryTime") : QString());
        p.lbl_ExitTime->setText(clock ? hms("SurfTime") : QString());
        p.lbl_DiveTime->setText(nonZero("DiveTime") ? hms("DiveTime") : QString());
        p.lbl_SITime->setText(nonZero("RestTime") ? hms("RestTime") : QString());
        p.lbl_SSDepth->setText(text(logs, "StopDepth"));
        p.lbl_SSTime->setText(text(logs, "StopTime"));
        p.lbl_AveDepth->setText(text(logs, "AveDepth"));
        p.lbl_MaxDepth->setText(text(logs, "MaxDepth"));
        const int descents = logs.FieldByName("DiveCount").AsInteger();
        p.lbl_DecentNo->setText(descents == 0 ? QString() : QString::number(descents));
        const struct {
            QLabel* label;
            const char* field;
        } plain[] = {{p.lbl_OxigenPressure, "O2ATA"}, {p.lbl_DiverName, "Diver"},     {p.lbl_BuddyName, "Buddy"},
                     {p.lbl_GuideName, "Guide"},      {p.lbl_DiveService, "DiveServ"}, {p.lbl_LocationName, "Location"},
                     {p.lbl_PointName, "Point"},      {p.lbl_Weight, "Weight"},        {p.lbl_Suits, "Suit"},
                     {p.lbl_Inner, "Inner"},          {p.lbl_TankMaterial, "TankMat"}, {p.lbl_Equipment, "Material"},
                     {p.lbl_Capacity, "TankCapa"},    {p.lbl_StartPressure, "StartPres"},
                     {p.lbl_EndPressure, "EndPres"},  {p.lbl_AirConsumption, "Consum"}, {p.lbl_Temp, "Temp"},
                     {p.lbl_AveWater, "AveWater"},    {p.lbl_MinWater, "MinWater"},    {p.lbl_VisibilityH, "ClarityH"},
                     {p.lbl_VisibilityV, "ClarityV"}, {p.lbl_Weather, "Weather"},      {p.lbl_Style1, "Style1"},
                     {p.lbl_Style2, "Style2"},        {p.lbl_SeaCondition, "SeaCond"}};
        for (const auto& f : plain) f.label->setText(text(logs, f.field));
        for (int i = 0; i < 4; ++i) {
            p.lbl_UserArticle[i]->setText(text(logs, ("UArt" + std::to_string(i + 1)).c_str()));
            p.lbl_UserArticleContext[i]->setText(text(logs, ("UArtCont" + std::to_string(i + 1)).c_str()));
        }
        ShowMemo(logs, p.LogMemo);
        const int reserve = logs.FieldByName("Reserve").AsInteger();
        p.lbl_AveWater->setVisible((reserve & 4) == 0);
        if (reserve & 2) p.lbl_AveWater->setStyleSheet(QStringLiteral("color: red;"));
        if (reserve & 1) p.lbl_AveDepth->setStyleSheet(QStringLiteral("color: red;"));
        p.MainGraphCover->show();
    }
    int flags = logs.FieldByName("Attr").AsInteger();
    if (skin) flags &= ~0x180F;
    ShowErrorFlags(flags);
    if (!db::IsNullValue(kept)) logs.Locate("ID", {kept});
}
