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
#include <exception>

void TMainForm::LoadSortField() {
    const int stored = UserCnf ? UserCnf->ReadInteger("Default", "Sort Field", loglist::kDefaultSortField)
                               : loglist::kDefaultSortField;
    loglist::DecodeSortField(stored, SortFieldIndex, SortDescending);
}

void TMainForm::SaveSortField() {
    if (UserCnf) UserCnf->WriteInteger("Default", "Sort Field", loglist::EncodeSortField(SortFieldIndex, SortDescending));
}

bool TMainForm::MakeSortKeys(const QList<QTreeWidgetItem*>& rows) {
    if (SortFieldIndex < 0 || SortFieldIndex >= kLogFieldCount || LogList->columnCount() == 0) return false;
    db::TTable& logs = LogTable();
    if (!logs.Active()) return false;

    // One pass over the table gives every log its key, ready to compare; the comparisons then
    // only read keys, so sorting neither touches the table nor lets any event run.
    const FieldDesc& field = LogFieldTable[SortFieldIndex];
    const bool dateTime = field.type == fieldtype::Date || field.type == fieldtype::Time ||
                          field.type == fieldtype::GraphTime;
    const db::TValue kept = logs.IsEmpty() ? db::TValue{} : logs.FieldByName("ID").Value();
    struct Found {
        int id;
        loglist::PreparedSortKey key;
    };
    std::vector<Found> found;
    found.reserve(static_cast<size_t>(logs.RecordCount()));
    loglist::TSortKeyMaker maker;
    const db::TField idField = logs.FieldByName("ID");
    const db::TField sortField = logs.FieldByName(field.name);
    const db::TField diveType = logs.FieldByName("DiveType");
    const db::TField highland = logs.FieldByName("HighlandDive");
    for (logs.First(); !logs.Eof(); logs.Next())
        found.push_back({idField.AsInteger(), maker.Prepare(loglist::MakeSortKey(SortFieldIndex, sortField.Value(),
                                                                                  dateTime, diveType.AsInteger(),
                                                                                  highland.AsInteger()))});
    if (!db::IsNullValue(kept)) logs.Locate("ID", {kept});

    // By ID, the table's first row of an ID first: that is the one a lookup finds. The table
    // keeps its logs in ID order, so this is mostly a check.
    const auto byId = [](const Found& a, const Found& b) { return a.id < b.id; };
    if (!std::is_sorted(found.begin(), found.end(), byId)) std::stable_sort(found.begin(), found.end(), byId);

    // A date-time the comparison cannot take fails the sort before any row has moved.
    int keyed = 0;
    std::exception_ptr invalid;
    for (QTreeWidgetItem* item : rows) {
        auto* row = static_cast<TLogListItem*>(item);
        const Found wanted{row->Data.logId, {}};
        const auto it = std::lower_bound(found.begin(), found.end(), wanted, byId);
        row->Key = it != found.end() && it->id == row->Data.logId ? it->key : loglist::PreparedSortKey{};
        if (row->Key.kind != loglist::PreparedSortKey::Kind::Null) ++keyed;
        if (row->Key.invalid) invalid = row->Key.invalid;
    }
    if (invalid && keyed >= 2) std::rethrow_exception(invalid);
    LogList->SortField = SortFieldIndex;
    LogList->SortDescending = SortDescending;
    return true;
}

void TMainForm::SortLogRows(QList<QTreeWidgetItem*>& rows) {
    if (!MakeSortKeys(rows)) return;
    const int field = SortFieldIndex;
    const bool descending = SortDescending;
    // Stable, as the list's own sort: rows of equal keys keep their order.
    std::stable_sort(rows.begin(), rows.end(), [field, descending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return loglist::ComparePreparedKeys(static_cast<TLogListItem*>(a)->Key, static_cast<TLogListItem*>(b)->Key,
                                            field, descending) < 0;
    });
}

void TMainForm::SortLogList() {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(LogList->RowCount());
    for (int i = 0, n = LogList->RowCount(); i < n; ++i) rows.append(LogList->Row(i));
    // The list's own sort keeps the selection and the current row with their rows.
    if (MakeSortKeys(rows)) LogList->sortItems(0, Qt::AscendingOrder);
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
