/*
 * Builds the log-list report in code: a header panel with the product name, a one-column grid of
 * 35 rows between header and footer, and two sub-panels of six framed cells. As the report prints,
 * the grid's handler swaps in the heading sub-panel for row 0 and, for every other row, the data
 * sub-panel refilled from the next log or blanked.
 */
#include "davrelle/LinePrintUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Locale.h"

#include <QDate>
#include <QFont>
#include <algorithm>

using namespace report;

namespace {

// Placement of one column's cell within the 592-wide row, and the catalogue id of its heading.
struct ColumnDef {
    int left;
    int width;
    int headingId;
};

// The last cell ends at 602, beyond the row's 592, as the printed form always had it.
constexpr ColumnDef kColumns[davrelle::kColumnCount] = {
    {0, 57, 134},    // "Dive No."
    {57, 72, 248},   // "Date"
    {129, 64, 133},  // "Repet.No."
    {193, 155, 253}, // "Location"
    {348, 155, 128}, // "Dive site"
    {503, 99, 286},  // "Tank Gas"
};

TLRItem* addCell(TLRSubPanel& row, int column, const TLRFont& font) {
    auto* item = row.Add<TLRItem>();
    item->SetBounds(kColumns[column].left, 0, kColumns[column].width, davrelle::kRowHeight);
    item->Font = font;
    item->Alignment = taCenter;
    item->Transparent = true;
    item->Margin = 2;
    item->Lines.Top = lsDouble;
    item->Lines.Bottom = lsDouble;
    // Inner dividers come from each cell's single right line; only the row's outer edges are
    // double: column 0 gets a double left line, column 5 a double right one.
    item->Lines.Left = column == 0 ? lsDouble : lsNone;
    item->Lines.Right = column == davrelle::kColumnCount - 1 ? lsDouble : lsSingle;
    return item;
}

QString shortDate(TDateTime value) {
    int y = 0, m = 0, d = 0;
    db::DecodeDate(value, y, m, d);
    return FormatShortDate(QDate(y, m, d));
}

} // namespace

QString LinePrintText(const CommonData* data, int id) {
    if (data) return data->GetMessage(id);
    return QString::fromUtf8(catalogue::text(sys::userLocaleId(), id));
}

QString LinePrintText(const CommonData* data, catalogue::Added id) {
    if (data) return data->GetMessage(id);
    return QString::fromUtf8(catalogue::text(sys::userLocaleId(), id));
}

TLinePrintForm::TLinePrintForm(const CommonData* data) {
    QFont qfont;
    if (data) data->ApplyFont(qfont);
    else ApplyLanguageFont(qfont, sys::userLocaleId());
    TLRFont font;
    font.Name = qfont.family();
    // QFont reports a point size of -1 when its size is set in pixels; 8 is taken then.
    font.SetSize(qfont.pointSize() > 0 ? qfont.pointSize() : 8);

    Report.PaperSize = psA4;
    Report.Orientation = poPortrait;
    Report.MarginTop = 36;
    Report.MarginLeft = 110;
    Report.MarginRight = 90;
    Report.MarginBottom = 36;
    Report.Title = LinePrintText(data, 310);
    Report.Font = font;

    LRHeaderPanel = Report.AddPanel<TLRLayoutPanel>();
    LRHeaderPanel->LRAlign = laTop;
    LRHeaderPanel->Height = 76;
    LRItem1 = LRHeaderPanel->Add<TLRItem>();
    // Placed at 48 with height 28, the name reaches the header's bottom edge (48 + 28 = 76).
    LRItem1->SetBounds(0, 48, davrelle::kRowWidth, 28);
    LRItem1->Text = LinePrintText(data, catalogue::kMsgProductName);
    LRItem1->Alignment = taRightJustify;
    LRItem1->Font.Name = QStringLiteral("Arial");
    LRItem1->Font.Bold = true;
    LRItem1->Font.Color = Qt::blue;
    LRItem1->Font.Height = -19;
    LRItem1->Transparent = true;
    LRItem1->Margin = 2;

    LRGridPanel = Report.AddPanel<TLRGridPanel>();
    LRGridPanel->LRAlign = laClient;
    LRGridPanel->ColCount = 1;
    // Row 0 for the headings plus 34 data rows: 35.
    LRGridPanel->RowCount = davrelle::kLogsPerPage + 1;
    // The handler keeps `this`, so a copy would print through the original; copying is deleted.
    LRGridPanel->OnPrintPanel = [this](TLRGridPanel* sender, int col, int row, const TRect& rect,
                                       TPrintStatus& status) {
        LRGridPanelPrintPanel(sender, col, row, rect, status);
    };

    LRHooterPanel = Report.AddPanel<TLRLayoutPanel>();
    LRHooterPanel->LRAlign = laBottom;
    LRHooterPanel->Height = 98;

    for (int c = 0; c < davrelle::kColumnCount; ++c) {
        LRColItem[c] = addCell(LRColumnSubPanel, c, font);
        LRColItem[c]->Text = LinePrintText(data, kColumns[c].headingId);
        // Heading and data cells share each column's geometry, so headings sit over their values.
        LRDataItem[c] = addCell(LRDataSubPanel, c, font);
    }
    AirText = LinePrintText(data, 288);
    NxText = LinePrintText(data, 287);
}

void TLinePrintForm::SetLogs(const std::vector<LogStruct>& logs, int count) {
    Logs = logs;
    // Example: count 50 with 40 logs gives 40; a negative count gives 0.
    LogCount = std::clamp(count, 0, static_cast<int>(Logs.size()));
}

void TLinePrintForm::LRGridPanelPrintPanel(TLRGridPanel* sender, int /*col*/, int row, const TRect& /*rect*/,
                                           TPrintStatus& /*status*/) {
    if (row == 0) {
        sender->SetReplacePanel(&LRColumnSubPanel);
        return;
    }
    // Once the logs run out, rows print blank but still count, so PrintedRows passes LogCount and
    // the job's page loop ends: 40 logs leave 28 blank rows on page two and PrintedRows at 68.
    if (PrintedRows < LogCount) SetRow(Logs[static_cast<size_t>(PrintedRows)]);
    else SetBlankRow();
    sender->SetReplacePanel(&LRDataSubPanel);
    ++PrintedRows;
}

void TLinePrintForm::SetRow(const LogStruct& log) {
    // A log with DiveType 1 prints no dive number and no gas; Nx 1 prints NxText, any other value
    // AirText.
    const bool skin = log.DiveType == 1;
    LRDataItem[0]->Text = skin ? QString() : QString::number(log.DiveNo);
    LRDataItem[1]->Text = shortDate(log.Date);
    LRDataItem[2]->Text = QString::number(log.TodayNO);
    LRDataItem[3]->Text = QString::fromStdString(log.Location);
    LRDataItem[4]->Text = QString::fromStdString(log.Point);
    LRDataItem[5]->Text = skin ? QString() : (log.Nx == 1 ? NxText : AirText);
}

void TLinePrintForm::SetBlankRow() {
    for (TLRItem* item : LRDataItem) item->Text.clear();
}
