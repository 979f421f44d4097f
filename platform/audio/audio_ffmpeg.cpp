// FFmpeg decoding of compressed sound, from a file or a file image in memory, to
// interleaved 16-bit PCM at the file's own rate (mono stays mono, more channels mix to stereo).
#include <algorithm>
#include <cstring>

#include "platform/audio/audio_local.h"
#include "platform/codec/codec_libs.h"

namespace plat {
namespace {

// Decodes the best audio stream of a file or memory image with FFmpeg, reached through the
// function table from Codec_Libs. OpenFile and OpenMemory both end in Setup, which prepares the
// codec and the converter to 16-bit PCM. Read then draws on pending_, which DecodeMore refills one
// codec frame at a time, and Rewind starts over. Read and Rewind are meant for a decoder whose
// open returned true; after a failed open the destructor releases whatever was made.
constexpr int kIoBufferBytes = 16384;

// FFmpeg's read callback. The end must be reported as AVERROR_EOF, since a return of 0 does not
// mean end of file.
int ReadMemory(void* opaque, uint8_t* buf, int size) {
    auto* mem = static_cast<MemorySource*>(opaque);
    size_t left = mem->size - mem->pos;
    if (left == 0) return AVERROR_EOF;
    size_t n = std::min<size_t>(left, static_cast<size_t>(size));
    std::memcpy(buf, mem->bytes + mem->pos, n);
    mem->pos += n;
    return static_cast<int>(n);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    auto* mem = static_cast<MemorySource*>(opaque);
    // A size query, not a seek: the position must stay where it is.
    if (whence == AVSEEK_SIZE) return static_cast<int64_t>(mem->size);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(mem->pos); break;
    case SEEK_END: base = static_cast<int64_t>(mem->size); break;
    default: return -1;
    }
    int64_t target = base + offset;
    // A target equal to the size is allowed, and the next read then reports the end. With 1000
    // bytes, SEEK_END and -100 lead to 900.
    if (target < 0 || target > static_cast<int64_t>(mem->size)) return -1;
    mem->pos = static_cast<size_t>(target);
    return target;
}

}  // namespace

AvDecoder::~AvDecoder() {
    if (frame_) av_->av_frame_free(&frame_);
    if (packet_) av_->av_packet_free(&packet_);
    if (swr_) av_->swr_free(&swr_);
    if (codec_) av_->avcodec_free_context(&codec_);
    if (format_) av_->avformat_close_input(&format_);
    // Closing the format context leaves a custom I/O context alone, so it is freed here,
    // afterwards. The buffer is taken from io_ because FFmpeg may have replaced the one first
    // given to it.
    if (io_) {
        av_->av_freep(&io_->buffer);
        av_->avio_context_free(&io_);
    }
}

bool AvDecoder::OpenFile(const char* path) {
    av_ = Codec_Libs();
    if (!av_) return false;
    if (av_->avformat_open_input(&format_, path, nullptr, nullptr) < 0) return false;
    return Setup();
}

bool AvDecoder::OpenMemory(const uint8_t* bytes, size_t size) {
    av_ = Codec_Libs();
    if (!av_) return false;
    // The bytes are not copied and must stay valid while decoding goes on. FFmpeg keeps the
    // address of memory_, so the decoder must not be moved either.
    memory_ = MemorySource{bytes, size, 0};
    auto* buffer = static_cast<uint8_t*>(av_->av_malloc(kIoBufferBytes));
    if (!buffer) return false;
    io_ = av_->avio_alloc_context(buffer, kIoBufferBytes, 0, &memory_, ReadMemory, nullptr, SeekMemory);
    if (!io_) {
        // Without an I/O context nothing else holds the buffer yet, so it is freed by hand.
        av_->av_free(buffer);
        return false;
    }
    format_ = av_->avformat_alloc_context();
    if (!format_) return false;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (av_->avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) return false;  // frees format_
    return Setup();
}

bool AvDecoder::Setup() {
    if (av_->avformat_find_stream_info(format_, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream_ = av_->av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return false;
    codec_ = av_->avcodec_alloc_context3(codec);
    if (!codec_) return false;
    if (av_->avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0) return false;
    if (av_->avcodec_open2(codec_, codec, nullptr) < 0) return false;
    rate_ = codec_->sample_rate;
    // Mono stays 1; stereo, 5.1 and the like become 2.
    channels_ = codec_->ch_layout.nb_channels >= 2 ? 2 : 1;
    if (rate_ <= 0 || codec_->ch_layout.nb_channels <= 0) return false;
    AVChannelLayout outLayout;
    av_->av_channel_layout_default(&outLayout, channels_);
    // The rate is the same on both sides, so only sample format and channel layout are converted.
    if (av_->swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, rate_, &codec_->ch_layout, codec_->sample_fmt,
                            rate_, 0, nullptr) < 0 ||
        av_->swr_init(swr_) < 0)
        return false;
    packet_ = av_->av_packet_alloc();
    frame_ = av_->av_frame_alloc();
    return packet_ && frame_;
}

// Decodes one more frame into pending_; false at the end of the stream.
bool AvDecoder::DecodeMore() {
    // Takes a finished frame if the codec has one, and feeds it another packet only when it
    // answers EAGAIN.
    for (;;) {
        int got = av_->avcodec_receive_frame(codec_, frame_);
        if (got == 0) {
            // This is an upper bound; the resize after the conversion cuts pending_ back to what
            // was really written.
            int outFrames = av_->swr_get_out_samples(swr_, frame_->nb_samples);
            size_t at = pending_.size();
            pending_.resize(at + static_cast<size_t>(outFrames) * channels_);
            uint8_t* out = reinterpret_cast<uint8_t*>(pending_.data() + at);
            int converted = av_->swr_convert(swr_, &out, outFrames, const_cast<const uint8_t**>(frame_->extended_data),
                                        frame_->nb_samples);
            pending_.resize(at + static_cast<size_t>(converted > 0 ? converted : 0) * channels_);
            av_->av_frame_unref(frame_);
            return true;
        }
        if (got == AVERROR_EOF) return false;
        if (got != AVERROR(EAGAIN)) return false;
        if (drained_) return false;
        int read = av_->av_read_frame(format_, packet_);
        if (read < 0) {
            drained_ = true;
            // A null packet puts the codec into draining, so frames it still holds back come out
            // before the end is reported.
            av_->avcodec_send_packet(codec_, nullptr);
            continue;
        }
        // Packets of other streams, such as cover art, are skipped, but still have to be
        // unreferenced.
        if (packet_->stream_index == stream_) av_->avcodec_send_packet(codec_, packet_);
        av_->av_packet_unref(packet_);
    }
}

// Appends up to the given number of frames to out and returns how many; 0 means the end. Surplus
// waits in pending_: asked for 1000 frames when the codec yields 1152, it leaves 152 for the next
// call.
int AvDecoder::Read(std::vector<int16_t>* out, int frames) {
    if (!codec_) return 0;
    while (static_cast<int>(pending_.size() / channels_) < frames) {
        if (!DecodeMore()) break;
    }
    size_t take = std::min(pending_.size(), static_cast<size_t>(frames) * channels_);
    out->insert(out->end(), pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
    return static_cast<int>(take / channels_);
}

bool AvDecoder::Rewind() {
    if (!codec_) return false;
    if (av_->av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_->avformat_seek_file(format_, stream_, INT64_MIN, 0, INT64_MAX, 0) < 0)
        return false;
    // After draining, a codec gives nothing more until it is flushed. Samples still pending belong
    // to the old position and are dropped too.
    av_->avcodec_flush_buffers(codec_);
    pending_.clear();
    drained_ = false;
    return true;
}

}  // namespace plat
