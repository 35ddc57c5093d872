#pragma once
// Data > Import: the user picks a source folder, its kind is recognised by a marker file, the
// log folder's drive must hold the whole source, and after a confirmation the kind's importer
// runs with the copy window up. Lives inside one common-data record.
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/transfer/ImportSession.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QComboBox;
class QStatusBar;
class TCopyForm;
class TImpForm;

namespace db {
class TTable;
}

// The kinds of source folder, by their marker file.
namespace importkind {
inline constexpr int kNone = 0;
inline constexpr int kDos = 1;      // "CNTHGM.CCC"
inline constexpr int kVer1 = 2;     // "CNTWGM.CCC"
inline constexpr int kVer2 = 4;     // "logtable.csv"
inline constexpr int kQT2001 = 8;   // "LOG2001.CSV" with a "*.log" file
inline constexpr int kExchange = 16; // "ExpNx.nxe"
} // namespace importkind

// The kind of a folder: the first marker found in the order exchange, Ver.2, 2001, Ver.1, DOS.
int DetectSourceKind(const std::string& folder);
// The catalogue message that names a kind (status text and confirmation); 0 for none.
int SourceKindMessage(int kind);
// Message 494 filled: the log folder's volume and the need in KiB rounded up.
QString NotEnoughSpaceText(const std::string& logFolder, std::int64_t need);

class TImpForm : public QDialog {
    Q_OBJECT
public:
    explicit TImpForm(QWidget* owner);
    ~TImpForm() override;

    QLabel* SelectPathLabel;
    QComboBox* DriveComboBox;
    TDirectoryListBox* DirectoryListBox;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* btnMyDoc;
    QPushButton* HelpButton;
    QStatusBar* statusBar;

    db::TTable* LogTable = nullptr;
    db::TTable* TravelTable = nullptr;
    std::string SourceFolder;
    int SourceKind = importkind::kNone;
    TCopyForm* CopyWindow = nullptr;

    // The exchange import, set by the caller: it gets the session of this OK and the source
    // folder and returns its reader's result (-16 brings message 545).
    std::function<int(TImportSession& session, const std::string& sourceFolder)> ExchangeImport;

    // The session of the OK that runs; null outside one.
    TImportSession* Session() { return session_.get(); }
    int NextFreeID(int kind) { return session_ ? session_->NextFreeID(kind) : -1; }

    void FormCreate();
    void FormActivate();
    void DirectoryListBoxChange();
    void OkButtonClick();
    void CancelButtonClick();
    void btnMyDocClick();
    void HelpButtonClick();

    int ImportQTNXData();
    int ImportQT3Data();
    int ImportQT2Data();
    int ImportQT1Data();
    int ImportQTDOSData();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // FormClose: anything but OK is Cancel

private:
    int readResult(int result);
    std::unique_ptr<TImportSession> session_;
    bool activated_ = false;
};
