/*
 * Builds two info panels, one for a dive log and one for a travel, out of labels in nested
 * layouts, plus a hold that stops their layouts during bulk updates. Each panel's SetCaptions
 * fills the catalogue captions and ClearValues empties the values; the caller then sets the
 * values. On the log panel, ShowUnitsWithValues must run after the values are set, because it
 * reads them. TPanelLayoutHold turns off every enabled layout under a panel while it lives, then
 * turns them back on and posts one layout request to each visible owner, so many label changes
 * cost a single layout pass.
 */
#include "morvane/mainwindow/InfoPanels.h"

#include "common/Localestring.h"
#include "morvane/graph/GraphAxes.h"
#include "platform/chart/Chart.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

namespace {

// Value labels can be selected with the mouse, unlike the plain caption labels made by the
// constructor's caption lambda.
QLabel* value(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A value as long as a text field holds is cut at the panel's edge; it must not widen the
    // panel past its column, where the chart's right axis would be cut instead.
    l->setMinimumWidth(1);
    return l;
}

// A caption, its value and an optional unit on one line of the grid. The unit follows its
// value on the value's own line, so a long value on another line, which widens the values'
// column, does not take it away; a value cut at the panel's edge keeps its unit in view.
void addRow(QGridLayout* grid, QLabel* caption, QLabel* val, QLabel* unit = nullptr) {
    // Each call puts its caption in column 0 of a new row below the grid's existing rows.
    const int r = grid->rowCount();
    grid->addWidget(caption, r, 0);
    if (!unit) {
        // Without a unit, the value sits straight in column 1, which the callers' grids let
        // stretch.
        grid->addWidget(val, r, 1);
        return;
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(3);
    line->addWidget(val);
    line->addWidget(unit);
    // The trailing stretch keeps the value and its unit together at the left instead of spreading
    // them across the column.
    line->addStretch(1);
    grid->addLayout(line, r, 1);
}

// One panel of the dive picture: its caption above, its value (and units) below. The panels
// leave a gap to the next cell, where the drawing's lines run.
QWidget* picturePanel(QWidget* picture, int left, int top, QLabel*& caption, std::initializer_list<QLabel**> values) {
    // Panels are children of the picture label and are placed by absolute geometry, not by a
    // layout. Callers place them on a three-by-three grid of kCellWidth by kCellHeight cells; each
    // panel is 2 pixels narrower and 4 pixels lower than its cell.
    auto* panel = new QWidget(picture);
    panel->setGeometry(left, top, TLogInfoPanel::kCellWidth - 2, TLogInfoPanel::kCellHeight - 4);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    caption = new QLabel(panel);
    column->addWidget(caption);
    auto* line = new QHBoxLayout;
    line->setSpacing(3);
    // Each pointer in `values` receives a new label, which sets the caller's member directly. The
    // list order is the left-to-right order on the panel's value line.
    for (QLabel** v : values) {
        *v = new QLabel(panel);
        line->addWidget(*v);
    }
    line->addStretch(1);
    column->addLayout(line);
    column->addStretch(1);
    return panel;
}

} // namespace

TPanelLayoutHold::TPanelLayoutHold(QWidget& panel) { hold(panel); }

void TPanelLayoutHold::hold(QWidget& widget) {
    // Only layouts that are enabled now are turned off and recorded. A layout that something else
    // had already turned off is therefore not turned back on when this hold ends.
    if (QLayout* layout = widget.layout(); layout && layout->isEnabled()) {
        layout->setEnabled(false);
        held_.push_back(layout);
    }
    // A scrolled box (the memo) lays its own parts out as its text needs.
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !qobject_cast<QAbstractScrollArea*>(child)) hold(*child);
}

TPanelLayoutHold::~TPanelLayoutHold() {
    // Laid out as a changed text is: once, when the events come through, before any paint. A
    // request already waiting for a widget takes this one in.
    for (QLayout* layout : held_) {
        // Layouts go back on in the order they were held, which is the panel's own layout before
        // its children's.
        layout->setEnabled(true);
        // Only a visible owner gets a posted request.
        if (QWidget* w = layout->parentWidget(); w && w->isVisible())
            QCoreApplication::postEvent(w, new QEvent(QEvent::LayoutRequest));
    }
}

TLogInfoPanel::TLogInfoPanel(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    auto* head = new QHBoxLayout;
    DiveKindImage = new QLabel(this);
    // The dive-kind image has a fixed size. The date gets stretch 1, which pushes the time of day
    // to the right end of the row.
    DiveKindImage->setFixedSize(21, 17);
    lbl_Date = value(this);
    lbl_TimeOnDay = value(this);
    head->addWidget(DiveKindImage);
    head->addWidget(lbl_Date, 1);
    head->addWidget(lbl_TimeOnDay);
    outer->addLayout(head);

    // The dive picture: times above the surface, the depths and the stop in and beside the
    // dive, the dive time under its bottom.
    TypedDiveImage = new QLabel(this);
    // A fixed size keeps the cell positions of the absolutely placed panels below inside the
    // picture.
    TypedDiveImage->setFixedSize(kPictureWidth, kPictureHeight);
    TypedDiveImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StartTimePanel = picturePanel(TypedDiveImage, 0, 0, lbl_StartTimeLabel, {&lbl_StartTime});
    ExitTimePanel = picturePanel(TypedDiveImage, 2 * kCellWidth, 0, lbl_ExitTimeLabel, {&lbl_ExitTime});
    MaxDepthPanel = picturePanel(TypedDiveImage, 0, kCellHeight, lbl_MaxDepthLabel, {&lbl_MaxDepth, &lbl_LengthUnit1});
    AveDepthPanel = picturePanel(TypedDiveImage, kCellWidth, kCellHeight, lbl_AveDepthLabel, {&lbl_AveDepth, &lbl_LengthUnit2});
    DiveTimePanel = picturePanel(TypedDiveImage, kCellWidth, 2 * kCellHeight, lbl_DiveTimeLabel, {&lbl_DiveTime});
    SafetyStopPanel = picturePanel(TypedDiveImage, 2 * kCellWidth, kCellHeight, lbl_SSLabel,
                                   {&lbl_SSDepth, &lbl_SSDepthUnit, &lbl_SSTime, &lbl_SSTimeUnit});
    // The descent panel shares the safety stop's cell (right column, middle row). It is hidden
    // just below, so only the safety stop shows after construction.
    DescentPanel = picturePanel(TypedDiveImage, 2 * kCellWidth, kCellHeight, lbl_DecentNoLabel, {&lbl_DecentNo});
    // The picture's values come from picturePanel as plain labels, so they are made selectable
    // here. Their units and captions stay unselectable, as in the grid below.
    for (QLabel* l : {lbl_StartTime, lbl_ExitTime, lbl_MaxDepth, lbl_AveDepth, lbl_DiveTime, lbl_SSDepth, lbl_SSTime,
                      lbl_DecentNo})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DescentPanel->hide();
    outer->addWidget(TypedDiveImage, 0, Qt::AlignHCenter);

    MainGraph = new TChart(this);
    MainGraph->setFixedHeight(150);
    MainGraph->Legend.Visible = false;
    DepthSeries = MainGraph->AddSeries<TLineSeries>();
    WaterSeries = MainGraph->AddSeries<TPointSeries>();
    // The water series draws against the chart's right axis; the depth series keeps the left one.
    WaterSeries->VertAxis = TChartSeries::aRightAxis;
    graph::DressProfileChart(*MainGraph);
    // The cover fills the chart whatever its size.
    auto* coverLayout = new QVBoxLayout(MainGraph);
    coverLayout->setContentsMargins(0, 0, 0, 0);
    MainGraphCover = new QLabel(MainGraph);
    // The cover fills its own background, so while it is shown it hides the chart beneath it.
    MainGraphCover->setAutoFillBackground(true);
    MainGraphCover->setScaledContents(true);
    // The picture is scaled to the chart: its own size must not widen the panel.
    MainGraphCover->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    coverLayout->addWidget(MainGraphCover);
    outer->addWidget(MainGraph);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    // Captions take column 0 at their natural width, and column 1 takes all the extra width.
    grid->setColumnStretch(1, 1);
    auto caption = [this] { return new QLabel(this); };
    lbl_DiveNoLabel = caption();
    lbl_DiveNo = value(this);
    addRow(grid, lbl_DiveNoLabel, lbl_DiveNo);
    lbl_NitroxLabel = caption();
    lbl_Nitrox = value(this);
    // The nitrox and oxygen-pressure units have fixed texts. The other unit labels start empty and
    // get no text in this file.
    lbl_NitroxUnit = new QLabel(QStringLiteral("%"), this);
    addRow(grid, lbl_NitroxLabel, lbl_Nitrox, lbl_NitroxUnit);
    lbl_OxigenPressureLabel = caption();
    lbl_OxigenPressure = value(this);
    lbl_OxigenPressUnit = new QLabel(QStringLiteral("ATA"), this);
    addRow(grid, lbl_OxigenPressureLabel, lbl_OxigenPressure, lbl_OxigenPressUnit);
    lbl_AltLabel = caption();
    lbl_Alt = value(this);
    lbl_LengthUnit3 = new QLabel(this);
    addRow(grid, lbl_AltLabel, lbl_Alt, lbl_LengthUnit3);
    lbl_SITimeLabel = caption();
    lbl_SITime = value(this);
    addRow(grid, lbl_SITimeLabel, lbl_SITime);
    lbl_TempLabel = caption();
    lbl_Temp = value(this);
    img_TempUnit = new QLabel(this);
    addRow(grid, lbl_TempLabel, lbl_Temp, img_TempUnit);
    lbl_AveWaterLabel = caption();
    lbl_AveWater = value(this);
    img_AveWaterUnit = new QLabel(this);
    addRow(grid, lbl_AveWaterLabel, lbl_AveWater, img_AveWaterUnit);
    lbl_MinWaterLabel = caption();
    lbl_MinWater = value(this);
    img_MinWaterUnit = new QLabel(this);
    addRow(grid, lbl_MinWaterLabel, lbl_MinWater, img_MinWaterUnit);
    lbl_VisibilityHLabel = caption();
    lbl_VisibilityH = value(this);
    lbl_VisibilityHUnit = new QLabel(this);
    addRow(grid, lbl_VisibilityHLabel, lbl_VisibilityH, lbl_VisibilityHUnit);
    lbl_VisibilityVLabel = caption();
    lbl_VisibilityV = value(this);
    lbl_VisibilityVUnit = new QLabel(this);
    addRow(grid, lbl_VisibilityVLabel, lbl_VisibilityV, lbl_VisibilityVUnit);
    lbl_DiverNameLabel = caption();
    lbl_DiverName = value(this);
    addRow(grid, lbl_DiverNameLabel, lbl_DiverName);
    lbl_BuddyLabel = caption();
    lbl_BuddyName = value(this);
    addRow(grid, lbl_BuddyLabel, lbl_BuddyName);
    lbl_GuideLabel = caption();
    lbl_GuideName = value(this);
    addRow(grid, lbl_GuideLabel, lbl_GuideName);
    lbl_DiveServiceLabel = caption();
    lbl_DiveService = value(this);
    addRow(grid, lbl_DiveServiceLabel, lbl_DiveService);
    lbl_LocationLabel = caption();
    lbl_LocationName = value(this);
    addRow(grid, lbl_LocationLabel, lbl_LocationName);
    lbl_PointLabel = caption();
    lbl_PointName = value(this);
    addRow(grid, lbl_PointLabel, lbl_PointName);
    lbl_WeatherLabel = caption();
    lbl_Weather = value(this);
    addRow(grid, lbl_WeatherLabel, lbl_Weather);
    lbl_Style1Label = caption();
    lbl_Style1 = value(this);
    addRow(grid, lbl_Style1Label, lbl_Style1);
    lbl_Style2Label = caption();
    lbl_Style2 = value(this);
    addRow(grid, lbl_Style2Label, lbl_Style2);
    lbl_SeaConditionLabel = caption();
    lbl_SeaCondition = value(this);
    addRow(grid, lbl_SeaConditionLabel, lbl_SeaCondition);
    lbl_SuitsLabel = caption();
    lbl_Suits = value(this);
    addRow(grid, lbl_SuitsLabel, lbl_Suits);
    lbl_InnerLabel = caption();
    lbl_Inner = value(this);
    addRow(grid, lbl_InnerLabel, lbl_Inner);
    lbl_WeightLabel = caption();
    lbl_Weight = value(this);
    lbl_WeightUnit = new QLabel(this);
    addRow(grid, lbl_WeightLabel, lbl_Weight, lbl_WeightUnit);
    lbl_TankMaterialLabel = caption();
    lbl_TankMaterial = value(this);
    addRow(grid, lbl_TankMaterialLabel, lbl_TankMaterial);
    lbl_EquipmentLabel = caption();
    lbl_Equipment = value(this);
    addRow(grid, lbl_EquipmentLabel, lbl_Equipment);
    outer->addLayout(grid);

    // The labels are created with the panel as parent. Adding them to the group box's layout moves
    // them into the group box.
    PressureInTank = new QGroupBox(this);
    auto* tank = new QGridLayout(PressureInTank);
    tank->setVerticalSpacing(1);
    tank->setColumnStretch(1, 1);
    lbl_CapacityLabel = caption();
    lbl_Capacity = value(this);
    lbl_SizeUnit = new QLabel(this);
    addRow(tank, lbl_CapacityLabel, lbl_Capacity, lbl_SizeUnit);
    lbl_StartPressureLabel = caption();
    lbl_StartPressure = value(this);
    lbl_PressUnit1 = new QLabel(this);
    addRow(tank, lbl_StartPressureLabel, lbl_StartPressure, lbl_PressUnit1);
    lbl_EndPressureLabel = caption();
    lbl_EndPressure = value(this);
    lbl_PressUnit2 = new QLabel(this);
    addRow(tank, lbl_EndPressureLabel, lbl_EndPressure, lbl_PressUnit2);
    lbl_AirtConsumptionLabel = caption();
    lbl_AirConsumption = value(this);
    lbl_ConsumpUnit = new QLabel(this);
    addRow(tank, lbl_AirtConsumptionLabel, lbl_AirConsumption, lbl_ConsumpUnit);
    outer->addWidget(PressureInTank);

    UserArticleGroup = new QGroupBox(this);
    auto* user = new QGridLayout(UserArticleGroup);
    user->setVerticalSpacing(1);
    user->setColumnStretch(1, 1);
    // Four user-defined rows, each with the item's name in column 0 and its content in column 1.
    for (int i = 0; i < 4; ++i) {
        lbl_UserArticle[i] = value(this);
        lbl_UserArticleContext[i] = value(this);
        user->addWidget(lbl_UserArticle[i], i, 0);
        user->addWidget(lbl_UserArticleContext[i], i, 1);
    }
    outer->addWidget(UserArticleGroup);

    LogMemo = new QPlainTextEdit(this);
    LogMemo->setReadOnly(true);
    // The memo has a fixed height. The final stretch takes any spare height, so the panel's
    // content stays packed at the top.
    LogMemo->setFixedHeight(80);
    outer->addWidget(LogMemo);
    outer->addStretch(1);
}

// A palette colour rather than a style sheet: a style sheet set and taken away again leaves the
// label with the application's font instead of the panel's.
void TLogInfoPanel::ShowRed(QLabel* label, bool red) {
    // A default QPalette sets no colour roles, so with red false the label goes back to inheriting
    // its parent's colours. With red true, only the text colour is overridden.
    QPalette colours;
    if (red) colours.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(colours);
}

void TLogInfoPanel::PlaceByDiveType(bool skin) {
    // For example, with skin true the average depth moves down to the bottom row (kCellWidth,
    // 2*kCellHeight) and the dive time moves right to (2*kCellWidth, 2*kCellHeight). With skin
    // false both return to the places the constructor gave them.
    AveDepthPanel->move(kCellWidth, skin ? 2 * kCellHeight : kCellHeight);
    DiveTimePanel->move(skin ? 2 * kCellWidth : kCellWidth, 2 * kCellHeight);
}

void TLogInfoPanel::ShowUnitsWithValues() {
    const std::pair<QLabel*, QLabel*> withUnits[] = {
        {lbl_Nitrox, lbl_NitroxUnit},         {lbl_OxigenPressure, lbl_OxigenPressUnit},
        {lbl_Alt, lbl_LengthUnit3},           {lbl_MaxDepth, lbl_LengthUnit1},
        {lbl_AveDepth, lbl_LengthUnit2},      {lbl_SSDepth, lbl_SSDepthUnit},
        {lbl_SSTime, lbl_SSTimeUnit},         {lbl_Temp, img_TempUnit},
        {lbl_AveWater, img_AveWaterUnit},     {lbl_MinWater, img_MinWaterUnit},
        {lbl_VisibilityH, lbl_VisibilityHUnit}, {lbl_VisibilityV, lbl_VisibilityVUnit},
        {lbl_Weight, lbl_WeightUnit},         {lbl_Capacity, lbl_SizeUnit},
        {lbl_StartPressure, lbl_PressUnit1},  {lbl_EndPressure, lbl_PressUnit2},
        {lbl_AirConsumption, lbl_ConsumpUnit}};
    // A unit shows only while its value has text and has not been hidden itself. isHidden asks
    // about the value's own hide state, so the answer does not depend on whether the panel is on
    // screen; an empty value gives no visible unit.
    for (const auto& [value, unit] : withUnits) unit->setVisible(!value->isHidden() && !value->text().isEmpty());
}

void TLogInfoPanel::SetCaptions() {
    // All entries are QLabels, which makes the cast below sound. The safety-stop time unit is the
    // only unit whose text is set here; no other unit label gets text in this file.
    const struct {
        QWidget* w;
        int id;
    } captions[] = {
        {lbl_DiveNoLabel, 134},        {lbl_NitroxLabel, 290},        {lbl_AltLabel, 289},
        {lbl_DiverNameLabel, 252},     {lbl_BuddyLabel, 255},         {lbl_GuideLabel, 126},
        {lbl_DiveServiceLabel, 127},   {lbl_LocationLabel, 253},      {lbl_PointLabel, 128},
        {lbl_WeightLabel, 270},        {lbl_SuitsLabel, 105},         {lbl_InnerLabel, 104},
        {lbl_TankMaterialLabel, 103},  {lbl_EquipmentLabel, 102},     {lbl_SITimeLabel, 125},
        {lbl_StartTimeLabel, 123},     {lbl_ExitTimeLabel, 122},      {lbl_DiveTimeLabel, 261},
        {lbl_AveDepthLabel, 124},      {lbl_MaxDepthLabel, 121},      {lbl_DecentNoLabel, 117},
        {lbl_SSLabel, 120},            {lbl_OxigenPressureLabel, 291}, {lbl_SSTimeUnit, 97},
        {lbl_TempLabel, 263},          {lbl_AveWaterLabel, 258},      {lbl_MinWaterLabel, 259},
        {lbl_VisibilityHLabel, 114},   {lbl_VisibilityVLabel, 113},   {lbl_WeatherLabel, 262},
        {lbl_Style1Label, 111},        {lbl_Style2Label, 87},         {lbl_SeaConditionLabel, 110},
        {lbl_CapacityLabel, 109},      {lbl_StartPressureLabel, 108}, {lbl_EndPressureLabel, 106},
        {lbl_AirtConsumptionLabel, 107},
    };
    for (const auto& c : captions) static_cast<QLabel*>(c.w)->setText(LocaleText(c.id));
    PressureInTank->setTitle(LocaleText(93));
    UserArticleGroup->setTitle(LocaleText(371));
}

void TLogInfoPanel::ClearValues() {
    // Only values are cleared. Captions, unit labels, the dive-kind image and the picture keep
    // their contents, so unit labels stay visible until ShowUnitsWithValues runs again.
    for (QLabel* l : {lbl_Date, lbl_TimeOnDay, lbl_DiveNo, lbl_Nitrox, lbl_Alt, lbl_StartTime, lbl_DiveTime,
                      lbl_ExitTime, lbl_SITime, lbl_SSDepth, lbl_SSTime, lbl_AveDepth, lbl_MaxDepth, lbl_DecentNo,
                      lbl_OxigenPressure, lbl_DiverName, lbl_BuddyName, lbl_GuideName, lbl_DiveService,
                      lbl_LocationName, lbl_PointName, lbl_Weight, lbl_Suits, lbl_Inner, lbl_TankMaterial,
                      lbl_Equipment, lbl_Capacity, lbl_StartPressure, lbl_EndPressure, lbl_AirConsumption, lbl_Temp,
                      lbl_AveWater, lbl_MinWater, lbl_VisibilityH, lbl_VisibilityV, lbl_Weather, lbl_Style1,
                      lbl_Style2, lbl_SeaCondition})
        l->clear();
    for (int i = 0; i < 4; ++i) {
        lbl_UserArticle[i]->clear();
        lbl_UserArticleContext[i]->clear();
    }
    LogMemo->clear();
}

// One grid: the title spans columns 1 to 3, the term row shows the start day, a dash and the end
// day, and eight item rows follow. The memo takes all the remaining height.
TTravelInfoPanel::TTravelInfoPanel(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* grid = new QGridLayout;
    lbl_TravelTitleLabel = new QLabel(this);
    lbl_TravelTitle = value(this);
    grid->addWidget(lbl_TravelTitleLabel, 0, 0);
    grid->addWidget(lbl_TravelTitle, 0, 1, 1, 3);
    lbl_Term = new QLabel(this);
    lbl_StartDay = value(this);
    lbl_EndDay = value(this);
    grid->addWidget(lbl_Term, 1, 0);
    grid->addWidget(lbl_StartDay, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("-"), this), 1, 2);
    grid->addWidget(lbl_EndDay, 1, 3);
    // The item rows are grid rows 2 to 9, each content spanning the same three columns as the
    // title.
    for (int i = 0; i < 8; ++i) {
        TravelUART[i] = value(this);
        TravelUARTC[i] = value(this);
        grid->addWidget(TravelUART[i], 2 + i, 0);
        grid->addWidget(TravelUARTC[i], 2 + i, 1, 1, 3);
    }
    outer->addLayout(grid);
    TravelMemo = new QPlainTextEdit(this);
    TravelMemo->setReadOnly(true);
    outer->addWidget(TravelMemo, 1);
}

// Only the two fixed captions come from the catalogue; the eight item labels are values and are
// emptied by ClearValues.
void TTravelInfoPanel::SetCaptions() {
    lbl_TravelTitleLabel->setText(LocaleText(318));
    lbl_Term->setText(LocaleText(319));
}

void TTravelInfoPanel::ClearValues() {
    lbl_TravelTitle->clear();
    lbl_StartDay->clear();
    lbl_EndDay->clear();
    for (int i = 0; i < 8; ++i) {
        TravelUART[i]->clear();
        TravelUARTC[i]->clear();
    }
    TravelMemo->clear();
}
