#pragma once
// The delete list "DelFile.lst" that an album edit leaves in its folder: the files an import
// copied into the log book whose items were deleted, to be removed once the record is saved.
// Section `List`: `Count`, keys "1" .. `Count` with the files' full paths, and key "0" with the
// folder of the most recently listed file.
#include <string>
#include <vector>

namespace album {

inline constexpr const char* DelFileListName = "DelFile.lst";
// A list never grows this long in use; a larger `Count` in a file is not believed.
constexpr int MaxDelFiles = 1000;

struct DelFileList {
    std::vector<std::string> Files;
    std::string Folder; // key "0"; empty when absent
};

// Lists one file: key "0" = its folder, key Count+1 = its path, then `Count` = Count+1, in that
// order. Returns 0, or -2009 when a write failed or the list is full.
int AddToDelFileList(const std::string& listFile, const std::string& filePath);

// Reads a list; a missing file is an empty list. Keys that are missing are skipped. Returns the
// number of files read.
int ReadDelFileList(const std::string& listFile, DelFileList& out);

} // namespace album
