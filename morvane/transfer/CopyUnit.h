#pragma once
// The wait window that the export and the import show while they copy and store: a message, a
// fixed "wait" line and a progress bar that callers show when they count. While a batch copy
// runs it also shows the copy's progress and a Cancel button, as the copy's own progress
// display. Its font and texts come from the open common-data record, so it lives only while
// one is open.
#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class TCopyForm : public QDialog {
    Q_OBJECT
public:
    TCopyForm(QWidget* owner, const QString& caption, const QString& message);

    QLabel* MsgLabel;
    QLabel* WaitLabel;
    QProgressBar* pbBar;       // 0 to 100, hidden until a caller shows it
    QPushButton* CancelButton; // shown only while a batch copy runs

    // Sets the message and lets the window repaint at once.
    void SetMessage(const QString& message);
    // Shows the bar at a position of 0 to 100.
    void SetProgress(int percent);

    // The progress of a batch copy in bytes; the first call shows the Cancel button. Lets
    // the window take clicks and repaint; false once the user has cancelled.
    bool BatchCopyProgress(std::int64_t done, std::int64_t total);
    // The batch copy has ended: the Cancel button goes and the bar is back where it was.
    void EndBatchCopy();
    bool CancelRequested() const { return cancelRequested_; }

protected:
    // Escape cancels a batch copy; otherwise the window cannot be closed while the work runs.
    void reject() override;

private:
    bool copying_ = false;
    bool cancelRequested_ = false;
    int savedMaximum_ = 100, savedValue_ = 0;
    bool savedVisible_ = false;
};
