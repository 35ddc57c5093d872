#pragma once
// A made-up dive profile as the profile tables hold one: a depth sample every 5 seconds from
// 0:00:00 and a water temperature every 5 minutes from 0:05:00, times as TDateTime.
#include "platform/chart/ChartTypes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace testsupport {

struct SyntheticDive {
    std::vector<double> time, depth;           // every 5 s
    std::vector<double> waterTime, water;      // every 5 min
    float maxDepth = 0, minWater = 9999, maxWater = -9999;
    TDateTime maxTime = 0;
};

// Descent, a wavy bottom phase, a slow ascent with a safety stop at 5 m, surfacing.
// `samples` depth rows; `seed` shifts the shape so that dives differ.
inline SyntheticDive makeDive(int samples, double bottomDepth, double surfaceTemp, int seed) {
    SyntheticDive d;
    const double total = samples * 5.0; // seconds
    const double descent = 150.0, stop = 180.0, ascentStart = total * 0.6;
    for (int i = 0; i < samples; ++i) {
        const double t = i * 5.0;
        const auto bottom = [&](double s) {
            return bottomDepth * (0.85 + 0.15 * std::sin((s + seed * 97.0) / 160.0));
        };
        double z;
        if (t < descent) z = bottom(descent) * t / descent;
        else if (t < ascentStart) z = bottom(t);
        else if (t < total - stop - 60)
            z = 5.0 + (bottom(ascentStart) - 5.0) *
                          (1.0 - (t - ascentStart) / (total - stop - 60 - ascentStart));
        else if (t < total - 60) z = 5.0;
        else z = 5.0 * (total - t) / 60.0;
        z = std::max(0.0, std::round(z * 10.0) / 10.0);
        d.time.push_back(t / 86400.0);
        d.depth.push_back(z);
        d.maxDepth = std::max(d.maxDepth, static_cast<float>(z));
        if (i > 0 && i % 60 == 0) { // every 5 minutes
            const double w = std::round((surfaceTemp - z * 0.08) * 10.0) / 10.0;
            d.waterTime.push_back(t / 86400.0);
            d.water.push_back(w);
            d.minWater = std::min(d.minWater, static_cast<float>(w));
            d.maxWater = std::max(d.maxWater, static_cast<float>(w));
        }
    }
    d.maxTime = d.time.back();
    return d;
}

} // namespace testsupport
