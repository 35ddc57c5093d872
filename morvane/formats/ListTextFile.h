#pragma once
// The text files of the item lists: code-page lines with CR LF ends, read as the Windows C
// runtime read them in text mode (CR LF as one line end, a Ctrl-Z ends the text, at most 259
// bytes a read) and written by replacing a file with a complete scratch file.
#include "platform/sys/FileHandle.h"

#include <string>
#include <string_view>

namespace listfile {

// Result codes shared with the list component.
constexpr int OpenFailed = -1001;   // a file cannot be opened for reading
constexpr int CreateFailed = -1002; // a file cannot be created
constexpr int ReadFailed = -1004;
constexpr int WriteFailed = -1005;

// Bytes one read takes at most: a longer line arrives as several lines.
constexpr size_t MaxReadBytes = 259;

// The scratch file in the list folder while a file is being replaced.
inline constexpr const char* ScratchName = "TMPFILE.TMP";

class LineReader {
public:
    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // 0, or OpenFailed. Only a regular file opens; a folder opens as a file whose reads fail.
    int Open(const std::string& path);
    // The next line in code-page bytes, its line end cut (one LF and up to two CR before it).
    // 1 for a line, 0 at the end, ReadFailed on a read error. A read never splits a double-byte
    // character.
    int Next(std::string& line);
    // Skips the rest of the current line; same results as Next.
    int SkipLine();

private:
    int get();      // the next byte after text-mode translation; -1 at the end, -2 on error
    int rawByte();  // the next byte of the file; -1 at the end, -2 on error
    sys::TUniqueFd fd_;
    char buffer_[65536];
    size_t pos_ = 0, size_ = 0;
    int pending_ = -1; // a byte read ahead while looking for LF after CR
    bool ended_ = false;
    bool unreadable_ = false; // opened a folder: every read fails
    std::string carry_; // bytes of a cut double-byte character, returned first by the next read
};

// Replaces dir/name (in the spelling of an existing entry of any letter case) by a file holding
// `bytes`: the scratch file is written and flushed in full, then renamed over the target, so the
// old file stays whole until the new one is complete. 0, CreateFailed or WriteFailed.
int ReplaceFile(const std::string& dir, const std::string& name, std::string_view bytes);

// Creates a new file that must not exist yet and writes `bytes` into it. 0, CreateFailed or
// WriteFailed (the file then stays).
int CreateNewFile(const std::string& path, std::string_view bytes);

// dir/name in the spelling of an existing entry of any letter case, else as given.
std::string PathInFolder(const std::string& dir, const std::string& name);

} // namespace listfile
