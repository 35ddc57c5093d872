// The report: page geometry and panel placement, the grid panel's per-cell event, and the
// document and preview flow, read back from the recording sink.
#include "platform/report/LRGridPanel.h"
#include "platform/report/LRRecording.h"
#include "platform/report/LightRep.h"

#include <gtest/gtest.h>
#include <ostream>

namespace report {
// gtest calls this to show a TRect in failure messages as its four edges.
void PrintTo(const TRect& r, std::ostream* os) {
    *os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}
} // namespace report

using namespace report;

namespace {

// A sub-panel that draws one bar along its top, so every print of it shows where it went.
TLRSubPanel* barPanel(TLRSubPanel& panel, int width, int height) {
    panel.Width = width;
    panel.Height = height;
    // The item fills the panel and is transparent, so a print records only the top bar, whose top
    // edge is the panel's top.
    auto* item = panel.Add<TLRItem>();
    item->SetBounds(0, 0, width, height);
    item->Transparent = true;
    item->Lines.Top = lsSingle;
    return &panel;
}

std::vector<int> barTops(const TLRRecordedPage& page) {
    std::vector<int> tops;
    // The tops are collected in the order the bars were recorded.
    for (const TLRPlacement& p : PlacementsOf(page, TLRPlacement::Bar)) tops.push_back(p.rect.Top);
    return tops;
}

struct CellEvent {
    // Holds the arguments of one OnPrintPanel call, so their order and placement can be checked
    // afterwards.
    int col, row;
    TRect rect;
};

} // namespace

TEST(LightRepGeometry, PageSizeFollowsOrientation) {
    TLightRep rep;
    // The default page is portrait, 794 × 1123; landscape swaps the two.
    EXPECT_EQ(rep.Width(), 794);
    EXPECT_EQ(rep.Height(), 1123);
    rep.Orientation = poLandscape;
    EXPECT_EQ(rep.Width(), 1123);
    EXPECT_EQ(rep.Height(), 794);
}

// The list print's page: a header on top, the grid taking the rest, a footer at the bottom.
TEST(LightRepGeometry, AlignedPanelsStackInsideTheMarginsAndTheBorder) {
    TLightRep rep;
    rep.MarginTop = 36;
    rep.MarginLeft = 110;
    rep.MarginRight = 90;
    rep.MarginBottom = 36;
    auto* header = rep.AddPanel<TLRLayoutPanel>();
    header->Height = 76;
    auto* grid = rep.AddPanel<TLRGridPanel>();
    grid->LRAlign = laClient;
    grid->RowCount = 35;
    auto* footer = rep.AddPanel<TLRLayoutPanel>();
    footer->LRAlign = laBottom;
    footer->Height = 98;
    auto* loose = rep.AddPanel<TLRLayoutPanel>();
    loose->LRAlign = laNone;
    loose->SetBounds(5, 6, 7, 8);
    rep.Arrange();

    // The band lies one unit inside the margins: left 110 + 1, top 36 + 1, right 794 − 90 − 1 =
    // 703, bottom 1123 − 36 − 1 = 1086, a width of 592.
    EXPECT_EQ(rep.BandRect(), (TRect{111, 37, 703, 1086}));
    // A panel with no LRAlign set stacks from the band's top, so the header runs from 37 to 113.
    EXPECT_EQ(Bounds(header->Left, header->Top, header->Width, header->Height), Bounds(111, 37, 592, 76));
    // The client grid takes what lies between the header and the footer: 988 − 113 = 875 high.
    EXPECT_EQ(Bounds(grid->Left, grid->Top, grid->Width, grid->Height), Bounds(111, 113, 592, 875));
    // Its 35 rows share the height evenly: 875 / 35 = 25, so row 34 starts at 113 + 850.
    EXPECT_EQ(grid->CellRect(0, 34), Bounds(111, 113 + 34 * 25, 592, 25));
    // The bottom-aligned footer ends at the band's bottom: 1086 − 98 = 988.
    EXPECT_EQ(footer->Top, 988);
    // An laNone panel keeps the bounds it was given, even outside the band.
    EXPECT_EQ(Bounds(loose->Left, loose->Top, loose->Width, loose->Height), Bounds(5, 6, 7, 8));
}

TEST(LightRepGeometry, TopPanelsStackFromTheTopMargin) {
    TLightRep rep;
    rep.MarginTop = 30;
    rep.MarginLeft = 100;
    rep.MarginRight = 90;
    rep.MarginBottom = 92;
    auto* header = rep.AddPanel<TLRGridPanel>();
    header->Height = 36;
    std::vector<TLRGridPanel*> rows;
    for (int k = 0; k < 8; ++k) {
        rows.push_back(rep.AddPanel<TLRGridPanel>());
        rows.back()->Height = 40;
    }
    rep.Arrange();
    EXPECT_EQ(header->Left, 101);
    EXPECT_EQ(header->Top, 31);
    // The width is 794 − 90 − 1 − 101 = 602.
    EXPECT_EQ(header->Width, 602);
    // The header fills 31 to 67, so the rows follow at 67, 107, and on in steps of 40.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(rows[k]->Top, 67 + 40 * k) << k;
}

TEST(LRGridPanelTest, RaisesOneEventPerCellRowAfterRowAndPrintsTheSubPanelInEach) {
    TLightRep rep;
    auto* grid = rep.AddPanel<TLRGridPanel>();
    grid->LRAlign = laNone;
    grid->Left = 100;
    grid->Top = 200;
    grid->Width = 300;
    grid->Height = 60;
    grid->ColCount = 2;
    grid->RowCount = 3;
    TLRSubPanel cell;
    // The replace panel is what the grid prints in each cell; 300 × 60 split into 2 columns and 3
    // rows gives 150 × 20 cells.
    grid->SetReplacePanel(barPanel(cell, 150, 20));
    std::vector<CellEvent> events;
    grid->OnPrintPanel = [&](TLRGridPanel* sender, int col, int row, const TRect& rect, TPrintStatus& status) {
        EXPECT_EQ(sender, grid);
        EXPECT_EQ(status, psNormal);
        events.push_back({col, row, rect});
    };
    TLRRecordingCanvas canvas;
    rep.PreviewPage(canvas);

    // Events run row by row, so event 1 is column 1 of row 0 at x 250, and event 4 is column 0 of
    // row 2 at y 240.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[1].col, 1);
    EXPECT_EQ(events[1].row, 0);
    EXPECT_EQ(events[1].rect, Bounds(250, 200, 150, 20));
    EXPECT_EQ(events[4].rect, Bounds(100, 240, 150, 20));
    auto bars = PlacementsOf(canvas.Placements(), TLRPlacement::Bar);
    ASSERT_EQ(bars.size(), 6u);
    // The last cell's bar spans 250–400 across and is one unit thick from 240.
    EXPECT_EQ(bars[5].rect, (TRect{250, 240, 400, 241}));
}

// The log print's slot rows: the handler places each at the height used so far.
TEST(LRGridPanelTest, PrintsTheSubPanelAtTheTopAndHeightTheHandlerSets) {
    TLightRep rep;
    rep.MarginTop = 30;
    TLRSubPanel tall, blank;
    barPanel(tall, 592, 465);
    blank.Height = 2;
    int used = 88;
    int placed = 0;
    std::vector<TLRGridPanel*> rows;
    for (int k = 0; k < 3; ++k) {
        auto* slot = rep.AddPanel<TLRGridPanel>();
        slot->Height = 40;
        slot->OnPrintPanel = [&](TLRGridPanel* sender, int, int, const TRect&, TPrintStatus&) {
            // The first slot fits (88 + 465 = 553 ≤ 1001) and moves to 88; the second would reach
            // 1018, so it and the third get the 2-high blank panel.
            if (placed == 2 || used + tall.Height > 1001) {
                sender->SetReplacePanel(&blank);
                return;
            }
            // The handler moves and resizes its own slot before it is printed, and the print
            // follows those new bounds.
            sender->Top = used;
            sender->Height = tall.Height;
            sender->SetReplacePanel(&tall);
            used += tall.Height;
            ++placed;
        };
        rows.push_back(slot);
    }
    TLRRecordingCanvas canvas;
    rep.PreviewPage(canvas);
    // The second does not fit below the first (88 + 465 + 465 > 1001).
    EXPECT_EQ(barTops(canvas.Placements()), (std::vector<int>{88}));
    EXPECT_EQ(rows[0]->Top, 88);
    EXPECT_EQ(rows[0]->Height, 465);

    // On the next page every slot is placed afresh from the top of the band.
    used = 88;
    // The lambdas capture used and placed by reference, so both must be reset before the next
    // page.
    placed = 0;
    TLRRecordingCanvas next;
    rep.PreviewPage(next);
    EXPECT_EQ(barTops(next.Placements()), (std::vector<int>{88}));
}

TEST(LRGridPanelTest, EndNowStopsThePanelForThePage) {
    TLightRep rep;
    auto* grid = rep.AddPanel<TLRGridPanel>();
    grid->LRAlign = laClient;
    grid->RowCount = 10;
    TLRSubPanel row;
    grid->SetReplacePanel(barPanel(row, 100, 10));
    int events = 0;
    grid->OnPrintPanel = [&](TLRGridPanel*, int, int r, const TRect&, TPrintStatus& status) {
        ++events;
        // Setting psEndNow on row 3 stops the grid: four events (rows 0 to 3) are raised, but only
        // rows 0 to 2 print a bar.
        if (r == 3) status = psEndNow;
    };
    TLRRecordingCanvas canvas;
    rep.PreviewPage(canvas);
    EXPECT_EQ(events, 4);
    EXPECT_EQ(barTops(canvas.Placements()).size(), 3u);
}

TEST(LightRepDocument, PagesGoToTheSinkWithTheJobTitle) {
    TLightRep rep;
    rep.Title = "Dive Log";
    rep.Orientation = poLandscape;
    auto* panel = rep.AddPanel<TLRLayoutPanel>();
    panel->Height = 10;
    auto* item = panel->Add<TLRItem>();
    item->SetBounds(0, 0, 50, 10);
    item->Transparent = true;
    item->Lines.Bottom = lsSingle;

    TLRRecordingSink sink(2.0);
    // Print fails before BeginDoc, a second BeginDoc on an open document fails, and so does a
    // second EndDoc.
    EXPECT_FALSE(rep.Print());
    ASSERT_TRUE(rep.BeginDoc(sink));
    EXPECT_FALSE(rep.BeginDoc(sink));
    EXPECT_TRUE(rep.Print());
    EXPECT_TRUE(rep.NewPage());
    EXPECT_TRUE(rep.Print());
    EXPECT_TRUE(rep.EndDoc());
    EXPECT_FALSE(rep.EndDoc());

    EXPECT_EQ(sink.Doc().Title, "Dive Log");
    EXPECT_EQ(sink.Doc().Orientation, poLandscape);
    EXPECT_EQ(sink.Doc().Width, 1123);
    ASSERT_EQ(sink.Pages().size(), 2u);
    EXPECT_EQ(rep.PageCount(), 2);
    // Scaled to the device: the band starts at 1, the bar lies along the item's bottom.
    auto bars = PlacementsOf(sink.Pages()[1], TLRPlacement::Bar);
    ASSERT_EQ(bars.size(), 1u);
    // The item's bottom at 10 plus the band's 1 gives 11, and × 2 gives 22; the 2-thick bar spans
    // 20–22, and x runs from 1 to 51, scaled to 2 to 102.
    EXPECT_EQ(bars[0].rect, (TRect{2, 20, 102, 22}));
}

TEST(LightRepDocument, NewPageDoesNothingInPreview) {
    TLightRep rep;
    TLRRecordingSink sink;
    ASSERT_TRUE(rep.BeginDoc(sink));
    ASSERT_TRUE(rep.EndDoc());
    rep.BeginPreview();
    EXPECT_TRUE(rep.Previewing());
    EXPECT_EQ(rep.PageCount(), 0);
    // In preview NewPage succeeds but adds no sink page; each PreviewPage call counts one page, so
    // two calls give PageCount 2 while the sink keeps its single page.
    EXPECT_TRUE(rep.NewPage());
    TLRRecordingCanvas canvas;
    rep.PreviewPage(canvas);
    rep.PreviewPage(canvas);
    EXPECT_EQ(rep.PageCount(), 2);
    EXPECT_EQ(sink.Pages().size(), 1u);
}
