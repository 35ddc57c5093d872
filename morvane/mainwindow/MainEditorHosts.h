#pragma once
// The main window as the record editors see it: list rows by position for the log editor, the
// folders, the trip shown and the album editor inside a common-data record for both editors.
#include "morvane/editors/LogEditHost.h"
#include "morvane/editors/RecordEditorHost.h"

class TMainForm;

class TMainLogEditHost : public TLogEditHost {
public:
    explicit TMainLogEditHost(TMainForm& main) : main_(main) {}

    db::TTable& LogTable() override;
    std::string LogDir() const override;
    std::string UserConfDir() const override;
    void SetLanguageFont(QFont& font) const override;
    int CurrentLogRow() const override;
    int LogRowCount() const override;
    int LogIdOfRow(int row) const override;
    int AddLogRow(int logId) override;
    int RefreshLogRow(int logId, bool& removed) override;
    void SelectOnlyRow(int row) override;
    void RefreshTables() override;
    int ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) override;
    void ShowHelp(const std::string& topic) override;
    void CloseHelp() override;
    bool DeleteFolder(const std::string& folder, bool removeFolder) override;
    TMainServices* MainServices() override;
    void RunAlbumEditor(QWidget* owner, const std::string& albumFolder) override;

private:
    TMainForm& main_;
};

class TMainRecordEditorHost : public TRecordEditorHost {
public:
    explicit TMainRecordEditorHost(TMainForm& main) : main_(main) {}

    TMainServices& Services() override;
    std::string LogDir() const override;
    std::string TopDir() const override;
    int CurrentTripId() const override;
    void RefreshTables() override;
    CommonData* OpenCommonData() override;
    void CloseCommonData(CommonData* record) override;
    void SetLanguageFont(QFont& font) const override;
    int RunAlbumEditor(QWidget* owner, const std::string& albumFolder, int recordKind) override;

private:
    TMainForm& main_;
};

// The album editor on a folder inside a common-data record; 0 (nothing run) while a record is
// already open.
int RunAlbumEditorInRecord(TMainForm& main, QWidget* owner, const std::string& albumFolder, int recordKind);
