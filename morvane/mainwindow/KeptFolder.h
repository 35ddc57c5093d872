#pragma once
// The user-configuration folder's files kept aside while the take-over replaces the folder, and
// put back when the replacement fails. Free of widgets.
//
// Whenever the folder is being replaced, the kept copy is the user's settings, so no run ever
// deletes a copy that was not put back. The copy is made under a scratch name ("<keep>.new") and
// takes the kept name only once complete; it gives the name up (to the scratch name, and only
// then is deleted) once its files are back or no longer wanted. So a folder found under the kept
// name is always whole: left by a run whose restore failed or that ended in the middle.
#include <string>

namespace envconvert {

class TKeptFolder {
public:
    // Copies the files of `folder` (with a trailing '/') to `keep`; symbolic links are skipped.
    // Nothing is kept while anything stands at `keep` already: what an earlier run left there is
    // never replaced.
    TKeptFolder(std::string folder, std::string keep);
    ~TKeptFolder(); // removes the kept copy, unless it could not be put back
    TKeptFolder(const TKeptFolder&) = delete;
    TKeptFolder& operator=(const TKeptFolder&) = delete;
    bool Kept() const { return kept_; }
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
    // deletes; it stays at `keep` when even that fails.
    static LeftCopy PutBackLeftCopy(const std::string& folder, const std::string& keep);

private:
    std::string folder_, keep_;
    bool kept_ = false;
    bool restoreFailed_ = false;
};

} // namespace envconvert
