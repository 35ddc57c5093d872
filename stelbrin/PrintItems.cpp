/*
 * Builds the ordered list of page-block codes for a log or trip print, along with the lookups that
 * list depends on. OfferLayouts maps the ticked boxes and the record count to layout codes, and
 * HasGraphPerLog sorts those codes into layouts with a graph per log and layouts without.
 * BuildPrintItems covers the trip first and then each log, appending titles, sheets, graphs and
 * album rows through an ItemList that drops anything past kMaxPrintItems. Whether a record has
 * album pictures or a profile is read from its folder on disk, which RecordFolder finds in any
 * letter case.
 */
#include "stelbrin/PrintItems.h"

#include "pellivar/Pellivar.h"
#include "platform/sys/FileNames.h"

#include <cstdio>
#include <filesystem>

namespace {

// The id is zero-padded to four digits, so log 42 gives "Qnnx0042.nxl" and trip 42 gives
// "Qnnx0042.nxt".
std::string folderName(int id, bool trip) {
    char name[32];
    std::snprintf(name, sizeof name, trip ? "Qnnx%04d.nxt" : "Qnnx%04d.nxl", id);
    return name;
}

// Once kMaxPrintItems codes are held, further adds are dropped without notice, so an overlong
// print loses its last blocks instead of growing the list.
class ItemList {
public:
    void add(int code) {
        if (items_.size() < static_cast<size_t>(kMaxPrintItems)) items_.push_back(code);
    }
    void addRows(int code, int count) {
        for (int i = AlbumRows(count); i > 0; --i) add(code);
    }
    // Moves the codes out, so only the first call returns them.
    std::vector<int> take() { return std::move(items_); }

private:
    std::vector<int> items_;
};

} // namespace

LayoutOffer OfferLayouts(const PrintChoice& c, int recordCount) {
    using namespace LoGrAl;
    const bool single = recordCount == 1;
    // Every combination that ticks both graph and album offers an alternative order; the other
    // combinations return None as the alternative.
    if (c.log && c.graph && c.album) return single ? LayoutOffer{LoGrAl::LoGrAl, LoAlGr} : LayoutOffer{MLoGrAl, MLoAlGr2};
    if (c.log && c.graph) return single ? LayoutOffer{LoGr, None} : LayoutOffer{MLoGr, MLoGr2};
    if (c.log && c.album) return {single ? LoAl : MLoAl, None};
    if (c.log) return {single ? Lo : MLo, None};
    if (c.graph && c.album) return single ? LayoutOffer{GrAl, AlGr} : LayoutOffer{MGrAl, MAlGr2};
    if (c.graph) return {single ? Gr : MGr, None};
    if (c.album) return {single ? Al : MAl, None};
    // With no box ticked, both codes stay None.
    return {};
}

// Every other code gives false, including LoAlGr, AlGr, the multi-record codes ending in 2, the
// layouts without a graph, and None.
bool HasGraphPerLog(int layout) {
    using namespace LoGrAl;
    switch (layout) {
    case LoGrAl::LoGrAl: case LoAlGr: case LoGr: case GrAl: case Gr:
    case MLoGrAl: case MLoGr: case MGrAl: case MGr:
        return true;
    default:
        return false;
    }
}

std::string RecordFolder(const std::string& logFolder, int id, bool trip) {
    std::string base = logFolder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string name = folderName(id, trip);
    // If no folder of that name exists in any case, the constructed path is returned anyway.
    if (auto found = sys::findNoCase(base, name)) return *found;
    return base + "/" + name;
}

std::string AlbumFilePath(const std::string& logFolder, int id, bool trip) {
    const std::string folder = RecordFolder(logFolder, id, trip);
    if (auto found = sys::findNoCase(folder, "quen.alb")) return *found;
    return folder + "/quen.alb";
}

int AlbumCount(const std::string& logFolder, int id, bool trip) {
    const std::string file = AlbumFilePath(logFolder, id, trip);
    std::error_code ec;
    // The error_code form does not throw, so a missing or unreachable album simply counts 0 and is
    // never read.
    if (!std::filesystem::is_regular_file(file, ec)) return 0;
    return get_album_prof_int(id, "List", "Count", 10, file.c_str());
}

bool HasProfile(const std::string& logFolder, const LogStruct& log) {
    // Only WatchData exactly 1 counts; any other value means no profile, whatever files the folder
    // holds.
    if (log.WatchData != 1) return false;
    return sys::findNoCase(RecordFolder(logFolder, log.ID, false), "QUEN.LOG").has_value();
}

// Rounds up by adding two before dividing: 7 pictures give (7+2)/3 = 3 rows, and 6 give 2.
int AlbumRows(int count) { return count > 0 ? (count + kAlbumRowPictures - 1) / kAlbumRowPictures : 0; }

std::vector<int> BuildPrintItems(const PrintSource& source, const PrintChoice& choice, int layout) {
    ItemList list;
    // The trip's blocks come before every log's blocks.
    if (source.trip) {
        list.add(piTripTitle);
        if (choice.log) list.add(piTripSheet);
        if (choice.album) list.addRows(piTripAlbumRow, AlbumCount(source.logFolder, source.trip->ID, true));
    }
    const bool graphPerLog = choice.graph && HasGraphPerLog(layout);
    // A null logs pointer skips the loop even when logCount is positive.
    for (int i = 0; source.logs && i < source.logCount; ++i) {
        const LogStruct& log = source.logs[i];
        list.add(piLogTitle);
        if (choice.log) list.add(log.DiveType == 1 ? piSkinSheet : piScubaSheet);
        const bool graph = graphPerLog && HasProfile(source.logFolder, log);
        const int rows = choice.album ? AlbumCount(source.logFolder, log.ID, false) : 0;
        // Only LoAlGr places a log's album rows before its graph; every other layout puts the
        // graph first.
        if (layout == LoGrAl::LoAlGr) {
            list.addRows(piLogAlbumRow, rows);
            if (graph) list.add(piLogGraph);
        } else {
            if (graph) list.add(piLogGraph);
            list.addRows(piLogAlbumRow, rows);
        }
    }
    // A layout without a graph per log gets one combined graph after all the logs.
    if (choice.graph && !HasGraphPerLog(layout) && layout != LoGrAl::LoAlGr) list.add(piAllGraph);
    return list.take();
}
