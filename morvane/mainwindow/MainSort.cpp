// Sorting the log list by one field, up or down, and what a change of the selection does.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/LogListSort.h"
#include "platform/db/Table.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/Pump.h"

#include <QHeaderView>
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <numeric>

void TMainForm::LoadSortField() {
    const int stored = UserCnf ? UserCnf->ReadInteger("Default", "Sort Field", loglist::kDefaultSortField)
                               : loglist::kDefaultSortField;
    loglist::DecodeSortField(stored, SortFieldIndex, SortDescending);
}

void TMainForm::SaveSortField() {
    if (UserCnf) UserCnf->WriteInteger("Default", "Sort Field", loglist::EncodeSortField(SortFieldIndex, SortDescending));
}

bool TMainForm::MakeSortKeys(const QList<QTreeWidgetItem*>& rows, std::vector<loglist::PreparedSortKey>& keys) {
    keys.clear();
    if (SortFieldIndex < 0 || SortFieldIndex >= kLogFieldCount || LogList->columnCount() == 0) return false;
    db::TTable& logs = LogTable();
    if (!logs.Active()) return false;

    // One pass over the table gives every log its key, ready to compare; the comparisons then
    // only read keys, so sorting neither touches the table nor lets any event run.
    const FieldDesc& field = LogFieldTable[SortFieldIndex];
    const bool dateTime = field.type == fieldtype::Date || field.type == fieldtype::Time ||
                          field.type == fieldtype::GraphTime;
    const db::TValue kept = logs.IsEmpty() ? db::TValue{} : logs.FieldByName("ID").Value();
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(logs.RecordCount()));
    std::vector<loglist::PreparedSortKey> found;
    found.reserve(static_cast<size_t>(logs.RecordCount()));
    loglist::TSortKeyMaker maker;
    const db::TField idField = logs.FieldByName("ID");
    const db::TField sortField = logs.FieldByName(field.name);
    const db::TField diveType = logs.FieldByName("DiveType");
    const db::TField highland = logs.FieldByName("HighlandDive");
    // Only these sort fields look at the dive's kind or its altitude flag.
    const bool byKind = SortFieldIndex == logcol::DiveNo || SortFieldIndex == logcol::Nx;
    const bool byAltitude = SortFieldIndex == logcol::Alt;
    // Each row's cells in the order a cursor walk reads them, the cursor then left where such
    // a walk leaves it.
    std::vector<int> fields{idField.Index(), sortField.Index()};
    if (byKind) fields.push_back(diveType.Index());
    if (byAltitude) fields.push_back(highland.Index());
    logs.ForEachShownRow(fields, [&](const db::TCellRef* cells) {
        ids.push_back(db::CellAsInteger(cells[0]));
        found.push_back(maker.Prepare(loglist::MakeSortKey(SortFieldIndex, db::ValueOf(cells[1]), dateTime,
                                                            byKind ? db::CellAsInteger(cells[2]) : 0,
                                                            byAltitude ? db::CellAsInteger(cells[2]) : 0)));
    });
    logs.Last();
    if (!db::IsNullValue(kept)) logs.Locate("ID", {kept});

    keys.resize(static_cast<size_t>(rows.size()));
    const auto idOf = [&](qsizetype i) { return static_cast<const TLogListItem*>(rows[i])->Data.logId; };
    // The rows of a rebuild come from the same pass, in the same order; with every ID once.
    bool inTableOrder = static_cast<size_t>(rows.size()) == ids.size();
    for (qsizetype i = 0; inTableOrder && i < rows.size(); ++i) {
        const size_t k = static_cast<size_t>(i);
        inTableOrder = idOf(i) == ids[k] && (k == 0 || ids[k - 1] < ids[k]);
    }
    if (inTableOrder) {
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = std::move(found[i]);
    } else {
        // By ID, the table's first row of an ID first: that is the one a lookup finds. The
        // table keeps its logs in ID order, so the order is mostly only checked.
        std::vector<std::uint32_t> byId(ids.size());
        std::iota(byId.begin(), byId.end(), 0u);
        const auto less = [&](std::uint32_t a, std::uint32_t b) { return ids[a] < ids[b]; };
        if (!std::is_sorted(byId.begin(), byId.end(), less)) std::stable_sort(byId.begin(), byId.end(), less);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const int id = idOf(i);
            const auto it = std::lower_bound(byId.begin(), byId.end(), id,
                                             [&](std::uint32_t a, int wanted) { return ids[a] < wanted; });
            if (it != byId.end() && ids[*it] == id) keys[static_cast<size_t>(i)] = found[*it];
        }
    }

    // A date-time the comparison cannot take fails the sort before any row has moved.
    int keyed = 0;
    std::exception_ptr invalid;
    for (const loglist::PreparedSortKey& key : keys) {
        if (key.kind != loglist::PreparedSortKey::Kind::Null) ++keyed;
        if (key.invalid) invalid = key.invalid;
    }
    if (invalid && keyed >= 2) std::rethrow_exception(invalid);
    LogList->SortField = SortFieldIndex;
    LogList->SortDescending = SortDescending;
    return true;
}

void TMainForm::SortLogRows(QList<QTreeWidgetItem*>& rows) {
    std::vector<loglist::PreparedSortKey> keys;
    if (!MakeSortKeys(rows, keys)) return;
    const int field = SortFieldIndex;
    const bool descending = SortDescending;
    // Stable, as the list's own sort: rows of equal keys keep their order.
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return loglist::ComparePreparedKeys(keys[a], keys[b], field, descending) < 0;
    });
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(rows.size());
    for (const std::uint32_t i : order) sorted.append(rows[i]);
    rows.swap(sorted);
}

void TMainForm::SortLogList() {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(LogList->RowCount());
    for (int i = 0, n = LogList->RowCount(); i < n; ++i) rows.append(LogList->Row(i));
    std::vector<loglist::PreparedSortKey> keys;
    if (!MakeSortKeys(rows, keys)) return;
    for (qsizetype i = 0; i < rows.size(); ++i)
        static_cast<TLogListItem*>(rows[i])->Key =
            std::make_unique<loglist::PreparedSortKey>(std::move(keys[static_cast<size_t>(i)]));
    // The list's own sort keeps the selection and the current row with their rows.
    struct Drop {
        QList<QTreeWidgetItem*>& rows;
        ~Drop() {
            for (QTreeWidgetItem* row : rows) static_cast<TLogListItem*>(row)->Key.reset();
        }
    } drop{rows};
    LogList->sortItems(0, Qt::AscendingOrder);
}

void TMainForm::LogListColumnClick(int column) {
    if (sorting_) return;
    const QString caption = LogList->headerItem()->text(column);
    if (SortFieldIndex >= 0 && SortFieldIndex < kLogFieldCount && LogFieldTable[SortFieldIndex].captionId != 0 &&
        caption == LocaleText(LogFieldTable[SortFieldIndex].captionId)) {
        SortDescending = !SortDescending;
    } else {
        // Columns are matched by their caption, as the list keeps them.
        SortFieldIndex = -1;
        for (int i = 0; i < kLogFieldCount; ++i)
            if (LogFieldTable[i].captionId != 0 && LocaleText(LogFieldTable[i].captionId) == caption) {
                SortFieldIndex = i;
                break;
            }
        SortDescending = false;
    }
    if (SortFieldIndex < 0 || SortFieldIndex >= kLogFieldCount) return;

    sorting_ = true;
    LogList->setUpdatesEnabled(false);
    try {
        BeginWork();
        SetWorkMessage(Message(644));
        SortLogList();
        SaveSortField();
        EndWork(true);
    } catch (...) {
        EndWork(true);
        LogList->setUpdatesEnabled(true);
        sorting_ = false;
        throw;
    }
    LogList->setUpdatesEnabled(true);
    sorting_ = false;
    pump::pumpMessages();
}

void TMainForm::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (selecting_ || rebuilding_) return;
    std::vector<int> added;
    for (const QModelIndex& i : selected.indexes())
        if (i.column() == 0) added.push_back(i.row());
    std::sort(added.begin(), added.end());
    std::vector<int> removed;
    for (const QModelIndex& i : deselected.indexes())
        if (i.column() == 0) removed.push_back(i.row());

    // With the graph window up, rows past the eighth do not stay selected; the ones chosen
    // first are kept.
    if (IsGraphShown()) {
        int excess = LogList->SelectedCount() - loglist::kMaxGraphLogs;
        selecting_ = true;
        while (excess > 0 && !added.empty()) {
            LogList->Row(added.back())->setSelected(false);
            added.pop_back();
            --excess;
        }
        selecting_ = false;
    }
    for (int r : removed)
        if (TLogListItem* row = LogList->Row(r)) LogListSelectItem(row, false);
    for (int r : added)
        if (TLogListItem* row = LogList->Row(r)) LogListSelectItem(row, true);
}

void TMainForm::LogListSelectItem(TLogListItem* item, bool selected) {
    if (IsGraphShown() && LogList->SelectedCount() > loglist::kMaxGraphLogs) {
        selecting_ = true;
        item->setSelected(false);
        selecting_ = false;
        return;
    }
    if (selected) {
        LogList->SetFocusedRow(item);
        SetStatusText(2, LocaleText(loglist::kMsgRow) + QStringLiteral(" : ") +
                             QString::number(LogList->indexOfTopLevelItem(item) + 1));
        if (item->Data.profileState == 0) {
            item->Data.profileState = 2;
            try {
                db::TTable& logs = LogTable();
                if (!logs.Active()) logs.Open();
                std::vector<db::TValue> v;
                if (logs.Lookup("ID", {std::int64_t{item->Data.logId}}, "WatchData", v) && !v.empty() &&
                    std::holds_alternative<std::int64_t>(v[0]) && std::get<std::int64_t>(v[0]) == 1) {
                    if (auto folder = sys::findNoCase(LogDir(), DiveFolderName(item->Data.logId))) {
                        for (const char* file : {"Quen.log", "Depth.db", "Water.db"})
                            if (sys::findNoCase(*folder, file)) {
                                item->Data.profileState = 1;
                                break;
                            }
                    }
                }
            } catch (const std::exception&) {
                // The row keeps "no profile data".
            }
        }
    }
    UpdateActionStates();
    RestartLogUpdateTimer();
}
