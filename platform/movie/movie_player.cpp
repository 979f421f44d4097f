// Movies through FFmpeg: demux and decode the picture stream, pace it by the movie's own
// frame rate, convert pictures with swscale, and hand the sound track to an audio stream.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/codec/codec_libs.h"
#include "platform/movie/movie.h"
#include "platform/sys/files.h"
#include "platform/sys/sys.h"

namespace plat {

// One open movie. The FFmpeg pointers start null and belong to this struct, so Movie_Close can
// release one that Movie_Open left half built. Two flags end decoding in turn: the demuxer runs
// dry first, and the decoder may still hold pictures after that.
struct Movie {
    const CodecLibs* av = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    int stream = -1;
    int width = 0, height = 0;
    // Starts as the file's own figure or an estimate from its duration. Movie_DoFrame sets it to
    // the current frame when the pictures run out early or no count was known.
    int frameCount = 0;
    int current = 1;
    double fps = 0;
    bool drained = false;   // the demuxer has no more packets
    bool exhausted = false; // the decoder has no more pictures
    bool haveFrame = false;
    // Pacing: frame k is due at startUs + (k - 1) frame lengths.
    uint64_t startUs = 0;
    bool paused = false;
    // Holds a time only while paused; Movie_Pause uses it to shift startUs on resuming.
    uint64_t pausedAtUs = 0;
    Stream* sound = nullptr;
    // The last picture converted, in convertedFormat.
    std::vector<uint8_t> converted;
    int convertedPitch = 0;
    Format convertedFormat = FMT_UNKNOWN;
    // Cleared by each newly decoded picture, so copying the same picture again in the same format
    // skips the conversion.
    bool convertedValid = false;
};

namespace {

bool s_soundOutput = false;
uint64_t (*s_testClock)() = nullptr;

constexpr double kDefaultFps = 15.0;  // when the file names no rate

// The game's frame clock (the real clock, or with the fixed frame time a clock that moves
// on with every message-pump pass) extended to 64 bits, in microseconds.
uint64_t NowUs() {
    if (s_testClock) return s_testClock();
    // These statics are shared by all movies, so their times lie on one scale. The first call
    // returns 0 and later calls add what has passed since the call before.
    static bool started = false;
    static uint32_t last = 0;
    static uint64_t total = 0;
    uint32_t now = GetFrameClockMs();
    // The 32-bit subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x00000010 it adds 32 ms.
    if (started) total += static_cast<uint32_t>(now - last);
    started = true;
    last = now;
    return total * 1000u;
}

// Prefers the average rate and falls back to r_frame_rate. 30000/1001 gives about 29.97; a rate
// that is missing, at most 0.5 or at least 1000 becomes kDefaultFps, so callers can divide by the
// result.
double FrameRateOf(const AVStream* s) {
    AVRational r = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (r.num <= 0 || r.den <= 0) return kDefaultFps;
    double fps = av_q2d(r);
    return fps > 0.5 && fps < 1000.0 ? fps : kDefaultFps;
}

// Takes the container's frame count if there is one, else duration times rate, rounded. For
// example, 10 s at 29.97 fps is 299.7 frames, which gives 300. The stream's duration goes before
// the file's; 0 means unknown.
int FrameCountOf(const AVFormatContext* f, const AVStream* s, double fps) {
    if (s->nb_frames > 0 && s->nb_frames < INT32_MAX) return static_cast<int>(s->nb_frames);
    double seconds = 0;
    if (s->duration > 0 && s->time_base.den > 0)
        seconds = static_cast<double>(s->duration) * av_q2d(s->time_base);
    else if (f->duration > 0)
        seconds = static_cast<double>(f->duration) / AV_TIME_BASE;
    if (seconds <= 0) return 0;
    double frames = std::floor(seconds * fps + 0.5);
    return frames >= 1 && frames < INT32_MAX ? static_cast<int>(frames) : 0;
}

// FFmpeg names its byte formats in memory order, the graphics layer from the high bits down, so
// R8G8B8 maps to BGR24. Both 1-5-5-5 formats share RGB555 and differ only in bit 15, which
// FixUnusedBits sets.
AVPixelFormat PixelFormatOf(Format format) {
    switch (format) {
    case FMT_R5G6B5: return AV_PIX_FMT_RGB565LE;
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5: return AV_PIX_FMT_RGB555LE;
    case FMT_R8G8B8: return AV_PIX_FMT_BGR24;
    case FMT_X8R8G8B8: return AV_PIX_FMT_BGR0;
    case FMT_A8R8G8B8: return AV_PIX_FMT_BGRA;
    default: return AV_PIX_FMT_NONE;
    }
}

// Sets the bits swscale leaves undefined: the unused byte 0, the alpha opaque.
void FixUnusedBits(Format format, uint8_t* row, int width) {
    switch (format) {
    case FMT_X8R8G8B8:
        for (int x = 0; x < width; ++x) row[x * 4 + 3] = 0;
        break;
    case FMT_A8R8G8B8:
        for (int x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
        break;
    case FMT_A1R5G5B5:
        // On little-endian texels the second byte holds bit 15, the alpha bit.
        for (int x = 0; x < width; ++x) row[x * 2 + 1] |= 0x80;
        break;
    case FMT_X1R5G5B5:
        for (int x = 0; x < width; ++x) row[x * 2 + 1] &= 0x7F;
        break;
    default: break;
    }
}

// Receives the next picture into movie->frame; false when none is left.
bool DecodeNext(Movie* m) {
    const CodecLibs* av = m->av;
    for (;;) {
        int got = av->avcodec_receive_frame(m->codec, m->frame);
        if (got == 0) return true;
        // EAGAIN means the decoder wants more input. Another result, end of stream included, ends
        // the decoding.
        if (got != AVERROR(EAGAIN)) return false;
        if (m->drained) return false;
        int read = av->av_read_frame(m->format, m->packet);
        if (read < 0) {
            m->drained = true;
            // A null packet tells the decoder that no more input comes. It then gives out the
            // pictures it still holds back, so the loop goes on receiving instead of stopping
            // here.
            av->avcodec_send_packet(m->codec, nullptr);
            continue;
        }
        // Packets of other streams are read past and dropped; the sound track is read separately,
        // through the Stream that Movie_Open opens on the same file.
        if (m->packet->stream_index == m->stream) av->avcodec_send_packet(m->codec, m->packet);
        av->av_packet_unref(m->packet);
    }
}

}  // namespace

void Movie_UseSoundOutput() { s_soundOutput = true; }

void Movie_LoadLibrariesAhead() {
    // The once flag keeps repeated calls from starting more threads. The thread is detached, so
    // nobody joins it or sees its result.
    static std::once_flag started;
    std::call_once(started, [] { std::thread([] { Codec_Libs(); }).detach(); });
}
bool Movie_SoundOutputSelected() { return s_soundOutput; }

Movie* Movie_Open(const char* path) {
    if (!path || !*path) return nullptr;
    const CodecLibs* av = Codec_Libs();
    if (!av) return nullptr;
    std::string resolved = ResolvePath(path);
    auto* m = new Movie;
    m->av = av;
    auto fail = [m] {
        Movie_Close(m);
        return nullptr;
    };
    // The container is found from the content; the ".bik" name says nothing of it.
    if (av->avformat_open_input(&m->format, resolved.c_str(), nullptr, nullptr) < 0) return fail();
    if (av->avformat_find_stream_info(m->format, nullptr) < 0) return fail();
    const AVCodec* decoder = nullptr;
    m->stream = av->av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m->stream < 0 || !decoder) return fail();
    AVStream* s = m->format->streams[m->stream];
    m->codec = av->avcodec_alloc_context3(decoder);
    if (!m->codec || av->avcodec_parameters_to_context(m->codec, s->codecpar) < 0) return fail();
    if (av->avcodec_open2(m->codec, decoder, nullptr) < 0) return fail();
    m->width = m->codec->width;
    m->height = m->codec->height;
    // The upper bound keeps the size arithmetic in range: at 4 bytes per pixel a row is at most
    // 32768 bytes and a converted picture 256 MiB.
    if (m->width <= 0 || m->height <= 0 || m->width > 8192 || m->height > 8192) return fail();
    m->fps = FrameRateOf(s);
    m->frameCount = FrameCountOf(m->format, s, m->fps);
    m->packet = av->av_packet_alloc();
    m->frame = av->av_frame_alloc();
    if (!m->packet || !m->frame) return fail();
    // A sound track that does not open is no failure; the movie then plays silently with a null
    // sound.
    if (s_soundOutput && Audio_DriverOpen()) {
        m->sound = Stream_Open(resolved.c_str());
        if (m->sound) {
            Stream_SetLoopCount(m->sound, 1);
            Stream_Start(m->sound);
        }
    }
    // Taken last, so the time spent opening is not counted and frame 1 is due at once.
    m->startUs = NowUs();
    return m;
}

void Movie_Close(Movie* m) {
    if (!m) return;
    if (m->sound) Stream_Close(m->sound);
    const CodecLibs* av = m->av;
    if (m->sws) av->sws_freeContext(m->sws);
    if (m->frame) av->av_frame_free(&m->frame);
    if (m->packet) av->av_packet_free(&m->packet);
    if (m->codec) av->avcodec_free_context(&m->codec);
    if (m->format) av->avformat_close_input(&m->format);
    delete m;
}

int Movie_Width(const Movie* m) { return m ? m->width : 0; }
int Movie_Height(const Movie* m) { return m ? m->height : 0; }
int Movie_FrameCount(const Movie* m) { return m ? m->frameCount : 0; }
int Movie_CurrentFrame(const Movie* m) { return m ? m->current : 0; }
double Movie_FrameRate(const Movie* m) { return m ? m->fps : 0; }
bool Movie_HasSound(const Movie* m) { return m && m->sound; }
bool Movie_Paused(const Movie* m) { return m && m->paused; }

bool Movie_Wait(Movie* m) {
    if (!m) return false;
    // Comes before the pause check, so the streams are pumped while paused too.
    if (m->sound) Streams_Pump();
    if (m->paused) return true;
    double frameUs = 1000000.0 / m->fps;
    // Due times count from the start rather than from the previous frame, so rounding and late
    // calls do not add up. At 25 fps a frame lasts 40000 us and frame 3 is due 80000 us after the
    // start.
    auto dueUs = m->startUs + static_cast<uint64_t>(static_cast<double>(m->current - 1) * frameUs);
    return NowUs() < dueUs;
}

// Decodes the next picture in the file, whatever `current` says, so callers pair one call with
// each Movie_NextFrame to keep the two in step.
bool Movie_DoFrame(Movie* m) {
    if (!m || m->exhausted) return false;
    if (!DecodeNext(m)) {
        m->exhausted = true;
        // If 300 frames were estimated and the pictures end at frame 298, the count becomes 298
        // and Movie_NextFrame stops there.
        if (m->frameCount <= 0 || m->current < m->frameCount) m->frameCount = m->current;
        return false;
    }
    m->haveFrame = true;
    m->convertedValid = false;
    return true;
}

bool Movie_CopyToBuffer(Movie* m, void* dest, int pitch, int destWidth, int destHeight, int x, int y,
                        Format format) {
    if (!m || !m->haveFrame || !dest) return false;
    AVPixelFormat target = PixelFormatOf(format);
    if (target == AV_PIX_FMT_NONE) return false;
    int bpp = Gfx_FormatBytes(format);
    if (!m->convertedValid || m->convertedFormat != format) {
        // The source size comes from the picture itself, the target size from the opened movie, so
        // a picture of another size is scaled to fit. The call may free the old context, so its
        // result replaces m->sws even when null.
        m->sws = m->av->sws_getCachedContext(m->sws, m->frame->width, m->frame->height,
                                      static_cast<AVPixelFormat>(m->frame->format), m->width, m->height, target,
                                      SWS_POINT, nullptr, nullptr, nullptr);
        if (!m->sws) return false;
        // Rows are padded to a multiple of 16 bytes: 318 pixels of 2 bytes are 636 bytes and take
        // 640.
        m->convertedPitch = (m->width * bpp + 15) & ~15;
        m->converted.assign(static_cast<size_t>(m->convertedPitch) * static_cast<size_t>(m->height), 0);
        uint8_t* planes[4] = {m->converted.data(), nullptr, nullptr, nullptr};
        int pitches[4] = {m->convertedPitch, 0, 0, 0};
        if (m->av->sws_scale(m->sws, m->frame->data, m->frame->linesize, 0, m->frame->height, planes, pitches) <= 0)
            return false;
        for (int row = 0; row < m->height; ++row)
            FixUnusedBits(format, m->converted.data() + static_cast<size_t>(row) * static_cast<size_t>(m->convertedPitch),
                          m->width);
        m->convertedFormat = format;
        m->convertedValid = true;
    }
    // Cut to the destination.
    int left = std::max(0, x), top = std::max(0, y);
    // A 640 wide picture at x = -20 in a 600 wide buffer gives left 0 and right 600, and copying
    // starts at picture column 20.
    int right = std::min(destWidth, x + m->width), bottom = std::min(destHeight, y + m->height);
    // Wholly outside the destination counts as success with nothing copied.
    if (left >= right || top >= bottom) return true;
    auto* out = static_cast<uint8_t*>(dest);
    size_t bytes = static_cast<size_t>(right - left) * static_cast<size_t>(bpp);
    for (int row = top; row < bottom; ++row) {
        const uint8_t* src = m->converted.data() + static_cast<size_t>(row - y) * static_cast<size_t>(m->convertedPitch) +
                             static_cast<size_t>(left - x) * static_cast<size_t>(bpp);
        std::memcpy(out + static_cast<size_t>(row) * static_cast<size_t>(pitch) + static_cast<size_t>(left) * bpp,
                    src, bytes);
    }
    return true;
}

void Movie_NextFrame(Movie* m) {
    if (!m) return;
    if (m->current < m->frameCount) ++m->current;
}

void Movie_Pause(Movie* m, bool pause) {
    // A second pause must change nothing: it would overwrite pausedAtUs and the time already spent
    // paused would count as playing.
    if (!m || m->paused == pause) return;
    uint64_t now = NowUs();
    if (pause) {
        m->pausedAtUs = now;
    } else {
        m->startUs += now - m->pausedAtUs;  // the time spent paused does not count
    }
    m->paused = pause;
    if (m->sound) Stream_Pause(m->sound, pause);
}

// Movies already open keep a startUs from the former clock, so the clock has to be set before
// opening.
void Movie_SetClockForTest(uint64_t (*clock)()) { s_testClock = clock; }

}  // namespace plat
