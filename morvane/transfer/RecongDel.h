#pragma once
// The dialog that removes bindings from the register of watch users "RECONG.IND": the names
// are listed, Delete takes entries off the list, and OK rewrites the register with the entries
// left. Cancel changes nothing. Shown through dialogs::exec.
#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

class TFormRecongDel : public QDialog {
    Q_OBJECT
public:
    explicit TFormRecongDel(QWidget* owner);
    ~TFormRecongDel() override;

    QListWidget* LbxRecongName;
    QListWidget* LbxRecongID; // hidden, parallel to the names
    QPushButton *BtnDel, *BtnOk, *BtnCancel, *BtnHelp;

    void BtnDelClick();
    void BtnOkClick();
    void BtnCancelClick();
    void BtnHelpClick();
    void LbxRecongNameClick();
    void done(int result) override;

private:
    void UpdateButtons();
    std::string recongPath_;
};

// Data > Delete User with the common-data record open: shows the dialog.
void ShowRecongDelete(QWidget* owner);
// Data > Change User after the watch's identity was read: the bind dialog for the watch, or
// message 581 when the register is full and the watch new.
void ShowRecongChange(QWidget* owner, unsigned watchId);
