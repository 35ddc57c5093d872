#pragma once
// The two information panels on the left of the main window: the current log's values with
// its small profile chart, and the current trip's title, dates, items and memo. They only hold
// the labels; the main window's idle jobs fill them.
#include <QLabel>
#include <QWidget>
#include <vector>

class QGroupBox;
class QLayout;
class QPlainTextEdit;
class TChart;
class TLineSeries;
class TPointSeries;

// While one lives, a panel's widgets are shown, hidden and filled with no layout pass for each:
// Qt lays a shown widget's parent out at once, and every visible parent above it up to the
// window, so a panel that shows a dozen labels lays it out a dozen times, each pass measuring
// every changed label's text again. After its end the panel is laid out once, when the events
// come through, as for a changed text. Inside another, it does nothing.
class TPanelLayoutHold {
public:
    explicit TPanelLayoutHold(QWidget& panel);
    ~TPanelLayoutHold();
    TPanelLayoutHold(const TPanelLayoutHold&) = delete;
    TPanelLayoutHold& operator=(const TPanelLayoutHold&) = delete;

private:
    void hold(QWidget& widget);

    // The panel's own layout and those of the widgets inside it, outer ones first.
    std::vector<QLayout*> held_;
};

class TLogInfoPanel : public QWidget {
    Q_OBJECT
public:
    // The dive picture: a grid of value panels on a drawing of the dive, cells of this size.
    static constexpr int kCellWidth = 88;
    static constexpr int kCellHeight = 48;
    static constexpr int kPictureWidth = 3 * kCellWidth;
    static constexpr int kPictureHeight = 3 * kCellHeight;

    explicit TLogInfoPanel(QWidget* parent);
    void SetCaptions();
    // Empties every value label and the memo.
    void ClearValues();
    // A value in red (implausible or flagged), or back in the panel's text colour.
    static void ShowRed(QLabel* label, bool red);
    // A skin dive has no safety stop: its average depth and dive time move down and right.
    void PlaceByDiveType(bool skin);
    // A unit stands only beside a value it belongs to: next to an empty or hidden value it is
    // hidden too, so an empty line reads as empty rather than as a unit alone.
    void ShowUnitsWithValues();

    // Captions.
    QLabel *lbl_DiveNoLabel, *lbl_NitroxLabel, *lbl_AltLabel, *lbl_DiverNameLabel, *lbl_BuddyLabel,
        *lbl_GuideLabel, *lbl_DiveServiceLabel, *lbl_LocationLabel, *lbl_PointLabel, *lbl_WeightLabel,
        *lbl_SuitsLabel, *lbl_InnerLabel, *lbl_TankMaterialLabel, *lbl_EquipmentLabel, *lbl_SITimeLabel,
        *lbl_StartTimeLabel, *lbl_ExitTimeLabel, *lbl_DiveTimeLabel, *lbl_AveDepthLabel, *lbl_MaxDepthLabel,
        *lbl_DecentNoLabel, *lbl_SSLabel, *lbl_OxigenPressureLabel, *lbl_SSTimeUnit, *lbl_TempLabel,
        *lbl_AveWaterLabel, *lbl_MinWaterLabel, *lbl_VisibilityHLabel, *lbl_VisibilityVLabel, *lbl_WeatherLabel,
        *lbl_Style1Label, *lbl_Style2Label, *lbl_SeaConditionLabel, *lbl_CapacityLabel, *lbl_StartPressureLabel,
        *lbl_EndPressureLabel, *lbl_AirtConsumptionLabel;
    QGroupBox *PressureInTank, *UserArticleGroup;

    // Values.
    QLabel *lbl_Date, *lbl_TimeOnDay, *lbl_DiveNo, *lbl_Nitrox, *lbl_Alt, *lbl_StartTime, *lbl_DiveTime,
        *lbl_ExitTime, *lbl_SITime, *lbl_SSDepth, *lbl_SSTime, *lbl_AveDepth, *lbl_MaxDepth, *lbl_DecentNo,
        *lbl_OxigenPressure, *lbl_DiverName, *lbl_BuddyName, *lbl_GuideName, *lbl_DiveService, *lbl_LocationName,
        *lbl_PointName, *lbl_Weight, *lbl_Suits, *lbl_Inner, *lbl_TankMaterial, *lbl_Equipment, *lbl_Capacity,
        *lbl_StartPressure, *lbl_EndPressure, *lbl_AirConsumption, *lbl_Temp, *lbl_AveWater, *lbl_MinWater,
        *lbl_VisibilityH, *lbl_VisibilityV, *lbl_Weather, *lbl_Style1, *lbl_Style2, *lbl_SeaCondition;
    QLabel* lbl_UserArticle[4];
    QLabel* lbl_UserArticleContext[4];

    // Units.
    QLabel *lbl_NitroxUnit, *lbl_LengthUnit1, *lbl_LengthUnit2, *lbl_LengthUnit3, *lbl_SSDepthUnit,
        *lbl_VisibilityHUnit, *lbl_VisibilityVUnit, *lbl_WeightUnit, *lbl_SizeUnit, *lbl_PressUnit1,
        *lbl_PressUnit2, *lbl_ConsumpUnit, *lbl_OxigenPressUnit;

    QLabel* DiveKindImage;
    // The drawing of a scuba or skin dive; the time and depth panels stand on it.
    QLabel* TypedDiveImage;
    QWidget *StartTimePanel, *ExitTimePanel, *MaxDepthPanel, *AveDepthPanel, *DiveTimePanel, *SafetyStopPanel,
        *DescentPanel;
    QLabel *img_TempUnit, *img_AveWaterUnit, *img_MinWaterUnit;
    QPlainTextEdit* LogMemo;

    TChart* MainGraph;
    TLineSeries* DepthSeries;
    TPointSeries* WaterSeries;
    QLabel* MainGraphCover;
};

class TTravelInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TTravelInfoPanel(QWidget* parent);
    void SetCaptions();
    void ClearValues();

    QLabel *lbl_TravelTitleLabel, *lbl_Term;
    QLabel *lbl_TravelTitle, *lbl_StartDay, *lbl_EndDay;
    QLabel* TravelUART[8];
    QLabel* TravelUARTC[8];
    QPlainTextEdit* TravelMemo;
};
