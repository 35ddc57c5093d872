/*
 * Helpers for the CSV export's file choice. Paths are split on '/' only. A filter string of
 * description and pattern pairs split by '|' is turned into the Qt file dialog's ";;" list. The
 * chosen name gets ".csv" when needed, and CheckCsvFileName sorts it into write, refuse or ask
 * before overwriting.
 */
#include "morvane/transfer/CsvExport.h"

#include "morvane/transfer/ExchangeFormat.h"
#include "platform/sys/FileNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace exchange {

// With no '/', the whole path is the name.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // With no '/', the folder is "./"; otherwise it keeps its slash, so "/a/b.csv" gives "/a/".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string FileDialogFilter(const std::string& catalogueFilter) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t bar = catalogueFilter.find('|', start);
        parts.push_back(catalogueFilter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); i += 2) {
        std::string entry = parts[i];
        // A description that already contains its patterns in parentheses is kept as it is. A
        // final description with no pattern part is kept bare.
        if (i + 1 < parts.size() && entry.find('(' + parts[i + 1] + ')') == std::string::npos) {
            std::string patterns = parts[i + 1];
            std::replace(patterns.begin(), patterns.end(), ';', ' ');
            entry += " (" + patterns + ")";
        }
        if (entry.empty()) continue;
        if (!out.empty()) out += ";;";
        out += entry;
    }
    return out;
}

std::string WithCsvExtension(const std::string& path) {
    const std::string name = FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    // Only the file name is checked, so a dot in a folder name is ignored; "a.CSV" is kept, and
    // "a.csv.bak" becomes "a.csv.bak.csv".
    if (dot != std::string::npos && sys::equalsNoCase(name.substr(dot), ".csv")) return path;
    return path + ".csv";
}

TCsvNameCheck CheckCsvFileName(const std::string& path) {
    const std::string name = FileNameOf(path);
    // The reserved names are refused case-insensitively, whether or not the file exists.
    for (const char* marker : {"CNTHGM.CCC", "CNTWGM.CCC", "logtable.csv", "LOG2001.CSV", kDataFileName})
        if (sys::equalsNoCase(name, marker)) return TCsvNameCheck::Inhibited;
    std::error_code ec;
    // The link itself is checked, so a link that points nowhere still counts as an existing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return TCsvNameCheck::Ok;
    if (sys::equalsNoCase(name, kCsvFileName)) return TCsvNameCheck::NoOverwrite;
    return TCsvNameCheck::AskOverwrite;
}

} // namespace exchange
