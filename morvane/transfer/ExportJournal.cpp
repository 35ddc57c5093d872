#include "morvane/transfer/ExportJournal.h"
#include "morvane/transfer/ExportJournalTesting.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/transfer/BatchCopy.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace exchange {

namespace {

// Off only in a benchmark that weighs what the journal's sync costs an export.
std::atomic<bool>& syncNotes() {
    static std::atomic<bool> on{true};
    return on;
}

// The first line of every journal: a file of that name without it is not ours.
constexpr std::string_view kJournalHead = "Morvane export run journal 1\n";
// The lines a run writes once every file it makes is in place, before its data file takes its
// name, and when it had to be rolled back after all. Neither is a name the export makes.
constexpr std::string_view kFinishedLine = "=finished";
constexpr std::string_view kCutLine = "=cut";

// The journal's text as far as it tells the run finished: the later of the two lines decides.
bool runFinished(std::string_view text) {
    bool finished = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break; // a line cut short was never synced
        const std::string_view line = text.substr(at, end - at);
        if (line == kFinishedLine) finished = true;
        else if (line == kCutLine) finished = false;
        at = end + 1;
    }
    return finished;
}

// A run killed while it made its journal leaves a part of the first line, or nothing: it had
// noted nothing, so it had made nothing either.
bool isCutHead(std::string_view text) {
    return text.size() < kJournalHead.size() && kJournalHead.substr(0, text.size()) == text;
}

bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The names the export gives the files of a record folder.
bool isExportFileName(std::string_view name) {
    if (name == kProfileFile || name == kAlbumFile) return true;
    if (!sys::isBareName(name) || name.size() < 7) return false;
    if (name.substr(0, 3) != "pic" && name.substr(0, 3) != "mov") return false;
    if (!isDigits(name.substr(3, 4))) return false;
    return name.size() == 7 || name[7] == '.';
}

int copyResultOf(int error) { return sys::IsDiskFullError(error) ? kCopyDiskFull : kCopyFailed; }

TRemoval removalFailure(int error, bool notOursToo) {
    if (error == ENOENT) return TRemoval::Gone;
    if (notOursToo) return TRemoval::NotOurs;
    return TRemoval::Failed;
}

} // namespace

bool IsExportMadePath(std::string_view relative) {
    const size_t slash = relative.find('/');
    if (slash == std::string_view::npos) return IsRecordFolderName(relative);
    return IsRecordFolderName(relative.substr(0, slash)) && isExportFileName(relative.substr(slash + 1));
}

TRemoval RemoveExportMade(const std::string& folder, const std::string& relative) {
    if (!IsExportMadePath(relative)) return TRemoval::NotOurs;
    // The exchange folder is the user's own path and may lead through links; nothing below it does.
    const sys::TUniqueFd top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top) return removalFailure(errno, false);
    const size_t slash = relative.find('/');
    const std::string record = relative.substr(0, slash);
    struct stat st {};
    if (slash == std::string::npos) {
        if (::fstatat(top.get(), record.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return removalFailure(errno, false);
        if (!S_ISDIR(st.st_mode)) return TRemoval::NotOurs;
        if (::unlinkat(top.get(), record.c_str(), AT_REMOVEDIR) == 0) return TRemoval::Gone;
        // A folder that holds more than the export made is the user's now.
        return removalFailure(errno, errno == ENOTEMPTY || errno == EEXIST);
    }
    const sys::TUniqueFd dir(::openat(top.get(), record.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return removalFailure(errno, errno == ELOOP || errno == ENOTDIR);
    const std::string name = relative.substr(slash + 1);
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return removalFailure(errno, false);
    if (!S_ISREG(st.st_mode)) return TRemoval::NotOurs;
    if (::unlinkat(dir.get(), name.c_str(), 0) == 0) return TRemoval::Gone;
    return removalFailure(errno, false);
}

void TExportJournal::Start(const std::string& folder) {
    fd_.reset();
    folder_ = folder;
    error_ = 0;
    finished_ = false;
}

bool TExportJournal::open() {
    if (fd_) return true;
    if (folder_.empty()) {
        error_ = ENOENT;
        return false;
    }
    const std::string path = folder_ + kJournalName;
    sys::TUniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd) {
        // The journal's own name reaches the disk before anything it will name is made.
        if (!sys::writeAll(fd.get(), kJournalHead) || ::fsync(fd.get()) != 0) {
            error_ = errno;
            fd.reset();
            ::unlink(path.c_str());
            return false;
        }
        sys::SyncFolder(sys::FolderOfPath(path));
        fd_ = std::move(fd);
        return true;
    }
    if (errno != EEXIST) {
        error_ = errno;
        return false;
    }
    // A journal that an earlier tidy-up kept: this run notes its own names after those.
    fd.reset(::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    std::string head(kJournalHead.size(), '\0');
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::pread(fd.get(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) || head != kJournalHead) {
        error_ = EEXIST; // not ours: never written to
        return false;
    }
    char last = '\n';
    if (::pread(fd.get(), &last, 1, st.st_size - 1) == 1 && last != '\n' && !sys::writeAll(fd.get(), "\n")) {
        error_ = errno;
        return false;
    }
    fd_ = std::move(fd);
    return true;
}

int TExportJournal::Note(const std::string& relative) { return NoteAll({relative}); }

int TExportJournal::NoteAll(const std::vector<std::string>& relatives) {
    if (relatives.empty()) return 0;
    if (!open()) return copyResultOf(error_);
    std::string lines;
    for (const std::string& relative : relatives) lines += relative + "\n";
    const auto synced = [this] { return !syncNotes().load(std::memory_order_relaxed) || ::fdatasync(fd_.get()) == 0; };
    if (!sys::writeAll(fd_.get(), lines) || !synced()) {
        error_ = errno;
        return copyResultOf(error_);
    }
    return 0;
}

int TExportJournal::NoteFinished(bool evenWithoutNotes) {
    if (!fd_ && !evenWithoutNotes) return 0; // nothing of the run to tell apart
    const int noted = Note(std::string(kFinishedLine));
    finished_ = noted == 0;
    return noted;
}

void TExportJournal::Remove() {
    finished_ = false;
    if (!fd_) return; // this run noted nothing
    fd_.reset();
    const std::string path = folder_ + kJournalName;
    ::unlink(path.c_str());
    sys::SyncFolder(sys::FolderOfPath(path));
}

void TExportJournal::Keep() {
    // Should the line not reach the disk, the run's files count as a finished export's: they ask
    // before they are replaced rather than go without a word.
    if (fd_ && finished_ && sys::writeAll(fd_.get(), std::string(kCutLine) + "\n")) ::fdatasync(fd_.get());
    finished_ = false;
    fd_.reset();
}

TJournalState JournalState(const std::string& folder) {
    const std::string path = folder + kJournalName;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return TJournalState::None;
    if (!S_ISREG(st.st_mode)) return TJournalState::NotOurs;
    // A run appends to a journal an earlier tidy-up kept: it must be able to write it too.
    if (!sys::TUniqueFd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC))) return TJournalState::NotOurs;
    std::string text;
    if (!sys::ReadRegularFile(path, text, false)) return TJournalState::NotOurs;
    if (isCutHead(text)) return TJournalState::CutRun;
    if (text.compare(0, kJournalHead.size(), kJournalHead) != 0) return TJournalState::NotOurs;
    if (runFinished(text) || sys::findNoCase(folder, kDataFileName)) return TJournalState::Finished;
    return TJournalState::CutRun;
}

bool ClearJournalled(const std::string& folder) {
    const std::string path = folder + kJournalName;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    std::string text;
    // A journal that cannot be read may still name files of a cut run.
    if (!sys::ReadRegularFile(path, text, false)) return false;
    const auto removeJournal = [&] {
        ::unlink(path.c_str());
        sys::SyncFolder(sys::FolderOfPath(path));
        return true;
    };
    if (isCutHead(text)) return removeJournal();
    if (text.compare(0, kJournalHead.size(), kJournalHead) != 0) return true; // not ours
    // What a finished run made is a finished export's: it asks before it is replaced.
    if (runFinished(text) || sys::findNoCase(folder, kDataFileName)) return removeJournal();

    std::vector<std::string> files, folders, left;
    for (size_t at = kJournalHead.size(); at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(at, end - at);
        at = end + 1;
        if (!IsExportMadePath(entry)) continue;
        (entry.find('/') == std::string::npos ? folders : files).push_back(entry);
    }
    for (const std::string& file : files)
        if (RemoveExportMade(folder, file) == TRemoval::Failed) left.push_back(file);
    // A folder goes once nothing it holds is left over; one with a file of ours left waits for it.
    for (const std::string& made : folders) {
        bool holdsLeft = false;
        for (const std::string& file : left) holdsLeft = holdsLeft || file.compare(0, made.size() + 1, made + "/") == 0;
        if (holdsLeft || RemoveExportMade(folder, made) == TRemoval::Failed) left.push_back(made);
    }
    if (left.empty()) return removeJournal();
    std::string kept(kJournalHead);
    for (const std::string& entry : left) kept += entry + "\n";
    sys::ReplaceFile(path, kept);
    return false;
}

namespace detail {

void SetJournalSync(bool on) { syncNotes().store(on, std::memory_order_relaxed); }

} // namespace detail

} // namespace exchange
