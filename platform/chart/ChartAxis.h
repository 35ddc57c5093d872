#pragma once
// One axis of a TChart; stands in for the chart pack's axis object (TChartAxis).
// Bounds are always fixed: the axis never rescales itself from the data. It maps values to
// pixels over the span the chart gave it at its last render, and labels every multiple of
// its increment between its bounds, numbers or times of day ("h:mm"). A zero span or an empty
// range maps every value to the start and never divides by zero.
#include "platform/chart/ChartTypes.h"

#include <QString>
#include <vector>

class TChartAxis {
public:
    enum TPosition { Left, Right, Bottom };

    explicit TChartAxis(TPosition position)
        : TitleAngle(position == Bottom ? 0 : position == Left ? 90 : 270), position_(position) {}

    TPosition Position() const { return position_; }
    bool Horizontal() const { return position_ == Bottom; }

    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    // Either order is accepted; the drawing and the mapping use the smaller as the start.
    void SetMinimum(double v) { minimum_ = v; }
    void SetMaximum(double v) { maximum_ = v; }
    void SetMinMax(double lo, double hi) { minimum_ = lo; maximum_ = hi; }

    // Distance between labels; 0 or less lets the axis choose one.
    double Increment = 0.0;
    bool Visible = true;
    // Vertical axes only: the minimum at the top (depth grows downwards).
    bool Inverted = false;

    QString TitleCaption;
    // Degrees counter-clockwise: 0 horizontal, 90 reading upwards, 270 reading downwards.
    int TitleAngle;

    TColor LabelColor = chart::clBlack;
    TColor AxisColor = chart::clBlack;
    bool GridVisible = true;
    TColor GridColor = chart::clGray;

    // Labels as times of day of TDateTime values, in DateTimeFormat ("h:mm").
    bool DateTime = false;
    QString DateTimeFormat = QStringLiteral("h:mm");

    // Geometry of the last render: first and last pixel along the axis (left and right edge
    // of the plot for the bottom axis, top and bottom edge for the vertical ones).
    int IStartPos() const { return start_; }
    int IEndPos() const { return end_; }
    int IAxisSize() const { return end_ - start_; }

    // Pixel of a value, and the value at a pixel.
    int CalcPosValue(double value) const;
    double CalcPosValueF(double value) const;
    double CalcPosPoint(int pixel) const;

    // The increment in use, and the label values and texts it gives.
    double EffectiveIncrement() const;
    std::vector<double> LabelValues(double increment) const;
    std::vector<double> LabelValues() const { return LabelValues(EffectiveIncrement()); }
    QString LabelText(double value) const;

    void SetSpan(int start, int end) { start_ = start; end_ = end; }

private:
    bool Reversed() const; // the larger value at the start pixel

    TPosition position_;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    int start_ = 0;
    int end_ = 0;
};

namespace chart {
// A TDateTime's time of day in a format of h, hh, n, nn, m, mm (minutes), s, ss and literals.
QString formatTime(TDateTime value, const QString& format);
// A number with at most three decimals and no trailing zeros.
QString formatNumber(double value);
} // namespace chart
