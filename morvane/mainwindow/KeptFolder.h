#pragma once
// The user-configuration folder's files kept aside while the take-over replaces the folder, and
// put back when the replacement fails. Free of widgets.
//
// From the moment the folder is being replaced until the replacement is finished, the kept copy
// is the user's settings, so no run ever deletes a copy that was not put back. The copy is made
// under a scratch name ("<keep>.new") and takes the kept name only once complete; it gives the
// name up (to the scratch name, and only then is deleted) once its files are back or no longer
// wanted. So a folder found under the kept name is always whole: left by a run whose restore
// failed or that ended in the middle. What stands under the scratch name is never anyone's only
// copy: the folder is left alone while a copy is made there, and a copy goes there only once it
// is no longer needed.
#include <functional>
#include <string>

namespace envconvert {

class TKeptFolder {
public:
    // Copies the files of `folder` (with a trailing '/') to `keep`; symbolic links are skipped.
    // Nothing is kept while anything stands at `keep` already: what an earlier run left there is
    // never replaced.
    TKeptFolder(std::string folder, std::string keep);
    // Removes the kept copy while the folder was left as it was; once the folder is being
    // replaced, the copy stays unless it was put back or the replacement finished: a run that
    // ends in between (an exception, a kill) leaves it for the next start to put back.
    ~TKeptFolder();
    TKeptFolder(const TKeptFolder&) = delete;
    TKeptFolder& operator=(const TKeptFolder&) = delete;
    bool Kept() const { return kept_; }
    // The folder is about to be replaced: from now on only Restore or Finished let the copy go.
    void Replacing() { replacing_ = true; }
    // The replacement is whole and recorded: the kept copy goes now.
    void Finished();
    // Empties the folder and puts the kept files back. False when either failed: the kept copy
    // then stays where it is, for the next start to put back.
    bool Restore();
    // The kept copy's folder, without a trailing '/'.
    std::string Where() const;

    // What a start found of a kept copy an earlier run left.
    enum class Left {
        None,      // no copy was left
        PutBack,   // its files are back in the folder and the copy is gone
        NotPutBack // its files could not be put back; `where` holds them
    };
    struct LeftCopy {
        Left outcome = Left::None;
        std::string where; // the copy's folder, without a trailing '/', when not put back
    };
    // Called at a start before anything else changes `folder` or `keep`: a copy an earlier run
    // left at `keep` is put back into `folder` and goes. One that cannot be put back takes a
    // name of its own ("<keep>.1", "<keep>.2", ...: the first free one), which no run reuses or
    // deletes; it stays at `keep` when even that fails, or when `setAside` is false (the user
    // is not told yet: a later call then tells).
    static LeftCopy PutBackLeftCopy(const std::string& folder, const std::string& keep, bool setAside = true);
    // Called at every start: a copy that a run was making when it ended, or was deleting once it
    // was no longer needed, goes. False when something stays under the scratch name.
    static bool ClearLeftScratch(const std::string& keep);

private:
    std::string folder_, keep_;
    bool kept_ = false;
    bool replacing_ = false;
    bool gone_ = false;
};

// The steps of a take-over, as a test sees them reached.
enum class TakeOverStep {
    Kept,      // the present settings are kept aside under the kept name
    Copied,    // the older generation's folder is copied in
    Adjusted,  // its "USER.CNF" is brought up to date
    Tagged,    // the tag records the take-over
    GivenUp,   // the kept copy left its name and is about to be deleted
};
// Tests end the process at a step, as a kill would; an empty function ends it.
void setTakeOverStepHookForTests(std::function<void(TakeOverStep)> hook);
// The take-over has reached `step`: only a test's hook hears it.
void ReachTakeOverStep(TakeOverStep step);

} // namespace envconvert
