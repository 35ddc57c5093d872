#pragma once
// A log book that brings every window up with content: a scuba dive on Nitrox at altitude with
// dive errors, its profile and an album of pictures and a movie, in a trip with an album of its
// own; a skin dive and an imperial scuba dive with profiles; a log typed in without profile; and
// six more metric dives with profiles.
#include <string>

namespace layouttest {

enum LogId { kNitroxScuba = 1, kSkinDive = 2, kImperialScuba = 3, kTypedLog = 4 };
// Further metric scuba dives with profiles, so that eight logs fill the graph window.
constexpr int kFirstMoreDive = 5;
constexpr int kLastMoreDive = 10;
constexpr int kTripId = 1;

// Builds the tables, record folders, profiles and albums in `logDir` (with trailing '/').
void MakeLayoutBook(const std::string& logDir);

// A small movie file at `path` (false when it could not be written).
bool MakeMovie(const std::string& path);

} // namespace layouttest
