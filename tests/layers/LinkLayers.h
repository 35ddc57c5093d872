#pragma once
// The link rule between the source folders' CMake targets, the twin of the include rule: a
// target links only targets of its own folder and of folders of lower tiers. The targets and
// their arrows are read from the CMake lists themselves.
#include "layers/IncludeLayers.h"

#include <map>
#include <string>
#include <vector>

namespace layers {

struct Target {
    std::string name;
    // A file the target is made of (its first source), else its CMake list: the target's folder
    // is the folder of this path.
    std::string where;
    std::vector<std::string> links; // every target or library named as linked, as written
    std::string aliasOf;            // for an alias, the target it names
};

// The targets the CMake lists define and what each links: `lists` maps each list's folder
// (relative to the source root, without a trailing '/') to its text. Knows the lists' own
// commands: set, add_library (also ALIAS), add_executable, target_link_libraries and
// morvane_library; a variable stands for the list it was set to in the same file.
std::vector<Target> CMakeTargets(const std::map<std::string, std::string>& lists);

// Every link that breaks the rule, as "target -> target". A name that is no target of the lists
// (Qt, SQLite, a system library) is outside the rule; an alias stands for its target.
std::vector<std::string> LinkViolations(const std::vector<Folder>& folders, const std::vector<Target>& targets);

} // namespace layers
