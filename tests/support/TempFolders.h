#pragma once
// Gives each test its own Windows and program folders, and points the program at them
// through MORVANE_WINDOWS_DIR and MORVANE_PROGRAM_DIR. Removed again when the test ends.
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

class TempFolders {
public:
    TempFolders();
    ~TempFolders();
    TempFolders(const TempFolders&) = delete;
    TempFolders& operator=(const TempFolders&) = delete;

    const std::string& root() const { return root_; }
    const std::string& windowsDir() const { return windows_; }
    const std::string& programDir() const { return program_; }
    // A fresh empty folder under the root.
    std::string makeDir(const std::string& name) const;

private:
    std::string root_, windows_, program_;
};

// A fixture with TempFolders for every test.
class TempFolderTest : public ::testing::Test {
protected:
    TempFolders folders;
};

// Writes bytes to a file (creating parents); reads a whole file ("" when missing).
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

} // namespace testsupport
