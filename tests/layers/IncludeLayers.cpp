#include "layers/IncludeLayers.h"

#include <sstream>
#include <string_view>

namespace layers {

const std::vector<Folder>& SourceFolders() {
    static const std::vector<Folder> folders = {
        // the platform's services without Qt, and the watch's time sync
        {"platform/sys", 0}, {"platform/tsync", 0},
        // the table layer and the connections and movies, on those services alone
        {"platform/db", 1}, {"platform/obex", 1}, {"platform/serial", 1}, {"platform/media", 1},
        // the event loop's seams and the charts: the widget parts
        {"platform/sys/gui", 2}, {"platform/chart", 2},
        // report pages, drawn through the widget parts
        {"platform/report", 3},
        // the libraries on the platform alone
        {"pellivar", 4}, {"ostrane", 4}, {"rvx", 4},
        {"common", 5},
        // the print libraries and the log-book core
        {"stelbrin", 6}, {"davrelle", 6}, {"morvane/core", 6},
        // what several feature folders share
        {"morvane/formats", 7}, {"morvane/settings", 7}, {"morvane/dialogs", 7},
        // the feature folders
        {"morvane/transfer", 8}, {"morvane/graph", 8}, {"morvane/graph/html", 8}, {"morvane/editors", 8},
        {"morvane/mainwindow", 9},
        {"morvane", 10},
    };
    return folders;
}

std::string FolderOf(const std::vector<Folder>& folders, const std::string& path) {
    std::string best;
    for (const Folder& f : folders)
        if (path.size() > f.path.size() && path.compare(0, f.path.size(), f.path) == 0 && path[f.path.size()] == '/' &&
            f.path.size() > best.size())
            best = f.path;
    return best;
}

std::vector<std::string> QuotedIncludes(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string_view s = line;
        const auto skipBlanks = [&s] {
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        };
        skipBlanks();
        if (s.empty() || s.front() != '#') continue;
        s.remove_prefix(1);
        skipBlanks();
        if (s.substr(0, 7) != "include") continue;
        s.remove_prefix(7);
        skipBlanks();
        if (s.empty() || s.front() != '"') continue;
        s.remove_prefix(1);
        if (const size_t end = s.find('"'); end != std::string_view::npos) found.emplace_back(s.substr(0, end));
    }
    return found;
}

std::vector<std::string> Violations(const std::vector<Folder>& folders, const std::map<std::string, std::string>& files) {
    std::map<std::string, int> tier;
    for (const Folder& f : folders) tier[f.path] = f.tier;
    std::vector<std::string> found;
    for (const auto& [file, text] : files) {
        const std::string own = FolderOf(folders, file);
        if (own.empty()) continue;
        for (const std::string& inc : QuotedIncludes(text)) {
            const std::string theirs = FolderOf(folders, inc);
            if (theirs.empty() || theirs == own) continue;
            if (tier[theirs] >= tier[own]) found.push_back(file + ": " + inc);
        }
    }
    return found;
}

} // namespace layers
