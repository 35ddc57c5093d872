#pragma once
// The CSV list "ExpLogNx.csv": the selected logs as 977-byte log records in the user's own
// separators, for other programs. No importer reads it; the names of import sources are
// refused as its name, and the suggested name is never overwritten.
#include <string>

namespace exchange {

// The chosen path with ".csv" appended unless its extension (from the last point of its last
// element) is ".csv" in any letter case.
std::string WithCsvExtension(const std::string& path);

enum class TCsvNameCheck {
    Ok,            // write it
    Inhibited,     // message 559: the name of an import source
    NoOverwrite,   // message 560: an existing "ExpLogNx.csv"
    AskOverwrite,  // message 484: another existing file; ask first
};

// Checks a chosen path (already given its ".csv").
TCsvNameCheck CheckCsvFileName(const std::string& path);

// A catalogue filter of the Windows form ("CSV File (*.csv)|*.csv": description and patterns
// in pairs) as the file dialog's list: one entry per pair ("CSV File (*.csv)"), entries
// separated by ";;"; a description that does not show its patterns gets them in parentheses.
std::string FileDialogFilter(const std::string& catalogueFilter);

// The file name of a path (no folder); its folder with a trailing '/'.
std::string FileNameOf(const std::string& path);
std::string FolderOf(const std::string& path);

} // namespace exchange
