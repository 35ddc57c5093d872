#pragma once
// Finding a file of a folder in any spelling, as Windows finds it: the one lookup of the system.
// The entry of exactly the asked spelling when there is one, else the first the folder lists in
// another. findNoCase looks once; TFolderNames keeps the names of one folder, read once and then
// found without reading it again until it changes (its modification time, or its change time,
// which unlike the other no program can set back), so a caller that looks up thousands of names
// in one folder (the log folder's dive folders) lists it once. The
// names read are shared: another TFolderNames that needs the same folder while it is unchanged
// takes them instead of reading it again, so the log book, the table files and the log list
// list the log folder once between them.
// A folder's times prove it unchanged only once they lie further back than the coarsest tick of
// any file system the folder may be on (a FAT stick stamps in steps of 2 s).
// Names read within that tick of the folder's last change (as a start right after the program's
// own close finds the log folder) are kept only on a disk of this machine, while a watch on the
// folder set before the reading (inotify) has seen no change of its names; elsewhere, and from a
// file system whose times come from another machine's clock, they are read again at every lookup.
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

namespace sys {

// The entry of `folder` whose name equals `name` regardless of case, as a path in the folder:
// the exact spelling first (one look, no listing), else the first match in the folder. Nothing
// when none exists or the folder cannot be read.
std::optional<std::string> findNoCase(const std::string& folder, std::string_view name);

class TFolderNames {
public:
    // The time now, on the clock the file systems stamp changes with.
    using TClock = std::function<timespec()>;
    static timespec SystemTime();
    // A folder's times as its file system keeps them: its last modification (which a program
    // may set to any time) and its last change (set by the system alone, also when a program
    // sets the other); false when it is no folder.
    struct TFolderTimes {
        timespec modified{};
        timespec changed{};
    };
    using TTimesReader = std::function<bool(const std::string& folder, TFolderTimes& times)>;
    static bool ReadTimes(const std::string& folder, TFolderTimes& times);
    explicit TFolderNames(TClock clock = SystemTime, TTimesReader times = ReadTimes)
        : clock_(std::move(clock)), times_(std::move(times)) {}

    // The entry of `folder` named `name` in any spelling, as a path in the folder: the entry of
    // exactly that spelling when there is one, else the first found in another. Nothing for a
    // folder that cannot be read.
    std::optional<std::string> Find(const std::string& folder, std::string_view name);
    // True when a name of `folder` contains `part` (as it is spelled); false also for a folder
    // that cannot be read.
    bool AnyContains(const std::string& folder, std::string_view part);
    // For the files a program alone writes in a folder of many other names (the backup files of
    // a log folder among its dive folders): the exact spelling when it is there; else a spelling
    // of the files (not folders) read at the first lookup in this folder, when it is still there;
    // a folder only in its exact spelling. The folder
    // is not read again as it changes: the program creates these files in its own spelling, and
    // a spelling that has gone since is passed over. Nothing when neither is there.
    std::optional<std::string> FindOwn(const std::string& folder, std::string_view name);
    // Forgets what was read, so that the next Find or FindOwn takes the folder's names as they
    // are now (read again, or shared from a reading of the folder as it still is).
    void Clear();

    // The names of a folder as one reading found them; shared, never changed once read.
    struct Listing;

private:
    bool current(const std::string& folder) const;
    // The folder's names: kept ones that are current, else current ones another reading left,
    // else a new reading.
    void obtain(const std::string& folder);
    // The kept names (only those that are not folders, for FindOwn) in the order of their folded
    // spelling and, within one, as the folder listed them; made at the first lookup by name.
    void order(bool filesOnly);
    std::string_view nameAt(std::uint32_t start) const;
    const char* foldedAt(std::uint32_t start) const;
    // The kept names of this spelling in any case, in the folder's order: the first lookups
    // look through them, later ones find them in the order.
    template <class Visit> void eachSpelling(std::string_view name, bool filesOnly, Visit&& visit);

    TClock clock_;
    TTimesReader times_;
    std::shared_ptr<const Listing> listing_;
    bool ordered_ = false;
    int looks_ = 0; // lookups by name in the kept names so far
    bool orderFilesOnly_ = false;
    std::vector<std::uint32_t> order_;
    std::string folded_; // the names in lower case, where they lie in the listing
};

} // namespace sys
