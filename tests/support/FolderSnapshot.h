#pragma once
// What a folder tree holds, for tests that check a run left a folder as it was or as it should
// be: every entry by its path inside the folder, a file by its size and the SHA-256 of its bytes
// (so equal snapshots are equal byte for byte), a link by where it leads (never followed). A
// failed comparison names only the paths that differ, however large the files are.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

namespace testsupport {

struct SnapshotEntry {
    enum class Kind { File, Folder, Link, Other };
    Kind kind = Kind::Other;
    std::uintmax_t size = 0; // a file's bytes
    std::string digest;      // a file: SHA-256 in hex; a link: its target
    bool operator==(const SnapshotEntry&) const = default;

    // The entry of a file that holds `bytes`.
    static SnapshotEntry File(std::string_view bytes);
};

class FolderSnapshot {
public:
    enum class Take { Everything, FilesOnly };

    // The tree below `folder` (a missing or unreadable folder is an empty tree). FilesOnly takes
    // the regular files alone, for trees compared with a list of files.
    static FolderSnapshot Of(const std::string& folder, Take take = Take::Everything);
    // The files a test expects, by path and bytes.
    static FolderSnapshot OfFiles(const std::map<std::string, std::string>& files);

    const std::map<std::string, SnapshotEntry>& Entries() const { return entries_; }
    // The entry at a path inside; Kind::Other with nothing else when there is none.
    SnapshotEntry Entry(const std::string& path) const;
    bool operator==(const FolderSnapshot&) const = default;

private:
    std::map<std::string, SnapshotEntry> entries_;
};

// The paths in which two snapshots differ, one a line: "added", "removed" or "changed" with
// what each side holds there; empty when they are the same.
std::string Differences(const FolderSnapshot& expected, const FolderSnapshot& actual);

// For EXPECT_TRUE(SameTree(before, FolderSnapshot::Of(folder))) << ...: fails with the
// differences alone.
::testing::AssertionResult SameTree(const FolderSnapshot& expected, const FolderSnapshot& actual);

// The SHA-256 of bytes, in lower-case hex.
std::string Sha256Hex(std::string_view bytes);

// A snapshot printed by GoogleTest (as in EXPECT_EQ) is its size, never its files; an entry is
// its kind, size and digest.
void PrintTo(const FolderSnapshot& snapshot, std::ostream* os);
void PrintTo(const SnapshotEntry& entry, std::ostream* os);

} // namespace testsupport
