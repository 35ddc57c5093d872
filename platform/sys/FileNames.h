#pragma once
// Windows file-name rules on a case-sensitive file system.
// The design spells some files in several cases ("quen.alb", "Quen.alb"); on Windows they are one
// file. We write the owner's spelling and find any spelling. Names that come from outside (a
// watch, an import folder, an album or list file) must be bare names confined to their folder.
#include "platform/sys/FolderNames.h" // findNoCase, the lookup of a name in any spelling

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// True for a name that can only mean a file directly inside its folder: not empty, not "." or
// "..", no '/', '\\', ':' or NUL.
bool isBareName(std::string_view name);

// ASCII case-insensitive equality, as Windows compares file names.
bool equalsNoCase(std::string_view a, std::string_view b);

// Resolves every component of an absolute or relative path regardless of case. Components that
// do not exist are kept as given, so the result also names a file about to be created.
std::string resolveNoCase(const std::string& path);

// Turns the design's backslash separators into '/'.
std::string toSlashes(std::string path);

} // namespace sys
