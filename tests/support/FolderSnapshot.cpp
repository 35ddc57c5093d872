/*
 * Captures a folder tree as a map from relative path to entry (kind, size, digest) and compares
 * two captures. Regular files are hashed with a streaming SHA-256, so large files are read in 64
 * KiB pieces. Snapshots come either from disk (Of) or from an in-memory path-to-bytes map
 * (OfFiles), whose entries digest the same way, so a disk tree can be compared with an expected
 * listing. Differences merges two sorted entry lists into removed, added and changed lines, and
 * SameTree wraps that text as a gtest assertion.
 */
#include "support/FolderSnapshot.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// SHA-256 (FIPS 180-4), fed in pieces so a large file is never held whole.
class Sha256 {
public:
    // Bytes go into the 64-byte block, and each full block is compressed at once; length_ counts
    // every byte fed, including the padding that hex() adds.
    void add(const unsigned char* data, std::size_t n) {
        length_ += n;
        for (std::size_t i = 0; i < n; ++i) {
            block_[filled_++] = data[i];
            if (filled_ == 64) {
                compress();
                filled_ = 0;
            }
        }
    }
    // Consumes the hasher: it appends padding to the state, so it gives the digest only on its
    // first call.
    std::string hex() {
        // Taken before padding, since add() below also increases length_.
        const std::uint64_t bits = length_ * 8;
        const unsigned char one = 0x80, zero = 0;
        add(&one, 1);
        while (filled_ != 56) add(&zero, 1);
        // Length as a 64-bit big-endian bit count; its last byte fills the block to 64 and
        // triggers the final compress.
        for (int i = 7; i >= 0; --i) {
            const auto b = static_cast<unsigned char>(bits >> (8 * i));
            add(&b, 1);
        }
        std::string out;
        char two[3];
        // Each of the 8 state words is printed big-endian as 8 hex digits, 64 characters in all.
        for (std::uint32_t word : h_)
            for (int i = 3; i >= 0; --i) {
                std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>((word >> (8 * i)) & 0xff));
                out += two;
            }
        return out;
    }

private:
    // Valid for n from 1 to 31, which covers every rotation used here.
    static std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    void compress() {
        static constexpr std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        // The first 16 words are the block read big-endian; the remaining 48 are expanded from
        // earlier words.
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(block_[4 * i]) << 24 | std::uint32_t(block_[4 * i + 1]) << 16 |
                   std::uint32_t(block_[4 * i + 2]) << 8 | std::uint32_t(block_[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
        // 64 rounds over the working copies; the state is updated only after the last round, by
        // the additions below.
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const std::uint32_t add[8] = {a, b, c, d, e, f, g, h};
        for (int i = 0; i < 8; ++i) h_[i] += add[i];
    }

    // The standard's initial hash values; the hasher starts from them for each new object.
    std::array<std::uint32_t, 8> h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> block_{};
    std::size_t filled_ = 0;
    std::uint64_t length_ = 0;
};

// A file's entry, read in pieces; a file that cannot be read says so in its digest.
SnapshotEntry fileEntry(const fs::path& path) {
    // A file that cannot be opened keeps size 0 and a marker in place of a digest.
    SnapshotEntry entry{SnapshotEntry::Kind::File, 0, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        entry.digest = "(unreadable)";
        return entry;
    }
    Sha256 sha;
    std::vector<char> buffer(1 << 16);
    // The last read stops short and sets the stream's fail state, but gcount still gives the bytes
    // it got, so they are hashed and counted before the loop ends.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        sha.add(reinterpret_cast<const unsigned char*>(buffer.data()), got);
        entry.size += got;
    }
    entry.digest = sha.hex();
    return entry;
}

// Files show only the first 16 hex digits of their digest; for links the digest field holds the
// target path.
std::string describe(const SnapshotEntry& e) {
    switch (e.kind) {
    case SnapshotEntry::Kind::File:
        return "file of " + std::to_string(e.size) + " bytes, sha256 " + e.digest.substr(0, 16);
    case SnapshotEntry::Kind::Folder: return "folder";
    case SnapshotEntry::Kind::Link: return "link to " + e.digest;
    case SnapshotEntry::Kind::Other: break;
    }
    return "other";
}

} // namespace

std::string Sha256Hex(std::string_view bytes) {
    Sha256 sha;
    sha.add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return sha.hex();
}

SnapshotEntry SnapshotEntry::File(std::string_view bytes) { return {Kind::File, bytes.size(), Sha256Hex(bytes)}; }

// A path that is not in the snapshot yields a default-constructed entry instead of an error.
SnapshotEntry FolderSnapshot::Entry(const std::string& path) const {
    const auto it = entries_.find(path);
    return it == entries_.end() ? SnapshotEntry{} : it->second;
}

FolderSnapshot FolderSnapshot::Of(const std::string& folder, Take take) {
    FolderSnapshot snapshot;
    std::error_code ec;
    // Iteration stops at the first error, for example an unreadable subfolder, and the entries
    // read so far are kept.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().lexically_relative(folder).string();
        std::error_code typeEc;
        // symlink_status does not follow links, so a link is recorded with its target and never
        // descended into or hashed.
        const fs::file_status status = it->symlink_status(typeEc);
        SnapshotEntry entry;
        if (fs::is_symlink(status)) entry = {SnapshotEntry::Kind::Link, 0, fs::read_symlink(it->path(), typeEc).string()};
        else if (fs::is_directory(status)) entry.kind = SnapshotEntry::Kind::Folder;
        else if (fs::is_regular_file(status)) entry = fileEntry(it->path());
        // FilesOnly drops folders, links and anything else, so only regular files are compared.
        if (take == Take::FilesOnly && entry.kind != SnapshotEntry::Kind::File) continue;
        snapshot.entries_[name] = entry;
    }
    return snapshot;
}

FolderSnapshot FolderSnapshot::OfFiles(const std::map<std::string, std::string>& files) {
    FolderSnapshot snapshot;
    for (const auto& [path, bytes] : files)
        snapshot.entries_[path] = SnapshotEntry::File(bytes);
    return snapshot;
}

// Walks both ordered entry lists at once: the smaller key is removed if it is only in expected, or
// added if it is only in actual. E.g. expected {a, c} and actual {b, c} give removed a, then added
// b, then c is compared. An empty result means the trees match.
std::string Differences(const FolderSnapshot& expected, const FolderSnapshot& actual) {
    std::ostringstream out;
    auto e = expected.Entries().begin(), a = actual.Entries().begin();
    const auto eEnd = expected.Entries().end(), aEnd = actual.Entries().end();
    while (e != eEnd || a != aEnd) {
        if (a == aEnd || (e != eEnd && e->first < a->first)) {
            out << "removed: " << e->first << " (" << describe(e->second) << ")\n";
            ++e;
        } else if (e == eEnd || a->first < e->first) {
            out << "added: " << a->first << " (" << describe(a->second) << ")\n";
            ++a;
        } else {
            if (!(e->second == a->second))
                out << "changed: " << e->first << " (" << describe(e->second) << ", now " << describe(a->second)
                    << ")\n";
            ++e;
            ++a;
        }
    }
    return out.str();
}

::testing::AssertionResult SameTree(const FolderSnapshot& expected, const FolderSnapshot& actual) {
    const std::string differences = Differences(expected, actual);
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the trees differ:\n" << differences;
}

// Lets gtest print a snapshot as its entry count instead of dumping its bytes.
void PrintTo(const FolderSnapshot& snapshot, std::ostream* os) {
    *os << "a tree of " << snapshot.Entries().size() << " entries";
}

void PrintTo(const SnapshotEntry& entry, std::ostream* os) { *os << describe(entry); }

} // namespace testsupport
