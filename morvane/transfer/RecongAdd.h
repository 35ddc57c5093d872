#pragma once
// The dialog that binds a watch to its user's name in the register "RECONG.IND": opened empty
// for a new watch (add state) or with the bound name for a known one (rename state). Names can
// be picked from the diver list "DIVER.LST". The transfer and Data > Change User read its state,
// the register's count and the name after it closes. Shown through dialogs::exec.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

class TFormRecongAdd : public QDialog {
    Q_OBJECT
public:
    enum { StateNone = 0, StateAdd = 1, StateRename = 2 };
    // Reads a line list (path, maximum lines); by default Ostrane's LoadLineData.
    using LineLoader = std::function<std::vector<std::string>(const std::string& path, int maxLines)>;

    // `watchIdText` is the watch ID in lower-case hexadecimal; `mode` is not used. The register
    // and the diver list lie in the user-configuration folder of the open common-data record.
    TFormRecongAdd(QWidget* owner, const std::string& watchIdText, int mode, LineLoader loadLines = {});
    ~TFormRecongAdd() override;

    int State() const { return state_; }
    int Count() const { return count_; }
    std::string Name() const;
    const std::string& RecongPath() const { return recongPath_; }

    QLineEdit* EdtRecongName;
    QListWidget* LbxDiverName;
    QPushButton *BBtnDown, *BtnOk, *BtnCancel, *BtnHelp;

    void BtnOkClick();
    void BtnCancelClick();
    void BtnHelpClick();
    void BBtnDownClick();
    void LbxDiverNameClick();
    void EdtRecongNameChange();
    void done(int result) override;

private:
    void UpdateButtons();

    std::string watchId_, recongPath_, diverListPath_;
    int count_ = 0;
    int state_ = StateNone;
};

// The user-configuration folder of the open common-data record (else the program folder's).
std::string RecongUserConfFolder();
// Ostrane's LoadLineData, bound on first use; throws sys::BindError when it cannot be bound.
std::vector<std::string> LoadLinesThroughOstrane(const std::string& path, int maxLines);
