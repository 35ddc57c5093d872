/*
 * Plays the video stream of a local movie file through ffmpeg and hands out the frame on screen as
 * a QImage. Impl holds all shared state: open() builds the format and codec contexts under a
 * deadline, decodes the first frame and leaves the player paused. seekTo() jumps back to a key
 * frame and decodes forward to the target, and update() pulls frames into `pending` until one is
 * due later than the play clock. Every path converts between the stream's time base and 100 ns
 * media time counted from startPts.
 */
#include "platform/media/MoviePlayer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace media {
namespace {

// The containers a movie of the album may come in. Playlists and demuxers that open further
// files (concat, hls) are not among them, and only the "file" protocol is allowed.
constexpr const char* AllowedFormats = "avi,mpeg,mpegts,mpegvideo,m4v,mov,mp4,asf,matroska,webm";

// Frames decoded for one seek at most: a key-frame distance far beyond any real movie.
constexpr int MaxFramesPerSeek = 5000;
// Time one update may spend catching up with the clock.
constexpr int UpdateBudgetMs = 200;

// Rescaling into this base yields media time: a tick of 1/90000 s times 90000 gives 10,000,000
// units, one second.
const AVRational MediaTimeBase{1, static_cast<int>(UnitsPerSecond)};

// The default play clock is monotonic, so changes to the wall clock do not make playing jump.
std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// `shown` and `pending` are reused frame buffers. Decoded frames are moved between them by
// reference, so no picture data is copied.
struct MoviePlayer::Impl {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* shown = nullptr;   // the frame on screen
    AVFrame* pending = nullptr; // decoded ahead while playing, not shown yet
    bool hasPending = false;
    SwsContext* sws = nullptr;
    int stream = -1;
    bool drained = false; // the decoder was given its end-of-stream packet
    bool eof = false;     // no frame is left after the one on screen

    int width = 0, height = 0;
    AVRational rate{0, 1};
    std::int64_t durationTime = 0;
    std::int64_t frames = 0;
    std::int64_t startPts = 0; // the stream's first timestamp, position 0

    // Media time of the frame on screen, counted from startPts.
    std::int64_t shownTime = 0;
    bool haveFrame = false;
    // The last settled timestamp, from which framePts() continues for frames that have none. It is
    // cleared on every seek.
    std::int64_t lastPts = AV_NOPTS_VALUE;

    PlayState playState = PlayState::Stopped;
    std::int64_t clockOrigin = 0; // play clock (ms) at which shownTime was due
    std::int64_t playOrigin = 0;  // media time shown at clockOrigin
    // Once set, update() does nothing until seek() clears it. play() leaves it as it is.
    bool endReported = false;
    std::function<void()> onEnd;
    // setClock() replaces this clock. reset() leaves it, onEnd and the time limits in place across
    // close and reopen.
    std::function<std::int64_t()> now = steadyMs;

    int openLimitMs = 5000;
    int seekLimitMs = 3000;
    // One deadline serves interrupted(), which ffmpeg polls during blocking reads, and expired(),
    // which decodeNext() checks. arm() sets it before each open, seek and update.
    std::chrono::steady_clock::time_point deadline;

    // A nonzero return aborts the read in progress, so the ffmpeg call fails once the deadline has
    // passed.
    static int interrupted(void* opaque) {
        auto* self = static_cast<Impl*>(opaque);
        return std::chrono::steady_clock::now() > self->deadline ? 1 : 0;
    }
    void arm(int ms) { deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }
    bool expired() const { return std::chrono::steady_clock::now() > deadline; }

    // Can be called on a closed player, because the ffmpeg free functions take pointers that are
    // already null. It runs at the start of open(), on every failure in open(), and in close() and
    // the destructor.
    void reset() {
        if (sws) sws_freeContext(sws);
        sws = nullptr;
        av_frame_free(&shown);
        av_frame_free(&pending);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (fmt) avformat_close_input(&fmt);
        fmt = nullptr;
        stream = -1;
        hasPending = drained = eof = haveFrame = endReported = false;
        width = height = 0;
        rate = {0, 1};
        durationTime = frames = startPts = shownTime = 0;
        lastPts = AV_NOPTS_VALUE;
        playState = PlayState::Stopped;
    }

    // startPts is subtracted first, so the first frame is at 0. With a time base of 1/1000 and
    // startPts 500, pts 1500 gives 1000 ticks, which is 10,000,000 units.
    std::int64_t ptsToTime(std::int64_t pts) const {
        return av_rescale_q(pts - startPts, fmt->streams[stream]->time_base, MediaTimeBase);
    }
    // With a time base of 1/25, a time of 600,000 units (1.5 frames) rounds down to 1, and
    // startPts is then added.
    std::int64_t timeToPts(std::int64_t time) const {
        // Down: a time inside a frame belongs to that frame.
        return av_rescale_q_rnd(time, MediaTimeBase, fmt->streams[stream]->time_base,
                                static_cast<AVRounding>(AV_ROUND_DOWN)) +
               startPts;
    }

    // The timestamp of a decoded frame; a frame without one follows the one before it.
    std::int64_t framePts(const AVFrame* f) {
        // The best-effort timestamp comes first, then the frame's own pts.
        std::int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = f->pts;
        if (pts == AV_NOPTS_VALUE) {
            std::int64_t step = 1;
            // One frame's length in stream ticks: at 25 fps and a time base of 1/90000 that is
            // 3600. It is at least 1, so timestamps always advance.
            if (rate.num > 0) step = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), fmt->streams[stream]->time_base));
            pts = lastPts == AV_NOPTS_VALUE ? startPts : lastPts + step;
        }
        lastPts = pts;
        return pts;
    }

    // Decodes the next frame into `out`: 1 a frame, 0 the end of the movie, -1 an error or the
    // deadline passed.
    int decodeNext(AVFrame* out) {
        // The decoder is asked for a frame first, and a packet is read only when it answers
        // EAGAIN. After draining, EAGAIN means nothing is left. The deadline is checked on each
        // turn, so packets that never yield a frame still end the loop.
        for (;;) {
            if (expired()) return -1;
            int r = avcodec_receive_frame(codec, out);
            if (r == 0) {
                // Each frame's size is checked again, because the check in open() covers only the
                // stream parameters.
                if (out->width <= 0 || out->height <= 0 || out->width > MaxVideoSide || out->height > MaxVideoSide) {
                    av_frame_unref(out);
                    return -1;
                }
                return 1;
            }
            if (r == AVERROR_EOF) return 0;
            if (r != AVERROR(EAGAIN)) return -1;
            if (drained) return 0;
            r = av_read_frame(fmt, packet);
            if (r < 0) {
                // A read that fails after the deadline counts as an error, not as the end of the
                // movie.
                if (r != AVERROR_EOF && expired()) return -1;
                // The end of the file, or a broken tail: what was decoded so far still counts.
                drained = true;
                // A null packet puts the decoder into draining, and the loop then receives its
                // buffered frames until AVERROR_EOF.
                if (avcodec_send_packet(codec, nullptr) < 0) return 0;
                continue;
            }
            if (packet->stream_index == stream) {
                r = avcodec_send_packet(codec, packet);
                // A damaged packet is skipped as players do; the next key frame recovers.
                (void)r;
            }
            // The reused packet must be unreferenced before the next av_read_frame, or its buffer
            // would leak.
            av_packet_unref(packet);
        }
    }

    // `f` is left empty and can be decoded into again. It must already be settled, because
    // shownTime is read from pts.
    void show(AVFrame* f) {
        av_frame_unref(shown);
        av_frame_move_ref(shown, f);
        shownTime = ptsToTime(framePtsOf(shown));
        haveFrame = true;
    }
    static std::int64_t framePtsOf(const AVFrame* f) {
        // framePts() already settled the timestamp into pts.
        return f->pts;
    }
    // Fixes a decoded frame's timestamp into its pts field.
    void settle(AVFrame* f) { f->pts = framePts(f); }

    // With frames at pts 0, 40 and 80 and a target of 50, frames 0 and 40 in turn become the
    // candidate. Frame 80 becomes `pending`, and frame 40 is shown.
    bool seekTo(std::int64_t time) {
        if (!fmt) return false;
        // One deadline covers the seek and all the decoding after it.
        arm(seekLimitMs);
        if (time < 0) time = 0;
        std::int64_t target = timeToPts(time);
        // It tries the target, then the stream's start, then byte 0 of the file.
        if (av_seek_frame(fmt, stream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(fmt, stream, startPts, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
            return false;
        // The flush drops frames from before the seek. The end flags are cleared because reading
        // starts over.
        avcodec_flush_buffers(codec);
        drained = eof = false;
        hasPending = false;
        av_frame_unref(pending);
        lastPts = AV_NOPTS_VALUE;

        AVFrame* candidate = av_frame_alloc();
        AVFrame* next = av_frame_alloc();
        bool haveCandidate = false;
        bool ok = false;
        // The number of decoded frames is bounded, so a stream without key frames cannot hold the
        // loop.
        for (int n = 0; n < MaxFramesPerSeek; ++n) {
            int r = decodeNext(next);
            if (r < 0) break;
            if (r == 0) {
                eof = true;
                // At the end of the stream the seek succeeds only if some frame was decoded, and
                // the last one is shown.
                ok = haveCandidate;
                break;
            }
            settle(next);
            // The first frame is always taken, so a target before it shows the first frame.
            if (next->pts <= target || !haveCandidate) {
                av_frame_unref(candidate);
                av_frame_move_ref(candidate, next);
                haveCandidate = true;
                if (candidate->pts >= target) {
                    ok = true;
                    break;
                }
                continue;
            }
            // The first frame past the target: keep it for playing on.
            av_frame_unref(pending);
            av_frame_move_ref(pending, next);
            hasPending = true;
            ok = true;
            break;
        }
        // On failure the frame on screen and shownTime stay as they were.
        if (ok) show(candidate);
        av_frame_free(&candidate);
        av_frame_free(&next);
        return ok;
    }
};

// The static local sets the ffmpeg log level once per process, however many players are made.
MoviePlayer::MoviePlayer() : d(std::make_unique<Impl>()) {
    // A broken movie is an expected failure here; ffmpeg's own lines on stderr help nobody.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
}

MoviePlayer::~MoviePlayer() { d->reset(); }

OpenResult MoviePlayer::open(const std::string& path) {
    d->reset();
    std::error_code ec;
    // The error_code overload does not throw. A missing path or a directory gives NotFound.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return OpenResult::NotFound;

    d->fmt = avformat_alloc_context();
    if (!d->fmt) return OpenResult::NotAMovie;
    // The callback is installed before avformat_open_input, so probing the file already runs under
    // the deadline.
    d->fmt->interrupt_callback.callback = &Impl::interrupted;
    d->fmt->interrupt_callback.opaque = d.get();
    d->arm(d->openLimitMs);

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", AllowedFormats, 0);
    // Bounds the bytes and microseconds read while identifying the streams.
    av_dict_set(&options, "probesize", "5000000", 0);
    av_dict_set(&options, "analyzeduration", "5000000", 0);
    int r = avformat_open_input(&d->fmt, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
        d->fmt = nullptr; // freed by avformat_open_input on failure
        // A failure found after the deadline has passed is reported as a timeout.
        bool timedOut = d->expired();
        d->reset();
        return timedOut ? OpenResult::TimedOut : OpenResult::NotAMovie;
    }
    if (avformat_find_stream_info(d->fmt, nullptr) < 0) {
        bool timedOut = d->expired();
        d->reset();
        return timedOut ? OpenResult::TimedOut : OpenResult::NotAMovie;
    }

    // Only the video is read: every other stream's packets are dropped by the demuxer.
    const AVCodec* decoder = nullptr;
    int stream = av_find_best_stream(d->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream == AVERROR_STREAM_NOT_FOUND) {
        d->reset();
        return OpenResult::NoVideo;
    }
    if (stream < 0 || !decoder) {
        d->reset();
        return OpenResult::CannotDecode;
    }
    for (unsigned i = 0; i < d->fmt->nb_streams; ++i)
        if (static_cast<int>(i) != stream) d->fmt->streams[i]->discard = AVDISCARD_ALL;
    d->stream = stream;
    AVStream* st = d->fmt->streams[stream];
    const AVCodecParameters* par = st->codecpar;
    // Checked before any decoder is opened. A positive time base also keeps the rescaling above
    // meaningful.
    if (par->width <= 0 || par->height <= 0 || par->width > MaxVideoSide || par->height > MaxVideoSide ||
        st->time_base.num <= 0 || st->time_base.den <= 0) {
        d->reset();
        return OpenResult::CannotDecode;
    }

    d->codec = avcodec_alloc_context3(decoder);
    if (!d->codec || avcodec_parameters_to_context(d->codec, par) < 0) {
        d->reset();
        return OpenResult::CannotDecode;
    }
    // Decoding stays on one thread.
    d->codec->thread_count = 1;
    if (avcodec_open2(d->codec, decoder, nullptr) < 0) {
        d->reset();
        return OpenResult::CannotDecode;
    }
    d->packet = av_packet_alloc();
    d->shown = av_frame_alloc();
    d->pending = av_frame_alloc();
    if (!d->packet || !d->shown || !d->pending) {
        d->reset();
        return OpenResult::CannotDecode;
    }

    d->width = par->width;
    d->height = par->height;
    // Uses the average rate, else the base rate. A rate of 1000 fps or more is ignored, so the
    // rate stays 0/1 and positions count in media time.
    AVRational rate = st->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) < 1000) d->rate = rate;
    d->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // Uses the stream's duration, else the container's in microseconds: 2,500,000 µs gives
    // 25,000,000 units.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        d->durationTime = av_rescale_q(st->duration, st->time_base, MediaTimeBase);
    else if (d->fmt->duration != AV_NOPTS_VALUE && d->fmt->duration > 0)
        d->durationTime = av_rescale_q(d->fmt->duration, AVRational{1, AV_TIME_BASE}, MediaTimeBase);
    // Without nb_frames the count is derived from the duration: 10 s at 30000/1001 fps is 299.7,
    // which rounds to 300.
    if (d->rate.num > 0) {
        if (st->nb_frames > 0)
            d->frames = st->nb_frames;
        else
            d->frames = av_rescale_q_rnd(d->durationTime, MediaTimeBase, av_inv_q(d->rate),
                                         static_cast<AVRounding>(AV_ROUND_NEAR_INF));
        if (d->frames < 1) d->frames = 1;
    }

    // The first frame must decode, else the movie cannot be shown at all.
    AVFrame* first = av_frame_alloc();
    int got = first ? d->decodeNext(first) : -1;
    if (got != 1) {
        av_frame_free(&first);
        bool timedOut = d->expired();
        d->reset();
        return timedOut ? OpenResult::TimedOut : OpenResult::CannotDecode;
    }
    d->settle(first);
    // A first frame earlier than the stream's start time becomes position 0.
    d->startPts = std::min(d->startPts, first->pts);
    d->show(first);
    av_frame_free(&first);
    d->playState = PlayState::Paused;
    // A frame that cannot be converted to RGB also fails the open.
    if (currentFrame().isNull()) {
        d->reset();
        return OpenResult::CannotDecode;
    }
    return OpenResult::Ok;
}

void MoviePlayer::close() { d->reset(); }

bool MoviePlayer::isOpen() const { return d->fmt != nullptr; }
int MoviePlayer::videoWidth() const { return d->width; }
int MoviePlayer::videoHeight() const { return d->height; }
bool MoviePlayer::hasFrameRate() const { return d->rate.num > 0; }
std::int64_t MoviePlayer::duration() const { return d->durationTime; }
std::int64_t MoviePlayer::frameCount() const { return d->frames; }

// Without a rate, frames and media time are the same number. At 25 fps, frame 3 is 1,200,000
// units.
std::int64_t MoviePlayer::frameToTime(std::int64_t frame) const {
    if (d->rate.num <= 0) return frame;
    return av_rescale_q(frame, av_inv_q(d->rate), MediaTimeBase);
}

// Rounds down: at 25 fps, 1,300,000 units is 3.25 frames, which gives frame 3.
std::int64_t MoviePlayer::timeToFrame(std::int64_t time) const {
    if (d->rate.num <= 0) return time;
    return av_rescale_q_rnd(time, MediaTimeBase, av_inv_q(d->rate), static_cast<AVRounding>(AV_ROUND_DOWN));
}

// The play clock restarts from the frame shown, so a playing movie goes on from there, and the end
// can be reported again.
bool MoviePlayer::seek(std::int64_t time) {
    if (!isOpen()) return false;
    if (!d->seekTo(time)) return false;
    d->endReported = false;
    d->clockOrigin = d->now();
    d->playOrigin = d->shownTime;
    return true;
}

std::int64_t MoviePlayer::position() const { return d->shownTime; }

// Converts the shown frame to RGB32 at its own size on each call. The scaler context is reused
// while the size and format stay the same.
QImage MoviePlayer::currentFrame() const {
    if (!d->haveFrame) return QImage();
    const AVFrame* f = d->shown;
    d->sws = sws_getCachedContext(d->sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                  f->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->sws) return QImage();
    QImage image(f->width, f->height, QImage::Format_RGB32);
    if (image.isNull()) return QImage();
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    // sws_scale returns the rows written. Any shortfall gives a null image.
    if (sws_scale(d->sws, f->data, f->linesize, 0, f->height, planes, strides) != f->height) return QImage();
    return image;
}

// Restarts the clock from the frame on screen. endReported is not cleared here.
bool MoviePlayer::play() {
    if (!isOpen()) return false;
    d->playState = PlayState::Playing;
    d->clockOrigin = d->now();
    d->playOrigin = d->shownTime;
    return true;
}

void MoviePlayer::pause() {
    if (isOpen()) d->playState = PlayState::Paused;
}

void MoviePlayer::stop() {
    if (isOpen()) d->playState = PlayState::Stopped;
}

PlayState MoviePlayer::state() const { return d->playState; }

bool MoviePlayer::update() {
    if (!isOpen() || d->playState != PlayState::Playing || d->endReported) return false;
    // Milliseconds are scaled by 10,000 units each: 250 ms after a playOrigin of 0, due is
    // 2,500,000.
    std::int64_t due = d->playOrigin + (d->now() - d->clockOrigin) * (UnitsPerSecond / 1000);
    d->arm(UpdateBudgetMs);
    bool changed = false;
    for (;;) {
        if (!d->hasPending) {
            // Once at the end, nothing more is decoded.
            int r = d->eof ? 0 : d->decodeNext(d->pending);
            if (r < 0) break; // a damaged stretch or the budget ran out: try again next time
            if (r == 0) {
                d->eof = true;
                // The end is reached once the last frame has had its time on screen.
                std::int64_t lastEnd = d->shownTime + (d->rate.num > 0 ? frameToTime(1) : 0);
                if (due >= lastEnd || due >= d->durationTime) {
                    d->endReported = true;
                    if (d->onEnd) d->onEnd();
                }
                // If the last frame's time is not over yet, a later update() checks again.
                break;
            }
            d->settle(d->pending);
            d->hasPending = true;
        }
        // A frame not yet due waits in `pending`. Frames already passed are each shown and
        // replaced within this loop, so only the latest due frame stays.
        if (d->ptsToTime(d->pending->pts) > due) break;
        d->show(d->pending);
        d->hasPending = false;
        changed = true;
    }
    return changed;
}

void MoviePlayer::setEndCallback(std::function<void()> onEnd) { d->onEnd = std::move(onEnd); }

void MoviePlayer::setTimeLimits(int openMs, int seekMs) {
    d->openLimitMs = openMs;
    d->seekLimitMs = seekMs;
}

// An empty function brings back the steady clock.
void MoviePlayer::setClock(std::function<std::int64_t()> nowMs) { d->now = nowMs ? std::move(nowMs) : steadyMs; }

// 905,000,000 units is 90 s with 5,000,000 left over, which is 500 ms, giving "001:30.500".
// Negative times print as zero, and minutes beyond 999 widen the field.
std::string FormatMediaTime(std::int64_t time) {
    if (time < 0) time = 0;
    auto seconds = static_cast<std::uint32_t>(time / UnitsPerSecond);
    auto millis = static_cast<unsigned>((time % UnitsPerSecond) / 10'000);
    char text[32];
    std::snprintf(text, sizeof text, "%03u:%02u.%03u", seconds / 60, seconds % 60, millis);
    return text;
}

} // namespace media
