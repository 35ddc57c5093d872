// TTable: where the table lives, its life, its writes and its field access.
#include "platform/db/Table.h"

#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableFile.h"
#include "platform/sys/FileNames.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace db {
namespace {

// Far above the system's 9999 rows; only a foreign file gets here, and it must not be able to
// take all memory.
constexpr size_t kMaxRows = 1000000;

const TValue kNull{};

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

[[noreturn]] void closedDataset() {
    throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

} // namespace

TTable::TTable(const std::string& databaseName, const std::string& tableName) {
    SetDatabaseName(databaseName);
    SetTableName(tableName);
}

TTable::~TTable() { Close(); }

void TTable::SetDatabaseName(const std::string& folder) {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    if (folder != databaseName_) db_.reset();
    databaseName_ = folder;
}

void TTable::SetTableName(const std::string& name) {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    // An empty name is the table's state before any was given: no table.
    if (!name.empty() && !sys::isBareName(name)) throw EDatabaseError("Invalid table name: '" + name + "'");
    tableName_ = name;
}

std::string TTable::FilePath() const {
    if (tableName_.empty()) throw EDatabaseError("No table name given");
    const std::string folder = detail::folderKey(databaseName_);
    if (auto found = sys::findNoCase(folder, tableName_)) return *found;
    return folder + "/" + tableName_;
}

TDatabase& TTable::Database() {
    if (!db_) db_ = TDatabase::ForFolder(databaseName_);
    return *db_;
}

bool TTable::Exists() const { return isRegularFile(FilePath()); }

void TTable::CreateTable() {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    const std::string path = FilePath();
    if (TDatabase::FileInUse(path)) throw EDatabaseError("Table '" + path + "' is in use");
    CreateTableFile(path, FieldDefs, IndexDefs);
}

void TTable::DeleteTable() {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    const std::string path = FilePath();
    if (TDatabase::FileInUse(path)) throw EDatabaseError("Table '" + path + "' is in use");
    if (!isRegularFile(path)) throw EDatabaseError("Table '" + path + "' does not exist");
    if (!DeleteTableFiles(path)) throw EDatabaseError("Cannot delete table '" + path + "'");
}

void TTable::EmptyTable() {
    if (Active()) {
        checkBrowseMode();
        sqlite3_stmt* st = db_->statement("DELETE FROM " + detail::recordsTable(db_->schemaOf(path_)));
        detail::StatementScope scope(st);
        detail::step(st);
        rows_.clear();
        visible_.clear();
        First();
        db_->fileChanged(path_, this);
        return;
    }
    const std::string path = FilePath();
    if (!isRegularFile(path)) throw EDatabaseError("Table '" + path + "' does not exist");
    TDatabase& db = Database();
    const std::string schema = db.acquire(path);
    try {
        detail::readLayout(db.handle(), schema);
        detail::exec(db.handle(), "DELETE FROM " + detail::recordsTable(schema));
    } catch (...) {
        db.release(path);
        throw;
    }
    db.fileChanged(path, nullptr);
    db.release(path);
}

void TTable::Open() {
    if (Active()) return;
    const std::string path = FilePath();
    if (!isRegularFile(path)) throw EDatabaseError("Table '" + path + "' does not exist", SQLITE_CANTOPEN);
    TDatabase& db = Database();
    const std::string schema = db.acquire(path);
    path_ = path;
    try {
        detail::TableLayout layout = detail::readLayout(db.handle(), schema);
        layout_ = std::make_shared<const TFields>(layout.fields.Items());
        FieldDefs = layout.fields;
        IndexDefs = layout.indexes;
        indexes_ = std::move(layout.indexes);
        resolveOrder();
        state_ = TDataSetState::dsBrowse;
        loadRows();
        rebuildVisible();
    } catch (...) {
        state_ = TDataSetState::dsInactive;
        rows_.clear();
        visible_.clear();
        layout_.reset();
        path_.clear();
        db.release(path);
        throw;
    }
    db.registerTable(this);
    First();
}

void TTable::Close() noexcept {
    if (!Active()) return;
    state_ = TDataSetState::dsInactive;
    buffer_ = Row{};
    editing_ = nullptr;
    visible_.clear();
    rows_.clear();
    layout_.reset();
    cursor_ = 0;
    bof_ = eof_ = true;
    db_->unregisterTable(this);
    db_->release(path_);
    path_.clear();
}

void TTable::Refresh() {
    checkActive();
    checkBrowseMode();
    const std::int64_t current = visible_.empty() ? 0 : visible_[static_cast<size_t>(cursor_)]->rowid;
    const int position = cursor_;
    loadRows();
    rebuildVisible();
    const int found = findRow(current);
    cursor_ = found >= 0 ? found : std::min(position, std::max(0, RecordCount() - 1));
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
        if (state_ == TDataSetState::dsEdit) {
            for (auto& row : rows_)
                if (row->rowid == edited) editing_ = row.get();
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

void TTable::onRowChanged(std::int64_t rowid) noexcept {
    try {
        const Row* current = visible_.empty() ? nullptr : visible_[static_cast<size_t>(cursor_)];
        const std::int64_t currentId = current ? current->rowid : 0;
        const int position = cursor_;
        Row* old = nullptr;
        for (auto& row : rows_)
            if (row->rowid == rowid) old = row.get();
        std::unique_ptr<Row> fresh = fetchRow(rowid);
        if (old) {
            // The row object stays the same, so an edit of it keeps its place.
            std::unique_ptr<Row> row = takeRow(old);
            if (fresh) {
                row->values = std::move(fresh->values);
                insertRow(std::move(row));
            } else if (editing_ == old) {
                Cancel();
            }
        } else if (fresh) {
            insertRow(std::move(fresh));
        }
        const int found = findRow(currentId);
        cursor_ = found >= 0 ? found : std::min(position, std::max(0, static_cast<int>(visible_.size()) - 1));
        if (visible_.empty()) bof_ = eof_ = true;
    } catch (...) {
        resync();
    }
}

void TTable::checkActive() const {
    if (!Active()) closedDataset();
}

void TTable::checkBrowseMode() {
    checkActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

std::string TTable::selectSql() const {
    std::string sql = "SELECT rowid";
    for (int i = 0; i < layout_->Count(); ++i) sql += ", " + detail::quote(layout_->Def(i).Name);
    return sql + " FROM " + detail::recordsTable(db_->schemaOf(path_));
}

std::unique_ptr<TTable::Row> TTable::readRow(sqlite3_stmt* stmt) const {
    auto row = std::make_unique<Row>();
    row->rowid = sqlite3_column_int64(stmt, 0);
    row->values.reserve(static_cast<size_t>(layout_->Count()));
    for (int i = 0; i < layout_->Count(); ++i)
        row->values.push_back(detail::readColumn(stmt, i + 1, layout_->Def(i).DataType));
    return row;
}

void TTable::loadRows() {
    sqlite3_stmt* st = db_->statement(selectSql());
    detail::StatementScope scope(st);
    std::vector<std::unique_ptr<Row>> rows;
    while (detail::step(st)) {
        if (rows.size() >= kMaxRows) throw EDatabaseError("Table '" + path_ + "' holds too many rows");
        rows.push_back(readRow(st));
    }
    editing_ = nullptr;
    visible_.clear();
    rows_ = std::move(rows);
    sortRows();
}

std::unique_ptr<TTable::Row> TTable::fetchRow(std::int64_t rowid) {
    sqlite3_stmt* st = db_->statement(selectSql() + " WHERE rowid = ?");
    detail::StatementScope scope(st);
    detail::bindValue(st, 1, rowid);
    return detail::step(st) ? readRow(st) : nullptr;
}

std::int64_t TTable::insertValues(const std::vector<TValue>& values) {
    std::string names, marks;
    for (int i = 0; i < layout_->Count(); ++i) {
        names += (i ? ", " : "") + detail::quote(layout_->Def(i).Name);
        marks += i ? ", ?" : "?";
    }
    sqlite3_stmt* st = db_->statement("INSERT INTO " + detail::recordsTable(db_->schemaOf(path_)) + " (" +
                                      names + ") VALUES (" + marks + ")");
    detail::StatementScope scope(st);
    for (size_t i = 0; i < values.size(); ++i) detail::bindValue(st, static_cast<int>(i + 1), values[i]);
    detail::step(st);
    return sqlite3_last_insert_rowid(db_->handle());
}

void TTable::updateValues(std::int64_t rowid, const std::vector<TValue>& values) {
    std::string sets;
    for (int i = 0; i < layout_->Count(); ++i) sets += (i ? ", " : "") + detail::quote(layout_->Def(i).Name) + " = ?";
    sqlite3_stmt* st = db_->statement("UPDATE " + detail::recordsTable(db_->schemaOf(path_)) + " SET " + sets +
                                      " WHERE rowid = ?");
    detail::StatementScope scope(st);
    for (size_t i = 0; i < values.size(); ++i) detail::bindValue(st, static_cast<int>(i + 1), values[i]);
    detail::bindValue(st, static_cast<int>(values.size() + 1), rowid);
    detail::step(st);
    if (sqlite3_changes(db_->handle()) == 0) throw EDatabaseError("The record was deleted meanwhile");
}

void TTable::checkRequired(const std::vector<TValue>& values) const {
    for (int i = 0; i < layout_->Count(); ++i)
        if (layout_->Def(i).Required && IsNullValue(values[static_cast<size_t>(i)]))
            throw EDatabaseError("Field '" + layout_->Def(i).Name + "' must have a value");
}

void TTable::Append() {
    checkBrowseMode();
    buffer_ = Row{0, std::vector<TValue>(static_cast<size_t>(layout_->Count()))};
    editing_ = nullptr;
    state_ = TDataSetState::dsInsert;
}

void TTable::Edit() {
    checkActive();
    if (state_ != TDataSetState::dsBrowse) return;
    if (visible_.empty()) { // as the platform did: editing an empty table appends
        Append();
        return;
    }
    editing_ = visible_[static_cast<size_t>(cursor_)];
    buffer_ = *editing_;
    state_ = TDataSetState::dsEdit;
}

void TTable::Post() {
    checkActive();
    if (state_ == TDataSetState::dsBrowse) return;
    checkRequired(buffer_.values);
    const int fallback = cursor_;
    Row* posted = nullptr;
    if (state_ == TDataSetState::dsInsert) {
        const std::int64_t rowid = insertValues(buffer_.values); // a failure keeps the insert state
        auto row = std::make_unique<Row>(Row{rowid, std::move(buffer_.values)});
        posted = row.get();
        state_ = TDataSetState::dsBrowse;
        buffer_ = Row{};
        insertRow(std::move(row));
    } else {
        updateValues(editing_->rowid, buffer_.values);
        std::unique_ptr<Row> row = takeRow(editing_);
        row->values = std::move(buffer_.values);
        posted = row.get();
        state_ = TDataSetState::dsBrowse;
        buffer_ = Row{};
        editing_ = nullptr;
        insertRow(std::move(row));
    }
    placeCursor(posted, fallback);
    db_->rowChanged(path_, posted->rowid, this);
}

void TTable::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    state_ = TDataSetState::dsBrowse;
    buffer_ = Row{};
    editing_ = nullptr;
}

void TTable::Delete() {
    checkActive();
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

const TValue& TTable::fieldValue(int index) const {
    const auto i = static_cast<size_t>(index);
    if (filterRow_) return filterRow_->values[i];
    checkActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return buffer_.values[i];
    if (visible_.empty()) return kNull;
    return visible_[static_cast<size_t>(cursor_)]->values[i];
}

void TTable::setFieldValue(int index, TValue value) {
    if (filterRow_) throw EDatabaseError("A field cannot be changed while the filter runs");
    checkActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    buffer_.values[static_cast<size_t>(index)] = std::move(value);
}

TRecord TTable::NewRecord() const {
    checkActive();
    TRecord record;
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
    const std::string where = " WHERE " + detail::quote(def.Name) + (IsNullValue(wanted) ? " IS NULL" : " = ?");
    sqlite3_stmt* st = db_->statement(selectSql() + where + " ORDER BY rowid LIMIT 1");
    detail::StatementScope scope(st);
    if (!IsNullValue(wanted)) detail::bindValue(st, 1, wanted);
    if (!detail::step(st)) return false;
    std::unique_ptr<Row> row = readRow(st);
    record.layout_ = layout_;
    record.values_ = std::move(row->values);
    record.rowid_ = row->rowid;
    return true;
}

void TTable::checkLayout(const TRecord& record) const {
    checkActive();
    if (record.layout_ == layout_) return;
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
    onRowChanged(record.rowid_);
    db_->rowChanged(path_, record.rowid_, this);
}

void TTable::AppendRecord(TRecord& record) {
    checkLayout(record);
    checkRequired(record.values_);
    record.rowid_ = insertValues(record.values_);
    onRowChanged(record.rowid_);
    db_->rowChanged(path_, record.rowid_, this);
}

} // namespace db
