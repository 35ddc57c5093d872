#pragma once
// Whether a folder is, or lies inside, another: the one comparison of folders for every part of
// the system that keeps a folder away from the program's own (the export's target, the log
// folder the user chooses, the start's configured log folder). Folders are compared as the file
// system sees them, so a link to one of them, a link on the way or another spelling of its path
// ("..", a trailing '/') is the same folder.
#include <string>
#include <vector>

namespace sys {

// True when `target` is one of `folders` or lies anywhere inside one of them. A folder with a
// name that merely begins like one of them ("Log2" beside "Log") is outside. Folders that do
// not exist are none of them.
bool LiesInFolders(const std::string& target, const std::vector<std::string>& folders);

// True when `a` and `b` are the same existing folder, however each is spelled.
bool IsSameFolder(const std::string& a, const std::string& b);

} // namespace sys
