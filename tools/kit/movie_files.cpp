// The demo movies: moving colour and a tone, MPEG-4 and MP2 in AVI, under ".bik" names.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tools/kit/datakit.h"
#include "tools/kit/movie_files.h"
#include "tools/kit/sound_files.h"

namespace kit {
namespace {

// Encodes short test clips through FFmpeg, each a coloured picture with a moving square and an
// optional tone. WriteDemoMovies turns its table into specs and hands them one by one to
// WriteMovieFile, which sets up the streams and encoders, writes the header, feeds pictures and
// sound in step, then flushes and writes the trailer. One Writer per file holds the FFmpeg
// objects, and its destructor releases them on every return path. Its single frame and single
// packet serve both encoders in turn, so each use must be finished before the next begins.
constexpr int kAudioRate = 44100;
constexpr int kAudioBitRate = 64000;
constexpr int kVideoBitRate = 400000;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kHues[6] = {{200, 40, 40}, {40, 170, 60}, {50, 80, 210}, {210, 180, 40}, {170, 60, 190}, {40, 180, 190}};

uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The picture of frame `n`: the clip's colour, darker towards the bottom, with a white
// square crossing from left to right.
void PaintFrame(AVFrame* f, const MovieSpec& spec, int n) {
    // The double remainder keeps negative hues in range: -1 becomes 5, and 7 becomes 1.
    const Rgb base = kHues[((spec.hue % 6) + 6) % 6];
    const int side = std::max(8, spec.height / 4);
    const int span = std::max(1, spec.width - side);
    // The square starts at the left edge and touches the right edge on the last frame. With a
    // width of 320 and a side of 60 the span is 260, so frame 11 of 12 puts it at x = 260. A
    // single-frame clip would divide by zero, hence the test.
    const int sqX = spec.frames > 1 ? span * n / (spec.frames - 1) : 0;
    const int sqY = (spec.height - side) / 2;
    auto rgbAt = [&](int x, int y) {
        if (x >= sqX && x < sqX + side && y >= sqY && y < sqY + side) return Rgb{255, 255, 255};
        // Shade is in 256ths, from 256 in the top row down to about half: row 239 of 240 gives
        // 129.
        int shade = 256 - 128 * y / std::max(1, spec.height);
        return Rgb{base.r * shade / 256, base.g * shade / 256, base.b * shade / 256};
    };
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            Rgb c = rgbAt(x, y);
            // Luma in the limited video range: black gives 16 and white 235. Rows are addressed
            // through linesize because FFmpeg may pad them beyond the picture width.
            f->data[0][y * f->linesize[0] + x] = Clamp8((66 * c.r + 129 * c.g + 25 * c.b + 128) / 256 + 16);
        }
    // In YUV 4:2:0 one chroma sample covers a 2 by 2 block; its colour is taken from the block's
    // top left pixel. Greys and white come out as 128 in both planes.
    for (int y = 0; y < spec.height / 2; ++y)
        for (int x = 0; x < spec.width / 2; ++x) {
            Rgb c = rgbAt(2 * x, 2 * y);
            f->data[1][y * f->linesize[1] + x] = Clamp8((-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256 + 128);
            f->data[2][y * f->linesize[2] + x] = Clamp8((112 * c.r - 94 * c.g - 18 * c.b + 128) / 256 + 128);
        }
}

// Owns the FFmpeg objects of one write.
struct Writer {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Set only once avio_open has succeeded, so the destructor knows there is an output to close.
    bool opened = false;

    // The output is closed before its format context is freed, since pb is reached through that
    // context. The streams belong to the context and go with it.
    ~Writer() {
        if (packet) av_packet_free(&packet);
        if (frame) av_frame_free(&frame);
        if (video) avcodec_free_context(&video);
        if (audio) avcodec_free_context(&audio);
        if (out) {
            if (opened) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    // Sends a frame (null flushes) and writes every packet the encoder gives back.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* input) {
        if (avcodec_send_frame(codec, input) < 0) return false;
        for (;;) {
            int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // The encoder counts in its own time base, while the muxer may have chosen another for
            // the stream when the header was written.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, so it can be
            // reused without an unref.
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
    }
};

// Returns false so that callers can report and leave in one statement; a null `error` drops the
// message.
bool Fail(std::string* error, const std::string& path, const char* what) {
    if (error) *error = path + ": " + what;
    return false;
}

}  // namespace

bool WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error) {
    // Even sizes are needed because the chroma planes have half the width and height; fps is later
    // used as a divisor.
    if (spec.width < 16 || spec.height < 16 || spec.width % 2 || spec.height % 2 || spec.fps <= 0 || spec.frames <= 0)
        return Fail(error, path, "bad movie size");
    std::error_code ec;
    std::filesystem::path target(path);
    // A failure here is not reported on its own; it shows when the file cannot be created.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    av_log_set_level(AV_LOG_QUIET);

    Writer w;
    // The container is named outright because the ".bik" extension does not stand for AVI.
    if (avformat_alloc_output_context2(&w.out, nullptr, "avi", path.c_str()) < 0 || !w.out)
        return Fail(error, path, "no AVI muxer");
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!videoCodec) return Fail(error, path, "no MPEG-4 encoder");
    w.videoStream = avformat_new_stream(w.out, nullptr);
    w.video = avcodec_alloc_context3(videoCodec);
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.videoStream || !w.video || !w.frame || !w.packet) return Fail(error, path, "out of memory");
    w.video->width = spec.width;
    w.video->height = spec.height;
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per picture, so the frame number serves directly as its timestamp.
    w.video->time_base = AVRational{1, spec.fps};
    w.video->framerate = AVRational{spec.fps, 1};
    w.video->bit_rate = kVideoBitRate;
    w.video->gop_size = spec.fps;
    w.video->max_b_frames = 0;
    // Must be set before the encoder is opened, as that is when it produces its global header.
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, videoCodec, nullptr) < 0) return Fail(error, path, "MPEG-4 encoder refused");
    w.videoStream->time_base = w.video->time_base;
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);

    std::vector<int16_t> tone;
    // Without a positive tone there is no audio stream, and w.audio stays null for the checks
    // below.
    if (spec.toneHz > 0) {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!audioCodec) return Fail(error, path, "no MP2 encoder");
        w.audioStream = avformat_new_stream(w.out, nullptr);
        w.audio = avcodec_alloc_context3(audioCodec);
        if (!w.audioStream || !w.audio) return Fail(error, path, "out of memory");
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = kAudioRate;
        av_channel_layout_default(&w.audio->ch_layout, 1);
        w.audio->bit_rate = kAudioBitRate;
        w.audio->time_base = AVRational{1, kAudioRate};
        if (avcodec_open2(w.audio, audioCodec, nullptr) < 0) return Fail(error, path, "MP2 encoder refused");
        w.audioStream->time_base = w.audio->time_base;
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        // The length is in milliseconds: 12 frames at 12 a second ask for 1000.
        tone = ToneSamples(spec.toneHz, spec.frames * 1000 / spec.fps, kAudioRate, 0.3f);
    }

    // The file is created only after the encoders have accepted their settings, so a refusal
    // leaves an existing target untouched.
    if (avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, path, "cannot create the file");
    w.opened = true;
    if (avformat_write_header(w.out, nullptr) < 0) return Fail(error, path, "cannot write the header");

    // Pictures and sound in time order, so the muxer interleaves them closely.
    const int samplesPerFrame = w.audio ? w.audio->frame_size : 0;
    size_t audioAt = 0;
    int64_t audioPts = 0;
    for (int n = 0; n < spec.frames; ++n) {
        // av_frame_unref resets these fields along with the buffer, so they are filled in again
        // for every picture and sound block.
        w.frame->format = AV_PIX_FMT_YUV420P;
        w.frame->width = spec.width;
        w.frame->height = spec.height;
        if (av_frame_get_buffer(w.frame, 0) < 0) return Fail(error, path, "out of memory");
        PaintFrame(w.frame, spec, n);
        w.frame->pts = n;
        bool ok = w.Encode(w.video, w.videoStream, w.frame);
        av_frame_unref(w.frame);
        if (!ok) return Fail(error, path, "picture encoding failed");
        // The sound up to the end of this picture.
        const size_t soundEnd = std::min(tone.size(), static_cast<size_t>(n + 1) * kAudioRate / spec.fps);
        // Sound goes out in whole encoder blocks and may run ahead of the picture. At 12 pictures
        // a second the first ends at sample 3675, which takes four MP2 blocks of 1152 (4608
        // samples); the second ends at 7350 and needs only three more.
        while (w.audio && audioAt < soundEnd) {
            w.frame->format = AV_SAMPLE_FMT_S16;
            w.frame->sample_rate = kAudioRate;
            w.frame->nb_samples = samplesPerFrame;
            av_channel_layout_default(&w.frame->ch_layout, 1);
            if (av_frame_get_buffer(w.frame, 0) < 0) return Fail(error, path, "out of memory");
            auto* dst = reinterpret_cast<int16_t*>(w.frame->data[0]);
            for (int i = 0; i < samplesPerFrame; ++i) {
                size_t k = audioAt + static_cast<size_t>(i);
                // The last block is padded with silence where the tone ends.
                dst[i] = k < tone.size() ? tone[k] : 0;
            }
            // Audio timestamps count samples, matching the time base of 1/kAudioRate.
            w.frame->pts = audioPts;
            audioAt += static_cast<size_t>(samplesPerFrame);
            audioPts += samplesPerFrame;
            ok = w.Encode(w.audio, w.audioStream, w.frame);
            av_frame_unref(w.frame);
            if (!ok) return Fail(error, path, "sound encoding failed");
        }
    }
    // Both encoders are flushed before the trailer, or packets they still hold would be lost.
    if (!w.Encode(w.video, w.videoStream, nullptr)) return Fail(error, path, "picture encoding failed");
    if (w.audio && !w.Encode(w.audio, w.audioStream, nullptr)) return Fail(error, path, "sound encoding failed");
    if (av_write_trailer(w.out) < 0) return Fail(error, path, "cannot finish the file");
    return true;
}

// Stops at the first movie that fails; those already written stay in place.
bool WriteDemoMovies(const std::string& root, std::string* error) {
    struct Demo {
        const char* name;
        int hue;
        float tone;
        int frames = 12;  // at 12 a second
    };
    // Every movie the game plays by number; the story, end and tutorial movies exist once
    // per language and carry the letter in front of their names. The tutorial, chosen from
    // the main menu, runs six seconds; the others a second each.
    static const Demo kDemos[] = {
        {"KX_Intro1.bik", 0, 330.0f},      {"EKorvex_narrative1.bik", 1, 392.0f}, {"pub_logo.bik", 2, 440.0f},
        {"zr_logo.bik", 3, 523.0f},        {"vornakcredits.bik", 4, 587.0f},      {"Eendgame.bik", 5, 659.0f},
        {"EVX5150_tutorial.bik", 1, 698.0f, kTutorialFrames},
    };
    for (const Demo& d : kDemos) {
        // A fresh spec for each movie leaves the size and frame rate at the MovieSpec defaults.
        MovieSpec spec;
        spec.hue = d.hue;
        spec.toneHz = d.tone;
        spec.frames = d.frames;
        if (!WriteMovieFile(root + "/bink_video/" + d.name, spec, error)) return false;
    }
    return true;
}

}  // namespace kit

VX_DEMO_STEP(movies, 60, kit::WriteDemoMovies);
