/*
 * Builds a one-page sample report into a TLightRep: page settings first, then panels stacked in
 * the order they are added (header, cell grid, gap, picture with notes, framed memo). The grid
 * prints one shared template panel per cell and refills it from the kCells table in its
 * OnPrintPanel handler before each cell is drawn. The picture is painted in memory by seascape()
 * rather than loaded from disk. The returned SamplePage owns that template, so it must stay alive
 * until printing and preview are done.
 */
#include "SamplePage.h"

#include "platform/report/LRGridPanel.h"
#include "stelbrin/LR24DIBImage.h"
#include "stelbrin/LRVariableTextR.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

using namespace report;

namespace testsupport {

namespace {

// Column count shared by the table rows, the grid's ColCount and the cell width; row 0 is the
// header row.
constexpr int kCols = 4;
// Indexed as kCells[row][col] by the grid handler; its row count (5) also sets the grid's RowCount
// and height.
const std::array<std::array<const char*, kCols>, 5> kCells = {{
    {"Dive No.", "Date", "Location", "Max. Depth"},
    {"101", "2024/05/03", "Blue Corner", "28.4 m"},
    {"102", "2024/05/03", "German Channel", "21.0 m"},
    {"103", "2024/05/04", "Ulong Channel", "19.6 m"},
    {"104", "2024/05/05", "Jellyfish Lake", "3.2 m"},
}};

// A 480 by 320 picture painted with Qt: sky gradient over the top 140 pixels, sea gradient over
// the remaining 180, a sun, bubbles and a fish; the album scales it into its 276 by 184 item.
QImage seascape() {
    QImage picture(480, 320, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 140);
    sky.setColorAt(0, QColor(120, 180, 240));
    sky.setColorAt(1, QColor(210, 235, 250));
    p.fillRect(0, 0, 480, 140, sky);
    QLinearGradient sea(0, 140, 0, 320);
    sea.setColorAt(0, QColor(20, 110, 170));
    sea.setColorAt(1, QColor(5, 40, 90));
    p.fillRect(0, 140, 480, 180, sea);
    p.setBrush(QColor(250, 210, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(380, 60), 32, 32);
    // A diver's bubbles and a fish.
    p.setBrush(QColor(230, 245, 255));
    // Bubbles rise and grow: k = 0 sits at (156 - 6, 290) = (150, 290) with radius 4, and k = 5 at
    // (180, 170) with radius 9.
    for (int k = 0; k < 6; ++k) p.drawEllipse(QPoint(150 + k * 6, 290 - k * 24), 4 + k, 4 + k);
    // The body is two cubic curves from (260, 230) to (360, 230) and back; the second moveTo
    // starts a separate triangular tail subpath at the snout's opposite end.
    QPainterPath fish;
    fish.moveTo(260, 230);
    fish.cubicTo(290, 200, 340, 200, 360, 230);
    fish.cubicTo(340, 260, 290, 260, 260, 230);
    fish.moveTo(360, 230);
    fish.lineTo(385, 212);
    fish.lineTo(385, 248);
    fish.closeSubpath();
    p.setBrush(QColor(255, 140, 40));
    p.drawPath(fish);
    return picture;
}

} // namespace

// Holds the cell template outside the report so that the grid's pointer to it and the handler's
// pointer to its text item stay valid for as long as the SamplePage lives.
struct SamplePage::Impl {
    TLRSubPanel cell;
    TLRItem* cellText = nullptr;
};

// Defined here, where Impl is complete, so that unique_ptr<Impl> can destroy it.
SamplePage::~SamplePage() = default;

std::unique_ptr<SamplePage> buildSamplePage(TLightRep& rep) {
    auto page = std::make_unique<SamplePage>();
    page->impl = std::make_unique<SamplePage::Impl>();
    SamplePage::Impl& impl = *page->impl;

    // The margins shape the printable width that the panels below lay themselves out in, which the
    // 602-wide rule and grid fill.
    rep.Title = "Morvane Report Sample";
    rep.MarginTop = 30;
    rep.MarginLeft = 100;
    rep.MarginRight = 90;
    rep.MarginBottom = 92;
    rep.Font.Height = 17;

    auto* header = rep.AddPanel<TLRLayoutPanel>();
    header->Height = 60;
    auto* title = header->Add<TLRItem>();
    // Right-justified in a box from x = 107 to 587, so the title ends just inside the 602-wide
    // rule below it.
    title->SetBounds(107, 8, 480, 33);
    title->Text = "Morvane Report Sample";
    title->Alignment = taRightJustify;
    title->Font.Height = 25;
    title->Font.Bold = true;
    title->Font.Color = Qt::blue;
    title->Transparent = true;
    auto* rule = header->Add<TLRItem>();
    // A 3-pixel band at y = 48 of the 60-high header; only its top line is drawn, doubled, across
    // the full width.
    rule->SetBounds(0, 48, 602, 3);
    rule->Transparent = true;
    rule->Lines.Top = lsDouble;

    // The grid: one cell template, filled for each cell by the handler.
    const int cellWidth = 602 / kCols;
    impl.cell.Width = cellWidth;
    impl.cell.Height = 25;
    impl.cellText = impl.cell.Add<TLRItem>();
    impl.cellText->SetBounds(0, 0, cellWidth, 25);
    impl.cellText->Alignment = taCenter;
    impl.cellText->Margin = 2;
    impl.cellText->Font.Height = 15;
    auto* grid = rep.AddPanel<TLRGridPanel>();
    // One 25-pixel template height per row: 25 * 5 = 125.
    grid->Height = 25 * int(kCells.size());
    grid->ColCount = kCols;
    grid->RowCount = int(kCells.size());
    // The grid draws this template in each cell's place instead of its own content.
    grid->SetReplacePanel(&impl.cell);
    // A plain pointer is captured so the handler does not depend on the local reference impl.
    TLRItem* cellText = impl.cellText;
    // Every property the template shows is set on each call, because the one template serves all
    // cells and anything left unset would carry over from the previously printed cell.
    grid->OnPrintPanel = [cellText](TLRGridPanel*, int col, int row, const TRect&, TPrintStatus&) {
        cellText->Text = QString::fromUtf8(kCells[row][col]);
        cellText->Font.Bold = row == 0;
        // Transparent is cleared below so this colour fills the cell: pale blue for the header
        // row, white for the data rows.
        cellText->Color = row == 0 ? QColor(225, 235, 250) : QColor(Qt::white);
        cellText->Transparent = false;
        TLRLines lines;
        // Each cell draws only its top and left edges, so neighbours share a single line; doubled
        // lines go above and below the header row and around the outer border, e.g. cell (col 3,
        // row 4) gets single top and left, double bottom and right.
        lines.Top = row <= 1 ? lsDouble : lsSingle;
        lines.Bottom = row + 1 == int(kCells.size()) ? lsDouble : lsNone;
        lines.Left = col == 0 ? lsDouble : lsSingle;
        lines.Right = col + 1 == kCols ? lsDouble : lsNone;
        cellText->Lines = lines;
    };

    // Empty 20-pixel panel that only spaces the grid from the album.
    auto* gap = rep.AddPanel<TLRLayoutPanel>();
    gap->Height = 20;

    auto* album = rep.AddPanel<TLRLayoutPanel>();
    album->Height = 230;
    auto* picture = album->Add<TLR24DIBImage>();
    picture->SetBounds(8, 11, 276, 184);
    // Stretch scales the 480 by 320 picture to the 276 by 184 bounds, keeping the 3:2 proportion.
    picture->Picture = seascape();
    picture->Stretch = true;
    auto* caption = album->Add<TLRItem>();
    caption->SetBounds(8, 200, 276, 17);
    caption->Text = "Blue Corner, a school of jacks";
    caption->Alignment = taCenter;
    caption->Font.Height = 17;
    caption->Transparent = true;
    // Wrapped text in the right column, beside the picture and in the same vertical span.
    auto* notes = album->Add<TLRVariableTextR>();
    notes->SetBounds(306, 11, 288, 184);
    notes->Transparent = true;
    notes->WordSpace = 5;
    notes->Font.Height = -13;
    notes->Text = "Slack water at the start, then a strong current along the wall. "
                  "Grey reef sharks at the corner and a turtle on the way back.";

    // The frame item and the memo text share the same bounds; the frame draws the lines and the
    // memo writes inside them, kept off the edges by its four margins.
    auto* memoPanel = rep.AddPanel<TLRLayoutPanel>();
    memoPanel->Height = 130;
    auto* label = memoPanel->Add<TLRItem>();
    label->SetBounds(8, 0, 200, 17);
    label->Text = "Memo";
    label->Font.Height = 19;  // the memo below takes its line step from this font
    label->Font.Bold = true;
    label->Transparent = true;
    auto* box = memoPanel->Add<TLRItem>();
    box->SetBounds(8, 20, 577, 104);
    box->Transparent = true;
    box->Lines.SetAll(lsSingle);
    auto* memo = memoPanel->Add<TLRVariableTextR>();
    memo->SetBounds(8, 20, 577, 104);
    memo->LeftMargin = 5;
    memo->TopMargin = 2;
    memo->RightMargin = 2;
    memo->BottomMargin = 2;
    memo->WordSpace = 5;
    memo->Transparent = true;
    memo->Font.Height = -15;
    // The CRLF pairs split the memo into three paragraphs, one of them Japanese; the sample test
    // expects the final sentence to be cut off before its last words, because the text runs past
    // the bottom of the 104-pixel box.
    memo->Text = QString::fromUtf8(
        "Entered from the boat at the north end of the wall and drifted south with the current. "
        "Visibility was excellent, about thirty metres, and the water was warm all the way down."
        "\r\n"
        "潮の流れに乗って壁沿いをドリフトしました。ギンガメアジの群れとウミガメに会えました。"
        "\r\n"
        "Safety stop of three minutes at five metres; surface interval on the boat before the next dive. "
        "This last sentence is long enough that it will not fit and the memo stops before the bottom "
        "margin of its box, so no line is ever drawn half across the frame below it, whatever the text.");
    // The caller keeps this alive while the report prints, since the grid still refers to the
    // template inside it.
    return page;
}

} // namespace testsupport
