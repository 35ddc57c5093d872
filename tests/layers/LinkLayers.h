#pragma once
// The link rule between the source folders' CMake targets, the twin of the include rule: a
// target links only targets of its own folder and of folders of lower tiers. The arrows are
// CMake's own (CodeModel.h), so it does not matter in which list, through which variable or
// function or behind which generator expression a link is written.
#include "layers/CodeModel.h"
#include "layers/IncludeLayers.h"

#include <string>
#include <vector>

namespace layers {

// The folders a target is made of: the tiered folders its sources lie in; for one without
// sources there (a library made of another's objects, a custom target), the folder of the list
// that defines it. None for a target the lists of the tests, benchmarks or tools define (they
// follow rules of their own), nor for one outside every tiered folder: such a target is outside
// the rule, as Qt or SQLite are.
std::vector<std::string> TargetFolders(const std::vector<Folder>& folders, const CodeTarget& target);

struct LinkBreak {
    std::string from, to; // target names
    std::string where;    // the command that made the arrow, as "list:line"
};

// Every link that breaks the rule, once.
std::vector<LinkBreak> LinkViolations(const std::vector<Folder>& folders, const CodeModel& model);

} // namespace layers
