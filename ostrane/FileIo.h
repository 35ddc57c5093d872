#pragma once
// File access shared by the readers and writers. Reads open only regular files, so a name that
// happens to be a folder, a device or a pipe is refused instead of blocking or misreading.
// Writes replace a file through sys::ReplaceFile: a failed write leaves the target as it was,
// and a symbolic link at the target is replaced, never followed.
#include "platform/sys/FileHandle.h"
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace ostrane {

using File = sys::TUniqueFile;

// An existing regular file opened for reading, or null.
File openForRead(const std::string& path);

// Reads up to size bytes: the count read (less only at the end of the file), or -1 on a
// read error.
long readUpTo(std::FILE* f, void* buffer, size_t size);

// Replaces the file at path with bytes. OSTRANE_OK, OSTRANE_CANNOT_CREATE or
// OSTRANE_WRITE_FAILED.
int replaceFile(const std::string& path, std::string_view bytes);

// The folder part of a path ("" for a bare name) and the name part.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
// folder + "/" + name, or name alone when the folder is "".
std::string joinPath(const std::string& folder, const std::string& name);

} // namespace ostrane

namespace ostrane {

// Runs body and turns anything it throws (an allocation failure) into the result code
// `failure`: nothing may escape an exported function.
template <class Body>
int noThrow(int failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace ostrane
