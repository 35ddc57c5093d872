/*
 * Each test gets a fresh folder of its own under the system temp folder, with windows and program
 * folders inside it, and MORVANE_WINDOWS_DIR and MORVANE_PROGRAM_DIR are overwritten to point at
 * them. The destructor makes every entry owner-writable and then removes the tree, reporting no
 * error. writeFile and readFile move whole files as raw bytes.
 */
#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

TempFolders::TempFolders() {
    std::string tmpl = (fs::temp_directory_path() / "morvane-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in tmpl's own buffer, so afterwards tmpl holds the unique folder
    // it created.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    windows_ = root_ + "/windows";
    program_ = root_ + "/program";
    fs::create_directories(windows_);
    fs::create_directories(program_);
    ::setenv("MORVANE_WINDOWS_DIR", windows_.c_str(), 1);
    ::setenv("MORVANE_PROGRAM_DIR", program_.c_str(), 1);
}

TempFolders::~TempFolders() {
    std::error_code ec;
    // Make everything writable again first: tests may leave read-only files behind.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

std::string TempFolders::makeDir(const std::string& name) const {
    std::string p = root_ + "/" + name;
    fs::create_directories(p);
    return p;
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A missing or unopenable file reads as "", the same as an empty one.
    if (!f) return std::string();
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

} // namespace testsupport
