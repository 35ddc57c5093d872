#pragma once
// The log-list report: every log of the list, one row of six cells per log, 34 logs a page under
// one row of column headings, on A4 portrait. The form is never shown; it only holds the report
// and fills the grid rows as the report asks for them.
#include "common/Localestring.h"
#include "common/OutputRecords.h"
#include "platform/report/LRGridPanel.h"
#include "platform/report/LRItem.h"
#include "platform/report/LightRep.h"

#include <QString>
#include <array>
#include <vector>

struct CommonData;

namespace davrelle {
inline constexpr int kColumnCount = 6;
inline constexpr int kLogsPerPage = 34;
inline constexpr int kRowHeight = 25;
inline constexpr int kRowWidth = 592;
} // namespace davrelle

class TLinePrintForm {
public:
    // Texts and the font come from the record (the user's language when there is none).
    explicit TLinePrintForm(const CommonData* data);
    TLinePrintForm(const TLinePrintForm&) = delete;
    TLinePrintForm& operator=(const TLinePrintForm&) = delete;

    // Takes a copy of the logs; a count beyond the copy is cut to it, so no row reads past it.
    void SetLogs(const std::vector<LogStruct>& logs, int count);

    // The grid's handler: row 0 is the heading row, rows 1 to 34 take the next log or a blank.
    void LRGridPanelPrintPanel(report::TLRGridPanel* sender, int col, int row, const report::TRect& rect,
                               report::TPrintStatus& status);
    void SetRow(const LogStruct& log);
    void SetBlankRow();

    report::TLightRep Report;
    report::TLRLayoutPanel* LRHeaderPanel = nullptr;
    report::TLRItem* LRItem1 = nullptr;
    report::TLRGridPanel* LRGridPanel = nullptr;
    report::TLRLayoutPanel* LRHooterPanel = nullptr;
    report::TLRSubPanel LRColumnSubPanel{davrelle::kRowWidth, davrelle::kRowHeight};
    report::TLRSubPanel LRDataSubPanel{davrelle::kRowWidth, davrelle::kRowHeight};
    std::array<report::TLRItem*, davrelle::kColumnCount> LRColItem{};
    std::array<report::TLRItem*, davrelle::kColumnCount> LRDataItem{};

    QString AirText;
    QString NxText;
    std::vector<LogStruct> Logs;
    int LogCount = 0;
    int PrintedRows = 0; // data rows placed so far, blank rows included
};

// The catalogue text of id in the record's language, else in the user's.
QString LinePrintText(const CommonData* data, int id);
QString LinePrintText(const CommonData* data, catalogue::Added id);
