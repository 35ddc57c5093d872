#pragma once
// Where the settings files lie: the top and log folders from "QUENTARO.INI" (their keys chosen
// by the program generation written there), "USER.CNF" under the top folder, and the files
// under the log folder.
#include <optional>
#include <string>

namespace pellivar {

inline constexpr const char* MachineIniName = "QUENTARO.INI";

// The resolved machine settings file in the Windows folder.
std::string machineIni();
// The key of the top or log folder for the generation in [Config] `Version`.
std::string topDirKey();
std::string logDirKey();
// The configured folders without trailing '/'; empty when not configured.
std::string topDir();
std::string logDir();
// "USERCONF" under the top folder, and "USER.CNF" in it; nullopt when no top folder is set.
std::optional<std::string> uconfDir();
std::optional<std::string> uconfFile();
// A name under a folder, in the spelling of an existing entry of any letter case.
std::string joinNoCase(const std::string& folder, const std::string& name);

} // namespace pellivar
