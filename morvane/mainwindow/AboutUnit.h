#pragma once
// The about box: the program's icon, product name and version.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

    QLabel* ImgIcon = nullptr;
    QLabel* LblProductName = nullptr;
    QLabel* LblVersion = nullptr;
    QLabel* LblNote = nullptr;
    QPushButton* OKButton = nullptr;

    void OKButtonClick();

protected:
    // Esc closes with OK too: the button is the box's cancel button as well.
    void reject() override { accept(); }
};
