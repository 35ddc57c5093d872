// Both rules on a small project of their own, configured with this build's CMake, generator and
// compiler: the arrows and include folders are CMake's, however the lists write them.
#include "layers/IncludeLayers.h"
#include "layers/LinkLayers.h"
#include "layers/RealTree.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace layers;
using testsupport::writeFile;

namespace {

const std::vector<Folder> kFolders = {{"low", 0}, {"low/gui", 1}, {"mid/a", 2}, {"mid/b", 2}, {"top", 3}};

// The project: every file, with the arrows and includes that break the rule marked "wrong".
const std::vector<std::pair<const char*, const char*>> kProject = {
    {"CMakeLists.txt",
     "cmake_minimum_required(VERSION 3.25)\n"
     "project(fake LANGUAGES CXX)\n"
     "add_subdirectory(low)\n"
     "add_subdirectory(mid)\n"
     "add_subdirectory(top)\n"
     "add_subdirectory(tests)\n"
     "target_link_libraries(low_base PRIVATE top_lib) # wrong, written in the root list; and a cycle\n"},
    {"low/CMakeLists.txt",
     "add_library(low_base STATIC Base.cpp Relative.cpp Included.cpp)\n"
     "target_include_directories(low_base PUBLIC ${CMAKE_SOURCE_DIR})\n"
     "add_library(low_gui STATIC gui/Pump.cpp)\n"
     "target_link_libraries(low_gui PUBLIC low_base)\n"
     "add_library(low_genex STATIC Genex.cpp)\n"
     "target_link_libraries(low_genex PRIVATE $<$<BOOL:ON>:top_lib>) # wrong, behind a generator expression\n"
     "target_link_libraries(low_genex PRIVATE $<$<CONFIG:NoSuchConfig>:mid_b>) # no link in this build\n"},
    {"mid/CMakeLists.txt",
     "add_library(mid_a STATIC a/A.cpp)\n"
     "target_include_directories(mid_a PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/a PRIVATE ${CMAKE_SOURCE_DIR}/low/gui)\n"
     "target_link_libraries(mid_a PUBLIC low_gui)\n"
     "add_subdirectory(b)\n"
     "target_link_libraries(mid_b PRIVATE mid_a) # wrong, sideways, from the list above\n"},
    {"mid/b/CMakeLists.txt", "add_library(mid_b STATIC B.cpp)\ntarget_link_libraries(mid_b PUBLIC low_base)\n"},
    {"top/CMakeLists.txt",
     "add_library(top_lib STATIC T.cpp)\n"
     "target_link_libraries(top_lib PUBLIC mid_a mid_b)\n"
     "add_executable(top_exe main.cpp)\n"
     "target_link_libraries(top_exe PRIVATE top_lib)\n"},
    {"tests/CMakeLists.txt",
     "add_executable(low_test LowTest.cpp ${CMAKE_SOURCE_DIR}/low/Base.cpp)\n"
     "target_link_libraries(low_test PRIVATE top_lib)\n"},
    {"low/Base.h", "#pragma once\n"},
    {"low/Base.cpp",
     "#include \"Base.h\"\n"
     "#include \"gui/Pump.h\" // wrong: beside the file, into the gui part\n"
     "#include <vector>\n#include \"Missing.h\"\n"
     "// #include \"../top/T.h\"\n/*\n#include <top/T.h>\n*/\n"},
    {"low/Relative.cpp", "#include \"../top/T.h\" // wrong: up, through ../\n"},
    {"low/Included.cpp", "#include <mid/b/B.h> // wrong: up, through the source root\n"},
    {"low/Orphan.h", "#include \"top/T.h\" // wrong, in a header no source includes\n"},
    {"low/Genex.cpp", ""},
    {"low/gui/Pump.h", "#pragma once\n#include \"../Base.h\"\n"},
    {"low/gui/Pump.cpp", "#include \"Pump.h\"\n#include \"low/Base.h\"\n"},
    {"mid/a/A.h", "#pragma once\n#include <Pump.h>\n"},
    {"mid/a/A.cpp", "#include <A.h>\n#include <Pump.h>\n"},
    {"mid/b/B.h", "#pragma once\n#include \"low/Base.h\"\n"},
    {"mid/b/B.cpp", "#include \"B.h\"\n#include <A.h> // wrong: sideways, through an include folder mid_a gives\n"},
    {"top/T.h", "#pragma once\n#include \"../mid/b/B.h\"\n#include <mid/a/A.h>\n"},
    {"top/T.cpp", "#include \"T.h\"\n"},
    {"top/main.cpp", "#include \"top/T.h\"\n"},
    {"tests/LowTest.cpp", "#include \"top/T.h\"\n#include \"../top/T.h\"\n"},
};

} // namespace

TEST(CodeModel, TheRulesSeeWhatCMakeSees) {
    testsupport::TempFolders temp;
    const fs::path source = fs::path(temp.root()) / "fake";
    const fs::path build = fs::path(temp.root()) / "fake-build";
    for (const auto& [path, text] : kProject) writeFile((source / path).string(), text);
    ASSERT_EQ(ConfigureForCodeModel(ThisBuildsCMake(), source, build), "");
    std::string error;
    const CodeModel model = ReadCodeModel(build, error);
    ASSERT_EQ(error, "");

    // Each wrong link, as written, wherever it stands: also the one that closes a cycle of
    // static libraries, where CMake's dependencies hold only an order of the cycle's targets.
    std::vector<std::string> links;
    for (const LinkBreak& b : LinkViolations(kFolders, model)) links.push_back(b.from + " -> " + b.to);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"low_base -> top_lib", "low_genex -> top_lib", "mid_b -> mid_a"}));

    // Each wrong include, of either form, found as the compiler finds it; the test's own files
    // and what is found nowhere are outside the rule.
    EXPECT_EQ(IncludeViolations(kFolders, model), (std::vector<std::string>{
                                                     "low/Base.cpp: \"gui/Pump.h\" -> low/gui/Pump.h",
                                                     "low/Included.cpp: <mid/b/B.h> -> mid/b/B.h",
                                                     "low/Orphan.h: \"top/T.h\" -> top/T.h",
                                                     "low/Relative.cpp: \"../top/T.h\" -> top/T.h",
                                                     "mid/b/B.cpp: <A.h> -> mid/a/A.h",
                                                 }));

    // A tree never configured for it has no model.
    EXPECT_TRUE(ReadCodeModel(temp.root(), error).targets.empty());
    EXPECT_NE(error, "");
}
