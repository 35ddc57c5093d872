#pragma once
// The log editor: the modal dialog in which a dive log is made by hand or an existing log is
// edited. The form only moves data between its widgets and a LogEditModel; loading, storing,
// the checks and the calculators live in LogEditModel, LogEditRecord and LogEditRules, and the
// main window is reached through TLogEditHost.
//
//   The editor keeps the ID of the log it shows and reads and writes that row by ID, so a list
//   or cursor moved by another window meanwhile changes nothing here. The album of the shown log
//   is edited in the album stage (TLogEditAlbum) and reaches the log's folder only when the log
//   is stored.
#include "morvane/editors/LogEditHost.h"
#include "morvane/editors/LogEditModel.h"
#include "morvane/editors/LogEditRules.h"
#include "platform/sys/gui/DatePicker.h"

#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TMemIniFile;

class TLogEditForm : public QDialog {
    Q_OBJECT
public:
    // album: the album stage to use; null makes the usual one in the host's log folder.
    TLogEditForm(QWidget* owner, TLogEditHost& host, TMemIniFile& userCnf, bool isNew,
                 std::unique_ptr<TLogEditAlbum> album = nullptr);
    ~TLogEditForm() override;

    // ---- data controls ----
    TDatePicker* Date = nullptr;
    QLineEdit* DateEdit = nullptr;
    QComboBox* DiveTypeCombo = nullptr;
    QCheckBox* AltCheck = nullptr;
    QRadioButton* RadioAir = nullptr;
    QRadioButton* RadioNx = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPushButton *PreButton = nullptr, *NextButton = nullptr, *AlbEditButton = nullptr, *OkButton = nullptr,
                *CancelButton = nullptr, *HelpButton = nullptr, *ConsButton = nullptr, *PO2ATAButton = nullptr;
    // The text controls by field: a QLineEdit, a QComboBox or (the memo) a QPlainTextEdit.
    QWidget* Control(logedit::Field f) const { return fields_[static_cast<size_t>(f)]; }
    QLineEdit* Edit(logedit::Field f) const;
    QComboBox* Combo(logedit::Field f) const;
    QLabel* UnitLabel(const char* name) const;

    // ---- state ----
    bool IsScuba = true;
    bool IsNitrox = false;
    bool IsAltitude = false;
    bool IsWatchData = false;
    bool IsNewLog = false;
    bool Saved = false;
    int Imperial = 0;
    // The log shown (0 for a new log not stored yet).
    int LogId() const { return logId_; }

    // ---- modes ----
    void SetScuba(bool on);
    void SetNitrox(bool on);
    void SetAltitude(bool on);
    void SetWatchData(bool on);
    void ApplyModes();
    void SetUnits(bool imperial);

    // ---- lists ----
    void FillComboFromSection(QComboBox* combo, const std::string& section);
    void FillPointList();
    void UArtComboBoxChange(int tag);
    void UpdateNavButtons(int row);

    // ---- record ----
    void ClearFields();
    void SetNewLogDefaults();
    bool LoadRecord(int logId);
    bool CheckRequiredFields();
    // The date box holds the whole date it shows, taken as the log's date; a part left empty is
    // refused with a box, as a missing required field is.
    bool CheckDate();
    bool StoreRecord();
    // The controls' content as the core sees it, and back.
    logedit::LogEditModel ToModel() const;
    void FromModel(const logedit::LogEditModel& m);

    // ---- handlers ----
    void FormCreate();
    void OkButtonClick();
    void CancelButtonClick();
    void PreButtonClick();
    void NextButtonClick();
    void ConsButtonClick();
    void PO2ATAButtonClick();
    void HelpButtonClick();
    void AlbEditButtonClick();
    // The check of a numeric field when it loses the focus; true when its text is accepted.
    bool FieldExit(logedit::Field f);

    // An editor with nothing to show (no current row, or its log is gone) ends at once, Cancel.
    int exec() override;
    // Cancel, Escape and the close box: OK when logs were stored meanwhile, else Cancel.
    void reject() override;
    // Every way the dialog ends throws the album stage away.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setCaptions();
    QLineEdit* addEdit(logedit::Field f);
    QComboBox* addCombo(logedit::Field f);
    void setText(logedit::Field f, const std::string& text);
    std::string text(logedit::Field f) const;
    char decimal() const;
    int showBox(int messageId, const QString& caption, unsigned flags);
    void memoChanged();
    void stepTo(bool next);
    bool checkAllFields();

    TLogEditHost& host_;
    TMemIniFile& userCnf_;
    std::unique_ptr<TLogEditAlbum> album_;
    std::array<QWidget*, logedit::FieldCount> fields_{};
    std::vector<QLabel*> unitLabels_;
    std::vector<std::string> locations_, userItems_;
    std::string uconfDir_;
    int logId_ = 0;
    bool modesReady_ = false;
    bool inExit_ = false;
    bool closed_ = false;
    // The shown memo could not be read and has not been typed in since.
    bool memoKept_ = false;
};

// The editor while the main window shows it, else null.
extern TLogEditForm* LogEditForm;
