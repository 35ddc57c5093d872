/*
 * Builds the album grid: the constructor makes one fixed set of controls per possible item on the
 * host's canvas, and these controls are only refilled later, never recreated. A caller sets the
 * folder with SetAlbumDir, then SetAlbumData reads the album file and fills the clips in order
 * through SetClip, which picks a thumbnail or the item's own file to show. ArrangeClips places the
 * panels in columns and sizes the canvas to the shown ones. The event filter turns mouse events on
 * a clip's overlay and comment box into the virtual hooks and into opening the item. The move
 * functions reorder content among the fixed controls.
 */
#include "morvane/editors/Albunit.h"

#include "morvane/editors/MovieEditUnit.h"
#include "morvane/editors/PicDispUnit.h"
#include "morvane/formats/AlbumImage.h"
#include "morvane/formats/AlbumThumb.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Shell.h"

#include "common/Localestring.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace albumgrid {

// Clips run down a column first, then on to the next column.
QPoint ClipPosition(int index, int clientHeight) {
    // For a client height of 300, rows = 296 / 146 = 2, so clip 5 stands in column 2, row 1, at
    // (330, 150).
    int rows = (clientHeight - Margin) / RowStep;
    // A host lower than 150 pixels gives no full row, so every clip gets its own column along the
    // top.
    if (rows <= 0) return QPoint(Margin + index * ColumnStep, Margin);
    return QPoint(Margin + (index / rows) * ColumnStep, Margin + (index % rows) * RowStep);
}

// A 288 x 108 picture gives sx = 2, sy = 1 and s = 2, so it is drawn 144 x 54 at left 8, top 8 +
// 27 = 35.
QRect FitRect(int width, int height) {
    // A null picture has size 0 x 0, so it takes the whole picture box.
    if (width <= 0 || height <= 0) return QRect(ImageLeft, ImageTop, ImageWidth, ImageHeight);
    float sx = static_cast<float>(width) / ImageWidth;
    float sy = static_cast<float>(height) / ImageHeight;
    // Dividing by the larger ratio keeps the aspect and fits both sides; a ratio below 1 enlarges,
    // so a 72 x 54 picture is drawn 144 x 108.
    float s = sx > sy ? sx : sy;
    int w = static_cast<int>(static_cast<float>(width) / s);
    int h = static_cast<int>(static_cast<float>(height) / s);
    int left = ImageLeft, top = ImageTop;
    // Only the side with the spare room is centred; with equal ratios both offsets stay 0.
    if (sx <= sy) left = ImageLeft + ((ImageWidth - w) >> 1);
    if (sx >= sy) top = ImageTop + ((ImageHeight - h) >> 1);
    return QRect(left, top, w, h);
}

// The extension is compared in lower case, so ".JPG" is a picture; an empty extension gives -35.
int FileKindOfExtension(const std::string& extension) {
    QString ext = QString::fromStdString(extension).toLower();
    if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg") return 1;
    if (ext == ".avi" || ext == ".mpg" || ext == ".mpeg") return 2;
    return -35;
}

int FileKindOfPath(const std::string& path) {
    // Only the file name is searched for its last dot, so a dot in a folder name never counts as
    // an extension.
    std::string name = fs::path(path).filename().string();
    auto dot = name.rfind('.');
    return FileKindOfExtension(dot == std::string::npos ? std::string() : name.substr(dot));
}

QImage Placeholder() {
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200));
    QPainter p(&image);
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.drawRect(1, 1, ImageWidth - 3, ImageHeight - 3);
    // A picture frame with a slash through it: "no picture here".
    p.drawRect(52, 34, 40, 40);
    p.setPen(QPen(QColor(160, 0, 0), 3));
    p.drawLine(48, 78, 96, 30);
    return image;
}

QImage LoadPicture(const std::string& path) { return album::ReadPicture(path); }

} // namespace albumgrid

using namespace albumgrid;

namespace {

// Album members are fixed-size char arrays that may fill their whole size with no terminator;
// strnlen keeps the read inside the array.
std::string memberText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// An empty path, a folder or a path that cannot be checked counts as missing; the error_code
// overload never throws.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

} // namespace

TAlbum::TAlbum(QScrollArea* host, int mode) : Host(host) {
    // The host's own visibility, not whether its window is on screen yet: an editor builds the
    // grid before its dialog is shown, and the grid must show with the dialog.
    const bool wasHidden = host->isHidden();
    host->hide();
    Canvas = host->widget();
    if (!Canvas) {
        // A host without content gets its own canvas; it is not resizable, so the size
        // ArrangeClips gives it sets the scroll range.
        host->setWidgetResizable(false);
        host->setWidget(new QWidget);
        Canvas = host->widget();
    }
    // Controls are made for all album::MaxItems slots up front.
    for (int k = 0; k < album::MaxItems; ++k) {
        _tagTAlbumClip& c = Clips[static_cast<size_t>(k)];
        c.Panel = new QFrame(Canvas);
        c.Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        c.Panel->setLineWidth(1);
        c.Panel->setAutoFillBackground(true);
        c.Panel->resize(PanelWidth, PanelHeight);
        c.Image = new QLabel(c.Panel);
        c.Image->setScaledContents(true);
        c.Image->setGeometry(ImageLeft, ImageTop, ImageWidth, ImageHeight);
        // The overlay lies over the picture and takes the mouse; the comment box stays above it.
        c.Overlay = new QWidget(c.Panel);
        c.Overlay->setGeometry(0, 0, PanelWidth, PanelHeight);
        // With tracking off, moves reach the overlay only while a button is held, which is all the
        // drag test needs.
        c.Overlay->setMouseTracking(false);
        // The overlay and the comment box report to eventFilter; the panel and the picture label
        // do not.
        c.Overlay->installEventFilter(this);
        c.CommentEdit = new QLineEdit(c.Panel);
        c.CommentEdit->setGeometry(ImageLeft, CommentTop, ImageWidth, 20);
        // The comment is shown, not edited, here; click focus still lets the user select its text.
        c.CommentEdit->setReadOnly(true);
        c.CommentEdit->setFocusPolicy(Qt::ClickFocus);
        c.CommentEdit->setMaxLength(AlbumCommentBytes);
        QPalette pal = c.CommentEdit->palette();
        pal.setColor(QPalette::Text, Qt::black);
        c.CommentEdit->setPalette(pal);
        c.CommentEdit->installEventFilter(this);
        // While the host is hidden its viewport has no final height, so the maximum viewport size
        // stands in; ArrangeClips places the panels again after a load.
        c.Panel->move(ClipPosition(k, host->maximumViewportSize().height()));
    }
    Mode = mode;
    // Clear hides every panel and sets Count to 0, so a new grid shows nothing until an album is
    // loaded.
    Clear();
    Selected = -1;
    if (!wasHidden) host->show();
}

TAlbum::~TAlbum() {
    // Deleting a panel also frees its label, overlay and comment box, its Qt children; the canvas
    // stays with the host.
    for (_tagTAlbumClip& c : Clips) delete c.Panel;
}

// Clear resets every slot, not just the first Count, and always returns 0.
int TAlbum::Clear() {
    for (int k = 0; k < album::MaxItems; ++k) {
        EmptyClip(k);
        _tagTAlbumClip& c = Clips[static_cast<size_t>(k)];
        c.Kind = 0;
        c.Panel->setBackgroundRole(QPalette::Button);
        c.Panel->hide();
    }
    Count = 0;
    return 0;
}

// Resets one slot's content and picture bounds; Kind and visibility are left to the caller.
void TAlbum::EmptyClip(int index) {
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    c.Overlay->setToolTip(QString());
    c.CommentEdit->clear();
    c.Picture = QImage();
    c.Image->clear();
    c.Image->setGeometry(ImageLeft, ImageTop, ImageWidth, ImageHeight);
    c.FilePath.clear();
    c.ThumbName.clear();
    c.ImportFlag = c.DeleteFlag = 0;
}

int TAlbum::SetMode(int mode) {
    Mode = mode;
    // Only the filled slots are shown or hidden again; the slots after Count stay hidden.
    for (int i = 0; i < Count; ++i) ShowClip(i);
    return 0;
}

bool TAlbum::ShowClip(int index) {
    if (index < 0 || index >= album::MaxItems) return false;
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    // Panels show only in mode 2; every other mode hides them.
    bool visible = Mode == 2;
    c.Panel->setVisible(visible);
    c.Image->setVisible(visible);
    c.CommentEdit->setVisible(visible);
    c.Overlay->setVisible(visible);
    return true;
}

int TAlbum::SetAlbumDir(const std::string& folder) {
    std::error_code ec;
    // On failure AlbumDir keeps its previous value.
    if (folder.empty() || !fs::is_directory(folder, ec)) return -11;
    AlbumDir = folder;
    return 0;
}

// Kind and RecordId are stored before reading because SetClip uses them to find thumbnails.
int TAlbum::SetAlbumData(int recordId, int kind, QWidget* owner) {
    Kind = kind;
    Owner = owner;
    RecordId = recordId;
    std::vector<album::AlbumEntry> entries;
    int count = album::ReadAlbum(album::AlbumFilePath(AlbumDir), entries);
    // A failed read returns the file's negative Count and leaves the clips as they were.
    if (count < 0) return count;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Count is not reset here: each SetClip that passes its index check adds one, even for a
    // missing file. Entries past MaxItems give -52 and are not counted.
    for (size_t i = 0; i < entries.size(); ++i) SetClip(static_cast<int>(i), entries[i].Item, entries[i].Path);
    ArrangeClips(Host);
    QApplication::restoreOverrideCursor();
    return 0;
}

int TAlbum::SetClip(int index, const AlbumItem& item, const std::string& path) {
    if (index < 0 || index >= album::MaxItems) return -52;
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    c.Kind = item.Kind;
    // The comment is decoded as UTF-8 from the fixed member, bounded by its size.
    c.CommentEdit->setText(QString::fromUtf8(memberText(item.Comment, sizeof item.Comment)));
    c.CommentEdit->setVisible(true);
    c.Overlay->setToolTip(QString::fromStdString(path));
    c.FilePath = path;
    c.ThumbName = memberText(item.ImageIndex, sizeof item.ImageIndex);
    c.ImportFlag = item.ImportFlag;
    c.DeleteFlag = item.DeleteFlag;
    c.Panel->setVisible(true);
    c.Image->setVisible(true);
    ShowClip(index);

    std::string thumbPath;
    std::string thumbFolder;
    // A thumbnail is looked for only when the item names one, the kind is 0 or 1 and the thumbnail
    // folder can be found.
    if (!c.ThumbName.empty() && (Kind == 0 || Kind == 1) && album::ThumbnailFolder(RecordId, Kind, thumbFolder))
        thumbPath = album::ThumbnailPath(sys::resolveNoCase(thumbFolder), item);

    // A picture that cannot be decoded shows the placeholder; the other clips load on. An item
    // shown from its own file (no thumbnail) is a picture whatever its name, a PNG say.
    const int fileKind = FileKindOfPath(path);
    // "x.jpg" takes this branch; an unknown extension does so only for an item shown from its own
    // file with no thumbnail named. Movies always go to the thumbnail branch.
    if (fileKind == 1 || (fileKind != 2 && c.Kind == album::KindOwnFile && c.ThumbName.empty())) {
        if (!fileExists(path)) {
            ShowPicture(index, QImage());
            ++Count;
            // A missing file still takes a slot and a place in Count, showing the placeholder.
            return -11;
        }
        QImage picture;
        if (thumbPath.empty()) {
            picture = LoadPicture(path);
        } else if (!fileExists(thumbPath)) {
            // A missing thumbnail is made on demand; a failure shows message 544 and falls back to
            // the full picture.
            if (MakeThumbnail(path, thumbPath, album::ThumbBox, album::ThumbBox, Owner)) picture = LoadPicture(thumbPath);
            if (picture.isNull()) picture = LoadPicture(path);
        } else {
            picture = LoadPicture(thumbPath);
        }
        ShowPicture(index, picture);
    } else {
        // A movie or other file needs both its thumbnail and its own file; otherwise it shows the
        // placeholder and returns -70.
        if (thumbPath.empty() || !fileExists(thumbPath) || !fileExists(path)) {
            ShowPicture(index, QImage());
            ++Count;
            return -70;
        }
        ShowPicture(index, LoadPicture(thumbPath));
    }
    ++Count;
    return 0;
}

void TAlbum::ShowPicture(int index, const QImage& picture) {
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    // The placeholder is exactly 144 x 108, so FitRect gives it the whole picture box.
    c.Picture = picture.isNull() ? Placeholder() : picture;
    c.Image->setPixmap(QPixmap::fromImage(c.Picture));
    FitImage(index);
}

void TAlbum::FitImage(int index) {
    if (index < 0 || index >= album::MaxItems) return;
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    // The label's own hidden flag is kept and restored, so fitting never shows a clip that was
    // hidden.
    bool visible = !c.Image->isHidden();
    c.Image->hide();
    c.Image->setGeometry(FitRect(c.Picture.width(), c.Picture.height()));
    c.Image->setVisible(visible);
}

bool TAlbum::ArrangeClips(QScrollArea* host) {
    if (!host) return true;
    // Before the dialog is on screen the viewport height is not final, so the maximum viewport
    // size is used instead.
    int clientHeight = host->isVisible() ? host->viewport()->height() : host->maximumViewportSize().height();
    QRect used;
    for (int k = 0; k < album::MaxItems; ++k) {
        QFrame* panel = Clips[static_cast<size_t>(k)].Panel;
        // Hidden panels are placed too, so a clip shown later is already in its slot.
        panel->move(ClipPosition(k, clientHeight));
        if (!panel->isHidden()) used |= panel->geometry();
    }
    // The content covers the shown panels, so the scroll range follows them.
    Canvas->resize(used.isValid() ? used.right() + 1 + Margin : 0, used.isValid() ? used.bottom() + 1 + Margin : 0);
    return true;
}

// Returns the slot whose panel, label, comment box or overlay is the sender; anything else gives
// -11.
int TAlbum::IndexOfControl(QObject* sender) const {
    if (!sender) return -11;
    for (int k = 0; k < album::MaxItems; ++k) {
        const _tagTAlbumClip& c = Clips[static_cast<size_t>(k)];
        if (sender == c.Panel || sender == c.Image || sender == c.CommentEdit || sender == c.Overlay) return k;
    }
    return -11;
}

bool TAlbum::MakeThumbnail(const std::string& source, const std::string& target, int boxWidth, int boxHeight,
                           QWidget* owner, bool quiet) {
    // The picture's kind comes from its content, as the import's and the pages' do: a PNG saved
    // under a JPEG's name is a picture like any other.
    std::string error;
    const bool ok = album::MakePictureThumbnail(source, target, boxWidth, boxHeight, error);
    if (!ok && !quiet) {
        // "%s" in message 544 is replaced by the source path; message 361 is the title.
        QString text = LocaleText(544);
        text.replace(QStringLiteral("%s"), QString::fromStdString(source));
        msgbox::show(text, LocaleText(361), msgbox::MB_OK | msgbox::MB_ICONERROR, owner);
    }
    return ok;
}

void TAlbum::OpenClip(QObject* sender) { OpenClipAt(IndexOfControl(sender)); }

void TAlbum::OpenClipAt(int index) {
    if (index < 0 || index >= album::MaxItems) return;
    const _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    // Nothing happens for an empty slot or a file that is gone.
    if (!fileExists(c.FilePath)) return;
    // The extension alone decides: anything not a movie, a PNG say, goes to the picture viewer.
    if (FileKindOfPath(c.FilePath) == 2) {
        // The desktop's player for the movie's type. Where the desktop has none, the user is
        // told rather than left with a double click that does nothing.
        if (!shell::openWithAssociatedProgram(QString::fromStdString(c.FilePath)))
            msgbox::show(TMovieEditForm::StatusText(TMovieEditForm::StatusNoPlayer) + QStringLiteral("\r\n") +
                             QString::fromStdString(c.FilePath),
                         LocaleText(242), msgbox::MB_OK | msgbox::MB_ICONWARNING, Owner);
        return;
    }
    TPicDispForm viewer(Owner);
    // A window without a title would carry the platform's name for the process, a name no other
    // window shows: a picture without a comment is titled with the program's title.
    const QString comment = c.CommentEdit->text();
    viewer.setWindowTitle(comment.isEmpty() ? MorvaneApplication::title() : comment);
    if (!viewer.LoadPicture(c.FilePath)) {
        MorvaneApplication::showException(QStringLiteral("The picture cannot be read: %1")
                                              .arg(QString::fromStdString(c.FilePath)));
        return;
    }
    // The viewer runs modally and is destroyed on return.
    dialogs::exec(viewer);
}

// Only content moves; the panel's visibility and background stay with the slot.
void TAlbum::CopyClipContent(const _tagTAlbumClip& from, _tagTAlbumClip& to) {
    to.FilePath = from.FilePath;
    to.ThumbName = from.ThumbName;
    to.Picture = from.Picture;
    if (to.Picture.isNull())
        to.Image->clear();
    else
        to.Image->setPixmap(QPixmap::fromImage(to.Picture));
    to.Image->setGeometry(from.Image->geometry());
    to.Kind = from.Kind;
    to.CommentEdit->setText(from.CommentEdit->text());
    to.Overlay->setToolTip(from.Overlay->toolTip());
    to.ImportFlag = from.ImportFlag;
    to.DeleteFlag = from.DeleteFlag;
}

namespace {
// A detached copy of one clip's content (no controls of its own but a picture box's bounds).
struct SavedClip {
    // A detached copy is needed because shifting the others overwrites the moved clip's controls
    // before its content is put back.
    std::string FilePath, ThumbName;
    QImage Picture;
    QRect Bounds;
    int Kind, ImportFlag, DeleteFlag;
    QString Comment, Hint;
};
SavedClip save(const _tagTAlbumClip& c) {
    return SavedClip{c.FilePath, c.ThumbName, c.Picture, c.Image->geometry(), c.Kind, c.ImportFlag,
                     c.DeleteFlag, c.CommentEdit->text(), c.Overlay->toolTip()};
}
void restore(const SavedClip& s, _tagTAlbumClip& c) {
    c.FilePath = s.FilePath;
    c.ThumbName = s.ThumbName;
    c.Picture = s.Picture;
    if (s.Picture.isNull())
        c.Image->clear();
    else
        c.Image->setPixmap(QPixmap::fromImage(s.Picture));
    c.Image->setGeometry(s.Bounds);
    c.Kind = s.Kind;
    c.ImportFlag = s.ImportFlag;
    c.DeleteFlag = s.DeleteFlag;
    c.CommentEdit->setText(s.Comment);
    c.Overlay->setToolTip(s.Hint);
}
} // namespace

// From 4 to 1: clip 3 goes to 4, 2 to 3, 1 to 2, then the saved clip 4 lands in 1; to must lie
// below from.
void TAlbum::MoveClipBackward(int from, int to) {
    if (from < 0 || from >= album::MaxItems || to < 0 || to >= from) return;
    SavedClip moved = save(Clips[static_cast<size_t>(from)]);
    for (int i = from; i > to; --i) CopyClipContent(Clips[static_cast<size_t>(i - 1)], Clips[static_cast<size_t>(i)]);
    restore(moved, Clips[static_cast<size_t>(to)]);
}

// From 1 to 4: clips 2, 3 and 4 move down one slot and the saved clip 1 lands in 4; to must lie
// above from.
void TAlbum::MoveClipForward(int from, int to) {
    if (from < 0 || to >= album::MaxItems || to <= from) return;
    SavedClip moved = save(Clips[static_cast<size_t>(from)]);
    for (int i = from; i < to; ++i) CopyClipContent(Clips[static_cast<size_t>(i + 1)], Clips[static_cast<size_t>(i)]);
    restore(moved, Clips[static_cast<size_t>(to)]);
}

// These hooks do nothing here; the album editor's grid overrides them.
void TAlbum::ClipMouseDown(QObject*, Qt::MouseButton) {}
void TAlbum::ClipClick(QObject*) {}
void TAlbum::ClipDragDrop(QObject*, QObject*) {}

// A press resets DragFrom before calling ClipMouseDown, so dragging only starts when an override
// calls this from there.
void TAlbum::BeginDrag(QObject* sender) {
    DragFrom = IndexOfControl(sender);
    Dragging = false;
}

bool TAlbum::eventFilter(QObject* watched, QEvent* event) {
    int index = IndexOfControl(watched);
    // Events of controls outside the clips go to the default handling.
    if (index < 0) return QObject::eventFilter(watched, event);
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    if (watched == c.CommentEdit) {
        // The press is not consumed, so the comment box still takes focus and selection.
        if (event->type() == QEvent::MouseButtonPress) ClipClick(watched);
        if (event->type() == QEvent::MouseButtonDblClick) {
            OpenClipAt(index);
            return true;
        }
        return false;
    }
    // The panel and the label never install this filter; this only passes on what reaches it.
    if (watched != c.Overlay) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // The press point is kept in global coordinates to measure how far the mouse has moved.
        PressPos = me->globalPosition().toPoint();
        DragFrom = -1;
        Dragging = false;
        ClipMouseDown(watched, me->button());
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Qt delivers moves to the overlay that got the press, so c is the dragged clip; 3 pixels
        // of Manhattan distance start the drag.
        if (DragFrom >= 0 && !Dragging && (me->buttons() & Qt::LeftButton) &&
            (me->globalPosition().toPoint() - PressPos).manhattanLength() >= 3) {
            Dragging = true;
            c.Overlay->setCursor(Qt::DragMoveCursor);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (Dragging) {
            Dragging = false;
            c.Overlay->unsetCursor();
            int from = DragFrom;
            DragFrom = -1;
            // The drop target is the widget under the release point, not the overlay receiving the
            // event.
            QWidget* under = QApplication::widgetAt(me->globalPosition().toPoint());
            int target = under ? IndexOfControl(under) : -11;
            // A widget that is not one of a clip's controls is tried through its parent before the
            // drop is dropped.
            if (target < 0 && under) target = IndexOfControl(under->parent());
            if (target >= 0 && from >= 0)
                ClipDragDrop(Clips[static_cast<size_t>(target)].Overlay, Clips[static_cast<size_t>(from)].Overlay);
            return true;
        }
        DragFrom = -1;
        // A release is a click only for the left button and only inside the overlay it was pressed
        // on.
        if (me->button() == Qt::LeftButton && c.Overlay->rect().contains(me->position().toPoint())) ClipClick(watched);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        DragFrom = -1;
        Dragging = false;
        OpenClip(watched);
        // A double click ends in a second press, as on Windows, which the editor's grid uses
        // to tell it from the start of a drag.
        ClipMouseDown(watched, me->button());
        return true;
    }
    default:
        return false;
    }
}
