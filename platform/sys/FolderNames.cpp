#include "platform/sys/FolderNames.h"

#include "platform/sys/FileNames.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace sys {
namespace {

bool changedAt(const std::string& folder, timespec& when) {
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    when = st.st_mtim;
    return true;
}

// The file system stamps changes with a coarse clock: two changes within one tick look alike.
constexpr long long kSettleNs = 100'000'000;

bool settled(const timespec& changed) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long ns = (static_cast<long long>(now.tv_sec) - changed.tv_sec) * 1'000'000'000LL +
                         (now.tv_nsec - changed.tv_nsec);
    return ns > kSettleNs;
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::optional<std::string> findNoCase(const std::string& folder, std::string_view name) {
    const std::string exact = join(folder, std::string(name));
    if (exists(exact)) return exact;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view entry = e->d_name;
        if (entry != "." && entry != ".." && equalsNoCase(entry, name)) {
            found = join(folder, std::string(entry));
            break;
        }
    }
    ::closedir(dir);
    return found;
}

void TFolderNames::Clear() {
    valid_ = false;
    settled_ = false;
    sorted_ = false;
    filesOnly_ = false;
    folder_.clear();
    names_ = std::string();
    starts_ = std::vector<std::uint32_t>();
}

bool TFolderNames::current(const std::string& folder) const {
    timespec now{};
    return valid_ && settled_ && folder == folder_ && changedAt(folder, now) && now.tv_sec == changed_.tv_sec &&
           now.tv_nsec == changed_.tv_nsec;
}

namespace {

// Orders as equalsNoCase compares, with the folding of each byte looked up once.
struct Folding {
    unsigned char lower[256];
    Folding() {
        for (int c = 0; c < 256; ++c) lower[c] = static_cast<unsigned char>(std::tolower(c));
    }
};

int compareFolded(const Folding& f, std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int x = f.lower[static_cast<unsigned char>(a[i])], y = f.lower[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

void TFolderNames::read(const std::string& folder, bool filesOnly) {
    Clear();
    timespec before{};
    if (!changedAt(folder, before)) return;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // Where only files are asked for, the folder's thousands of dive folders are not kept.
        if (filesOnly && e->d_type == DT_DIR) continue;
        starts_.push_back(static_cast<std::uint32_t>(names_.size()));
        names_.append(name);
        names_.push_back('\0');
    }
    ::closedir(dir);
    names_.shrink_to_fit();
    starts_.shrink_to_fit();
    // A change while the folder was read is caught by the next Find.
    folder_ = folder;
    changed_ = before;
    settled_ = settled(before);
    filesOnly_ = filesOnly;
    valid_ = true;
}

void TFolderNames::sort() {
    // Sorted for the first lookup by name only: a look for a part of a name needs no order.
    if (sorted_) return;
    const Folding folding;
    std::stable_sort(starts_.begin(), starts_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compareFolded(folding, nameAt(a), nameAt(b)) < 0;
    });
    sorted_ = true;
}

std::string_view TFolderNames::nameAt(std::uint32_t start) const { return names_.c_str() + start; }

bool TFolderNames::AnyContains(const std::string& folder, std::string_view part) {
    if (!current(folder) || filesOnly_) read(folder, false);
    if (!valid_) return false;
    for (std::uint32_t start : starts_)
        if (nameAt(start).find(part) != std::string_view::npos) return true;
    return false;
}

template <class Visit> void TFolderNames::eachSpelling(std::string_view name, Visit&& visit) {
    sort();
    const Folding folding;
    auto at = std::lower_bound(starts_.begin(), starts_.end(), name, [&](std::uint32_t s, std::string_view n) {
        return compareFolded(folding, nameAt(s), n) < 0;
    });
    for (; at != starts_.end() && compareFolded(folding, nameAt(*at), name) == 0; ++at)
        if (!visit(nameAt(*at))) return;
}

std::optional<std::string> TFolderNames::Find(const std::string& folder, std::string_view name) {
    if (!current(folder) || filesOnly_) read(folder, false);
    if (!valid_) return std::nullopt;
    // The names of this spelling in any case: the exact one if it is there, else the first.
    std::optional<std::string_view> found;
    eachSpelling(name, [&](std::string_view spelling) {
        if (spelling == name) {
            found = name;
            return false;
        }
        if (!found) found = spelling;
        return true;
    });
    if (!found) return std::nullopt;
    return join(folder, std::string(*found));
}

std::optional<std::string> TFolderNames::FindOwn(const std::string& folder, std::string_view name) {
    const std::string exact = join(folder, std::string(name));
    if (exists(exact)) return exact;
    if (!valid_ || folder != folder_ || !filesOnly_) read(folder, true);
    if (!valid_) return std::nullopt;
    std::optional<std::string> found;
    eachSpelling(name, [&](std::string_view spelling) {
        if (spelling == name) return true; // gone since the folder was read
        std::string path = join(folder, std::string(spelling));
        if (!exists(path)) return true;
        found = std::move(path);
        return false;
    });
    return found;
}

} // namespace sys
