// The off-screen pictures: one per log in its own unit, one overlay with legend, the limits
// of the run (eight logs, free disk space) and the busy bracket around it.
#include "graph/GraphDiveFixture.h"
#include "morvane/graph/DummyGraphUnit.h"
#include "morvane/graph/GraphPictures.h"
#include "platform/chart/Chart.h"
#include "platform/sys/DiskSpace.h"
#include "support/BoxScript.h"
#include "support/QuietMainServices.h"

#include <QImage>
#include <stdexcept>
#include <string>
#include <vector>
#include <gtest/gtest.h>

using graphtest::Dive;
namespace fs = std::filesystem;

namespace {

// Counts the busy levels; the end of one can be made to fail, and the error boxes are kept.
struct BusyServices : testsupport::QuietMainServices {
    // Each call opens one busy level, and tests compare this count with ended to check that every
    // begin gets its end.
    void BeginWork() override { ++begun; }
    // The end is counted, and cleanedWork updated, before any throw, so an end that fails still
    // shows as ended.
    void EndWork(bool cleanWork) override {
        ++ended;
        cleanedWork = cleanedWork || cleanWork;
        // The throw comes after the counting, which lets a test check that the caller reports this
        // error once through ShowError and still finishes the run.
        if (endFails) throw std::runtime_error("The search cannot be switched off");
    }
    // Messages are kept in order so a test can compare the exact list of errors shown.
    void ShowError(const std::exception& e) override { errors.push_back(e.what()); }
    int begun = 0, ended = 0;
    bool cleanedWork = false;
    bool endFails = false;
    std::vector<std::string> errors;
};

// Points a GraphPictureRun at the fixture's log table and folders, with BusyServices as its
// services and a unit chooser that counts its calls.
class GraphPicturesTest : public graphtest::GraphDiveTest {
protected:
    void SetUp() override {
        GraphDiveTest::SetUp();
        workDir = folders.makeDir("Work");
        run.logDir = logDir;
        run.logTable = &log;
        run.workDir = workDir;
        run.programDir = folders.programDir();
        run.userCnf = userCnf.get();
        run.lcid = 1033;
        run.services = &busy;
        // Every call counts in asked and returns answer (1 unless a test changes it), so tests can
        // see how often the unit is asked and choose the reply.
        run.chooseUnit = [this] {
            ++asked;
            return answer;
        };
    }
    void TearDown() override {
        // Clears the free-space override so a low-disk override from one test cannot carry over
        // into the next.
        sys::setFreeDiskSpaceOverride({});
        GraphDiveTest::TearDown();
    }
    // Gives a null QImage when the file is missing or unreadable, which the tests check with
    // isNull.
    QImage picture(const std::string& name) const { return QImage(QString::fromStdString(workDir + "/" + name)); }
    bool written(const std::string& name) const { return fs::exists(workDir + "/" + name); }

    std::string workDir;
    graph::GraphPictureRun run;
    BusyServices busy;
    // These references must be declared after busy, because members are initialised in declaration
    // order.
    int& begun = busy.begun;
    int& ended = busy.ended;
    int asked = 0, answer = 1;
};

// One log has only one unit, so the chooser is never asked, and the run opens and closes exactly
// one busy level.
TEST_F(GraphPicturesTest, OneLogGivesItsPictureAndTheOverlayWithLegend) {
    addDive(12, Dive::Metric);
    run.logIds = {12};
    ASSERT_EQ(graph::MakeGraphPictures(run), 0);
    const QImage one = picture("Graph12.bmp");
    const QImage all = picture("GraphAll.bmp");
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(all.isNull());
    EXPECT_EQ(one.size(), QSize(692, 323));
    EXPECT_EQ(all.size(), QSize(692, 323));
    // The two pictures have the same size but different pixels; only the overlay has the legend.
    EXPECT_NE(one, all); // the legend
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(GraphPicturesTest, ThreeMixedLogsAskTheUnitOnceForTheOverlayOnly) {
    addDive(3, Dive::Metric);
    addDive(7, Dive::Imperial);
    // The third argument 1 adds a skin dive, so the overlay mixes kinds as well as units.
    addDive(9, Dive::Metric, 1);
    run.logIds = {3, 7, 9};
    answer = 2;
    ASSERT_EQ(graph::MakeGraphPictures(run), 0);
    for (const char* name : {"Graph3.bmp", "Graph7.bmp", "Graph9.bmp", "GraphAll.bmp"})
        EXPECT_EQ(picture(name).size(), QSize(692, 323)) << name;
    EXPECT_EQ(asked, 1);
    // Kept for a look by eye.
    picture("GraphAll.bmp").save(QStringLiteral("/tmp/morvane-graph-all.png"), "PNG");
    // A second run with the same settings asks again (asked goes from 1 to 2), so the reply is
    // asked for on every run and not stored.
    ASSERT_EQ(graph::MakeGraphPictures(run), 0);
    EXPECT_EQ(asked, 2); // the answer is not kept
}

TEST_F(GraphPicturesTest, RowsWithoutAProfileAreSkippedAndTheOverlayIsStillWritten) {
    addDive(4, Dive::NoProfile);
    addDive(5, Dive::Metric);
    // ReadGraphData-style reads use the current row, so the row is located, edited and posted
    // before the run reads the table.
    log.Locate("ID", {db::TValue{std::int64_t{5}}});
    log.Edit();
    intaketest::col(log, logcol::WatchData).SetAsInteger(2); // made in the editor
    log.Post();
    run.logIds = {4, 5, 99};
    // Log 4 has no profile, log 5 was marked as made in the editor, and 99 is not in the table, so
    // no single picture is written but the overlay still is.
    ASSERT_EQ(graph::MakeGraphPictures(run), 0);
    EXPECT_FALSE(written("Graph4.bmp"));
    EXPECT_FALSE(written("Graph5.bmp"));
    EXPECT_FALSE(written("Graph99.bmp"));
    EXPECT_EQ(picture("GraphAll.bmp").size(), QSize(692, 323));
}

// Nine qualifying logs are one more than the eight allowed, so the run is refused before any
// picture is drawn.
TEST_F(GraphPicturesTest, NineQualifyingLogsAreRefusedWithoutPictures) {
    for (int id = 1; id <= 9; ++id) {
        addDive(id, Dive::Metric);
        run.logIds.push_back(id);
    }
    EXPECT_EQ(graph::MakeGraphPictures(run), graph::kGraphPicturesRefused);
    EXPECT_FALSE(written("Graph1.bmp"));
    EXPECT_FALSE(written("GraphAll.bmp"));
    // Whether or not a level was begun, every begin has its end.
    EXPECT_EQ(ended, begun);

    // Dropping log 9 leaves eight, which is accepted, and the eighth log gets its picture.
    run.logIds.pop_back();
    EXPECT_EQ(graph::MakeGraphPictures(run), 0);
    EXPECT_TRUE(written("Graph8.bmp"));
}

TEST_F(GraphPicturesTest, LowDiskSpaceShowsTheBoxAndDoesNothingElse) {
    addDive(1, Dive::Metric);
    run.logIds = {1};
    std::string asked;
    // Records which path is queried and reports one byte below the minimum.
    sys::setFreeDiskSpaceOverride([&asked](const std::string& path) -> std::uint64_t {
        asked = path;
        return graph::kGraphPicturesMinFreeBytes - 1;
    });
    testsupport::BoxScript script;
    script.expect(QStringLiteral("insufficient disk space"));
    EXPECT_EQ(graph::MakeGraphPictures(run), graph::kGraphPicturesRefused);
    // Free space is checked on the log folder, not on the work folder.
    EXPECT_EQ(asked, logDir);
    ASSERT_EQ(script.shown().size(), 1u);
    // The check comes before the busy bracket, so nothing is begun.
    EXPECT_EQ(begun, 0);
    EXPECT_FALSE(written("Graph1.bmp"));
    EXPECT_FALSE(written("GraphAll.bmp"));

    // A value equal to the minimum passes, so only a value strictly below it is refused.
    sys::setFreeDiskSpaceOverride([](const std::string&) { return graph::kGraphPicturesMinFreeBytes; });
    EXPECT_EQ(graph::MakeGraphPictures(run), 0); // exactly 20 MiB is enough
}

// The end of the busy level can fail (its outermost end posts the log table): the error is
// shown in the error box and the run ends as it would, and while another error is already on
// its way to that box, it alone is shown.
TEST_F(GraphPicturesTest, AFailingEndOfTheBusyLevelIsShownOnceAndEndsNothingElse) {
    addDive(1, Dive::Metric);
    run.logIds = {1};
    busy.endFails = true;
    EXPECT_EQ(graph::MakeGraphPictures(run), 0);
    EXPECT_TRUE(written("GraphAll.bmp"));
    EXPECT_EQ(busy.errors, std::vector<std::string>{"The search cannot be switched off"});
    EXPECT_FALSE(busy.cleanedWork) << "the busy end emptied Work before the pictures were used";

    // With a missing work folder, writing fails and the run throws; the failing end's own error is
    // not added, so the list stays at one message while begun and ended both reach 2.
    run.workDir = folders.root() + "/missing";
    EXPECT_THROW(graph::MakeGraphPictures(run), std::runtime_error);
    EXPECT_EQ(busy.errors.size(), 1u);
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(ended, 2);
}

// A missing work folder makes the write fail, yet the single busy level is still ended before the
// exception leaves the run.
TEST_F(GraphPicturesTest, AWriteFailureLeavesTheBusyStateAndThrows) {
    addDive(1, Dive::Metric);
    run.logIds = {1};
    run.workDir = folders.root() + "/missing";
    EXPECT_THROW(graph::MakeGraphPictures(run), std::runtime_error);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
}

// Each AddSeriesTitles call titles two series, the date on one and the label on the next, so two
// calls make four active series and leave the fifth inactive.
TEST_F(GraphPicturesTest, OverlayLegendListsEachLogsDateThenItsLabel) {
    TDummyGraphForm form(nullptr, *userCnf, 1033, folders.programDir());
    form.ResetSeries();
    form.AddSeriesTitles(QStringLiteral("2024/05/01"), QStringLiteral("DiveNo. 4"));
    // A single space is the label a skin dive gets, as the last test shows.
    form.AddSeriesTitles(QStringLiteral("2024/05/02"), QStringLiteral(" "));
    form.WorkDir = workDir;
    form.SaveAllGraph();
    EXPECT_TRUE(form.PrintChart->Legend.Visible);
    const QStringList expected = {QStringLiteral("2024/05/01"), QStringLiteral("DiveNo. 4"),
                                  QStringLiteral("2024/05/02"), QStringLiteral(" ")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(form.PrintChart->Series(i)->Active) << i;
        EXPECT_EQ(form.PrintChart->Series(i)->Title, expected[i]) << i;
    }
    EXPECT_FALSE(form.PrintChart->Series(4)->Active);
}

TEST_F(GraphPicturesTest, GraphDataLabelsScubaByDiveNumberAndSkinDivesBlank) {
    addDive(1, Dive::Metric, 0, 17);
    addDive(2, Dive::Metric, 1, 18);
    // Both dives must be built before their graph data can be read.
    ASSERT_TRUE(build(1));
    ASSERT_TRUE(build(2));
    log.Locate("ID", {db::TValue{std::int64_t{1}}});
    // ReadGraphData reads the log's current row, which is why Locate comes first.
    const graph::GraphData scuba = graph::ReadGraphData(log);
    EXPECT_EQ(scuba.SeriesLabel, QStringLiteral("DiveNo. 17"));
    EXPECT_EQ(scuba.Mode, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(scuba.GraphMaxDepthM), 12.3f);
    EXPECT_EQ(scuba.GraphMaxWaterF, 77);
    log.Locate("ID", {db::TValue{std::int64_t{2}}});
    // Dive 2 was added as a skin dive, so its number 18 is not shown and the label is a blank.
    EXPECT_EQ(graph::ReadGraphData(log).SeriesLabel, QStringLiteral(" "));
}

} // namespace
