#pragma once
// The build as CMake itself sees it: the targets, the CMake list that defines each, the targets
// each links and the include folders each source is compiled with. A configure of the sources
// into a tree of its own answers the code-model query of CMake's file API (targets, sources,
// include folders) and writes CMake's target graph (--graphviz: the links as the lists make
// them, generator expressions evaluated), so a link is seen wherever it is written: in the
// target's own list, another list, through a variable or function, or behind a generator
// expression.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace layers {

// How to configure: the CMake, generator and compilers of the build that runs the test.
struct CMakeRun {
    std::string cmake, generator, makeProgram, cCompiler, cxxCompiler, buildType;
};

// Configures `source` into `build` (made when missing; configured again when it exists), asking
// for the code model and the target graph; "" or what went wrong, with CMake's output.
std::string ConfigureForCodeModel(const CMakeRun& run, const std::filesystem::path& source,
                                  const std::filesystem::path& build);

// One compiled source of a target and its include folders, in the compiler's order.
struct Unit {
    std::filesystem::path source; // absolute
    std::vector<std::filesystem::path> includeDirs;
};

struct Arrow {
    size_t to;         // the target linked, an index into CodeModel::targets
    std::string where; // the command of a CMake list that made it, as "list:line", when CMake says
};

struct CodeTarget {
    std::string name;
    std::string listFolder;           // the folder of the list that defines it, relative to the source root ("" for the root)
    std::vector<std::string> sources; // its sources in the source tree, relative to the source root; generated ones left out
    std::vector<Unit> units;          // its compiled sources in the source tree
    std::vector<Arrow> arrows;        // the targets it links itself, privately, publicly or for its users only
};

struct CodeModel {
    std::filesystem::path sourceRoot, buildRoot;
    std::vector<CodeTarget> targets;
};

// The code model of a tree ConfigureForCodeModel configured. On failure, error says what is
// missing and the model is empty.
CodeModel ReadCodeModel(const std::filesystem::path& build, std::string& error);

} // namespace layers
