/*
 * Implements a chart widget that owns its series, reports the value range an axis spans, and turns
 * mouse drags into zoom and pan on its axes. Series are held as unique_ptr in drawing order, and
 * the raw pointers handed out stay valid until the series is removed. The first zoom or pan saves
 * every axis's bounds and UndoZoom restores them, so any number of zooms and pans return to the
 * view before the first one. Painting and off-screen images both go through render.
 */
#include "platform/chart/Chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
// A drag shorter than this is a click, not a zoom.
constexpr int kMinZoomDrag = 4;
} // namespace

TChart::TChart(QWidget* parent) : QWidget(parent) {}

TChart::~TChart() = default;

TChartSeries* TChart::AddSeries(std::unique_ptr<TChartSeries> series) {
    series_.push_back(std::move(series));
    // The chart owns the series, so RemoveAllSeries invalidates the pointer returned here.
    return series_.back().get();
}

void TChart::RemoveAllSeries() { series_.clear(); }

TChartSeries* TChart::Series(int index) const {
    if (index < 0 || index >= SeriesCount()) return nullptr;
    return series_[static_cast<std::size_t>(index)].get();
}

int TChart::SeriesIndex(const TChartSeries* series) const {
    for (int i = 0; i < SeriesCount(); ++i)
        if (series_[static_cast<std::size_t>(i)].get() == series) return i;
    return -1;
}

void TChart::MoveSeries(int from, int to) {
    if (series_.empty() || from < 0 || from >= SeriesCount()) return;
    to = std::clamp(to, 0, SeriesCount() - 1);
    auto moved = std::move(series_[static_cast<std::size_t>(from)]);
    series_.erase(series_.begin() + from);
    // The insert index counts after the erase, so with four series, moving from 0 to 3 puts the
    // first series last.
    series_.insert(series_.begin() + to, std::move(moved));
}

void TChart::ExchangeSeries(int a, int b) {
    if (a < 0 || b < 0 || a >= SeriesCount() || b >= SeriesCount()) return;
    std::swap(series_[static_cast<std::size_t>(a)], series_[static_cast<std::size_t>(b)]);
}

double TChart::MinXValue(const TChartAxis& axis) const {
    bool any = false;
    double v = 0.0;
    for (const auto& s : series_) {
        if (!s->Active || s->Count() == 0) continue;
        // A vertical axis counts only its own series: right-axis series for right_ and all others
        // for any other vertical axis. A horizontal axis counts every series.
        if (!axis.Horizontal() && (s->VertAxis == TChartSeries::aRightAxis) != (&axis == &right_))
            continue;
        v = any ? std::min(v, s->MinXValue()) : s->MinXValue();
        any = true;
    }
    // With no series counted, the result is 0.
    return v;
}

double TChart::MaxXValue(const TChartAxis& axis) const {
    bool any = false;
    double v = 0.0;
    for (const auto& s : series_) {
        if (!s->Active || s->Count() == 0) continue;
        if (!axis.Horizontal() && (s->VertAxis == TChartSeries::aRightAxis) != (&axis == &right_))
            continue;
        v = any ? std::max(v, s->MaxXValue()) : s->MaxXValue();
        any = true;
    }
    return v;
}

QImage TChart::RenderToImage(QSize size) {
    if (size.isEmpty()) {
        QPainter idle;
        render(idle, size); // resets the geometry; draws nothing
        return QImage();
    }
    QImage image(size, QImage::Format_RGB32);
    // RGB32 pixels start undefined, so the image is filled white before drawing.
    image.fill(Qt::white);
    QPainter p(&image);
    render(p, size);
    return image;
}

void TChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    render(p, size());
    if (drag_ == Drag::Zoom) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(dragStart_, dragNow_).normalized());
    }
}

// ---- zoom and panning ----

void TChart::BeginZoomOrPan() {
    if (zoomed_) return;
    const auto axes = Axes();
    for (std::size_t i = 0; i < axes.size(); ++i)
        savedBounds_[i] = {axes[i]->Minimum(), axes[i]->Maximum()};
    zoomed_ = true;
}

void TChart::UndoZoom() {
    if (!zoomed_) return;
    const auto axes = Axes();
    for (std::size_t i = 0; i < axes.size(); ++i)
        axes[i]->SetMinMax(savedBounds_[i].first, savedBounds_[i].second);
    zoomed_ = false;
    update();
}

void TChart::ZoomTo(QRect area) {
    BeginZoomOrPan();
    for (TChartAxis* axis : Axes()) {
        const bool h = axis->Horizontal();
        const double a = axis->CalcPosPoint(h ? area.left() : area.top());
        const double b = axis->CalcPosPoint(h ? area.right() : area.bottom());
        // CalcPosPoint turns a pixel into an axis value; ordering the pair keeps the minimum first
        // whichever way the pixels map.
        axis->SetMinMax(std::min(a, b), std::max(a, b));
    }
    update();
}

void TChart::PanBy(QPoint from, QPoint to) {
    BeginZoomOrPan();
    for (TChartAxis* axis : Axes()) {
        const bool h = axis->Horizontal();
        if (h && AllowPanning == pmVertical) continue;
        if (!h && AllowPanning == pmHorizontal) continue;
        // The value at the start minus the value at the end: dragging right shifts a horizontal
        // axis's range to lower values, so the data follows the mouse.
        const double delta = h ? axis->CalcPosPoint(from.x()) - axis->CalcPosPoint(to.x())
                               : axis->CalcPosPoint(from.y()) - axis->CalcPosPoint(to.y());
        axis->SetMinMax(axis->Minimum() + delta, axis->Maximum() + delta);
    }
    update();
}

void TChart::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    drag_ = Drag::None;
    // A press outside rect_, with another button, or in a mode not allowed leaves no drag.
    if (!rect_.contains(pos)) return;
    if (event->button() == Qt::LeftButton && AllowZoom) drag_ = Drag::Zoom;
    else if (event->button() == Qt::RightButton && AllowPanning != pmNone) drag_ = Drag::Pan;
    dragStart_ = dragNow_ = pos;
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (drag_ == Drag::Pan) {
        if (AllowPanning == pmNone) { drag_ = Drag::None; return; }
        // dragNow_ holds the last handled position, so each move pans only by the step since the
        // previous move.
        PanBy(dragNow_, pos);
    } else if (drag_ == Drag::Zoom) {
        update();
    }
    dragNow_ = pos;
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (drag_ == Drag::Zoom && AllowZoom) {
        const QPoint d = pos - dragStart_;
        // Zoom needs at least 4 pixels right and down, and 4 pixels left or up undoes the zoom. So
        // (10, -10) undoes, and (10, 2) just repaints to clear the rectangle.
        if (d.x() >= kMinZoomDrag && d.y() >= kMinZoomDrag)
            ZoomTo(QRect(dragStart_, pos).intersected(rect_));
        else if (d.x() <= -kMinZoomDrag || d.y() <= -kMinZoomDrag)
            UndoZoom();
        else
            update();
    }
    drag_ = Drag::None;
}
