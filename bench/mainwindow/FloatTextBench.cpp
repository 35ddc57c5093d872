// The list's text of a float cell ("%.15g" in the C locale), which every float column of every
// filled row writes: the list's own formatter beside the standard calls that write the same
// text, over values as the list holds them (a few fraction digits: depths, temperatures,
// pressures) and over values of full precision (computed ones such as 1/3). Each iteration
// formats the 4096 values of its set once.
#include "morvane/mainwindow/LogListRules.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kValues = 4096;

std::vector<double> listValues() {
    std::mt19937_64 random(7);
    std::vector<double> values;
    for (int i = 0; i < kValues; ++i) {
        const double whole = static_cast<double>(random() % 100000);
        values.push_back(i % 4 == 0 ? whole / 10.0 - 20.0 : whole / 100.0);
    }
    return values;
}

std::vector<double> fullValues() {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> spread(-50.0, 1000.0);
    std::vector<double> values;
    for (int i = 0; i < kValues; ++i) values.push_back(spread(random));
    return values;
}

const std::vector<double>& valuesOf(int set) {
    static const std::vector<double> list = listValues(), full = fullValues();
    return set == 0 ? list : full;
}

template <class Format> void run(benchmark::State& state, Format format) {
    const std::vector<double>& values = valuesOf(static_cast<int>(state.range(0)));
    state.SetLabel(state.range(0) == 0 ? "list values" : "full precision");
    char out[64];
    for (auto _ : state) {
        for (const double v : values) {
            char* const end = format(v, out);
            benchmark::DoNotOptimize(end);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_ListFormatter(benchmark::State& state) { run(state, [](double v, char* out) { return loglist::FormatGeneral15(v, out); }); }

void BM_ToCharsGeneral15(benchmark::State& state) {
    run(state, [](double v, char* out) { return std::to_chars(out, out + 32, v, std::chars_format::general, 15).ptr; });
}

void BM_Snprintf(benchmark::State& state) {
    run(state, [](double v, char* out) { return out + std::snprintf(out, 32, "%.15g", v); });
}

} // namespace

BENCHMARK(BM_ListFormatter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToCharsGeneral15)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snprintf)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
