// The graph window's eight slots, filled by the log-panel job from the selected rows while the
// window is shown: per slot a dive's profile tables, its date, day number, dive kind,
// decompression and oxygen texts, and one scale for all of them.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Qncommon.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/graph/GraphAxes.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/graph/ModeChgDlgUnit.h"
#include "morvane/mainwindow/PanelPictures.h"
#include "morvane/mainwindow/PanelRules.h"
#include "platform/chart/Chart.h"
#include "platform/db/Table.h"
#include "platform/sys/FileNames.h"

#include <QDate>
#include <QLabel>
#include <algorithm>

namespace {

// The components of one slot of the graph window, by the window's numbered members.
struct GraphSlot {
    // The fields refer to the window's own members, so setting unit or a table's names changes the
    // window directly.
    db::TTable& depth;
    db::TTable& water;
    QWidget* panel;
    QLabel* date;
    QLabel* dayNo;
    QLabel* kindImage;
    QLabel* decompCaption;
    QLabel* decomp;
    QLabel* o2Caption;
    QLabel* o2;
    int& unit;
};

// Expands to the eight pointers to members name1 to name8 in slot order, giving one lookup array
// per component.
#define MORVANE_SLOT_MEMBERS(name)                                                                          \
    {                                                                                                       \
        &TGraphForm::name##1, &TGraphForm::name##2, &TGraphForm::name##3, &TGraphForm::name##4,             \
            &TGraphForm::name##5, &TGraphForm::name##6, &TGraphForm::name##7, &TGraphForm::name##8          \
    }

using TablePtr = db::TTable* TGraphForm::*;
using WidgetPtr = QWidget* TGraphForm::*;
using LabelPtr = QLabel* TGraphForm::*;
constexpr TablePtr kDepthTable[] = MORVANE_SLOT_MEMBERS(DepthTable);
constexpr TablePtr kWaterTable[] = MORVANE_SLOT_MEMBERS(WaterTable);
constexpr WidgetPtr kSeriesPanel[] = MORVANE_SLOT_MEMBERS(SeriesPanel);
constexpr LabelPtr kSeriesDate[] = MORVANE_SLOT_MEMBERS(SeriesDate);
constexpr LabelPtr kSeriesDayNo[] = MORVANE_SLOT_MEMBERS(SeriesDayNo);
constexpr LabelPtr kSeriesDiveKindImage[] = MORVANE_SLOT_MEMBERS(SeriesDiveKindImage);
constexpr LabelPtr kDecompCaption[] = MORVANE_SLOT_MEMBERS(lbl_SeriesDecomp);
constexpr LabelPtr kDecomp[] = MORVANE_SLOT_MEMBERS(SeriesDecomp);
constexpr LabelPtr kO2Caption[] = MORVANE_SLOT_MEMBERS(lbl_SeriesO2Percent);
constexpr LabelPtr kO2[] = MORVANE_SLOT_MEMBERS(SeriesO2Percent);
#undef MORVANE_SLOT_MEMBERS

// s must lie in 0 to 7, and the table members are dereferenced, so each slot's tables must exist.
GraphSlot graphSlot(TGraphForm& g, int s) {
    const size_t i = static_cast<size_t>(s);
    return {*(g.*kDepthTable[i]), *(g.*kWaterTable[i]),     g.*kSeriesPanel[i], g.*kSeriesDate[i],
            g.*kSeriesDayNo[i],   g.*kSeriesDiveKindImage[i], g.*kDecompCaption[i], g.*kDecomp[i],
            g.*kO2Caption[i],     g.*kO2[i],                  g.SlotUnit[i]};
}

// Empty database and table names mark the slot as unused; the final pass skips slots whose depth
// database name is empty.
void emptySlot(GraphSlot& slot) {
    slot.depth.SetDatabaseName(std::string());
    slot.depth.SetTableName(std::string());
    slot.water.SetDatabaseName(std::string());
    slot.water.SetTableName(std::string());
    slot.panel->hide();
}

// The name is looked up in the folder without regard to case, and an empty folder counts as having
// no file.
bool hasFile(const std::string& folder, const char* name) {
    return !folder.empty() && sys::findNoCase(folder, name).has_value();
}

// The running bounds over the slots' logs.
struct Bounds {
    // top starts very low and bottom very high, so the first log's maximum and minimum replace
    // them; for example, water tops of 12 and 15 give topM 15. Depth and time start at 0 and so
    // never fall below it.
    float depthM = 0, topM = -9999.0f, bottomM = 9999.0f;
    double depthF = 0, topF = -9999, bottomF = 9999;
    TDateTime time = 0;
};

} // namespace

void TMainForm::FillGraphWindow() {
    // With no graph window there is nothing to fill.
    if (!GraphForm) return;
    TGraphForm& g = *GraphForm;
    db::TTable& logs = LogTable();
    Bounds b;
    bool metricSeen = false, imperialSeen = false;
    // All tables are closed first, so their names can change; the last pass reopens only the
    // filled slots.
    for (int s = 0; s < TGraphForm::kSlots; ++s) {
        GraphSlot slot = graphSlot(g, s);
        slot.depth.Close();
        slot.water.Close();
    }

    const std::vector<TLogListItem*> selected = LogList->SelectedRows();
    // Slot s takes the s-th selected row, and selected rows past the eighth are not shown.
    for (int s = 0; s < TGraphForm::kSlots; ++s) {
        GraphSlot slot = graphSlot(g, s);
        if (static_cast<size_t>(s) >= selected.size()) {
            emptySlot(slot);
            continue;
        }
        const int id = selected[static_cast<size_t>(s)]->Data.logId;
        const auto found = sys::findNoCase(LogDir(), DiveFolderName(id));
        // A slot is filled only when the dive folder exists, the log is found and WatchData is 1.
        bool qualifies = found && logs.Locate("ID", {std::int64_t{id}}) &&
                         logs.FieldByName("WatchData").AsInteger() == 1;
        const std::string folder = found ? *found + '/' : std::string();
        if (qualifies) {
            try {
                // The log is located again after the tables are built, so the field reads below
                // come from this log's record. A zero result or an exception leaves the slot
                // empty.
                qualifies = BuildProfileTables(folder, logs) != 0 && logs.Locate("ID", {std::int64_t{id}});
            } catch (const std::exception&) {
                qualifies = false;
            }
        }
        if (!qualifies) {
            emptySlot(slot);
            continue;
        }
        slot.depth.SetDatabaseName(folder);
        // When a file is missing its table name stays empty, and the open pass checks the file
        // again.
        slot.depth.SetTableName(hasFile(folder, "Depth.db") ? "Depth.db" : "");
        slot.water.SetDatabaseName(folder);
        slot.water.SetTableName(hasFile(folder, "Water.db") ? "Water.db" : "");
        slot.panel->show();
        int y = 0, m = 0, d = 0;
        db::DecodeDate(logs.FieldByName("Date").AsDateTime(), y, m, d);
        slot.date->setText(FormatShortDate(QDate(y, m, d)));
        slot.dayNo->setText(QString::fromStdString(logs.FieldByName("TodayNO").AsString()));

        // A skin dive (DiveType 1) never shows nitrox or decompression.
        const bool skin = logs.FieldByName("DiveType").AsInteger() == 1;
        const bool nitrox = !skin && logs.FieldByName("Nx").AsInteger() == 1;
        const bool altitude = logs.FieldByName("HighlandDive").AsInteger() == 1;
        slot.kindImage->clear();
        const int kind = panel::DiveKindImageIndex(skin, nitrox, altitude);
        slot.kindImage->setPixmap(pictures::DiveKind(kind));
        slot.kindImage->setProperty("imageIndex", kind);
        // Decompression shows when bit 0x10 of Attr is set; the text is only set then, and a
        // hidden label keeps its earlier text.
        const bool decomp = !skin && (logs.FieldByName("Attr").AsInteger() & 0x10) != 0;
        if (decomp)
            slot.decomp->setText(
                QString::fromStdString(loglist::FormatHMMSS(logs.FieldByName("Decompression").AsDateTime())));
        slot.decompCaption->setVisible(decomp);
        slot.decomp->setVisible(decomp);
        if (nitrox) slot.o2->setText(QString::fromStdString(logs.FieldByName("O2Percent").AsString()) + " %");
        slot.o2Caption->setVisible(nitrox);
        slot.o2->setVisible(nitrox);

        const bool metric = logs.FieldByName("Mode").AsInteger() == 1;
        // SlotUnit is 1 for Mode 1 and 2 otherwise, and the seen flags record whether the
        // selection mixes the two.
        slot.unit = metric ? 1 : 2;
        (metric ? metricSeen : imperialSeen) = true;
        const auto num = [&](const char* field) { return logs.FieldByName(field).AsFloat(); };
        // Both the metric and the imperial bounds are taken over every filled slot, whichever unit
        // that slot uses.
        b.time = std::max(b.time, logs.FieldByName("GraphMaxTime").AsDateTime());
        b.depthM = std::max(b.depthM, static_cast<float>(num("GraphMaxDepthM")));
        b.topM = std::max(b.topM, static_cast<float>(num("GraphMaxWaterM")));
        b.bottomM = std::min(b.bottomM, static_cast<float>(num("GraphMinWaterM")));
        b.depthF = std::max(b.depthF, num("GraphMaxDepthF"));
        b.topF = std::max(b.topF, num("GraphMaxWaterF"));
        b.bottomF = std::min(b.bottomF, num("GraphMinWaterF"));
    }

    // With no slot filled, the axes and the unit are left as they were.
    if (metricSeen || imperialSeen) {
        // Mixed units go to MixedGraphUnit; otherwise the one unit seen decides, 1 for metric and
        // 2 for imperial.
        const int unit = metricSeen && imperialSeen ? MixedGraphUnit() : (metricSeen ? 1 : 2);
        g.SetValueSources(unit);
        TChart& chart = *g.Graph;
        // Both margins come from the chart's current width.
        const int marginA = graph::MarginPercent(1000, chart.width());
        const int marginB = graph::MarginPercent(2500, chart.width());
        // Unit 1 uses the metric bounds; any other unit uses the imperial bounds cast to float.
        if (unit == 1)
            SetupGraphAxes(1, b.depthM, b.bottomM, b.topM, b.time, unit, chart, marginA, marginB);
        else
            SetupGraphAxes(1, static_cast<float>(b.depthF), static_cast<float>(b.bottomF),
                           static_cast<float>(b.topF), b.time, unit, chart, marginA, marginB);
        for (int s = 0; s < TGraphForm::kSlots; ++s) {
            GraphSlot slot = graphSlot(g, s);
            // Slots emptied above have no database name and stay closed.
            if (slot.depth.DatabaseName().empty()) continue;
            if (hasFile(slot.depth.DatabaseName(), "Depth.db")) slot.depth.Open();
            if (hasFile(slot.water.DatabaseName(), "Water.db")) slot.water.Open();
            slot.kindImage->update();
        }
    }
    // The chart is not bound to the tables: the series follow them now.
    g.SyncSeries();
    // The cursor goes back to time 0 for the new data.
    g.SetCursorTime(0);
}

int TMainForm::MixedGraphUnit() {
    TGraphForm& g = *GraphForm;
    // A stored UnitMode of 1 or 2 is reused; any other value asks the user and stores the answer,
    // so the question comes only once while that answer stands.
    if (g.UnitMode == 1 || g.UnitMode == 2) return g.UnitMode;
    g.UnitMode = graph::AskUnitMode(this);
    return g.UnitMode;
}
