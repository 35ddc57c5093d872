/*
 * Holds an ordered list of named items, each with its own lines of entries, read from an index
 * file of "name,file" lines and one content file per item. Text is held as UTF-8 and stored in the
 * ANSI code page with CRLF line ends. A current index picks the item that item and entry edits act
 * on. Edits set indexChanged_ or the row's State, and SaveData rewrites only what they mark. Files
 * of deleted items wait in deletedFiles_ and are removed only after a save has written an index
 * that no longer names them; OnPump, when set, is called after each content file is read.
 */
#include "morvane/formats/ListConfItem.h"

#include "morvane/formats/ListTextFile.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view NumberField = "%04d";
constexpr int MaxFileNumber = 9999;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A pattern holds exactly one "%04d" and no other conversion, and gives bare names.
bool validFormat(std::string_view format) {
    size_t field = format.find(NumberField);
    if (field == std::string_view::npos) return false;
    if (format.find('%', field + 1) != std::string_view::npos || format.find('%') != field) return false;
    // "0001" stands in for every number, to check that names of the pattern have no folder part.
    std::string sample = std::string(format.substr(0, field)) + "0001" + std::string(format.substr(field + 4));
    return sys::isBareName(sample);
}

// Assumes validFormat passed. Numbers up to 9999 fill exactly four digits.
std::string formatName(std::string_view format, int n) {
    size_t field = format.find(NumberField);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return std::string(format.substr(0, field)) + digits + std::string(format.substr(field + 4));
}

// True for a name the pattern gives, in any letter case.
bool matchesFormat(std::string_view name, std::string_view format) {
    if (!validFormat(format)) return false;
    size_t field = format.find(NumberField);
    std::string_view prefix = format.substr(0, field), suffix = format.substr(field + 4);
    // Exactly four digits: "list12345.txt" does not match "list%04d.txt".
    if (name.size() != prefix.size() + 4 + suffix.size()) return false;
    for (size_t i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[prefix.size() + i]))) return false;
    return sys::equalsNoCase(name.substr(0, prefix.size()), prefix) &&
           sys::equalsNoCase(name.substr(prefix.size() + 4), suffix);
}

// A line end inside a name or entry would split it into two lines of the file.
std::string oneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// Converts UTF-8 to ANSI and ends the line with CRLF.
std::string fileLine(std::string_view utf8) { return sys::toAnsi(oneLine(utf8)) + "\r\n"; }

} // namespace

TListConfItem::TListConfItem(int maxItems, int maxSubItems) : maxItems_(maxItems), maxSubItems_(maxSubItems) {}

// ---- Items

int TListConfItem::SetCurrentItem(int index) {
    // An empty list has no current item.
    if (rows_.empty()) {
        current_ = -1;
        return -1;
    }
    // Out-of-range indexes are clamped. Example: 7 on a list of 3 rows selects 2.
    if (index < 0) index = 0;
    if (index >= Count()) index = Count() - 1;
    current_ = index;
    return current_;
}

void TListConfItem::LoadItem(std::vector<std::string>& out) const {
    out.clear();
    for (const ListConfRow& r : rows_) out.push_back(r.Name);
}

int TListConfItem::InsItem(const std::string& name, const std::string& fileName) {
    // Returns ListFull when maxItems_ rows are already held.
    if (Count() >= maxItems_) return ListFull;
    ListConfRow row;
    row.Name = name;
    // A name with a folder part is dropped, and the item gets a fresh file on its next save.
    row.FileName = sys::isBareName(fileName) ? fileName : std::string();
    rows_.insert(rows_.begin(), std::move(row));
    // The current item stays the same item, one row further down.
    if (current_ >= 0) ++current_;
    indexChanged_ = true;
    return 0;
}

int TListConfItem::AddItem(const std::string& name) {
    if (Count() >= maxItems_) return ListFull;
    ListConfRow row;
    row.Name = name;
    rows_.push_back(std::move(row));
    indexChanged_ = true;
    // The new row has no file yet; a save creates one.
    return Count() - 1;
}

int TListConfItem::DelItem() {
    if (!hasCurrent()) return ListNoItem;
    int index = current_;
    // The file name is queued even when empty; the file itself stays until a save runs
    // DeleteContentFile.
    deletedFiles_.push_back(cur().FileName);
    rows_.erase(rows_.begin() + index);
    // After a delete no item is current.
    current_ = -1;
    indexChanged_ = true;
    return index;
}

int TListConfItem::ModItem(const std::string& name) {
    if (!hasCurrent()) return ListNoItem;
    cur().Name = name;
    indexChanged_ = true;
    return current_;
}

int TListConfItem::UpItem() {
    if (!hasCurrent()) return ListNoItem;
    if (current_ == 0) return 0;
    // The current row stays where it is and now holds the item from above.
    std::swap(rows_[static_cast<size_t>(current_)], rows_[static_cast<size_t>(current_ - 1)]);
    indexChanged_ = true;
    return current_ - 1;
}

int TListConfItem::DownItem() {
    if (!hasCurrent()) return ListNoItem;
    // On the last row nothing moves. Unlike UpItem, current_ follows the item down.
    if (current_ == Count() - 1) return current_;
    std::swap(rows_[static_cast<size_t>(current_)], rows_[static_cast<size_t>(current_ + 1)]);
    ++current_;
    indexChanged_ = true;
    return current_;
}

// ---- Entries

void TListConfItem::LoadContent(std::vector<std::string>& out) const {
    out.clear();
    if (hasCurrent()) LoadContent(rows_[static_cast<size_t>(current_)], out);
}

void TListConfItem::LoadContent(int index, std::vector<std::string>& out) const {
    out.clear();
    if (index >= 0 && index < Count()) LoadContent(rows_[static_cast<size_t>(index)], out);
}

void TListConfItem::LoadContent(const ListConfRow& row, std::vector<std::string>& out) {
    out.insert(out.end(), row.Entries.begin(), row.Entries.end());
}

int TListConfItem::AddContent(const std::string& text) {
    if (!hasCurrent()) return ListNoItem;
    std::vector<std::string>& e = cur().Entries;
    // An item holds at most maxSubItems_ - 2 entries. Example: maxSubItems_ = 10 allows 8.
    // loadContents keeps the same cap.
    if (static_cast<int>(e.size()) >= maxSubItems_ - 2) return ListFull;
    e.push_back(text);
    cur().State = ItemModified;
    return static_cast<int>(e.size()) - 1;
}

int TListConfItem::DelContent(int index) {
    if (!hasCurrent()) return ListNoItem;
    std::vector<std::string>& e = cur().Entries;
    if (index < 0 || index >= static_cast<int>(e.size())) return ListNoItem;
    e.erase(e.begin() + index);
    cur().State = ItemModified;
    // Returns the entry that now sits at index, or the last one when the deleted entry was last;
    // -1 when none are left.
    return index < static_cast<int>(e.size()) ? index : static_cast<int>(e.size()) - 1;
}

int TListConfItem::ModContent(int index, const std::string& text) {
    if (!hasCurrent()) return ListNoItem;
    std::vector<std::string>& e = cur().Entries;
    if (index < 0 || index >= static_cast<int>(e.size())) return ListNoItem;
    e[static_cast<size_t>(index)] = text;
    cur().State = ItemModified;
    return index;
}

int TListConfItem::MoveContent(int index, int target) {
    if (!hasCurrent()) return ListNoItem;
    if (index < 0 || index >= static_cast<int>(cur().Entries.size())) return ListNoItem;
    // Moving to the current item itself changes nothing and returns index.
    if (target == current_) return index;
    if (target < 0 || target >= Count()) return ListNoItem;
    // The callers check the target's room; the move itself does not.
    ListConfRow& to = rows_[static_cast<size_t>(target)];
    to.Entries.push_back(cur().Entries[static_cast<size_t>(index)]);
    to.State = ItemModified;
    // Removes the entry from the current item and returns the index DelContent picks.
    return DelContent(index);
}

int TListConfItem::UpContent(int index) {
    if (!hasCurrent()) return ListNoItem;
    std::vector<std::string>& e = cur().Entries;
    // Index 0 cannot move up.
    if (index <= 0 || index >= static_cast<int>(e.size())) return ListNoItem;
    std::swap(e[static_cast<size_t>(index)], e[static_cast<size_t>(index - 1)]);
    cur().State = ItemModified;
    return index - 1;
}

int TListConfItem::DownContent(int index) {
    if (!hasCurrent()) return ListNoItem;
    std::vector<std::string>& e = cur().Entries;
    if (index < 0 || index >= static_cast<int>(e.size()) - 1) return ListNoItem;
    std::swap(e[static_cast<size_t>(index)], e[static_cast<size_t>(index + 1)]);
    cur().State = ItemModified;
    return index + 1;
}

// ---- Reading

int TListConfItem::LoadData(const std::string& dir, const ListConfFiles& list) {
    return LoadData(dir, list.IndexFile, list.ContentFormat, list.FixedContent);
}

int TListConfItem::LoadData(const std::string& dir, const std::string& indexFile,
                            const std::string& contentNameFormat, const char* fixedContentName) {
    // The index file is found in any letter case. Read rows are appended after any rows already
    // held.
    auto index = sys::findNoCase(dir, indexFile);
    if (!index) return ListNoIndexFile;
    if (int r = loadIndex(*index, contentNameFormat, fixedContentName)) return r;
    // AddItem set the flag while loading, but the index just read needs no rewrite.
    indexChanged_ = false;
    return loadContents(dir);
}

int TListConfItem::loadIndex(const std::string& path, const std::string& contentNameFormat,
                             const char* fixedContentName) {
    listfile::LineReader reader;
    if (reader.Open(path) != 0) return listfile::OpenFailed;
    // Two items naming one file would write over each other's entries.
    std::set<std::string> named;
    for (const ListConfRow& r : rows_)
        if (!r.FileName.empty()) named.insert(lower(r.FileName));
    std::string line;
    int r;
    while ((r = reader.Next(line)) == 1) {
        if (line.empty()) continue;
        // Split at the last comma, so an item name may contain commas. A line without a comma
        // names no file.
        size_t comma = line.rfind(',');
        std::string name = comma == std::string::npos ? line : line.substr(0, comma);
        std::string file = comma == std::string::npos ? std::string() : line.substr(comma + 1);
        // Lines beyond maxItems_ are ignored.
        if (Count() >= maxItems_) break;
        AddItem(sys::fromAnsi(name));
        ListConfRow& row = rows_.back();
        row.State = ItemLoaded;
        // The name is joined to USERCONF: anything but a name of the list's own is no file.
        bool own = matchesFormat(file, contentNameFormat) ||
                   (fixedContentName && sys::equalsNoCase(file, fixedContentName));
        // The second of two items naming one file keeps no file, so it loads no entries.
        if (own && named.insert(lower(file)).second) row.FileName = file;
    }
    return r < 0 ? listfile::ReadFailed : 0;
}

int TListConfItem::loadContents(const std::string& dir) {
    for (int i = 0; i < Count(); ++i) {
        ListConfRow& row = rows_[static_cast<size_t>(i)];
        // Rows without a file, or whose file is missing, keep no entries.
        if (row.FileName.empty()) continue;
        auto path = sys::findNoCase(dir, row.FileName);
        if (!path) continue;
        // AddContent acts on the current item, so each row is made current before its lines are
        // read. The last row read stays current.
        SetCurrentItem(i);
        listfile::LineReader reader;
        if (reader.Open(*path) != 0) return listfile::OpenFailed;
        // The first line is a header, not an entry; a read error there skips the loop and returns
        // ReadFailed.
        int r = reader.SkipLine(); // the header
        std::string line;
        while (r >= 0 && (r = reader.Next(line)) == 1) {
            if (static_cast<int>(row.Entries.size()) >= maxSubItems_ - 2) break;
            AddContent(sys::fromAnsi(line));
        }
        if (r < 0) return listfile::ReadFailed;
        // AddContent marked the row modified; freshly read entries need no save.
        row.State = ItemLoaded;
        if (OnPump) OnPump();
    }
    return 0;
}

// ---- Writing

bool TListConfItem::nameInUse(const std::string& fileName) const {
    for (const ListConfRow& r : rows_)
        if (sys::equalsNoCase(r.FileName, fileName)) return true;
    return false;
}

int TListConfItem::SaveData(const std::string& dir, const ListConfFiles& list) {
    return SaveData(dir, list.IndexFile, list.ContentFormat);
}

int TListConfItem::SaveData(const std::string& dir, const std::string& indexFile,
                            const std::string& contentNameFormat) {
    for (int i = 0; i < Count(); ++i) {
        // Loaded rows are unchanged since their last read or write, so they are skipped.
        if (rows_[static_cast<size_t>(i)].State == ItemLoaded) continue;
        if (rows_[static_cast<size_t>(i)].FileName.empty()) {
            std::string name;
            // A row without a file gets a new numbered file, and the index must then be rewritten
            // to name it.
            int r = CreateContentFile(dir, contentNameFormat, name);
            // With no free name the entries have nowhere to go: that is a failed save.
            if (r == ListFull) return listfile::CreateFailed;
            if (r < 0) return r;
            rows_[static_cast<size_t>(i)].FileName = name;
            indexChanged_ = true;
        }
        if (int r = SaveContent(i, dir); r < 0) return r;
    }
    if (indexChanged_) {
        // On failure indexChanged_ stays set, so the next save tries again.
        if (int r = writeIndex(dir, indexFile); r < 0) return r;
        indexChanged_ = false;
    }
    // Only now does no index name them any more.
    DeleteContentFile(dir);
    return 0;
}

int TListConfItem::writeIndex(const std::string& dir, const std::string& indexFile) {
    std::string bytes;
    // Each line is "name,file" plus CRLF. The reader splits at the last comma, so commas in names
    // survive.
    for (const ListConfRow& r : rows_) bytes += sys::toAnsi(oneLine(r.Name)) + "," + fileLine(r.FileName);
    return listfile::ReplaceFile(dir, indexFile, bytes);
}

void TListConfItem::DeleteContentFile(const std::string& dir) {
    for (const std::string& name : deletedFiles_) {
        // A name an item still holds (a new item may have been given it) names a live file.
        if (!sys::isBareName(name) || nameInUse(name)) continue;
        if (auto path = sys::findNoCase(dir, name)) ::unlink(path->c_str());
    }
    deletedFiles_.clear();
}

// Example: the folder holds list0001.txt and an item holds list0002.txt, so list0003.txt is made.
int TListConfItem::CreateContentFile(const std::string& dir, const std::string& contentNameFormat,
                                     std::string& outName) {
    outName.clear();
    if (!validFormat(contentNameFormat)) return listfile::CreateFailed;
    // Taken: every file of the folder, and every name an item or a pending deletion holds even
    // when its file is missing, so that no two items ever share a file.
    std::set<std::string> taken;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        taken.insert(lower(it->path().filename().string()));
    for (const ListConfRow& r : rows_) taken.insert(lower(r.FileName));
    for (const std::string& d : deletedFiles_) taken.insert(lower(d));
    for (int n = 1; n <= MaxFileNumber; ++n) {
        std::string name = formatName(contentNameFormat, n);
        if (taken.count(lower(name))) continue;
        std::string path = dir + "/" + name;
        // The new file's first line is its own path in ANSI; it is the header that loading skips.
        if (int r = listfile::CreateNewFile(path, sys::toAnsi(path) + "\r\n"); r != 0) return r;
        outName = name;
        return 0;
    }
    // All 9999 numbers are taken.
    return ListFull;
}

int TListConfItem::SaveContent(int index, const std::string& dir) {
    if (index < 0 || index >= Count()) return ListNoItem;
    ListConfRow& row = rows_[static_cast<size_t>(index)];
    if (!sys::isBareName(row.FileName)) return listfile::CreateFailed;
    // Writes at most maxSubItems_ - 1 entries after an empty header line. Example: maxSubItems_ =
    // 10 writes up to 9.
    std::string bytes = "\r\n"; // the header line, empty
    int written = 0;
    for (const std::string& e : row.Entries) {
        if (written++ >= maxSubItems_ - 1) break;
        bytes += fileLine(e);
    }
    if (int r = listfile::ReplaceFile(dir, row.FileName, bytes); r != 0) return r;
    // Marked as saved, so the next SaveData skips this row until it changes again.
    row.State = ItemLoaded;
    return 0;
}
