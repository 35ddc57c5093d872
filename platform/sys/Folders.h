#pragma once
// Stands in for the Windows special folders.
// The Windows folder holds the machine settings file; the program folder is the top data
// folder (Log, USERCONF, Work). Both can be moved by environment variables, which the
// tests always set to temporary folders.
#include <string>

namespace sys {

// $MORVANE_WINDOWS_DIR, else $XDG_CONFIG_HOME/morvane (~/.config/morvane). No trailing '/'.
std::string windowsDir();
// $MORVANE_PROGRAM_DIR, else $XDG_DATA_HOME/morvane (~/.local/share/morvane). No trailing '/'.
std::string programDir();
// Makes a relative $MORVANE_WINDOWS_DIR or $MORVANE_PROGRAM_DIR absolute in the environment,
// against the current folder. The program calls it once as it starts: it changes its current
// folder later (the close goes into the program folder), and its folders must not move with it.
void anchorFolderVariables();
// The folder of the running executable, where read-only resources and the libraries lie.
std::string executableDir();
// Creates a folder and its parents; true when it exists afterwards.
bool ensureDir(const std::string& path);
// The process's current folder; when it has been removed, the path it had. Empty when neither
// can be told.
std::string currentFolder();
// The folder itself when it exists, else its nearest parent that does; "/" at the last.
std::string nearestExistingFolder(const std::string& path);

} // namespace sys
