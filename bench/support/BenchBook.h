/*
 * Writes a whole log book from nothing but arithmetic on each ID, so the same arguments give the
 * same book on every run. FillLog and FillTrip set every column of one row from its ID. Make hands
 * them to MakeTestBook, with FillLog wrapped so that each log also gets its dive folder. Make then
 * opens the finished book through a TLogBook whose pauses and prompts are stubbed out, and has it
 * write its backup.
 */
#pragma once
// A log book such as a diver who has used the watch for years keeps: every field of every log
// filled with plausible values, most logs in one of the trips, a dive folder with its profile
// text for every log from the watch, some with an album, and the text backup written, so that
// opening it makes no backup of its own. The benchmarks and the start-up measurement use it.
#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/core/LogBook.h"
#include "platform/db/DateTime.h"
#include "platform/db/Table.h"
#include "platform/sys/Folders.h"
#include "support/QuietMainServices.h"
#include "support/TestBook.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <type_traits>

namespace benchbook {

namespace detail {

// Wraps n around count; count must be the array's real length and n must not be negative.
inline const char* pick(const char* const* names, int count, int n) { return names[n % count]; }

// id % 7 is tested first, so 91 gets an empty memo even though 91 % 13 == 0. For 26: 8 lines from
// kLines[1] onward, cut to 400 characters; for 5: 3 lines, kLines[0] to kLines[2].
inline std::string memoOf(int id) {
    // Most memos are a line or two; some are empty, a few fill the field.
    static const char* kLines[] = {"Calm sea, good visibility. ", "Turtle at the drop-off. ",
                                   "Strong current on the way back. ", "Buddy's first night dive. ",
                                   "Safety stop in the blue with a school of jacks. "};
    if (id % 7 == 0) return {};
    std::string memo;
    const int lines = id % 13 == 0 ? 8 : 1 + id % 3;
    for (int i = 0; i < lines; ++i) memo += kLines[(id + i) % 5];
    return memo.substr(0, 400);
}

// Binary mode keeps each "\r\n" as written.
inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Any message the book asks for comes back as its bare number.
class Quiet : public testsupport::QuietMainServices {
public:
    std::string Message(int id) const override { return std::to_string(id); }
};

} // namespace detail

// The kind of dive depends only on the ID: 10, 20, ... are skin dives, 1, 11, 21, ... are Nitrox,
// and 3, 43, 83, ... are highland dives.
inline void FillLog(db::TTable& t, int id, int logs, int trips) {
    static const char* kLocations[] = {"Okinawa", "Kerama", "Izu", "Palau", "Cebu", "Bali", "Sipadan", "Red Sea",
                                       "Great Barrier Reef", "Maldives", "Yap", "Truk Lagoon"};
    static const char* kPoints[] = {"Blue Corner", "Manta Scramble", "Coral Garden", "Blue Hole", "The Wall",
                                    "Shark Point", "Turtle Rock", "Japanese Garden", "Drift Alley", "Cathedral"};
    static const char* kServices[] = {"Reef Divers", "Blue Water", "Deep Blue Club", "Ocean Pro"};
    static const char* kNames[] = {"K. Tanaka", "M. Suzuki", "A. Smith", "L. Garcia", "Y. Sato", "P. Muller"};
    static const char* kWeather[] = {"Sunny", "Cloudy", "Rain", "Fine"};
    const bool skin = id % 10 == 0;
    const bool nitrox = !skin && id % 5 == 1;
    const bool highland = id % 40 == 3;
    // With 1000 logs and 500 trips the span is 2, so log 7 lands in trip (6 / 2) % 500 + 1 = 4.
    // Logs 4, 9, 14, ... stay outside every trip. Fewer logs than trips gives a span of 0, which
    // is taken as 1.
    const int tripSpan = logs / (trips > 0 ? trips : 1);
    const int trip = trips > 0 && id % 5 != 4 ? (id - 1) / (tripSpan > 0 ? tripSpan : 1) % trips + 1 : 0;
    // Picks the setter from the value's type at compile time: string literals decay to const char*
    // and go to SetAsString, doubles to SetAsFloat, and everything else (ints) to SetAsInteger.
    auto set = [&t](int column, auto value) {
        db::TField f = t.Fields(column);
        if constexpr (std::is_same_v<decltype(value), const char*> || std::is_same_v<decltype(value), std::string>)
            f.SetAsString(value);
        else if constexpr (std::is_same_v<decltype(value), double>)
            f.SetAsFloat(value);
        else
            f.SetAsInteger(value);
    };
    // Stores only a time of day.
    auto time = [&t](int column, int h, int m, int s) { t.Fields(column).SetAsDateTime(db::EncodeTime(h, m, s, 0)); };
    set(logcol::ID, id);
    set(logcol::WatchID, 0x12345 + id % 3);
    set(logcol::WatchData, id % 25 == 0 ? 0 : 1);
    set(logcol::Mode, id % 17 == 0 ? 2 : 1);
    set(logcol::TravelID, trip);
    set(logcol::DiveNo, id);
    set(logcol::DiveType, skin ? 1 : 0);
    // Three IDs share each day; ID 0 to 2 fall on the first one.
    t.Fields(logcol::Date).SetAsDateTime(db::EncodeDate(1998, 1, 1) + id / 3);
    set(logcol::TodayNO, 1 + id % 3);
    set(logcol::Diver, "Taro Yamada");
    set(logcol::Location, detail::pick(kLocations, 12, id / 7));
    set(logcol::Point, detail::pick(kPoints, 10, id));
    set(logcol::DiveServ, detail::pick(kServices, 4, id / 11));
    set(logcol::Guide, detail::pick(kNames, 6, id / 3));
    set(logcol::Buddy, detail::pick(kNames, 6, id + 2));
    // Each time is built from id modulo 60, 50 or 40, so minutes and seconds stay in range; entry
    // hours run from 9 to 16.
    time(logcol::RestTime, 1, id % 60, 0);
    time(logcol::EntryTime, 9 + id % 8, id % 60, id % 50);
    time(logcol::SurfTime, 10 + id % 8, (id + 7) % 60, id % 40);
    time(logcol::DiveTime, 0, 30 + id % 30, id % 60);
    set(logcol::AveDepth, 8.0 + id % 12 * 0.5);
    set(logcol::MaxDepth, 12.0 + id % 25 * 0.7);
    // Skin dives leave the stop, tank, pressure and consumption columns unset.
    if (!skin) {
        set(logcol::StopDepth, 5.0);
        set(logcol::StopTime, 3);
        set(logcol::TankCapa, 10.0);
        set(logcol::StartPres, 200.0);
        set(logcol::EndPres, 50.0 + id % 30);
        set(logcol::Consum, 14.5 + id % 9 * 0.5);
    }
    set(logcol::DiveCount, skin ? 5 + id % 9 : 0);
    set(logcol::Weather, detail::pick(kWeather, 4, id));
    set(logcol::Temp, 24.0 + id % 8);
    set(logcol::AveWater, 22.0 + id % 7 * 0.5);
    set(logcol::MinWater, 21.0 + id % 7 * 0.5);
    set(logcol::ClarityH, 15.0 + id % 20);
    set(logcol::ClarityV, 10.0 + id % 15);
    set(logcol::Style1, id % 3 ? "Boat" : "Beach");
    set(logcol::Style2, "Sea");
    set(logcol::SeaCond, id % 4 ? "Calm" : "Current");
    set(logcol::Suit, id % 2 ? "Wet suit 5mm" : "Dry suit");
    // Inner, Material and the second item are set only on some IDs, so some rows keep those fields
    // empty.
    if (id % 3 == 0) set(logcol::Inner, "Hood");
    set(logcol::Weight, 4.0 + id % 5);
    set(logcol::TankMat, id % 2 ? "Aluminium" : "Steel");
    if (id % 4 == 0) set(logcol::Material, "Camera");
    set(logcol::UArt1, "Computer");
    set(logcol::UArtCont1, "Nx watch");
    if (id % 2 == 0) {
        set(logcol::UArt2, "Fins");
        set(logcol::UArtCont2, "Open heel");
    }
    const std::string memo = detail::memoOf(id);
    if (!memo.empty()) set(logcol::Memo, memo);
    set(logcol::Attr, 1);
    set(logcol::Reserve, 0);
    // A zero time.
    time(logcol::Decompression, 0, 0, 0);
    if (nitrox) {
        set(logcol::O2Percent, 32);
        set(logcol::O2ATA, 1.4);
    }
    set(logcol::Nx, nitrox ? 1 : 0);
    set(logcol::HighlandDive, highland ? 1 : 0);
    // The altitude column is set only on highland dives.
    if (highland) set(logcol::Alt, 2);
    time(logcol::GraphMaxTime, 1, 0, 0);
    set(logcol::GraphMaxDepthM, 40.0);
    set(logcol::GraphMaxWaterM, 30.0);
    set(logcol::GraphMinWaterM, 15.0);
    set(logcol::GraphMaxDepthF, 130);
    set(logcol::GraphMaxWaterF, 86);
    set(logcol::GraphMinWaterF, 59);
}

// Trip starts lie 7 days apart from the base date, and each trip ends five days after its start.
inline void FillTrip(db::TTable& t, int id) {
    static const char* kPlaces[] = {"Okinawa", "Palau", "Bali", "Red Sea", "Maldives", "Cebu"};
    t.Fields(tripcol::ID).SetAsInteger(id);
    t.Fields(tripcol::Title).SetAsString(std::string("Trip to ") + detail::pick(kPlaces, 6, id) + " " + std::to_string(id));
    t.Fields(tripcol::Start).SetAsDateTime(db::EncodeDate(1998, 1, 1) + id * 7);
    t.Fields(tripcol::End).SetAsDateTime(db::EncodeDate(1998, 1, 1) + id * 7 + 5);
    t.Fields(tripcol::UArt1).SetAsString("Airline");
    t.Fields(tripcol::UArtCont1).SetAsString("Blue Sky Air");
    t.Fields(tripcol::UArt2).SetAsString("Hotel");
    t.Fields(tripcol::UArtCont2).SetAsString("Seaside Inn");
    t.Fields(tripcol::Memo).SetAsString("Group tour with the club, " + std::to_string(id % 9 + 3) + " members.");
}

// Makes the log book in `logDir`: `logs` logs (IDs 1 to logs), `trips` trips, their folders and
// the text backup.
inline void Make(const std::string& logDir, int logs, int trips) {
    // Logs from the watch have their folder with the profile text; one in ten has an album.
    const std::string profile = std::string(1500, '0') + "\r\n";
    // Logs 25, 50, ... carry WatchData 0 and get no dive folder. Logs 3, 13, 23, ... also get a
    // two-entry album.
    const auto log = [&](db::TTable& t, int id) {
        FillLog(t, id, logs, trips);
        if (id % 25 == 0) return;
        const std::string folder = DiveFolderPath(logDir, id);
        sys::ensureDir(folder);
        detail::writeText(folder + "Quen.log", profile);
        if (id % 10 == 3) detail::writeText(folder + "Quen.alb", "[List]\r\nCount=2\r\n");
    };
    testsupport::MakeTestBook(logDir, logs, log, trips, FillTrip);
    // The book is opened with its file pause set to zero, the folder setting accepted without
    // being written, and each text box answered with 1. The folder is set before the backup is
    // asked for.
    detail::Quiet services;
    TLogBook book(services);
    book.FilePause = std::chrono::milliseconds(0);
    book.WriteLogDirSetting = [](const std::string&) { return true; };
    book.ShowTextBox = [](const std::string&, unsigned) { return 1; };
    book.SetLogFolder(logDir);
    book.BackupLogBook(logbook::kBackupProgramEnd);
}

} // namespace benchbook
