#pragma once
// The off-screen graph pictures for printed log sheets and HTML pages (the main window's
// MakeGraphPictures): one "Graph%d.bmp" per chosen log, in the log's own unit without legend,
// and one "GraphAll.bmp" of all of them in one unit with legend, 692 x 323 pixels each, into
// the work folder. The calling action empties the work folder after its dialog.
#include "platform/chart/ChartTypes.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class TMainServices;
class TMemIniFile;
namespace db {
class TTable;
}

namespace graph {

inline constexpr int kGraphPicturesRefused = -18;
// Less free space than this on the log folder's volume refuses the run.
inline constexpr std::uint64_t kGraphPicturesMinFreeBytes = 0x1400000; // 20 MiB
inline constexpr int kMaxGraphLogs = 8;
inline constexpr int kMsgNoDiskSpace = 492; // "Unable to execute due to insufficient disk space"
inline constexpr int kMsgTime = 331;        // "Time"

// What the run keeps of one log while it draws.
struct GraphData {
    int ID = 0;
    int Mode = 0;            // 1 metric, 2 imperial
    QString DateText;        // the log's date as a short date
    QString SeriesLabel;     // "DiveNo. <n>" for a scuba dive, " " for a skin dive
    double GraphMaxDepthM = 0;
    double GraphMaxWaterM = 0;
    double GraphMinWaterM = 0;
    int GraphMaxDepthF = 0;
    int GraphMaxWaterF = 0;
    int GraphMinWaterF = 0;
    TDateTime GraphMaxTime = 0;
};

// Reads a GraphData from the log table's current row.
GraphData ReadGraphData(db::TTable& logTable);

struct GraphPictureRun {
    std::vector<int> logIds;          // the selected log rows' IDs, in list order
    std::string logDir;               // the open log folder; each log's profile is in its dive folder
    db::TTable* logTable = nullptr;   // "LogNx.db"; the run locates each ID in it
    std::string workDir;              // where the pictures go
    std::string programDir;           // for the graph look's gradient rule; empty: the program folder
    const TMemIniFile* userCnf = nullptr; // the graph look
    int lcid = -1;                    // -1: the program's language
    QWidget* owner = nullptr;
    // Metres (1) or feet (2) for a mixture of units, 0 for no choice; unset: the unit choice dialog.
    std::function<int()> chooseUnit;
    // The busy bracket around the run (its end leaves "Work" as it is); null: none.
    TMainServices* services = nullptr;
    // The low-disk box (message 492, warning icon); unset: a box with the application title.
    std::function<void()> showNoSpace;
    // The dive's profile tables, built from its profile text when missing (folder with a
    // trailing '/', the log table standing on the dive); unset: the core's builder.
    std::function<bool(const std::string& folder, db::TTable& logTable)> buildProfileTables;
};

// 0 when the pictures were written; kGraphPicturesRefused for too little disk space (after
// the box) or more than eight qualifying logs (without a box). A log without its profile
// (no row, not from the watch, no tables) is skipped. Errors while drawing or writing
// (a table that cannot be read, a picture that cannot be written) throw, after the busy state
// was left; pictures already written stay.
int MakeGraphPictures(const GraphPictureRun& run);

} // namespace graph
