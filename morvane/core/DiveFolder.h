#pragma once
// The per-record folders directly in the log folder, named from the record's ID (1 to 9999,
// four digits): "Qnnx0012.nxl" holds a dive's profile text, its profile tables and its album,
// "Qnnx0003.nxt" a trip's album.
#include <cstdio>
#include <string>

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

// The folder path with its trailing '/', under a log folder given with or without one.
inline std::string DiveFolderPath(std::string logDir, int id) {
    if (!logDir.empty() && logDir.back() != '/') logDir += '/';
    return logDir + DiveFolderName(id) + '/';
}
