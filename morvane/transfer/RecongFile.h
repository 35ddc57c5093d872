#pragma once
// The register of watch users "RECONG.IND" in the user-configuration folder: an ini file that
// binds each watch (its ID in lower-case hexadecimal, [List]) to the name of its user, and
// counts the bindings added ([Config] "Count"). The register dialogs and the transfer read and
// write it through here. The file may have been edited by hand: every read is bounded and a
// register that cannot be read reads as empty. Every write replaces the file atomically.
#include <cstdint>
#include <string>
#include <vector>

namespace recong {

inline constexpr const char* kFileName = "RECONG.IND";
inline constexpr const char* kConfigSection = "Config";
inline constexpr const char* kCountKey = "Count";
inline constexpr const char* kListSection = "List";
// What the read of an unknown watch's entry gives: it marks a new watch.
inline constexpr const char* kUnknownWatch = "UNDEF Recongnize Individually";
// No new watch once "Count" has reached this.
inline constexpr int kMaxCount = 1000;
// Longest user name, in code-page bytes.
inline constexpr size_t kMaxNameBytes = 20;
// Longest entry read, in code-page bytes.
inline constexpr size_t kMaxReadBytes = 259;
// A register larger than this is no register the program wrote; it reads as empty.
inline constexpr std::uintmax_t kMaxFileBytes = 4 * 1024 * 1024;

// "<folder>/RECONG.IND", or the existing file of that name in any letter case.
std::string RecongPath(const std::string& userConfFolder);
// The watch ID as the register's key: lower-case hexadecimal without leading zeros.
std::string WatchIdText(std::uint32_t watchId);

// [Config] "Count" as the platform's integer read takes it; 0 when missing or unreadable.
int ReadCount(const std::string& path);
// The user name of a watch, at most kMaxReadBytes; kUnknownWatch when the watch has no entry.
std::string ReadName(const std::string& path, const std::string& watchIdText);

// Binds a watch to a name. A new watch (`add`) also sets "Count" to count + 1, in the same
// write. False when the file could not be written.
bool WriteBinding(const std::string& path, const std::string& watchIdText, const std::string& name, bool add,
                  int count);

struct Entry {
    std::string Id;   // the watch ID text
    std::string Name; // its user name
};
// Every "name=value" line of the file whose name is neither empty nor "Count", in file order,
// each with the value of the first line of that name; section headers and other lines are
// skipped. Empty when the file is missing, too large or unreadable.
std::vector<Entry> ListEntries(const std::string& path);
// Replaces the register by "Count" = the number of entries and one [List] line per entry.
bool RewriteEntries(const std::string& path, const std::vector<Entry>& entries);

} // namespace recong
