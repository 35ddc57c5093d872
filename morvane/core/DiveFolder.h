#pragma once
// The per-record folders directly in the log folder, named from the record's ID (1 to 9999,
// four digits): "Qnnx0012.nxl" holds a dive's profile text, its profile tables and its album,
// "Qnnx0003.nxt" a trip's album.
#include "platform/sys/FileNames.h"

#include <cstdio>
#include <string>
#include <string_view>

inline constexpr int kMaxRecordId = 9999;

inline std::string DiveFolderName(int id) {
    char name[32];
    std::snprintf(name, sizeof name, "Qnnx%04d.nxl", id);
    return name;
}

inline std::string TripFolderName(int id) {
    char name[32];
    std::snprintf(name, sizeof name, "Qnnx%04d.nxt", id);
    return name;
}

// Whether a name is one the program gives a record folder: "Qnnx", four digits, ".nxl" or
// ".nxt", in any letter case (a book copied from a file system that ignores it keeps its
// folders).
inline bool IsRecordFolderName(std::string_view name) {
    if (name.size() != 12 || !sys::equalsNoCase(name.substr(0, 4), "Qnnx") || name[8] != '.') return false;
    for (const char c : name.substr(4, 4))
        if (c < '0' || c > '9') return false;
    return sys::equalsNoCase(name.substr(8), ".nxl") || sys::equalsNoCase(name.substr(8), ".nxt");
}

// Whether a name has the shape of an album folder in a log folder: "Qnnx" + four characters +
// ".nxl"/".nxt", in any letter case. The record folders, the editors' album stage and the base of
// a commit's ".new"/".old" all have it.
inline bool IsAlbumFolderShape(std::string_view name) {
    return name.size() == 12 && sys::equalsNoCase(name.substr(0, 4), "Qnnx") &&
           (sys::equalsNoCase(name.substr(8), ".nxl") || sys::equalsNoCase(name.substr(8), ".nxt"));
}

// Whether a name is one of the folders the album's clean-ups remove from a log folder: the
// editors' album stage "Qnnx-001.nxl"/"Qnnx-001.nxt", and an album folder's name followed by
// ".new" or ".old" (the stage's copy, a commit's new album and the old one while they swap). Any
// letter case, as for the record folders.
inline bool IsAlbumScratchName(std::string_view name) {
    if (name.size() == 12) return IsAlbumFolderShape(name) && name.substr(4, 4) == "-001";
    return name.size() == 16 && IsAlbumFolderShape(name.substr(0, 12)) &&
           (sys::equalsNoCase(name.substr(12), ".new") || sys::equalsNoCase(name.substr(12), ".old"));
}

// The folder path with its trailing '/', under a log folder given with or without one.
inline std::string DiveFolderPath(std::string logDir, int id) {
    if (!logDir.empty() && logDir.back() != '/') logDir += '/';
    return logDir + DiveFolderName(id) + '/';
}
