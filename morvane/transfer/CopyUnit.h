#pragma once
// The wait window that the export and the import show while they copy and store: a message, a
// fixed "wait" line and a progress bar that callers show when they count. Its font and texts
// come from the open common-data record, so it lives only while one is open.
#include <QDialog>

class QLabel;
class QProgressBar;

class TCopyForm : public QDialog {
    Q_OBJECT
public:
    TCopyForm(QWidget* owner, const QString& caption, const QString& message);

    QLabel* MsgLabel;
    QLabel* WaitLabel;
    QProgressBar* pbBar; // 0 to 100, hidden until a caller shows it

    // Sets the message and lets the window repaint at once.
    void SetMessage(const QString& message);
    // Shows the bar at a position of 0 to 100.
    void SetProgress(int percent);
};
