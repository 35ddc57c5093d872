#include "morvane/transfer/BatchCopy.h"

#include "platform/sys/FileHandle.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace exchange {

namespace {

// Large enough to copy fast, small enough that a cancel is seen at once.
constexpr size_t kBlockSize = size_t{1} << 20;

// The size of a source that may be copied; -1 when it is missing, a link or no regular file.
std::int64_t plainSize(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Opens a source without following a link at its last step; O_NONBLOCK keeps a FIFO put in
// place after the check from blocking the open.
int openSource(const std::string& path) {
    if (plainSize(path) < 0) return -1;
    sys::TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return fd.release();
}

// Makes the folder and its missing parents; `made` gets each folder made, outermost first.
bool makeFolders(const fs::path& folder, std::vector<fs::path>& made) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && fs::symlink_status(p, ec).type() == fs::file_type::not_found;
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) || ec) return false;
        made.push_back(*it);
    }
    return fs::symlink_status(folder, ec).type() == fs::file_type::directory;
}

enum class TStep { Copied, Failed, DiskFull, Cancelled };

// Copies an open source into target, a block per write so that progress and a cancel are seen.
TStep copyInto(int in, const std::string& target, const std::function<bool(std::int64_t)>& advance) {
    sys::TFileReplacement out(target);
    const auto failed = [&] { return sys::IsDiskFullError(out.Error()) ? TStep::DiskFull : TStep::Failed; };
    if (!out.IsOpen()) return failed();
    std::vector<char> buffer(kBlockSize);
    bool any = false;
    while (true) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return TStep::Failed;
        if (n == 0 && any) break;
        if (n > 0 && !out.Write(std::string_view(buffer.data(), static_cast<size_t>(n)))) return failed();
        any = true;
        if (!advance(n)) return TStep::Cancelled;
        if (n == 0) break; // an empty file
    }
    // The new name reaches the disk with its folder's one sync at the end of the run.
    return out.CommitUnsyncedName() == sys::ReplaceStatus::Ok ? TStep::Copied : failed();
}

} // namespace

int TBatchCopy::Run() {
    const auto pairs = std::move(pairs_);
    pairs_.clear();
    created_.clear();
    std::int64_t total = 0;
    for (const auto& pair : pairs) total += std::max<std::int64_t>(plainSize(pair.first), 0);
    std::int64_t done = 0;
    const bool reporting = static_cast<bool>(Progress);
    auto advance = [&](std::int64_t bytes) {
        done += bytes;
        return !Progress || Progress(done, total);
    };

    std::vector<std::string> created;
    std::vector<fs::path> madeFolders;
    std::set<std::string> copiedInto; // the folders of the copied files
    int result = 0;
    if (!advance(0)) result = kCopyCancelled;
    for (const auto& [source, target] : pairs) {
        if (result != 0) break;
        sys::TUniqueFd in(openSource(source));
        if (!in) {
            if (SkipUnusableSources) continue;
            result = kCopyFailed;
            break;
        }
        if (!makeFolders(fs::path(target).parent_path(), madeFolders)) {
            result = kCopyFailed;
            break;
        }
        struct stat st {};
        const bool existed = ::lstat(target.c_str(), &st) == 0;
        if (existed) {
            if (!S_ISREG(st.st_mode)) {
                result = kCopyFailed;
                break;
            }
            const int answer = ConfirmReplace ? ConfirmReplace(target) : msgbox::IDYES;
            if (answer == msgbox::IDCANCEL) {
                result = kCopyCancelled;
                break;
            }
            if (answer == msgbox::IDNO) {
                if (!advance(std::max<std::int64_t>(plainSize(source), 0))) result = kCopyCancelled;
                continue;
            }
        }
        if (!existed && BeforeCreate) {
            if (const int noted = BeforeCreate(target); noted != 0) {
                result = noted;
                break;
            }
        }
        const TStep step = copyInto(in.get(), target, advance);
        if (step == TStep::Cancelled) result = kCopyCancelled;
        else if (step == TStep::DiskFull) result = kCopyDiskFull;
        else if (step == TStep::Failed) result = kCopyFailed;
        if (step == TStep::Copied) {
            if (!existed) created.push_back(target);
            copiedInto.insert(sys::FolderOfPath(target));
        }
    }
    if (result != 0) {
        // Nothing of a run that did not finish is left behind.
        for (const std::string& file : created) ::unlink(file.c_str());
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) ::rmdir(it->c_str());
    } else {
        created_ = std::move(created);
    }
    // Every copied file (or, after a failure, every file replaced) has its name on the disk
    // before the run ends.
    for (const std::string& folder : copiedInto) sys::SyncFolder(folder);
    if (reporting && Finished) Finished();
    return result;
}

bool CopyPlainFile(const std::string& source, const std::string& target, int* result) {
    TBatchCopy one;
    one.Add(source, target);
    const int r = one.Run();
    if (result) *result = r;
    return r == 0;
}

} // namespace exchange
