#include "platform/sys/FolderNames.h"

#include "platform/sys/FileNames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>

namespace sys {
namespace {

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

bool settled(const TFolderNames::TFolderTimes& times, const timespec& readAt) {
    return settled(times.modified, readAt) && settled(times.changed, readAt);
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

// A file system on a disk of this machine, whose every change passes through this system, so
// that a watch on one of its folders sees each change of the folder's names as it happens.
bool changesSeenHere(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // Btrfs
    case 0x01021994UL: // tmpfs
    case 0x4D44UL:     // FAT
    case 0x2011BAB0UL: // exFAT
    case 0x5346544EUL: // NTFS
    case 0x7366746EUL: // NTFS (ntfs3)
    case 0xF2F52010UL: // F2FS
    case 0x482BUL:     // HFS+
        return true;
    default:
        return false;
    }
}

// Watches on folders (inotify) for listings read within the coarsest tick of their folder's
// last change: a watch set before the names are read sees every later change of the folder's
// names, whoever makes it and however the folder's time is stamped. The watches of the process
// share one descriptor; a folder's watch goes with the last listing that uses it.
class TWatches {
public:
    // A watch on `folder` and the changes it has seen so far; false where none can be set.
    bool Watch(const std::string& folder, int& wd, std::uint64_t& seen) {
        const std::lock_guard<std::mutex> guard(lock_);
        if (fd_ < 0 && !opened_) {
            opened_ = true;
            fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }
        if (fd_ < 0) return false;
        constexpr std::uint32_t kNames = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                         IN_MOVE_SELF | IN_ONLYDIR;
        wd = ::inotify_add_watch(fd_, folder.empty() ? "." : folder.c_str(), kNames);
        if (wd < 0) return false;
        drain();
        Kept& kept = watches_[wd];
        ++kept.users;
        // A number the system gave again after dropping a watch: the listings of the dropped
        // one stay behind by the change that told the drop.
        kept.gone = false;
        seen = kept.changes + overflows_;
        return true;
    }
    // True while the watch `wd` has seen no change since `seen`.
    bool Unchanged(int wd, std::uint64_t seen) {
        const std::lock_guard<std::mutex> guard(lock_);
        drain();
        const auto it = watches_.find(wd);
        return it != watches_.end() && !it->second.gone && it->second.changes + overflows_ == seen;
    }
    void Release(int wd) noexcept {
        const std::lock_guard<std::mutex> guard(lock_);
        const auto it = watches_.find(wd);
        if (it == watches_.end() || --it->second.users > 0) return;
        if (!it->second.gone) ::inotify_rm_watch(fd_, wd);
        watches_.erase(it);
    }

private:
    struct Kept {
        std::uint64_t changes = 0;
        int users = 0;
        bool gone = false; // the system dropped the watch (the folder went, its disk was unmounted)
    };
    // Counts the changes every event tells; a queue that overflowed may have lost any of them.
    void drain() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                return;
            }
            for (ssize_t at = 0; at < n;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                at += static_cast<ssize_t>(sizeof event + event.len);
                if (event.mask & IN_Q_OVERFLOW) {
                    ++overflows_;
                    continue;
                }
                const auto it = watches_.find(event.wd);
                if (it == watches_.end()) continue;
                ++it->second.changes;
                if (event.mask & IN_IGNORED) it->second.gone = true;
            }
        }
    }

    std::mutex lock_;
    int fd_ = -1;
    bool opened_ = false;
    std::uint64_t overflows_ = 0;
    std::unordered_map<int, Kept> watches_;
};

TWatches& watches() {
    static TWatches* all = new TWatches; // never destroyed: listings may outlive static destruction
    return *all;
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
    Listing() = default;
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    ~Listing() {
        if (watched) watches().Release(wd);
    }
    // Kept for lookups while the folder's times stay `times`: settled, or watched with no
    // change seen since.
    bool Trusted() const { return settled || (watched && watches().Unchanged(wd, seen)); }

    std::string folder; // as the folder was named, without a trailing '/'
    // The folder's times when it was read. Both must stay: a program that changes a folder may
    // set its modification time back, but the change time then moves on.
    TFolderNames::TFolderTimes times{};
    // A folder changed within the coarsest tick before it was read may change again under the
    // same times: its names are kept only while a watch set before the reading has seen no
    // change.
    bool settled = false;
    bool watched = false;
    int wd = -1;
    std::uint64_t seen = 0;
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

bool sameTimes(const TFolderNames::TFolderTimes& a, const TFolderNames::TFolderTimes& b) {
    return sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

// The last readings of a few folders, for any TFolderNames of the process (the log folder's
// names are wanted by the log book, the table files and the log list, and a dive folder's
// tables come between).
constexpr size_t kSharedListings = 4;
std::mutex gSharedLock;
std::vector<std::shared_ptr<const TFolderNames::Listing>> gShared;

std::shared_ptr<const TFolderNames::Listing> sharedListing(const std::string& key,
                                                           const TFolderNames::TFolderTimes& times) {
    const std::lock_guard<std::mutex> guard(gSharedLock);
    for (const auto& l : gShared)
        if (l->folder == key && sameTimes(l->times, times) && l->Trusted()) return l;
    return nullptr;
}

void share(std::shared_ptr<const TFolderNames::Listing> listing) {
    const std::lock_guard<std::mutex> guard(gSharedLock);
    std::erase_if(gShared, [&](const auto& l) { return l->folder == listing->folder; });
    if (gShared.size() >= kSharedListings) gShared.erase(gShared.begin());
    gShared.push_back(std::move(listing));
}

std::shared_ptr<const TFolderNames::Listing> readListing(const std::string& folder, const std::string& key,
                                                         const TFolderNames::TFolderTimes& before,
                                                         const timespec& readAt) {
    auto l = std::make_shared<TFolderNames::Listing>();
    l->settled = settled(before, readAt) && stampedHere(folder);
    // The watch stands before the names are read: any change it sees came after the reading,
    // or during it.
    if (!l->settled && changesSeenHere(folder)) l->watched = watches().Watch(folder, l->wd, l->seen);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return nullptr;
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
    l->times = before;
    return l;
}

} // namespace

bool TFolderNames::ReadTimes(const std::string& folder, TFolderTimes& times) {
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    times.modified = st.st_mtim;
    times.changed = st.st_ctim;
    return true;
}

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
    TFolderTimes now{};
    return listing_ && keyOf(folder) == listing_->folder && times_(folder, now) && sameTimes(now, listing_->times) &&
           listing_->Trusted();
}

void TFolderNames::obtain(const std::string& folder) {
    Clear();
    // The time is taken before the folder's: a change while it is read is stamped after it.
    const timespec readAt = clock_();
    TFolderTimes before{};
    if (!times_(folder, before)) return;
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
