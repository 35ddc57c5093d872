/*
 * Implements the album editor. TEditAlbum extends the album grid with editable comments,
 * selection, drag reordering and adding or deleting clips, all working on a copy of the record's
 * thumbnails in a work folder. TAlbEditForm hosts that grid with its buttons and, on OK, writes
 * the album into the work folder and swaps a full copy in for the stage folder. RunAlbumEditor
 * fixes the order: set the stage, prepare the work folder, run the dialog, update on OK, then
 * delete the work folder in every case.
 */
#include "morvane/editors/AlbEditUnit.h"

#include "morvane/core/Managedirunit.h"
#include "morvane/editors/MovieEditUnit.h"
#include "morvane/formats/AlbumThumb.h"
#include "morvane/formats/DelFileList.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/FormSize.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"

#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Returned by SetAlbumData when the work folder cannot be made.
constexpr int ErrWorkFolder = -1011;

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Two paths name one file: the same file on disk, or the same path once resolved.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // equivalent needs both files to exist; when it fails the paths are compared after
    // weakly_canonical, which resolves only the existing part.
    if (fs::equivalent(a, b, ec)) return true;
    fs::path ca = fs::weakly_canonical(a, ec);
    fs::path cb = fs::weakly_canonical(b, ec);
    // An empty canonical form never matches, so two paths that both fail to resolve are not taken
    // as one file.
    return !ca.empty() && ca == cb;
}

std::string workFolder() {
    if (_QuenCommonData && !_QuenCommonData->WorkFolder.empty()) return _QuenCommonData->WorkFolder;
    // Without a common-data work folder, "Work" under the program folder is used.
    return sys::programDir() + "/Work";
}

} // namespace

// ---- TEditAlbum ----

TEditAlbum::TEditAlbum(QScrollArea* host, int mode) : TAlbum(host, mode) {
    for (_tagTAlbumClip& c : Clips) {
        // The base album's comments are read-only; here each one becomes editable.
        c.CommentEdit->setReadOnly(false);
        // A comment is stored in 20 code-page bytes.
        codepage::LimitTyping(c.CommentEdit, AlbumCommentBytes);
    }
}

TEditAlbum::~TEditAlbum() {
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

int TEditAlbum::SetAlbumData(int recordId, int kind, QWidget* owner) {
    char name[32];
    // The name carries the id zero-padded to four places: id 7 gives "qnnx0007", and the -1 of
    // RunAlbumEditor gives "qnnx-001".
    std::snprintf(name, sizeof name, "qnnx%04d", recordId);
    WorkDir = workFolder() + "/" + name;
    // WorkReady stays false until the work folder holds its copy, so UpdateDir never replaces the
    // stage from a half-made folder.
    WorkReady_ = false;
    // A work folder left by an earlier run would carry its stale files into the stage.
    std::error_code ec;
    if (fs::exists(WorkDir, ec)) DeleteDirectory(WorkDir, false);
    if (!sys::ensureDir(WorkDir)) return ErrWorkFolder;
    DelFileListPath = WorkDir + "/" + album::DelFileListName;
    std::string recordFolder;
    // Kind 0 means a dive album, anything else a trip album; the record's thumbnail folder, found
    // regardless of case, is copied in when it exists.
    if (album::ThumbnailFolder(recordId, kind == 0 ? album::DiveAlbum : album::TripAlbum, recordFolder)) {
        std::string found = sys::resolveNoCase(recordFolder);
        if (fs::is_directory(found, ec)) CopyDirectory(WorkDir, found);
    }
    WorkReady_ = true;
    // The base loads the album only after the work folder is ready.
    TAlbum::SetAlbumData(recordId, kind, owner);
    return 0;
}

void TEditAlbum::OpenClip(QObject* sender) {
    // A double click also delivers a mouse press; the flag makes the next ClipMouseDown skip the
    // drag.
    DblClickFlag = true;
    TAlbum::OpenClip(sender);
}

void TEditAlbum::ClipMouseDown(QObject* sender, Qt::MouseButton button) {
    if (DblClickFlag) {
        DblClickFlag = false;
        return;
    }
    int index = IndexOfControl(sender);
    // Only a left press on a clip that has a file starts a drag.
    if (button == Qt::LeftButton && index >= 0 && !Clips[static_cast<size_t>(index)].FilePath.empty())
        BeginDrag(sender);
}

void TEditAlbum::SetSelectedLook(int index, bool selected) {
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    c.Panel->setFrameShadow(selected ? QFrame::Sunken : QFrame::Raised);
    c.Panel->setLineWidth(selected ? 3 : 1);
    // A deselected clip's comment is disabled here; a selected clip's comment state is set by
    // ClipClick.
    if (!selected) {
        c.CommentEdit->setEnabled(false);
        c.CommentEdit->setBackgroundRole(QPalette::Button);
    }
}

void TEditAlbum::ClipClick(QObject* sender) {
    int index = IndexOfControl(sender);
    if (index < 0) return;
    if (index != Selected) {
        SetSelectedLook(index, true);
        // Selected may be -1 or past the grid; only a valid one is drawn unselected.
        if (Selected >= 0 && Selected < album::MaxItems) SetSelectedLook(Selected, false);
    }
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    // Add stays possible while the grid has room; Delete and the comment need a picture, and the
    // movie button needs a clip of file kind 2.
    if (AddButton) AddButton->setEnabled(Count < album::MaxItems);
    bool filled = !c.Picture.isNull();
    if (DelButton) DelButton->setEnabled(filled);
    c.CommentEdit->setEnabled(filled);
    c.CommentEdit->setBackgroundRole(filled ? QPalette::Base : QPalette::Button);
    if (MovieButton) MovieButton->setEnabled(albumgrid::FileKindOfPath(c.FilePath) == 2);
    if (filled) c.CommentEdit->setFocus();
    Selected = index;
}

void TEditAlbum::SelectClip(int index) {
    if (index >= 0 && index < album::MaxItems) ClipClick(Clips[static_cast<size_t>(index)].Overlay);
}

void TEditAlbum::ClipDragDrop(QObject* target, QObject* source) {
    int to = IndexOfControl(target), from = IndexOfControl(source);
    // Only a move between two different filled clips is carried out.
    if (to < 0 || from < 0 || to >= Count || from >= Count || to == from) return;
    // The direction decides which way the clips in between shift.
    if (from < to)
        MoveClipForward(from, to);
    else
        MoveClipBackward(from, to);
    // The moved clip's new place becomes the selection.
    ClipClick(target);
}

void TEditAlbum::DropClip(int from, int to) {
    if (from < 0 || to < 0 || from >= album::MaxItems || to >= album::MaxItems) return;
    // Indexes are mapped to the clips' overlays, so a programmatic drop takes the same path as a
    // mouse drop.
    ClipDragDrop(Clips[static_cast<size_t>(to)].Overlay, Clips[static_cast<size_t>(from)].Overlay);
}

QImage TEditAlbum::WorkThumbnail(const std::string& name) const {
    // Only names in the album's thumbnail form are looked up, and only in the work folder,
    // regardless of case.
    if (name.empty() || !album::IsThumbName(name)) return QImage();
    auto found = sys::findNoCase(WorkDir, name);
    return found ? albumgrid::LoadPicture(*found) : QImage();
}

void TEditAlbum::ShowEmptyClip() {
    if (Count >= album::MaxItems) return;
    ShowClip(Count);
    // The slot after the last clip is shown only in mode 2.
    Clips[static_cast<size_t>(Count)].Panel->setVisible(Mode == 2);
    ArrangeClips(Host);
}

bool TEditAlbum::ChooseMovieThumbnail(const std::string& movie, const std::string& thumbPath) {
    // The chooser has no Cancel; the movie counts as added only when OK was given and the
    // thumbnail file exists.
    TMovieEditForm chooser(MovieButton);
    chooser.MoviePath = movie;
    chooser.ThumbPath = thumbPath;
    chooser.btnCancel->hide();
    return dialogs::exec(chooser) == dialogs::mrOk && fileExists(thumbPath);
}

int TEditAlbum::AddFiles(const QStringList& files) {
    const int n = static_cast<int>(files.size());
    const int a = Count;
    // The insertion point is the selection clamped to 0..Count, so with no selection the files go
    // in at the front.
    const int s = std::clamp(Selected, 0, a);
    // Nothing is added when the files would overflow the grid; AddButtonClick warns before it gets
    // here.
    if (n <= 0 || a + n > album::MaxItems) return 0;

    // Make room: the clips from the selection on move back by n, the highest first.
    if (a > 0) {
        // Going from the highest index down copies each clip before it is overwritten: with Count
        // 3, selection 1 and two files, slot 3 goes to 5, clip 2 to 4 and clip 1 to 3.
        for (int i = a; i >= s; --i) {
            int target = i + n;
            // A target past the grid can only come from the slot after the last clip, and it is
            // skipped.
            if (target >= album::MaxItems) continue;
            _tagTAlbumClip& to = Clips[static_cast<size_t>(target)];
            CopyClipContent(Clips[static_cast<size_t>(i)], to);
            to.Panel->setVisible(Mode == 2);
            ShowClip(target);
            // A thumbnail clip whose file is no longer in the work folder shows no picture.
            if (to.Kind == album::KindThumbnail && WorkThumbnail(to.ThumbName).isNull()) ShowPicture(target, QImage());
        }
    }
    // The freed slots are emptied and given kind 0 for the new files.
    for (int i = s; i < s + n; ++i) {
        EmptyClip(i);
        Clips[static_cast<size_t>(i)].Kind = 0;
    }
    Count = a + n;

    int added = 0;
    for (int j = 0; j < n; ++j) {
        // The slot follows the added count, not j, so a dropped movie's slot goes to the next
        // file.
        const int index = s + added;
        _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
        const std::string path = files[j].toStdString();
        c.FilePath = path;
        c.Kind = albumgrid::FileKindOfPath(path);
        // Each file gets the next thumbnail name in the work folder; an empty name leaves it
        // without a thumbnail path.
        std::string thumb = album::NextThumbName(WorkDir);
        std::string thumbPath = thumb.empty() ? std::string() : WorkDir + "/" + thumb;
        if (c.Kind == 2) {
            if (thumbPath.empty() || !ChooseMovieThumbnail(path, thumbPath)) {
                // No thumbnail: the movie is not added and the next file takes its place.
                EmptyClip(index);
                c.Kind = 0;
                // Count drops and the later clips move down one, and the freed last slot is
                // emptied, so the remaining files still fit.
                --Count;
                for (int k = index; k < Count; ++k)
                    CopyClipContent(Clips[static_cast<size_t>(k + 1)], Clips[static_cast<size_t>(k)]);
                EmptyClip(Count);
                Clips[static_cast<size_t>(Count)].Kind = 0;
                continue;
            }
            // The frame the chooser wrote to thumbPath is remade in place at the thumbnail box
            // size.
            MakeThumbnail(thumbPath, thumbPath, album::ThumbBox, album::ThumbBox, Owner);
            c.ThumbName = thumb;
        } else {
            c.Kind = album::KindThumbnail;
            // The thumbnail maker reads any picture by its content, whatever its name. A file
            // whose name is no picture's and that holds none either (anything typed into the file
            // dialog) gets no thumbnail, and that is no error to report.
            const bool quiet = albumgrid::FileKindOfPath(path) != 1;
            if (!thumbPath.empty() && MakeThumbnail(path, thumbPath, album::ThumbBox, album::ThumbBox, Owner, quiet)) {
                c.ThumbName = thumb;
            } else {
                // Without a thumbnail the clip shows the file itself and is kept as an own-file
                // clip.
                ShowPicture(index, albumgrid::LoadPicture(path));
                c.ThumbName.clear();
                c.Kind = album::KindOwnFile;
            }
        }
        c.CommentEdit->clear();
        c.Overlay->setToolTip(QString::fromStdString(path));
        c.ImportFlag = c.DeleteFlag = 0;
        c.Panel->setVisible(Mode == 2);
        ShowClip(index);
        ++added;
        // Events are processed between files, so the grid updates while a long list is added.
        pump::pumpMessages();
    }

    // Every clip with a thumbnail is drawn again, because the shifting copied contents between
    // slots.
    for (int i = 0; i < Count; ++i) {
        _tagTAlbumClip& c = Clips[static_cast<size_t>(i)];
        if (c.ThumbName.empty()) continue;
        c.Panel->setVisible(Mode == 2);
        if (c.Kind == album::KindThumbnail) ShowPicture(i, WorkThumbnail(c.ThumbName));
        FitImage(i);
    }
    if (Selected >= 0 && Selected < album::MaxItems) {
        Clips[static_cast<size_t>(Selected)].CommentEdit->setEnabled(true);
        Clips[static_cast<size_t>(Selected)].CommentEdit->setBackgroundRole(QPalette::Base);
    }
    ShowEmptyClip();
    // The first slot of the insertion becomes the selection.
    SelectClip(s);
    return 0;
}

int TEditAlbum::DeleteSelectedClip() {
    const int s = Selected;
    if (s < 0 || s >= Count) return Count;
    _tagTAlbumClip& victim = Clips[static_cast<size_t>(s)];
    // The thumbnail is removed from the work folder only when no other clip names it, compared
    // regardless of case.
    if (!victim.ThumbName.empty()) {
        bool shared = false;
        for (int i = 0; i < Count; ++i)
            if (i != s && sys::equalsNoCase(Clips[static_cast<size_t>(i)].ThumbName, victim.ThumbName)) shared = true;
        if (!shared) {
            // An imported clip's file is also listed in the delete list of the work folder.
            if (victim.ImportFlag) album::AddToDelFileList(DelFileListPath, victim.FilePath);
            if (album::IsThumbName(victim.ThumbName)) {
                if (auto found = sys::findNoCase(WorkDir, victim.ThumbName)) {
                    std::error_code ec;
                    fs::remove(*found, ec);
                }
            }
        }
    }
    // The clips after the deleted one move down by one.
    for (int i = s; i < Count - 1; ++i)
        CopyClipContent(Clips[static_cast<size_t>(i + 1)], Clips[static_cast<size_t>(i)]);
    // The vacated last clip and the slot after it are both emptied, given kind -1 and hidden; a
    // slot past the grid is skipped.
    for (int i : {Count - 1, Count}) {
        if (i >= album::MaxItems) continue;
        EmptyClip(i);
        Clips[static_cast<size_t>(i)].Kind = -1;
        Clips[static_cast<size_t>(i)].Panel->hide();
    }
    --Count;
    ShowEmptyClip();
    SelectClip(s);
    // Returns the count left; DelButtonClick disables Delete when it reaches zero.
    return Count;
}

int TEditAlbum::GetClipItem(int index, AlbumItem& out) const {
    // Returns -52 for an index outside the grid.
    if (index < 0 || index >= album::MaxItems) return -52;
    const _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    // The thumbnail name is cut to 259 characters.
    out = album::MakeAlbumItem(c.Kind, c.CommentEdit->text().toStdString(), c.ThumbName.substr(0, 259), c.ImportFlag,
                               c.DeleteFlag);
    return 0;
}

void TEditAlbum::SetChosenThumbnail(int index, const std::string& thumbName) {
    // Only filled clips take a chosen thumbnail; the name and kind are set even when the picture
    // cannot be loaded.
    if (index < 0 || index >= Count) return;
    _tagTAlbumClip& c = Clips[static_cast<size_t>(index)];
    c.ThumbName = thumbName;
    c.Kind = album::KindThumbnail;
    QImage picture = WorkThumbnail(thumbName);
    if (picture.isNull()) return;
    c.Picture = picture;
    c.Image->setPixmap(QPixmap::fromImage(picture));
}

std::string TEditAlbum::GetClipPath(int index) const {
    return index >= 0 && index < album::MaxItems ? Clips[static_cast<size_t>(index)].FilePath : std::string();
}

std::string TEditAlbum::GetClipThumbName(int index) const {
    return index >= 0 && index < album::MaxItems ? Clips[static_cast<size_t>(index)].ThumbName : std::string();
}

// ---- TAlbEditForm ----

QString QtFileFilter(const QStringList& windowsFilters) {
    // Turns Windows-style filters into Qt's form: "Pictures (*.jpg)|*.jpg;*.bmp" becomes "Pictures
    // (*.jpg *.bmp)", joined by ";;", and a trailing unpaired part is dropped.
    QStringList out;
    for (const QString& f : windowsFilters) {
        QStringList parts = f.split('|');
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            QString description = parts[i];
            int paren = description.indexOf('(');
            // The description's own pattern list in parentheses is dropped, since Qt gets the
            // patterns appended; a description starting with '(' keeps it.
            if (paren > 0) description = description.left(paren).trimmed();
            QString patterns = parts[i + 1];
            patterns.replace(';', ' ');
            out << QStringLiteral("%1 (%2)").arg(description, patterns);
        }
    }
    return out.join(QStringLiteral(";;"));
}

TAlbEditForm::TAlbEditForm(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Message(242));
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolPanel = new QFrame(this);
    ToolPanel->setFixedHeight(32);
    AddButton = new QPushButton(Message(139), ToolPanel);
    DelButton = new QPushButton(Message(140), ToolPanel);
    MovieButton = new QPushButton(Message(243), ToolPanel);
    OkButton = new QPushButton(Message(catalogue::kMsgOk), ToolPanel);
    CancelButton = new QPushButton(Message(catalogue::kMsgCancel), ToolPanel);
    HelpButton = new QToolButton(ToolPanel);
    HelpButton->setText(Message(catalogue::kMsgHelp));
    formsize::PlaceRow({{AddButton, 16, 75}, {DelButton, 104, 75}, {MovieButton, 192, 89}, {OkButton, 304, 75},
                        {CancelButton, 392, 75}, {HelpButton, 496, 75}},
                       3, 25, 8);
    ScrollBox = new QScrollArea(this);
    sbStatus = new QStatusBar(this);
    sbStatus->setSizeGripEnabled(false);
    layout->addWidget(ToolPanel);
    layout->addWidget(ScrollBox, 1);
    layout->addWidget(sbStatus);
    resize(664, 520);

    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(DelButton, &QPushButton::clicked, this, [this] { DelButtonClick(); });
    connect(MovieButton, &QPushButton::clicked, this, [this] { MovieButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { done(dialogs::mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(dialogs::mrCancel); });
    connect(HelpButton, &QToolButton::clicked, this, [this] { HelpButtonClick(); });

    // The grid is deleted in the destructor; the buttons are handed to it so ClipClick can enable
    // them.
    Grid_ = new TEditAlbum(ScrollBox, 0);
    Grid_->AddButton = AddButton;
    Grid_->DelButton = DelButton;
    Grid_->MovieButton = MovieButton;
    // The minimum size depends on HelpButton's position, which PlaceRow set above.
    setMinimumSize(HelpButton->x() + 2 * HelpButton->width(),
                   32 + albumgrid::RowStep + 2 * sbStatus->sizeHint().height() + 2 * 24);
}

TAlbEditForm::~TAlbEditForm() { delete Grid_; }

QString TAlbEditForm::Message(int id) const {
    return _QuenCommonData ? _QuenCommonData->GetMessage(id) : LocaleText(id);
}

void TAlbEditForm::Warn(const QString& text) {
    msgbox::show(text, Message(242), msgbox::MB_OK | msgbox::MB_ICONWARNING, this);
}

void TAlbEditForm::ShowCount() {
    sbStatus->showMessage(Message(244) + QStringLiteral(" : ") + QString::number(Grid_->GetCount()));
}

bool TAlbEditForm::event(QEvent* e) {
    // Every activation shows the empty slot again and refreshes the count.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(e);
}

void TAlbEditForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TAlbEditForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Grid_->ArrangeClips(ScrollBox);
}

void TAlbEditForm::FormShow() { Grid_->SelectClip(0); }

void TAlbEditForm::FormActivate() {
    Grid_->ShowEmptyClip();
    ShowCount();
}

QStringList TAlbEditForm::ChooseFiles() {
    // The album takes a PNG as a picture shown from its own file, so the choices list it: among
    // the supported files and as a type of its own.
    const QString png = _QuenCommonData ? _QuenCommonData->GetMessage(catalogue::Added::PngFileFilter)
                                        : LocaleText(catalogue::Added::PngFileFilter);
    // The PNG patterns are the text after the PNG filter's last '|'; they are appended to the
    // first filter so that its choice includes PNG.
    const QString pngPattern = png.mid(png.lastIndexOf(u'|') + 1);
    QFileDialog dialog(this, Message(139), QString::fromStdString(LastFolder),
                       QtFileFilter({Message(615) + u';' + pngPattern, Message(614), Message(616), png, Message(613)}));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A cancelled file dialog adds nothing.
    if (dialogs::exec(dialog) != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

void TAlbEditForm::AddButtonClick() {
    // The form is disabled while adding, so a second click during the file dialog or the thumbnail
    // making is ignored.
    if (!isEnabled()) return;
    setEnabled(false);
    QStringList files = ChooseFiles();
    if (!files.isEmpty()) {
        // The next file dialog opens in the folder of the first chosen file.
        LastFolder = fs::path(files.front().toStdString()).parent_path().string();
        // All files are refused when they would not all fit; nothing is partly added.
        if (Grid_->GetCount() + files.size() > album::MaxItems) {
            Warn(Message(538));
        } else {
            const int before = Grid_->GetCount();
            QStringList accepted;
            for (const QString& file : files) {
                std::string path = file.toStdString();
                if (!fileExists(path)) {
                    Warn(Message(531) + QStringLiteral("\r\n") + file);
                    continue;
                }
                bool duplicate = false;
                // Each file is compared only with the clips that were present before this add.
                for (int i = 0; i < before && !duplicate; ++i) duplicate = sameFile(Grid_->GetClipPath(i), path);
                if (duplicate) {
                    Warn(Message(537) + QStringLiteral("\r\n") + file);
                    continue;
                }
                accepted << file;
            }
            if (!accepted.isEmpty()) Grid_->AddFiles(accepted);
        }
    }
    ShowCount();
    setEnabled(true);
}

void TAlbEditForm::DelButtonClick() {
    int count = Grid_->DeleteSelectedClip();
    if (count <= 0) DelButton->setEnabled(false);
    ShowCount();
}

void TAlbEditForm::MovieButtonClick() {
    int index = Grid_->GetSelected();
    std::string movie = Grid_->GetClipPath(index);
    if (movie.empty()) return;
    std::string thumb = Grid_->GetClipThumbName(index);
    // A movie without a thumbnail of its own gets a new name, so the frame never lands
    // anywhere but in the work folder.
    bool newName = thumb.empty() || !album::IsThumbName(thumb);
    if (newName) thumb = album::NextThumbName(Grid_->WorkDir);
    // Without a free name no frame is chosen.
    if (thumb.empty()) return;
    std::string thumbPath = sys::resolveNoCase(Grid_->WorkDir + "/" + thumb);
    TMovieEditForm chooser(this);
    chooser.MoviePath = movie;
    chooser.ThumbPath = thumbPath;
    // The clip changes only when OK was given and the frame file exists.
    if (dialogs::exec(chooser) != dialogs::mrOk || !fileExists(thumbPath)) return;
    Grid_->SetChosenThumbnail(index, thumb);
}

void TAlbEditForm::HelpButtonClick() {
    if (_QuenCommonData) _QuenCommonData->ShowHelp("QTNX.chm::/Album/Album.html");
}

int TAlbEditForm::WriteAlbumFile(int) {
    // Entries are in grid order, each with its clip's source path and item.
    std::vector<album::AlbumEntry> items;
    for (int i = 0; i < Grid_->GetCount(); ++i) {
        album::AlbumEntry e;
        e.Path = Grid_->GetClipPath(i);
        Grid_->GetClipItem(i, e.Item);
        items.push_back(e);
    }
    // The album is written into the work folder, which UpdateDir then copies over the stage.
    return album::WriteAlbum(Grid_->WorkDir, items);
}

int TAlbEditForm::UpdateDir(int recordId) {
    // Without a work folder, or with an album that could not be written, the stage stays.
    if (!Grid_->WorkReady()) return 0;
    int r = WriteAlbumFile(recordId);
    if (r != 0) return r;
    const std::string stage = Grid_->GetAlbumDir();
    // The new stage is copied in full beside the old one before the old one goes.
    const std::string fresh = stage + ".new";
    std::error_code ec;
    // A leftover ".new" folder is removed first.
    if (fs::exists(fresh, ec)) DeleteDirectory(fresh, true);
    // When the copy fails the old stage stays untouched and -2009 is returned.
    if (!CopyDirectory(fresh, Grid_->WorkDir)) {
        DeleteDirectory(fresh, true);
        return -2009;
    }
    // Only now is the old stage deleted and the complete copy renamed into its place.
    DeleteDirectory(stage, true);
    fs::rename(fresh, stage, ec);
    if (ec) {
        // The old stage is gone already: put the work folder's contents in its place.
        sys::ensureDir(stage);
        // Copies from the ".new" folder into the recreated stage; the work folder is deleted
        // afterwards in either case.
        CopyDirectory(stage, fresh);
        DeleteDirectory(fresh, true);
    }
    DeleteDirectory(Grid_->WorkDir, true);
    return 0;
}

bool TAlbEditForm::DeleteWorkDir() {
    if (Grid_->WorkDir.empty()) return false;
    return DeleteDirectory(Grid_->WorkDir, true);
}

int RunAlbumEditor(QWidget* owner, const std::string& stageFolder, int kind) {
    TAlbEditForm form(owner);
    // Mode 2 makes the clip panels visible.
    form.Grid()->SetMode(2);
    // A stage that cannot be set cancels without a message.
    if (form.Grid()->SetAlbumDir(stageFolder) != 0) return dialogs::mrCancel;
    // Without its work folder the editor does not open, so no OK can empty the stage.
    if (form.Grid()->SetAlbumData(-1, kind, owner) != 0) {
        msgbox::show(LocaleText(535), LocaleText(242), msgbox::MB_OK | msgbox::MB_ICONWARNING, owner);
        return dialogs::mrCancel;
    }
    int result = dialogs::exec(form);
    // The caller gets the dialog's result; UpdateDir's own result is dropped.
    if (result == dialogs::mrOk) form.UpdateDir(-1);
    // The work folder is deleted after OK and Cancel alike.
    form.DeleteWorkDir();
    return result;
}
