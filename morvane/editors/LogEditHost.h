#pragma once
// What the log editor asks of the main window, and of the album stage of its record.
//
//   TMainForm implements TLogEditHost: the log table, the folders, its list rows (by position,
//   -1 = none) and its boxes. The editor never holds a list row or a table cursor across a
//   call: it works on its log by ID and tells the window afterwards which log changed.
//   TLogEditAlbum stands for the album stage folder (Qnnx-001.nxl) while the editor is open.
#include <string>

class QFont;
class TMainServices;
class QWidget;
class TMemIniFile;
namespace db {
class TTable;
}

class TLogEditHost {
public:
    virtual ~TLogEditHost() = default;

    virtual db::TTable& LogTable() = 0;
    // The open log folder with a trailing '/'.
    virtual std::string LogDir() const = 0;
    // The user-configuration folder ("USERCONF" below the program folder) with a trailing '/'.
    virtual std::string UserConfDir() const = 0;
    virtual void SetLanguageFont(QFont& font) const = 0;

    // The list rows by position: the current row (focused and selected, else the first
    // selected), the row count and the log a row shows.
    virtual int CurrentLogRow() const = 0;
    virtual int LogRowCount() const = 0;
    virtual int LogIdOfRow(int row) const = 0;
    // TMainForm::AddLogRow, RefreshLogRow and SelectOnlyRow, with rows as positions.
    virtual int AddLogRow(int logId) = 0;
    virtual int RefreshLogRow(int logId, bool& removed) = 0;
    virtual void SelectOnlyRow(int row) = 0;
    // Reopens the log and trip tables on their current IDs.
    virtual void RefreshTables() = 0;

    // A box with a catalogue text and the given caption; returns the button pressed.
    virtual int ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) = 0;
    virtual void ShowHelp(const std::string& topic) = 0;
    virtual void CloseHelp() = 0;
    // Empties a folder (profile tables closed meanwhile) and removes it when asked.
    virtual bool DeleteFolder(const std::string& folder, bool removeFolder) = 0;

    // The album stage's folder removal closes the window's profile tables meanwhile through
    // these services; null removes folders plainly.
    virtual TMainServices* MainServices() { return nullptr; }
    // The album editor on a prepared album folder (no trailing '/'): opens the common-data
    // record, runs the album editor for record ID -1 and kind 0, writes its result back into the
    // folder on OK and closes the record. Without an album editor nothing happens.
    virtual void RunAlbumEditor(QWidget* owner, const std::string& albumFolder) {
        (void)owner;
        (void)albumFolder;
    }
};

// The album stage of the edited log.
class TLogEditAlbum {
public:
    virtual ~TLogEditAlbum() = default;
    // The album button: lets the user edit the album of the log `logId` (0 for a new log).
    virtual void EditAlbum(QWidget* owner, int logId) = 0;
    // After the log `logId` was stored: the stage replaces the log's folder.
    virtual void Commit(QWidget* owner, int logId) = 0;
    // The editor closes, or leaves a log without storing it: the stage is thrown away.
    virtual void Discard() = 0;
};
