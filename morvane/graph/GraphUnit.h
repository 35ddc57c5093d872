#pragma once
// The graph window: the depth and water-temperature profiles of up to eight chosen dives in
// one chart, one slot per dive. Created once at start-up, hidden until the user asks for it;
// the main window fills its slots from the selected logs and shows or hides it.
#include "platform/chart/ChartTypes.h"

#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class TChart;
class TLineSeries;
class TPointSeries;
namespace db {
class TTable;
}

class TGraphForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 8;

    explicit TGraphForm(QWidget* parent = nullptr);
    ~TGraphForm() override;

    TChart* Graph = nullptr;
    // Per slot 0..7 (the design's DepthTable1..8, WaterTable1..8, Series1..8, Series9..16,
    // SeriesPanel1..8 and the slot labels).
    std::array<std::unique_ptr<db::TTable>, kSlots> DepthTable;
    std::array<std::unique_ptr<db::TTable>, kSlots> WaterTable;
    std::array<TLineSeries*, kSlots> DepthSeries{};
    std::array<TPointSeries*, kSlots> WaterSeries{};
    std::array<QWidget*, kSlots> SeriesPanel{};
    std::array<QLabel*, kSlots> SeriesDate{};
    std::array<QLabel*, kSlots> SeriesDayNo{};
    std::array<QLabel*, kSlots> lbl_SeriesDecomp{};
    std::array<QLabel*, kSlots> SeriesDecomp{};
    std::array<QLabel*, kSlots> lbl_SeriesO2Percent{};
    std::array<QLabel*, kSlots> SeriesO2Percent{};
    std::array<QLabel*, kSlots> SeriesDiveKindImage{};
    QLabel* CurPosPanel = nullptr;

    // Unit chosen for a mix of metric and imperial logs: 0 none yet, 1 metric, 2 imperial.
    int UnitMode = 0;
    // Unit of the log in each slot: 1 metric, 2 imperial.
    std::array<int, kSlots> SlotUnit{};
    TDateTime CursorTime = 0;
    TColor CursorColor = 0;

    // Keeps t (clamped to the data) as the cursor time and shows it.
    void SetCursorTime(TDateTime t);
    void SetBackColor(TColor c);
    // Closes the sixteen profile tables.
    void CloseTables();

signals:
    // The user closed or hid the window (its close box, or a hide that was not the main
    // window's own); the main window then resets its graph toggle.
    void hiddenByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormHide();
};

// The one graph window of the run, from its creation to its destruction; else null.
extern TGraphForm* GraphForm;
