/*
 * Configures the source tree with this build's own CMake settings into a "layers-model" folder
 * under the build directory and reads its code model, once per process; RealTree then hands out
 * the cached model, or null with the first failure's message, on every call.
 */
#include "layers/RealTree.h"

#include <optional>

namespace fs = std::filesystem;

namespace layers {

CMakeRun ThisBuildsCMake() {
    return CMakeRun{MORVANE_CMAKE,    MORVANE_CMAKE_GENERATOR, MORVANE_MAKE_PROGRAM,
                    MORVANE_C_COMPILER, MORVANE_CXX_COMPILER,  MORVANE_BUILD_TYPE};
}

const CodeModel* RealTree(std::string& error) {
    static std::string failed;
    // The static lambda runs on the first call only, so a configure that failed is not tried again
    // within the same process.
    static const std::optional<CodeModel> model = []() -> std::optional<CodeModel> {
        const fs::path tree = fs::path(MORVANE_BUILD_DIR) / "layers-model";
        std::string e = ConfigureForCodeModel(ThisBuildsCMake(), MORVANE_SOURCE_DIR, tree);
        if (!e.empty()) { // a tree left broken by an earlier run: once more from nothing
            std::error_code ec;
            fs::remove_all(tree, ec);
            e = ConfigureForCodeModel(ThisBuildsCMake(), MORVANE_SOURCE_DIR, tree);
        }
        CodeModel m;
        // Reading is skipped when configuring failed, so e then still holds the configure error.
        if (e.empty()) m = ReadCodeModel(tree, e);
        if (!e.empty()) {
            failed = e;
            return std::nullopt;
        }
        return m;
    }();
    error = failed;
    return model ? &*model : nullptr;
}

} // namespace layers
