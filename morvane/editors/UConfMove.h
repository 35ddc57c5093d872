#pragma once
// TFormUConfMove: picks the item that selected entries of an item list move to. The caller
// sets the caption and help topic, fills LBoxDest and reads its row after OK.
#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

class TFormUConfMove : public QDialog {
    Q_OBJECT
public:
    explicit TFormUConfMove(QWidget* owner);
    ~TFormUConfMove() override;

    QListWidget* LBoxDest;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* BtnHelp;
    std::string HelpTopic;

    void BtnOkClick();
    void BtnCancelClick();
    void BtnHelpClick();
    void reject() override;
};
