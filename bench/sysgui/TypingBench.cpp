// A long paste into a box held to the code page: what the limiter keeps of it, and the same
// paste into a real one-line box, which is what the user waits for.
#include "platform/sys/Codepage.h"
#include "platform/sys/gui/CodePageEntry.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kBoxBytes = 400;

QString paste(int characters, bool japanese) {
    return japanese ? QString(characters, QChar(0x30A2)) : QString(characters, QLatin1Char('x'));
}

// The limiter alone, from an empty box.
void BM_FitLongPaste(benchmark::State& state) {
    const bool japanese = state.range(1) != 0;
    sys::setAnsiCodePage(japanese ? 932 : 1252);
    const QString after = paste(static_cast<int>(state.range(0)), japanese);
    for (auto _ : state) benchmark::DoNotOptimize(codepage::FitEdit(QString(), after, kBoxBytes, false));
    sys::setAnsiCodePage(0);
}
BENCHMARK(BM_FitLongPaste)
    ->ArgsProduct({{32000, 64000, 128000}, {0, 1}})
    ->ArgNames({"chars", "japanese"})
    ->Unit(benchmark::kMillisecond);

// The paste into a limited one-line box, as the user's paste reaches it; beside it (limited:0)
// the same paste into a box that only Qt's own character limit holds.
void BM_PasteIntoLimitedBox(benchmark::State& state) {
    const bool japanese = state.range(1) != 0;
    sys::setAnsiCodePage(japanese ? 932 : 1252);
    const QString text = paste(static_cast<int>(state.range(0)), japanese);
    for (auto _ : state) {
        state.PauseTiming();
        QLineEdit box;
        if (state.range(2)) codepage::LimitTyping(&box, kBoxBytes);
        else box.setMaxLength(32767); // Qt's own cut, the baseline
        box.insert(QStringLiteral("a")); // the user has typed: the box judges what follows
        state.ResumeTiming();
        box.insert(text);
        benchmark::DoNotOptimize(box.text().size());
        const int kept = codepage::StoredBytes(box.text(), false);
        if (state.range(2) && (kept > kBoxBytes || kept < kBoxBytes - 1))
            state.SkipWithError("the box did not keep what fits");
    }
    sys::setAnsiCodePage(0);
}
BENCHMARK(BM_PasteIntoLimitedBox)
    ->ArgsProduct({{128000}, {0, 1}, {0, 1}})
    ->ArgNames({"chars", "japanese", "limited"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
