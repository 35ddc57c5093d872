#pragma once
// Which folder a start opens the log book in: the machine settings' "Nx Log Dir", else the
// top folder's "Log/", kept out of the folders the book may not live in by the same rule as
// the settings dialog's OK.
// A configured folder that cannot be had gives way to "Log/", and is kept to go back into the
// settings when the session ends (a drive not mounted for now). A configured folder the rule
// refuses gives way to "Log/" too, and is not kept: it never becomes a place for the book.
// The start works it out twice: first only to read the book's tables ahead while the window
// is built, looking for folders without making any, then for real, making them.
#include "morvane/core/LogFolderRule.h"
#include "platform/db/ReadAhead.h"

#include <functional>
#include <string>
#include <vector>

struct TLogFolderChoice {
    bool ok = false;     // false: neither folder can be had
    std::string folder;  // the folder the log book opens in
    std::string wanted;  // the folder tried first, for the error when neither can be had
    std::string kept;    // the configured folder to write back at the end, or ""
    // Why the configured folder was not used, when the rule refused it.
    TLogFolderRefusal refusal = TLogFolderRefusal::None;
};

// `topDir` ends in '/'; `have` tells whether a folder is there, making it where it may.
TLogFolderChoice ChooseLogFolder(const std::string& topDir, const std::string& configured,
                                 const std::function<bool(const std::string&)>& have);

// The start's box for a configured folder the rule refused while it holds a log book: that
// its book was not opened, naming the folder, and why.
std::string RefusedBookText(const std::string& folder, TLogFolderRefusal refusal);

// Starts reading the log book's tables of the folder a start will choose, when that folder
// and the tables under their own names are there already. Makes nothing; never throws. The
// reads are the caller's: it ends them once the start has opened its book, wherever that is.
std::vector<db::TReadAhead> ReadAheadLogBook(const std::string& topDir, const std::string& configured);
