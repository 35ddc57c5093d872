#pragma once
// The log book of the main window: its folder switch, opening with the integrity check, the
// rebuild from the text backup, and the text backup itself with its three generations.
// The main window owns one TLogBook and forwards its own methods to it; everything it needs of
// the window goes through TMainServices, so the core runs without one.
//
// Files, all directly in the log folder: the tables "LogNx.db" and "DiaNx.db" (one connection,
// so one transaction spans both) and the backup generations "LogNx.nxb"/"DiaNx.nxb" (newest),
// "LogNx_backup.nxb"/"DiaNx_backup.nxb" (previous) and "LogNx_bk_tmp.nxb"/"DiaNx_bk_tmp.nxb"
// (transient, only while a backup is written). A generation counts only as a pair.
//
// Safety beyond the plain design:
// - a damaged table is renamed aside ("LogNx.db.damaged"), never deleted;
// - a backup generation that cannot be read is renamed aside ("LogNx_unread.nxb",
//   "DiaNx_unread.nxb", numbered when taken) instead of being dropped, so no later backup
//   rotates it away and no data it holds is lost;
// - a new backup is written beside the generations ("LogNx_new.nxb", "DiaNx_new.nxb") and
//   takes the newest slot only once both files are complete on disk, so a backup that cannot
//   be created or written leaves every generation as it was, and reports the failure;
// - a crash while generations move never costs a complete generation: opening the log book
//   joins a generation whose two files were caught under two names, and undoes a rotation
//   that was cut short;
// - a rebuild fills tables under other names and puts them in place only when complete, so a
//   rebuild cut short is never taken for the whole log book;
// - while restoring, a slot that cannot be read leaves its field without a value and a record
//   without a usable ID (1 to 9999, not taken yet) is skipped; only a file that is not in
//   record form, or holds no usable record, makes its generation unreadable; so does, while an
//   older generation is there, a newest file that ends inside a record, or a newest pair that
//   is empty while the older one holds a record;
// - a newest generation that lost every log or every trip while its other file is whole (the
//   user deleted them, or something emptied the file) is restored, and the older generation,
//   which may hold them, is kept aside ("LogNx_kept.nxb", "DiaNx_kept.nxb", numbered when
//   taken) where no later backup rotates it away, and the user told where;
// - a number whose integer digits do not fit its slot is written as the largest value the slot
//   can hold, never as its leading digits;
// - a failure to write a backup or to rebuild the tables is reported, never taken for success.
#include "morvane/core/FieldTables.h"
#include "platform/db/Table.h"
#include "platform/sys/FolderNames.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TMainServices;
namespace catalogue {
enum class Added : std::int32_t;
}
namespace sys {
class InstanceLock;
class TFileReplacement;
}

// The failure of a log-folder switch; what() is the catalogue text of message 533 or 532, the
// latter followed by message 493 with the room needed when too little disk space is the cause.
class TLogBookError : public std::runtime_error {
public:
    TLogBookError(int messageId, const std::string& text)
        : std::runtime_error(text), messageId_(messageId) {}
    int MessageId() const { return messageId_; }

private:
    int messageId_;
};

// A backup slot or record that cannot be read back (the generation is then unreadable).
class TBackupFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace logbook {
inline constexpr const char* kLogTableName = "LogNx.db";
inline constexpr const char* kTripTableName = "DiaNx.db";

inline constexpr const char* kLogBackup = "LogNx.nxb";
inline constexpr const char* kTripBackup = "DiaNx.nxb";
inline constexpr const char* kLogBackupPrev = "LogNx_backup.nxb";
inline constexpr const char* kTripBackupPrev = "DiaNx_backup.nxb";
inline constexpr const char* kLogBackupTmp = "LogNx_bk_tmp.nxb";
inline constexpr const char* kTripBackupTmp = "DiaNx_bk_tmp.nxb";
// Held in the open log folder, so a second program on the same log book is refused.
inline constexpr const char* kLogFolderLockName = "LogBook";
// Where an unreadable generation is kept aside (a number follows "_unread" when taken).
inline constexpr const char* kLogBackupUnread = "LogNx_unread";
inline constexpr const char* kTripBackupUnread = "DiaNx_unread";
// Where an older generation is kept beside a newest one that lost its logs or its trips.
inline constexpr const char* kLogBackupKept = "LogNx_kept";
inline constexpr const char* kTripBackupKept = "DiaNx_kept";

// Whether a file is one of a log book's own, in any letter case: a table with its companions and
// the copies made aside ("LogNx.db", "LogNx.db-journal", "LogNx.db.damaged", "LogNx_rebuild.db"),
// a text backup of any generation, being written or set aside ("LogNx.nxb", "LogNx_backup.nxb",
// "LogNx_unread2.nxb"), the same of "DiaNx", and the lock ("LogBook.lock"). Every such name
// starts with a table's stem and a '.' or '_'.
bool IsLogBookFileName(std::string_view name);

inline constexpr std::uint64_t kMinFreeToOpen = 20ull * 1024 * 1024;
inline constexpr std::uint64_t kMinFreeToCreate = 50ull * 1024 * 1024;
inline constexpr std::uint64_t kMinFreeToBackup = 30ull * 1024 * 1024;
inline constexpr int kRestoreBlockRecords = 100;

// BackupLogBook modes.
inline constexpr int kBackupQuiet = 0;
inline constexpr int kBackupFolderChange = 1;
inline constexpr int kBackupProgramEnd = 2;
} // namespace logbook

// Writes the slot of one column of the table's current row into record[place, place + width):
// every byte of the slot is written (blanks where the text does not fill it) and nothing past
// it. Texts become ANSI code-page bytes, cut without splitting a character. Throws when the
// field cannot be read or the slot does not fit in the record. Returns the column's width.
int FormatBackupField(db::TTable& table, const FieldDesc* fields, int column, std::span<char> record,
                      int place);

// Reads the slot of one column at record[place, place + width) and stores its value into the
// table's row being appended. Throws TBackupFormatError when the slot's text cannot be read as
// its type, or the slot does not fit in the record. Returns the column's width.
int ParseBackupField(db::TTable& table, const FieldDesc* fields, int column, std::string_view record,
                     int place);

class TLogBook {
public:
    explicit TLogBook(TMainServices& services);
    ~TLogBook();
    TLogBook(const TLogBook&) = delete;
    TLogBook& operator=(const TLogBook&) = delete;

    // Switches to the log folder `path` (with or without a trailing '/'): backs up the open
    // log book, opens the new one, writes "Nx Log Dir". On success one busy level stays open
    // and FolderChangePending is set, for the idle handler to close. Throws TLogBookError
    // (message 533 or 532) with nothing left behind; 532 also when another running program
    // holds the log folder, its text then saying so. The open log folder stays locked
    // ("LogBook.lock") until another is opened or the log book goes.
    void SetLogFolder(const std::string& path);
    // Opens, checks and if need be rebuilds the log book in LogDir(); true when both tables
    // are open afterwards.
    bool OpenLogBook();

    // mode: logbook::kBackupQuiet, kBackupFolderChange or kBackupProgramEnd. Returns
    //  -2 unreadable record, user said No;  -1 too little space (quiet, or Cancel);
    //   0 written (or nothing to back up);   1 too little space, user said go on without;
    //   2 the backup could not be created or written (after message 529 or 533);
    //   3 unreadable record, user said Yes.
    int BackupLogBook(int mode);
    // Moves the generations one step older; true when the newest slot is free afterwards.
    bool RotateBackups();
    // Undoes a rotation or drops a failed newest generation; true when a complete newest
    // generation exists afterwards.
    bool RollBackBackups();
    // Writes every log and then every trip record into the two open files; a file is
    // finished (on disk, under its scratch name) and set to null once written. False when a
    // record cannot be formatted; true with a file still open when writing to it failed.
    bool WriteBackupRecords(int logLength, int tripLength, std::span<char> buffer, sys::TFileReplacement*& logFile,
                            sys::TFileReplacement*& tripFile);
    int FormatBackupField(db::TTable& table, const FieldDesc* fields, int column, std::span<char> record,
                          int place) {
        return ::FormatBackupField(table, fields, column, record, place);
    }

    db::TTable& LogTable() { return logTable_; }
    db::TTable& TravelTable() { return travelTable_; }
    // The open log folder with a trailing '/'; empty until the first switch.
    const std::string& LogDir() const { return logDir_; }

    // Set by a switch that leaves one busy level open for the idle handler to close.
    bool FolderChangePending = false;
    // The box for an unreadable memo has been shown for this log book; cleared by each switch.
    bool MemoErrorShown = false;

    // Settings (tests set them).
    // The pause after deleting or moving table and backup files.
    std::chrono::milliseconds FilePause{250};
    // Writes "Nx Log Dir" of [Config] in "QUENTARO.INI"; empty: the Windows folder's file.
    std::function<bool(const std::string& folder)> WriteLogDirSetting;
    // The application's own box (the wait window stays up): text, flags -> button id. Empty:
    // the platform's message box with the application title.
    std::function<int(const std::string& text, unsigned flags)> ShowTextBox;
    // Told after each rename of a table or backup file (crash tests stop the process there).
    std::function<void(const std::string& from, const std::string& to)> FileMoved;

    // What the last rebuild from the backup did.
    struct TRestoreReport {
        bool FromBackup = false;     // a generation was restored (else the book started empty)
        int Records = 0;             // rows restored, logs and trips
        int SkippedRecords = 0;      // records without a usable ID, or with one already taken
        int EmptiedFields = 0;       // slots that could not be read and were left without a value
        std::vector<std::string> SetAside; // backup files kept aside as unreadable (their new paths)
        std::vector<std::string> KeptAside; // the older generation kept beside the one restored (its new paths)
    };
    const TRestoreReport& LastRestore() const { return lastRestore_; }

    // A generation: the log file and the trip file.
    struct TGeneration {
        const char* log;
        const char* trip;
    };
    static constexpr TGeneration kNewest{logbook::kLogBackup, logbook::kTripBackup};
    static constexpr TGeneration kPrevious{logbook::kLogBackupPrev, logbook::kTripBackupPrev};
    static constexpr TGeneration kTransient{logbook::kLogBackupTmp, logbook::kTripBackupTmp};
    // Where a backup is written before it takes the newest slot.
    static constexpr TGeneration kWriting{"LogNx_new.nxb", "DiaNx_new.nxb"};

private:
    // LogBookFiles.cpp: files of the log folder, found in any spelling.
    std::string pathOf(std::string_view name) const;
    // The log folder holds a folder per dive: its names are listed once per open for the lookups
    // of the table and backup files, and not again as the backup's rotation renames them.
    mutable sys::TFolderNames folderNames_;
    bool present(std::string_view name) const;
    bool complete(const TGeneration& g) const;
    bool removeFile(std::string_view name);
    // Renames without ever replacing a file; false when the target exists or the rename fails.
    bool moveFile(std::string_view from, std::string_view to);
    // Moves both files or, when the second fails, moves the first back.
    bool moveGeneration(const TGeneration& from, const TGeneration& to);
    // Renames backup files to "LogNx_unread[N].nxb"/"DiaNx_unread[N].nxb" (N from 2 when the
    // plain name is taken), recording them in LastRestore().SetAside.
    bool setGenerationAside(const TGeneration& g);
    // Renames a complete generation to "LogNx_kept[N].nxb"/"DiaNx_kept[N].nxb" the same way,
    // recording them in LastRestore().KeptAside.
    bool keepGenerationAside(const TGeneration& g);
    // Renames the files of `g` there are to "<logStem>[N].nxb"/"<tripStem>[N].nxb", N the first
    // number whose names are both free; their new paths go to `moved`.
    bool moveGenerationAside(const TGeneration& g, const char* logStem, const char* tripStem,
                             std::vector<std::string>& moved);
    std::string setFileAside(std::string_view name); // the new path, or "" when nothing moved
    void syncFolder() const;
    void pause() const;
    int textBox(const std::string& text, unsigned flags);
    // An added catalogue text in the program's language with its "%s" filled by `folder`.
    static std::string folderText(catalogue::Added id, const std::string& folder);
    // Free bytes on the log folder's disk; nothing when they cannot be read.
    std::optional<std::uint64_t> freeSpace() const;
    // Whether the disk is known to have less room than `need`: a figure that cannot be read
    // is no full disk, and the work itself tells whether it fails.
    bool roomBelow(std::uint64_t need) const;
    void rollBack(bool clearNewest, bool& changed);
    // Puts back together what a crash left of the generations: a generation split between two
    // names (also on its way to be kept aside), and a rotation that was cut short.
    void repairGenerations();

    // LogBook.cpp
    enum class TCheck { Ok, Damaged, Unusable };
    TCheck checkTables();
    bool setTablesAside();
    // The rows written stay with the caller, so that opening the tables need not read them again.
    bool rebuildTables(db::TTableRows& logRows, db::TTableRows& tripRows);
    // RestoredKeepingOlder: restored, and the older generation is to be kept aside.
    enum class TRestore { Restored, RestoredKeepingOlder, Unreadable, Failed };
    TRestore restoreGeneration(db::TTable& log, db::TTable& trip);
    // How the newest generation, of these file sizes, stands beside an older one.
    enum class TNewest {
        Whole,          // restored as it is
        LostLogsOrTrips, // one file empty where the older one's holds a record, the other whole
        CutShort,       // cut inside a record, or both files empty where the older ones are not
    };
    TNewest judgeNewest(std::int64_t logSize, std::int64_t tripSize) const;
    // Tells the user where the older generation is kept.
    void tellKeptAside();
    void restoreFile(std::FILE* file, int recordLength, db::TTable& table, const FieldDesc* fields, int count);
    bool placeRebuiltTables();
    void writeLogDirSetting();

    TMainServices& services_;
    db::TTable logTable_;
    db::TTable travelTable_;
    std::string logDir_;
    TRestoreReport lastRestore_;
    // The free space the last open needed on the log folder's volume and did not find; 0 when
    // space was not why it failed.
    std::uint64_t openRoomNeeded_ = 0;
    std::unique_ptr<sys::InstanceLock> folderLock_;
};
