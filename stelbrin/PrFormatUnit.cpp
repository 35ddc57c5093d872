/*
 * Runs the paging engine of TPrForm. The constructor adds a header grid panel and eight slot grid
 * panels whose print callbacks swap in sub-panel templates. StartRun resets the run cursors, and
 * each slot callback takes the next item code through PrintNextItem, which checks the page height
 * left and drops codes that have no record. PrepareItem fills the matching template and moves the
 * log and album cursors that later codes depend on. GatherAlbumRow reads up to three album entries
 * for one row.
 */
#include "stelbrin/PrFormatUnit.h"

#include "common/Qncommon.h"
#include "pellivar/AlbumAccess.h"
#include "pellivar/Pellivar.h"
#include "platform/report/Printers.h"
#include "platform/sys/FileNames.h"
#include "stelbrin/PrintItems.h"

#include <QFont>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace report;

namespace {

// The page header's row and the first slot row; slot rows follow in steps of 40.
constexpr int kRowLeft = 101;
constexpr int kRowWidth = 602;
constexpr int kHeaderTop = 31;
// The header occupies tops 31 to 67 (31 + 36), so the first slot row starts right below it.
constexpr int kSlotTop = 67;
constexpr int kSlotStep = 40;

// A thumbnail name from an album file is a bare name inside the record's folder; anything
// else prints the placeholder.
QString thumbnailPath(const std::string& folder, const char* imageIndex) {
    // Any name with a path part gives "/", which loads no picture, so the row shows the
    // placeholder instead.
    if (!sys::isBareName(imageIndex)) return QStringLiteral("/");
    return QString::fromStdString(folder + "/" + imageIndex);
}

} // namespace

TPrForm::TPrForm(const CommonData& data) : data_(data) {
    // This comes first so that an unusable printer throws before any part of the report exists.
    RequireUsablePrinter();

    QFont font;
    data_.ApplyFont(font);
    formFont_.Name = font.family();
    // A font with no point size (pointSize() is -1 for a pixel-sized font) falls back to 8 points.
    formFont_.SetSize(font.pointSize() > 0 ? font.pointSize() : 8);
    // The memo font is copied before the sign flip below, so memos keep the negative character
    // height, which TLRVariableTextR turns into size plus Leading.
    memoFont_ = formFont_;
    // A character height becomes a cell height on the form (slightly smaller glyphs); only the
    // memo texts keep the character height.
    if (formFont_.Height < 0) formFont_.Height = -formFont_.Height;

    LightRep.PaperSize = psA4;
    LightRep.Orientation = poPortrait;
    LightRep.MarginTop = 30;
    LightRep.MarginLeft = 100;
    LightRep.MarginRight = 90;
    LightRep.MarginBottom = 92;
    LightRep.Font = formFont_;

    LRGridPanel = LightRep.AddPanel<TLRGridPanel>();
    LRGridPanel->SetBounds(kRowLeft, kHeaderTop, kRowWidth, 36);
    // The header callback ignores its row, column, rectangle and status. It only substitutes the
    // header template and restarts the page's height account.
    LRGridPanel->OnPrintPanel = [this](TLRGridPanel* sender, int, int, const TRect&, TPrintStatus&) {
        LRGridPanelPrintPanel(sender);
    };
    for (size_t i = 0; i < SlotRows.size(); ++i) {
        auto* row = LightRep.AddPanel<TLRGridPanel>();
        // Slot i starts at 67 + 40 * i, for example slot 7 at 347. PrintNextItem later moves and
        // resizes each slot to the item it takes.
        row->SetBounds(kRowLeft, kSlotTop + static_cast<int>(i) * kSlotStep, kRowWidth, kSlotStep);
        row->OnPrintPanel = [this](TLRGridPanel* sender, int, int, const TRect&, TPrintStatus&) {
            LRGridPanelXPrintPanel(sender);
        };
        SlotRows[i] = row;
    }
    BuildLayout();
}

TPrForm::~TPrForm() = default;

void TPrForm::StartRun(const int* items, int itemCount, const LogStruct* logs, int logCount,
                       const TravelStruct* trip) {
    // A null list or null record array counts as empty, so nothing is indexed through it.
    ItemCount = items ? itemCount : 0;
    LogCount = logs ? logCount : 0;
    Logs = logs;
    Trip = trip;
    ItemList = items;
    ItemIndex = 0;
    // -1 means no log yet; only a log title advances this, and log items seen before the first
    // title are dropped.
    LogIndex = -1;
    PrintableHeight = LightRep.Height() - LightRep.MarginTop - LightRep.MarginBottom;
    UsedHeight = 0;
}

void TPrForm::LRGridPanelPrintPanel(TLRGridPanel* sender) {
    sender->SetReplacePanel(LRHeaderSubPanel.get());
    // UsedHeight is set here, not added to, so each header print starts the account afresh, for
    // example 31 + 57 = 88.
    UsedHeight = sender->Top + LRHeaderSubPanel->Height;
}

void TPrForm::LRGridPanelXPrintPanel(TLRGridPanel* sender) { PrintNextItem(sender); }

// These are the heights of the templates PrepareItem returns; both graph codes and both album
// codes share one template, and unknown codes give 0.
int TPrForm::GetItemPanelHeight(int code) const {
    switch (code) {
    case piPageHeader: return LRHeaderSubPanel->Height;
    case piLogTitle: return LRTitleSubPanel->Height;
    case piScubaSheet: return LRJournalSubPanel->Height;
    case piSkinSheet: return LRSknJournalSubPanel->Height;
    case piLogGraph:
    case piAllGraph: return LRGraphSubPanel->Height;
    case piLogAlbumRow:
    case piTripAlbumRow: return LRAlbumSubPanel->Height;
    case piTripTitle: return LRTravelTitleSubPanel->Height;
    case piTripSheet: return LRTravelSubPanel->Height;
    default: return 0;
    }
}

int TPrForm::PrintNextItem(TLRGridPanel* slot) {
    // The 2-unit blank template goes in first, so a slot that ends up taking no item prints almost
    // nothing.
    slot->SetReplacePanel(LRBrankSubPanel.get());
    if (!ItemList || ItemIndex >= ItemCount) return 0;

    const int code = ItemList[ItemIndex];
    const int h = GetItemPanelHeight(code);
    int needed = UsedHeight + h;
    // A title is measured together with the next item so it never ends a page alone. For example,
    // 600 used + 35 title + 465 sheet = 1100; if that exceeds PrintableHeight, ItemIndex stays and
    // the next page retries.
    if ((code == piLogTitle || code == piTripTitle) && ItemIndex + 1 < ItemCount)
        needed += GetItemPanelHeight(ItemList[ItemIndex + 1]);
    if (needed > PrintableHeight) return 0;

    // A log item before any log title, or past the last log, has no record to print.
    const bool logItem = code == piScubaSheet || code == piSkinSheet || code == piLogGraph || code == piLogAlbumRow;
    const bool logTitle = code == piLogTitle;
    const bool tripItem = code == piTripTitle || code == piTripSheet || code == piTripAlbumRow;
    const bool known = code >= piLogTitle && code <= piTripAlbumRow;
    // An unusable code is dropped and ItemIndex moves on, so the list can never stall on it.
    if (!known || (logItem && (LogIndex < 0 || LogIndex >= LogCount)) ||
        (logTitle && LogIndex + 1 >= LogCount) || (tripItem && !Trip)) {
        ++ItemIndex;
        return 0;
    }

    // PrepareItem fills the template from the current records and may advance LogIndex or the
    // album cursors.
    TLRSubPanel* panel = PrepareItem(code);
    if (!panel) { // an album row after its album has ended
        ++ItemIndex;
        return 0;
    }
    // The slot moves to the current bottom and takes the template's height, and the page account
    // grows by h.
    slot->Top = UsedHeight;
    slot->Height = h;
    slot->SetReplacePanel(panel);
    UsedHeight = slot->Top + slot->Height;
    ++ItemIndex;
    return 0;
}

TLRSubPanel* TPrForm::PrepareItem(int code) {
    switch (code) {
    case piLogTitle: {
        // LogIndex advances only here; PrintNextItem has already checked that LogIndex + 1 <
        // LogCount. The album cursors restart for this log.
        ++LogIndex;
        const LogStruct& log = Logs[LogIndex];
        AlbumCount = ::AlbumCount(data_.LogFolder, log.ID, false);
        AlbumIndex = 0;
        // A SetLogTitle result of -18 selects the stacked "L" title template.
        return SetLogTitle(&log) == -18 ? LRTitleSubPanelL.get() : LRTitleSubPanel.get();
    }
    case piScubaSheet:
        SetLogSheet(&Logs[LogIndex]);
        return LRJournalSubPanel.get();
    case piSkinSheet:
        SetSkinSheet(&Logs[LogIndex]);
        return LRSknJournalSubPanel.get();
    case piLogGraph:
    case piAllGraph: {
        char name[32];
        // The per-log graph file is named with the log ID. A match from findNoCase is used if
        // there is one; otherwise the work folder and the name are joined.
        if (code == piLogGraph) std::snprintf(name, sizeof name, "Graph%d.bmp", static_cast<int>(Logs[LogIndex].ID));
        else std::snprintf(name, sizeof name, "GraphAll.bmp");
        auto found = sys::findNoCase(data_.WorkFolder, name);
        LoadGraphImage(QString::fromStdString(found ? *found : data_.WorkFolder + "/" + name));
        return LRGraphSubPanel.get();
    }
    case piLogAlbumRow:
    case piTripAlbumRow: {
        // Once the album is used up, further album row codes for this record return null and are
        // dropped.
        if (AlbumIndex >= AlbumCount) return nullptr;
        const bool trip = code == piTripAlbumRow;
        const QStringList pairs = GatherAlbumRow(trip ? Trip->ID : Logs[LogIndex].ID, trip);
        // A row with fewer than kAlbumRowPictures pictures ends the album, so later album rows of
        // this record are dropped. A full row lets the next album row code go on from AlbumIndex.
        if (SetAlbumRow(pairs) != kAlbumRowPictures) AlbumIndex = AlbumCount;
        return LRAlbumSubPanel.get();
    }
    case piTripTitle:
        // The trip title restarts the album cursors for the trip's album, as each log title does
        // for its log.
        AlbumCount = ::AlbumCount(data_.LogFolder, Trip->ID, true);
        AlbumIndex = 0;
        SetTravelTitle(Trip);
        return LRTravelTitleSubPanel.get();
    case piTripSheet:
        SetTravelSheet(Trip);
        return LRTravelSubPanel.get();
    default:
        return nullptr;
    }
}

QStringList TPrForm::GatherAlbumRow(int id, bool trip) {
    const std::string file = AlbumFilePath(data_.LogFolder, id, trip);
    const std::string folder = RecordFolder(data_.LogFolder, id, trip);
    QStringList pairs;
    // One reading of the album serves the row's items.
    const pellivar::AlbumReader album(file.c_str());
    // The album file is opened once per row; List entries are 1-based, hence AlbumIndex + 1.
    for (int taken = 0; taken < kAlbumRowPictures && AlbumIndex < AlbumCount; ++taken) {
        char name[PELLIVAR_MAX_PATH] = {};
        album.IndexData("List", AlbumIndex + 1, sizeof name, name);
        AlbumItem item{};
        const int rc = album.Data(name, &item);
        // AlbumIndex and taken both advance even for an unconfigured entry. Such an entry uses up
        // a place but adds no pair, so a row can hold fewer than three pairs.
        ++AlbumIndex;
        if (rc == PELLIVAR_NOT_CONFIGURED) continue;
        const QString comment = QString::fromUtf8(item.Comment);
        // A Kind 1 entry uses its listed name as the picture path. Other entries use the
        // record-folder thumbnail, but only when the listed file exists.
        if (item.Kind == 1) {
            pairs << QString::fromUtf8(name) << comment;
        } else {
            std::error_code ec;
            // An empty name skips the filesystem check. With the error_code overload, a failed
            // check reads as not existing instead of throwing.
            const bool exists = name[0] && std::filesystem::exists(name, ec);
            pairs << (exists ? thumbnailPath(folder, item.ImageIndex) : QStringLiteral("/")) << comment;
        }
    }
    return pairs;
}

TLRCustomItem* TPrForm::FindItem(const std::string& name) const {
    // The map is filled through Name() while BuildLayout runs.
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

QString TPrForm::ItemText(const std::string& name) const {
    TLRCustomItem* item = FindItem(name);
    // Only TLRItem and TLRVariableText (with TLRVariableTextR) carry Text here; any other item or
    // an unknown name gives an empty string.
    if (auto* text = dynamic_cast<TLRItem*>(item)) return text->Text;
    if (auto* text = dynamic_cast<TLRVariableText*>(item)) return text->Text;
    return QString();
}
