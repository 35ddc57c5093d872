// The include rule between the source folders: how includes are read, and the real tree. How
// they are looked up is tested on a configured project of its own (CodeModelTest).
#include "layers/IncludeLayers.h"
#include "layers/RealTree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;
using namespace layers;

namespace {

const fs::path kSourceRoot = MORVANE_SOURCE_DIR;

bool isSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// The source folders at the top of the tree; the tests, benchmarks and tools follow rules of their own.
bool isCodeFolder(const std::string& name) {
    static const std::set<std::string> others = {"tests", "bench", "cmake", "help", "scripts"};
    return name.front() != '.' && name.rfind("build", 0) != 0 && others.count(name) == 0;
}

std::string shown(const std::vector<Include>& includes) {
    std::string s;
    for (const Include& i : includes) s += (i.angled ? "<" + i.name + ">" : "\"" + i.name + "\"") + " ";
    return s;
}

} // namespace

TEST(IncludeLayers, EveryFormOfIncludeIsReadAndCommentsHoldNone) {
    struct Case {
        const char* text;
        const char* includes; // as shown(): each include and a blank
    } cases[] = {
        {"#include \"low/L.h\"\n#include <QString>\n#include <morvane/core/LogBook.h>\n",
         "\"low/L.h\" <QString> <morvane/core/LogBook.h> "},
        {"  #  include \"../top/T.h\"\n\t#include\t<x/y.h>\n", "\"../top/T.h\" <x/y.h> "},
        {"// #include \"top/T.h\"\nint a; // #include <top/T.h>\n", ""},
        {"/* a comment\n#include \"top/T.h\"\n   over lines */\n#include \"after.h\"\n", "\"after.h\" "},
        {"const char* s = \"/*\";\n#include \"seen.h\"\n// */\n", "\"seen.h\" "},
        {"auto r = R\"x(\n#include \"inside.h\"\n)x\";\n#include \"seen.h\"\n", "\"seen.h\" "},
        {"int n = 1'000;\n#include \"seen.h\"\nchar c = '\\'';\n#include <also.h>\n", "\"seen.h\" <also.h> "},
        {"#include_next <stdlib.h>\n#include SOME_MACRO\n#define X \"#include\"\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(IncludesOf(c.text)), c.includes) << c.text;
}

TEST(IncludeLayers, EveryFolderWithSourcesHasATier) {
    const std::vector<Folder>& folders = SourceFolders();
    const auto listed = [&](const std::string& path) {
        for (const Folder& f : folders)
            if (f.path == path) return true;
        return false;
    };
    for (const fs::directory_entry& top : fs::directory_iterator(kSourceRoot)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || !isCodeFolder(name)) continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
            if (!e.is_regular_file() || !isSource(e.path())) continue;
            const std::string dir = fs::relative(e.path().parent_path(), kSourceRoot).generic_string();
            EXPECT_TRUE(listed(dir)) << dir << " holds sources but has no tier";
        }
    }
}

TEST(IncludeLayers, NoFolderReachesUpOrSideways) {
    std::string error;
    const CodeModel* model = RealTree(error);
    ASSERT_TRUE(model) << error;
    // The model is this very tree's, and its compiled sources carry their include folders.
    ASSERT_EQ(fs::weakly_canonical(model->sourceRoot), fs::weakly_canonical(kSourceRoot));
    size_t units = 0;
    for (const CodeTarget& t : model->targets) units += t.units.size();
    ASSERT_GT(units, 200u);
    for (const std::string& v : IncludeViolations(SourceFolders(), *model)) ADD_FAILURE() << v;
}
