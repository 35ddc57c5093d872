/*
 * Builds the log editor's pick lists from item-list files in the user-configuration folder. Each
 * file is found without regard to letter case, and each line is converted from the code page. An
 * index file (POINT.LST or USERDEF.LST) holds one line per entry, and the name list is the text
 * before each line's last comma. A chosen name maps by its position back to its line, and the text
 * after that line's last comma names a content file whose lines, minus a header, become the
 * entries. Files are read again on each call, and a missing or unreadable file gives an empty
 * list.
 */
#include "morvane/editors/LogEditLists.h"

#include "morvane/formats/ListTextFile.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/IniFile.h"

#include <QString>

namespace logedit {

namespace {

// Item files hold at most a few thousand lines; a larger file is not read further.
constexpr size_t kMaxListLines = 10000;

// Appends '/' only when the folder is non-empty and lacks one, so "/u" and "/u/" both give "/u/"
// and an empty folder stays empty.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The lines of a content file named inside a list file, without its header line.
std::vector<std::string> contentEntries(const std::string& uconfDir, const std::string& name) {
    // A name that is not bare is refused before any read and gives no entries.
    if (!sys::isBareName(name)) return {};
    auto lines = ReadListLines(uconfDir, name);
    if (!lines || lines->empty()) return {};
    lines->erase(lines->begin());
    return *lines;
}

} // namespace

std::optional<std::vector<std::string>> ReadListLines(const std::string& dir, const std::string& name) {
    const auto path = sys::findNoCase(withSlash(dir), name);
    if (!path) return std::nullopt;
    listfile::LineReader reader;
    if (reader.Open(*path) != 0) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    int rc;
    while ((rc = reader.Next(line)) == 1 && lines.size() < kMaxListLines) lines.push_back(sys::fromAnsi(line));
    // The size test comes after Next, so one more line is read and dropped once kMaxListLines are
    // kept; only a negative code discards the whole list, including the lines already read.
    if (rc < 0) return std::nullopt;
    return lines;
}

// Example: "Reef,Bay,REEF.LST" gives "Reef,Bay" here and "REEF.LST" from AfterLastComma; "Reef"
// alone gives "" here and "Reef" there.
std::string BeforeLastComma(const std::string& line) {
    const auto pos = line.rfind(',');
    return pos == std::string::npos ? std::string() : line.substr(0, pos);
}

std::string AfterLastComma(const std::string& line) {
    const auto pos = line.rfind(',');
    return pos == std::string::npos ? line : line.substr(pos + 1);
}

std::vector<std::string> LocationNames(const std::string& uconfDir) {
    std::vector<std::string> out;
    // Every line is kept, untrimmed, even one without a comma, so list position i is file line i,
    // which PointListFor relies on.
    if (auto lines = ReadListLines(uconfDir, kPointListFile))
        for (const auto& l : *lines) out.push_back(BeforeLastComma(l));
    return out;
}

std::vector<std::string> UserItemNames(const std::string& uconfDir) {
    std::vector<std::string> out;
    if (auto lines = ReadListLines(uconfDir, kUserDefListFile))
        for (const auto& l : *lines) out.push_back(sys::trimIni(BeforeLastComma(l)));
    // Only the first item is tested, after trimming and with exact case; once it is removed, item
    // i stands for file line i + 1.
    if (!out.empty() && out.front() == kCommonItemName) out.erase(out.begin());
    return out;
}

int FindItemNoCase(const std::vector<std::string>& items, const std::string& text) {
    const QString t = QString::fromStdString(text);
    for (size_t i = 0; i < items.size(); ++i)
        if (QString::fromStdString(items[i]).compare(t, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> PointListFor(const std::string& uconfDir, const std::vector<std::string>& locations,
                                      const std::string& text) {
    const int index = FindItemNoCase(locations, text);
    if (index < 0) return {};
    // The file is read again, so a location list made from an older file can point past its end,
    // which gives no sites.
    const auto lines = ReadListLines(uconfDir, kPointListFile);
    if (!lines || static_cast<size_t>(index) >= lines->size()) return {};
    return contentEntries(uconfDir, AfterLastComma((*lines)[static_cast<size_t>(index)]));
}

std::vector<std::string> UserEntryListFor(const std::string& uconfDir, const std::vector<std::string>& items,
                                          const std::string& text) {
    std::vector<std::string> out;
    // The case-insensitive match only gates the item lookup; the common entries below are appended
    // either way.
    if (FindItemNoCase(items, text) >= 0) {
        if (const auto lines = ReadListLines(uconfDir, kUserDefListFile)) {
            // The exact spelling decides which line; the list does not hold the common first line.
            int pos = 0;
            for (int i = static_cast<int>(items.size()) - 1; i >= 1; --i) {
                if (items[static_cast<size_t>(i)] == text) {
                    pos = i;
                    break;
                }
            }
            const size_t line = static_cast<size_t>(pos) + 1;
            if (line < lines->size()) out = contentEntries(uconfDir, AfterLastComma((*lines)[line]));
        }
    }
    if (auto common = ReadListLines(uconfDir, kUserCommonListFile); common && !common->empty())
        out.insert(out.end(), common->begin() + 1, common->end());
    return out;
}

} // namespace logedit
