/*
 * Draws the graph pictures off-screen. MakeGraphPictures first checks free disk space, then walks
 * the chosen log IDs in the log table and keeps a GraphData for each log whose profile tables
 * exist or can be built. It draws one picture per log through slot 0 of a TDummyGraphForm, scaled
 * in that log's unit. It then draws one combined picture that fills one slot per log and is scaled
 * from the extremes of all logs in a single unit. SlotTables ties a slot's depth and temperature
 * tables to a dive folder, and BusyScope holds the busy state for the whole run, exceptions
 * included.
 */
#include "morvane/graph/GraphPictures.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/MainServices.h"
#include "morvane/core/ProfileTables.h"
#include "morvane/graph/DummyGraphUnit.h"
#include "morvane/graph/GraphAxes.h"
#include "morvane/graph/GraphSource.h"
#include "morvane/graph/ModeChgDlgUnit.h"
#include "platform/chart/Chart.h"
#include "platform/db/Table.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QApplication>
#include <QDate>
#include <algorithm>
#include <cmath>
#include <memory>

namespace graph {
namespace {

constexpr const char* kDiveNoPrefix = "DiveNo. ";

QString dateText(TDateTime t) {
    return FormatShortDate(QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(t))));
}

// The extremes a chart is scaled from, in one unit.
struct Extremes {
    float maxDepth = 0;
    float minWater = kNoWater;
    float maxWater = -kNoWater;
    TDateTime maxTime = 0;
};

Extremes extremesOf(const GraphData& g, int unit) {
    // Unit 1 reads the metric columns; any other value reads the imperial ones, whose integer
    // values are widened to float.
    if (unit == 1)
        return {static_cast<float>(g.GraphMaxDepthM), static_cast<float>(g.GraphMinWaterM),
                static_cast<float>(g.GraphMaxWaterM), g.GraphMaxTime};
    return {static_cast<float>(g.GraphMaxDepthF), static_cast<float>(g.GraphMinWaterF),
            static_cast<float>(g.GraphMaxWaterF), g.GraphMaxTime};
}

// The title of each side axis is looked up only when its id is nonzero; an id of 0 leaves that
// title empty.
void scale(TChart& chart, const Extremes& e, int unit) {
    const GraphAxes axes = ComputeGraphAxes(1, e.maxDepth, e.minWater, e.maxWater, e.maxTime, unit,
                                            MarginPercent(1000, chart.width()), MarginPercent(2500, chart.width()));
    ApplyGraphAxes(chart, axes, axes.leftTitleId ? LocaleText(axes.leftTitleId) : QString(),
                   axes.rightTitleId ? LocaleText(axes.rightTitleId) : QString());
}

// One slot's pair of profile tables and the series they fill.
struct SlotTables {
    db::TTable depth;
    db::TTable water;

    // Both tables are closed before being renamed, so the next OpenInto opens them from the new
    // dive folder and not from the previous one.
    void Attach(const std::string& diveFolder) {
        depth.Close();
        water.Close();
        depth.SetDatabaseName(diveFolder);
        depth.SetTableName(profiletables::kDepthTableName);
        water.SetDatabaseName(diveFolder);
        water.SetTableName(profiletables::kWaterTableName);
    }
    // A table whose file went leaves its series empty instead of ending the whole run.
    void OpenInto(TChartSeries& depthSeries, TChartSeries& waterSeries, int unit) {
        // A missing file leaves its table closed. LoadSeries clears the series for a closed table,
        // so that series is drawn empty.
        if (depth.Exists()) depth.Open();
        if (water.Exists()) water.Open();
        LoadSeries(depthSeries, depth, kTimeField, DepthYField(unit));
        LoadSeries(waterSeries, water, kTimeField, WaterYField(unit));
    }
    void Close() {
        depth.Close();
        water.Close();
    }
};

// Leaves the busy state however the run ends.
class BusyScope {
public:
    // The scope keeps a reference, so the run must outlive it; here both live in
    // MakeGraphPictures.
    explicit BusyScope(const GraphPictureRun& run) : run_(run) {
        if (run_.services) run_.services->BeginWork();
    }
    ~BusyScope() {
        // The destructor also runs when drawing or saving throws, so the busy state is always left
        // before the exception reaches the caller.
        if (run_.services) EndWorkFromGuard(*run_.services, false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const GraphPictureRun& run_;
};

bool buildTables(const GraphPictureRun& run, const std::string& folder) {
    // The run's hook takes precedence; the core builder is used only when no hook is set.
    if (run.buildProfileTables) return run.buildProfileTables(folder, *run.logTable);
    return profiletables::BuildProfileTables(folder, *run.logTable);
}

} // namespace

GraphData ReadGraphData(db::TTable& t) {
    GraphData g;
    g.ID = t.FieldByName("ID").AsInteger();
    g.Mode = t.FieldByName("Mode").AsInteger();
    g.DateText = dateText(t.FieldByName("Date").AsDateTime());
    // DiveType 0 gives a label such as "DiveNo. 12"; any other type gives a single space.
    g.SeriesLabel = t.FieldByName("DiveType").AsInteger() == 0
                        ? QString::fromLatin1(kDiveNoPrefix) + QString::number(t.FieldByName("DiveNo").AsInteger())
                        : QStringLiteral(" ");
    g.GraphMaxDepthM = t.FieldByName("GraphMaxDepthM").AsFloat();
    g.GraphMaxWaterM = t.FieldByName("GraphMaxWaterM").AsFloat();
    g.GraphMinWaterM = t.FieldByName("GraphMinWaterM").AsFloat();
    g.GraphMaxDepthF = t.FieldByName("GraphMaxDepthF").AsInteger();
    g.GraphMaxWaterF = t.FieldByName("GraphMaxWaterF").AsInteger();
    g.GraphMinWaterF = t.FieldByName("GraphMinWaterF").AsInteger();
    g.GraphMaxTime = t.FieldByName("GraphMaxTime").AsDateTime();
    return g;
}

int MakeGraphPictures(const GraphPictureRun& run) {
    // The space check comes before the null checks, so the low-disk box is shown even for a run
    // that has no log table.
    if (sys::freeDiskSpace(run.logDir) < kGraphPicturesMinFreeBytes) {
        if (run.showNoSpace) run.showNoSpace();
        else
            msgbox::show(LocaleText(kMsgNoDiskSpace), MorvaneApplication::title(), msgbox::MB_ICONWARNING,
                         run.owner);
        return kGraphPicturesRefused;
    }
    if (!run.logTable || !run.userCnf) return kGraphPicturesRefused;

    // From here on, any return or exception ends the busy state through the destructor.
    BusyScope busy(run);
    TDummyGraphForm form(run.owner, *run.userCnf, run.lcid, run.programDir);
    if (!run.workDir.empty()) form.WorkDir = run.workDir;
    TChart& chart = *form.PrintChart;

    // The logs that have a profile, in list order.
    std::vector<GraphData> logs;
    for (int id : run.logIds) {
        db::TTable& log = *run.logTable;
        // An ID with no row, a log whose WatchData is not 1, or a log whose tables cannot be built
        // is skipped without a message.
        if (!log.Locate("ID", {db::TValue{std::int64_t{id}}})) continue;
        if (log.FieldByName("WatchData").AsInteger() != 1) continue;
        if (!buildTables(run, DiveFolderPath(run.logDir, id))) continue;
        // A ninth qualifying log refuses the whole run before any picture is drawn.
        if (static_cast<int>(logs.size()) == kMaxGraphLogs) return kGraphPicturesRefused;
        logs.push_back(ReadGraphData(log));
        pump::pumpMessages();
    }

    chart.BottomAxis().TitleCaption = LocaleText(kMsgTime);

    // One picture per log, in its own unit.
    {
        SlotTables tables;
        for (const GraphData& g : logs) {
            // The titles are empty, so the per-log pictures have no legend.
            form.ResetSeries();
            form.AddSeriesTitles(QString(), QString());
            tables.Attach(DiveFolderPath(run.logDir, g.ID));
            // Mode 1 draws in metres, and every other mode draws in feet.
            const int unit = g.Mode == 1 ? 1 : 2;
            tables.OpenInto(*form.DepthSeries[0], *form.WaterSeries[0], unit);
            scale(chart, extremesOf(g, unit), g.Mode);
            form.SaveGraph(g.ID);
            tables.Close();
            pump::pumpMessages();
        }
        // Slot 0 is emptied so the per-log data does not carry over into the combined picture.
        form.DepthSeries[0]->Clear();
        form.WaterSeries[0]->Clear();
    }

    // All logs in one picture, in one unit.
    Extremes metric, imperial;
    // Each SlotTables is held by pointer, so the vector's growth never moves a table.
    std::vector<std::unique_ptr<SlotTables>> slotTables;
    form.ResetSeries();
    int unitSet = 0;
    for (const GraphData& g : logs) {
        slotTables.push_back(std::make_unique<SlotTables>());
        slotTables.back()->Attach(DiveFolderPath(run.logDir, g.ID));
        // Modes 1 and 2 combine into 3 when both units occur. For example, modes 1 and 1 stay 1,
        // while modes 1 and 2 give 3 and the user is asked.
        unitSet |= g.Mode;
        form.AddSeriesTitles(g.DateText, g.SeriesLabel);
        const Extremes m = extremesOf(g, 1), f = extremesOf(g, 2);
        metric.maxDepth = std::max(metric.maxDepth, m.maxDepth);
        metric.maxWater = std::max(metric.maxWater, m.maxWater);
        metric.minWater = std::min(metric.minWater, m.minWater);
        imperial.maxDepth = std::max(imperial.maxDepth, f.maxDepth);
        imperial.maxWater = std::max(imperial.maxWater, f.maxWater);
        imperial.minWater = std::min(imperial.minWater, f.minWater);
        metric.maxTime = imperial.maxTime = std::max(metric.maxTime, g.GraphMaxTime);
        pump::pumpMessages();
    }
    // Asked each run; the answer is not kept.
    if (unitSet == 3) unitSet = run.chooseUnit ? run.chooseUnit() : AskUnitMode(run.owner);
    // Only a result of exactly 1 loads metric fields; 2, or a choice of 0, loads imperial ones.
    const int sourceUnit = unitSet == 1 ? 1 : 2;
    // Slot i matches the i-th log, and the cap of kMaxGraphLogs bounds i.
    for (std::size_t i = 0; i < slotTables.size(); ++i)
        slotTables[i]->OpenInto(*form.DepthSeries[i], *form.WaterSeries[i], sourceUnit);
    scale(chart, unitSet == 1 ? metric : imperial, unitSet);
    form.SaveAllGraph();
    for (auto& s : slotTables) s->Close();
    pump::pumpMessages();
    return 0;
}

} // namespace graph
