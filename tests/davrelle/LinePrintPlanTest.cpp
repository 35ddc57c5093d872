// The page plan of the log list on the recording sink, run through the job's worker thread:
// 34 logs a page under the heading row, blank rows that keep their lines, the cells of each kind.
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "davrelle/LinePrintObjct.h"
#include "davrelle/LinePrintUnit.h"
#include "platform/db/DateTime.h"
#include "platform/report/LRRecording.h"
#include "platform/report/Printers.h"
#include "platform/sys/Locale.h"

#include <QDate>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace report;

namespace {

// The grid's place on the page: the band starts one unit inside the margins (36 top, 110 left),
// the grid below the 76-unit header; every row is 25 high, every cell has an inner margin of 2.
constexpr int kGridTop = 36 + 1 + 76;
constexpr int kGridLeft = 110 + 1;
// Left edges of the six columns, measured from kGridLeft; a text belongs to column c when its Left
// is kGridLeft + kColumnLefts[c] + 2, so a column 3 text starts at 111 + 193 + 2 = 306.
constexpr int kColumnLefts[6] = {0, 57, 129, 193, 348, 503};

// Reads message `id` from the catalogue in the user's locale and decodes it from UTF-8, so it can
// be compared with the texts the page recorded.
QString msg(int id) { return QString::fromUtf8(catalogue::text(sys::userLocaleId(), id)); }

// One recorded page reduced to its texts by grid cell, the grid rows that carry a bar, and every
// text above the grid joined into one header string.
struct PagePlan {
    std::map<std::pair<int, int>, QString> cells; // (row, column) -> text
    std::set<int> rowsWithLines;
    QString header;
    // A cell with no text gives an empty QString, so a blank cell compares equal to "".
    QString at(int row, int col) const {
        auto it = cells.find({row, col});
        return it == cells.end() ? QString() : it->second;
    }
    // Counts distinct rows that hold any text; the heading row counts as one, so a full page gives
    // 35.
    int rowsWithText() const {
        std::set<int> rows;
        for (const auto& [key, text] : cells) rows.insert(key.first);
        return static_cast<int>(rows.size());
    }
};

PagePlan planOf(const TLRRecordedPage& page) {
    PagePlan plan;
    for (const TLRPlacement& p : page) {
        // Bars above the grid are skipped; a bar's row is its distance below kGridTop divided by
        // the row height, e.g. Top 163 gives (163 - 113) / 25 = 2.
        if (p.kind == TLRPlacement::Bar && p.rect.Top >= kGridTop) {
            plan.rowsWithLines.insert((p.rect.Top - kGridTop) / 25);
        } else if (p.kind == TLRPlacement::Text) {
            if (p.rect.Top < kGridTop) {
                plan.header += p.text;
                continue;
            }
            // Integer division puts every text inside a 25-unit band on the same row: with
            // kGridTop 113, a Top of 138 is row 1.
            const int row = (p.rect.Top - kGridTop) / 25;
            int col = -1;
            // The column edges all differ, so at most one column matches.
            for (int c = 0; c < 6; ++c)
                if (p.rect.Left == kGridLeft + kColumnLefts[c] + 2) col = c;
            // A text at no column edge fails the test but is still filed under column -1, never
            // under a real column.
            EXPECT_NE(col, -1) << "text outside every cell: " << p.text.toStdString();
            // Texts placed in the same cell are joined in the order they were recorded.
            plan.cells[{row, col}] += p.text;
        }
    }
    return plan;
}

// Log i gets ID and DiveNo i + 1, TodayNO cycling 1 to 3, a date i days after 1 May, and Nx
// alternating 0 and 1; i = 4 gives TodayNO 2, 5 May, "Loc 5" and Nx 0.
LogStruct scubaLog(int i) {
    LogStruct log;
    log.ID = i + 1;
    log.DiveNo = i + 1;
    log.TodayNO = i % 3 + 1;
    log.Date = db::EncodeDate(2024, 5, 1) + i;
    log.Location = "Loc " + std::to_string(i + 1);
    log.Point = "Point " + std::to_string(i + 1);
    log.Nx = i % 2;
    return log;
}

std::vector<LogStruct> scubaLogs(int n) {
    std::vector<LogStruct> logs;
    for (int i = 0; i < n; ++i) logs.push_back(scubaLog(i));
    return logs;
}

// Holds what one print run leaves behind: the recording sink, the page count and any error.
struct Job {
    TLRRecordingSink sink;
    int pagesPrinted = 0;
    std::exception_ptr error;
};

void runJob(Job& job, std::vector<LogStruct> logs, int count) {
    TLinePrint print(job.sink, nullptr);
    print.Logs = std::move(logs);
    // LogCount is set apart from Logs, so a test can give a count that differs from the vector's
    // size.
    print.LogCount = count;
    print.RunAndWait();
    // The page count and error are read only after RunAndWait has returned.
    job.pagesPrinted = print.PagesPrinted();
    job.error = print.Error();
}

// The logs handed in, the pages expected, and how many log rows the last page holds.
struct PlanCase {
    int logs;
    int pages;
    int rowsOnLastPage;
};

class LinePrintPlanTest : public ::testing::TestWithParam<PlanCase> {};

} // namespace

TEST_P(LinePrintPlanTest, ThirtyFourLogsAPageUnderTheHeadings) {
    const PlanCase c = GetParam();
    Job job;
    runJob(job, scubaLogs(c.logs), c.logs);
    ASSERT_FALSE(job.error);
    EXPECT_FALSE(job.sink.Open());
    EXPECT_EQ(job.sink.DocCount(), 1);
    EXPECT_EQ(job.sink.Doc().Title, msg(310));
    EXPECT_EQ(job.sink.Doc().Orientation, poPortrait);
    EXPECT_EQ(job.pagesPrinted, c.pages);
    // With no logs the job counts no page, yet the sink holds one empty recorded page.
    if (c.pages == 0) {
        ASSERT_EQ(job.sink.Pages().size(), 1u);
        EXPECT_TRUE(job.sink.Pages()[0].empty());
        return;
    }
    ASSERT_EQ(static_cast<int>(job.sink.Pages().size()), c.pages);

    // Runs on across pages, so row 1 of the second page must show "Loc 35".
    int next = 0;
    for (int p = 0; p < c.pages; ++p) {
        const PagePlan plan = planOf(job.sink.Pages()[static_cast<size_t>(p)]);
        EXPECT_EQ(plan.header, msg(101));
        const int ids[6] = {134, 248, 133, 253, 128, 286};
        for (int col = 0; col < 6; ++col) EXPECT_EQ(plan.at(0, col), msg(ids[col])) << "page " << p;
        // Every row of 35 keeps its lines, blank rows included.
        EXPECT_EQ(plan.rowsWithLines.size(), 35u) << "page " << p;
        const int rows = p == c.pages - 1 ? c.rowsOnLastPage : 34;
        // The heading row plus the log rows; the blank rows below the last log have lines but no
        // text.
        EXPECT_EQ(plan.rowsWithText(), 1 + rows) << "page " << p;
        for (int r = 1; r <= rows; ++r, ++next)
            EXPECT_EQ(plan.at(r, 3), QString("Loc %1").arg(next + 1)) << "page " << p << " row " << r;
    }
    // Every log was found exactly once, in order, across all pages.
    EXPECT_EQ(next, c.logs);
}

// The cases sit on the page boundary: 34 logs fill one page, 35 put one row on a second, 69 put
// one row on a third.
INSTANTIATE_TEST_SUITE_P(Counts, LinePrintPlanTest,
                         ::testing::Values(PlanCase{0, 0, 0}, PlanCase{1, 1, 1}, PlanCase{34, 1, 34},
                                           PlanCase{35, 2, 1}, PlanCase{69, 3, 1}));

// Columns checked: 0 dive number, 1 date, 2 TodayNO, 3 location, 4 point, 5 the gas label chosen
// by Nx.
TEST(LinePrintCellsTest, EachKindOfCell) {
    std::vector<LogStruct> logs = {scubaLog(0), scubaLog(1), scubaLog(2)};
    logs[0].Nx = 0;
    logs[1].Nx = 1;
    logs[2].DiveType = 1; // skin dive: no dive number, no gas
    logs[2].Nx = 1;
    Job job;
    runJob(job, logs, 3);
    ASSERT_EQ(job.sink.Pages().size(), 1u);
    const PagePlan plan = planOf(job.sink.Pages()[0]);

    EXPECT_EQ(plan.at(1, 0), "1");
    EXPECT_EQ(plan.at(1, 1), FormatShortDate(QDate(2024, 5, 1)));
    EXPECT_EQ(plan.at(1, 2), "1");
    EXPECT_EQ(plan.at(1, 3), "Loc 1");
    EXPECT_EQ(plan.at(1, 4), "Point 1");
    EXPECT_EQ(plan.at(1, 5), msg(288)); // "Air"
    EXPECT_EQ(plan.at(2, 1), FormatShortDate(QDate(2024, 5, 2)));
    EXPECT_EQ(plan.at(2, 2), "2");
    EXPECT_EQ(plan.at(2, 5), msg(287)); // "Nx"
    // The skin dive leaves columns 0 and 5 empty even though its DiveNo is 3 and its Nx is 1.
    EXPECT_EQ(plan.at(3, 0), "");
    EXPECT_EQ(plan.at(3, 2), "3");
    EXPECT_EQ(plan.at(3, 3), "Loc 3");
    EXPECT_EQ(plan.at(3, 5), "");
}

// A count of 500 over 35 logs prints the same 2 pages as a count of 35; a negative count prints
// none.
TEST(LinePrintCellsTest, ACountBeyondTheLogsNeverReadsPastThem) {
    Job job;
    runJob(job, scubaLogs(35), 500);
    EXPECT_EQ(job.pagesPrinted, 2);
    Job negative;
    runJob(negative, scubaLogs(3), -4);
    EXPECT_EQ(negative.pagesPrinted, 0);
}

TEST(LinePrintCellsTest, AStopRequestEndsTheJobAfterThePageAndEndsTheDocument) {
    TLRRecordingSink sink;
    TLinePrint print(sink, nullptr);
    print.Logs = scubaLogs(100);
    print.LogCount = 100;
    print.Stop();
    print.Execute(); // on the main thread, in place
    // With Stop requested beforehand, the first page is still printed although 100 logs would need
    // 3 pages.
    EXPECT_EQ(print.PagesPrinted(), 1);
    EXPECT_FALSE(sink.Open());
    EXPECT_EQ(print.Report, nullptr);
}

namespace {
// A sink whose printer fails at the second page.
class FailingSink : public TLRRecordingSink {
public:
    // Every request for a further page fails, so only the first page gets recorded.
    bool NewPage() override { return false; }
    // Records that the document was ended, then ends it as the base sink does.
    bool EndDoc() override {
        ended = true;
        return TLRRecordingSink::EndDoc();
    }
    bool ended = false;
};
} // namespace

// 40 logs need a second page; the failed NewPage leaves one page printed, the document still
// ended, and the failure kept as an EPrintJob.
TEST(LinePrintCellsTest, APrinterFailureStopsTheJobAndIsKept) {
    FailingSink sink;
    TLinePrint print(sink, nullptr);
    print.Logs = scubaLogs(40);
    print.LogCount = 40;
    print.RunAndWait();
    EXPECT_EQ(print.PagesPrinted(), 1);
    EXPECT_TRUE(sink.ended);
    ASSERT_TRUE(print.Error());
    EXPECT_THROW(std::rethrow_exception(print.Error()), EPrintJob);
}
