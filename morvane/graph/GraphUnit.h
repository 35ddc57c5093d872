#pragma once
// The graph window: the depth and water-temperature profiles of up to eight chosen dives in
// one chart, one slot per dive, with a time cursor that reads off each dive's depth and
// temperature, an information list with one panel per dive, and a print button. Created once
// at start-up, hidden and disabled; the main window fills its slots from the selected logs
// (sets the tables' folders and names and the series' value sources, opens the tables, calls
// SetCursorTime(0)) and shows or hides it. The window itself only shows, navigates and prints.
#include "morvane/graph/GraphSource.h"
#include "platform/chart/ChartTypes.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class TChart;
class TLineSeries;
class TPointSeries;
struct CommonData;
namespace db {
class TTable;
}

class TGraphForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 8;

    explicit TGraphForm(QWidget* parent = nullptr);
    ~TGraphForm() override;

    // ---- button bar ----
    QWidget* MenuPanel = nullptr;
    QPushButton *btn_SetFirst = nullptr, *btn_BackLarge = nullptr, *btn_Back = nullptr;
    QPushButton *btn_Forward = nullptr, *btn_ForwardLarge = nullptr, *btn_SetLast = nullptr;
    QPushButton *btn_PrintOut = nullptr, *btn_Close = nullptr, *btn_SetMainTop = nullptr;

    // ---- chart ----
    QWidget* GraphPanel = nullptr;
    TChart* Graph = nullptr;

    // ---- information list ----
    QWidget* RightPanel = nullptr;
    QWidget* InfoPanel = nullptr;
    QLabel* lbl_CurPos = nullptr;
    QLabel* CurPosPanel = nullptr;
    QScrollArea* SeriesScrollBox = nullptr;

    // ---- per slot, by number (slot n = 1..8) ----
    db::TTable *DepthTable1, *DepthTable2, *DepthTable3, *DepthTable4, *DepthTable5, *DepthTable6, *DepthTable7,
        *DepthTable8;
    db::TTable *WaterTable1, *WaterTable2, *WaterTable3, *WaterTable4, *WaterTable5, *WaterTable6, *WaterTable7,
        *WaterTable8;
    TLineSeries *Series1, *Series2, *Series3, *Series4, *Series5, *Series6, *Series7, *Series8;
    TPointSeries *Series9, *Series10, *Series11, *Series12, *Series13, *Series14, *Series15, *Series16;
    QWidget *SeriesPanel1, *SeriesPanel2, *SeriesPanel3, *SeriesPanel4, *SeriesPanel5, *SeriesPanel6,
        *SeriesPanel7, *SeriesPanel8;
    QLabel *SeriesDate1, *SeriesDate2, *SeriesDate3, *SeriesDate4, *SeriesDate5, *SeriesDate6, *SeriesDate7,
        *SeriesDate8;
    QLabel *SeriesDayNo1, *SeriesDayNo2, *SeriesDayNo3, *SeriesDayNo4, *SeriesDayNo5, *SeriesDayNo6,
        *SeriesDayNo7, *SeriesDayNo8;
    QLabel *lbl_SeriesDecomp1, *lbl_SeriesDecomp2, *lbl_SeriesDecomp3, *lbl_SeriesDecomp4, *lbl_SeriesDecomp5,
        *lbl_SeriesDecomp6, *lbl_SeriesDecomp7, *lbl_SeriesDecomp8;
    QLabel *SeriesDecomp1, *SeriesDecomp2, *SeriesDecomp3, *SeriesDecomp4, *SeriesDecomp5, *SeriesDecomp6,
        *SeriesDecomp7, *SeriesDecomp8;
    QLabel *lbl_SeriesO2Percent1, *lbl_SeriesO2Percent2, *lbl_SeriesO2Percent3, *lbl_SeriesO2Percent4,
        *lbl_SeriesO2Percent5, *lbl_SeriesO2Percent6, *lbl_SeriesO2Percent7, *lbl_SeriesO2Percent8;
    QLabel *SeriesO2Percent1, *SeriesO2Percent2, *SeriesO2Percent3, *SeriesO2Percent4, *SeriesO2Percent5,
        *SeriesO2Percent6, *SeriesO2Percent7, *SeriesO2Percent8;
    QLabel *SeriesDiveKindImage1, *SeriesDiveKindImage2, *SeriesDiveKindImage3, *SeriesDiveKindImage4,
        *SeriesDiveKindImage5, *SeriesDiveKindImage6, *SeriesDiveKindImage7, *SeriesDiveKindImage8;

    // ---- the same, by slot index 0..7 ----
    std::array<std::unique_ptr<db::TTable>, kSlots> DepthTable;
    std::array<std::unique_ptr<db::TTable>, kSlots> WaterTable;
    std::array<TLineSeries*, kSlots> DepthSeries{};
    std::array<TPointSeries*, kSlots> WaterSeries{};
    // The series' value sources: X "Time", Y "Meter"/"Feet" and "Centi"/"Fahr".
    std::array<graph::TSeriesSource, kSlots> DepthSource;
    std::array<graph::TSeriesSource, kSlots> WaterSource;
    std::array<QWidget*, kSlots> SeriesPanel{};
    std::array<QLabel*, kSlots> SeriesColor{};
    std::array<QLabel*, kSlots> SeriesDate{};
    std::array<QLabel*, kSlots> lbl_SeriesDayNo{};
    std::array<QLabel*, kSlots> SeriesDayNo{};
    std::array<QLabel*, kSlots> lbl_SeriesDepth{};
    std::array<QLabel*, kSlots> SeriesDepth{};
    std::array<QLabel*, kSlots> lbl_SeriesWater{};
    std::array<QLabel*, kSlots> SeriesWater{};
    std::array<QLabel*, kSlots> lbl_SeriesDecomp{};
    std::array<QLabel*, kSlots> SeriesDecomp{};
    std::array<QLabel*, kSlots> lbl_SeriesO2Percent{};
    std::array<QLabel*, kSlots> SeriesO2Percent{};
    std::array<QWidget*, kSlots> ImagePanel{};
    std::array<QLabel*, kSlots> SeriesDiveKindImage{};

    // ---- state ----
    // Unit chosen for a mix of metric and imperial logs: 0 none yet, 1 metric, 2 imperial.
    // Forgotten whenever the window is closed or hidden.
    int UnitMode = 0;
    // Unit of the log in each slot: 1 metric, 2 imperial (set by the filler).
    std::array<int, kSlots> SlotUnit{};
    TDateTime CursorTime = 0;
    TColor CursorColor = 0;

    // Where the print action finds the common-data record; the main window hands in its own
    // bracket (which writes and re-reads "USER.CNF"). Unset, a plain record is built.
    std::function<CommonData*()> OpenCommonDataHook;
    std::function<void(CommonData*)> CloseCommonDataHook;

    // Keeps t (clamped to the data) as the cursor time, shows it and each open slot's depth
    // and temperature at that time, and repaints the chart.
    void SetCursorTime(TDateTime t);
    // Back wall of the chart and the colour of the chart and information panels.
    void SetBackColor(TColor c);
    // Each slot's colour swatch takes its depth line's colour; the slot panels and their
    // picture panels take panelColor (the legend colour of the settings).
    void ApplySlotColors(TColor panelColor);
    // Closes the sixteen profile tables (their series empty).
    void CloseTables();
    // Every depth series takes Y from "Meter" (unit 1) or "Feet", every temperature series
    // from "Centi" or "Fahr"; X from "Time".
    void SetValueSources(int unit);
    // Refills the series whose tables changed since the last fill.
    void SyncSeries();
    // The window's picture without the button bar, as printed.
    QImage GraphPicture();
    // Writes GraphPicture as "GraphBmp.bmp" into the work folder; throws when it cannot.
    void SaveGraphPicture(const std::string& workDir);

    // ---- handlers ----
    void FormCreate();
    void btn_SetFirstClick();
    void btn_SetLastClick();
    void btn_BackLargeClick();
    void btn_BackClick();
    void btn_ForwardClick();
    void btn_ForwardLargeClick();
    void btn_PrintOutClick();
    void btn_CloseClick();
    void btn_SetMainTopClick();

signals:
    // The user closed or hid the window (its close box or End button, or a hide that was not
    // the main window's own); the main window then resets its graph toggle.
    void hiddenByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildButtonBar();
    QWidget* BuildSlotPanel(int s, QWidget* parent);
    void BindNumberedMembers();
    void DrawCursor(QPainter& p);
    void FormHide();
    void WritePlacement();
    bool placed_ = false;
};

// The one graph window of the run, from its creation to its destruction; else null.
extern TGraphForm* GraphForm;

namespace graph {
// The window placement record as the private-profile struct call writes it: the 44 bytes in
// upper-case hexadecimal followed by their sum modulo 256.
std::string PlacementText(int showCmd, const QRect& normal);
} // namespace graph
