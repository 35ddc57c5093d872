#pragma once
// "DIVER.LST" in USERCONF: the diver names of the fixed-data editor, one a line with CR LF, no
// header, in the ANSI code page, at most 1000 names. No widgets, so it is tested on its own.
#include <string>
#include <vector>

namespace diverlist {

inline constexpr const char* FileName = "DIVER.LST";
inline constexpr int MaxNames = 1000;

// Reads the names (UTF-8) of dir's "DIVER.LST" in any letter case. A missing file gives no
// names and 0; else 0, listfile::OpenFailed or listfile::ReadFailed. A line longer than one
// read arrives as several names; reading stops at MaxNames.
int Read(const std::string& dir, std::vector<std::string>& names);

// Replaces the file with the first MaxNames names. 0, listfile::CreateFailed or WriteFailed.
int Write(const std::string& dir, const std::vector<std::string>& names);

} // namespace diverlist
