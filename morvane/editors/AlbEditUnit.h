#pragma once
// The album editor: the dialog TAlbEditForm in which the user puts together the album of one
// dive or trip (add, delete, reorder by drag and drop, comment, movie frame), and its grid
// TEditAlbum. The grid reads the stage's album and copies the stage into a work folder of its
// own under `Work`; every file change happens there. OK writes the album into the work folder
// and makes it the new stage; Cancel leaves the stage as it was.
//
// The record editors run it with RunAlbumEditor (or the same steps by hand): construct, SetMode
// 2 on the grid, SetAlbumDir with the stage folder, SetAlbumData(-1, kind, owner), show it; on
// OK UpdateDir(-1); always DeleteWorkDir.
#include "morvane/editors/Albunit.h"

#include <QDialog>
#include <QStringList>
#include <string>

class QPushButton;
class QToolButton;
class QStatusBar;
class QWidget;

class TEditAlbum : public TAlbum {
    Q_OBJECT
public:
    TEditAlbum(QScrollArea* host, int mode);
    ~TEditAlbum() override;

    // Prepares the work folder and loads the album: 0, or -1011 when the work folder cannot be
    // made (the grid stays empty and a commit leaves the stage alone).
    int SetAlbumData(int recordId, int kind, QWidget* owner) override;
    void OpenClip(QObject* sender) override;

    // Inserts files in front of the selected clip (the empty clip after the last item appends).
    int AddFiles(const QStringList& files);
    // Removes the selected item; returns the new Count.
    int DeleteSelectedClip();
    int GetClipItem(int index, AlbumItem& out) const;
    void ShowEmptyClip();
    int GetSelected() const { return Selected; }
    void SetSelected(int index) { Selected = index; }
    std::string GetClipPath(int index) const;
    std::string GetClipThumbName(int index) const;
    // Selects a clip as a click on it does.
    void SelectClip(int index);
    // A drop of clip `from` on clip `to`.
    void DropClip(int from, int to);
    bool WorkReady() const { return WorkReady_; }
    // After a new frame was chosen: the clip shows that thumbnail (in its current bounds).
    void SetChosenThumbnail(int index, const std::string& thumbName);

    // The frame chooser for a movie being added: no Cancel; true when a thumbnail was written.
    bool ChooseMovieThumbnail(const std::string& movie, const std::string& thumbPath);

    bool DblClickFlag = false;
    QPushButton* AddButton = nullptr;
    QPushButton* DelButton = nullptr;
    QPushButton* MovieButton = nullptr;
    std::string WorkDir;
    std::string DelFileListPath;

protected:
    void ClipMouseDown(QObject* sender, Qt::MouseButton button) override;
    void ClipClick(QObject* sender) override;
    void ClipDragDrop(QObject* target, QObject* source) override;

private:
    void SetSelectedLook(int index, bool selected);
    QImage WorkThumbnail(const std::string& name) const;
    bool WorkReady_ = false;
};

class TAlbEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TAlbEditForm(QWidget* owner);
    ~TAlbEditForm() override;

    TEditAlbum* Grid() const { return Grid_; }

    // Commits the edit: writes "quen.alb" into the work folder and puts the work folder in the
    // stage's place. 0, or -2009 when the album could not be written (the stage is kept).
    int UpdateDir(int recordId);
    bool DeleteWorkDir();
    int WriteAlbumFile(int recordId);

    void AddButtonClick();
    void DelButtonClick();
    void MovieButtonClick();
    void HelpButtonClick();
    void FormShow();
    void FormActivate();

    QWidget* ToolPanel = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* DelButton = nullptr;
    QPushButton* MovieButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QToolButton* HelpButton = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QStatusBar* sbStatus = nullptr;
    std::string LastFolder;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString Message(int id) const;
    void Warn(const QString& text);
    void ShowCount();
    QStringList ChooseFiles();

    TEditAlbum* Grid_ = nullptr;
};

// The album button's run of the editor on a stage folder (without trailing '/'): kind 0 dive,
// 1 trip. Returns the dialog's result.
int RunAlbumEditor(QWidget* owner, const std::string& stageFolder, int kind);

// The open dialog's filter from the design's "description|patterns|..." texts.
QString QtFileFilter(const QStringList& windowsFilters);
