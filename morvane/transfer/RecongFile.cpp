/*
 * Reads and writes the watch-user register through the platform's ini document, and bounds every
 * read by the file's size first. Load gives an empty document for a missing, oversize or
 * unreadable file, so ReadCount then gives 0 and ReadName gives kUnknownWatch. WriteBinding loads,
 * changes and saves the whole document, while RewriteEntries saves a fresh document built only
 * from the entries given. ListEntries does not use the ini parser: it scans raw "name=value" lines
 * itself, so it ignores sections and gives each duplicate name the value of its first line,
 * compared without case.
 */
#include "morvane/transfer/RecongFile.h"

#include "platform/sys/Codepage.h"
#include "platform/sys/IniFile.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>

namespace recong {

namespace {

// Only ASCII A–Z are folded, so other code-page bytes must match exactly; strings of different
// lengths differ at once.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Used as the map key so that "Count", "COUNT" and "count" fall on one key; bytes outside A–Z are
// left unchanged.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool SizeIsSane(const std::string& path) {
    std::error_code ec;
    // A missing file gives an error here, so a missing register also counts as not sane.
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && size <= kMaxFileBytes;
}

// The register as an ini document; empty when it is missing, too large or unreadable.
sys::IniDocument Load(const std::string& path) {
    sys::IniDocument doc;
    // The result of the load is not checked.
    if (SizeIsSane(path)) doc.load(path);
    return doc;
}

// The leading decimal number of a value, as the platform's integer read takes it.
int LeadingInt(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    // Only one sign is taken; "+" gives a positive value.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if ((v = v * 10 + (s[i] - '0')) > INT_MAX) v = INT_MAX;
    return static_cast<int>(negative ? -v : v);
}

} // namespace

std::string RecongPath(const std::string& userConfFolder) {
    std::string folder = userConfFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return sys::iniFilePath(folder + "/" + kFileName);
}

std::string WatchIdText(std::uint32_t watchId) {
    char buf[16];
    // "%x" writes lower case without leading zeros: 0x00AB12 gives "ab12" and 0 gives "0". Sixteen
    // bytes hold any 32-bit value.
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(watchId));
    return buf;
}

int ReadCount(const std::string& path) {
    const sys::IniDocument doc = Load(path);
    const std::string* v = doc.find(kConfigSection, kCountKey);
    return v ? LeadingInt(*v) : 0;
}

std::string ReadName(const std::string& path, const std::string& watchIdText) {
    const sys::IniDocument doc = Load(path);
    // An empty ID is never looked up, so it reads as an unknown watch.
    const std::string* v = watchIdText.empty() ? nullptr : doc.find(kListSection, watchIdText);
    if (!v) return kUnknownWatch;
    return sys::cutUtf8ToAnsiBytes(*v, kMaxReadBytes);
}

bool WriteBinding(const std::string& path, const std::string& watchIdText, const std::string& name, bool add,
                  int count) {
    // A file too large to read is not overwritten by a register of one entry.
    if (watchIdText.empty() || (!SizeIsSane(path) && std::filesystem::exists(path))) return false;
    // Loading the existing document keeps the file's other keys and sections in the saved result.
    sys::IniDocument doc = Load(path);
    // Saturates at INT_MAX: a count of 999 is stored as "1000". With add false, Count is left
    // unchanged even when the key is new.
    if (add) doc.set(kConfigSection, kCountKey, std::to_string(count < INT_MAX ? count + 1 : count));
    doc.set(kListSection, watchIdText, name);
    return doc.save(path);
}

std::vector<Entry> ListEntries(const std::string& path) {
    std::vector<Entry> entries;
    // A missing file fails the size check, so it gives no entries.
    if (!SizeIsSane(path)) return entries;
    std::ifstream in(path, std::ios::binary);
    if (!in) return entries;
    std::vector<std::pair<std::string, std::string>> lines;
    std::string raw;
    while (std::getline(in, raw)) {
        // Strips the CR of a CR LF line end, because the stream is read in binary mode.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t eq = raw.find('=');
        // Lines without '=' are skipped, such as section headers and blank lines. Sections are not
        // tracked, so a "name=value" line under any section is listed.
        if (eq == std::string::npos) continue;
        // The split is at the first '=', so "a=b=c" gives the name "a" and the value "b=c". Both
        // sides are converted from the code page and trimmed.
        lines.emplace_back(sys::trimIni(sys::fromAnsi(raw.substr(0, eq))), sys::trimIni(sys::fromAnsi(raw.substr(eq + 1))));
    }
    // The value of a name is the one of its first line, names compared without case.
    std::unordered_map<std::string, size_t> first;
    // emplace keeps the index of the first line for each lower-cased name. With the lines "AB=x"
    // and "ab=y", both are listed and both get "x".
    for (size_t i = 0; i < lines.size(); ++i) first.emplace(LowerAscii(lines[i].first), i);
    for (const auto& line : lines) {
        const std::string& name = line.first;
        // A duplicate name still gives one entry per line; only empty names and Count lines are
        // dropped.
        if (name.empty() || EqualsNoCase(name, kCountKey)) continue;
        entries.push_back({name, lines[first.at(LowerAscii(name))].second});
    }
    return entries;
}

bool RewriteEntries(const std::string& path, const std::vector<Entry>& entries) {
    sys::IniDocument doc;
    // The document starts empty, so the saved file holds only Count, set to the entry count, and
    // the [List] lines.
    doc.set(kConfigSection, kCountKey, std::to_string(entries.size()));
    for (const Entry& e : entries) doc.set(kListSection, e.Id, e.Name);
    return doc.save(path);
}

} // namespace recong
