/*
 * Lets the user pick the frame of a movie that becomes its thumbnail. Each window activation
 * queues a set-up that opens Player, reads the video size and last position, and shows the first
 * frame paused. Each deactivation stops the timer, stops and closes the player and cancels a
 * set-up still queued. The play, stop, to-start, to-end and slider handlers move CurrentPos and
 * seek. A 33 ms timer refreshes the frame and the position readout while playing, and the end
 * callback loops the movie. Choose writes the frame on screen, or the placeholder picture when the
 * movie cannot be shown, as a JPEG at ThumbPath.
 */
#include "morvane/editors/MovieEditUnit.h"

#include "morvane/editors/Albunit.h"
#include "morvane/formats/AlbumImage.h"
#include "morvane/formats/AlbumThumb.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Locale.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/sys/gui/DialogService.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

namespace {

// About 30 refreshes a second while the timer runs.
constexpr int TimerPeriodMs = 33;
// The screen panel's size. The picture label sits one pixel larger each way inside it.
constexpr int ScreenWidth = 320, ScreenHeight = 240;

int configValue(const char* key) {
    // The INI file is read afresh on each call; a missing key gives 0.
    TMemIniFile ini(sys::iniFilePath(sys::windowsDir() + "/QUENTARO.INI"));
    return ini.ReadInteger("Config", key, 0);
}

} // namespace

// The error screen's texts, in the user's language as the system's own messages are.
QString TMovieEditForm::StatusText(int status) {
    // StatusCannotShow and StatusNotAMovie share one text; StatusCannotRender and any unlisted
    // value fall to the default text.
    switch (status) {
    case TMovieEditForm::StatusCannotShow:
    case TMovieEditForm::StatusNotAMovie: return LocaleText(catalogue::Added::MovieTypeNotSupported);
    case TMovieEditForm::StatusNoPlayer: return LocaleText(catalogue::Added::NoMoviePlayer);
    default: return LocaleText(catalogue::Added::MovieCannotBePlayed);
    }
}

TMovieEditForm::TMovieEditForm(QWidget* owner) : QDialog(owner) {
    // With only the title hint customised, the title bar gets no close button; closeEvent also
    // refuses a close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(417, 331);
    setWindowTitle(LocaleText(243));

    pnlScreen = new QLabel(this);
    pnlScreen->setGeometry(8, 8, ScreenWidth, ScreenHeight);
    pnlScreen->setAlignment(Qt::AlignCenter);
    pnlScreen->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    imgScreen = new QLabel(pnlScreen);
    imgScreen->setGeometry(0, 0, ScreenWidth + 1, ScreenHeight + 1);
    // Scaled contents stretch any frame or error picture to fill the label, whatever the video's
    // own size.
    imgScreen->setScaledContents(true);
    // Mouse presses on the picture go past it to the widgets beneath.
    imgScreen->setAttribute(Qt::WA_TransparentForMouseEvents);

    tbTracking = new QSlider(Qt::Horizontal, this);
    tbTracking->setGeometry(0, 256, 409, 20);
    // The slider works in percent of LastPos, not in frames.
    tbTracking->setRange(0, 100);
    tbTracking->setPageStep(10);
    tbTracking->setTickInterval(5);
    tbTracking->setTickPosition(QSlider::NoTicks);
    // UpdatePosition sets the slider under a signal blocker, so only the user's moves reach this
    // handler.
    connect(tbTracking, &QSlider::valueChanged, this, [this] { tbTrackingChange(); });

    lbMovieFile = new QLabel(this);
    lbMovieFile->setGeometry(8, 280, 401, 25);
    lbMovieFile->setWordWrap(true);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // The bar sits at the bottom of the fixed 331-pixel-high dialog.
    StatusBar->setGeometry(0, 331 - 22, 417, 22);
    // Panel 0 shows the video size, panel 1 the position readout and panel 2 the state text.
    const int widths[3] = {96, 192, 96};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusBar->addWidget(StatusPanels[i]);
    }

    btnAccept = new QPushButton(LocaleText(59), this);
    btnAccept->setGeometry(336, 8, 75, 25);
    btnAccept->setDefault(true);
    connect(btnAccept, &QPushButton::clicked, this, [this] { btnAcceptClick(); });
    btnCancel = new QPushButton(LocaleText(catalogue::kMsgCancel), this);
    btnCancel->setGeometry(336, 40, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    btnHelp = new QPushButton(LocaleText(catalogue::kMsgHelp), this);
    btnHelp->setGeometry(336, 80, 75, 25);
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });

    // Each tool button gets a localised tooltip and an icon from the current style.
    auto makeButton = [this](int x, int y, int w, int h, int hintId, QStyle::StandardPixmap glyph) {
        auto* b = new QToolButton(this);
        b->setGeometry(x, y, w, h);
        b->setToolTip(LocaleText(hintId));
        b->setIcon(style()->standardIcon(glyph));
        return b;
    };
    btnPlayPause = makeButton(336, 184, 49, 33, 453, QStyle::SP_MediaPlay);
    btnStop = makeButton(387, 192, 25, 25, 455, QStyle::SP_MediaStop);
    btnTop = makeButton(336, 224, 35, 25, 456, QStyle::SP_MediaSkipBackward);
    btnLast = makeButton(377, 224, 35, 25, 457, QStyle::SP_MediaSkipForward);
    connect(btnPlayPause, &QToolButton::clicked, this, [this] { btnPlayPauseClick(); });
    connect(btnStop, &QToolButton::clicked, this, [this] { btnStopClick(); });
    connect(btnTop, &QToolButton::clicked, this, [this] { btnTopClick(); });
    connect(btnLast, &QToolButton::clicked, this, [this] { btnLastClick(); });

    // The refresh runs on this thread, so it never races the dialog for the player.
    Timer = new QTimer(this);
    // The timer is only created here; Play starts it.
    Timer->setInterval(TimerPeriodMs);
    connect(Timer, &QTimer::timeout, this, [this] { MovieTimerProc(); });
}

TMovieEditForm::~TMovieEditForm() {
    // The help window is closed along with the dialog whenever the common data exists.
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

// The search covers the whole path, so "clip.MPG" gives "mpg" and 1, "clip.mov" gives 2, and
// "clip" gives 0. A path like "a.b/clip" gives "b/clip" and 2.
int TMovieEditForm::MovieTypeOf(const std::string& path) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos) return 0;
    QString ext = QString::fromStdString(path.substr(dot + 1)).toLower();
    if (ext == "avi") return 0;
    if (ext == "mpeg" || ext == "mpg") return 1;
    return 2;
}

// Both keys are read from [Config]. A missing key reads as 0, so by default the check is not
// skipped and hardware is used.
bool TMovieEditForm::SkipPlayerCheck() { return configValue("DisableDXCheck") != 0; }

bool TMovieEditForm::UseDXHardware() { return configValue("DisableDXHardware") == 0; }

bool TMovieEditForm::event(QEvent* e) {
    // The handlers run before the base class sees the event, and the event is always passed on.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    if (e->type() == QEvent::WindowDeactivate) FormDeactivate();
    return QDialog::event(e);
}

void TMovieEditForm::FormActivate() {
    // With no path set, activation changes nothing.
    if (MoviePath.empty()) return;
    MovieType = MovieTypeOf(MoviePath);
    lbMovieFile->setText(QString::fromStdString(MoviePath));
    // Type 2 goes straight to the error screen without opening the player.
    if (MovieType == 2) {
        Status = StatusNotAMovie;
        ShowState();
        return;
    }
    // This text stays on the screen until the queued set-up replaces it.
    pnlScreen->setText(LocaleText(601));
    // The set-up runs once the dialog is on screen.
    SetUpPending = true;
    // The call is queued so it runs from the event loop after activation. SetUpPending lets a
    // deactivation in between cancel it.
    QMetaObject::invokeMethod(this, [this] { OnInitDirectX(); }, Qt::QueuedConnection);
}

void TMovieEditForm::OnInitDirectX() {
    if (!SetUpPending) return; // deactivated before it ran
    SetUpPending = false;
    // While Busy is set, Choose does nothing.
    Busy = true;
    setCursor(Qt::WaitCursor);
    HardwareOff = !UseDXHardware();
    // The player is built in, so the player test always passes; a missing or broken file is a
    // movie that cannot be rendered.
    media::OpenResult r = Player.open(MoviePath);
    if (r == media::OpenResult::Ok)
        Status = StatusReady;
    else if (r == media::OpenResult::NoVideo || r == media::OpenResult::CannotDecode)
        Status = StatusCannotShow;
    else
        Status = StatusCannotRender;
    ShowState();
    if (Status != StatusReady) {
        // Closing makes HasMediaControl false, so every control handler and Cancel ignore input;
        // ShowState has already disabled the controls.
        Player.close();
        Busy = false;
        unsetCursor();
        return;
    }
    StatusPanels[0]->setText(QStringLiteral("%1 x %2").arg(Player.videoWidth()).arg(Player.videoHeight()));
    // The last index is one less than the count. For example, 250 frames give 249, a duration of
    // 5000 gives 4999, and an empty movie gives -1, which is raised to 0.
    LastPos = (Player.hasFrameRate() ? Player.frameCount() : Player.duration()) - 1;
    if (LastPos < 0) LastPos = 0;
    CurrentPos = 0;
    PositionTo(0);
    // The movie starts paused on its first frame.
    Player.pause();
    Player.setEndCallback([this] { OnGraphNotify(); });
    // The readout shows "0 / last" and the slider is set to 0.
    UpdatePosition(true);
    Busy = false;
    unsetCursor();
}

void TMovieEditForm::FormDeactivate() {
    // The timer stops first so no refresh runs against a player being closed. The callback is
    // cleared before the close, and each activation reopens the movie.
    Timer->stop();
    SetUpPending = false;
    if (Player.state() != media::PlayState::Stopped) Player.stop();
    PlayState = Stopped;
    Player.setEndCallback(nullptr);
    Player.close();
}

void TMovieEditForm::ShowState() {
    pnlScreen->setText(QString());
    bool ready = Status == StatusReady;
    // Only the five known statuses touch the controls; any other value leaves them as they are.
    if (ready || Status == StatusCannotShow || Status == StatusNotAMovie || Status == StatusNoPlayer ||
        Status == StatusCannotRender) {
        for (QWidget* w : {static_cast<QWidget*>(tbTracking), static_cast<QWidget*>(btnPlayPause),
                           static_cast<QWidget*>(btnStop), static_cast<QWidget*>(btnTop), static_cast<QWidget*>(btnLast)})
            w->setEnabled(ready);
        if (!ready) DrawError();
        else ErrorText.clear();
        StatusPanels[2]->setText(LocaleText(ready ? 297 : 549));
    }
}

void TMovieEditForm::DrawError() {
    // The image is the same size as imgScreen. ErrorText keeps the message drawn so it can be read
    // back.
    QImage screen(ScreenWidth + 1, ScreenHeight + 1, QImage::Format_RGB32);
    screen.fill(Qt::black);
    QPainter p(&screen);
    p.setPen(Qt::red);
    p.setFont(font());
    ErrorText = StatusText(Status);
    p.drawText(screen.rect(), Qt::AlignCenter | Qt::TextWordWrap, ErrorText);
    p.end();
    imgScreen->setPixmap(QPixmap::fromImage(screen));
}

void TMovieEditForm::ShowFrame() {
    QImage frame = Player.currentFrame();
    // A null frame leaves the previous picture in place.
    if (!frame.isNull()) imgScreen->setPixmap(QPixmap::fromImage(frame));
}

std::int64_t TMovieEditForm::ToMediaTime(std::int64_t pos) const {
    // With a frame rate, positions are frame indices converted to media time; without one, they
    // already are media time.
    return Player.hasFrameRate() ? Player.frameToTime(pos) : pos;
}

void TMovieEditForm::PositionTo(std::int64_t pos) {
    Player.seek(ToMediaTime(pos));
    ShowFrame();
}

void TMovieEditForm::btnPlayPauseClick() {
    if (!HasMediaControl() || PlayState == Playing) return;
    PlayState = Playing;
    // Play also resumes from Positioned and starts the timer again if Stop ended it.
    if (!Timer->isActive()) Timer->start();
    Player.play();
}

void TMovieEditForm::btnStopClick() {
    if (!HasMediaControl() || PlayState == Stopped) return;
    Player.stop();
    PlayState = Stopped;
    Timer->stop();
}

void TMovieEditForm::btnTopClick() {
    if (!HasMediaControl()) return;
    CurrentPos = 0;
    PositionTo(CurrentPos);
    // In Positioned the timer, if still running, does nothing until Play is pressed.
    PlayState = Positioned;
    Player.pause();
    UpdatePosition(true);
}

void TMovieEditForm::btnLastClick() {
    if (!HasMediaControl()) return;
    CurrentPos = LastPos;
    PositionTo(CurrentPos);
    PlayState = Positioned;
    Player.pause();
    UpdatePosition(true);
}

void TMovieEditForm::tbTrackingChange() {
    // While playing, slider moves are ignored.
    if (!HasMediaControl() || PlayState == Playing) return;
    // Integer arithmetic: with LastPos 249 and the slider at 50, CurrentPos is 12450 / 100 = 124.
    CurrentPos = LastPos * tbTracking->value() / 100;
    PositionTo(CurrentPos);
    Player.pause();
    // false leaves the slider where the user put it rather than resetting it from the rounded
    // position.
    UpdatePosition(false);
}

void TMovieEditForm::MovieTimerProc() {
    // Ticks while Positioned do nothing; otherwise the frame is redrawn only when the player
    // reports a change, and the readout is refreshed every tick.
    if (PlayState == Positioned) return;
    if (Player.update()) ShowFrame();
    UpdatePosition(true);
}

void TMovieEditForm::OnGraphNotify() {
    // At the end the movie starts again from the beginning, until Stop.
    if (!Player.seek(0)) {
        Player.stop();
        Player.play();
    }
    ShowFrame();
}

void TMovieEditForm::UpdatePosition(bool withTrackBar) {
    if (!HasMediaControl()) return;
    std::int64_t t = Player.position();
    // CurrentPos is read back from the player so it follows playback.
    CurrentPos = Player.hasFrameRate() ? Player.timeToFrame(t) : t;
    StatusPanels[1]->setText(QStringLiteral("%1 / %2")
                                 .arg(QString::fromStdString(media::FormatMediaTime(ToMediaTime(CurrentPos))),
                                      QString::fromStdString(media::FormatMediaTime(ToMediaTime(LastPos)))));
    if (withTrackBar) {
        // A single-frame movie has no range to show.
        int value = LastPos > 0 ? static_cast<int>(CurrentPos * 100 / LastPos) : 0;
        // The blocker keeps valueChanged from reaching tbTrackingChange and seeking back.
        QSignalBlocker block(tbTracking);
        tbTracking->setValue(value);
    }
}

bool TMovieEditForm::WriteJpeg(const QImage& source) const {
    // With no path or a null image, nothing is written and the result is false.
    if (ThumbPath.empty() || source.isNull()) return false;
    std::string bytes, error;
    // The file is replaced only after encoding has succeeded.
    return album::EncodeJpeg(album::PictureOfImage(source), bytes, error) &&
           sys::ReplaceFile(ThumbPath, bytes) == sys::ReplaceStatus::Ok;
}

void TMovieEditForm::btnAcceptClick() {
    // Ignored while Busy. With no open player, only statuses from StatusCannotShow up (the error
    // screens) go on; StatusReady with a closed player is ignored.
    if (Busy || (!HasMediaControl() && Status < StatusCannotShow)) return;
    // The callback is removed so looping cannot change the frame while it is being taken.
    Player.setEndCallback(nullptr);
    if (Status != StatusReady) {
        if (!ThumbPath.empty()) {
            // The placeholder is written when ThumbPath is set; either way the dialog ends with
            // mrOk.
            QImage placeholder = albumgrid::Placeholder();
            imgScreen->setPixmap(QPixmap::fromImage(placeholder));
            WriteJpeg(placeholder); // a failed write is not reported; the dialog still ends
        }
        done(dialogs::mrOk);
        return;
    }
    Player.pause();
    QImage frame = Player.currentFrame();
    if (frame.isNull()) {
        // The loop callback is put back because the movie stays open.
        Player.setEndCallback([this] { OnGraphNotify(); });
        return; // no frame: the dialog stays open
    }
    // Playback is stopped only once a frame has been taken.
    Timer->stop();
    Player.stop();
    PlayState = Stopped;
    imgScreen->setPixmap(QPixmap::fromImage(frame));
    WriteJpeg(frame);
    done(dialogs::mrOk);
}

void TMovieEditForm::btnCancelClick() {
    // On an error screen only Choose ends the dialog.
    if (!HasMediaControl()) return;
    // Reached only while the player is open.
    done(dialogs::mrCancel);
}

void TMovieEditForm::reject() {
    // Escape works as the Cancel button, and only while that button is offered.
    if (!btnCancel->isHidden() && btnCancel->isEnabled()) btnCancelClick();
}

void TMovieEditForm::closeEvent(QCloseEvent* event) {
    // The dialog has no close box: it ends through its buttons.
    event->ignore();
}

void TMovieEditForm::btnHelpClick() {
    // Opens the help topic for changing a thumbnail, when the common data exists.
    if (_QuenCommonData) _QuenCommonData->ShowHelp("QTNX.chm::/Album/Album.html#change_thumbnail");
}

void TMovieEditForm::mousePressEvent(QMouseEvent* event) {
    // A Ctrl plus left click shows whether the set-up turned hardware off, as read from
    // UseDXHardware.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier))
        StatusPanels[2]->setText(HardwareOff ? QStringLiteral("Software") : QStringLiteral("Hardware"));
    QDialog::mousePressEvent(event);
}
