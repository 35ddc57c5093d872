#pragma once
// The log editor's pick lists from the item-list files of the user-configuration folder:
// locations and their dive sites ("POINT.LST" and each location's content file), user items and
// their entries ("USERDEF.LST", the items' content files and the common entries "USERCOMN.LST"),
// and the divers ("DIVER.LST"). The files come from the user's folder and are read as outside
// data: a content file is only ever a bare name inside that folder.
#include <optional>
#include <string>
#include <vector>

namespace logedit {

inline constexpr const char* kPointListFile = "POINT.LST";
inline constexpr const char* kUserDefListFile = "USERDEF.LST";
inline constexpr const char* kUserCommonListFile = "USERCOMN.LST";
inline constexpr const char* kCommonItemName = "[Common]";

// The lines of a list file in `dir` (any letter case), as UTF-8; nullopt when it is missing or
// cannot be read.
std::optional<std::vector<std::string>> ReadListLines(const std::string& dir, const std::string& name);

// The text before a line's last comma (a line without one gives an empty text), and after it
// (a line without one gives the whole line).
std::string BeforeLastComma(const std::string& line);
std::string AfterLastComma(const std::string& line);

// The location pick list: per line of "POINT.LST", the text before its last comma, in file order.
std::vector<std::string> LocationNames(const std::string& uconfDir);
// The user-item pick list: per line of "USERDEF.LST", the name before its last comma, trimmed;
// a first item "[Common]" (exactly so) is left out.
std::vector<std::string> UserItemNames(const std::string& uconfDir);

// The position of `text` in `items`, compared without regard to case; -1 when none.
int FindItemNoCase(const std::vector<std::string>& items, const std::string& text);

// The dive sites of the location `text` chosen from `locations`: the sites of its content file
// without the file's header line; empty for a location not in the list or without a content file.
std::vector<std::string> PointListFor(const std::string& uconfDir, const std::vector<std::string>& locations,
                                      const std::string& text);

// The entries offered for the user item `text` chosen from `items`: the item's content file
// without its header line, then the common entries of "USERCOMN.LST" without its header line.
std::vector<std::string> UserEntryListFor(const std::string& uconfDir, const std::vector<std::string>& items,
                                          const std::string& text);

} // namespace logedit
