#pragma once
// This source tree's code model, configured once per test program into a tree of its own beside
// the build (configured again on every run, so it holds the lists as they are now).
#include "layers/CodeModel.h"

namespace layers {

// The CMake, generator, compilers and build type of this build.
CMakeRun ThisBuildsCMake();

// The model, or null with error set.
const CodeModel* RealTree(std::string& error);

} // namespace layers
