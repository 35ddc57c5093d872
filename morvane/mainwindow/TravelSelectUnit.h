#pragma once
// The trip chooser: the trips of the trip combo (without its first item) in a list. After OK
// the caller reads the list's row: -1 for all logs, else the row r of combo item r + 1.
#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;
class TMainForm;

class TTravelSelectForm : public QDialog {
    Q_OBJECT
public:
    // `tripRequired`: the dialog offers no way back to all logs, and OK without a trip cancels.
    TTravelSelectForm(TMainForm* owner, const std::string& helpTopic, bool tripRequired);
    ~TTravelSelectForm() override;

    QListWidget* TravelListBox = nullptr;
    QPushButton *btn_AllLog = nullptr, *btn_Ok = nullptr, *btn_Cancel = nullptr, *btn_Help = nullptr;

    // The chosen row; -1 for none.
    int ItemIndex() const;

    void btn_AllLogClick();
    void btn_OkClick();
    void btn_HelpClick();

private:
    TMainForm* owner_;
    std::string helpTopic_;
    bool tripRequired_;
};
