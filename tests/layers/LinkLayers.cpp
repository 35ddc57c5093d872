/*
 * Maps each CMake target onto the include rule's tiered folders and reports each arrow into a
 * folder the rule does not let its target reach; TargetFolders decides the folders, LinkViolations
 * judges each arrow.
 */
#include "layers/LinkLayers.h"

#include <algorithm>
#include <map>
#include <set>

namespace layers {

namespace {

// Whether a list folder belongs to the code: the root, a tiered folder or one inside it, or a
// folder that holds tiered folders (platform/).
bool isCodeList(const std::vector<Folder>& folders, const std::string& listFolder) {
    // The root list counts, and so does one in a tiered folder: "low" tests "low/CMakeLists.txt",
    // which FolderOf puts in low. "platform" counts because platform/sys starts with "platform/";
    // "tests" matches neither.
    if (listFolder.empty() || !FolderOf(folders, listFolder + "/CMakeLists.txt").empty()) return true;
    return std::any_of(folders.begin(), folders.end(),
                       [&](const Folder& f) { return f.path.compare(0, listFolder.size() + 1, listFolder + "/") == 0; });
}

} // namespace

std::vector<std::string> TargetFolders(const std::vector<Folder>& folders, const CodeTarget& target) {
    if (!isCodeList(folders, target.listFolder)) return {};
    std::set<std::string> found;
    for (const std::string& source : target.sources)
        if (std::string f = FolderOf(folders, source); !f.empty()) found.insert(f);
    if (found.empty() && !target.listFolder.empty())
        if (std::string f = FolderOf(folders, target.listFolder + "/CMakeLists.txt"); !f.empty()) found.insert(f);
    return {found.begin(), found.end()};
}

std::vector<LinkBreak> LinkViolations(const std::vector<Folder>& folders, const CodeModel& model) {
    std::map<std::string, int> tier;
    for (const Folder& f : folders) tier[f.path] = f.tier;
    const size_t n = model.targets.size();
    std::vector<std::vector<std::string>> folderOf(n);
    for (size_t i = 0; i < n; ++i) folderOf[i] = TargetFolders(folders, model.targets[i]);
    // Any pair of folders can break it, and a target with no folders never does: low_gui (tier 1)
    // linking low_base (tier 0) passes, while mid_b linking mid_a, both tier 2 in other folders,
    // breaks.
    const auto breaks = [&](size_t from, size_t to) {
        for (const std::string& own : folderOf[from])
            for (const std::string& theirs : folderOf[to])
                if (own != theirs && tier[theirs] >= tier[own]) return true;
        return false;
    };
    std::vector<LinkBreak> found;
    for (size_t i = 0; i < n; ++i) {
        std::set<size_t> named;
        for (const Arrow& a : model.targets[i].arrows) {
            // Self-arrows are skipped, and a target linked twice is reported once, with its first
            // arrow's place.
            if (a.to == i || !named.insert(a.to).second || !breaks(i, a.to)) continue;
            found.push_back(LinkBreak{model.targets[i].name, model.targets[a.to].name, a.where});
        }
    }
    return found;
}

} // namespace layers
