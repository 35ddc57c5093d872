#pragma once
// The file side of the private-profile functions: which file a name means, and reads and
// read-modify-writes of it through the shared ini engine. Every change is written at once and
// atomically; changes are serialised within the process as the platform's profile calls are.
#include "platform/sys/IniFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pellivar {

// The file an ini name stands for: a bare name lies in the Windows folder; any existing
// spelling of the path is found regardless of case. Empty for a null or empty name.
std::string profileFile(const char* iniFile);
std::string profileFile(const std::string& path);

// The whole file; empty when it is missing or cannot be read.
sys::IniDocument readDocument(const std::string& file);
std::optional<std::string> readValue(const std::string& file, std::string_view section, std::string_view key);

// Loads the file (a missing file is empty), applies `change` and, when it reports a change,
// saves the file. False when the file exists but cannot be read, or cannot be saved.
bool modifyDocument(const std::string& file, const std::function<bool(sys::IniDocument&)>& change);

// The two halves of modifyDocument, for a writer that makes many changes and saves once.
// loadForChange: false when the file exists but cannot be read. saveDocument: false when the
// file cannot be saved.
bool loadForChange(const std::string& file, sys::IniDocument& doc);
bool saveDocument(const std::string& file, const sys::IniDocument& doc);

} // namespace pellivar
