// The link rule between the source folders' CMake targets, on made-up lists (so that the check
// is known to catch what it should) and on the real ones.
#include "layers/LinkLayers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace layers;

namespace {

const fs::path kSourceRoot = MORVANE_SOURCE_DIR;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::vector<Folder> kFolders = {{"low", 0}, {"low/gui", 1}, {"mid/a", 2}, {"mid/b", 2}, {"top", 3}};

// The lists of a small tree where every arrow keeps the rule; each case adds one list.
std::map<std::string, std::string> tree() {
    return {
        {"low", "# the lowest\nmorvane_library(low_base STATIC SOURCES Base.cpp)\n"
                "morvane_library(low_gui STATIC\n  SOURCES gui/Pump.cpp\n  PUBLIC_LIBS low_base Qt6::Widgets)\n"},
        {"mid/a", "set(A_LIBS low_base\n  low_gui)\nmorvane_library(mid_a STATIC SOURCES A.cpp PUBLIC_LIBS ${A_LIBS})\n"
                  "add_library(mid_a_old ALIAS mid_a)\n"},
        {"mid/b", "file(GLOB B_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)\n"
                  "morvane_library(mid_b STATIC SOURCES ${B_SOURCES} LIBS low_base)\n"},
        {"top", "add_executable(top_exe main.cpp)\ntarget_link_libraries(top_exe PRIVATE mid_a mid_b)\n"},
    };
}

TEST(LinkLayers, TheRuleCatchesUpwardAndSidewaysLinks) {
    struct Case {
        const char* what;
        const char* folder;
        const char* list;
        const char* broken; // the arrow reported, or null
    } cases[] = {
        {"nothing added", "other", "", nullptr},
        {"down, by target_link_libraries", "mid/b", "target_link_libraries(mid_b PUBLIC low_gui)\n", nullptr},
        {"up from the lowest", "low",
         "morvane_library(low_base STATIC SOURCES Base.cpp PUBLIC_LIBS mid_a)\n", "low_base -> mid_a"},
        {"sideways within a tier", "mid/b", "target_link_libraries(mid_b PRIVATE mid_a)\n", "mid_b -> mid_a"},
        {"sideways through an alias", "mid/b", "target_link_libraries(mid_b PRIVATE mid_a_old)\n",
         "mid_b -> mid_a_old"},
        {"up from a sub-folder's sources", "low", "target_link_libraries(low_gui PUBLIC mid_a)\n", "low_gui -> mid_a"},
        {"up through a variable", "low",
         "set(MORE\n  top_exe\n)\nmorvane_library(low_more STATIC SOURCES More.cpp LIBS ${MORE})\n",
         "low_more -> top_exe"},
        {"the base reaching its gui part", "low", "target_link_libraries(low_base PUBLIC low_gui)\n",
         "low_base -> low_gui"},
        {"a commented link is none", "mid/b", "# target_link_libraries(mid_b PRIVATE top_exe)\n", nullptr},
        {"a library outside the lists", "low", "target_link_libraries(low_base PUBLIC SQLite::SQLite3 m)\n", nullptr},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> lists = tree();
        lists[c.folder] += c.list;
        const std::vector<std::string> found = LinkViolations(kFolders, CMakeTargets(lists));
        if (c.broken) EXPECT_EQ(found, std::vector<std::string>{c.broken}) << c.what;
        else EXPECT_TRUE(found.empty()) << c.what << ": " << (found.empty() ? "" : found.front());
    }
}

TEST(LinkLayers, NoTargetLinksUpOrSideways) {
    // A folder without a list of its own (platform/sys/gui) has its targets made in the one above.
    std::map<std::string, std::string> lists;
    for (const Folder& f : SourceFolders()) {
        const fs::path list = kSourceRoot / f.path / "CMakeLists.txt";
        if (fs::exists(list)) lists[f.path] = readText(list);
    }
    const std::vector<Target> targets = CMakeTargets(lists);
    const auto linksOf = [&](const std::string& name) {
        for (const Target& t : targets)
            if (t.name == name) return t.links;
        return std::vector<std::string>{};
    };
    // The reader finds the arrows the lists hold, also those behind variables.
    ASSERT_GT(targets.size(), 20u);
    const auto links = [&](const std::string& from, const std::string& to) {
        const std::vector<std::string> l = linksOf(from);
        return std::find(l.begin(), l.end(), to) != l.end();
    };
    EXPECT_TRUE(links("morvane_mainwindow", "morvane_core"));
    EXPECT_TRUE(links("morvane_common", "morvane_db"));
    EXPECT_TRUE(links("Morvane", "morvane_mainwindow"));
    for (const std::string& v : LinkViolations(SourceFolders(), targets)) ADD_FAILURE() << v;
}

} // namespace
