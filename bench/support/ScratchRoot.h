#pragma once
// A scratch folder for one bench run, with the program's folders pointed into it, removed when
// the run ends. MORVANE_BENCH_DIR puts it on another disk, for figures that depend on the disk.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace benchroot {

// The run's scratch folder, made on first use; `prefix` names it in the temporary folder.
inline const std::string& Root(const char* prefix = "morvane-bench") {
    static const std::string path = [prefix] {
        namespace fs = std::filesystem;
        const fs::path where = std::getenv("MORVANE_BENCH_DIR") ? fs::path(std::getenv("MORVANE_BENCH_DIR"))
                                                                : fs::temp_directory_path();
        std::string templ = (where / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("no scratch folder");
        ::setenv("MORVANE_WINDOWS_DIR", (templ + "/windows").c_str(), 1);
        ::setenv("MORVANE_PROGRAM_DIR", (templ + "/program").c_str(), 1);
        fs::create_directories(templ + "/windows");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Root(), ec);
        });
        return templ;
    }();
    return path;
}

// An empty folder of that name in the scratch folder, with a trailing '/'.
inline std::string FreshFolder(const std::string& name) {
    const std::string dir = Root() + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir + "/";
}

} // namespace benchroot
