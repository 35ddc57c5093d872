#pragma once
// Folder and file utilities of the log book: copying and deleting folder trees, free space,
// file and folder sizes, the room one dive folder takes, and the deletions an album edit or a
// log deletion leaves to do. No state; the tree walkers let pending events run after every
// entry so the windows stay painted.
//
// Safety: no copy or deletion follows a symbolic link (a link is never descended into, never
// copied, and deleting one removes only the link). Paths read from an album or a delete list
// come from a file and are only acted on when they lie inside the record's own folder or the
// log folder's import store ("Import" beside the record folders), and never on a log book's own
// files.
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// The album file and the delete list of a record folder, and the profile text in it.
inline constexpr const char* kAlbumFileName = "Quen.alb";
inline constexpr const char* kDeleteListFileName = "DelFile.lst";
inline constexpr const char* kProfileTextFileName = "Quen.log";
// The log folder's store of album files brought in by an import.
inline constexpr const char* kImportStoreName = "Import";

// Copies the tree `source` into `destination` (created with its parents), overwriting files;
// copies are writable whatever their source was. True also for an empty or missing source;
// false at the first failure, or when either root is a symbolic link.
bool CopyDirectory(const std::string& destination, const std::string& source);

// Deletes everything inside `folder`, making entries writable first, then the folder itself
// when `removeFolder`. False at the first failure, for a missing folder, and for a folder that
// is a symbolic link (nothing is deleted then).
bool DeleteDirectory(const std::string& folder, bool removeFolder);

// Deletes a folder tree as DeleteDirectory does, except the log books a user or an older version
// put in it: in each folder that holds a log book's own files (logbook::IsLogBookFileName), those
// files stay, and so do the book's dive and trip folders and its import store beside them; the
// folders that lead there stay too. Each folder that keeps a book is added to `keptIn`. True when
// everything else went.
bool DeleteDirectoryKeepingLogBooks(const std::string& folder, bool removeFolder, std::vector<std::string>& keptIn);

// The folders of the tree `folder` (itself included) that hold a log book's own files, reached
// without following a link.
std::vector<std::string> LogBookFoldersIn(const std::string& folder);

// Bytes available to the user on the volume of `path`; 0 when the volume cannot be queried,
// so no caller mistakes an unreadable volume for plenty of room.
std::uint64_t GetFreeDiskSpace(const std::string& path);

// Deletes the files an import brought into the album of the record folder `folder` and lowers
// the album's import count. Returns the number of files deleted (0 when nothing was listed or a
// deletion failed, which leaves the album unchanged).
int DeleteImportedAlbumFiles(const std::string& folder, QWidget* owner = nullptr);

// Deletes the files listed in "DelFile.lst" of `folder`, the list itself and, when empty, the
// folder the list names. Returns the number of listed files that existed (0 on failure).
int DeleteListedFiles(const std::string& folder, QWidget* owner = nullptr);

// Bytes a dive folder's profile text and album take: the profile text, every album item's
// file that exists and that item's thumbnail.
std::uint64_t GetLogFolderSize(const std::string& folder);
// The same files one by one, each with its own size, for a count in whole blocks.
std::vector<std::uint64_t> GetLogFolderFileSizes(const std::string& folder);

// Size of a regular file; 0 when it is missing, cannot be opened for reading or is no file.
std::uint64_t GetFileLength(const std::string& path);

// Sum of GetFileLength over every file under `folder`; 0 for an empty or missing folder.
std::uint64_t GetDirectorySize(const std::string& folder);

// Copies a tree folder by folder, all files of one folder in one go. Returns the number of
// files copied, or 0 when the top folder holds no files of its own or a copy failed.
int ShellCopyFolder(const std::string& destination, const std::string& source, QWidget* owner = nullptr);

// Makes every file under `folder` writable (the archive attribute alone). Always 0.
int SetArchiveAttributes(const std::string& folder);

// The allocation unit of the volume of `path`; 512 when the volume cannot be queried.
int GetBytesPerSector(const std::string& path);
