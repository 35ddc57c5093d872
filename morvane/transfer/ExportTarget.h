#pragma once
// Where an export may not write: the folders the log book itself lives in. An exchange folder's
// record folders have the names of the log folder's dive folders ("Qnnx0001.nxl"), so an export
// into the log folder would replace the logs' own profiles and albums; the work folder is
// emptied at every start and end, and the user configuration holds the program's settings.
// Whether a target lies in them is sys::LiesInFolders, the comparison every part shares.
#include <string>
#include <vector>

namespace exchange {

// The log book's folders: `logDir` (the open log folder), and while a common-data record is open
// its log, work and user-configuration folders.
std::vector<std::string> LogBookFolders(const std::string& logDir);

} // namespace exchange
