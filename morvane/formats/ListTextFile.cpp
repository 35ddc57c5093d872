/*
 * Reads the list text files line by line and writes them whole. LineReader pulls 64 KiB blocks in
 * rawByte, get folds CR LF into LF and stops at Ctrl-Z, and Next cuts lines of at most 259 bytes
 * without splitting a double-byte character. The look-ahead byte, the buffer and the carried bytes
 * persist between calls, so one reader reads one file from Open on. ReplaceFile writes through a
 * scratch file; CreateNewFile writes only where no file exists yet.
 */
#include "morvane/formats/ListTextFile.h"

#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace listfile {
namespace {

constexpr int EndOfText = -1;
constexpr int ReadError = -2;
constexpr int CtrlZ = 0x1A;

// A fresh file: never an existing one, never through a link.
int createExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

} // namespace

int LineReader::Open(const std::string& path) {
    const int fd = sys::OpenRegularFile(path);
    // errno is saved before reset, because closing or storing the descriptor may change it.
    const int error = errno;
    fd_.reset(fd);
    // A folder under the file's name counts as a file that cannot be read.
    if (!fd_ && error == EISDIR) unreadable_ = true;
    return !fd_ && !unreadable_ ? OpenFailed : 0;
}

int LineReader::rawByte() {
    if (unreadable_) return ReadError;
    if (pos_ == size_) {
        ssize_t n;
        do n = ::read(fd_.get(), buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n < 0) return ReadError;
        if (n == 0) return EndOfText;
        pos_ = 0;
        size_ = static_cast<size_t>(n);
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
}

int LineReader::get() {
    if (unreadable_) return ReadError;
    if (ended_ || !fd_) return EndOfText;
    int c;
    if (pending_ >= 0) {
        c = pending_;
        pending_ = -1;
    } else {
        c = rawByte();
    }
    // CR LF becomes one LF. A CR before any other byte is returned as it is, and that byte waits
    // in pending_ for the next call, so "a\rb" stays three bytes.
    if (c == '\r') {
        int next = rawByte();
        if (next == ReadError) return ReadError;
        if (next == '\n') return '\n';
        if (next >= 0) pending_ = next;
    }
    // ended_ makes every later call report the end, even when the file has more bytes after the
    // Ctrl-Z.
    if (c == CtrlZ) {
        ended_ = true;
        return EndOfText;
    }
    return c;
}

int LineReader::Next(std::string& line) {
    line = carry_;
    carry_.clear();
    bool any = !line.empty();
    // carry_ counts towards the 259 bytes. A 300-byte line without LF comes back as 259 bytes,
    // then as the remaining 41.
    while (line.size() < MaxReadBytes) {
        int c = get();
        if (c == ReadError) return ReadFailed;
        if (c == EndOfText) break;
        any = true;
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (!any) return 0;
    if (line.back() != '\n') {
        // A full read that ends inside a double-byte character leaves that byte to the next read.
        size_t i = 0;
        // Walks the line from its start by whole characters. A lead byte with no room left for its
        // trail byte stops the walk and moves to carry_.
        while (i < line.size()) {
            size_t step = sys::isLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
            if (i + step > line.size()) break;
            i += step;
        }
        if (i < line.size()) {
            carry_ = line.substr(i);
            line.resize(i);
        }
    } else {
        line.pop_back();
        // Example: "abc\r\r\n" arrives here as "abc\r\n" because get has already folded the last
        // CR LF; removing the LF and then the CR leaves "abc".
        for (int i = 0; i < 2 && !line.empty() && line.back() == '\r'; ++i) line.pop_back();
    }
    return 1;
}

int LineReader::SkipLine() {
    carry_.clear();
    bool any = false;
    for (;;) {
        int c = get();
        if (c == ReadError) return ReadFailed;
        // Returns 1 when the skipped part held any byte, so a last line without LF still counts as
        // a line.
        if (c == EndOfText) return any ? 1 : 0;
        any = true;
        if (c == '\n') return 1;
    }
}

std::string PathInFolder(const std::string& dir, const std::string& name) {
    if (auto found = sys::findNoCase(dir, name)) return *found;
    return dir + "/" + name;
}

int ReplaceFile(const std::string& dir, const std::string& name, std::string_view bytes) {
    // A scratch file left by an earlier failure is overwritten; the rename replaces the target
    // in one step, so the old file stays whole until then.
    switch (sys::ReplaceFile(PathInFolder(dir, name), bytes, ScratchName)) {
    case sys::ReplaceStatus::Ok: return 0;
    case sys::ReplaceStatus::CreateFailed: return CreateFailed;
    default: return WriteFailed;
    }
}

int CreateNewFile(const std::string& path, std::string_view bytes) {
    sys::TUniqueFd fd(createExclusive(path));
    if (!fd) return CreateFailed;
    bool ok = sys::writeAll(fd.get(), bytes);
    // close is called first so that the && cannot skip it after a failed write. An error that
    // shows only on close still gives WriteFailed.
    ok = fd.close() && ok;
    return ok ? 0 : WriteFailed;
}

} // namespace listfile
