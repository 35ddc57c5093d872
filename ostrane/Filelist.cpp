// "filelist.dat": what the watch offers for download, a name and a size per file.
#include "ostrane/FileIo.h"
#include "ostrane/Ostrane.h"

#include "platform/sys/Codepage.h"

#include <string>
#include <string_view>

namespace {

constexpr size_t kEntryHeaderSize = 16;
constexpr size_t kSizeAt = 11;
constexpr size_t kNameLengthAt = 15;
// Far beyond what a watch holds; a longer list is a damaged or hostile file.
constexpr size_t kMaxFiles = 65536;

int readEntries(std::FILE* f, std::vector<std::string>& list) {
    for (size_t files = 0;; ++files) {
        unsigned char header[kEntryHeaderSize];
        long n = ostrane::readUpTo(f, header, sizeof header);
        if (n < 0) return OSTRANE_BAD_FILE;
        if (n == 0) return OSTRANE_OK;
        if (n < static_cast<long>(sizeof header)) return OSTRANE_BAD_FILE;
        const size_t nameLength = header[kNameLengthAt];
        char name[255];
        n = ostrane::readUpTo(f, name, nameLength);
        if (n < 0) return OSTRANE_BAD_FILE;
        if (n == 0) return OSTRANE_OK;  // also a name length of 0: the list ends there
        if (n < static_cast<long>(nameLength)) return OSTRANE_BAD_FILE;
        if (files == kMaxFiles) return OSTRANE_BAD_FILE;
        const std::uint32_t size = static_cast<std::uint32_t>(header[kSizeAt]) |
                                   static_cast<std::uint32_t>(header[kSizeAt + 1]) << 8 |
                                   static_cast<std::uint32_t>(header[kSizeAt + 2]) << 16 |
                                   static_cast<std::uint32_t>(header[kSizeAt + 3]) << 24;
        list.push_back(sys::fromAnsi(std::string_view(name, nameLength)));
        list.push_back(std::to_string(size));
    }
}

} // namespace

MORVANE_EXPORT int LoadFilelist(const char* path, std::vector<std::string>* list) {
    if (!path || !list) return OSTRANE_CANNOT_OPEN;
    ostrane::File f = ostrane::openForRead(path);
    if (!f) return OSTRANE_CANNOT_OPEN;
    list->clear();
    return ostrane::noThrow(OSTRANE_BAD_FILE, [&] { return readEntries(f.get(), *list); });
}
