#include "morvane/transfer/BatchCopy.h"

#include "platform/sys/gui/MessageBoxService.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace exchange {

namespace {

// Large enough to copy fast, small enough that a cancel is seen at once.
constexpr size_t kBlockSize = size_t{1} << 20;

class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd() { reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return fd_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The size of a source that may be copied; -1 when it is missing, a link or no regular file.
std::int64_t plainSize(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Opens a source without following a link at its last step; O_NONBLOCK keeps a FIFO put in
// place after the check from blocking the open.
int openSource(const std::string& path) {
    if (plainSize(path) < 0) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the folder and its missing parents; `made` gets each folder made, outermost first.
bool makeFolders(const fs::path& folder, std::vector<fs::path>& made) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && fs::symlink_status(p, ec).type() == fs::file_type::not_found;
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) || ec) return false;
        made.push_back(*it);
    }
    return fs::symlink_status(folder, ec).type() == fs::file_type::directory;
}

enum class TStep { Copied, Failed, Cancelled };

// Copies an open source into target through a scratch file beside it.
TStep copyInto(int in, const std::string& target, const std::function<bool(std::int64_t)>& advance) {
    const std::string scratch = target + ".part";
    struct stat st {};
    if (::lstat(scratch.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return TStep::Failed;
        ::unlink(scratch.c_str());
    }
    TFd out(::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0) return TStep::Failed;
    auto drop = [&](TStep step) {
        out.reset();
        ::unlink(scratch.c_str());
        return step;
    };
    std::vector<char> buffer(kBlockSize);
    bool any = false;
    while (true) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return drop(TStep::Failed);
        if (n == 0 && any) break;
        if (n > 0 && !writeAll(out.get(), buffer.data(), static_cast<size_t>(n))) return drop(TStep::Failed);
        any = true;
        if (!advance(n)) return drop(TStep::Cancelled);
        if (n == 0) break; // an empty file
    }
    if (!out.close()) return drop(TStep::Failed);
    if (::rename(scratch.c_str(), target.c_str()) != 0) return drop(TStep::Failed);
    return TStep::Copied;
}

} // namespace

int TCopyQueue::Run() {
    const auto pairs = std::move(pairs_);
    pairs_.clear();
    std::int64_t total = 0;
    for (const auto& pair : pairs) total += std::max<std::int64_t>(plainSize(pair.first), 0);
    std::int64_t done = 0;
    const bool reporting = static_cast<bool>(Progress);
    auto advance = [&](std::int64_t bytes) {
        done += bytes;
        return !Progress || Progress(done, total);
    };

    std::vector<std::string> created;
    std::vector<fs::path> madeFolders;
    int result = 0;
    if (!advance(0)) result = kCopyCancelled;
    for (const auto& [source, target] : pairs) {
        if (result != 0) break;
        TFd in(openSource(source));
        if (in.get() < 0) {
            if (SkipUnusableSources) continue;
            result = kCopyFailed;
            break;
        }
        if (!makeFolders(fs::path(target).parent_path(), madeFolders)) {
            result = kCopyFailed;
            break;
        }
        struct stat st {};
        const bool existed = ::lstat(target.c_str(), &st) == 0;
        if (existed) {
            if (!S_ISREG(st.st_mode)) {
                result = kCopyFailed;
                break;
            }
            const int answer = ConfirmReplace ? ConfirmReplace(target) : msgbox::IDYES;
            if (answer == msgbox::IDCANCEL) {
                result = kCopyCancelled;
                break;
            }
            if (answer == msgbox::IDNO) {
                if (!advance(std::max<std::int64_t>(plainSize(source), 0))) result = kCopyCancelled;
                continue;
            }
        }
        const TStep step = copyInto(in.get(), target, advance);
        if (step == TStep::Cancelled) result = kCopyCancelled;
        else if (step == TStep::Failed) result = kCopyFailed;
        else if (!existed) created.push_back(target);
    }
    if (result != 0) {
        // Nothing of a run that did not finish is left behind.
        for (const std::string& file : created) ::unlink(file.c_str());
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) ::rmdir(it->c_str());
    }
    if (reporting && Finished) Finished();
    return result;
}

bool CopyPlainFile(const std::string& source, const std::string& target) {
    TCopyQueue one;
    one.Add(source, target);
    return one.Run() == 0;
}

} // namespace exchange
