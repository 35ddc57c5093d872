#pragma once
// The print-item list of the log and trip print: which page blocks, in which order, for the
// contents the user ticked and the layout chosen; the layout choice offered for each tick
// combination; and the record folders, album counts and profile tests both rest on.
// Free of widgets, so the dialog only moves its boxes into a PrintChoice.
#include "common/LoGrAl.h"
#include "common/OutputRecords.h"

#include <string>
#include <vector>

// The kinds of page block the report form places (PrintItemCode).
enum PrintItemCode : int {
    piPageHeader = 1, // never in the list: every page begins with it
    piLogTitle = 2,
    piScubaSheet = 3,
    piSkinSheet = 4,
    piLogGraph = 5,
    piAllGraph = 6,
    piLogAlbumRow = 7,
    piTripTitle = 8,
    piTripSheet = 9,
    piTripAlbumRow = 10,
};

// The item array's size: 8 logs with 17 album rows each need 160.
constexpr int kMaxPrintItems = 170;
constexpr int kMaxPrintLogs = 8;
constexpr int kAlbumRowPictures = 3;

// What the three boxes of the print dialog say.
struct PrintChoice {
    bool log = false;
    bool graph = false;
    bool album = false;
};

// The layout panels shown for a box combination: the chosen one with its default code and,
// where two arrangements exist, the alternative.
struct LayoutOffer {
    int chosen = LoGrAl::None;
    int alternative = LoGrAl::None;
};
// recordCount 1 means one log or a trip; anything else several logs.
LayoutOffer OfferLayouts(const PrintChoice& choice, int recordCount);

// True for the layouts that print a graph with every log.
bool HasGraphPerLog(int layout);

// The record folder "Qnnx%04d.nxl" (a log) or "Qnnx%04d.nxt" (a trip) in the log folder, found
// in any letter case; no trailing '/'.
std::string RecordFolder(const std::string& logFolder, int id, bool trip);
// The album file "quen.alb" of that folder, found in any letter case.
std::string AlbumFilePath(const std::string& logFolder, int id, bool trip);
// The album's List Count; 0 or less for a missing or unreadable album.
int AlbumCount(const std::string& logFolder, int id, bool trip);
// True for a log received from the watch whose folder holds its profile text "QUEN.LOG".
bool HasProfile(const std::string& logFolder, const LogStruct& log);

// Rows of three album pictures for a count of entries; none for a count of 0 or less.
int AlbumRows(int count);

// The records BuildPrintItems reads; album counts and profile files come from the log folder.
struct PrintSource {
    const LogStruct* logs = nullptr;
    int logCount = 0;
    const TravelStruct* trip = nullptr; // set for a trip print
    std::string logFolder;
};

// The print-item list, at most kMaxPrintItems long (appending stops when it is full).
std::vector<int> BuildPrintItems(const PrintSource& source, const PrintChoice& choice, int layout);
