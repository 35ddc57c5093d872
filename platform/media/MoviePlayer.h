#pragma once
// Stands in for DirectShow's filter graph and media detector as the movie frame chooser uses
// them: a movie file is opened, shown paused at a frame, played against a clock, positioned,
// and the frame on screen is taken as a picture. Video only: sound is never decoded.
//
// Built on ffmpeg. Movie files come from outside: only local files of the usual movie
// containers are opened, every ffmpeg call that reads the file runs under a deadline (the read
// is interrupted once it passes), picture sizes are bounded, and a decoding error ends the one
// operation with a failure, never the process.
//
// Playing is driven by the caller: update(), from a timer on the caller's own thread, decodes
// up to the play clock. Frames, positions and the end callback thus never leave that thread.
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace media {

// Media time: units of 100 ns, the unit the design's positions are given in.
constexpr std::int64_t UnitsPerSecond = 10'000'000;

// Movies larger than this on either side are refused before anything is decoded.
constexpr int MaxVideoSide = 8192;

enum class OpenResult {
    Ok,
    NotFound,     // no such file
    NotAMovie,    // no container the layer reads, or the file is broken
    NoVideo,      // a movie without a video stream
    CannotDecode, // a video stream without a decoder, or no frame could be decoded
    TimedOut,     // the file took longer to read than allowed
};

enum class PlayState { Stopped, Paused, Playing };

class MoviePlayer {
public:
    MoviePlayer();
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Opens a movie and shows its first frame, paused.
    OpenResult open(const std::string& path);
    void close();
    bool isOpen() const;

    int videoWidth() const;
    int videoHeight() const;
    // True when the frame rate is known, so positions can be counted in frames.
    bool hasFrameRate() const;
    // The playing length in media time; 0 when the movie does not say.
    std::int64_t duration() const;
    // Frames in the movie (at least 1 once open); 0 without a frame rate.
    std::int64_t frameCount() const;
    std::int64_t frameToTime(std::int64_t frame) const;
    std::int64_t timeToFrame(std::int64_t time) const;

    // Shows the frame on screen at `time`: the last frame that starts at or before it (the
    // first frame for an earlier time). A playing movie goes on playing from there. False when
    // the movie could not be positioned; the frame on screen then stays.
    bool seek(std::int64_t time);
    // The start of the frame on screen, in media time.
    std::int64_t position() const;
    // The frame on screen (null before a frame was decoded).
    QImage currentFrame() const;

    bool play();
    void pause();
    // Stops playing; the frame on screen and the position stay.
    void stop();
    PlayState state() const;

    // While playing: shows the frame due by the play clock. At the end of the movie the end
    // callback runs once (it may seek, which plays on from there). True when the frame changed.
    bool update();
    void setEndCallback(std::function<void()> onEnd);

    // Milliseconds allowed for one open, seek or update (defaults: 5000, 3000).
    void setTimeLimits(int openMs, int seekMs);
    // The play clock in milliseconds (tests replace the steady clock).
    void setClock(std::function<std::int64_t()> nowMs);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The text of media time as the frame chooser's readout writes it: minutes in three digits,
// seconds in two, milliseconds in three ("001:30.500").
std::string FormatMediaTime(std::int64_t time);

} // namespace media
