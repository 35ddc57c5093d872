#pragma once
// Which folders may hold a log book: one rule for the folder the user chooses in the settings
// and the folder a start is configured with.
#include <string>

// Why the log book may not live in a folder.
enum class TLogFolderRefusal {
    None,
    // The work folder (emptied at the end of every busy level), the user configuration, or a
    // folder inside either.
    ProgramFolder,
    // A dive or trip folder of a log book, open or not, or a folder inside one: the book that
    // owns it removes it, and the book inside with it, when its record is deleted.
    RecordFolder,
};

// The rule for `folder`, compared as the file system sees it (links, "..", another spelling).
// `topDir` ends in '/'. Every other folder may hold the book, one below the open log folder too.
TLogFolderRefusal RefusedLogFolder(const std::string& folder, const std::string& topDir);

// A folder given relative (typed, or stored by an earlier version) taken from `startFolder`,
// the folder the program was started in; the program changes its current folder later, and the
// book must not move with it. An absolute folder, or one with no start folder known, stays.
std::string WholeLogFolder(const std::string& folder, const std::string& startFolder);
