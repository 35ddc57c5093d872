// Layout and drawing of a TChart: one path for the window and for off-screen pictures.
#include "platform/chart/Chart.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

// Layout reserves room with these sizes and DrawAxes places ticks, labels and titles with the same
// ones, so changing one moves both together.
constexpr double kTick = 4.0;  // outer tick marks
constexpr double kGap = 3.0;   // between tick, labels and title
constexpr double kLegendGap = 8.0;
constexpr double kSymbolWidth = 20.0;

// Tells whether text at this angle runs horizontally. 0, 180 and -180 give true, and 90 gives
// false. The second modulo brings negative angles into 0..179.
bool titleAcross(int angle) { return ((angle % 180) + 180) % 180 == 0; }

void drawRotatedText(QPainter& p, QPointF centre, const QString& text, int angle,
                     const QFontMetricsF& fm) {
    const double w = fm.horizontalAdvance(text) + 2.0;
    const double h = fm.height();
    p.save();
    p.translate(centre);
    // Qt rotates clockwise, so the angle is negated to keep TitleAngle counter-clockwise. The text
    // box is centred on the origin, so it turns about its own centre.
    p.rotate(-angle);
    p.drawText(QRectF(-w / 2, -h / 2, w, h), Qt::AlignCenter, text);
    p.restore();
}

} // namespace

const TChart::AxisLayout& TChart::LayoutOf(const TChartAxis& axis) const {
    // The index follows the order of Axes() and axisLayout_. Any axis that is neither left_ nor
    // right_ reads the bottom entry.
    return axisLayout_[&axis == &left_ ? 0 : &axis == &right_ ? 1 : 2];
}

std::vector<TChartSeries*> TChart::LegendItems() const {
    std::vector<TChartSeries*> items;
    for (const auto& s : series_)
        if (s->Active) items.push_back(s.get());
    return items;
}

QSizeF TChart::LegendSize(const QFontMetricsF& fm) const {
    const auto items = LegendItems();
    if (!Legend.Visible || items.empty()) return {};
    double textWidth = 0;
    for (const TChartSeries* s : items) textWidth = std::max(textWidth, fm.horizontalAdvance(s->Title));
    const double row = fm.height() + 2;
    // The width is 6 padding, the symbol, a 4 gap, the widest title and 6 padding. The height is 6
    // plus one row per series, so three series at font height 14 give 6 + 3 × 16 = 54.
    return {6 + kSymbolWidth + 4 + textWidth + 6, 6 + row * static_cast<double>(items.size())};
}

void TChart::MeasureAxis(const QFontMetricsF& fm, TChartAxis& axis, AxisLayout& out) const {
    out = AxisLayout{};
    // The step is stored before the visibility test, so a hidden axis still has an increment in
    // its layout. Its extents stay 0, so Layout reserves nothing for it.
    out.step = axis.EffectiveIncrement();
    if (!axis.Visible) return;
    // The bottom axis needs one text line below the plot, while a vertical axis needs the width of
    // its widest label beside it.
    if (axis.Horizontal()) {
        out.labelExtent = fm.height();
    } else {
        for (double v : axis.LabelValues(out.step))
            out.labelExtent = std::max(out.labelExtent, fm.horizontalAdvance(axis.LabelText(v)));
    }
    if (!axis.TitleCaption.isEmpty()) {
        // The title's room across the axis is its width when the text runs perpendicular to the
        // axis, and its height otherwise. For example, the left axis at 90 degrees takes the line
        // height, while the left axis at 0 degrees takes the full caption width.
        const bool across = titleAcross(axis.TitleAngle) != axis.Horizontal();
        out.titleExtent = across ? fm.horizontalAdvance(axis.TitleCaption) : fm.height();
        // A character's width more, so that the title stands apart from the labels also where its
        // glyphs fill their whole cell, as Japanese ones do.
        out.titleGap = kGap + fm.averageCharWidth();
    }
}

// Crowded labels: take every n-th step so that labels do not overlap.
void TChart::ThinLabels(const QFontMetricsF& fm, const TChartAxis& axis, AxisLayout& out) const {
    const double range = std::fabs(axis.Maximum() - axis.Minimum());
    const double pixels = std::abs(axis.IAxisSize());
    // Runs only after Layout has set the spans. It leaves the step alone for a hidden axis, an
    // empty range, a span under one pixel or no step.
    if (!axis.Visible || !(range > 0.0) || pixels < 1.0 || !(out.step > 0.0)) return;
    // Pixels between neighbouring labels. A step of 1 over a range of 10 on 200 px gives 20 px.
    const double spacing = out.step / range * pixels;
    double need = fm.height() + 2.0;
    // Bottom labels sit side by side, so they need the widest text plus 8 px; vertical labels need
    // only a line height plus 2.
    if (axis.Horizontal()) {
        need = 0;
        for (double v : axis.LabelValues(out.step))
            need = std::max(need, fm.horizontalAdvance(axis.LabelText(v)));
        need += 8.0;
    }
    // Multiplying by a whole factor keeps every label on a multiple of the first step. Spacing 12
    // px with a need of 30 px multiplies the step by ceil(2.5) = 3.
    if (spacing < need) out.step *= std::ceil(need / spacing);
}

void TChart::Layout(const QFontMetricsF& fm, QSize size) {
    // Resetting first means that any early return leaves an empty plot rectangle, no legend and
    // zero spans, which CalcPosPoint and ThinLabels handle without dividing.
    rect_ = QRect();
    legendRect_ = QRect();
    depth3d_ = 0;
    for (TChartAxis* a : Axes()) a->SetSpan(0, 0);
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0) return;

    // Margins are percentages of the widget size; at a width of 800, MarginLeft 3 gives 24 px.
    double left = w * MarginLeft / 100.0;
    double right = w - w * MarginRight / 100.0;
    double top = h * MarginTop / 100.0;
    double bottom = h - h * MarginBottom / 100.0;

    const QSizeF legend = LegendSize(fm);
    if (!legend.isEmpty()) {
        // The legend sits at the top right inside the margins, and the plot gives up its width
        // plus kLegendGap.
        legendRect_ = QRectF(right - legend.width(), top, legend.width(), legend.height()).toRect();
        right -= legend.width() + kLegendGap;
    }

    MeasureAxis(fm, left_, axisLayout_[0]);
    MeasureAxis(fm, right_, axisLayout_[1]);
    MeasureAxis(fm, bottom_, axisLayout_[2]);
    const auto reserve = [](const TChartAxis& a, const AxisLayout& l) {
        if (!a.Visible) return 0.0;
        // The room matches what DrawAxes uses: tick, gap, labels and, with a title, the title gap
        // and the title's extent.
        return kTick + kGap + l.labelExtent + (l.titleExtent > 0 ? l.titleGap + l.titleExtent : 0.0);
    };
    left += reserve(left_, axisLayout_[0]);
    right -= reserve(right_, axisLayout_[1]);
    bottom -= reserve(bottom_, axisLayout_[2]);
    if (left_.Visible || right_.Visible) {
        // Half a line so that the label centred on the top edge is not cut off. Without a bottom
        // axis the lowest label needs the same room below.
        top += fm.height() / 2; // the top label is centred on the top edge
        if (!bottom_.Visible) bottom -= fm.height() / 2;
    }

    if (View3D) {
        // The depth is a percentage of the smaller plot side, taken off the top and right so the
        // back wall fits. A 400 by 300 area at 15 percent gives 45 px.
        const double room = std::max(0.0, std::min(right - left, bottom - top));
        depth3d_ = static_cast<int>(std::lround(room * std::clamp(Chart3DPercent, 0, 100) / 100.0));
        top += depth3d_;
        right -= depth3d_;
    }

    const int l = static_cast<int>(std::lround(left));
    const int t = static_cast<int>(std::lround(top));
    const int r = static_cast<int>(std::lround(right));
    const int b = static_cast<int>(std::lround(bottom));
    // Margins, legend and axes leave no room, so the plot stays an empty rectangle with no depth
    // and the spans stay 0.
    if (r <= l || b <= t) {
        depth3d_ = 0;
        return;
    }
    rect_ = QRect(QPoint(l, t), QPoint(r, b));
    // The vertical spans run from top to bottom pixel; Reversed then puts the larger value at the
    // top unless Inverted.
    bottom_.SetSpan(l, r);
    left_.SetSpan(t, b);
    right_.SetSpan(t, b);
    const auto axes = Axes();
    // Thinning needs the pixel spans just set, so it must come last.
    for (std::size_t i = 0; i < axes.size(); ++i) ThinLabels(fm, *axes[i], axisLayout_[i]);
}

QRectF TChart::PlotF() const {
    // QRect's right() and bottom() are the last pixel, so the float rectangle ends on the last
    // pixel column and row instead of one past them.
    return QRectF(QPointF(rect_.left(), rect_.top()), QPointF(rect_.right(), rect_.bottom()));
}

// The back wall is the plot moved right and up by the 3D depth; with no depth the two coincide.
QRectF TChart::BackWallF() const { return PlotF().translated(depth3d_, -depth3d_); }

void TChart::render(QPainter& p, QSize size) {
    // Layout runs even when nothing can be drawn, so a hidden or empty chart still reports empty
    // geometry. The metrics come from the painter's device when possible, so sizes match the
    // target's resolution.
    const bool canDraw = p.isActive() && !size.isEmpty();
    const QFontMetricsF fm = canDraw ? QFontMetricsF(font(), p.device()) : QFontMetricsF(font());
    Layout(fm, size);
    if (!canDraw) return;

    p.save();
    p.setFont(font());
    DrawPanel(p, size);
    if (!BackImage.isNull() && !BackImageInside) DrawBackImage(p, QRectF(QPointF(0, 0), size));
    if (rect_.isValid()) {
        DrawWalls(p);
        if (!BackImage.isNull() && BackImageInside) DrawBackImage(p, BackWallF());
        // OnBeforeDrawAxes runs after the walls and OnBeforeDrawSeries after the axes, so anything
        // they draw lands between those layers.
        if (OnBeforeDrawAxes) OnBeforeDrawAxes(*this);
        DrawGrids(p);
        DrawAxes(p, fm);
        if (OnBeforeDrawSeries) OnBeforeDrawSeries(*this);
        DrawSeries(p);
    }
    // The legend is drawn even when there was no room for the plot.
    DrawLegend(p, fm);
    p.restore();
    // This runs after restore, so the handler gets the painter in the caller's state and reads the
    // geometry of this render.
    if (OnAfterDraw) OnAfterDraw(*this, p);
}

void TChart::DrawPanel(QPainter& p, QSize size) const {
    p.fillRect(QRect(QPoint(0, 0), size), chart::toQColor(Color));
}

void TChart::DrawBackImage(QPainter& p, const QRectF& area) const {
    if (area.width() < 1 || area.height() < 1) return;
    p.save();
    p.setClipRect(area);
    switch (BackImageMode) {
    case pbmTile:
        p.drawTiledPixmap(area, QPixmap::fromImage(BackImage), QPointF(0, 0));
        break;
    case pbmCenter: {
        // In centre mode the picture keeps its own size and the clip trims it to the area.
        QRectF r(QPointF(0, 0), QSizeF(BackImage.size()));
        r.moveCenter(area.center());
        p.drawImage(r.topLeft(), BackImage);
        break;
    }
    case pbmStretch:
    default:
        p.drawImage(area, BackImage);
        break;
    }
    p.restore();
}

void TChart::DrawWalls(QPainter& p) const {
    const QRectF f = PlotF();
    const double d = depth3d_;
    const QPen edge(Qt::black, 1);
    // Side walls are drawn only in 3D with View3DWalls. Each is a quadrilateral from a front plot
    // edge to the same edge moved by the depth.
    if (View3D && View3DWalls) {
        const auto side = [&](const TChartWall& wall, const QPolygonF& poly) {
            if (!wall.Visible || wall.Transparent) return;
            p.setPen(edge);
            p.setBrush(chart::toQColor(wall.Color));
            p.drawPolygon(poly);
        };
        side(LeftWall, QPolygonF({f.topLeft(), f.topLeft() + QPointF(d, -d),
                                  f.bottomLeft() + QPointF(d, -d), f.bottomLeft()}));
        side(BottomWall, QPolygonF({f.bottomLeft(), f.bottomLeft() + QPointF(d, -d),
                                    f.bottomRight() + QPointF(d, -d), f.bottomRight()}));
    }
    // A hidden or transparent back wall leaves the panel or the back picture showing.
    if (!BackWall.Visible || BackWall.Transparent) return;
    const QRectF back = BackWallF();
    if (BackWall.Gradient.Visible) {
        QLinearGradient g(back.topLeft(), back.bottomLeft());
        g.setColorAt(0, chart::toQColor(BackWall.Gradient.StartColor));
        g.setColorAt(1, chart::toQColor(BackWall.Gradient.EndColor));
        p.setBrush(g);
    } else {
        p.setBrush(chart::toQColor(BackWall.Color));
    }
    p.setPen(edge);
    p.drawRect(back);
}

void TChart::DrawGrids(QPainter& p) const {
    const QRectF f = PlotF();
    const double d = depth3d_;
    for (const TChartAxis* axis : {&left_, &right_, &bottom_}) {
        if (!axis->Visible || !axis->GridVisible) continue;
        // A pen width of 0 draws one-pixel cosmetic lines whatever the painter's transform.
        p.setPen(QPen(chart::toQColor(axis->GridColor), 0, Qt::DotLine));
        for (double v : axis->LabelValues(LayoutOf(*axis).step)) {
            const double pos = axis->CalcPosValueF(v);
            if (axis->Horizontal()) {
                // Grid lines lie on the back wall, moved by the depth. In 3D a second segment
                // joins each label's front position to the back wall across the floor or the left
                // wall.
                p.drawLine(QPointF(pos + d, f.top() - d), QPointF(pos + d, f.bottom() - d));
                if (d > 0) p.drawLine(QPointF(pos, f.bottom()), QPointF(pos + d, f.bottom() - d));
            } else {
                p.drawLine(QPointF(f.left() + d, pos - d), QPointF(f.right() + d, pos - d));
                if (d > 0) p.drawLine(QPointF(f.left(), pos), QPointF(f.left() + d, pos - d));
            }
        }
    }
}

void TChart::DrawAxes(QPainter& p, const QFontMetricsF& fm) const {
    const QRectF f = PlotF();
    const double d = depth3d_;
    const double lh = fm.height();
    for (const TChartAxis* axis : {&left_, &right_, &bottom_}) {
        if (!axis->Visible) continue;
        const AxisLayout& lay = LayoutOf(*axis);
        const QColor labelColor = chart::toQColor(axis->LabelColor);
        p.setPen(QPen(chart::toQColor(axis->AxisColor), 1));
        const TChartAxis::TPosition where = axis->Position();
        // The right axis stands behind the right wall's depth.
        const double edgeX = where == TChartAxis::Left ? f.left() : f.right() + d;
        if (where == TChartAxis::Bottom) p.drawLine(f.bottomLeft(), f.bottomRight());
        else p.drawLine(QPointF(edgeX, f.top()), QPointF(edgeX, f.bottom()));

        for (double v : axis->LabelValues(lay.step)) {
            const double pos = axis->CalcPosValueF(v);
            const QString text = axis->LabelText(v);
            p.setPen(QPen(chart::toQColor(axis->AxisColor), 1));
            if (where == TChartAxis::Bottom) {
                p.drawLine(QPointF(pos, f.bottom()), QPointF(pos, f.bottom() + kTick));
                const double tw = fm.horizontalAdvance(text) + 2;
                p.setPen(labelColor);
                p.drawText(QRectF(pos - tw / 2, f.bottom() + kTick + kGap, tw, lh),
                           Qt::AlignCenter, text);
            } else if (where == TChartAxis::Left) {
                p.drawLine(QPointF(edgeX - kTick, pos), QPointF(edgeX, pos));
                p.setPen(labelColor);
                // Left labels are right-aligned in a box as wide as the widest label, ending kTick
                // + kGap left of the axis line.
                p.drawText(QRectF(edgeX - kTick - kGap - lay.labelExtent - 2, pos - lh / 2,
                                  lay.labelExtent + 2, lh),
                           Qt::AlignRight | Qt::AlignVCenter, text);
            } else {
                p.drawLine(QPointF(edgeX, pos), QPointF(edgeX + kTick, pos));
                p.setPen(labelColor);
                p.drawText(QRectF(edgeX + kTick + kGap, pos - lh / 2, lay.labelExtent + 2, lh),
                           Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }

        if (axis->TitleCaption.isEmpty()) continue;
        p.setPen(labelColor);
        // The sum repeats Layout's reserve up to the middle of the title, so the title is centred
        // in the room reserved for it.
        const double away = kTick + kGap + lay.labelExtent + lay.titleGap + lay.titleExtent / 2;
        QPointF centre;
        if (where == TChartAxis::Bottom) centre = QPointF(f.center().x(), f.bottom() + away);
        else if (where == TChartAxis::Left) centre = QPointF(edgeX - away, f.center().y());
        else centre = QPointF(edgeX + away, f.center().y());
        drawRotatedText(p, centre, axis->TitleCaption, axis->TitleAngle, fm);
    }
}

void TChart::DrawSeries(QPainter& p) const {
    p.save();
    // The clip is one pixel larger on the right and bottom so that lines on the last plot column
    // and row are kept.
    p.setClipRect(PlotF().adjusted(0, 0, 1, 1));
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& s : series_) {
        if (!s->Active) continue;
        // Every series is drawn against the bottom axis. Any VertAxis other than aRightAxis uses
        // the left axis.
        s->Draw(p, bottom_, s->VertAxis == TChartSeries::aRightAxis ? right_ : left_);
    }
    p.restore();
}

void TChart::DrawLegend(QPainter& p, const QFontMetricsF& fm) const {
    if (legendRect_.isEmpty()) return;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(chart::toQColor(Legend.Color));
    p.drawRect(legendRect_);
    const double row = fm.height() + 2;
    // Rows start 3 px below the top, which uses half of the 6 px padding that LegendSize added to
    // the height.
    double y = legendRect_.top() + 3;
    for (const TChartSeries* s : LegendItems()) {
        const QRectF symbol(legendRect_.left() + 6, y + 1, kSymbolWidth, row - 2);
        p.save();
        // save and restore keep a series' symbol drawing from leaking pen or brush into the legend
        // text.
        s->DrawLegendSymbol(p, symbol);
        p.restore();
        p.setPen(chart::toQColor(Legend.FontColor));
        p.drawText(QRectF(symbol.right() + 4, y, legendRect_.right() - symbol.right() - 4, row),
                   Qt::AlignLeft | Qt::AlignVCenter, s->Title);
        y += row;
    }
}
