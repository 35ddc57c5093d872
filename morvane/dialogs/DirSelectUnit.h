#pragma once
// The folder chooser: the user picks or creates a folder and sees the free space of its volume.
// The export picks its target folder with it, the general settings dialog the log folder.
// Its font, texts and help come from the open common-data record.
#include <QDialog>
#include <QListWidget>
#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace dirselect {

// Modes: who opened the chooser, and the marker file OK then demands in the folder.
inline constexpr int kModeNone = 0;
inline constexpr int kModeLogFolder = 1;
inline constexpr int kModeExport = 2;
inline constexpr int kModeUserSet = 4;   // demands "USERSET.LST"
inline constexpr int kModeGraphConf = 8; // demands "ZENGRPH.COF"

// Message 452 "%d %s free" filled for a byte count: whole KiB when there is at least one, else bytes.
QString FreeSpaceText(std::uint64_t freeBytes);

// The marker file a mode demands; empty when it demands none.
std::string MarkerFileOf(int mode);

// Makes one new folder `name` (as the user typed it; '\' separates) inside `shown`. False when
// the name is empty or climbs out of `shown`, the parent is missing or the folder exists.
// On success `created` is the new folder.
bool CreateSubFolder(const std::string& shown, const std::string& name, std::string& created);

// The user's documents folder, created when missing; empty when it cannot be determined.
std::string MyDocumentsFolder();

} // namespace dirselect

// The folder tree: the ancestors of the opened folder, the folder itself and its sub-folders.
// The highlighted entry is the folder in use, the chooser's result: a click or the arrow keys
// put another listed folder in use without listing anew, so no entry moves under the mouse.
// Activating an entry (double click, Enter) opens it; the Enter that opened a folder goes no
// further, so it never presses the dialog's default button. The entry in use is drawn in bold
// with an open folder.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);
    // The folder in use.
    const std::string& Directory() const { return directory_; }
    // Opens `folder` and puts it in use.
    void SetDirectory(const std::string& folder);

signals:
    // The folder in use changed.
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeEntry(QListWidgetItem* entry);
    void markInUse(QListWidgetItem* entry);

    std::string directory_;
    QListWidgetItem* inUse_ = nullptr;
    bool listing_ = false;
};

class TDirSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TDirSelectForm(QWidget* owner);
    TDirSelectForm(QWidget* owner, int mode, const std::string& initialFolder);
    ~TDirSelectForm() override;

    QLabel* SelectLabel;
    QComboBox* DriveComboBox;
    TDirectoryListBox* DirectoryListBox;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* CreateButton;
    QPushButton* btnMyDoc;
    QPushButton* HelpButton;
    QStatusBar* sbBar;

    std::string InitialFolder;
    int Mode = dirselect::kModeNone;

    // The handlers of the design, public so the callers' tests can drive them.
    void FormCreate();
    void FormActivate();
    void DirectoryListBoxChange();
    void OkButtonClick();
    void CancelButtonClick();
    void CreateButtonClick();
    void btnMyDocClick();
    void HelpButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void fillDrives();
    bool activated_ = false;
};
