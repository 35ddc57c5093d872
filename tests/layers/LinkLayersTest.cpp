// The link rule between the source folders' CMake targets, on made-up code models (so that the
// rule is known to catch what it should) and on the real build tree's.
#include "layers/LinkLayers.h"
#include "layers/RealTree.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;
using namespace layers;

namespace {

const std::vector<Folder> kFolders = {{"low", 0}, {"low/gui", 1}, {"mid/a", 2}, {"mid/b", 2}, {"top", 3}};

struct Made {
    const char* name;
    const char* list;                 // the folder of the list that defines it
    std::vector<std::string> sources;
    std::vector<std::string> dependsOn;
};

// A code model of the targets; each arrow is placed at "<its list>/CMakeLists.txt:1".
CodeModel modelOf(const std::vector<Made>& made) {
    CodeModel model;
    std::map<std::string, size_t> index;
    for (const Made& m : made) {
        index[m.name] = model.targets.size();
        model.targets.push_back(CodeTarget{m.name, m.list, m.sources, {}, {}});
    }
    for (const Made& m : made)
        for (const std::string& to : m.dependsOn)
            model.targets[index[m.name]].arrows.push_back(Arrow{index.at(to), std::string(m.list) + "/CMakeLists.txt:1"});
    return model;
}

std::vector<std::string> arrows(const std::vector<LinkBreak>& breaks) {
    std::vector<std::string> shown;
    for (const LinkBreak& b : breaks) shown.push_back(b.from + " -> " + b.to);
    std::sort(shown.begin(), shown.end());
    return shown;
}

} // namespace

TEST(LinkLayers, TheRuleCatchesUpwardAndSidewaysArrows) {
    // A tree where every arrow keeps the rule; each case adds a target.
    const std::vector<Made> tree = {
        {"low_base", "low", {"low/Base.cpp"}, {}},
        {"low_gui", "low", {"low/gui/Pump.cpp"}, {"low_base"}},                // made in the list above its folder
        {"mid_a", "mid", {"mid/a/A.cpp", "mid/a/A.h"}, {"low_gui", "low_base"}}, // in a list above every tier
        {"mid_b", "mid/b", {"mid/b/B.cpp"}, {"low_base"}},
        {"mid_b_shared", "mid/b", {}, {"mid_b", "low_base"}}, // no sources of its own: its list's folder
        {"top_exe", "top", {"top/main.cpp"}, {"mid_a", "mid_b_shared", "mid_b", "low_gui", "low_base"}},
        {"top_copy", "tests/top", {"tests/top/T.cpp", "mid/a/A.cpp"}, {"top_exe"}}, // a test's target
        {"autogen", "", {}, {"top_exe"}}, // a target of the root list, outside every tiered folder
    };
    struct Case {
        const char* what;
        Made added;
        std::vector<std::string> broken;
    } cases[] = {
        {"nothing added", {"low_more", "low", {"low/More.cpp"}, {"low_base"}}, {}},
        {"up from the lowest", {"low_more", "low", {"low/More.cpp"}, {"mid_a"}}, {"low_more -> mid_a"}},
        {"sideways within a tier", {"mid_b_more", "mid/b", {"mid/b/More.cpp"}, {"mid_a"}}, {"mid_b_more -> mid_a"}},
        {"the base reaching its gui part", {"low_more", "low", {"low/More.cpp"}, {"low_gui"}}, {"low_more -> low_gui"}},
        {"up to a target without sources", {"low_more", "low", {"low/More.cpp"}, {"mid_b_shared"}},
         {"low_more -> mid_b_shared"}},
        {"from a target of a list above its folder", {"mid_more", "mid", {"mid/b/More.cpp"}, {"mid_a"}},
         {"mid_more -> mid_a"}},
        {"from a target of the root list", {"rooted", "", {"low/Rooted.cpp"}, {"top_exe"}}, {"rooted -> top_exe"}},
        {"a target in two folders, one of them lower", {"split", "", {"low/S.cpp", "mid/a/S.cpp"}, {"mid_a"}},
         {"split -> mid_a"}},
        {"a test's target is outside the rule", {"test_low", "tests/low", {"low/Base.cpp"}, {"top_exe"}}, {}},
        {"a target outside every folder is outside the rule", {"low_more", "low", {"low/More.cpp"}, {"autogen"}}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Made> made = tree;
        made.push_back(c.added);
        EXPECT_EQ(arrows(LinkViolations(kFolders, modelOf(made))), c.broken) << c.what;
    }
}

TEST(LinkLayers, NoTargetLinksUpOrSideways) {
    std::string error;
    const CodeModel* found = RealTree(error);
    ASSERT_TRUE(found) << error;
    const CodeModel& model = *found;
    // The arrows between folders are there, whatever the targets are called.
    const auto arrowBetween = [&](const std::string& from, const std::string& to) {
        for (const CodeTarget& t : model.targets) {
            const std::vector<std::string> own = TargetFolders(SourceFolders(), t);
            if (std::find(own.begin(), own.end(), from) == own.end()) continue;
            for (const Arrow& a : t.arrows) {
                const std::vector<std::string> theirs = TargetFolders(SourceFolders(), model.targets[a.to]);
                if (std::find(theirs.begin(), theirs.end(), to) != theirs.end()) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(arrowBetween("morvane", "morvane/mainwindow"));
    EXPECT_TRUE(arrowBetween("morvane/mainwindow", "morvane/core"));
    EXPECT_TRUE(arrowBetween("stelbrin", "common"));
    for (const LinkBreak& b : LinkViolations(SourceFolders(), model))
        ADD_FAILURE() << b.from << " -> " << b.to << (b.where.empty() ? "" : ", at " + b.where);
}
