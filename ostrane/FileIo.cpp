/*
 * Thin file helpers shared by the readers and writers: reads go through the platform's
 * regular-file stream, writes replace a whole file through sys::ReplaceFile, and the path helpers
 * split and join "/"-separated paths.
 */
#include "ostrane/FileIo.h"

#include "ostrane/Ostrane.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

namespace ostrane {

File openForRead(const std::string& path) { return File(sys::OpenRegularFileStream(path)); }

long readUpTo(std::FILE* f, void* buffer, size_t size) {
    size_t n = std::fread(buffer, 1, size, f);
    // A short count without ferror is the end of the file: asking for 30 bytes when 12 remain
    // returns 12.
    if (n < size && std::ferror(f)) return -1;
    return static_cast<long>(n);
}

int replaceFile(const std::string& path, std::string_view bytes) {
    switch (sys::ReplaceFile(path, bytes)) {
    case sys::ReplaceStatus::Ok: return OSTRANE_OK;
    case sys::ReplaceStatus::ReadFailed:
    case sys::ReplaceStatus::WriteFailed: return OSTRANE_WRITE_FAILED;
    case sys::ReplaceStatus::CreateFailed:
    // Creation and rename failures fall through to OSTRANE_CANNOT_CREATE below.
    case sys::ReplaceStatus::RenameFailed: break;
    }
    return OSTRANE_CANNOT_CREATE;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // "/x" keeps the root "/"; "a/b/c" gives "a/b".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

} // namespace ostrane
