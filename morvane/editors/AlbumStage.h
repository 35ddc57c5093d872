#pragma once
// The album stage of the record editors: while a log or trip editor is open, album edits of its
// record go to the stage folder "Qnnx-001.nxl" (logs) or "Qnnx-001.nxt" (trips) beside the record
// folders, never to the record's own folder. Storing the record commits the stage over the
// record's folder; closing the editor discards it. No widgets: the editors' buttons call this.
//
// Safety:
// - The commit builds the new record folder aside and swaps it in with one rename, so a crash at
//   any point leaves either the old album or the new one, whole; never a half-copied folder.
// - A stage belongs to the record it was made for: it is never committed into another record,
//   and a stage left behind by an abnormal end is thrown away when an editor opens.
// - The stage's album is checked before it is committed: at most 50 items, thumbnail names bare
//   (the album reader drops others). Copies follow no symbolic link, and the deletions of
//   "DelFile.lst" stay inside the record folder and the import store (Managedirunit).
// - A log book a user or an older version put where the stage works (the stage, a commit's
//   ".new"/".old", the record's folder) is never deleted, and never taken into an album: its
//   files stay where they are, and the stage refuses to work beside them.
#include "morvane/formats/AlbumFile.h"

#include <initializer_list>
#include <string>
#include <vector>

class QWidget;
class TMainServices;

namespace album {

// The record ID the stage folder's name is formatted with; "%04d" renders it as "-001", so it
// never collides with a record folder (IDs 1 to 9999).
inline constexpr int StageRecordId = -1;
// The bytes of the album file a fresh stage starts with.
inline constexpr const char* MinimalAlbumBytes = "[List]\r\nCount=0\r\n";

// The record folder name of a kind (DiveAlbum: "Qnnx%04d.nxl", TripAlbum: "Qnnx%04d.nxt").
std::string RecordFolderName(int recordKind, int id);
// The stage folder name of a kind: "Qnnx-001.nxl" or "Qnnx-001.nxt".
inline std::string StageFolderName(int recordKind) { return RecordFolderName(recordKind, StageRecordId); }

// Writes the minimal album file into `folder` unless a "quen.alb" of any letter case exists
// there; an existing file is never touched. True when the folder holds an album file afterwards.
bool EnsureMinimalAlbumFile(const std::string& folder);

// Removes the stage folders of both kinds left in a log folder by an abnormal end, and the
// half-built folders of an interrupted commit. Call when an editor opens (only one is open).
// A log book's files found there stay (DeleteDirectoryKeepingLogBooks); returns the folders
// that keep them.
std::vector<std::string> ClearLeftOverStages(const std::string& logDir);

class TAlbumStage {
public:
    // logDir: the open log folder (trailing '/' or not). services: whose DeleteFolder removes
    // folders with the profile tables closed; null uses DeleteDirectory.
    TAlbumStage(std::string logDir, int recordKind, TMainServices* services = nullptr);

    int RecordKind() const { return kind_; }
    // The stage folder with a trailing '/'.
    const std::string& StageFolder() const { return stage_; }
    // The record folder of an ID, with a trailing '/'.
    std::string RecordFolder(int recordId) const;
    bool Exists() const;
    // The record the stage was made for: its ID, 0 for a record not stored yet, -1 for none.
    int BoundRecordId() const { return bound_; }

    // The album button's folder steps: when no stage exists, it is made as a copy of the record's
    // folder (recordId 1..9999), or empty (recordId 0: a new record); an existing stage of the
    // same record is used unchanged; a stage made for another record is replaced. Then the
    // minimal album file is written when none exists. Returns the album folder without its
    // trailing '/' for the album editor, or an empty text when the stage could not be made, or
    // a log book's files stand in the stage or the record's folder (LogBookFolder() says where).
    std::string Prepare(int recordId);

    // After the record was stored under recordId (1..9999; for a new record the ID it was just
    // given): replaces the record's folder by the stage, removes the stage and runs the delete
    // list in the record's folder. Nothing happens without a stage (true). A stage made for
    // another record is discarded, not committed (false). False too when the stage's album is
    // not sound or a copy failed, and when a log book's files stand in the stage, the record's
    // folder or beside it (LogBookFolder() says where); the record's folder then keeps what it held.
    bool Commit(int recordId, QWidget* owner = nullptr);

    // Removes the stage; the record folder is not touched. A stage that holds a log book's files
    // is left as it is.
    void Discard();

    // The folder holding a log book's files that kept the last Prepare or Commit from its work;
    // empty when none did.
    const std::string& LogBookFolder() const { return bookFolder_; }

private:
    // Removes a folder, a log book's files in it excepted; true when it is gone.
    bool removeFolder(const std::string& folder);
    // Notes the first folder of these trees that holds a log book's files.
    bool holdsLogBook(std::initializer_list<std::string> folders);

    std::string logDir_; // with a trailing '/'
    int kind_;
    std::string stage_;
    TMainServices* services_;
    int bound_ = -1;
    std::string bookFolder_;
};

// True when the album in `folder` may be committed: its "quen.alb" (if any) lists at most
// MaxItems items and has a sane `Count`.
bool IsStageAlbumSound(const std::string& folder);

} // namespace album
