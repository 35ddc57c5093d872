#pragma once
// The names of one folder, read once and then found without regard to case, as findNoCase finds
// them; the folder is read again only when it has changed (its modification time), so a caller
// that looks up thousands of names in one folder (the log folder's dive folders) lists it once.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

namespace sys {

// findNoCase for a name looked up once in a small folder: one pass over the folder's entries,
// without the stat of the exact spelling first.
std::optional<std::string> findInFolder(const std::string& folder, std::string_view name);

class TFolderNames {
public:
    // The entry of `folder` named `name` in any spelling, as a path in the folder: the entry of
    // exactly that spelling when there is one, else the first found in another. Nothing for a
    // folder that cannot be read.
    std::optional<std::string> Find(const std::string& folder, std::string_view name);
    // True when a name of `folder` contains `part` (as it is spelled); false also for a folder
    // that cannot be read.
    bool AnyContains(const std::string& folder, std::string_view part);
    // Forgets what was read, so that the next Find reads the folder again.
    void Clear();

private:
    bool current(const std::string& folder) const;
    void read(const std::string& folder);
    std::string_view nameAt(std::uint32_t start) const;

    std::string folder_;
    bool valid_ = false;
    // A folder changed in the last moments may change again within the same tick of its
    // modification time; its names are not kept then.
    bool settled_ = false;
    timespec changed_{};
    // The names one after another, each ended by a NUL, and where each begins, in the order of
    // their folded spelling and, within one, as the folder listed them: a log folder holds
    // thousands of names.
    std::string names_;
    std::vector<std::uint32_t> starts_;
};

} // namespace sys
