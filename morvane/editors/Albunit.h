#pragma once
// TAlbum: the album of one dive or trip as a grid of up to 50 clips on a scroll area that its
// user owns. Each clip is a bevelled panel with the item's picture (or the movie's thumbnail)
// fitted into 144 x 108 and its comment below. A double click opens the item: a picture in the
// picture viewer, a movie in the desktop's player. TAlbum makes and frees the clips' controls
// on the host it is given; the album editor's grid (TEditAlbum) derives from it.
#include "morvane/formats/AlbumFile.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;

// Clip geometry and the clip walk of the grid.
namespace albumgrid {
constexpr int PanelWidth = 161;
constexpr int PanelHeight = 144;
constexpr int ImageLeft = 8, ImageTop = 8, ImageWidth = 144, ImageHeight = 108;
constexpr int CommentTop = 118;
constexpr int Margin = 4;
constexpr int RowStep = 146;    // panel height and a gap of 2
constexpr int ColumnStep = 163; // panel width and a gap of 2

// Where clip `index` stands for a host of that client height: R = (height - 4) / 146 rows per
// column; a host too low for one row puts one clip in each column.
QPoint ClipPosition(int index, int clientHeight);
// The bounds of a width x height picture fitted into the clip's picture box.
QRect FitRect(int width, int height);
// The kind of a file by its extension (with the dot): 1 picture, 2 movie, -35 anything else.
int FileKindOfExtension(const std::string& extension);
// The same for a path (its text from the last dot on).
int FileKindOfPath(const std::string& path);
// The picture shown for an item whose file or thumbnail is missing (144 x 108).
QImage Placeholder();
// Reads a picture for showing (bounded in size); null when it cannot be read.
QImage LoadPicture(const std::string& path);
} // namespace albumgrid

// One clip: its controls and what it shows.
struct _tagTAlbumClip {
    int Kind = 0;
    QFrame* Panel = nullptr;
    QLabel* Image = nullptr;
    QLineEdit* CommentEdit = nullptr;
    QWidget* Overlay = nullptr;
    std::string FilePath;
    std::string ThumbName;
    int ImportFlag = 0;
    int DeleteFlag = 0;
    QImage Picture; // the loaded picture (null: none)
};

class TAlbum : public QObject {
    Q_OBJECT
public:
    TAlbum(QScrollArea* host, int mode);
    ~TAlbum() override;

    int Clear();
    int SetMode(int mode);
    bool ShowClip(int index);
    // 0, or -11 when the folder does not exist.
    int SetAlbumDir(const std::string& folder);
    std::string GetAlbumDir() const { return AlbumDir; }
    // Loads the album of AlbumDir: 0, or the negative `Count` of the file.
    virtual int SetAlbumData(int recordId, int kind, QWidget* owner);
    // Opens the item of the clip a control belongs to.
    virtual void OpenClip(QObject* sender);
    bool ArrangeClips(QScrollArea* host);
    // Fills one clip: 0, -11 (picture missing), -52 (index outside 0 .. 49), -70 (movie or
    // other file without its thumbnail or file).
    int SetClip(int index, const AlbumItem& item, const std::string& path);
    void FitImage(int index);
    int IndexOfControl(QObject* sender) const;
    static int GetFileKind(const std::string& extension) { return albumgrid::FileKindOfExtension(extension); }
    // Writes a JPEG thumbnail of a picture of any type ReadPicture decodes, told by its content,
    // fitted into the box; a failure shows message 544 (unless `quiet`) and gives false.
    static bool MakeThumbnail(const std::string& source, const std::string& target, int boxWidth, int boxHeight,
                              QWidget* owner = nullptr, bool quiet = false);
    void MoveClipBackward(int from, int to);
    void MoveClipForward(int from, int to);
    int GetCount() const { return Count; }

    const _tagTAlbumClip& Clip(int index) const { return Clips[static_cast<size_t>(index)]; }
    int GetMode() const { return Mode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Mouse on a clip's overlay or comment box; the album editor's grid acts on them.
    virtual void ClipMouseDown(QObject* sender, Qt::MouseButton button);
    virtual void ClipClick(QObject* sender);
    virtual void ClipDragDrop(QObject* target, QObject* source);
    // Lets the pressed clip be dragged once the mouse has moved 3 pixels.
    void BeginDrag(QObject* sender);
    // Shows a picture in a clip (placeholder for a null one) and fits it.
    void ShowPicture(int index, const QImage& picture);
    // Moves one clip's content to another clip.
    void CopyClipContent(const _tagTAlbumClip& from, _tagTAlbumClip& to);
    void EmptyClip(int index);
    // Opens the item of a clip without the editor's double-click bookkeeping.
    void OpenClipAt(int index);

    int Kind = 0;
    QWidget* Owner = nullptr;
    int Count = 0;
    int Mode = 0;
    int Selected = -1;
    int RecordId = 0;
    std::array<_tagTAlbumClip, album::MaxItems> Clips;
    QScrollArea* Host = nullptr;
    std::string AlbumDir;

private:
    QWidget* Canvas = nullptr; // the host's content widget that holds the panels
    QPoint PressPos;
    int DragFrom = -1;
    bool Dragging = false;
};
