#pragma once
// The series of a TChart; stand in for the chart pack's line series (TLineSeries) and point
// series (TPointSeries). A series holds its (x, y) values in memory; the caller fills them
// (for example from a dive's depth or water table). X runs along the bottom axis, y along the
// left or the right axis. Only active series are drawn, listed in the legend and counted for
// the smallest and largest X.
#include "platform/chart/ChartTypes.h"

#include <QPointF>
#include <QString>
#include <vector>

class QPainter;
class QRectF;
class TChartAxis;

class TChartSeries {
public:
    enum TVertAxis { aLeftAxis, aRightAxis };

    virtual ~TChartSeries() = default;

    QString Title;
    TColor Color = chart::clBlack;
    bool Active = true;
    TVertAxis VertAxis = aLeftAxis;

    int Count() const { return static_cast<int>(x_.size()); }
    double XValue(int i) const { return x_[static_cast<std::size_t>(i)]; }
    double YValue(int i) const { return y_[static_cast<std::size_t>(i)]; }
    const std::vector<double>& XValues() const { return x_; }
    const std::vector<double>& YValues() const { return y_; }

    void Clear();
    void AddXY(double x, double y);
    // Replaces the values; extra values of the longer array are dropped.
    void SetXY(std::vector<double> x, std::vector<double> y);
    void SetPoints(const std::vector<QPointF>& points);

    // 0 for a series without values.
    double MinXValue() const;
    double MaxXValue() const;

    // Draws the values with the given axes into the plot area.
    virtual void Draw(QPainter& p, const TChartAxis& horiz, const TChartAxis& vert) const = 0;
    // Draws the legend symbol into r.
    virtual void DrawLegendSymbol(QPainter& p, const QRectF& r) const = 0;

protected:
    std::vector<QPointF> Positions(const TChartAxis& horiz, const TChartAxis& vert) const;

private:
    std::vector<double> x_;
    std::vector<double> y_;
};

class TLineSeries : public TChartSeries {
public:
    // Pen width in pixels; drawn within 1 to kMaxPenWidth.
    int LinePenWidth = 1;
    static constexpr int kMaxPenWidth = 32;

    void Draw(QPainter& p, const TChartAxis& horiz, const TChartAxis& vert) const override;
    void DrawLegendSymbol(QPainter& p, const QRectF& r) const override;
};

class TPointSeries : public TChartSeries {
public:
    enum TPointerStyle { psCircle, psDiamond };

    TPointerStyle Style = psCircle;
    // Half width and half height of a marker, as the chart pack counts them: 2 x 2 spans
    // five pixels each way.
    int HorizSize = 4;
    int VertSize = 4;
    TColor PenColor = chart::clBlack;

    void Draw(QPainter& p, const TChartAxis& horiz, const TChartAxis& vert) const override;
    void DrawLegendSymbol(QPainter& p, const QRectF& r) const override;

private:
    void DrawMarker(QPainter& p, QPointF c, double hw, double hh) const;
};
