#pragma once
// A log folder with dives whose profile tables are built from small profile texts: a metric
// dive (10.0 m, 12.3 m at 0:00:05, then 10.0 m to 0:06:00; 25.0 C at 0:05:00) and an
// imperial one (40 ft throughout; 77 F at 0:05:00).
#include "intake/LogTableFixture.h"
#include "support/TestBook.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/ProfileTables.h"
#include "platform/db/DateTime.h"

#include <filesystem>
#include <string>
#include <vector>

namespace graphtest {

enum class Dive { Metric, Imperial, NoProfile };

inline std::string profileText(Dive dive) {
    if (dive == Dive::Metric) {
        std::vector<int> depths = {100, 123};
        depths.resize(73, 100);
        return testsupport::MakeProfileText("M,2024,5,1,1,10,0,0,10,45,0,1,0,0,123,215,100,0,45,0,0,0,0,a1b2,20,7",
                                            depths, {250}, 3);
    }
    return testsupport::MakeProfileText("F,2024,5,1,1,10,0,0,10,45,0,1,0,0,40,70,30,0,45,0,0,0,0,a1b2,60,7",
                                        std::vector<int>(73, 40), {77}, 3);
}

class GraphDiveTest : public intaketest::LogTableTest {
protected:
    // A log row from the watch (WatchData 1) with its profile text; NoProfile leaves the
    // folder without a text, so its tables cannot be built.
    void addDive(int id, Dive dive, int diveType = 0, int diveNo = 0) {
        log.Append();
        intaketest::col(log, logcol::ID).SetAsInteger(id);
        intaketest::col(log, logcol::WatchData).SetAsInteger(1);
        intaketest::col(log, logcol::Mode).SetAsInteger(dive == Dive::Imperial ? 2 : 1);
        intaketest::col(log, logcol::DiveType).SetAsInteger(diveType);
        intaketest::col(log, logcol::DiveNo).SetAsInteger(diveNo);
        intaketest::col(log, logcol::Date).SetAsDateTime(db::EncodeDate(2024, 5, 1));
        log.Post();
        const std::string folder = DiveFolderPath(logDir, id);
        std::filesystem::create_directories(folder);
        if (dive != Dive::NoProfile) testsupport::writeFile(folder + "Quen.log", profileText(dive));
    }
    // Builds the dive's tables as the first display does.
    bool build(int id) {
        if (!log.Locate("ID", {db::TValue{std::int64_t{id}}})) return false;
        return profiletables::BuildProfileTables(DiveFolderPath(logDir, id), log);
    }
    static TDateTime at(int seconds) { return db::EncodeTime(seconds / 3600, seconds / 60 % 60, seconds % 60, 0); }
};

} // namespace graphtest
