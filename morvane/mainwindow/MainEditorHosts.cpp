/*
 * Adapts the main window to the two editor host interfaces, each call forwarding to the TMainForm
 * the host holds by reference, so a host must not outlive that window. The log editor sees list
 * rows as top-level indices, with -1 where there is no row, and each row maps to a log id. The
 * record editor sees the folders, the current trip id and the common-data record calls. The log,
 * top and user-configuration folders handed out end in a slash. Of the two album-editor paths,
 * only the log editor's opens a common-data record around the editor.
 */
#include "morvane/mainwindow/MainEditorHosts.h"

#include "morvane/editors/AlbEditUnit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/mainwindow/MainUnit.h"

namespace {

// Adds a slash only when the last character is not one; an empty path becomes "/".
std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

} // namespace

int RunAlbumEditorInRecord(TMainForm& main, QWidget* owner, const std::string& albumFolder, int recordKind) {
    // A null record means none could be opened, and then 0 comes back without running the editor.
    CommonData* record = main.OpenCommonData();
    if (!record) return 0;
    int result = 0;
    // The record is closed on the normal path and on the exception path alike, so it is never left
    // open.
    try {
        result = ::RunAlbumEditor(owner, albumFolder, recordKind);
    } catch (...) {
        main.CloseCommonData(record);
        throw;
    }
    main.CloseCommonData(record);
    return result;
}

// ---- the log editor's host ----

db::TTable& TMainLogEditHost::LogTable() { return main_.LogTable(); }
std::string TMainLogEditHost::LogDir() const { return withSlash(main_.LogDir()); }
// TopDir is used as it stands here, with no slash added.
std::string TMainLogEditHost::UserConfDir() const { return main_.TopDir + "USERCONF/"; }
void TMainLogEditHost::SetLanguageFont(QFont& font) const { main_.SetLanguageFont(font); }

int TMainLogEditHost::CurrentLogRow() const {
    TLogListItem* row = main_.CurrentLogItem();
    // A row's position is its top-level index in LogList; with no current item the result is -1.
    return row ? main_.LogList->indexOfTopLevelItem(row) : -1;
}

int TMainLogEditHost::LogRowCount() const { return main_.LogList->RowCount(); }

int TMainLogEditHost::LogIdOfRow(int row) const {
    TLogListItem* item = main_.LogList->Row(row);
    // A position with no item in LogList gives -1.
    return item ? item->Data.logId : -1;
}

int TMainLogEditHost::AddLogRow(int logId) {
    TLogListItem* row = main_.AddLogRow(logId);
    return row ? main_.LogList->indexOfTopLevelItem(row) : -1;
}

// The main window fills removed, and -1 comes back whenever it returns no row item.
int TMainLogEditHost::RefreshLogRow(int logId, bool& removed) {
    TLogListItem* row = main_.RefreshLogRow(logId, removed);
    return row ? main_.LogList->indexOfTopLevelItem(row) : -1;
}

void TMainLogEditHost::SelectOnlyRow(int row) { main_.SelectOnlyRow(main_.LogList->Row(row)); }
void TMainLogEditHost::RefreshTables() { main_.RefreshTables(); }

int TMainLogEditHost::ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) {
    return main_.ShowMessageBoxCaption(messageId, caption, flags);
}

void TMainLogEditHost::ShowHelp(const std::string& topic) { main_.ShowHelp(topic); }
void TMainLogEditHost::CloseHelp() { main_.CloseHelp(); }

bool TMainLogEditHost::DeleteFolder(const std::string& folder, bool removeFolder) {
    return main_.DeleteFolder(folder, removeFolder);
}

TMainServices* TMainLogEditHost::MainServices() { return &main_; }

void TMainLogEditHost::RunAlbumEditor(QWidget* owner, const std::string& albumFolder) {
    // Goes through RunAlbumEditorInRecord with the dive album kind, so while a record is already
    // open nothing runs and the 0 is dropped.
    RunAlbumEditorInRecord(main_, owner, albumFolder, album::DiveAlbum);
}

// ---- the trip editor's host ----

TMainServices& TMainRecordEditorHost::Services() { return main_; }
std::string TMainRecordEditorHost::LogDir() const { return withSlash(main_.LogDir()); }
std::string TMainRecordEditorHost::TopDir() const { return withSlash(main_.TopDir); }
int TMainRecordEditorHost::CurrentTripId() const { return main_.CurrentTripId; }
void TMainRecordEditorHost::RefreshTables() { main_.RefreshTables(); }
CommonData* TMainRecordEditorHost::OpenCommonData() { return main_.OpenCommonData(); }
void TMainRecordEditorHost::CloseCommonData(CommonData* record) { main_.CloseCommonData(record); }
void TMainRecordEditorHost::SetLanguageFont(QFont& font) const { main_.SetLanguageFont(font); }

int TMainRecordEditorHost::RunAlbumEditor(QWidget* owner, const std::string& albumFolder, int recordKind) {
    // The album button has opened the common-data record already; a second open would yield
    // none and the album editor would never show.
    return ::RunAlbumEditor(owner, albumFolder, recordKind);
}
