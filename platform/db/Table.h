#pragma once
// Stands in for the data-set components' TTable on a Paradox table.
// A table is one file in a folder (DatabaseName "…/Log", TableName "LogNx.db"); tables of one
// folder share that folder's TDatabase. Open holds every row in memory (the system's tables
// hold at most 9999), each packed into one allocation (PackedRow.h): the rows a table that
// wrote the file handed over, else those a read ahead of the file read while it was unchanged
// (ReadAhead.h), else a load through the table's connection (RowLoader.h, a large table in
// parts at once), and the cursor works there:
// - First/Next/Prior/Last/MoveBy with the platform's Bof and Eof, RecNo, RecordCount (rows the
//   filter lets through) and RecordCountUnfiltered;
// - Filtered with OnFilterRecord, evaluated for every row when the filter is switched, on
//   Open and Refresh, and for each row written;
// - IndexName / IndexFieldNames set the order (the primary index when IndexName is empty);
// - Locate and Lookup on one or several fields ("ID;Mode"), optionally case-insensitive and
//   partial, over the rows the filter lets through; a key whose first field is an integer is
//   found through an index of that field, built at its first lookup and kept with every write;
// - Append/Edit/Post/Cancel/Delete write through to the file at once (inside the database's
//   transaction when one is active); moving the cursor posts a pending edit, Close drops it;
// - FetchRecord/UpdateRecord/AppendRecord work on one row by key, apart from the cursor, for
//   editors that must not depend on a cursor another window may move.
// Other open tables of the same file in this process see each written row at once.
// Values are always bound parameters; field and index names come only from definitions
// checked as plain identifiers. Every failure throws EDatabaseError.
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Integrity.h"
#include "platform/db/PackedRow.h"
#include "platform/db/RowLoader.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The rows an open table holds, taken from it as it closes, for a table that opens the same
// file under another name afterwards (a rebuilt table once renamed): that open need not read
// them from the file again.
class TTableRows {
public:
    bool Empty() const { return !layout_; }

private:
    friend class TTable;
    std::shared_ptr<const TFields> layout_;
    detail::TLoadedRows rows_;
};

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

class TTable : public TFieldOwner {
public:
    TTable() = default;
    TTable(const std::string& databaseName, const std::string& tableName);
    ~TTable() override;
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // The folder and the file name in it; changed only while the table is closed. The file
    // name is a bare name (empty for no table), and an existing file is found whatever the
    // case of its name.
    void SetDatabaseName(const std::string& folder);
    const std::string& DatabaseName() const { return databaseName_; }
    void SetTableName(const std::string& name);
    const std::string& TableName() const { return tableName_; }
    std::string FilePath() const;
    TDatabase& Database();

    // Definitions for CreateTable; Open replaces them by the file's own.
    TFieldDefs FieldDefs;
    TIndexDefs IndexDefs;

    bool Exists() const;
    // Creates (replacing) the file from FieldDefs and IndexDefs; the table must be closed and
    // no other table of this process may have the file open.
    void CreateTable();
    // Deletes the file and its companions, under the same conditions.
    void DeleteTable();
    // Deletes every row, open or closed.
    void EmptyTable();

    void Open();
    // Opens taking the rows a table that wrote this very file handed over, when the file's
    // fields are those the rows were packed for; reads them from the file otherwise.
    void Open(TTableRows&& rows);
    // Closes, handing over the rows (none for a table not in browse state).
    TTableRows CloseTakingRows() noexcept;
    void Close() noexcept;
    // For an open table written whole before it takes its place by a rename (a rebuild): its
    // commits keep their journal in memory and do not wait for the disk, and a commit with
    // another table of the folder needs no super-journal. SyncTableFile makes the closed file
    // durable once, before the rename. Lasts while the table is open.
    void WriteAsScratch();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }
    // Reads the rows again and runs the filter anew; the cursor stays on its row when it can.
    void Refresh();

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecNo() const; // 1-based position among the rows shown; 0 when there is none
    int RecordCount() const;
    int RecordCountUnfiltered() const;

    bool Filtered() const { return filtered_; }
    // Switching (even to the same value) runs the filter over every row and goes to First.
    void SetFiltered(bool filtered);
    std::function<void(TTable& table, bool& accept)> OnFilterRecord;

    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& name);
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& names);

    bool Locate(const std::string& keyFields, const std::vector<TValue>& keyValues,
                TLocateOptions options = 0);
    // The values of resultFields ("A;B") of the first row matching, without moving the cursor.
    bool Lookup(const std::string& keyFields, const std::vector<TValue>& keyValues,
                const std::string& resultFields, std::vector<TValue>& result);
    // The same, the values where the table holds them, not copied: valid until the table is
    // written, refreshed or closed.
    bool LookupCells(const std::string& keyFields, const std::vector<TValue>& keyValues,
                     const std::string& resultFields, std::vector<TCellRef>& result);

    // Calls `each` with the cells of `fields` (by index, in that order) of every row the filter
    // lets through, in order, as a walk from First to Eof reads them, the cursor left where it
    // is; `each` must not write, refresh or close the table. A pending edit is posted first, as
    // a move would post it.
    void ForEachShownRow(const std::vector<int>& fields, const std::function<void(const TCellRef* cells)>& each);
    // The cells of `fields` (by index, in that order) of the current row into `out`, each as
    // Fields(index).Cell() gives it, read at one go; valid as Cell() says.
    void CurrentCells(const std::vector<int>& fields, TCellRef* out) const;

    void Append();
    void Insert() { Append(); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    int FieldCount() const;
    TField Fields(int index);
    TField FieldByName(std::string_view name);
    bool HasField(std::string_view name) const;

    // By key, from the file and whatever the filter: the first row whose keyField equals key.
    TRecord NewRecord() const;
    bool FetchRecord(const std::string& keyField, const TValue& key, TRecord& record);
    // Writes a fetched record back to its row; throws when the row is gone meanwhile.
    void UpdateRecord(const TRecord& record);
    // Adds the record as a new row and gives it its RecordId.
    void AppendRecord(TRecord& record);

protected:
    const TFields& fieldLayout() const override;
    TCellRef fieldCell(int index) const override;
    void setFieldValue(int index, TValue value) override;

private:
    friend class TDatabase;
    friend TCheckResult OpenAndCheck(TTable& table);
    // Opens, the rows where rowsFor finds them; with `check`, gives what the file's quick_check
    // found in the state the rows were read in ("" for nothing), or nothing where the rows came
    // without a check.
    std::optional<std::string> open(TTableRows&& handed, bool check);
    // The one place that decides where an open's rows come from, once the file is held and its
    // layout read (a crash's journal has been played back by then): rows handed over for these
    // very fields; else rows read ahead that are provably what a read now gives; else a load
    // through the table's connection, checked where `check` asks for it.
    detail::TLoadedRows rowsFor(TTableRows&& handed, const std::string& schema, bool check);
    // True while the table's connection is not inside a transaction.
    bool outsideTransaction() const;
    using Row = detail::TRow;
    using RowPtr = detail::TRowPtr;
    struct SortKey {
        int field;
        bool descending;
        bool caseInsensitive;
    };
    // The rows by the value of one integer field, for Locate and Lookup by key.
    struct KeyIndex {
        int field;
        std::vector<std::pair<std::int64_t, Row*>> entries; // by key
    };
    // Field positions of a field list, kept for the next call with the same list.
    struct FieldList {
        std::string names;
        std::vector<int> fields;
        bool valid = false;
    };

    // TableCursor.cpp: order, filter, indexes and cursor upkeep.
    bool rowLess(const Row& a, const Row& b) const;
    bool passes(const Row& row);
    void resolveOrder();
    void changeOrder(const std::string& name, const std::string& fields);
    void sortRows();
    void rebuildVisible();
    void insertRow(RowPtr row);
    RowPtr takeRow(const Row* row);
    void placeCursor(const Row* row, int fallback);
    int findRow(std::int64_t rowid) const;
    Row* rowById(std::int64_t rowid) const;
    KeyIndex& keyIndex(int field);
    void indexRow(Row* row);
    void unindexRow(const Row* row);
    const std::vector<int>& fieldList(FieldList& cache, const std::string& names) const;
    bool matches(const Row& row, const std::vector<int>& fields, const std::vector<TValue>& values,
                 TLocateOptions options) const;
    const Row* find(const std::string& keyFields, const std::vector<TValue>& keyValues,
                    TLocateOptions options);
    TCellRef cellOf(const Row& row, int field) const { return detail::CellAt(format_, row, field); }

    // Table.cpp: file access.
    void checkActive() const;
    void checkBrowseMode();
    void checkFile();
    std::string selectSql() const;
    std::string selectSql(const std::string& schema) const;
    std::vector<TValue> readValues(sqlite3_stmt* stmt) const;
    RowPtr pack(const std::vector<TValue>& values, std::int64_t rowid);
    void widen(unsigned wide);
    // Reads every row again, whole, through the table's connection.
    void loadRows();
    void placeRows(detail::TRowFormat format, std::vector<RowPtr> rows);
    RowPtr fetchRow(std::int64_t rowid);
    std::int64_t insertValues(const std::vector<TValue>& values);
    // The INSERT (or UPDATE) statement of the open file, made again when its schema changes.
    const std::string& writeSql(bool update);
    void updateValues(std::int64_t rowid, const std::vector<TValue>& values);
    void checkRequired(const std::vector<TValue>& values) const;
    void checkLayout(const TRecord& record) const;
    void onRowChanged(std::int64_t rowid) noexcept;
    bool resync() noexcept;
    void dropRows() noexcept;

    std::string databaseName_, tableName_;
    std::shared_ptr<TDatabase> db_;
    std::string path_; // the open file
    std::string sqlSchema_, insertSql_, updateSql_;
    std::shared_ptr<const TFields> layout_;
    detail::TRowFormat format_;
    TIndexDefs indexes_; // those of the open file
    std::vector<RowPtr> rows_;    // in index order
    std::vector<Row*> visible_;   // the rows the filter lets through, same order
    std::vector<Row*> byRowid_;   // every row by its identity in the file
    std::vector<KeyIndex> keyIndexes_;
    FieldList keyFields_, resultFields_;
    std::vector<TValue> wanted_; // the normalised key of the last find, kept for the next
    int cursor_ = 0;
    bool bof_ = true, eof_ = true;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TValue> buffer_; // the row being edited or inserted
    Row* editing_ = nullptr;     // the row in rows_ that buffer_ edits
    const Row* filterRow_ = nullptr;
    bool filtered_ = false;
    std::string indexName_, indexFieldNames_;
    std::vector<SortKey> sortKeys_;
};

} // namespace db
