// The log list: rows made with only their log ID and filled when first drawn or in the
// background, the rebuild with its columns from "USER.CNF", and the row operations the
// editors use.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/core/FieldTables.h"
#include "platform/db/Table.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kMsgUpdatingLogs = 643; // "Updating the list of logs ..."
constexpr int kMsgSorting = 644;      // "Sorting ..."
constexpr int kMsgFoundNone = 632;    // "Found 0 log"

// The fixed result fields that precede the shown columns in a row lookup.
constexpr int kFixedLookupFields = 6;
constexpr const char* kFixedLookup = "DiveType;Nx;HighlandDive;TravelID;DiveTime;SurfTime";

// Pictures of the rows' state: 0 album, 1 in a trip, 2 both (26 x 13).
QIcon stateImage(int index) {
    // Each picture is drawn on first request and kept for the life of the program; an index
    // outside 0 to 2, such as the -1 a row has when it is neither in an album nor in a trip, gets
    // an empty icon, so no picture is shown.
    static QIcon icons[3];
    if (index < 0 || index > 2) return QIcon();
    if (icons[index].isNull()) {
        QPixmap pm(26, 13);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        if (index == 0 || index == 2) {
            p.setPen(QColor(40, 40, 40));
            p.setBrush(QColor(120, 180, 240));
            p.drawRect(1, 2, 10, 8);
            p.setBrush(QColor(60, 140, 60));
            p.drawPolygon(QPolygon({QPoint(2, 9), QPoint(6, 5), QPoint(10, 9)}));
        }
        if (index == 1 || index == 2) {
            p.setPen(QColor(120, 40, 0));
            p.drawLine(15, 1, 15, 12);
            p.setBrush(QColor(230, 120, 20));
            p.drawPolygon(QPolygon({QPoint(16, 1), QPoint(24, 4), QPoint(16, 7)}));
        }
        p.end();
        icons[index] = QIcon(pm);
    }
    return icons[index];
}

} // namespace

// ---- rows ----

TLogListItem::TLogListItem() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}

// Text comes from the row's packed cell block rather than from the item's own stored data, so a
// row that is not yet filled shows empty cells.
QVariant TLogListItem::data(int column, int role) const {
    if (role == Qt::DisplayRole) return CellText(column);
    // The state picture goes only in the first column, and only when the view has it switched on,
    // which RebuildLogList decides by the trip mode.
    if (role == Qt::DecorationRole && column == 0) {
        auto* view = static_cast<TLogListView*>(treeWidget());
        if (view && view->ShowStateImages) return stateImage(StateIndex);
        return QVariant();
    }
    return QTreeWidgetItem::data(column, role);
}

// Rows sort on their prepared keys for the view's current sort field and direction; a row without
// a key compares as an empty key, and without a view the field is -1.
bool TLogListItem::operator<(const QTreeWidgetItem& other) const {
    const auto* view = static_cast<const TLogListView*>(treeWidget());
    const int field = view ? view->SortField : -1;
    const bool descending = view && view->SortDescending;
    static const loglist::PreparedSortKey none;
    const auto& otherKey = static_cast<const TLogListItem&>(other).Key;
    return loglist::ComparePreparedKeys(Key ? *Key : none, otherKey ? *otherKey : none, field, descending) < 0;
}

namespace {

// A cell block is this 16-bit cell count, then one length byte per cell, then the cells' UTF-8
// text back to back.
constexpr size_t kCellHead = sizeof(std::uint16_t);
// The count must fit the 16-bit head, so a row holds at most this many cells and any beyond are
// dropped.
constexpr size_t kMaxCells = 0xFFFF;

// The bytes of a cell a row keeps: at most 255, cut where a character begins.
size_t keptLength(std::string_view cell) {
    // A length byte holds at most 255. If the cut falls on a UTF-8 continuation byte (10xxxxxx),
    // it moves back to where that character begins: for a 300-byte cell whose byte 255 continues a
    // character that starts at 254, 254 bytes are kept.
    size_t n = std::min<size_t>(cell.size(), 0xFF);
    while (n < cell.size() && n > 0 && (static_cast<unsigned char>(cell[n]) & 0xC0) == 0x80) --n;
    return n;
}

} // namespace

// Cells collects lengths and text separately; SetCells(const Cells&) packs them into one block
// afterwards.
void TLogListItem::Cells::Add(std::string_view cell) {
    const size_t n = keptLength(cell);
    text.append(cell.substr(0, n));
    lengths.push_back(static_cast<std::uint8_t>(n));
}

// BlockWriter lays out the block as it goes: the length bytes are reserved as zeros up front, so
// cells never added stay empty and the finished block is always well formed.
void TLogListItem::BlockWriter::Begin(size_t count) {
    count_ = std::min(count, kMaxCells);
    next_ = 0;
    block_.assign(kCellHead + count_, '\0');
    const auto head = static_cast<std::uint16_t>(count_);
    std::memcpy(block_.data(), &head, sizeof head);
}

// Adds past the count given to Begin are ignored; each kept cell's length goes in the next
// reserved slot and its text is appended.
void TLogListItem::BlockWriter::Add(std::string_view cell) {
    if (next_ >= count_) return;
    const size_t n = keptLength(cell);
    block_[kCellHead + next_++] = static_cast<char>(static_cast<std::uint8_t>(n));
    block_.append(cell.data(), n);
}

void TLogListItem::Cells::Clear() {
    text.clear();
    lengths.clear();
}

namespace {

// The count is read with memcpy in the same native byte order it was written with.
std::uint16_t cellCount(const char* block) {
    std::uint16_t n = 0;
    std::memcpy(&n, block, sizeof n);
    return n;
}

} // namespace

int TLogListItem::CellCount() const { return cells_ ? cellCount(cells_.get()) : 0; }

// The start of a cell is the sum of the lengths before it. Example: cells "Ab" and "xyz" give
// count 2, lengths 2 and 3, text "Abxyz"; column 1 starts 2 bytes into the text and takes 3.
QString TLogListItem::CellText(int column) const {
    if (column < 0 || column >= CellCount()) return QString();
    const size_t count = cellCount(cells_.get());
    const auto* lengths = reinterpret_cast<const std::uint8_t*>(cells_.get() + kCellHead);
    size_t start = 0;
    for (int c = 0; c < column; ++c) start += lengths[c];
    const char* text = cells_.get() + kCellHead + count;
    return QString::fromUtf8(text + start, static_cast<qsizetype>(lengths[column]));
}

void TLogListItem::SetCells(const Cells& cells) {
    // Only the first count lengths are used, and only as many text bytes as they add up to are
    // copied.
    const auto count = static_cast<std::uint16_t>(std::min(cells.lengths.size(), kMaxCells));
    size_t bytes = 0;
    for (size_t c = 0; c < count; ++c) bytes += cells.lengths[c];
    std::unique_ptr<char[]> block(new char[kCellHead + count + bytes]);
    std::memcpy(block.get(), &count, sizeof count);
    if (count > 0) std::memcpy(block.get() + kCellHead, cells.lengths.data(), count);
    if (bytes > 0) std::memcpy(block.get() + kCellHead + count, cells.text.data(), bytes);
    cells_ = std::move(block);
}

void TLogListItem::SetCells(const BlockWriter& cells) {
    const std::string& b = cells.block_;
    // A writer whose Begin was never called has no head; the row then has no block and CellCount
    // is 0.
    if (b.size() < kCellHead) {
        cells_.reset();
        return;
    }
    std::unique_ptr<char[]> block(new char[b.size()]);
    std::memcpy(block.get(), b.data(), b.size());
    cells_ = std::move(block);
}

// Tells the view the row's data changed, so it is drawn again with its new cells.
void TLogListItem::ShowChanged() { emitDataChanged(); }

void TLogListItem::ClearCells() {
    // A row that has no cells yet is left as it is.
    if (CellCount() == 0) return;
    // The caption stays; the sub-items go.
    Cells caption;
    caption.Add(CellText(0).toStdString());
    SetCells(caption);
    emitDataChanged();
}

// The view starts with no columns, so drawRow fetches nothing until RebuildLogList has set the
// columns; the icon size is that of the state pictures.
TLogListView::TLogListView(TMainForm* form, QWidget* parent) : QTreeWidget(parent), form_(form) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setColumnCount(0);
    setHeaderLabels({});
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(1);
    setIconSize(QSize(26, 13));
}

TLogListItem* TLogListView::Row(int index) const { return static_cast<TLogListItem*>(topLevelItem(index)); }

// Visibility is judged by positions, so a row counts as shown even when only part of it is inside
// the viewport.
bool TLogListView::IsOnScreen(int row) const {
    if (!isVisible() || row < 0) return false;
    // Which positions are on screen changes only with the scroll position, the height and the
    // rows (and the row height: see changeEvent), so it is worked out again only then.
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int rows = topLevelItemCount();
    if (!shown_.known || scroll != shown_.scroll || height != shown_.height || rows != shown_.rows) {
        const QModelIndex top = indexAt(QPoint(0, 0));
        const QModelIndex bottom = indexAt(QPoint(0, height - 1));
        // When the rows end above the bottom of the viewport, the last row is the lowest shown; an
        // empty list gives top -1, and then no row counts as shown.
        shown_ = {true, scroll, height, rows, top.isValid() ? top.row() : -1, bottom.isValid() ? bottom.row() : rows - 1};
    }
    return shown_.top >= 0 && row >= shown_.top && row <= shown_.bottom;
}

void TLogListView::changeEvent(QEvent* event) {
    // A new font or style changes the row height, which none of the cached keys would show.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) shown_.known = false;
    QTreeWidget::changeEvent(event);
}

// The focused row is the view's current index, which need not be selected.
TLogListItem* TLogListView::FocusedRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? Row(i.row()) : nullptr;
}

int TLogListView::FocusedIndex() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TLogListView::SetFocusedRow(TLogListItem* row) {
    if (!row) return;
    // NoUpdate moves the current row only, leaving the selection as it is.
    selectionModel()->setCurrentIndex(indexFromItem(row), QItemSelectionModel::NoUpdate);
}

int TLogListView::SelectedCount() const { return static_cast<int>(selectionModel()->selectedRows().size()); }

std::vector<TLogListItem*> TLogListView::SelectedRows() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    // The selection model lists rows in the order they were selected; sorting gives them in list
    // order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<TLogListItem*> out;
    out.reserve(static_cast<size_t>(rows.size()));
    for (const QModelIndex& i : rows) out.push_back(Row(i.row()));
    return out;
}

void TLogListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Cells are fetched the first time a row is drawn.
    if (columnCount() > 0) {
        // Painting is set only while the row is filled and its album looked for during drawing.
        Painting = true;
        auto* row = static_cast<TLogListItem*>(itemFromIndex(index));
        form_->FillLogRow(row);
        form_->FindRowAlbum(row);
        Painting = false;
    }
    // The row is filled before the base class draws it, so its first drawing already shows its
    // cells.
    QTreeWidget::drawRow(painter, option, index);
    // Grid lines, as the report view draws them.
    painter->save();
    painter->setPen(QColor(216, 216, 216));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int c = 0; c < columnCount(); ++c) {
        const int x = columnViewportPosition(c) + columnWidth(c) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

// ---- the form's list operations ----

std::string TMainForm::FormatLogCell(int logColumn, const loglist::CellValue& value, int diveType, int nx,
                                     int highlandDive, TDateTime diveTime, TDateTime surfTime) const {
    // Without an application locale a locale is made from Lcid for this one call.
    const CLocaleString fallback(Lcid);
    return loglist::FormatLogCell(AppLocale ? *AppLocale : fallback, logColumn, value, diveType, nx, highlandDive,
                                  diveTime, surfTime);
}

void TMainForm::FillLogRow(TLogListItem* row) {
    // Rows already filled, lists without columns and closed log tables are left alone, so calling
    // this on every draw or idle pass costs little.
    if (!row || row->Data.filled == 1 || LogList->ColumnTags.empty()) return;
    db::TTable& logs = LogTable();
    if (!logs.Active()) return;
    std::vector<db::TCellRef>& v = fillValues_;
    // The fields of the lookup change only with the columns; made again only then.
    std::string& fields = fillFields_;
    const std::string_view fixed(kFixedLookup);
    const size_t tail = LookupFields.empty() ? fixed.size() : fixed.size() + 1;
    // Example: with LookupFields "Depth;Site" the list is the six fixed fields, a semicolon, then
    // "Depth;Site"; the size and both parts are compared, and the string is made again only when
    // one differs.
    if (fields.size() != tail + LookupFields.size() || fields.compare(0, fixed.size(), fixed) != 0 ||
        fields.compare(tail, std::string::npos, LookupFields) != 0) {
        fields.assign(fixed);
        if (!LookupFields.empty()) {
            fields += ';';
            fields += LookupFields;
        }
    }
    // The key and the result vector are members reused on every call, so the background fill does
    // not allocate them for each row.
    fillKey_.assign(1, std::int64_t{row->Data.logId});
    if (!logs.LookupCells("ID", fillKey_, fields, v)) return;
    // The shown columns' values follow the six fixed ones in the order of ColumnTags, so any
    // lookup that comes back short leaves the row unfilled.
    if (v.size() < kFixedLookupFields + LogList->ColumnTags.size()) return;
    const int diveType = loglist::IntOfCell(v[0]);
    const int nx = loglist::IntOfCell(v[1]);
    const int highland = loglist::IntOfCell(v[2]);
    const int travelId = loglist::IntOfCell(v[3]);
    const TDateTime diveTime = loglist::DoubleOfCell(v[4]);
    const TDateTime surfTime = loglist::DoubleOfCell(v[5]);

    const loglist::RowFacts facts{diveType, nx, highland, diveTime, surfTime};
    const CLocaleString fallback(Lcid);
    const CLocaleString& locale = AppLocale ? *AppLocale : fallback;
    TLogListItem::BlockWriter& cells = cellBlock_;
    cells.Begin(LogList->ColumnTags.size());
    for (size_t i = 0; i < LogList->ColumnTags.size(); ++i)
        cells.Add(cellWriter_.Cell(locale, LogList->ColumnTags[i], v[kFixedLookupFields + i], facts));

    // The album needs a look into the dive folder; the row takes it when it is drawn
    // (FindRowAlbum), so that filling thousands of rows reads no files.
    row->InTrip = travelId != 0;
    // Album -1 means not looked for yet; the state is then the trip picture or none, and
    // FindRowAlbum sets it in full.
    row->Album = -1;
    row->StateIndex = row->InTrip ? 1 : -1;
    row->SetCells(cells);
    // Filled is set and the count raised only after the cells are in place; LogListDeletion and
    // RefreshLogRow lower the count again for filled rows.
    row->Data.filled = 1;
    SetBufferedCount(BufferedCount + 1);
}

void TMainForm::FindRowAlbum(TLogListItem* row) {
    // Only filled rows whose album has not been looked for yet; once done, Album is 0 or 1 and
    // later draws skip the files.
    if (!row || row->Data.filled != 1 || row->Album >= 0) return;
    int a = 0;
    // The folder of the spelling the program writes is there for most logs; only for the others
    // the log folder's names are needed.
    std::optional<std::string> folder = LogDir() + DiveFolderName(row->Data.logId);
    std::error_code ec;
    // An error from the status query is treated like a missing folder, and then the log folder's
    // names are searched.
    if (std::filesystem::symlink_status(*folder, ec).type() == std::filesystem::file_type::not_found || ec)
        folder = diveFolders_.Find(LogDir(), DiveFolderName(row->Data.logId));
    if (folder) {
        if (auto album = sys::findNoCase(*folder, "Quen.alb")) {
            const TMemIniFile ini(*album);
            // A row counts as having an album when the album file exists and its List Count is not
            // zero.
            if (ini.ReadInteger("List", "Count", 0) != 0) a += 1;
        }
    }
    row->Album = static_cast<std::int8_t>(a);
    if (row->InTrip) a += 2;
    // Album 1 and trip 2 add up: album only 1 gives picture 0, trip only 2 gives 1, both 3 give 2,
    // neither 0 gives -1, no picture.
    row->StateIndex = a - 1;
}

TLogListItem* TMainForm::AddLogRow(int logId) {
    TLogListItem* row = nullptr;
    db::TTable& logs = LogTable();
    std::vector<db::TValue> found;
    // A row is added only for an ID the open log table has; otherwise null is returned.
    if (logs.Active() && logs.Lookup("ID", {std::int64_t{logId}}, "ID", found)) {
        row = new TLogListItem;
        row->Data.logId = logId;
        LogList->addTopLevelItem(row);
    }
    // Messages are pumped whether or not a row was added.
    pump::pumpMessages();
    return row;
}

TLogListItem* TMainForm::RefreshLogRow(int logId, bool& removed) {
    removed = false;
    TLogListItem* row = nullptr;
    int index = -1;
    for (int i = 0, n = LogList->RowCount(); i < n; ++i) {
        if (LogList->Row(i)->Data.logId == logId) {
            row = LogList->Row(i);
            index = i;
            break;
        }
    }
    // A row not in the list, or not yet filled, gets nothing done and null back.
    if (!row || row->Data.filled != 1) return nullptr;
    // Unmarked and cut back to its caption, the row is fetched again when drawn or by the idle
    // fill.
    row->Data.filled = 0;
    SetBufferedCount(BufferedCount - 1);
    row->ClearCells();
    db::TTable& logs = LogTable();
    if (!logs.Active()) return nullptr;
    std::vector<db::TValue> found;
    if (!logs.Lookup("ID", {std::int64_t{logId}}, "ID", found)) {
        TLogListItem* picked = nullptr;
        // A row whose log is gone is deleted, and its neighbour below, or above when it was last,
        // is returned so the caller can select it; null when it was the only row.
        if (index + 1 < LogList->RowCount()) picked = LogList->Row(index + 1);
        else if (index > 0) picked = LogList->Row(index - 1);
        DeleteLogRow(row);
        removed = true;
        return picked;
    }
    // For the current row the log panel timer is restarted, so the panel shows the new values.
    if (row == CurrentLogItem()) {
        RestartLogUpdateTimer();
        return row;
    }
    return nullptr;
}

void TMainForm::SelectOnlyRow(TLogListItem* row) {
    if (!row) return;
    LogList->clearSelection();
    row->setSelected(true);
    LogList->scrollToItem(row);
}

// The row leaves the view before it is counted out and deleted.
void TMainForm::DeleteLogRow(TLogListItem* row) {
    if (!row) return;
    const int index = LogList->indexOfTopLevelItem(row);
    if (index >= 0) LogList->takeTopLevelItem(index);
    LogListDeletion(row);
    delete row;
}

void TMainForm::LogListDeletion(TLogListItem* row) {
    // BufferedCount counts filled rows, so only a filled row lowers it; each deletion also steps
    // the progress.
    if (row->Data.filled == 1) SetBufferedCount(BufferedCount - 1);
    StepProgress(50);
}

int TMainForm::DefaultColumnWidth(int rank) const {
    const int column = LogColumnOfListRank(rank);
    if (column < 0) return 1;
    const QFontMetrics fm = LogList->fontMetrics();
    // A column is at least as wide as its caption plus the width of two W characters.
    int width = fm.horizontalAdvance(LocaleText(LogFieldTable[column].captionId) + QStringLiteral("WW"));
    // Columns whose cells always have the same shape (dates, times, the dive type and gas
    // words) are also as wide as their widest cell, so a new list shows them whole.
    const FieldDesc& field = LogFieldTable[column];
    std::vector<db::TValue> samples;
    if (field.type == fieldtype::Date) samples.emplace_back(db::EncodeDate(2024, 12, 28));
    if (field.cellKind == cellkind::Duration || field.cellKind == cellkind::ClockTime)
        samples.emplace_back(db::EncodeTime(20, 58, 58, 0));
    if (field.cellKind == cellkind::DiveType || field.cellKind == cellkind::TankGas)
        for (std::int64_t v : {0, 1}) samples.emplace_back(v);
    // The margin is the focus frame's margin on both sides plus a few pixels.
    const int margin = 2 * (LogList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LogList) + 1) + 2;
    const TDateTime someTime = db::EncodeTime(0, 45, 0, 0);
    for (const db::TValue& value : samples) {
        const std::int64_t* flag = std::get_if<std::int64_t>(&value);
        const int nx = field.cellKind == cellkind::TankGas && flag ? static_cast<int>(*flag) : 0;
        const int diveType = field.cellKind == cellkind::DiveType && flag ? static_cast<int>(*flag) : 0;
        loglist::CellValue sample;
        loglist::CellValueOf(db::CellOf(value), column, sample);
        const QString cell =
            QString::fromStdString(FormatLogCell(column, sample, diveType, nx, 1, someTime, someTime));
        width = std::max(width, fm.horizontalAdvance(cell) + margin);
    }
    return width;
}

void TMainForm::SaveListColumnWidths() {
    if (!UserCnf) return;
    // A reset stores an empty size list, so the next ParseColumns gives every column its default
    // width.
    if (ColumnWidthReset) {
        ColumnWidthReset = false;
        UserCnf->WriteString("Default", "List Column Size", "");
        return;
    }
    const std::string stored = UserCnf->ReadString("Default", "List Column Size", "");
    QTreeWidgetItem* head = LogList->headerItem();
    // A column is found by its caption text; a rank not shown gives -1 to ComposeColumnSizes.
    const auto shown = [&](int rank) {
        const QString caption = LocaleText(LogFieldTable[LogColumnOfListRank(rank)].captionId);
        for (int c = 0; c < LogList->columnCount(); ++c)
            if (head->text(c) == caption) return LogList->header()->sectionSize(c);
        return -1;
    };
    UserCnf->WriteString("Default", "List Column Size",
                         loglist::ComposeColumnSizes(stored, shown, [this](int r) { return DefaultColumnWidth(r); }));
}

void TMainForm::RebuildLogList() {
    db::TTable& logs = LogTable();
    SetWorkMessage(Message(kMsgUpdatingLogs));
    // The idle fill starts again from the top of the new list.
    FillCursor = 0;
    diveFolders_.Clear();

    if (SearchOn && logs.RecordCount() == 0) {
        // The request is taken before the box, so that nothing the box lets run starts the
        // rebuild a second time.
        LogListDirty = false;
        ShowMessageBox(kMsgFoundNone, 0, msgbox::MB_ICONINFORMATION);
        SetSearchMode(false);
    }
    // Cleared here as well, for the case without the box.
    LogListDirty = false;

    int reselect = -1;
    // A log ID asked for beforehand wins over the row current now and is used only once.
    if (ReselectLogId >= 1) {
        reselect = ReselectLogId;
        ReselectLogId = 0;
    } else if (TLogListItem* current = CurrentLogItem()) {
        reselect = current->Data.logId;
    }

    // rebuilding_ is set only while the old rows are dropped.
    rebuilding_ = true;
    {
        // Out of the view at once: taken one by one, the rows left would be laid out again at
        // every pump of the deletions. Each row then goes as a deletion goes.
        QList<QTreeWidgetItem*> old = LogList->invisibleRootItem()->takeChildren();
        struct Free {
            QList<QTreeWidgetItem*>& rows;
            // Should a deletion throw, the rows not yet handled are still deleted here.
            ~Free() { qDeleteAll(rows); }
        } free{old};
        while (!old.isEmpty()) {
            std::unique_ptr<TLogListItem> row(static_cast<TLogListItem*>(old.takeLast()));
            // Each row is counted out before it is deleted, so BufferedCount falls back as the
            // filled rows go.
            LogListDeletion(row.get());
        }
    }
    rebuilding_ = false;
    LogList->ShowStateImages = !IsTripMode();
    // The widths are saved while the old columns still stand, so the list read next keeps them.
    SaveListColumnWidths();

    ColumnCount = 0;
    LookupFields.clear();
    // ColumnTags, LookupFields and the captions are built in the same order, which FillLogRow
    // relies on to match each looked-up value to its column.
    LogList->ColumnTags.clear();
    LogList->setColumnCount(0);
    const std::string array = UserCnf->ReadString("Default", "List Column Array", loglist::DefaultColumnArray());
    const std::string sizes = UserCnf->ReadString("Default", "List Column Size", "");
    const std::vector<loglist::ColumnSpec> columns =
        loglist::ParseColumns(array, sizes, [this](int r) { return DefaultColumnWidth(r); });
    QStringList captions;
    for (const loglist::ColumnSpec& c : columns) {
        captions << LocaleText(LogFieldTable[c.logColumn].captionId);
        LogList->ColumnTags.push_back(c.logColumn);
        if (!LookupFields.empty()) LookupFields += ';';
        LookupFields += LogFieldTable[c.logColumn].name;
        pump::pumpMessages();
    }
    LogList->setColumnCount(static_cast<int>(columns.size()));
    LogList->setHeaderLabels(captions);
    for (size_t i = 0; i < columns.size(); ++i) LogList->header()->resizeSection(static_cast<int>(i), columns[i].width);

    // The sort field is loaded before SortLogRows, which sorts by it.
    LoadSortField();
    ColumnCount = static_cast<int>(columns.size());

    QList<QTreeWidgetItem*> rows;
    rows.reserve(logs.RecordCount());
    TLogListItem* toSelect = nullptr;
    // The IDs are read in one pass of the table's cells, the cursor then left on the last row
    // as a walk leaves it; the progress steps let messages through as the rows are made, at
    // most once a millisecond.
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(logs.RecordCount()));
    // Rows are made with only their ID; cells are fetched later, when drawn or by the idle fill.
    logs.ForEachShownRow({logs.FieldByName("ID").Index()},
                         [&](const db::TCellRef* cells) { ids.push_back(db::CellAsInteger(cells[0])); });
    logs.Last();
    for (const int logId : ids) {
        auto* row = new TLogListItem;
        row->Data.logId = logId;
        if (logId == reselect) toSelect = row;
        rows.append(row);
        StepProgress(4);
    }
    // Sorting has no known length, so the progress is switched to that mode.
    SetProgressMax(-1);
    SetWorkMessage(Message(kMsgSorting));
    // Sorted before they join the list: no row of the list moves, and nothing is drawn between.
    try {
        SortLogRows(rows);
    } catch (...) {
        // Even if sorting fails the rows join the list, so the view owns them and they are not
        // lost.
        LogList->addTopLevelItems(rows);
        SetBufferedCount(BufferedCount);
        throw;
    }
    LogList->addTopLevelItems(rows);
    // The count is passed again unchanged, so the shown count is brought up to date for the new
    // list.
    SetBufferedCount(BufferedCount);

    if (LogList->RowCount() > 0) {
        // The row asked for is selected; with none, the first row is, and the first selected row
        // takes the focus and is scrolled into view.
        if (toSelect) toSelect->setSelected(true);
        std::vector<TLogListItem*> selected = LogList->SelectedRows();
        TLogListItem* focus = selected.empty() ? LogList->Row(0) : selected.front();
        if (selected.empty()) focus->setSelected(true);
        LogList->SetFocusedRow(focus);
        LogList->scrollToItem(focus);
    }
}
