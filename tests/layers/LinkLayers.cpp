#include "layers/LinkLayers.h"

#include <cctype>

namespace layers {

namespace {

struct Command {
    std::string name;
    std::vector<std::string> args;
};

// The commands of a CMake list with their arguments: comments dropped, quotes taken off,
// parentheses inside the arguments (of conditions) left out.
std::vector<Command> commandsOf(const std::string& text) {
    std::vector<Command> commands;
    size_t i = 0;
    const auto skipBlanksAndComments = [&] {
        while (i < text.size()) {
            if (std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            else if (text[i] == '#') {
                while (i < text.size() && text[i] != '\n') ++i;
            } else break;
        }
    };
    while (true) {
        skipBlanksAndComments();
        if (i >= text.size()) break;
        size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        Command command{text.substr(start, i - start), {}};
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (command.name.empty() || i >= text.size() || text[i] != '(') {
            ++i; // not a command: step over the character
            continue;
        }
        ++i;
        int depth = 1;
        while (i < text.size() && depth > 0) {
            skipBlanksAndComments();
            if (i >= text.size()) break;
            const char c = text[i];
            if (c == '(') {
                ++depth;
                ++i;
            } else if (c == ')') {
                --depth;
                ++i;
            } else if (c == '"') {
                const size_t close = text.find('"', i + 1);
                const size_t end = close == std::string::npos ? text.size() : close;
                command.args.push_back(text.substr(i + 1, end - i - 1));
                i = end + 1;
            } else {
                start = i;
                while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '(' &&
                       text[i] != ')' && text[i] != '#')
                    ++i;
                command.args.push_back(text.substr(start, i - start));
            }
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

bool isSourceName(const std::string& s) {
    const auto endsWith = [&](const char* tail) {
        const std::string t = tail;
        return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
    };
    return endsWith(".cpp") || endsWith(".c") || endsWith(".h");
}

std::string joined(const std::string& folder, const std::string& file) {
    return folder.empty() ? file : folder + "/" + file;
}

} // namespace

std::vector<Target> CMakeTargets(const std::map<std::string, std::string>& lists) {
    std::vector<Target> targets;
    std::map<std::string, size_t> byName;
    const auto target = [&](const std::string& name, const std::string& folder) -> Target& {
        auto [it, added] = byName.emplace(name, targets.size());
        if (added) targets.push_back(Target{name, joined(folder, "CMakeLists.txt"), {}, {}});
        return targets[it->second];
    };
    for (const auto& [folder, text] : lists) {
        std::map<std::string, std::vector<std::string>> variables;
        for (Command& command : commandsOf(text)) {
            // A variable that is a whole argument stands for its list; one inside a word, or
            // one this file did not set, for nothing that matters here.
            std::vector<std::string> args;
            for (const std::string& a : command.args) {
                if (a.size() > 3 && a.compare(0, 2, "${") == 0 && a.back() == '}' && a.find('$', 1) == std::string::npos) {
                    const auto found = variables.find(a.substr(2, a.size() - 3));
                    if (found != variables.end()) args.insert(args.end(), found->second.begin(), found->second.end());
                } else {
                    args.push_back(a);
                }
            }
            if (args.empty()) continue;
            const std::string& name = command.name;
            if (name == "set") {
                variables[args[0]] = std::vector<std::string>(args.begin() + 1, args.end());
            } else if (name == "add_library" && args.size() >= 3 && args[1] == "ALIAS") {
                target(args[0], folder).aliasOf = args[2];
            } else if (name == "add_library" || name == "add_executable" || name == "morvane_library") {
                Target& t = target(args[0], folder);
                std::string section = "SOURCES";
                for (size_t k = 1; k < args.size(); ++k) {
                    const std::string& a = args[k];
                    if (a == "SOURCES" || a == "LIBS" || a == "PUBLIC_LIBS") section = a;
                    else if (section != "SOURCES") t.links.push_back(a);
                    else if (isSourceName(a) && t.where == joined(folder, "CMakeLists.txt")) t.where = joined(folder, a);
                }
            } else if (name == "target_link_libraries") {
                Target& t = target(args[0], folder);
                for (size_t k = 1; k < args.size(); ++k)
                    if (args[k] != "PUBLIC" && args[k] != "PRIVATE" && args[k] != "INTERFACE") t.links.push_back(args[k]);
            }
        }
    }
    return targets;
}

std::vector<std::string> LinkViolations(const std::vector<Folder>& folders, const std::vector<Target>& targets) {
    std::map<std::string, int> tier;
    for (const Folder& f : folders) tier[f.path] = f.tier;
    std::map<std::string, const Target*> byName;
    for (const Target& t : targets) byName[t.name] = &t;
    const auto resolved = [&](const std::string& name) -> const Target* {
        const Target* t = nullptr;
        std::string look = name;
        for (int hops = 0; hops < 8; ++hops) { // an alias of an alias, never a loop
            const auto found = byName.find(look);
            if (found == byName.end()) return t;
            t = found->second;
            if (t->aliasOf.empty()) return t;
            look = t->aliasOf;
        }
        return t;
    };
    std::vector<std::string> found;
    for (const Target& t : targets) {
        const std::string own = FolderOf(folders, t.where);
        if (own.empty() || !t.aliasOf.empty()) continue;
        for (const std::string& link : t.links) {
            const Target* other = resolved(link);
            if (!other) continue;
            const std::string theirs = FolderOf(folders, other->where);
            if (theirs.empty() || theirs == own) continue;
            if (tier[theirs] >= tier[own]) found.push_back(t.name + " -> " + link);
        }
    }
    return found;
}

} // namespace layers
