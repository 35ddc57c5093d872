#include "platform/sys/FolderNames.h"

#include "platform/sys/FileNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace sys {
namespace {

bool changedAt(const std::string& folder, timespec& when) {
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    when = st.st_mtim;
    return true;
}

// The coarsest tick a file system stamps changes with (FAT keeps 2 s), and how far the
// system's stamping clock may lag the time asked for: two changes within one tick look alike.
constexpr long long kCoarsestTickNs = 2'000'000'000LL;
constexpr long long kStampLagNs = 100'000'000LL;

// Names read at `readAt` of a folder last changed at `changed` are complete for as long as its
// time stays `changed`: any later change falls into a later tick, however coarse the ticks.
bool settled(const timespec& changed, const timespec& readAt) {
    const long long ns = (static_cast<long long>(readAt.tv_sec) - changed.tv_sec) * 1'000'000'000LL +
                         (readAt.tv_nsec - changed.tv_nsec);
    return ns >= kCoarsestTickNs + kStampLagNs;
}

// A network share or a file system run by a program stamps with a clock this machine does not
// know, which may lag its own by any amount.
bool stampedHere(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x73757245UL: // Coda
    case 0x564CUL:     // NCP
        return false;
    default:
        return true;
    }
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

struct TFolderNames::Listing {
    std::string folder; // as the folder was named, without a trailing '/'
    timespec changed{};
    // A folder changed within the coarsest tick before it was read may change again under the
    // same modification time; its names are not kept then.
    bool settled = false;
    // The names one after another, each ended by a NUL, where each begins and whether it is a
    // folder, in the folder's order: a log folder holds thousands of names.
    std::string names;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint8_t> isFolder;
};

namespace {

std::string keyOf(const std::string& folder) {
    std::string key = folder.empty() ? std::string(".") : folder;
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The last readings of a few folders, for any TFolderNames of the process (the log folder's
// names are wanted by the log book, the table files and the log list, and a dive folder's
// tables come between).
constexpr size_t kSharedListings = 4;
std::mutex gSharedLock;
std::vector<std::shared_ptr<const TFolderNames::Listing>> gShared;

std::shared_ptr<const TFolderNames::Listing> sharedListing(const std::string& key, const timespec& changed) {
    const std::lock_guard<std::mutex> guard(gSharedLock);
    for (const auto& l : gShared)
        if (l->folder == key && l->settled && sameTime(l->changed, changed)) return l;
    return nullptr;
}

void share(std::shared_ptr<const TFolderNames::Listing> listing) {
    const std::lock_guard<std::mutex> guard(gSharedLock);
    std::erase_if(gShared, [&](const auto& l) { return l->folder == listing->folder; });
    if (gShared.size() >= kSharedListings) gShared.erase(gShared.begin());
    gShared.push_back(std::move(listing));
}

std::shared_ptr<const TFolderNames::Listing> readListing(const std::string& folder, const std::string& key,
                                                         const timespec& before, const timespec& readAt) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return nullptr;
    auto l = std::make_shared<TFolderNames::Listing>();
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        l->starts.push_back(static_cast<std::uint32_t>(l->names.size()));
        l->isFolder.push_back(e->d_type == DT_DIR ? 1 : 0);
        l->names.append(name);
        l->names.push_back('\0');
    }
    ::closedir(dir);
    l->names.shrink_to_fit();
    l->starts.shrink_to_fit();
    l->isFolder.shrink_to_fit();
    // A change while the folder was read is caught by the next Find.
    l->folder = key;
    l->changed = before;
    l->settled = settled(before, readAt) && stampedHere(folder);
    return l;
}

} // namespace

timespec TFolderNames::SystemTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

void TFolderNames::Clear() {
    listing_.reset();
    ordered_ = false;
    looks_ = 0;
    order_ = std::vector<std::uint32_t>();
    folded_ = std::string();
}

bool TFolderNames::current(const std::string& folder) const {
    timespec now{};
    return listing_ && listing_->settled && keyOf(folder) == listing_->folder && changedAt(folder, now) &&
           sameTime(now, listing_->changed);
}

void TFolderNames::obtain(const std::string& folder) {
    Clear();
    // The time is taken before the folder's: a change while it is read is stamped after it.
    const timespec readAt = clock_();
    timespec before{};
    if (!changedAt(folder, before)) return;
    const std::string key = keyOf(folder);
    listing_ = sharedListing(key, before);
    if (listing_) return;
    listing_ = readListing(folder, key, before, readAt);
    if (listing_) share(listing_);
}

namespace {

// Orders as equalsNoCase compares, with the folding of each byte looked up once.
struct Folding {
    unsigned char lower[256];
    Folding() {
        for (int c = 0; c < 256; ++c) lower[c] = static_cast<unsigned char>(std::tolower(c));
    }
};

} // namespace

void TFolderNames::order(bool filesOnly) {
    // Ordered for the first lookup by name only: a look for a part of a name needs no order.
    if (ordered_ && orderFilesOnly_ == filesOnly) return;
    // The names folded once, where they lie, so that ordering and looking up compare bytes.
    const Folding folding;
    folded_ = listing_->names;
    for (char& c : folded_) c = static_cast<char>(folding.lower[static_cast<unsigned char>(c)]);
    order_.clear();
    for (size_t i = 0; i < listing_->starts.size(); ++i)
        // Where only files are asked for, the folder's thousands of dive folders are left out.
        if (!filesOnly || !listing_->isFolder[i]) order_.push_back(listing_->starts[i]);
    // Names that fold alike stay in the folder's order: the starts grow in it.
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = std::strcmp(foldedAt(a), foldedAt(b));
        return c != 0 ? c < 0 : a < b;
    });
    ordered_ = true;
    orderFilesOnly_ = filesOnly;
}

// Each name ends with a NUL where it lies, and none holds one: strcmp orders them by their bytes.
const char* TFolderNames::foldedAt(std::uint32_t start) const { return folded_.c_str() + start; }

std::string_view TFolderNames::nameAt(std::uint32_t start) const { return listing_->names.c_str() + start; }

bool TFolderNames::AnyContains(const std::string& folder, std::string_view part) {
    if (!current(folder)) obtain(folder);
    if (!listing_) return false;
    for (std::uint32_t start : listing_->starts)
        if (nameAt(start).find(part) != std::string_view::npos) return true;
    return false;
}

template <class Visit> void TFolderNames::eachSpelling(std::string_view name, bool filesOnly, Visit&& visit) {
    // A few lookups look through the names as the folder lists them; ordering thousands of
    // names costs as much as a few hundred such looks, and pays off only for many lookups.
    constexpr int kLooksBeforeOrder = 16;
    if (!(ordered_ && orderFilesOnly_ == filesOnly) && looks_ < kLooksBeforeOrder) {
        ++looks_;
        for (size_t i = 0; i < listing_->starts.size(); ++i) {
            if (filesOnly && listing_->isFolder[i]) continue;
            const std::string_view spelling = nameAt(listing_->starts[i]);
            if (equalsNoCase(spelling, name) && !visit(spelling)) return;
        }
        return;
    }
    order(filesOnly);
    const Folding folding;
    std::string wanted(name);
    for (char& c : wanted) c = static_cast<char>(folding.lower[static_cast<unsigned char>(c)]);
    auto at = std::lower_bound(order_.begin(), order_.end(), wanted,
                               [&](std::uint32_t s, const std::string& n) { return std::strcmp(foldedAt(s), n.c_str()) < 0; });
    for (; at != order_.end() && std::strcmp(foldedAt(*at), wanted.c_str()) == 0; ++at)
        if (!visit(nameAt(*at))) return;
}

std::optional<std::string> TFolderNames::Find(const std::string& folder, std::string_view name) {
    if (!current(folder)) obtain(folder);
    if (!listing_) return std::nullopt;
    // The names of this spelling in any case: the exact one if it is there, else the first.
    std::optional<std::string_view> found;
    eachSpelling(name, false, [&](std::string_view spelling) {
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
    if (!listing_ || keyOf(folder) != listing_->folder) obtain(folder);
    if (!listing_) return std::nullopt;
    std::optional<std::string> found;
    eachSpelling(name, true, [&](std::string_view spelling) {
        if (spelling == name) return true; // gone since the folder was read
        std::string path = join(folder, std::string(spelling));
        if (!exists(path)) return true;
        found = std::move(path);
        return false;
    });
    return found;
}

} // namespace sys
