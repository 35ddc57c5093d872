// Albums as the export reads and writes them.
// - BM_AlbumRead/N: a log's album of N items read item by item, by place and then by name, as
//   the export reads it (TExportCopies::OutsideAlbumBytes, which only reads); it must grow
//   linearly with N (the complexity report, "BigO").
// - BM_AlbumExportStep/N: the album step of an export: the album read and the exported album
//   written aside, its files queued; linear too.
// - BM_ExportLog200 against BM_CopyWithSync200: the whole export of one log with 200 pictures
//   into a new exchange folder, against copying the same files, each synced, into a new folder
//   of the same kind; the export may take at most 1.3 times the copy ("x_copy" in the export's
//   counters, from the same run).
// - BM_ExportLog200NoJournalSync: the same export with the journal's sync per created file
//   turned off; (with - without) / with is the journal's share of an export, at most 10%.
// Each export is one iteration (an old export of many pictures takes long): run the program
// several times, or with --benchmark_repetitions, for a spread. Each export times the wall
// clock and the process's processor time.
#include "morvane/core/FieldTables.h"
#include "morvane/transfer/ExportCopy.h"
#include "morvane/transfer/ExportLogs.h"
#include "platform/db/DateTime.h"
#include "platform/db/Table.h"
#include "platform/sys/Codepage.h"
#include "bench/support/Clocks.h"
#include "support/TestBook.h"

#if __has_include("morvane/transfer/ExportJournalTesting.h")
#include "morvane/transfer/ExportJournalTesting.h"
#define HAVE_JOURNAL_SEAM 1
#endif

#include "bench/support/ScratchRoot.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string& root() { return benchroot::Root("morvane-album-bench"); }
std::string freshFolder(const std::string& name) { return benchroot::FreshFolder(name); }

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A log book with log 5, whose album names `items` pictures of `bytes` bytes each in a folder
// of the user's own, as an album of an older installation or one written by hand does (the
// album editor keeps to 50).
struct SourceBook {
    std::string logDir;
    std::vector<std::string> pictures;

    SourceBook(int items, size_t bytes) {
        logDir = freshFolder("Source-" + std::to_string(items));
        testsupport::MakeLogBook(logDir, std::vector<testsupport::DiveRow>{});
        db::TTable log;
        log.SetDatabaseName(logDir);
        log.SetTableName("LogNx.db");
        log.Open();
        log.Append();
        log.FieldByName(LogFieldTable[logcol::ID].name).SetAsInteger(5);
        log.FieldByName(LogFieldTable[logcol::Mode].name).SetAsInteger(1);
        log.FieldByName(LogFieldTable[logcol::DiveCount].name).SetAsInteger(1);
        log.FieldByName(LogFieldTable[logcol::Date].name).SetAsDateTime(db::EncodeDate(2024, 5, 5));
        log.FieldByName(LogFieldTable[logcol::Location].name).SetAsString("Reef");
        log.Post();
        log.Close();

        const std::string own = freshFolder("Pictures-" + std::to_string(items));
        const std::string record = logDir + "Qnnx0005.nxl/";
        fs::create_directories(record);
        std::string list = "[List]\r\nCount=" + std::to_string(items) + "\r\n";
        std::string sections;
        for (int i = 1; i <= items; ++i) {
            const std::string path = own + "IMG_" + std::to_string(1000 + i) + ".JPG";
            std::string content(bytes, static_cast<char>('a' + i % 26));
            writeBytes(path, content);
            pictures.push_back(path);
            list += std::to_string(i) + "=" + path + "\r\n";
            sections += "\r\n[" + path + "]\r\nKind=1\r\nComment=Reef picture " + std::to_string(i) + "\r\n";
        }
        writeBytes(record + "quen.alb", list + sections);
    }
};

void setUp() {
    root();
    sys::setAnsiCodePage(1252);
}

void BM_AlbumRead(benchmark::State& state) {
    setUp();
    const int items = static_cast<int>(state.range(0));
    const SourceBook book(items, 16);
    exchange::TExportCopies copies;
    copies.LogDir = book.logDir;
    for (auto _ : state) benchmark::DoNotOptimize(copies.OutsideAlbumBytes(5, 1));
    state.SetComplexityN(items);
}
BENCHMARK(BM_AlbumRead)->Arg(50)->Arg(200)->Arg(800)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_AlbumExportStep(benchmark::State& state) {
    setUp();
    const int items = static_cast<int>(state.range(0));
    const SourceBook book(items, 16);
    for (auto _ : state) {
        state.PauseTiming();
        exchange::TExportCopies copies;
        copies.LogDir = book.logDir;
        copies.TargetFolder = freshFolder("Step");
        copies.ResetRun();
        state.ResumeTiming();
        if (copies.ExportAlbum(5, 1, 1) != 0) state.SkipWithError("album not exported");
        state.PauseTiming();
        copies.RestoreReplacedAlbums();
        copies.DropMadeFolders();
        copies.EndRolledBackRun(true);
        state.ResumeTiming();
    }
    state.SetComplexityN(items);
}
BENCHMARK(BM_AlbumExportStep)->Arg(50)->Arg(200)->Arg(800)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

constexpr int kPictures = 200;
constexpr size_t kPictureBytes = 100 * 1024;

const SourceBook& exportBook() {
    static const SourceBook book(kPictures, kPictureBytes);
    return book;
}

// The copy the export is weighed against, in seconds: the same files into a new record folder
// of a new folder, each written and synced.
benchclock::Stretch copyWithSync(const std::vector<std::string>& pictures) {
    const std::string target = freshFolder("Copy") + "Qnnx0001.nxl/";
    fs::create_directories(target);
    std::vector<char> buf(1 << 16);
    const benchclock::Watch watch;
    int n = 0;
    for (const std::string& source : pictures) {
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        const std::string name = target + "pic" + std::to_string(++n) + ".jpg";
        const int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (ssize_t got; (got = ::read(in, buf.data(), buf.size())) > 0;)
            if (::write(out, buf.data(), static_cast<size_t>(got)) != got) throw std::runtime_error("copy");
        ::fsync(out);
        ::close(out);
        ::close(in);
    }
    return watch.Elapsed();
}

benchclock::Stretch exportLog() {
    const SourceBook& book = exportBook();
    const std::string target = freshFolder("Exchange");
    db::TTable log, trip;
    log.SetDatabaseName(book.logDir);
    log.SetTableName("LogNx.db");
    trip.SetDatabaseName(book.logDir);
    trip.SetTableName("DiaNx.db");
    log.Open();
    trip.Open();
    exchange::TExchangeExport exp(log, &trip, book.logDir);
    exp.TargetFolder = target;
    exp.LogItems = {{5, true, true}};
    const benchclock::Watch watch;
    const int result = exp.WriteLogExport(true, true);
    const benchclock::Stretch took = watch.Elapsed();
    if (result != 0 || !fs::exists(target + "Qnnx0001.nxl/pic0200.jpg")) throw std::runtime_error("export failed");
    return took;
}

void BM_CopyWithSync200(benchmark::State& state) {
    setUp();
    const SourceBook& book = exportBook();
    benchclock::Sum sum;
    for (auto _ : state) {
        const benchclock::Stretch s = copyWithSync(book.pictures);
        sum.Add(s);
        state.SetIterationTime(s.wall);
    }
    state.counters["cpu_ms"] = sum.cpu * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CopyWithSync200)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void exportAgainstCopy(benchmark::State& state) {
    setUp();
    const SourceBook& book = exportBook();
    benchclock::Sum ours, copy;
    for (auto _ : state) {
        const benchclock::Stretch s = exportLog();
        ours.Add(s);
        state.SetIterationTime(s.wall);
        copy.Add(copyWithSync(book.pictures));
    }
    state.counters["x_copy"] = ours.wall / copy.wall;
    state.counters["cpu_ms"] = ours.cpu * 1e3 / static_cast<double>(state.iterations());
}

void BM_ExportLog200(benchmark::State& state) { exportAgainstCopy(state); }
BENCHMARK(BM_ExportLog200)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef HAVE_JOURNAL_SEAM
void BM_ExportLog200NoJournalSync(benchmark::State& state) {
    exchange::detail::SetJournalSync(false);
    exportAgainstCopy(state);
    exchange::detail::SetJournalSync(true);
}
BENCHMARK(BM_ExportLog200NoJournalSync)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
