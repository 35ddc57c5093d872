#pragma once
// Opening a named file for reading. Windows opens only files by a file name; here a name may
// also stand for a folder, a device or a named pipe, and opening a pipe waits for a writer that
// never comes. Every reader of a named file goes through these, which open regular files only
// and refuse anything else at once.
#include "platform/sys/FileHandle.h"

#include <string>

namespace sys {

// A read-only descriptor of the regular file `path` names, or -1 (errno set: EISDIR for a
// folder, EINVAL for anything else that is no regular file). followLinks false also refuses a
// final link.
int OpenRegularFile(const std::string& path, bool followLinks = true);

// The same as a C stream in byte mode, closed by its owner; null when refused.
TUniqueFile OpenRegularFileStream(const std::string& path);

// The whole content of the regular file `path`; false when it is refused or cannot be read.
// followLinks false also refuses a final link.
bool ReadRegularFile(const std::string& path, std::string& bytes, bool followLinks = true);

// True when `path` names a regular file (a final link is followed).
bool IsRegularFile(const std::string& path);

} // namespace sys
