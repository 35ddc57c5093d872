// The codec converts every line of every 8-bit file the program reads or writes.
#include "platform/sys/Codepage.h"

#include <benchmark/benchmark.h>

// The line repeats one fragment 20 times, mixing multi-byte text with ASCII digits and
// punctuation; the bytes-processed figure counts input bytes per call, so throughput is given in
// source bytes.
static void BM_ToAnsiJapanese(benchmark::State& state) {
    std::string line;
    for (int i = 0; i < 20; ++i) line += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E, 12.5 ";
    for (auto _ : state) benchmark::DoNotOptimize(sys::toAnsi(line, 932));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_ToAnsiJapanese);

// Each call converts the same line of single-byte text and ASCII with code page 1252 in the other
// direction; throughput is again measured in input bytes.
static void BM_FromAnsiWestern(benchmark::State& state) {
    std::string line;
    for (int i = 0; i < 20; ++i) line += "Caf\xE9 12.5\xB0, ";
    for (auto _ : state) benchmark::DoNotOptimize(sys::fromAnsi(line, 1252));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_FromAnsiWestern);

// The input is 200 bytes with none above 0x7F; no bytes-processed figure is set, so only the time
// per call is reported.
static void BM_AsciiFastPath(benchmark::State& state) {
    std::string line(200, 'a');
    for (auto _ : state) benchmark::DoNotOptimize(sys::toAnsi(line, 932));
}
BENCHMARK(BM_AsciiFastPath);

BENCHMARK_MAIN();
