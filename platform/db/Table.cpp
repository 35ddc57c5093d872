// TTable: where the table lives, its life, its writes and its field access.
#include "platform/db/Table.h"

#include "platform/db/DbError.h"
#include "platform/db/ReadAhead.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableFile.h"
#include "platform/sys/FileNames.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace db {
namespace {

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

[[noreturn]] void missingTable(const std::string& path, int code = 0) {
    throw EDatabaseError(TableFault::Missing, path, "Table '" + path + "' does not exist", code);
}

[[noreturn]] void closedDataset() {
    throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

} // namespace

// The setters run even here, so a table name given at construction is checked as a bare name just
// as a later SetTableName would check it.
TTable::TTable(const std::string& databaseName, const std::string& tableName) {
    SetDatabaseName(databaseName);
    SetTableName(tableName);
}

// Close does nothing on a closed table; on an open one it drops any pending edit unposted, then
// unregisters the table and releases its hold on the file.
TTable::~TTable() { Close(); }

void TTable::SetDatabaseName(const std::string& folder) {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    // A different folder drops the shared TDatabase so that the next Database() call fetches the
    // one for the new folder; setting the same folder again keeps it.
    if (folder != databaseName_) db_.reset();
    databaseName_ = folder;
}

void TTable::SetTableName(const std::string& name) {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    // An empty name is the table's state before any was given: no table.
    if (!name.empty() && !sys::isBareName(name)) throw EDatabaseError("Invalid table name: '" + name + "'");
    tableName_ = name;
}

// Finds an existing file in the folder whose name matches regardless of case and returns that
// path; with no match it joins the folder and the name as given, so a table not yet created still
// gets a path.
std::string TTable::FilePath() const {
    if (tableName_.empty()) throw EDatabaseError("No table name given");
    const std::string folder = detail::folderKey(databaseName_);
    if (auto found = sys::findNoCase(folder, tableName_)) return *found;
    return folder + "/" + tableName_;
}

TDatabase& TTable::Database() {
    // The database is fetched on first use and kept for later calls, until SetDatabaseName changes
    // the folder.
    if (!db_) db_ = TDatabase::ForFolder(databaseName_);
    return *db_;
}

bool TTable::Exists() const { return isRegularFile(FilePath()); }

void TTable::CreateTable() {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    const std::string path = FilePath();
    // FileInUse is checked before anything is written, so creating a table never replaces a file
    // that another table of this process holds open.
    if (TDatabase::FileInUse(path)) throw EDatabaseError("Table '" + path + "' is in use");
    CreateTableFile(path, FieldDefs, IndexDefs);
}

void TTable::DeleteTable() {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    const std::string path = FilePath();
    if (TDatabase::FileInUse(path)) throw EDatabaseError("Table '" + path + "' is in use");
    // The in-use check comes first, then the existence check (Missing fault, code 0); only then
    // are the file and its companions deleted, and a false result from that becomes an error.
    if (!isRegularFile(path)) missingTable(path);
    if (!DeleteTableFiles(path)) throw EDatabaseError("Cannot delete table '" + path + "'");
}

void TTable::EmptyTable() {
    // An open table deletes through its own connection and statement cache, so the delete follows
    // the connection's current transaction, and its in-memory rows are dropped to match.
    if (Active()) {
        checkBrowseMode();
        sqlite3_stmt* st = db_->statement("DELETE FROM " + detail::recordsTable(db_->schemaOf(path_)));
        detail::StatementScope scope(st);
        detail::step(st);
        dropRows();
        First();
        // Other open tables of the file are told the file changed; this table passes itself, while
        // the closed path further down passes nullptr.
        db_->fileChanged(path_, this);
        return;
    }
    const std::string path = FilePath();
    if (!isRegularFile(path)) missingTable(path);
    TDatabase& db = Database();
    // Each acquire returns the schema name the file is attached under and must be paired with one
    // release, on success and failure alike.
    const std::string schema = db.acquire(path);
    try {
        // The layout is read, and not kept, before the DELETE, so a file whose layout cannot be
        // read throws here and is never emptied.
        detail::readLayout(db.handle(), schema);
        detail::exec(db.handle(), "DELETE FROM " + detail::recordsTable(schema));
    } catch (...) {
        db.release(path);
        throw;
    }
    db.fileChanged(path, nullptr);
    db.release(path);
}

void TTable::Open() { Open(TTableRows{}); }

void TTable::Open(TTableRows&& handed) { open(std::move(handed), false); }

// An already-open table returns nothing and is not reopened. Otherwise the file is acquired and
// its layout read, and rowsFor supplies the rows. Any failure after the acquire undoes every step,
// leaving the table inactive with the hold released.
std::optional<std::string> TTable::open(TTableRows&& handed, bool check) {
    if (Active()) return std::nullopt;
    const std::string path = FilePath();
    if (!isRegularFile(path)) missingTable(path, SQLITE_CANTOPEN);
    TDatabase& db = Database();
    std::string schema;
    try {
        schema = db.acquire(path);
    } catch (...) {
        // When the file cannot be held, any rows read ahead for that path are dropped.
        detail::DropReadAhead(path); // a file that cannot be opened has nothing to take
        throw;
    }
    // path_ is set before the layout and the rows are read, because rowsFor and the load it may
    // run look up the schema and read-ahead by path_.
    path_ = path;
    std::optional<std::string> problems;
    try {
        detail::TableLayout layout = detail::readLayout(db.handle(), schema);
        layout_ = std::make_shared<const TFields>(layout.fields.Items());
        insertSql_.clear(); // another file may have other fields
        // The row format starts with no extra wide slots (0); a value that needs wider slots
        // widens it later through pack or widen.
        format_ = detail::TRowFormat(*layout_, 0);
        keyFields_ = FieldList{};
        resultFields_ = FieldList{};
        FieldDefs = layout.fields;
        IndexDefs = layout.indexes;
        indexes_ = std::move(layout.indexes);
        // The order is resolved before the rows arrive, because placeRows sorts them by sortKeys_.
        resolveOrder();
        state_ = TDataSetState::dsBrowse;
        detail::TLoadedRows rows = rowsFor(std::move(handed), schema, check);
        problems = std::move(rows.problems);
        placeRows(std::move(rows.format), std::move(rows.rows));
        rebuildVisible();
    } catch (...) {
        state_ = TDataSetState::dsInactive;
        dropRows();
        layout_.reset();
        path_.clear();
        db.release(path);
        detail::DropReadAhead(path);
        throw;
    }
    // The table is registered with its database only after every step has succeeded, so a
    // half-opened table never appears among the database's tables.
    db.registerTable(this);
    First();
    // Without check the caller gets nothing, even when the loader reported problems.
    return check ? problems : std::nullopt;
}

detail::TLoadedRows TTable::rowsFor(TTableRows&& handed, const std::string& schema, bool check) {
    // Handed rows always discard any read-ahead of this path, whether or not they are used. Rows
    // packed for other fields fall through to a full load.
    if (handed.layout_) {
        detail::DropReadAhead(path_);
        if (detail::SameFields(*handed.layout_, *layout_)) {
            // Handed rows went through no check in this open, so they report no problems, which
            // open returns as "nothing" rather than "".
            handed.rows_.problems.reset();
            return std::move(handed.rows_);
        }
    } else if (auto ahead = detail::TakeReadAhead(path_, db_->handle(), schema, *layout_, outsideTransaction())) {
        return std::move(*ahead);
    }
    return detail::TRowLoader().Load(db_->handle(), schema, path_, *layout_, true,
                                     check ? detail::TLoadCheck::Always : detail::TLoadCheck::None);
}

void TTable::WriteAsScratch() {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
    const std::string schema = detail::quote(db_->schemaOf(path_));
    detail::exec(db_->handle(), "PRAGMA " + schema + ".synchronous=OFF; PRAGMA " + schema + ".journal_mode=MEMORY;");
}

TTableRows TTable::CloseTakingRows() noexcept {
    TTableRows taken;
    // Rows are handed over only from browse state. In edit or insert state the result is empty and
    // Close drops the pending edit.
    if (state_ == TDataSetState::dsBrowse) {
        // layout_ is shared, so the handed layout outlives the layout_.reset inside Close.
        taken.layout_ = layout_;
        taken.rows_.format = std::move(format_);
        taken.rows_.rows = std::move(rows_);
        format_ = detail::TRowFormat{};
        rows_.clear();
    }
    Close();
    return taken;
}

// path_ is cleared last, because unregisterTable and release still use it. db_ is kept, so a
// reopen in the same folder reuses the database.
void TTable::Close() noexcept {
    if (!Active()) return;
    state_ = TDataSetState::dsInactive;
    buffer_ = {};
    editing_ = nullptr;
    dropRows();
    layout_.reset();
    keyFields_ = FieldList{};
    resultFields_ = FieldList{};
    cursor_ = 0;
    bof_ = eof_ = true;
    db_->unregisterTable(this);
    db_->release(path_);
    path_.clear();
}

void TTable::Refresh() {
    checkActive();
    checkBrowseMode();
    // A rowid of 0 stands for "no current row" here and in resync and onRowChanged.
    const std::int64_t current = visible_.empty() ? 0 : visible_[static_cast<size_t>(cursor_)]->rowid;
    const int position = cursor_;
    loadRows();
    rebuildVisible();
    const int found = findRow(current);
    // If the remembered row is gone, the cursor keeps its position clamped to the last row: cursor
    // 7 with 5 rows left becomes 4; with no rows it becomes 0.
    cursor_ = found >= 0 ? found : std::min(position, std::max(0, RecordCount() - 1));
    // Bof and Eof are both set when no rows are shown and both cleared otherwise.
    bof_ = eof_ = visible_.empty();
}

// Called after a rollback or when another table emptied the file. Never throws: a table that
// cannot read its file again is closed.
bool TTable::resync() noexcept {
    if (!Active()) return true;
    try {
        const std::int64_t current = visible_.empty() ? 0 : visible_[static_cast<size_t>(cursor_)]->rowid;
        const std::int64_t edited = editing_ ? editing_->rowid : 0;
        const int position = cursor_;
        editing_ = nullptr;
        loadRows();
        rebuildVisible();
        // An insert in progress keeps its buffer, since editing_ is null for inserts. An edit is
        // re-pointed at the reloaded row with the same rowid.
        if (state_ == TDataSetState::dsEdit) {
            editing_ = rowById(edited);
            if (!editing_) Cancel(); // the row being edited is gone
        }
        const int found = findRow(current);
        cursor_ = found >= 0 ? found : std::min(position, std::max(0, static_cast<int>(visible_.size()) - 1));
        bof_ = eof_ = visible_.empty();
        return true;
    } catch (...) {
        Close();
        return false;
    }
}

// Re-reads one row from the file by rowid and puts that copy in place of the held one, inserts it
// if none was held, or removes the held row when the file no longer has it. Any failure falls back
// to a full resync.
void TTable::onRowChanged(std::int64_t rowid) noexcept {
    try {
        const Row* current = visible_.empty() ? nullptr : visible_[static_cast<size_t>(cursor_)];
        const std::int64_t currentId = current ? current->rowid : 0;
        const int position = cursor_;
        RowPtr fresh = fetchRow(rowid);
        if (Row* old = rowById(rowid)) {
            // An edit of the row goes on with the row as it is now.
            const bool edited = editing_ == old;
            takeRow(old);
            if (fresh) {
                Row* raw = fresh.get();
                insertRow(std::move(fresh));
                if (edited) editing_ = raw;
            } else if (edited) {
                Cancel();
            }
        } else if (fresh) {
            insertRow(std::move(fresh));
        }
        const int found = findRow(currentId);
        cursor_ = found >= 0 ? found : std::min(position, std::max(0, static_cast<int>(visible_.size()) - 1));
        // Bof and Eof are only set here, when nothing is shown; a non-empty result leaves them as
        // they were.
        if (visible_.empty()) bof_ = eof_ = true;
    } catch (...) {
        resync();
    }
}

// Assigning new vectors gives back their capacity, unlike clear. rows_, which owns the rows the
// other vectors point into, is emptied last.
void TTable::dropRows() noexcept {
    visible_ = std::vector<Row*>();
    byRowid_ = std::vector<Row*>();
    keyIndexes_ = std::vector<KeyIndex>();
    rows_ = std::vector<RowPtr>();
}

void TTable::checkActive() const {
    if (!Active()) closedDataset();
}

void TTable::checkBrowseMode() {
    checkActive();
    // Posting can throw (a missing required value or a failed write), so any move or refresh that
    // calls this can throw for the same reasons.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

void TTable::checkFile() {
    checkActive();
    detail::quickCheck(db_->handle(), db_->schemaOf(path_));
}

std::string TTable::selectSql() const { return selectSql(db_->schemaOf(path_)); }

// Column 0 is rowid and field i is column i + 1, which readValues and FetchRecord rely on.
std::string TTable::selectSql(const std::string& schema) const {
    std::string sql = "SELECT rowid";
    for (int i = 0; i < layout_->Count(); ++i) sql += ", " + detail::quote(layout_->Def(i).Name);
    return sql + " FROM " + detail::recordsTable(schema);
}

std::vector<TValue> TTable::readValues(sqlite3_stmt* stmt) const {
    std::vector<TValue> values;
    values.reserve(static_cast<size_t>(layout_->Count()));
    for (int i = 0; i < layout_->Count(); ++i) values.push_back(detail::readColumn(stmt, i + 1, layout_->Def(i).DataType));
    return values;
}

// PackValues returns null when a value needs wider slots, reporting which in `wide`. widen
// rebuilds every row and the pack is tried again. widen throws when that would not change the
// format, so the loop cannot spin forever.
TTable::RowPtr TTable::pack(const std::vector<TValue>& values, std::int64_t rowid) {
    for (;;) {
        unsigned wide = 0;
        if (RowPtr row = detail::PackValues(format_, values, rowid, wide)) return row;
        widen(wide);
    }
}

// A value that needs wider slots (only a file from elsewhere holds one) gives every row of the
// table those slots. The rows keep their order, so the cursor keeps its place.
void TTable::widen(unsigned wide) {
    // The new format combines the old width flags with the needed ones. If OR-ing adds no flag, no
    // wider format exists.
    detail::TRowFormat format(*layout_, format_.Wide() | wide);
    if (format.Wide() == format_.Wide()) throw EDatabaseError("A row cannot be held");
    // The repacked rows are built apart from rows_ and swapped in only after all have packed, so a
    // throw leaves the table as it was.
    std::vector<RowPtr> rows;
    rows.reserve(rows_.size());
    for (const RowPtr& row : rows_) {
        unsigned more = 0;
        RowPtr copy = detail::PackValues(format, detail::UnpackValues(format_, *row), row->rowid, more);
        if (!copy) throw EDatabaseError("A row cannot be held");
        copy->visible = row->visible;
        rows.push_back(std::move(copy));
    }
    const std::int64_t edited = editing_ ? editing_->rowid : 0;
    // Key indexes hold pointers to the old rows, so they are cleared rather than kept.
    keyIndexes_.clear();
    format_ = std::move(format);
    rows_ = std::move(rows);
    visible_.clear();
    byRowid_.clear();
    for (const RowPtr& row : rows_) {
        if (row->visible) visible_.push_back(row.get());
        byRowid_.push_back(row.get());
    }
    std::sort(byRowid_.begin(), byRowid_.end(), [](const Row* a, const Row* b) { return a->rowid < b->rowid; });
    // editing_ pointed at an old row and is found again by its rowid among the new rows.
    if (editing_) editing_ = rowById(edited);
}

void TTable::loadRows() {
    detail::TLoadedRows rows =
        detail::TRowLoader().Load(db_->handle(), db_->schemaOf(path_), path_, *layout_, false, detail::TLoadCheck::None);
    placeRows(std::move(rows.format), std::move(rows.rows));
}

// sqlite3_get_autocommit returns nonzero while the connection has no open transaction. A closed or
// handle-less database counts as inside one.
bool TTable::outsideTransaction() const { return db_ && db_->handle() && sqlite3_get_autocommit(db_->handle()); }

void TTable::placeRows(detail::TRowFormat format, std::vector<RowPtr> rows) {
    // editing_ pointed into the replaced rows, so it is cleared. resync re-points it by rowid
    // afterwards.
    editing_ = nullptr;
    visible_.clear();
    keyIndexes_.clear();
    byRowid_.clear();
    format_ = std::move(format);
    rows_ = std::move(rows);
    byRowid_.reserve(rows_.size());
    for (const RowPtr& row : rows_) byRowid_.push_back(row.get());
    const auto byId = [](const Row* a, const Row* b) { return a->rowid < b->rowid; };
    // The sort is skipped when the rows already arrive in rowid order.
    if (!std::is_sorted(byRowid_.begin(), byRowid_.end(), byId)) std::sort(byRowid_.begin(), byRowid_.end(), byId);
    // visible_ is left empty here; each caller runs rebuildVisible afterwards.
    sortRows();
}

TTable::RowPtr TTable::fetchRow(std::int64_t rowid) {
    for (;;) {
        sqlite3_stmt* st = db_->statement(selectSql() + " WHERE rowid = ?");
        detail::StatementScope scope(st);
        detail::bindValue(st, 1, rowid);
        // A false step means the file no longer has that rowid, and the caller gets null.
        if (!detail::step(st)) return nullptr;
        unsigned wide = 0;
        detail::TRowBuilder builder(format_);
        if (RowPtr row = detail::PackStatementRow(builder, *layout_, st, 1, rowid, wide)) return row;
        // After widening, the statement is prepared and stepped again, and the row is read with
        // the new format.
        widen(wide);
    }
}

const std::string& TTable::writeSql(bool update) {
    // Made once per open file and schema, not once per row: a rebuild inserts thousands.
    const std::string& schema = db_->schemaOf(path_);
    // open clears insertSql_, so a reopen rebuilds both statements. Otherwise they are rebuilt
    // only when the file's schema name changes. For fields A and B the statements are INSERT … (A,
    // B) VALUES (?, ?) and UPDATE … SET A = ?, B = ? WHERE rowid = ?, with the names quoted.
    if (sqlSchema_ != schema || insertSql_.empty()) {
        std::string names, marks, sets;
        for (int i = 0; i < layout_->Count(); ++i) {
            const std::string name = detail::quote(layout_->Def(i).Name);
            names += (i ? ", " : "") + name;
            marks += i ? ", ?" : "?";
            sets += (i ? ", " : "") + name + " = ?";
        }
        const std::string table = detail::recordsTable(schema);
        insertSql_ = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        updateSql_ = "UPDATE " + table + " SET " + sets + " WHERE rowid = ?";
        sqlSchema_ = schema;
    }
    return update ? updateSql_ : insertSql_;
}

std::int64_t TTable::insertValues(const std::vector<TValue>& values) {
    sqlite3_stmt* st = db_->statement(writeSql(false));
    detail::StatementScope scope(st);
    // Values bind by position from 1, matching the column list writeSql built from the same
    // layout.
    for (size_t i = 0; i < values.size(); ++i) detail::bindHeldValue(st, static_cast<int>(i + 1), values[i]);
    detail::step(st);
    // The connection's last inserted rowid is the new row's identity in the file.
    return sqlite3_last_insert_rowid(db_->handle());
}

void TTable::updateValues(std::int64_t rowid, const std::vector<TValue>& values) {
    sqlite3_stmt* st = db_->statement(writeSql(true));
    detail::StatementScope scope(st);
    for (size_t i = 0; i < values.size(); ++i) detail::bindHeldValue(st, static_cast<int>(i + 1), values[i]);
    // The rowid takes the one placeholder after the n value placeholders: with 3 fields it binds
    // as parameter 4.
    detail::bindValue(st, static_cast<int>(values.size() + 1), rowid);
    detail::step(st);
    // Zero changed rows means no row has that rowid any more.
    if (sqlite3_changes(db_->handle()) == 0) throw EDatabaseError("The record was deleted meanwhile");
}

void TTable::checkRequired(const std::vector<TValue>& values) const {
    // values must hold one entry per layout field in layout order, as buffer_ and TRecord values
    // do.
    for (int i = 0; i < layout_->Count(); ++i)
        if (layout_->Def(i).Required && IsNullValue(values[static_cast<size_t>(i)]))
            throw EDatabaseError("Field '" + layout_->Def(i).Name + "' must have a value");
}

void TTable::Append() {
    // A pending edit is posted before the empty buffer replaces it. A null editing_ marks the
    // insert.
    checkBrowseMode();
    buffer_.assign(static_cast<size_t>(layout_->Count()), TValue{});
    editing_ = nullptr;
    state_ = TDataSetState::dsInsert;
}

void TTable::Edit() {
    checkActive();
    // Calling Edit in edit or insert state changes nothing.
    if (state_ != TDataSetState::dsBrowse) return;
    if (visible_.empty()) { // as the platform did: editing an empty table appends
        Append();
        return;
    }
    Row* row = visible_[static_cast<size_t>(cursor_)];
    buffer_ = detail::UnpackValues(format_, *row);
    editing_ = row;
    state_ = TDataSetState::dsEdit;
}

void TTable::Post() {
    checkActive();
    if (state_ == TDataSetState::dsBrowse) return;
    checkRequired(buffer_);
    const int fallback = cursor_;
    Row* posted = nullptr;
    if (state_ == TDataSetState::dsInsert) {
        // The row is packed before the file is written, so a value needing wider slots widens the
        // rows first. The rowid 0 is replaced once the insert returns one.
        RowPtr row = pack(buffer_, 0);
        row->rowid = insertValues(buffer_); // a failure keeps the insert state
        posted = row.get();
        state_ = TDataSetState::dsBrowse;
        buffer_ = {};
        insertRow(std::move(row));
    } else {
        // If the update throws, the old row is still held and the table stays in edit state with
        // its buffer.
        RowPtr row = pack(buffer_, editing_->rowid);
        updateValues(editing_->rowid, buffer_);
        takeRow(editing_);
        posted = row.get();
        state_ = TDataSetState::dsBrowse;
        buffer_ = {};
        editing_ = nullptr;
        insertRow(std::move(row));
    }
    // The cursor follows the posted row; fallback is the position it held before the post.
    placeCursor(posted, fallback);
    // Other tables of the file are told which rowid changed, with this table named as the writer.
    db_->rowChanged(path_, posted->rowid, this);
}

void TTable::Cancel() {
    // Nothing was written before Post, so leaving edit or insert state undoes everything.
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    state_ = TDataSetState::dsBrowse;
    buffer_ = {};
    editing_ = nullptr;
}

void TTable::Delete() {
    checkActive();
    // Delete during an insert only drops the unposted row; during an edit the edit is dropped and
    // the current row is deleted.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (visible_.empty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    Row* row = visible_[static_cast<size_t>(cursor_)];
    const std::int64_t rowid = row->rowid;
    sqlite3_stmt* st = db_->statement("DELETE FROM " + detail::recordsTable(db_->schemaOf(path_)) + " WHERE rowid = ?");
    {
        detail::StatementScope scope(st);
        detail::bindValue(st, 1, rowid);
        detail::step(st);
    }
    const int position = cursor_;
    takeRow(row);
    // Removing the last of 5 shown rows at cursor 4 leaves the cursor at 3.
    cursor_ = std::min(position, std::max(0, static_cast<int>(visible_.size()) - 1));
    bof_ = eof_ = visible_.empty();
    db_->rowChanged(path_, rowid, this);
}

int TTable::FieldCount() const { return layout_ ? layout_->Count() : 0; }

TField TTable::Fields(int index) {
    if (index < 0 || index >= fieldLayout().Count()) throw EDatabaseError("Field index out of range");
    return TField(*this, index);
}

TField TTable::FieldByName(std::string_view name) { return TField(*this, fieldLayout().Require(name)); }

bool TTable::HasField(std::string_view name) const { return layout_ && layout_->IndexOf(name) >= 0; }

const TFields& TTable::fieldLayout() const {
    if (!layout_) closedDataset();
    return *layout_;
}

TCellRef TTable::fieldCell(int index) const {
    // While filterRow_ is set, cells come from that row ahead of any state check.
    if (filterRow_) return cellOf(*filterRow_, index);
    checkActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return CellOf(buffer_[static_cast<size_t>(index)]);
    if (visible_.empty()) return TCellRef{};
    return cellOf(*visible_[static_cast<size_t>(cursor_)], index);
}

void TTable::setFieldValue(int index, TValue value) {
    if (filterRow_) throw EDatabaseError("A field cannot be changed while the filter runs");
    checkActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    // Only the buffer changes; the file is written by Post.
    buffer_[static_cast<size_t>(index)] = std::move(value);
}

TRecord TTable::NewRecord() const {
    checkActive();
    TRecord record;
    // The record shares this table's layout pointer, so checkLayout accepts it at once. Its rowid_
    // is left as constructed, and UpdateRecord refuses one that is not above 0.
    record.layout_ = layout_;
    record.values_.assign(static_cast<size_t>(layout_->Count()), TValue{});
    return record;
}

bool TTable::FetchRecord(const std::string& keyField, const TValue& key, TRecord& record) {
    checkActive();
    const int field = layout_->Require(keyField);
    TFieldDef def = layout_->Def(field);
    def.Size = 0; // a key is compared whole
    const TValue wanted = NormaliseValue(def, key);
    // A null key is matched with IS NULL, because = ? never matches NULL in SQL.
    const std::string where = " WHERE " + detail::quote(def.Name) + (IsNullValue(wanted) ? " IS NULL" : " = ?");
    // The row with the lowest rowid wins; the in-memory rows and the filter play no part.
    sqlite3_stmt* st = db_->statement(selectSql() + where + " ORDER BY rowid LIMIT 1");
    detail::StatementScope scope(st);
    if (!IsNullValue(wanted)) detail::bindValue(st, 1, wanted);
    if (!detail::step(st)) return false;
    record.layout_ = layout_;
    record.values_ = readValues(st);
    record.rowid_ = sqlite3_column_int64(st, 0);
    return true;
}

void TTable::checkLayout(const TRecord& record) const {
    checkActive();
    if (record.layout_ == layout_) return;
    // A record from before a reopen carries another layout pointer, but it is accepted when the
    // field count, names and data types all match position by position.
    bool same = record.layout_ && record.layout_->Count() == layout_->Count();
    for (int i = 0; same && i < layout_->Count(); ++i)
        same = record.layout_->Def(i).Name == layout_->Def(i).Name &&
               record.layout_->Def(i).DataType == layout_->Def(i).DataType;
    if (!same) throw EDatabaseError("The record does not belong to table '" + tableName_ + "'");
}

void TTable::UpdateRecord(const TRecord& record) {
    checkLayout(record);
    if (record.rowid_ <= 0) throw EDatabaseError("The record has not been added to a table");
    checkRequired(record.values_);
    updateValues(record.rowid_, record.values_);
    // This table first re-reads the written row into its own rows, then the database tells other
    // tables of the file.
    onRowChanged(record.rowid_);
    db_->rowChanged(path_, record.rowid_, this);
}

void TTable::AppendRecord(TRecord& record) {
    checkLayout(record);
    checkRequired(record.values_);
    // The record receives the new row's rowid, so a later UpdateRecord can write it back.
    record.rowid_ = insertValues(record.values_);
    onRowChanged(record.rowid_);
    db_->rowChanged(path_, record.rowid_, this);
}

} // namespace db
