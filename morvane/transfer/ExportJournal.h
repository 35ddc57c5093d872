#pragma once
// The journal of an export run: the names of the record folders and files the run creates in
// the exchange folder, each written to the disk before the folder or file is made. A run that
// ends (whole, or rolled back whole) removes it; a run cut short by a crash or a kill leaves it,
// and the next export into that folder removes what it names, so the files only that run wrote
// are not taken for files of an earlier, finished export (whose replacement the user is asked
// about). Files a run replaced are never noted: they were there before it.
//
// A run that has placed everything notes so before its data file takes its name, and a run that
// still had to be rolled back after that notes that too. A journal whose run got that far names
// the files of a finished export, also once a kill kept the journal from going and the user
// removed the data file later: the next export drops such a journal and removes nothing, so
// those files ask before they are replaced, as any finished export's do.
//
// Safety: only names the export makes are ever removed ("Qnnx%04d.nxl" and ".nxt" record
// folders in the exchange folder; "pic%04d", "mov%04d" with any extension, "Quen.log" and
// "Quen.alb" inside them), only regular files and empty folders, and never through a link. A
// journal file that does not start with the journal's own first line is not ours and is left.
#include "platform/sys/FileHandle.h"

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// The journal's name in the exchange folder: hidden, and no name the import looks for.
inline constexpr const char* kJournalName = ".ExpNx.run";

// A path, relative to the exchange folder, that an export creates: a record folder, or one of
// the export's file names inside one.
bool IsExportMadePath(std::string_view relative);

enum class TRemoval {
    Gone,    // removed, or not there
    NotOurs, // there, but no longer what the export made (a link, a folder for a file, a file
             // among others in a folder): left alone
    Failed,  // could not be removed
};
// Removes a file or (when empty) a record folder the export made, named relative to `folder`
// (the exchange folder, with a trailing '/'). Nothing outside IsExportMadePath is touched.
TRemoval RemoveExportMade(const std::string& folder, const std::string& relative);

class TExportJournal {
public:
    TExportJournal() = default;
    TExportJournal(const TExportJournal&) = delete;
    TExportJournal& operator=(const TExportJournal&) = delete;

    // Starts a run in `folder` (with a trailing '/'); the journal is made at the first note.
    void Start(const std::string& folder);
    // Notes a path relative to the folder before it is created; it is on the disk when this
    // returns 0. Else kCopyDiskFull or kCopyFailed, and the path must not be created.
    int Note(const std::string& relative);
    // Notes every path of `relatives` as Note does, with one write to the disk for all of them
    // (the queue of files a copy will create); empty notes nothing.
    int NoteAll(const std::vector<std::string>& relatives);
    // Notes that every file of the run is in place, before its data file takes its name. A
    // run that noted nothing has no journal and none is made, unless `evenWithoutNotes` (the run
    // keeps earlier albums aside, which the next export would otherwise put back). 0 when it
    // is on the disk, else kCopyDiskFull or kCopyFailed, and the data file must not be placed.
    int NoteFinished(bool evenWithoutNotes);
    // The run left nothing behind, or finished: the journal goes.
    void Remove();
    // The run's tidy-up left files: the journal stays for the next export into the folder. A
    // run that had noted itself finished notes that it was not, so its files still go then.
    void Keep();

private:
    bool open();
    std::string folder_;
    sys::TUniqueFd fd_;
    int error_ = 0;
    bool finished_ = false;
};

// What holds the journal's name in a folder (with a trailing '/').
enum class TJournalState {
    None,     // nothing
    CutRun,   // a journal of a run that did not get as far as its data file
    Finished, // a journal of a run that did, or one beside a data file "ExpNx.nxe"
    NotOurs,  // a file that is no journal of ours, a folder, a link, or a journal that cannot be
              // read and written: an export there could note nothing it makes
};
TJournalState JournalState(const std::string& folder);

// Removes what runs cut short noted in the journal of `folder` (with a trailing '/'). A journal
// of a finished run (TJournalState::Finished) goes alone: what it names is a finished export's.
// True when nothing noted is left (the journal is gone then); false when something could not be
// removed, which the journal keeps noted.
bool ClearJournalled(const std::string& folder);

} // namespace exchange
