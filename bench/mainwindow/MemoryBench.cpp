// Peak memory of the program with a log book open: the real main window started on a book of
// 1000, 5000 or 9999 logs with 500 trips, run until it is idle with the whole list filled,
// beside the same start on an empty book. Each start is a process of its own, so that each
// peak (the kernel's high-water mark of resident memory) is its own; the counter
// "bytes_per_log" is the peak above the empty book's, per log. Not timed.
#include "bench/support/BenchBook.h"
#include "morvane/mainwindow/MainUnit.h"
#include "morvane/mainwindow/ProgramEntry.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int kTrips = 500;
std::string gRoot;

std::string home(int logs) { return gRoot + "/" + std::to_string(logs); }

long peakKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// In the child: the program's start on the book, until idle; prints the peak in KiB.
int runChild(int argc, char** argv) {
    const std::string folder = argv[2];
    ::setenv("MORVANE_WINDOWS_DIR", (folder + "/windows").c_str(), 1);
    ::setenv("MORVANE_PROGRAM_DIR", (folder + "/program").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MorvaneApplication app(argc, argv);
    msgbox::setHandler([](const msgbox::Request&) { return msgbox::IDOK; });
    int rows = -1;
    {
        entry::TProgram program;
        if (!program.Start()) return 1;
        program.Main()->show();
        pump::runIdleUntilDone();
        if (program.Main()->BufferedCount != program.Main()->LogList->RowCount()) return 1;
        rows = program.Main()->LogList->RowCount();
        std::printf("%d %ld\n", rows, peakKib());
    }
    return 0;
}

// Starts this program as a child on the book of `logs` logs; its peak in KiB, or -1.
long childPeak(int logs) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string out = home(logs) + "/peak.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string folder = home(logs);
    char arg0[] = "bench_memory", arg1[] = "--child";
    char* args[] = {arg0, arg1, folder.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream in(out);
    int rows = -1;
    long kib = -1;
    in >> rows >> kib;
    return rows == logs ? kib : -1;
}

// Makes the book once and warms it with a first start (the settings files are written then).
long peakOf(int logs) {
    static std::map<int, long> peaks;
    auto it = peaks.find(logs);
    if (it != peaks.end()) return it->second;
    fs::create_directories(home(logs) + "/windows");
    fs::create_directories(home(logs) + "/program/help");
    benchbook::Make(home(logs) + "/program/Log", logs, logs > 0 ? kTrips : 0);
    childPeak(logs);
    return peaks[logs] = childPeak(logs);
}

void BM_PeakMemoryWithTheBookOpen(benchmark::State& state) {
    const int logs = static_cast<int>(state.range(0));
    long peak = -1, empty = -1;
    for (auto _ : state) {
        empty = peakOf(0);
        peak = peakOf(logs);
    }
    if (peak < 0 || empty < 0) {
        state.SkipWithError("a start failed");
        return;
    }
    state.counters["peak_mib"] = static_cast<double>(peak) / 1024.0;
    state.counters["empty_mib"] = static_cast<double>(empty) / 1024.0;
    state.counters["bytes_per_log"] = logs > 0 ? static_cast<double>(peak - empty) * 1024.0 / logs : 0.0;
}
BENCHMARK(BM_PeakMemoryWithTheBookOpen)->Arg(1000)->Arg(5000)->Arg(9999)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return runChild(argc, argv);
    gRoot = (fs::temp_directory_path() / ("morvane-memory-" + std::to_string(::getpid()))).string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(gRoot, ec);
    return 0;
}
