/*
 * Stores the fixed-data editor's choices in the user INI file and the diver names in their own
 * file, and holds list-editing helpers that work on plain vectors. Each list is a section with a
 * Count key and keys 1 to Count; values are cut to a per-list byte length in the ANSI code page,
 * and "UNDEF" stands for an empty value both ways. Writes go through WriteUserText and
 * WriteUserInt, which delete a key instead of storing an empty text or a zero, so reads fall back
 * on their defaults. DeleteRows, MoveRow and ListButtonStates only compute indices and button
 * states for the editor.
 */
#include "morvane/editors/FixedChoice.h"

#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace fixedchoice {
namespace {

constexpr const char* DefaultSection = "Default";
constexpr const char* MeasureSection = "Measure";
constexpr const char* CountKey = "Count";
// A "DIVER.LST" line is read into a buffer of 260 bytes: 259 of text at most.
constexpr size_t DiverLineBytes = 259;

// A maxLength of 0 or less means no cut; otherwise the UTF-8 text is cut to that many ANSI bytes.
std::string cut(const std::string& text, int maxLength) {
    return maxLength > 0 ? sys::cutUtf8ToAnsiBytes(text, static_cast<size_t>(maxLength)) : text;
}

// The settings library cuts one trailing line feed and up to two carriage returns before it.
void cutLineEnd(std::string& s) {
    // "abc\r\r\n" becomes "abc", "abc\r\r\r\n" keeps one "\r", and text that does not end in a
    // line feed is left alone.
    if (s.empty() || s.back() != '\n') return;
    s.pop_back();
    for (int i = 0; i < 2 && !s.empty() && s.back() == '\r'; ++i) s.pop_back();
}

// Trailing slashes of either kind are dropped before one '/' is added, so "U\" and "U" both give
// "U/" plus the name.
std::string joinPath(const std::string& dir, const char* name) {
    std::string p = dir;
    while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    return p + '/' + name;
}

} // namespace

// Each row gives an editor list, its section, its largest entry count and its value length; the
// diver row has no section, so FindFixedList never returns it.
const std::vector<TFixedList>& FixedLists() {
    static const std::vector<TFixedList> lists = {
        {"LBoxDiver", nullptr, MaxDivers, DiverNameLength},
        {"LBoxWeather", "Weather", 100, 12},
        {"LBoxTank", "Tank", 100, 10},
        {"LBoxDServe", "Diving Service", 100, 20},
        {"LBoxAccess", "Style - Access", 100, 10},
        {"LBoxWB", "Style - Water Body", 100, 10},
        {"LBoxSeaCond", "Sea Condition", 100, 10},
        {"LBoxSuit", "Suit", 100, 20},
        {"LBoxInner", "Inner", 100, 20},
        {"LBoxMaterial", "Material", 100, 10},
    };
    return lists;
}

// Section names match in any letter case.
const TFixedList* FindFixedList(const std::string& section) {
    for (const TFixedList& l : FixedLists())
        if (l.Section && sys::equalsNoCase(l.Section, section)) return &l;
    return nullptr;
}

// Each row names an editor box, its key in [Default] and its length; the first three rows have no
// list section.
const std::vector<TDefaultKey>& DefaultKeys() {
    static const std::vector<TDefaultKey> keys = {
        {"CBoxDiver", "Diver", 20, nullptr},
        {"CBoxBuddy", "Buddy", 20, nullptr},
        {"CBoxGuide", "Guide", 20, nullptr},
        {"CBoxDServe", "Diving Service", 20, "Diving Service"},
        {"CBoxAccess", "Style - Access", 10, "Style - Access"},
        {"CBoxWB", "Style - Water Body", 10, "Style - Water Body"},
        {"CBoxSuit", "Suit", 20, "Suit"},
        {"CBoxInner", "Inner", 20, "Inner"},
    };
    return keys;
}

std::vector<std::string> ReadFixedList(const TMemIniFile& ini, const std::string& section, int maxLength,
                                       const std::string& missingText, int maxEntries) {
    std::vector<std::string> out;
    // A missing Count reads as 0, and a count of 0 or less gives no entries.
    int count = ini.ReadInteger(section, CountKey, 0);
    if (maxEntries > 0) count = std::min(count, maxEntries);
    // Count comes from a file: never believe more than any list may hold.
    count = std::min(count, MaxDivers);
    for (int i = 1; i <= count; ++i) {
        const std::string key = std::to_string(i);
        // An absent numbered key still takes its place as missingText, so entry positions keep
        // matching key numbers.
        if (!ini.ValueExists(section, key)) {
            out.push_back(missingText);
            continue;
        }
        std::string value = ini.ReadString(section, key, "");
        if (value == "UNDEF") value.clear();
        out.push_back(cut(value, maxLength));
    }
    return out;
}

void WriteFixedList(TMemIniFile& ini, const std::string& section, const std::vector<std::string>& entries,
                    int maxLength) {
    // The section is cleared first so keys beyond the new count do not survive; an empty list
    // leaves no section, which reads back as no entries.
    ini.EraseSection(section);
    if (entries.empty()) return;
    WriteUserInt(ini, section, CountKey, static_cast<int>(entries.size()));
    // Empty entries are deleted by WriteUserText, so they read back as missingText.
    for (size_t i = 0; i < entries.size(); ++i)
        WriteUserText(ini, section, std::to_string(i + 1), cut(entries[i], maxLength));
}

// Returns whether a key was written; an empty or "UNDEF" value, checked after the line end is cut,
// deletes the key, so "\n" alone also deletes it.
bool WriteUserText(TMemIniFile& ini, const std::string& section, const std::string& key, std::string value) {
    cutLineEnd(value);
    if (value.empty() || value == "UNDEF") {
        ini.DeleteKey(section, key);
        return false;
    }
    ini.WriteString(section, key, value);
    return true;
}

void WriteUserInt(TMemIniFile& ini, const std::string& section, const std::string& key, int value) {
    // Zero is stored as an absent key, which reads back as 0 only where the reader's default is 0.
    if (value == 0) ini.DeleteKey(section, key);
    else ini.WriteInteger(section, key, value);
}

TNewLogDefaults ReadNewLogDefaults(const TMemIniFile& ini) {
    TNewLogDefaults d;
    // Dive Type and Mode default to 1 here and to 0 in ReadRadioDefaults; in both, an absent key
    // means the first choice.
    d.DiveType = ini.ReadInteger(DefaultSection, "Dive Type", 1);
    d.DiveKind = ini.ReadInteger(DefaultSection, "Dive Kind", 0);
    d.Mode = ini.ReadInteger(MeasureSection, "Mode", 1);
    auto text = [&](const char* key) { return ini.ReadString(DefaultSection, key, ""); };
    d.Diver = text("Diver");
    d.Location = text("Location");
    d.Point = text("Point");
    d.Buddy = text("Buddy");
    d.Guide = text("Guide");
    d.DivingService = text("Diving Service");
    d.StyleAccess = text("Style - Access");
    d.StyleWaterBody = text("Style - Water Body");
    d.Suit = text("Suit");
    d.Inner = text("Inner");
    // The four user items and entries are read from keys 1 to 4 of their sections.
    for (int i = 0; i < 4; ++i) {
        d.UserItem[i] = ini.ReadString("User Item", std::to_string(i + 1), "");
        d.UserEntry[i] = ini.ReadString("User Entry", std::to_string(i + 1), "");
    }
    return d;
}

TRadioDefaults ReadRadioDefaults(const TMemIniFile& ini) {
    // Values outside the groups select their first item.
    TRadioDefaults r;
    // Only 2 selects the second type, and any other value selects the first: Dive Type 3 gives
    // index 0.
    r.DiveTypeIndex = ini.ReadInteger(DefaultSection, "Dive Type", 0) == 2 ? 1 : 0;
    r.UnitIndex = ini.ReadInteger(MeasureSection, "Mode", 0) == 2 ? 1 : 0;
    r.DiveKindIndex = ini.ReadInteger(DefaultSection, "Dive Kind", 0) == 1 ? 1 : 0;
    // The second dive type forces the first kind, the same rule WriteRadioDefaults keeps.
    if (r.DiveTypeIndex == 1) r.DiveKindIndex = 0;
    return r;
}

void WriteRadioDefaults(TMemIniFile& ini, const TRadioDefaults& values) {
    const int type = values.DiveTypeIndex == 1 ? 1 : 0;
    // Indices are stored as 1 or 2, so WriteUserInt never deletes Dive Type or Mode.
    WriteUserInt(ini, DefaultSection, "Dive Type", type + 1);
    WriteUserInt(ini, MeasureSection, "Mode", (values.UnitIndex == 1 ? 1 : 0) + 1);
    // A kind of 0 deletes the key, which reads back as index 0.
    WriteUserInt(ini, DefaultSection, "Dive Kind", type == 1 ? 0 : (values.DiveKindIndex == 1 ? 1 : 0));
}

std::string ReadDefaultText(const TMemIniFile& ini, const TDefaultKey& key) {
    std::string v = ini.ReadString(DefaultSection, key.Key, "");
    if (v == "UNDEF") v.clear();
    return cut(v, key.Length);
}

void WriteDefaultText(TMemIniFile& ini, const TDefaultKey& key, const std::string& text) {
    WriteUserText(ini, DefaultSection, key.Key, cut(text, key.Length));
}

int ReadDiverList(const std::string& uconfDir, std::vector<std::string>& out) {
    out.clear();
    const auto found = sys::findNoCase(uconfDir, DiverListFileName);
    // A list that does not exist is an empty list, not an error.
    if (!found) return ResultOk;
    const sys::TUniqueFile file = sys::OpenRegularFileStream(*found);
    std::FILE* const f = file.get();
    // A folder under the list's name counts as a list that cannot be read.
    if (!f) return errno == EISDIR ? ErrRead : ErrOpenRead;
    std::string line;
    bool failed = false;
    // Trailing carriage returns are cut only at a real line end, so "Ann\r\r\n" gives "Ann", while
    // a split long line keeps all its bytes.
    auto flush = [&](bool atLineEnd) {
        if (atLineEnd) {
            while (!line.empty() && line.back() == '\r') line.pop_back();
        }
        out.push_back(sys::fromAnsi(line));
        line.clear();
    };
    for (;;) {
        // The cap is checked before each byte, so reading stops once MaxDivers entries are held,
        // even in the middle of the file.
        if (out.size() >= static_cast<size_t>(MaxDivers)) break;
        const int c = std::fgetc(f);
        if (c == EOF) {
            // On a read error the entries gathered so far are kept, but ErrRead is returned.
            failed = std::ferror(f) != 0;
            // A last line without a line feed still counts, and an empty line in the middle gives
            // an empty entry.
            if (!line.empty()) flush(true);
            break;
        }
        if (c == '\n') {
            flush(true);
            continue;
        }
        line.push_back(static_cast<char>(c));
        // If cutAnsiBytes keeps only 258 bytes so as not to split a double-byte character, the
        // 259th byte starts the next entry.
        if (line.size() == DiverLineBytes) {
            // The rest of a long line becomes the next entry; keep a double-byte character whole.
            std::string whole = line;
            line = sys::cutAnsiBytes(whole, DiverLineBytes);
            std::string rest = whole.substr(line.size());
            flush(false);
            line = rest;
        }
    }
    if (out.size() > static_cast<size_t>(MaxDivers)) out.resize(MaxDivers);
    return failed ? ErrRead : ResultOk;
}

int WriteDiverList(const std::string& uconfDir, const std::vector<std::string>& entries) {
    const auto found = sys::findNoCase(uconfDir, DiverListFileName);
    // An existing file keeps its letter case; otherwise the file is created under
    // DiverListFileName.
    const std::string path = found ? *found : joinPath(uconfDir, DiverListFileName);
    std::string bytes;
    const size_t n = std::min(entries.size(), static_cast<size_t>(MaxDivers));
    for (size_t i = 0; i < n; ++i) {
        std::string name = entries[i];
        // Line breaks are removed from a name, not replaced, so "A\nB" is written as "AB".
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }),
                   name.end());
        bytes += sys::toAnsi(name);
        bytes += "\r\n";
    }
    // Every status other than Ok and CreateFailed is reported as ErrWrite.
    switch (sys::ReplaceFile(path, bytes)) {
    case sys::ReplaceStatus::Ok: return ResultOk;
    case sys::ReplaceStatus::CreateFailed: return ErrCreate;
    default: return ErrWrite;
    }
}

// Takes the rows by value and sorts them; erasing from the highest row keeps lower indices valid,
// and duplicates and rows outside the list are skipped.
int DeleteRows(std::vector<std::string>& entries, std::vector<int> selectedRows) {
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    int last = -1;
    for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it) {
        if (*it < 0 || *it >= static_cast<int>(entries.size())) continue;
        entries.erase(entries.begin() + *it);
    }
    // last is the highest selected row that is not negative, even one past the end of the list.
    for (int r : selectedRows)
        if (r >= 0) last = r;
    // Returns -1 for an emptied list or a selection with no usable row.
    if (entries.empty() || last < 0) return entries.empty() ? -1 : last;
    // The last removed row's position counts among the rows that remain after it.
    const int removedBefore = static_cast<int>(std::count_if(selectedRows.begin(), selectedRows.end(),
                                                             [&](int r) { return r >= 0 && r < last; }));
    // With five entries and rows 1 and 3 deleted, three remain: last 3 minus one row removed
    // before it gives 2, the old row 4. Deleting row 4 alone gives 4, held to 3.
    const int pos = last - removedBefore;
    return std::min(pos, static_cast<int>(entries.size()) - 1);
}

int MoveRow(std::vector<std::string>& entries, int row, int delta) {
    const int n = static_cast<int>(entries.size());
    // An out-of-range row or target leaves the list alone and returns row, so a move past either
    // end does nothing.
    if (row < 0 || row >= n) return row;
    const int to = row + delta;
    if (to < 0 || to >= n) return row;
    std::swap(entries[row], entries[to]);
    return to;
}

TListButtons ListButtonStates(int count, int maxEntries, int selected, int focusedRow) {
    TListButtons b;
    // Add stays enabled while the count is below the maximum.
    b.Add = count < maxEntries;
    if (selected == 1) {
        b.Modify = b.Delete = true;
        // Up and Down need a single selection and a focused row with a neighbour in that
        // direction; a selection of several rows allows only Delete.
        b.Up = focusedRow > 0;
        b.Down = focusedRow >= 0 && focusedRow < count - 1;
    } else if (selected > 1) {
        b.Delete = true;
    }
    return b;
}

} // namespace fixedchoice
