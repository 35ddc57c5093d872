#pragma once
// Values to hold the list's float text against printf's "%.15g": the edges of its formatter's
// roads and of "%g"'s two notations, and many seeded random values of every kind the list may
// meet (short decimals as typed, computed values of full precision, subnormals, any bits).
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace testsupport {

inline std::vector<double> FloatSamples(std::uint64_t seed, int randomCount) {
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 25.3, 0.1, 0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0,
                                  1e-4, 1.5e-4, 9.99999e-5, 1e-5, 123456789012345.0, 1e14, 1e15, 1e16,
                                  999999999999999.0, 9999999999999999.0, 0.000123456789012345,
                                  1234567890123456789.0, 5e-324, 2.2250738585072014e-308,
                                  2.2250738585072009e-308, 4.9406564584124654e-320,
                                  1.7976931348623157e308, -273.15, 3.14159265358979, 100.0, 1e21,
                                  9.999999999999999e14, 9.9999999999999995e14, 9.999999999999995e-5,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // The edges of the short road: where "%g" turns to an exponent, fifteen digits, six
    // fraction digits, and the neighbours of each.
    for (const double edge : {1e-4, 1e-5, 1e-6, 1.2e-5, 0.00012, 0.000123, 0.0001234567, 1e15, 1e15 - 1, 1e14 + 0.5,
                              999999999999999.9, 99999999999999.99, 0.123456, 0.1234567, 1234567.123456,
                              123456789.123456, 0.5, 2.5, 1e-4 * 3, 4503599627370496.0, 9007199254740993.0,
                              9.999999999999999e14, 999999999999999.5, 9.9999999999999995e-5}) {
        for (const double v : {edge, -edge, std::nextafter(edge, 0.0), std::nextafter(edge, 2 * edge)}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    std::mt19937_64 random(seed);
    // Depths and temperatures as typed, short decimals of every size, values of full precision
    // as the list's computed columns hold them, subnormals and any bit pattern.
    for (int i = 0; i < randomCount / 10; ++i)
        values.push_back(static_cast<double>(random() % 100000) / 100.0 - 50.0);
    constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    for (int i = 0; i < randomCount; ++i) {
        const int k = static_cast<int>(random() % 8);
        const std::int64_t digits = static_cast<std::int64_t>(random() % 1'000'000'000'000'000ULL) >>
                                    static_cast<int>(random() % 50);
        const double v = static_cast<double>(digits) / kPowers[k];
        values.push_back(random() % 2 ? -v : v);
    }
    std::uniform_real_distribution<double> depth(-50.0, 1000.0), unit(0.0, 1.0);
    for (int i = 0; i < randomCount; ++i) {
        values.push_back(depth(random));
        // Any size, from far below 1e-4 to far above 1e15.
        values.push_back(std::ldexp(unit(random), static_cast<int>(random() % 140) - 70));
    }
    for (int i = 0; i < randomCount / 10; ++i) {
        const std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        // A subnormal: no exponent bits.
        const std::uint64_t subnormal = bits & 0x800F'FFFF'FFFF'FFFFULL;
        std::memcpy(&v, &subnormal, sizeof v);
        values.push_back(v);
    }
    return values;
}

} // namespace testsupport
