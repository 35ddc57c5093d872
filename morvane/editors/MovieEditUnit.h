#pragma once
// TMovieEditForm: the dialog in which the user picks the frame of an album movie that becomes
// its thumbnail. It plays the movie on a small screen (play, stop, to start, to end, a track
// bar and a position readout); "Choose" writes the frame on screen as a JPEG at ThumbPath. A
// movie that cannot be shown gets the placeholder picture as its thumbnail. The movie is set
// up each time the dialog becomes active and torn down each time it stops being active.
#include "platform/media/MoviePlayer.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;

class TMovieEditForm : public QDialog {
    Q_OBJECT
public:
    // Values of Status.
    enum { StatusReady = 0, StatusCannotShow = 3, StatusNotAMovie = 4, StatusNoPlayer = 6, StatusCannotRender = 7 };
    // Values of PlayState.
    enum { Stopped = 0, Playing = 1, Positioned = 2 };

    explicit TMovieEditForm(QWidget* owner);
    ~TMovieEditForm() override;

    std::string MoviePath;
    std::string ThumbPath;

    QLabel* pnlScreen = nullptr;
    QLabel* imgScreen = nullptr;
    QSlider* tbTracking = nullptr;
    QLabel* lbMovieFile = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QPushButton* btnAccept = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QToolButton* btnPlayPause = nullptr;
    QToolButton* btnStop = nullptr;
    QToolButton* btnTop = nullptr;
    QToolButton* btnLast = nullptr;

    int PlayState = Stopped;
    int Status = StatusReady;
    std::int64_t CurrentPos = 0; // in frames when the movie has a frame rate, else media time
    std::int64_t LastPos = 0;
    int MovieType = 2; // 0 AVI, 1 MPEG, 2 anything else

    void FormActivate();
    void FormDeactivate();
    void OnInitDirectX();
    void btnPlayPauseClick();
    void btnStopClick();
    void btnTopClick();
    void btnLastClick();
    void tbTrackingChange();
    void btnAcceptClick();
    void btnCancelClick();
    void btnHelpClick();
    void MovieTimerProc();
    void OnGraphNotify();
    void UpdatePosition(bool withTrackBar);
    void ShowState();
    // True when the player is open (DirectShow's media control).
    bool HasMediaControl() const { return Player.isOpen(); }
    const media::MoviePlayer& MediaPlayer() const { return Player; }
    media::MoviePlayer& MediaPlayer() { return Player; }
    bool IsBusy() const { return Busy; }

    // The text the error screen shows for a status.
    static QString StatusText(int status);
    // The text on the error screen now; empty while no error is shown.
    QString ErrorText;

    // The movie type by the path's extension; a path without a dot counts as AVI.
    static int MovieTypeOf(const std::string& path);
    // The [Config] keys of "QUENTARO.INI": DisableDXCheck passes the player test without
    // looking; DisableDXHardware is reported by the Ctrl-click diagnostic.
    static bool SkipPlayerCheck();
    static bool UseDXHardware();

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void DrawError();
    void ShowFrame();
    void PositionTo(std::int64_t pos);
    std::int64_t ToMediaTime(std::int64_t pos) const;
    bool WriteJpeg(const QImage& picture) const;

    media::MoviePlayer Player;
    QTimer* Timer = nullptr;
    bool Busy = false;
    bool SetUpPending = false;
    bool HardwareOff = false;
};
