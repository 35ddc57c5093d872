#pragma once
// Which folders may hold a log book: one rule for the folder the user chooses in the settings
// and the folder a start is configured with.
#include <cstdint>
#include <string>

namespace catalogue {
enum class Added : std::int32_t;
}

// Why the log book may not live in a folder.
enum class TLogFolderRefusal {
    None,
    // The work folder (emptied at the end of every busy level), the user configuration, or a
    // folder inside either.
    ProgramFolder,
    // A dive or trip folder of a log book, open or not, or a folder inside one: the book that
    // owns it removes it, and the book inside with it, when its record is deleted.
    RecordFolder,
    // The album stage of the record editors or a folder an album commit builds or leaves aside
    // ("Qnnx-001.nxl", "Qnnx0012.nxl.new", ...), or a folder inside one: the clean-up when an
    // editor opens removes it.
    AlbumScratch,
};

// The rule for `folder`, compared as the file system sees it (links, "..", another spelling).
// `topDir` ends in '/'. Every other folder may hold the book, one below the open log folder too.
TLogFolderRefusal RefusedLogFolder(const std::string& folder, const std::string& topDir);

// The box text of a refusal: why, then a line that asks for another folder.
catalogue::Added LogFolderRefusalText(TLogFolderRefusal refusal);

// Whether a folder holds files of a log book: its tables or text backups, in any spelling.
bool HoldsLogBook(const std::string& folder);

// A folder given relative (typed, or stored by an earlier version) taken from `startFolder`,
// the folder the program was started in; the program changes its current folder later, and the
// book must not move with it. Either way the folder is made plain: no "." or ".." steps, which a
// record folder deleted on the way would turn into another folder or none. With no start folder
// known, a relative folder stays as given.
std::string WholeLogFolder(const std::string& folder, const std::string& startFolder);

// The bytes of "Nx Log Dir" a start reads (the folder with its trailing '/').
inline constexpr int kLogDirSettingBytes = 259;

// Whether the machine settings can hold a log folder: written as the switch writes it (with a
// trailing '/', in the ANSI code page) and read back as a start reads it, it must name the same
// folder.
enum class TLogDirSetting {
    Holds,
    CannotHoldName, // a character the code page cannot hold, or one the file cannot keep
    TooLong,        // longer than a start reads
};
TLogDirSetting LogDirSettingFor(const std::string& folder);
