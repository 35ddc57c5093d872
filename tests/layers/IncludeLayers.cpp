/*
 * Checks the include rule by walking each compiled source of the code model through its includes,
 * resolved as the compiler would, and judging every hop by the tiers of the two folders. Files are
 * parsed once with comments blanked, and existence and parsed includes are cached by path across
 * all targets. Headers no compiled source reaches are checked afterwards, one level deep, with the
 * include folders of the compiled sources in their own folder.
 */
#include "layers/IncludeLayers.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace layers {

const std::vector<Folder>& SourceFolders() {
    // Built on the first call and returned by reference; folders that share a tier, such as
    // platform/sys and platform/tsync, may not include each other.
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
    // The folder must be followed by '/', so a folder's own path maps to none and "lowly/x" is not
    // in "low"; with low and low/gui listed, "low/gui/Pump.h" matches both and low/gui, the
    // longer, wins.
    std::string best;
    for (const Folder& f : folders)
        if (path.size() > f.path.size() && path.compare(0, f.path.size(), f.path) == 0 && path[f.path.size()] == '/' &&
            f.path.size() > best.size())
            best = f.path;
    return best;
}

namespace {

// The text with its comments and the insides of raw strings blanked out (line breaks kept);
// other literals are left whole, so that "//" inside one starts no comment.
std::string withoutComments(const std::string& text) {
    // Only ever overwrites characters with blanks, so line breaks stay put and IncludesOf still
    // reads one directive per line.
    std::string out = text;
    size_t i = 0;
    const size_t n = text.size();
    const auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = std::min(text.find('\n', i), n);
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t close = text.find("*/", i + 2);
            const size_t end = close == std::string::npos ? n : close + 2;
            blank(i, end);
            i = end;
        } else if (c == '"' && i > 0 && text[i - 1] == 'R') {
            // The delimiter sits between the quote and '(': for R"x( it is x, so the close
            // searched for is )x and a quote; without a '(' the scan stops and the rest stays as
            // written.
            const size_t open = text.find('(', i);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const size_t end = text.find(close, open);
            const size_t after = end == std::string::npos ? n : end + close.size();
            blank(open + 1, after - close.size()); // its lines are text, never directives
            i = after;
        } else if (c == '"' || c == '\'') {
            // A literal ends at its quote or at the end of the line (a digit separator is no literal).
            ++i;
            while (i < n && text[i] != c && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
            // Steps past the closing quote or the line break; a backslash skips the next
            // character, so '\'' ends at its third quote.
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

bool isSourceFile(const fs::path& p) {
    static const std::set<std::string> kinds = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp", ".cxx"};
    return kinds.count(p.extension().string()) > 0;
}

// A file that cannot be opened gives an empty text, so no includes.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::vector<Include> IncludesOf(const std::string& text) {
    std::vector<Include> found;
    std::istringstream lines(withoutComments(text));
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
        if (s.empty() || (s.front() != '"' && s.front() != '<')) continue; // include_next, a macro
        const char close = s.front() == '"' ? '"' : '>';
        const bool angled = s.front() == '<';
        s.remove_prefix(1);
        // An empty name, as in "" or <>, yields nothing.
        if (const size_t end = s.find(close); end != std::string_view::npos && end > 0)
            found.push_back(Include{std::string(s.substr(0, end)), angled});
    }
    return found;
}

std::vector<std::string> IncludeViolations(const std::vector<Folder>& folders, const CodeModel& model) {
    std::map<std::string, int> tier;
    for (const Folder& f : folders) tier[f.path] = f.tier;
    const fs::path& root = model.sourceRoot;

    // A path's place in the source tree; empty outside it and inside the build tree.
    const auto relative = [&](const fs::path& p) -> std::string {
        const fs::path rel = p.lexically_relative(root);
        // A path on another root gives an empty relative path, and one above the root starts with
        // "..": both are outside.
        if (rel.empty() || *rel.begin() == "..") return {};
        const fs::path inBuild = p.lexically_relative(model.buildRoot);
        // With the build tree inside the source tree, root/build/gen.h is relative to both and is
        // dropped as outside.
        if (!model.buildRoot.empty() && !inBuild.empty() && *inBuild.begin() != "..") return {};
        return rel.generic_string();
    };
    std::map<fs::path, std::vector<Include>> parsed;
    const auto includesOf = [&](const fs::path& p) -> const std::vector<Include>& {
        auto it = parsed.find(p);
        if (it == parsed.end()) it = parsed.emplace(p, IncludesOf(readText(p))).first;
        return it->second;
    };
    std::map<fs::path, bool> isFile;
    const auto exists = [&](const fs::path& p) {
        auto it = isFile.find(p);
        if (it == isFile.end()) {
            std::error_code ec;
            it = isFile.emplace(p, fs::is_regular_file(p, ec)).first;
        }
        return it->second;
    };
    const auto resolve = [&](const fs::path& from, const Include& inc, const std::vector<fs::path>& dirs) -> fs::path {
        // Candidates are normalized, so "../Base.h" beside low/gui/Pump.h becomes low/Base.h,
        // matching the cache keys and the visited set.
        if (!inc.angled)
            if (fs::path p = (from.parent_path() / inc.name).lexically_normal(); exists(p)) return p;
        for (const fs::path& d : dirs)
            if (fs::path p = (d / inc.name).lexically_normal(); exists(p)) return p;
        return {};
    };
    std::set<std::string> found;
    const auto check = [&](const std::string& fileRel, const Include& inc, const fs::path& target) {
        const std::string own = FolderOf(folders, fileRel);
        const std::string targetRel = relative(target);
        const std::string theirs = FolderOf(folders, targetRel);
        // Only includes between two different tiered folders into an equal or higher tier count:
        // mid/b/B.cpp finding mid/a/A.h goes tier 2 to tier 2, so it is reported; the set keeps
        // each once, sorted.
        if (own.empty() || theirs.empty() || own == theirs || tier[theirs] < tier[own]) return;
        const std::string written = inc.angled ? "<" + inc.name + ">" : "\"" + inc.name + "\"";
        found.insert(fileRel + ": " + written + " -> " + targetRel);
    };

    // Every compiled source and what it reaches, with the source's include folders.
    std::vector<std::vector<fs::path>> dirLists;
    // Equal include-folder lists share one id, and visited is keyed by file and id: a header is
    // walked once per distinct list, since its includes may resolve differently under another.
    std::map<std::vector<fs::path>, size_t> dirListIds;
    std::set<std::pair<fs::path, size_t>> visited;
    std::set<std::string> reached;
    std::map<std::string, std::vector<fs::path>> folderDirs; // the include folders of each folder's sources
    for (const CodeTarget& t : model.targets) {
        for (const Unit& unit : t.units) {
            const auto [id, added] = dirListIds.emplace(unit.includeDirs, dirLists.size());
            if (added) dirLists.push_back(unit.includeDirs);
            const std::vector<fs::path>& dirs = dirLists[id->second];
            // Merges, without repeats and in first-seen order, the include folders of every
            // compiled source of each folder, for the headers no source reaches.
            std::vector<fs::path>& own = folderDirs[FolderOf(folders, relative(unit.source))];
            for (const fs::path& d : dirs)
                if (std::find(own.begin(), own.end(), d) == own.end()) own.push_back(d);
            std::vector<fs::path> stack = {unit.source};
            while (!stack.empty()) {
                const fs::path file = stack.back();
                stack.pop_back();
                const std::string rel = relative(file);
                // Files outside the source tree or in the build tree are neither parsed nor
                // followed, so system headers are never read.
                if (rel.empty() || !visited.emplace(file, id->second).second) continue;
                reached.insert(rel);
                for (const Include& inc : includesOf(file)) {
                    const fs::path target = resolve(file, inc, dirs);
                    if (target.empty()) continue;
                    check(rel, inc, target);
                    stack.push_back(target);
                }
            }
        }
    }
    // The files of the tiered folders no compiled source reaches.
    for (const Folder& f : folders) {
        std::error_code ec;
        // A missing folder or a failed step sets ec and ends that folder's walk without an
        // exception.
        for (fs::recursive_directory_iterator it(root / f.path, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file() || !isSourceFile(it->path())) continue;
            const fs::path file = it->path().lexically_normal();
            const std::string rel = relative(file);
            // Nested folders such as low/gui inside low are walked twice; inserting into reached
            // makes the second pass skip them.
            if (rel.empty() || !reached.insert(rel).second) continue;
            const auto own = folderDirs.find(FolderOf(folders, rel));
            // With no compiled source in its folder, a file falls back to the source root alone;
            // its includes are checked, not followed.
            const std::vector<fs::path> dirs = own != folderDirs.end() ? own->second : std::vector<fs::path>{root};
            for (const Include& inc : includesOf(file))
                if (const fs::path target = resolve(file, inc, dirs); !target.empty()) check(rel, inc, target);
        }
    }
    return {found.begin(), found.end()};
}

} // namespace layers
