// The include rule between the source folders, on a made-up tree (so that the check is known to
// catch what it should) and on the real one.
#include "layers/IncludeLayers.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace layers;

namespace {

const fs::path kSourceRoot = MORVANE_SOURCE_DIR;

bool isSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source folders at the top of the tree; the tests, benchmarks and tools follow rules of their own.
bool isCodeFolder(const std::string& name) {
    static const std::set<std::string> others = {"tests", "bench", "cmake", "help", "scripts"};
    return name.front() != '.' && name.rfind("build", 0) != 0 && others.count(name) == 0;
}

} // namespace

TEST(IncludeLayers, TheRuleCatchesUpwardAndSidewaysIncludes) {
    const std::vector<Folder> folders = {{"low", 0}, {"mid/a", 1}, {"mid/b", 1}, {"mid/b/inner", 1}, {"top", 2}};
    struct Case {
        const char* file;
        const char* text;
        bool broken;
    } cases[] = {
        {"mid/a/A.cpp", "#include \"low/L.h\"\n#include \"mid/a/A.h\"\n#include <QString>\n", false},
        {"top/T.cpp", "#include \"mid/a/A.h\"\n#include \"low/L.h\"\n", false},
        {"mid/a/A.cpp", "#include \"top/T.h\"\n", true},            // up
        {"mid/a/A.cpp", "#include \"mid/b/B.h\"\n", true},          // sideways within a tier
        {"mid/b/B.cpp", "#include \"mid/b/inner/I.h\"\n", true},    // a listed sub-folder is a folder of its own
        {"low/L.cpp", "  #  include \"top/T.h\"\n", true},         // spacing does not hide an include
        {"low/L.cpp", "// #include \"top/T.h\"\n", false},          // a comment is no include
        {"low/L.cpp", "#include \"support/BoxScript.h\"\n", false}, // outside every folder
        {"other/O.cpp", "#include \"top/T.h\"\n", false},           // a file outside every folder
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = Violations(folders, {{c.file, c.text}});
        EXPECT_EQ(!found.empty(), c.broken) << c.file << "\n" << c.text;
    }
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
    std::map<std::string, std::string> files;
    for (const Folder& f : SourceFolders()) {
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSourceRoot / f.path)) {
            if (!e.is_regular_file() || !isSource(e.path())) continue;
            files[fs::relative(e.path(), kSourceRoot).generic_string()] = readText(e.path());
        }
    }
    ASSERT_GT(files.size(), 100u);
    for (const std::string& v : Violations(SourceFolders(), files)) ADD_FAILURE() << v;
}
