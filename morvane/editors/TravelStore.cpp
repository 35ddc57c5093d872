/*
 * Maps trip rows to TTravelRecord and back, and reads the trip item lists of the
 * user-configuration folder. LoadTrip and StoreTrip use the columns Title, Start, End, UArt1..8,
 * UArtCont1..8 and Memo, and writeFields cuts each text to its column's code-page bytes. StoreTrip
 * chooses the ID, writes inside a transaction and only then commits the album stage. ReadTripItems
 * and ReadTripEntries both parse the TRDIARY.LST lines as a name and a content file.
 */
#include "morvane/editors/TravelStore.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/editors/AlbumStage.h"
#include "morvane/formats/ListTextFile.h"
#include "platform/db/Table.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"

#include <QString>
#include <exception>

namespace travel {
namespace {

// Column names count from 1: index 0 gives "UArt1" and index 7 gives "UArt8".
std::string itemKey(const char* base, int i) { return base + std::to_string(i + 1); }


// Every line of a list file, as UTF-8; false when it cannot be opened or read.
bool readLines(const std::string& path, std::vector<std::string>& out) {
    listfile::LineReader reader;
    if (reader.Open(path) != 0) return false;
    std::string line;
    int r;
    while ((r = reader.Next(line)) == 1) out.push_back(sys::fromAnsi(line));
    return r == 0;
}

struct ItemLine {
    std::string name, file;
};

std::vector<ItemLine> readItemLines(const std::string& uconfDir) {
    std::vector<ItemLine> items;
    const auto found = sys::findNoCase(uconfDir, ItemListFileName);
    std::vector<std::string> lines;
    if (!found || !readLines(*found, lines)) return items;
    for (const std::string& line : lines) {
        // The split is at the last comma, so "A,B,c.lst" gives the name "A,B" and the file
        // "c.lst". A line with no comma becomes a name with an empty file.
        const size_t comma = line.rfind(',');
        if (comma == std::string::npos) items.push_back({line, std::string()});
        else items.push_back({line.substr(0, comma), line.substr(comma + 1)});
    }
    return items;
}

void writeFields(db::TRecord& r, const TTravelRecord& t) {
    r.FieldByName("Title").SetAsString(StoredText(t.Title, TitleLength));
    r.FieldByName("Start").SetAsDateTime(t.Start);
    r.FieldByName("End").SetAsDateTime(t.End);
    for (int i = 0; i < ItemCount; ++i) {
        r.FieldByName(itemKey("UArt", i)).SetAsString(StoredText(t.UArt[i], ItemLength));
        r.FieldByName(itemKey("UArtCont", i)).SetAsString(StoredText(t.UArtCont[i], ItemLength));
    }
    // An unreadable memo the user left alone keeps its bytes: an empty text would erase them.
    if (!t.MemoUnreadable) r.FieldByName("Memo").SetAsString(StoredText(t.Memo, MemoLength));
}

} // namespace

// Tests and writes both go through this cut, so a title check compares exactly what the column
// will hold.
std::string StoredText(const std::string& text, int length) { return sys::cutUtf8ToAnsiBytes(text, length); }

TitleCheck CheckTitle(db::TTable& trips, const std::string& title, int editedId) {
    if (title.empty()) return TitleCheck::Empty;
    const QString wanted = QString::fromStdString(StoredText(title, TitleLength)).toUpper();
    // A table of our own, so the main window's cursor stays where it is.
    db::TTable all(trips.DatabaseName(), trips.TableName());
    all.Open();
    for (all.First(); !all.Eof(); all.Next()) {
        // A new trip passes editedId 0, so no row is skipped and every existing title counts.
        if (editedId > 0 && all.FieldByName("ID").AsInteger() == editedId) continue;
        // Both sides are upper-cased, so "paris" and "Paris" clash.
        if (QString::fromStdString(all.FieldByName("Title").AsString()).toUpper() == wanted) return TitleCheck::Taken;
    }
    return TitleCheck::Ok;
}

int NextFreeTripId(db::TTable& trips) {
    db::TRecord r;
    // Takes the first gap: with IDs 1, 2 and 4 in use it returns 3. It costs one fetch per ID
    // tried, up to kMaxRecordId.
    for (int id = 1; id <= kMaxRecordId; ++id)
        if (!trips.FetchRecord("ID", db::TValue(std::int64_t(id)), r)) return id;
    return 0;
}

bool LoadTrip(db::TTable& trips, int id, TTravelRecord& out) {
    db::TRecord r;
    // IDs below 1 are refused without touching the table.
    if (id < 1 || !trips.FetchRecord("ID", db::TValue(std::int64_t(id)), r)) return false;
    out.Title = r.FieldByName("Title").AsString();
    out.Start = r.FieldByName("Start").AsDateTime();
    out.End = r.FieldByName("End").AsDateTime();
    for (int i = 0; i < ItemCount; ++i) {
        out.UArt[i] = r.FieldByName(itemKey("UArt", i)).AsString();
        out.UArtCont[i] = r.FieldByName(itemKey("UArtCont", i)).AsString();
    }
    // Only the memo read is guarded, so a failing memo still yields the other fields. A failure in
    // any other column throws out of LoadTrip.
    try {
        out.Memo = r.FieldByName("Memo").AsString();
        out.MemoUnreadable = false;
    } catch (const std::exception&) {
        out.Memo.clear();
        out.MemoUnreadable = true;
    }
    return true;
}

int StoreTrip(db::TTable& trips, int id, const TTravelRecord& record, album::TAlbumStage* stage) {
    // An out-of-range ID returns 0 before any transaction starts.
    if (id < 0 || id > kMaxRecordId) return 0;
    int stored = 0;
    try {
        db::TTransaction transaction(trips.Database());
        db::TRecord r;
        if (id == 0) {
            const int fresh = NextFreeTripId(trips);
            // These early returns, and the one for a missing row below, leave before Commit and
            // report nothing stored.
            if (fresh == 0) return 0;
            r = trips.NewRecord();
            r.FieldByName("ID").SetAsInteger(fresh);
            writeFields(r, record);
            trips.AppendRecord(r);
            stored = fresh;
        } else {
            if (!trips.FetchRecord("ID", db::TValue(std::int64_t(id)), r)) return 0;
            writeFields(r, record);
            trips.UpdateRecord(r);
            stored = id;
        }
        transaction.Commit();
    } catch (const std::exception&) {
        return 0;
    }
    // This sits outside the try block, so an exception from the stage's Commit is not turned into
    // 0 here.
    if (stage) stage->Commit(stored);
    return stored;
}

std::vector<std::string> ReadTripItems(const std::string& uconfDir) {
    std::vector<std::string> names;
    // Only the names are passed on; the content file part of each line is dropped.
    for (const ItemLine& l : readItemLines(uconfDir)) names.push_back(l.name);
    return names;
}

bool ReadTripEntries(const std::string& uconfDir, const std::string& item, std::vector<std::string>& out) {
    out.clear();
    const QString wanted = QString::fromStdString(item);
    for (const ItemLine& l : readItemLines(uconfDir)) {
        // The first line whose name matches, ignoring case, decides the result; later duplicates
        // are never reached.
        if (QString::fromStdString(l.name).compare(wanted, Qt::CaseInsensitive) != 0) continue;
        // The content file's name comes from a file: only a bare name in this folder is opened.
        if (!sys::isBareName(l.file)) return false;
        const auto found = sys::findNoCase(uconfDir, l.file);
        if (!found || !readLines(*found, out)) {
            out.clear();
            return false;
        }
        // The first line of a content file is treated as a header and dropped. An empty file still
        // returns true, with no entries.
        if (!out.empty()) out.erase(out.begin());
        return true;
    }
    // No line matched the item.
    return false;
}

} // namespace travel
