#pragma once
// Stands in for the Windows version query. This system is always a supported one: an NT
// platform of version 5.1, so every version test of the design passes.
namespace sys {

struct WinVersion {
    int platformId; // 2: NT family
    int major;
    int minor;
    int build;
};

WinVersion windowsVersion();
// The design refuses Windows 95 and NT before 5.
bool isSupportedWindows(const WinVersion& v);

} // namespace sys
