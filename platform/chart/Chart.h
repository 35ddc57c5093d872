#pragma once
// TChart stands in for the Windows chart pack's chart control (TChart, and TDBChart without
// its table binding: series are filled from the tables by the caller).
//
//   TChart (a widget) owns: three axes (left, right, bottom), the series list (line and point
//   series, drawn and listed in list order), the walls, the legend and the back picture.
//
// What it promises:
//   - render(QPainter&, QSize) is the one drawing path: the widget's paint event uses it, and
//     off-screen pictures (RenderToImage) use it, so a picture is what the window shows.
//   - The geometry of the last render (ChartRect, each axis's start and end pixel and its
//     value-to-pixel mapping) stays readable afterwards, and during OnAfterDraw, so a caller
//     can draw over the chart (the time cursor).
//   - Axis bounds are fixed: only the caller, the mouse zoom and the panning change them;
//     UndoZoom returns to the bounds from before the first zoom or pan.
//   - A chart of zero size (hidden, or an empty picture) renders nothing, reports an empty
//     plot rectangle and divides by nothing.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/ChartTypes.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QFontMetricsF;

struct TChartGradient {
    bool Visible = false;
    // From the top edge to the bottom edge.
    TColor StartColor = chart::clWhite;
    TColor EndColor = chart::clWhite;
};

struct TChartWall {
    bool Visible = true;
    TColor Color = chart::clWhite;
    // A transparent wall is not filled; what lies behind it shows.
    bool Transparent = false;
    TChartGradient Gradient; // back wall only
};

// The legend lists the titles of the active series in list order, beside the plot.
struct TChartLegend {
    bool Visible = true;
    TColor Color = chart::clWhite;
    TColor FontColor = chart::clBlack;
};

enum TBackImageMode { pbmStretch, pbmTile, pbmCenter };
enum TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };

class TChart : public QWidget {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    // ---- series ----
    template <class T> T* AddSeries() {
        auto s = std::make_unique<T>();
        T* raw = s.get();
        AddSeries(std::move(s));
        return raw;
    }
    TChartSeries* AddSeries(std::unique_ptr<TChartSeries> series);
    void RemoveAllSeries();
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries* Series(int index) const;
    int SeriesIndex(const TChartSeries* series) const; // -1 when not in this chart
    // Moves the series at from to the position to (both clamped to the list).
    void MoveSeries(int from, int to);
    void ExchangeSeries(int a, int b);

    // Smallest and largest X of the active series with values drawn against the axis
    // (every series for the bottom axis); 0 when there is none.
    double MinXValue(const TChartAxis& axis) const;
    double MaxXValue(const TChartAxis& axis) const;

    // ---- axes ----
    TChartAxis& LeftAxis() { return left_; }
    TChartAxis& RightAxis() { return right_; }
    TChartAxis& BottomAxis() { return bottom_; }
    const TChartAxis& LeftAxis() const { return left_; }
    const TChartAxis& RightAxis() const { return right_; }
    const TChartAxis& BottomAxis() const { return bottom_; }

    // ---- look ----
    TColor Color = chart::clBtnFace; // the panel around the plot
    TChartWall LeftWall{true, chart::rgb(255, 255, 128), false, {}};
    TChartWall BottomWall{true, chart::clWhite, false, {}};
    TChartWall BackWall;
    bool View3DWalls = true;
    TChartLegend Legend;
    bool View3D = false;
    int Chart3DPercent = 15;
    // Percent of the chart's width (left, right) and height (top, bottom).
    int MarginLeft = 3;
    int MarginRight = 3;
    int MarginTop = 4;
    int MarginBottom = 4;

    // The back picture; inside the axes area it fills the back wall, else the whole panel.
    QImage BackImage;
    TBackImageMode BackImageMode = pbmStretch;
    bool BackImageInside = false;

    // ---- zoom and panning ----
    // Left button dragged right and down zooms into the rectangle, dragged up or left undoes
    // the zoom; the right button pans.
    bool AllowZoom = true;
    TPanningMode AllowPanning = pmBoth;
    void UndoZoom();
    bool Zoomed() const { return zoomed_; }

    // ---- drawing ----
    std::function<void(TChart&)> OnBeforeDrawAxes;
    std::function<void(TChart&)> OnBeforeDrawSeries;
    std::function<void(TChart&, QPainter&)> OnAfterDraw;

    using QWidget::render;
    void render(QPainter& painter, QSize size);
    // An opaque picture of the given size on white; a null image for an empty size.
    QImage RenderToImage(QSize size);
    void Invalidate() { update(); }

    // Geometry of the last render.
    QRect ChartRect() const { return rect_; }
    QRect LegendRect() const { return legendRect_; }
    int Depth3D() const { return depth3d_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Per axis, in the order left, right, bottom.
    struct AxisLayout {
        double step = 0.0;      // label increment after thinning out crowded labels
        double labelExtent = 0; // widest label (vertical axes) or label height (bottom)
        double titleExtent = 0; // room the title takes across the axis
        double titleGap = 0;    // between the labels and the title
    };

    std::array<TChartAxis*, 3> Axes() { return {&left_, &right_, &bottom_}; }
    void Layout(const QFontMetricsF& fm, QSize size);
    void MeasureAxis(const QFontMetricsF& fm, TChartAxis& axis, AxisLayout& out) const;
    void ThinLabels(const QFontMetricsF& fm, const TChartAxis& axis, AxisLayout& out) const;
    std::vector<TChartSeries*> LegendItems() const;
    QSizeF LegendSize(const QFontMetricsF& fm) const;

    void DrawPanel(QPainter& p, QSize size) const;
    void DrawWalls(QPainter& p) const;
    void DrawBackImage(QPainter& p, const QRectF& area) const;
    void DrawGrids(QPainter& p) const;
    void DrawAxes(QPainter& p, const QFontMetricsF& fm) const;
    void DrawSeries(QPainter& p) const;
    void DrawLegend(QPainter& p, const QFontMetricsF& fm) const;
    QRectF PlotF() const;
    QRectF BackWallF() const;
    const AxisLayout& LayoutOf(const TChartAxis& axis) const;

    void BeginZoomOrPan();
    void ZoomTo(QRect area);
    void PanBy(QPoint from, QPoint to);

    TChartAxis left_{TChartAxis::Left};
    TChartAxis right_{TChartAxis::Right};
    TChartAxis bottom_{TChartAxis::Bottom};
    std::vector<std::unique_ptr<TChartSeries>> series_;

    QRect rect_;
    QRect legendRect_;
    int depth3d_ = 0;
    std::array<AxisLayout, 3> axisLayout_{};

    bool zoomed_ = false;
    std::array<std::pair<double, double>, 3> savedBounds_{};
    enum class Drag { None, Zoom, Pan } drag_ = Drag::None;
    QPoint dragStart_;
    QPoint dragNow_;
};
