#pragma once
// Axis scaling of every profile chart (the main window's SetupGraphAxes): depth on the left
// axis from 0 (inverted on the chart, so depth grows downwards), water temperature on the
// right, elapsed time at the bottom. ComputeGraphAxes is the pure reckoning; ApplyGraphAxes
// puts its result on a chart. The callers pass titles as texts because the catalogue belongs
// to the main window.
#include "platform/chart/ChartTypes.h"

#include <QString>

class TChart;

namespace graph {

// Catalogue ids of the axis titles.
constexpr int kMsgMetre = 99;       // "m"
constexpr int kMsgFeet = 98;        // "ft"
constexpr int kMsgCentigrade = 329; // "Centigrade"
constexpr int kMsgFahrenheit = 330; // "Fahrenheit"

// A dive without temperature samples keeps this (or its negative) as its water extremes.
constexpr float kNoWater = 9999.0f;

struct GraphAxes {
    int kind = 0;            // tick tables, clamped to 0..2
    float depthSpan = 0;     // maxDepth x 1.05, single precision
    int depthIncrement = 0;
    int depthMaximum = 0;    // depth axis 0..depthMaximum
    int depthIntervals = 0;  // N; the temperature axis gets as many

    bool waterVisible = false;
    int waterIncrement = 0;
    double waterLow = 0;     // whole multiples of the increment
    double waterHigh = 0;
    double waterMinimum = 0; // the axis bounds: a hair outside, so the end labels are drawn
    double waterMaximum = 0;

    int timeTick = 0;        // minutes between labels
    int timeMinutes = 0;     // axis length in whole minutes, a multiple of the tick
    TDateTime timeIncrement = 0;
    TDateTime timeMaximum = 0;

    int leftTitleId = 0;     // 0: no title
    int rightTitleId = 0;
    int marginLeft = 0;      // percent of the chart's width
    int marginRight = 0;
};

// unit 1 metric, 2 imperial, anything else untitled; marginA applies beside a titled axis or
// a shown temperature axis, marginB on the right when the temperature axis is hidden.
GraphAxes ComputeGraphAxes(int kind, float maxDepth, float minWater, float maxWater,
                           TDateTime maxTime, int unit, int marginA, int marginB);

// Undoes any zoom or panning first, so that the new bounds take effect, then repaints.
// A title whose id is 0 stays empty whatever text is given.
void ApplyGraphAxes(TChart& chart, const GraphAxes& axes, const QString& leftTitle,
                    const QString& rightTitle);

// What every profile chart draws alike: the depth axis inverted (depth grows downwards), no
// grid from the temperature axis, the elapsed time along the bottom as "h:mm".
void DressProfileChart(TChart& chart);

// A margin of about `pixels` as whole percent of a chart `width` pixels wide (integer
// division, as the callers always reckoned it); 0 for a chart without width.
int MarginPercent(int pixels, int width);

} // namespace graph
