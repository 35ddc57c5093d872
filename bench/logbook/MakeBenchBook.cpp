// Writes a log book for measuring the real program: make_bench_book LOGFOLDER LOGS [TRIPS].
// The folder must not hold a log book yet.
#include "bench/support/BenchBook.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LOGFOLDER LOGS [TRIPS]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int logs = std::atoi(argv[2]);
    const int trips = argc > 3 ? std::atoi(argv[3]) : 500;
    if (logs < 0 || logs > 9999 || trips < 0 || trips > 9999) {
        std::fprintf(stderr, "LOGS and TRIPS must lie between 0 and 9999\n");
        return 2;
    }
    std::error_code ec;
    if (std::filesystem::exists(folder + "/LogNx.db", ec)) {
        std::fprintf(stderr, "%s already holds a log book\n", folder.c_str());
        return 1;
    }
    benchbook::Make(folder, logs, trips);
    return 0;
}
