/*
 * Keeps a series' values in two parallel vectors that every setter leaves the same length, and
 * draws them through two axes. Each subclass's Draw first asks Positions for pixel points.
 * Positions drops any pair with a non-finite x or y, so a gap in the data leaves no point, and the
 * drawn points need not line up with value indexes. TLineSeries then strokes the points as one
 * line, and TPointSeries draws a marker at each.
 */
#include "platform/chart/ChartSeries.h"

#include "platform/chart/ChartAxis.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

void TChartSeries::Clear() {
    x_.clear();
    y_.clear();
}

void TChartSeries::AddXY(double x, double y) {
    x_.push_back(x);
    y_.push_back(y);
}

void TChartSeries::SetXY(std::vector<double> x, std::vector<double> y) {
    // The shorter input sets the count: 5 x values and 3 y values keep the first 3 pairs.
    const std::size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    x_ = std::move(x);
    y_ = std::move(y);
}

void TChartSeries::SetPoints(const std::vector<QPointF>& points) {
    x_.resize(points.size());
    y_.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        x_[i] = points[i].x();
        y_[i] = points[i].y();
    }
}

double TChartSeries::MinXValue() const {
    return x_.empty() ? 0.0 : *std::min_element(x_.begin(), x_.end());
}

double TChartSeries::MaxXValue() const {
    return x_.empty() ? 0.0 : *std::max_element(x_.begin(), x_.end());
}

std::vector<QPointF> TChartSeries::Positions(const TChartAxis& horiz, const TChartAxis& vert) const {
    std::vector<QPointF> pts;
    pts.reserve(x_.size());
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) continue;
        pts.emplace_back(horiz.CalcPosValueF(x_[i]), vert.CalcPosValueF(y_[i]));
    }
    return pts;
}

void TLineSeries::Draw(QPainter& p, const TChartAxis& horiz, const TChartAxis& vert) const {
    const std::vector<QPointF> pts = Positions(horiz, vert);
    if (pts.empty()) return;
    QPen pen(chart::toQColor(Color), std::clamp(LinePenWidth, 1, kMaxPenWidth));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A polyline needs two points, so a lone point is drawn as a dot of the pen's width.
    if (pts.size() == 1) p.drawPoint(pts.front());
    else p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

void TLineSeries::DrawLegendSymbol(QPainter& p, const QRectF& r) const {
    // The legend line is held to at most 4 pixels, however wide LinePenWidth is.
    p.setPen(QPen(chart::toQColor(Color), std::clamp(LinePenWidth, 1, 4)));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

void TPointSeries::DrawMarker(QPainter& p, QPointF c, double hw, double hh) const {
    if (Style == psDiamond) {
        const QPointF d[4] = {{c.x(), c.y() - hh}, {c.x() + hw, c.y()}, {c.x(), c.y() + hh},
                              {c.x() - hw, c.y()}};
        p.drawPolygon(d, 4);
    } else {
        // Every style other than psDiamond is drawn as an ellipse with radii hw and hh.
        p.drawEllipse(c, hw, hh);
    }
}

void TPointSeries::Draw(QPainter& p, const TChartAxis& horiz, const TChartAxis& vert) const {
    const std::vector<QPointF> pts = Positions(horiz, vert);
    if (pts.empty()) return;
    p.setPen(QPen(chart::toQColor(PenColor), 1));
    p.setBrush(chart::toQColor(Color));
    const double hw = std::clamp(HorizSize, 1, 64);
    const double hh = std::clamp(VertSize, 1, 64);
    for (const QPointF& c : pts) DrawMarker(p, c, hw, hh);
}

void TPointSeries::DrawLegendSymbol(QPainter& p, const QRectF& r) const {
    p.setPen(QPen(chart::toQColor(PenColor), 1));
    p.setBrush(chart::toQColor(Color));
    // The legend marker ignores HorizSize and VertSize. A 16 x 10 rect gives min(10, 16) / 2 - 1 =
    // 4, and the size never drops below 2.
    const double h = std::max(2.0, std::min(r.height(), r.width()) / 2.0 - 1.0);
    DrawMarker(p, r.center(), h, h);
}
