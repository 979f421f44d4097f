// Music streams: a file decoded by FFmpeg a little ahead of the mixer into a ring of
// OpenAL buffers queued on a source of its own. Streams_Pump keeps the rings filled.
#include <AL/al.h>

#include <algorithm>
#include <memory>

#include "platform/audio/audio_local.h"
#include "platform/sys/files.h"

namespace plat {

namespace {
// Feed does the main work here: it takes played buffers off the source, refills them from the
// decoder, queues them again and starts a source that has not begun or has run dry. Stream_Start
// makes the first call, and Streams_Pump repeats it for the streams that are started and not
// paused. The s_streams list lets the pump and the shutdown reach the open streams, and
// Stream_Close takes a stream off that list before freeing it.
constexpr int kStreamBuffers = 6;      // buffers queued per stream
constexpr int kStreamFrames = 4096;    // frames per buffer (about 0.1 s at 44.1 kHz)
}  // namespace

struct Stream {
    AvDecoder decoder;
    ALuint source = 0;
    ALuint buffers[kStreamBuffers] = {};
    // A stack of indices into buffers; the first freeCount entries are the buffers not queued on
    // the source.
    int freeBuffers[kStreamBuffers] = {};
    int freeCount = 0;
    // 0 repeats the file without end; with any other value Feed ends the stream at the end of the
    // file.
    int loopCount = 1;
    bool started = false;
    bool paused = false;
    bool ended = false;  // the decoder has nothing more to give
    int64_t framesQueued = 0;
};

namespace {

// Plain pointers to the streams Stream_Open handed out; Streams_CloseAll deletes them, so callers
// must not use theirs afterwards.
std::vector<Stream*> s_streams;

int BufferIndex(Stream* s, ALuint buffer) {
    for (int i = 0; i < kStreamBuffers; ++i)
        if (s->buffers[i] == buffer) return i;
    return -1;
}

// Takes back the buffers the mixer has played and fills and queues every free one.
void Feed(Stream* s) {
    ALint processed = 0;
    // A stopped source counts its whole queue as processed, so after an underrun every buffer
    // comes back here.
    alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint done = 0;
        alSourceUnqueueBuffers(s->source, 1, &done);
        int index = BufferIndex(s, done);
        if (index >= 0) s->freeBuffers[s->freeCount++] = index;
    }
    std::vector<int16_t> pcm;
    while (s->freeCount > 0 && !s->ended) {
        pcm.clear();
        int frames = s->decoder.Read(&pcm, kStreamFrames);
        if (frames == 0) {
            // The framesQueued test keeps a file that never gave a frame from being rewound over
            // and over.
            if (s->loopCount == 0 && s->framesQueued > 0 && s->decoder.Rewind()) continue;
            s->ended = true;
            break;
        }
        ALuint buffer = s->buffers[s->freeBuffers[--s->freeCount]];
        // The size is in bytes: 4096 stereo frames are 8192 samples, or 16384 bytes.
        alBufferData(buffer, s->decoder.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), s->decoder.rate());
        alSourceQueueBuffers(s->source, 1, &buffer);
        s->framesQueued += frames;
    }
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    alGetSourcei(s->source, AL_BUFFERS_QUEUED, &queued);
    // An underrun stops the source; start it again while there is something to play.
    if (state != AL_PLAYING && state != AL_PAUSED && queued > 0 && s->started && !s->paused) alSourcePlay(s->source);
}

}  // namespace

Stream* Stream_Open(const char* fileName) {
    if (!Audio_DriverOpen()) return nullptr;
    auto stream = std::make_unique<Stream>();
    std::string path = ResolvePath(fileName);
    if (!stream->decoder.OpenFile(path.c_str())) return nullptr;
    // Clears any older error, so that the check below sees only what alGenSources raised.
    alGetError();
    alGenSources(1, &stream->source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alGenBuffers(kStreamBuffers, stream->buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &stream->source);
        return nullptr;
    }
    for (int i = 0; i < kStreamBuffers; ++i) stream->freeBuffers[i] = i;
    stream->freeCount = kStreamBuffers;
    // Position zero relative to the listener, with no rolloff, keeps the music's level the same
    // wherever the listener moves.
    alSourcei(stream->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(stream->source, AL_POSITION, 0, 0, 0);
    alSourcef(stream->source, AL_ROLLOFF_FACTOR, 0.0f);
    s_streams.push_back(stream.get());
    return stream.release();
}

void Stream_Close(Stream* stream) {
    if (!stream) return;
    s_streams.erase(std::remove(s_streams.begin(), s_streams.end(), stream), s_streams.end());
    if (Audio_DriverOpen()) {
        alSourceStop(stream->source);
        // OpenAL refuses to delete a buffer still queued on a source, so the queue is dropped
        // before the buffers are deleted.
        alSourcei(stream->source, AL_BUFFER, 0);
        alDeleteSources(1, &stream->source);
        alDeleteBuffers(kStreamBuffers, stream->buffers);
    }
    delete stream;
}

// Stream_Close erases the stream from the list, so taking the last one each time ends the loop
// without a stale iterator.
void Streams_CloseAll() {
    while (!s_streams.empty()) Stream_Close(s_streams.back());
}

void Stream_SetLoopCount(Stream* stream, int count) {
    if (stream) stream->loopCount = count;
}

void Stream_SetVolume(Stream* stream, float left, float right) {
    if (!stream) return;
    // A source has a single gain, so the two sides are averaged: left 1.0 and right 0.0 give 0.5.
    float gain = std::clamp((left + right) * 0.5f, 0.0f, 1.0f);
    alSourcef(stream->source, AL_GAIN, gain);
}

void Stream_Start(Stream* stream) {
    if (!stream) return;
    stream->started = true;
    stream->paused = false;
    Feed(stream);
}

void Stream_Pause(Stream* stream, bool pause) {
    if (!stream || !stream->started) return;
    stream->paused = pause;
    if (pause) {
        alSourcePause(stream->source);
    } else {
        Feed(stream);
    }
}

int Stream_Status(Stream* stream) {
    if (!stream || !stream->started) return STREAM_STOPPED;
    if (stream->paused) return STREAM_STOPPED;
    // Until the decoder ends, a dry queue is only an underrun that Feed can refill, so the stream
    // still counts as playing.
    if (!stream->ended) return STREAM_PLAYING;
    ALint state = AL_STOPPED, queued = 0, processed = 0;
    alGetSourcei(stream->source, AL_SOURCE_STATE, &state);
    alGetSourcei(stream->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(stream->source, AL_BUFFERS_PROCESSED, &processed);
    if (state == AL_PLAYING && queued > processed) return STREAM_PLAYING;
    return STREAM_DONE;
}

// Runs ahead of what is heard by the buffers still queued, and keeps growing across loops.
int64_t Stream_FramesQueued(Stream* stream) { return stream ? stream->framesQueued : 0; }

// Six full buffers last about 0.56 s at 44.1 kHz (24576 / 44100); a longer gap between calls lets
// the music break off.
void Streams_Pump() {
    for (Stream* s : s_streams)
        if (s->started && !s->paused) Feed(s);
}

void Stream_FinishForTest(Stream* stream) {
    if (!stream) return;
    stream->ended = true;
    alSourceStop(stream->source);
}

}  // namespace plat
