/*
 * Runs the graph window, which has one slot per profile, each with its own depth and temperature
 * tables, series, value sources and info panel. TSeriesSource bindings refill the series lazily:
 * SyncSeries runs before the axes are drawn, when tables close, and before the cursor moves.
 * SetCursorTime clamps the cursor to the data's time range and writes each open slot's readings
 * into its panel, and the chart's after-draw hook paints the cursor line. Closing only hides the
 * window, and hiding closes the tables. Printing saves GraphBmp.bmp to the work folder and hands
 * it to the print library; the destructor writes the window placement.
 */
#include "morvane/graph/GraphUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/graph/GraphAxes.h"
#include "morvane/graph/GraphCursor.h"
#include "platform/chart/Chart.h"
#include "platform/db/Table.h"
#include "platform/sys/DelayLoad.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Locale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

// The destructor clears this pointer when it points at the form being destroyed.
TGraphForm* GraphForm = nullptr;

namespace {

constexpr int kMsgGraph = 332;
constexpr int kMsgPrint = 335;
constexpr int kMsgEnd = 336;
constexpr int kMsgElapsedTime = 338;
constexpr int kMsgDepth = 339;
constexpr int kMsgWaterTemp = 340;
constexpr int kMsgDecoTime = 341;
constexpr int kMsgSetO2 = 290;
constexpr int kMsgNo = 420;
constexpr int kMsgMain = 437;

constexpr int kMenuPanelHeight = 35;
constexpr int kRightPanelWidth = 217;

// The print library's graph page: prints "GraphBmp.bmp" of the work folder on one page.
using GraphPrintFn = bool(CommonData* data, QWidget* owner);

// A function-local static gives every print the same library object.
sys::DelayLoad& Stelbrin() {
    static sys::DelayLoad library("libStelbrin.so");
    return library;
}

// The application locale's id is used when one is set; otherwise the user's locale id is used.
int windowLcid() { return AppLocale ? AppLocale->Lcid : sys::userLocaleId(); }

// A plain QWidget paints its palette's Window color only when autoFillBackground is on.
void setPanelColor(QWidget* w, TColor c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, chart::toQColor(c));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

// The Qt::Window flag makes the form a top-level window even though it has a parent.
TGraphForm::TGraphForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    QFont f = font();
    ApplyLanguageFont(f, windowLcid());
    setFont(f);
    setWindowTitle(LocaleText(kMsgGraph));
    resize(792, 541);
    setMinimumSize(792, 541);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // BuildButtonBar creates MenuPanel, so it must run before MenuPanel is added to the layout.
    BuildButtonBar();
    top->addWidget(MenuPanel);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    top->addLayout(body, 1);

    GraphPanel = new QWidget(this);
    auto* graphLayout = new QVBoxLayout(GraphPanel);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    Graph = new TChart(GraphPanel);
    Graph->setObjectName(QStringLiteral("Graph"));
    graph::DressProfileChart(*Graph);
    Graph->Legend.Visible = false;
    Graph->BackWall.Gradient.Visible = true;
    Graph->BackWall.Transparent = false;
    Graph->BackImageInside = true;
    graphLayout->addWidget(Graph);
    body->addWidget(GraphPanel, 1);

    RightPanel = new QWidget(this);
    RightPanel->setFixedWidth(kRightPanelWidth);
    auto* rightLayout = new QVBoxLayout(RightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    InfoPanel = new QWidget(RightPanel);
    rightLayout->addWidget(InfoPanel);
    auto* info = new QVBoxLayout(InfoPanel);
    info->setContentsMargins(4, 4, 4, 4);
    lbl_CurPos = new QLabel(LocaleText(kMsgElapsedTime), InfoPanel);
    CurPosPanel = new QLabel(InfoPanel);
    CurPosPanel->setFrameShape(QFrame::Panel);
    CurPosPanel->setFrameShadow(QFrame::Sunken);
    CurPosPanel->setAlignment(Qt::AlignCenter);
    info->addWidget(lbl_CurPos);
    info->addWidget(CurPosPanel);
    SeriesScrollBox = new QScrollArea(InfoPanel);
    SeriesScrollBox->setWidgetResizable(true);
    SeriesScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* slotsHost = new QWidget;
    auto* slotsLayout = new QVBoxLayout(slotsHost);
    slotsLayout->setContentsMargins(0, 0, 0, 0);

    // Depth series are added in slot order, so the chart's series list starts with every depth
    // line. Both sources start on the metric Y fields until SetValueSources changes them.
    for (int s = 0; s < kSlots; ++s) {
        DepthTable[s] = std::make_unique<db::TTable>();
        WaterTable[s] = std::make_unique<db::TTable>();
        DepthTable[s]->SetTableName("Depth.db");
        WaterTable[s]->SetTableName("Water.db");
        DepthSeries[s] = Graph->AddSeries<TLineSeries>();
        DepthSeries[s]->Title = QStringLiteral("DepthSeries%1").arg(s + 1);
        DepthSource[s].Table = DepthTable[s].get();
        DepthSource[s].YValueSource = graph::kMeterField;
        WaterSource[s].Table = WaterTable[s].get();
        WaterSource[s].YValueSource = graph::kCentiField;
        slotsLayout->addWidget(BuildSlotPanel(s, slotsHost));
    }
    // The temperature points come after all depth lines in the series list.
    for (int s = 0; s < kSlots; ++s) {
        WaterSeries[s] = Graph->AddSeries<TPointSeries>();
        WaterSeries[s]->Title = QStringLiteral("WaterSeries%1").arg(s + 1);
        WaterSeries[s]->VertAxis = TChartSeries::aRightAxis;
        WaterSeries[s]->Style = TPointSeries::psCircle;
    }
    slotsLayout->addStretch(1);
    SeriesScrollBox->setWidget(slotsHost);
    info->addWidget(SeriesScrollBox, 1);
    body->addWidget(RightPanel);
    // This runs only after every array entry exists, because it copies those pointers.
    BindNumberedMembers();

    // Zoom and panning stay off while the chart paints, so a drag never meets half-drawn axes.
    Graph->OnBeforeDrawAxes = [this](TChart& c) {
        SyncSeries();
        c.AllowPanning = pmNone;
        c.AllowZoom = false;
    };
    Graph->OnBeforeDrawSeries = [](TChart& c) {
        c.AllowPanning = pmNone;
        c.AllowZoom = false;
    };
    // The cursor line is drawn over the finished chart before zoom and panning are turned back on.
    Graph->OnAfterDraw = [this](TChart& c, QPainter& p) {
        DrawCursor(p);
        c.AllowPanning = pmBoth;
        c.AllowZoom = true;
    };

    // Closing the tables and syncing leaves every series empty from the start.
    CloseTables();
    for (QWidget* panel : SeriesPanel) panel->hide();
    CursorTime = 0;
    CursorColor = chart::clBlack;
    UnitMode = 0;
    // The cursor starts at the first time on the bottom axis.
    FormCreate();
    setEnabled(false);
}

TGraphForm::~TGraphForm() {
    if (GraphForm == this) GraphForm = nullptr;
    // The placement is written while the window's geometry is still valid, before the tables
    // close.
    WritePlacement();
    CloseTables();
}

void TGraphForm::BuildButtonBar() {
    MenuPanel = new QWidget(this);
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    MenuPanel->setFixedHeight(kMenuPanelHeight);
    auto* bar = new QHBoxLayout(MenuPanel);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    // Glyph buttons are created at a fixed 31 x 29 size and in call order, which sets their order
    // in the bar.
    auto glyph = [this, bar](QStyle::StandardPixmap icon, const char* name) {
        auto* b = new QPushButton(MenuPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setFixedSize(31, 29);
        bar->addWidget(b);
        return b;
    };
    btn_SetFirst = glyph(QStyle::SP_MediaSkipBackward, "btn_SetFirst");
    btn_BackLarge = glyph(QStyle::SP_MediaSeekBackward, "btn_BackLarge");
    btn_Back = glyph(QStyle::SP_ArrowLeft, "btn_Back");
    btn_Forward = glyph(QStyle::SP_ArrowRight, "btn_Forward");
    btn_ForwardLarge = glyph(QStyle::SP_MediaSeekForward, "btn_ForwardLarge");
    btn_SetLast = glyph(QStyle::SP_MediaSkipForward, "btn_SetLast");
    bar->addSpacing(12);
    auto text = [this, bar](int id, const char* name) {
        auto* b = new QPushButton(LocaleText(id), MenuPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    btn_PrintOut = text(kMsgPrint, "btn_PrintOut");
    btn_Close = text(kMsgEnd, "btn_Close");
    btn_SetMainTop = text(kMsgMain, "btn_SetMainTop");
    bar->addStretch(1);

    connect(btn_SetFirst, &QPushButton::clicked, this, &TGraphForm::btn_SetFirstClick);
    connect(btn_BackLarge, &QPushButton::clicked, this, &TGraphForm::btn_BackLargeClick);
    connect(btn_Back, &QPushButton::clicked, this, &TGraphForm::btn_BackClick);
    connect(btn_Forward, &QPushButton::clicked, this, &TGraphForm::btn_ForwardClick);
    connect(btn_ForwardLarge, &QPushButton::clicked, this, &TGraphForm::btn_ForwardLargeClick);
    connect(btn_SetLast, &QPushButton::clicked, this, &TGraphForm::btn_SetLastClick);
    connect(btn_PrintOut, &QPushButton::clicked, this, &TGraphForm::btn_PrintOutClick);
    connect(btn_Close, &QPushButton::clicked, this, &TGraphForm::btn_CloseClick);
    connect(btn_SetMainTop, &QPushButton::clicked, this, &TGraphForm::btn_SetMainTopClick);
    // Escape is the End button's, Enter the Main button's.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, btn_Close, &QPushButton::click);
    // Return and keypad Enter are separate keys, so each gets its own shortcut.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, btn_SetMainTop, &QPushButton::click);
    }
}

// Row 0 holds the color swatch and date, and the image box spans rows 0 to 2 at the right. The
// five caption and value pairs fill rows 1 to 5.
QWidget* TGraphForm::BuildSlotPanel(int s, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("SeriesPanel%1").arg(s + 1));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setVerticalSpacing(1);
    auto label = [panel](const QString& text = {}) { return new QLabel(text, panel); };

    SeriesColor[s] = label();
    SeriesColor[s]->setFixedSize(16, 16);
    SeriesColor[s]->setAutoFillBackground(true);
    SeriesDate[s] = label();
    lbl_SeriesDayNo[s] = label(LocaleText(kMsgNo));
    SeriesDayNo[s] = label();
    lbl_SeriesDepth[s] = label(LocaleText(kMsgDepth));
    SeriesDepth[s] = label();
    lbl_SeriesWater[s] = label(LocaleText(kMsgWaterTemp));
    SeriesWater[s] = label();
    lbl_SeriesDecomp[s] = label(LocaleText(kMsgDecoTime));
    SeriesDecomp[s] = label();
    lbl_SeriesO2Percent[s] = label(LocaleText(kMsgSetO2));
    SeriesO2Percent[s] = label();
    ImagePanel[s] = new QWidget(panel);
    ImagePanel[s]->setFixedSize(36, 36);
    auto* imageLayout = new QVBoxLayout(ImagePanel[s]);
    imageLayout->setContentsMargins(2, 2, 2, 2);
    SeriesDiveKindImage[s] = new QLabel(ImagePanel[s]);
    SeriesDiveKindImage[s]->setAlignment(Qt::AlignCenter);
    imageLayout->addWidget(SeriesDiveKindImage[s]);

    grid->addWidget(SeriesColor[s], 0, 0);
    grid->addWidget(SeriesDate[s], 0, 1);
    grid->addWidget(ImagePanel[s], 0, 2, 3, 1, Qt::AlignRight | Qt::AlignTop);
    const std::pair<QLabel*, QLabel*> rows[] = {{lbl_SeriesDayNo[s], SeriesDayNo[s]},
                                                {lbl_SeriesDepth[s], SeriesDepth[s]},
                                                {lbl_SeriesWater[s], SeriesWater[s]},
                                                {lbl_SeriesDecomp[s], SeriesDecomp[s]},
                                                {lbl_SeriesO2Percent[s], SeriesO2Percent[s]}};
    int row = 1;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(caption, row, 0, 1, 1);
        grid->addWidget(value, row, 1);
        ++row;
    }
    SeriesPanel[s] = panel;
    return panel;
}

// The numbered members are plain aliases of the arrays' entries and own nothing. Slot 1 is index
// 0, and Series9 to Series16 are the temperature series because those were added after all depth
// lines.
void TGraphForm::BindNumberedMembers() {
    db::TTable** depthTables[] = {&DepthTable1, &DepthTable2, &DepthTable3, &DepthTable4,
                                  &DepthTable5, &DepthTable6, &DepthTable7, &DepthTable8};
    db::TTable** waterTables[] = {&WaterTable1, &WaterTable2, &WaterTable3, &WaterTable4,
                                  &WaterTable5, &WaterTable6, &WaterTable7, &WaterTable8};
    TLineSeries** depthSeries[] = {&Series1, &Series2, &Series3, &Series4, &Series5, &Series6, &Series7, &Series8};
    TPointSeries** waterSeries[] = {&Series9,  &Series10, &Series11, &Series12,
                                    &Series13, &Series14, &Series15, &Series16};
    QWidget** panels[] = {&SeriesPanel1, &SeriesPanel2, &SeriesPanel3, &SeriesPanel4,
                          &SeriesPanel5, &SeriesPanel6, &SeriesPanel7, &SeriesPanel8};
    QLabel** dates[] = {&SeriesDate1, &SeriesDate2, &SeriesDate3, &SeriesDate4,
                        &SeriesDate5, &SeriesDate6, &SeriesDate7, &SeriesDate8};
    QLabel** dayNos[] = {&SeriesDayNo1, &SeriesDayNo2, &SeriesDayNo3, &SeriesDayNo4,
                         &SeriesDayNo5, &SeriesDayNo6, &SeriesDayNo7, &SeriesDayNo8};
    QLabel** decompCaptions[] = {&lbl_SeriesDecomp1, &lbl_SeriesDecomp2, &lbl_SeriesDecomp3, &lbl_SeriesDecomp4,
                                 &lbl_SeriesDecomp5, &lbl_SeriesDecomp6, &lbl_SeriesDecomp7, &lbl_SeriesDecomp8};
    QLabel** decomps[] = {&SeriesDecomp1, &SeriesDecomp2, &SeriesDecomp3, &SeriesDecomp4,
                          &SeriesDecomp5, &SeriesDecomp6, &SeriesDecomp7, &SeriesDecomp8};
    QLabel** o2Captions[] = {&lbl_SeriesO2Percent1, &lbl_SeriesO2Percent2, &lbl_SeriesO2Percent3,
                             &lbl_SeriesO2Percent4, &lbl_SeriesO2Percent5, &lbl_SeriesO2Percent6,
                             &lbl_SeriesO2Percent7, &lbl_SeriesO2Percent8};
    QLabel** o2s[] = {&SeriesO2Percent1, &SeriesO2Percent2, &SeriesO2Percent3, &SeriesO2Percent4,
                      &SeriesO2Percent5, &SeriesO2Percent6, &SeriesO2Percent7, &SeriesO2Percent8};
    QLabel** images[] = {&SeriesDiveKindImage1, &SeriesDiveKindImage2, &SeriesDiveKindImage3,
                         &SeriesDiveKindImage4, &SeriesDiveKindImage5, &SeriesDiveKindImage6,
                         &SeriesDiveKindImage7, &SeriesDiveKindImage8};
    for (int s = 0; s < kSlots; ++s) {
        *depthTables[s] = DepthTable[s].get();
        *waterTables[s] = WaterTable[s].get();
        *depthSeries[s] = DepthSeries[s];
        *waterSeries[s] = WaterSeries[s];
        *panels[s] = SeriesPanel[s];
        *dates[s] = SeriesDate[s];
        *dayNos[s] = SeriesDayNo[s];
        *decompCaptions[s] = lbl_SeriesDecomp[s];
        *decomps[s] = SeriesDecomp[s];
        *o2Captions[s] = lbl_SeriesO2Percent[s];
        *o2s[s] = SeriesO2Percent[s];
        *images[s] = SeriesDiveKindImage[s];
    }
}

// Syncing right after closing empties the series now instead of at the next paint.
void TGraphForm::CloseTables() {
    for (int s = 0; s < kSlots; ++s) {
        DepthTable[s]->Close();
        WaterTable[s]->Close();
    }
    SyncSeries();
}

// Nothing is refilled here. Sync sees the changed field names and reloads on its next call; unit 1
// picks the metric fields and any other value the imperial ones.
void TGraphForm::SetValueSources(int unit) {
    for (int s = 0; s < kSlots; ++s) {
        DepthSource[s].XValueSource = graph::kTimeField;
        WaterSource[s].XValueSource = graph::kTimeField;
        DepthSource[s].YValueSource = graph::DepthYField(unit);
        WaterSource[s].YValueSource = graph::WaterYField(unit);
    }
}

// Each source reloads only when its table state or field names changed since its last fill.
void TGraphForm::SyncSeries() {
    for (int s = 0; s < kSlots; ++s) {
        DepthSource[s].Sync(*DepthSeries[s]);
        WaterSource[s].Sync(*WaterSeries[s]);
    }
}

// Syncing first makes the clamp use the current data range. For example, with data from 0 to 0.02,
// a step back from 0 is clamped to 0. A slot with both tables closed keeps its old texts, and only
// the labels of open tables are updated.
void TGraphForm::SetCursorTime(TDateTime t) {
    SyncSeries();
    t = graph::ClampCursorTime(t, Graph->MinXValue(Graph->BottomAxis()), Graph->MaxXValue(Graph->BottomAxis()));
    CursorTime = t;
    CurPosPanel->setText(graph::FormatCursorTime(t));
    for (int s = 0; s < kSlots; ++s) {
        db::TTable* depth = DepthTable[s].get();
        db::TTable* water = WaterTable[s].get();
        if (!depth->Active() && !water->Active()) continue;
        // A UnitMode of 1 or 2 overrides the unit of the slot's own log.
        const graph::SlotReadout r = graph::ReadSlotAt(depth, water, t, graph::SlotReadUnit(UnitMode, SlotUnit[s]));
        if (depth->Active()) SeriesDepth[s]->setText(r.depth);
        if (water->Active()) SeriesWater[s]->setText(r.water);
    }
    // The chart repaints, and OnAfterDraw draws the cursor at its new time.
    Graph->Invalidate();
}

void TGraphForm::SetBackColor(TColor c) {
    Graph->BackWall.Color = c;
    setPanelColor(GraphPanel, c);
    setPanelColor(InfoPanel, c);
}

void TGraphForm::ApplySlotColors(TColor panelColor) {
    for (int s = 0; s < kSlots; ++s) {
        setPanelColor(SeriesColor[s], DepthSeries[s]->Color);
        setPanelColor(SeriesPanel[s], panelColor);
        setPanelColor(ImagePanel[s], panelColor);
    }
}

void TGraphForm::DrawCursor(QPainter& p) {
    const QRect plot = Graph->ChartRect();
    if (plot.isEmpty()) return;
    // CalcPosValue turns the cursor time into a pixel column on the bottom axis.
    const int x = Graph->BottomAxis().CalcPosValue(CursorTime);
    // Outside the visible plot (after a zoom or pan) there is no cursor to draw.
    if (x < plot.left() || x > plot.right()) return;
    p.save();
    p.setPen(QPen(chart::toQColor(CursorColor), 1));
    // The line runs the full height of the left axis.
    p.drawLine(x, Graph->LeftAxis().IStartPos(), x, Graph->LeftAxis().IEndPos());
    p.restore();
}

QImage TGraphForm::GraphPicture() {
    // Activating the layout makes the child geometry current even when the window was never shown.
    if (QLayout* l = layout()) l->activate();
    // The picture leaves out the button bar. For example, a 541-pixel-high window with a 35-pixel
    // bar at the top gives a 506-pixel-high image whose top row is the first row below the bar.
    const int cut = MenuPanel->y() + MenuPanel->height();
    const QSize size(width(), height() - cut);
    // A collapsed window gives a null image, which SaveGraphPicture reports as a write failure.
    if (size.width() <= 0 || size.height() <= 0) return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    render(&p, QPoint(0, 0), QRegion(0, cut, size.width(), size.height()), QWidget::DrawChildren);
    p.end();
    return image;
}

void TGraphForm::SaveGraphPicture(const std::string& workDir) {
    // The file name is fixed because the print library's page reads GraphBmp.bmp from the work
    // folder.
    const std::string path = workDir + "/GraphBmp.bmp";
    const QImage image = GraphPicture();
    if (image.isNull() || !image.save(QString::fromStdString(path), "BMP"))
        throw std::runtime_error("Cannot write the picture " + path);
}

void TGraphForm::FormCreate() { SetCursorTime(Graph->MinXValue(Graph->BottomAxis())); }
void TGraphForm::btn_SetFirstClick() { FormCreate(); }
void TGraphForm::btn_SetLastClick() { SetCursorTime(Graph->MaxXValue(Graph->BottomAxis())); }
void TGraphForm::btn_BackLargeClick() { SetCursorTime(CursorTime - graph::kCursorLargeStep); }
void TGraphForm::btn_BackClick() { SetCursorTime(CursorTime - graph::kCursorStep); }
void TGraphForm::btn_ForwardClick() { SetCursorTime(CursorTime + graph::kCursorStep); }
void TGraphForm::btn_ForwardLargeClick() { SetCursorTime(CursorTime + graph::kCursorLargeStep); }

void TGraphForm::btn_PrintOutClick() {
    SaveGraphPicture(sys::resolveNoCase(sys::programDir() + "/Work"));

    // A hook, when set, replaces both the opening and the closing of the record.
    CommonData* record = OpenCommonDataHook ? OpenCommonDataHook() : ::OpenCommonData(windowLcid(), {});
    if (!record) return; // a record is already open: nothing is printed
    auto close = [this, record] {
        if (CloseCommonDataHook) CloseCommonDataHook(record);
        else ::CloseCommonData(record, {});
    };
    try {
        // The library lookup sits inside the try, so a failed lookup also closes the record before
        // rethrowing.
        GraphPrintFn* print = Stelbrin().proc<GraphPrintFn>("_GraphPrint");
        print(record, this);
    } catch (...) {
        close();
        throw; // the standard error box reports it
    }
    close();
}

// close() raises closeEvent, which only hides the window.
void TGraphForm::btn_CloseClick() { close(); }

void TGraphForm::btn_SetMainTopClick() {
    // The parent's window is preferred; otherwise the first top-level QMainWindow is used, whether
    // or not it is visible.
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    if (!main) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w)) {
                main = w;
                break;
            }
    }
    if (!main) return;
    // A minimized main window is restored before it is raised and activated.
    if (main->isMinimized()) main->showNormal();
    main->raise();
    main->activateWindow();
}

void TGraphForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centring happens once, on the first show that the program itself starts; shows coming from
    // the window system are ignored.
    if (placed_ || event->spontaneous()) return;
    placed_ = true;
    // The first show is centred on the main window, else on the screen.
    QRect around;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) around = w->frameGeometry();
    if (around.isEmpty() && screen()) around = screen()->availableGeometry();
    if (!around.isEmpty()) move(around.center() - rect().center());
}

void TGraphForm::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; it lives for the whole run.
    event->ignore();
    hide();
}

void TGraphForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only hides that the program starts, such as the one in closeEvent, reset the form; a hide
    // coming from the window system, such as minimizing, keeps the tables open.
    if (!event->spontaneous()) FormHide();
}

void TGraphForm::FormHide() {
    CloseTables();
    // UnitMode is reset so the next showing reads each slot in its own log's unit until a choice
    // is made again.
    UnitMode = 0;
    emit hiddenByUser();
}

void TGraphForm::WritePlacement() {
    // Nothing reads the placement back; it is kept as the settings file always had it.
    try {
        const std::string dir = sys::windowsDir();
        if (!sys::ensureDir(dir)) return;
        TMemIniFile ini(sys::resolveNoCase(dir + "/QUENTARO.INI"));
        // A maximized state is checked before a minimized one; any other state counts as normal.
        const int showCmd = isMaximized() ? 3 : isMinimized() ? 2 : 1;
        ini.WriteString("Window", "Graph", graph::PlacementText(showCmd, geometry()));
        ini.UpdateFile();
    } catch (...) {
        // Program end: a settings file that cannot be written is no reason to stop.
    }
}

namespace graph {

// Each field is written as four bytes, lowest first, each as two uppercase hex digits, followed by
// the low byte of the sum of all 44 bytes. For example, showCmd 1 gives "01000000" and -1 gives
// "FFFFFFFF".
std::string PlacementText(int showCmd, const QRect& normal) {
    // length, flags, showCmd, minimised position, maximised position, normal rectangle
    const std::int32_t fields[11] = {44, 0, showCmd, -1, -1, -1, -1, normal.left(), normal.top(),
                                     normal.left() + normal.width(), normal.top() + normal.height()};
    std::string text;
    unsigned sum = 0;
    char hex[3];
    for (std::int32_t field : fields) {
        const auto u = static_cast<std::uint32_t>(field);
        for (int b = 0; b < 4; ++b) {
            const unsigned byte = (u >> (8 * b)) & 0xFF;
            sum += byte;
            std::snprintf(hex, sizeof hex, "%02X", byte);
            text += hex;
        }
    }
    std::snprintf(hex, sizeof hex, "%02X", sum & 0xFF);
    return text + hex;
}

} // namespace graph
