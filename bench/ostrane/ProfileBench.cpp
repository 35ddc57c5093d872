// A day-long dive: decoding its 17,280 depth and 288 temperature samples (with gaps and repeat
// words) and writing its profile text.
#include "ostrane/Ostrane.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Low byte first; any bits above the sixteenth are dropped.
void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// The loop counts 24 * 60 * 12 = 17,280 sample slots. One temperature word is written every 60
// slots while fewer than 288 have passed. Depth climbs by 7 and wraps at 400 (0, 7, ..., 399, 6,
// ...), and 0xFFFF ends the data.
std::string dayOfSamples() {
    std::string s;
    unsigned depth = 0;
    for (int i = 0; i < 24 * 60 * 12;) {
        if (i % 60 == 0 && i / 60 < 24 * 12) put16(s, 0x2000 | ((250 - i / 600) & 0xFFF));
        // A gap skips six slots with no depth word, so when a gap jumps over a multiple of 60,
        // that slot's temperature word is not written.
        if (i % 97 == 50) {  // a short gap, then a repeat word
            put16(s, 0x8000);
            put16(s, 0x8000);
            put16(s, 0x1000 | 4);
            i += 6;
            continue;
        }
        depth = (depth + 7) % 400;
        put16(s, depth);
        ++i;
    }
    put16(s, 0xFFFF);
    return s;
}

// A metric scuba dive on 2024-06-11; the times are left at 0.
std::string logHeader(const std::string& sampleName) {
    // Thirty zero bytes, then the year as two little-endian bytes followed by the month and the
    // day, then the sample file's name with its closing NUL.
    std::string h(30, '\0');
    h[0] = 0x20;
    h[4] = static_cast<char>(2024 & 0xFF);
    h[5] = static_cast<char>(2024 >> 8);
    h[6] = 6;
    h[7] = 11;
    return h + sampleName + std::string(1, '\0');
}

void BM_LoadProfileDay(benchmark::State& state) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the XXXXXX in place, which is why it is handed the string's own buffer.
    std::string folder = (fs::temp_directory_path() / "ostrane-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::ofstream(folder + "/LOG.SCB", std::ios::binary) << logHeader("DAY.PRF");
    std::ofstream(folder + "/DAY.PRF", std::ios::binary) << dayOfSamples();
    const std::string log = folder + "/LOG.SCB";
    for (auto _ : state) {
        ProfileInfo info{};
        char tmp[OSTRANE_MAX_PATH];
        // Each iteration reads both files from disk again, so the timing includes the file reads
        // as well as the decoding.
        int r = LoadProfile(log.c_str(), &info, tmp);
        if (r != 1) {
            state.SkipWithError("the reader failed");
            break;
        }
        benchmark::DoNotOptimize(info);
    }
    // Runs after a failed read as well, since that path only breaks out of the loop.
    fs::remove_all(folder);
}
BENCHMARK(BM_LoadProfileDay)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
