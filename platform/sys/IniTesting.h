#pragma once
// For tests only: how often one ini file is read. Nothing of the program calls these.
#include <string>

namespace sys::detail {

// Counts every load of the file at `path` (as the reader names it) from now on, from 0; an
// empty path stops counting.
void WatchIniLoads(const std::string& path);
// The loads counted since the last WatchIniLoads.
int WatchedIniLoads();

// Watches the loads of one file for its lifetime.
class IniLoadWatch {
public:
    explicit IniLoadWatch(const std::string& path) { WatchIniLoads(path); }
    ~IniLoadWatch() { WatchIniLoads(std::string()); }
    IniLoadWatch(const IniLoadWatch&) = delete;
    IniLoadWatch& operator=(const IniLoadWatch&) = delete;
    int Loads() const { return WatchedIniLoads(); }
};

} // namespace sys::detail
