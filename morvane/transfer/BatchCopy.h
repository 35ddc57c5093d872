#pragma once
// The batch of file copies that the export and the import collect and run in one go: one run
// for every queued pair, a question before an existing file is replaced, progress in bytes
// with a cancel, and a non-zero result when a copy failed or the user cancelled.
//
// Safety: a source is read only when it is a regular file whose last step is no symbolic link
// (it is opened with O_NOFOLLOW, and a FIFO or device is never opened at all); a target that
// exists as anything but a regular file fails the run. Each file is written as a
// sys::TFileReplacement (a scratch file beside its target, on disk before it takes the target's
// name), so a cut copy never leaves a torn file, and a run that fails or is cancelled removes
// every file it created. The names reach the disk with one sync of each target folder at the
// end of a run that copied everything: a crash before it leaves a target as it was or whole.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace exchange {

// Result of a run the user cancelled (the shell's code).
inline constexpr int kCopyCancelled = 1223;
// Result of a run in which a copy failed.
inline constexpr int kCopyFailed = 1;
// Result of a run that stopped because the target's disk is full (the shell's code).
inline constexpr int kCopyDiskFull = 112;

class TBatchCopy {
public:
    void Add(std::string source, std::string target) { pairs_.emplace_back(std::move(source), std::move(target)); }
    bool Empty() const { return pairs_.empty(); }
    void Clear() { pairs_.clear(); }
    // The files the last run created where none was before (not the ones it replaced), handed
    // over once; empty after a run that did not finish, which removed them itself.
    std::vector<std::string> TakeCreated() { return std::exchange(created_, {}); }
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

    // Asked before an existing target is replaced: msgbox::IDYES replaces it, IDNO skips the
    // file, IDCANCEL ends the run as cancelled. Empty: replace without asking.
    std::function<int(const std::string& target)> ConfirmReplace;
    // The progress display: bytes copied so far of the run's total, first with 0, then after
    // every block and every file. Returning false cancels the run.
    std::function<bool(std::int64_t done, std::int64_t total)> Progress;
    // Called when a run that reported progress ends, however it ended.
    std::function<void()> Finished;
    // Called before a target that does not exist is created: 0 lets the copy go on; any other
    // value ends the run with that result (kCopyDiskFull, kCopyFailed) before the file is made.
    std::function<int(const std::string& target)> BeforeCreate;
    // A source that is missing, a link or no regular file is passed over instead of failing
    // the run (the import leaves such an album item out).
    bool SkipUnusableSources = false;

    // Copies every queued pair, making missing target folders. 0 when everything was copied
    // (skipped files included), kCopyCancelled, kCopyDiskFull or kCopyFailed otherwise; then
    // every file the run created is removed again. The queue is empty afterwards.
    int Run();

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::vector<std::string> created_;
};

// Copies one file as a run of one pair does, without progress; true when it was copied.
// `result` gets the run's result.
bool CopyPlainFile(const std::string& source, const std::string& target, int* result = nullptr);

} // namespace exchange
