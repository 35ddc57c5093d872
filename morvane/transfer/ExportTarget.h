#pragma once
// Where an export may not write: the folders the log book itself lives in. An exchange folder's
// record folders have the names of the log folder's dive folders ("Qnnx0001.nxl"), so an export
// into the log folder would replace the logs' own profiles and albums; the work folder is
// emptied at every start and end, and the user configuration holds the program's settings.
// Folders are compared as the file system sees them, so a link to one of them, a link on the
// way or another spelling of its path ("..", a trailing '/') is the same folder.
#include <string>
#include <vector>

namespace exchange {

// The log book's folders: `logDir` (the open log folder), and while a common-data record is open
// its log, work and user-configuration folders.
std::vector<std::string> LogBookFolders(const std::string& logDir);

// True when `target` is one of `folders` or lies anywhere inside one of them. A folder with a
// name that merely begins like one of them ("Log2" beside "Log") is outside.
bool LiesInFolders(const std::string& target, const std::vector<std::string>& folders);

} // namespace exchange
