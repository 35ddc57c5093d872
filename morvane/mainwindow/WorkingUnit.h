#pragma once
// The "Working.." window of a long operation: a line of text and a progress bar. While it
// stands, the settings dialog, the graph window and the main window are disabled, and exactly
// those it disabled are enabled again when it goes, each with the focus where it was.
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

class TWorkingForm : public QWidget {
    Q_OBJECT
public:
    // The owner places the window (centred on it); the window itself has no parent, so that
    // disabling the main window does not grey it out.
    explicit TWorkingForm(QWidget* owner);
    ~TWorkingForm() override;

    QLabel* lbl_working;
    QLabel* lbl_Info;
    QProgressBar* ProgressBar;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The windows this window disabled, in the order config, graph, main.
    QPointer<QWidget> disabledConfig_;
    QPointer<QWidget> disabledGraph_;
    QPointer<QWidget> disabledMain_;
    // The control that had the focus in each of them: disabling a window takes its focus away,
    // and enabling it again gives the focus to no control.
    QPointer<QWidget> focusConfig_;
    QPointer<QWidget> focusGraph_;
    QPointer<QWidget> focusMain_;
    // The window that was active when this one came, and whether this one took that from it.
    QPointer<QWidget> activeBefore_;
    bool tookActivation_ = false;
};
