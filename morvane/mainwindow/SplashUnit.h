#pragma once
// The start-up window: the title picture, a line of text and a progress bar, standing over the
// screen while the log book is opened and first listed. Freeing it makes the main window, the
// graph window and the settings dialog usable.
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    // The owner only places the window; the window has no parent, so that the main window,
    // which stays disabled during start-up, does not grey it out.
    explicit TSplashForm(QWidget* owner);
    ~TSplashForm() override;

    QFrame* Bevel;
    QLabel* lbl_Info;
    QLabel* TitleImage;
    QProgressBar* ProgressBar;

    // The title artwork: 481 x 360 pixels.
    static QPixmap TitlePicture();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
};
