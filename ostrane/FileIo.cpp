#include "ostrane/FileIo.h"

#include "ostrane/Ostrane.h"
#include "platform/sys/IniFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrane {

File openForRead(const std::string& path) {
    // Non-blocking so that opening a pipe cannot hang; it is refused below anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    return File(f);
}

long readUpTo(std::FILE* f, void* buffer, size_t size) {
    size_t n = std::fread(buffer, 1, size, f);
    if (n < size && std::ferror(f)) return -1;
    return static_cast<long>(n);
}

namespace {

using sys::writeAll;

// Read without changing it: setting the mask to read it back races with other threads.
mode_t processUmask() {
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (!f) return 022;
    char line[256];
    unsigned mask = 022;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    std::fclose(f);
    return static_cast<mode_t>(mask & 0777);
}

} // namespace

int replaceFile(const std::string& path, std::string_view bytes, bool durable) {
    if (path.empty()) return OSTRANE_CANNOT_CREATE;
    // A short name of our own: the target's name may already be as long as a name can be.
    std::string aside = joinPath(folderOf(path), ".ostrane-XXXXXX");
    int fd = ::mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) return OSTRANE_CANNOT_CREATE;
    // mkostemp makes the file private; give it the mode a plain create would.
    bool ok = ::fchmod(fd, 0666 & ~processUmask()) == 0 && writeAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(aside.c_str());
        return OSTRANE_WRITE_FAILED;
    }
    if (::rename(aside.c_str(), path.c_str()) != 0) {
        ::unlink(aside.c_str());
        return OSTRANE_CANNOT_CREATE;
    }
    if (durable) {
        std::string folder = folderOf(path);
        int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return OSTRANE_OK;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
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
