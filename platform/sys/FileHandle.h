#pragma once
// The one owner of an open file descriptor and the one owner of a C stream: each closes what it
// holds when it goes, and a close whose result matters (a written stream) is asked for by name.
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <utility>

namespace sys {

class TUniqueFd {
public:
    explicit TUniqueFd(int fd = -1) : fd_(fd) {}
    ~TUniqueFd() { reset(); }
    TUniqueFd(TUniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TUniqueFd& operator=(TUniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now; false when the close reported an error.
    bool close() {
        const int fd = release();
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
// A C stream closed when it goes; for a written stream call CloseFile to learn whether the
// last bytes reached the file.
using TUniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Closes the stream now; false when a buffered write or the close failed.
inline bool CloseFile(TUniqueFile& file) {
    std::FILE* f = file.release();
    return f == nullptr || std::fclose(f) == 0;
}

} // namespace sys
