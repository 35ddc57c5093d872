#pragma once
// The export dialog: the selected logs as a CSV list or as an exchange folder (with profiles,
// or with profiles and albums), or the current trip as a trip exchange folder. The form only
// picks the target and shows progress; the export itself is exchange::TExchangeExport.
#include "morvane/transfer/ExportLogs.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QPushButton;
class QRadioButton;
class TCopyForm;

namespace db {
class TTable;
}

class TExportForm : public QDialog {
    Q_OBJECT
public:
    // mode: 1 opened from the log list, 2 in trip display mode.
    TExportForm(QWidget* owner, int mode, db::TTable& logTable, db::TTable* travelTable, std::string logDir);
    ~TExportForm() override;

    QGroupBox* OutputGroupBox;
    QRadioButton* JournalRadioButton;
    QGroupBox* KindGroupBox;
    QRadioButton* JandLRadioButton;
    QRadioButton* JandLandARadioButton;
    QRadioButton* TravelDiaryRadioButton;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

    // After a successful OK: 1 logs were exported, 2 a trip.
    int Mode = 0;
    TCopyForm* CopyWindow = nullptr;
    exchange::TExchangeExport Export;

    void FormCreate();
    void FormActivate();
    void OkButtonClick();
    void HelpButtonClick();
    void JournalRadioButtonClick();
    void JandLRadioButtonClick();

    int ExportLogList();
    int ExportLogs(bool withAlbum);
    int ExportTrip();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The run frame: the copy window up and the dialog disabled while `writer` runs.
    int runExport(const std::function<int()>& writer);
    std::string documentsFolder() const;
    // The target of an exchange export, with a trailing '/', through the folder chooser preset
    // to the user's documents; empty when the user cancelled.
    std::string chooseFolder();
    // Hides the copy window before a box, which then stands alone over the dialog.
    void hideCopyWindow();
    // The box for a target among the log book's own folders.
    void refuseLogBookFolder();
    bool activated_ = false;
};

// Data > Export after the common-data record is open: shows the dialog and, when something
// was written, the result boxes. The rows are the main window's log list.
void RunExportDialog(QWidget* owner, bool tripMode, db::TTable& logTable, db::TTable* travelTable,
                     const std::string& logDir, int currentTripId, std::vector<exchange::TExportRow> rows);
