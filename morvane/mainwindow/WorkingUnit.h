#pragma once
// The "Working.." window of a long operation: a line of text and a progress bar. While it
// stands, the settings dialog, the graph window and the main window are disabled, and exactly
// those it disabled are enabled again when it goes.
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

private:
    // The windows this window disabled, in the order config, graph, main.
    QPointer<QWidget> disabledConfig_;
    QPointer<QWidget> disabledGraph_;
    QPointer<QWidget> disabledMain_;
};
