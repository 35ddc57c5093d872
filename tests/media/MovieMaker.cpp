/*
 * Writes a small test movie through FFmpeg's libraries: MPEG-1 in an MPEG stream when the path
 * ends in .mpg, otherwise MPEG-4 video in AVI. Each frame is one flat gray level from
 * TestMovieLevel with neutral chroma, so a reader can tell frames apart by their brightness. The
 * codec context, stream, frame and packet are allocated first, a do/while(false) block breaks out
 * at the first failure, and a single cleanup path frees them all; the result is true only once the
 * trailer is written.
 */
#include "MovieMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace testsupport {

// Frame 0 gives 16, frame 1 gives 24, frame 28 wraps to 16 + 224 % 220 = 20; values stay within
// 16..235.
int TestMovieLevel(int frame) { return 16 + (8 * frame) % 220; }

bool MakeTestMovie(const std::string& path, int frames, int fps, int width, int height) {
    bool mpg = path.size() > 4 && path.substr(path.size() - 4) == ".mpg";
    const AVCodec* encoder = avcodec_find_encoder(mpg ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG4);
    if (!encoder) return false;
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, mpg ? "mpeg" : "avi", path.c_str()) < 0 || !oc) return false;

    bool ok = false;
    AVCodecContext* enc = avcodec_alloc_context3(encoder);
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    do {
        if (!enc || !st || !frame || !pkt) break;
        enc->width = width;
        enc->height = height;
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->time_base = AVRational{1, fps};
        enc->framerate = AVRational{fps, 1};
        // A keyframe every five frames and no B-frames, so packets leave the encoder in frame
        // order.
        enc->gop_size = 5;
        enc->max_b_frames = 0;
        enc->bit_rate = 400000;
        // Formats that ask for global headers get the codec's headers as extradata.
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(enc, encoder, nullptr) < 0) break;
        if (avcodec_parameters_from_context(st->codecpar, enc) < 0) break;
        st->time_base = enc->time_base;
        st->avg_frame_rate = enc->framerate;
        if (avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) break;
        if (avformat_write_header(oc, nullptr) < 0) break;

        frame->format = enc->pix_fmt;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame, 0) < 0) break;
        // Sends one frame, or nullptr to flush, then writes every packet the encoder has ready,
        // with timestamps moved from 1/fps to the stream's time base.
        auto drain = [&](AVFrame* f) {
            if (avcodec_send_frame(enc, f) < 0) return false;
            while (avcodec_receive_packet(enc, pkt) == 0) {
                av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
                pkt->stream_index = st->index;
                if (av_interleaved_write_frame(oc, pkt) < 0) return false;
            }
            return true;
        };
        bool written = true;
        for (int i = 0; i < frames && written; ++i) {
            if (av_frame_make_writable(frame) < 0) {
                written = false;
                break;
            }
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) frame->data[0][y * frame->linesize[0] + x] = TestMovieLevel(i);
            // In 4:2:0 the two chroma planes are half size in both directions; 128 means no color.
            for (int y = 0; y < height / 2; ++y)
                for (int x = 0; x < width / 2; ++x) {
                    frame->data[1][y * frame->linesize[1] + x] = 128;
                    frame->data[2][y * frame->linesize[2] + x] = 128;
                }
            // The timestamp is the frame index in 1/fps units.
            frame->pts = i;
            written = drain(frame);
        }
        // Flushing with nullptr writes the packets the encoder still holds.
        if (!written || !drain(nullptr)) break;
        ok = av_write_trailer(oc) == 0;
    } while (false);
    // Only an output that was opened is closed.
    if (oc && oc->pb) avio_closep(&oc->pb);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avformat_free_context(oc);
    return ok;
}

} // namespace testsupport
