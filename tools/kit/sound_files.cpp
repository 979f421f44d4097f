// Generated sounds, the sound table, speech files and music tracks of the demo tree.
#include "tools/kit/sound_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/kit/datakit.h"

namespace kit {
namespace {

constexpr float kPi = 3.14159265f;

// Reads exactly four characters and writes no terminator, as chunk names have a fixed length.
void Tag(std::vector<uint8_t>* out, const char* tag) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(tag[i]));
}
// Keeps the low 16 bits, low byte first. U32 builds on it by sending its lower half before its
// upper half.
void U16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>* out, uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}

// Wraps the parts in a RIFF container. `extra` goes in as it is, so it must be a complete chunk
// with its own tag and size. `format` gets no padding byte, so its length must be even; the
// callers pass 16 or 20 bytes.
std::vector<uint8_t> Riff(const std::vector<uint8_t>& format, const std::vector<uint8_t>& extra,
                          const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    Tag(&out, "RIFF");
    // Counts what follows this field. A 16-byte format and 100 data bytes give 4 + 8 + 16 + 8 +
    // 100 = 136, in a file of 144 bytes.
    U32(&out, static_cast<uint32_t>(4 + 8 + format.size() + extra.size() + 8 + data.size() + (data.size() & 1)));
    Tag(&out, "WAVE");
    Tag(&out, "fmt ");
    U32(&out, static_cast<uint32_t>(format.size()));
    out.insert(out.end(), format.begin(), format.end());
    out.insert(out.end(), extra.begin(), extra.end());
    Tag(&out, "data");
    U32(&out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // Chunks start at even offsets. The padding byte counts in the RIFF size but not in the data
    // chunk's own size.
    if (data.size() & 1) out.push_back(0);
    return out;
}

const int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Step change by nibble: small differences lower the index by 1, large ones raise it by up to 8.
// Both halves match because the sign bit has no say in it.
const int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Encodes one sample against the running predictor, updating it as a decoder would.
int ImaEncode(int sample, int* predictor, int* index) {
    // The index must lie within 0..88; the clamp at the end of each call keeps it there for the
    // next.
    int step = kImaSteps[*index];
    int diff = sample - *predictor;
    int nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    // A decoder adds this eighth of a step as rounding. Leaving it out would let the predictor
    // drift away from what is heard.
    int delta = step >> 3;
    // Three comparisons with the step, its half and its quarter make the three bits. With a step
    // of 16, a predictor of 0 and a sample of 20, the first and last hold: the nibble is 5, the
    // predictor becomes 2 + 16 + 4 = 22 and the index rises by 4.
    if (diff >= step) {
        nibble |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= step >> 1) {
        nibble |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= step >> 2) {
        nibble |= 1;
        delta += step >> 2;
    }
    *predictor = std::clamp(*predictor + ((nibble & 8) ? -delta : delta), -32768, 32767);
    *index = std::clamp(*index + kImaIndex[nibble], 0, 88);
    return nibble;
}

}  // namespace

std::vector<int16_t> ToneSamples(float hz, int ms, int rate, float amplitude) {
    // rate x ms is worked out as an int, so at 22050 Hz a tone must stay below about 97 seconds.
    int count = rate * ms / 1000;
    // The fade takes a tenth of the tone but at most 5 ms: 60 ms at 22050 Hz has 1323 samples and
    // fades over 110. The minimum of 1 avoids dividing by zero in very short tones.
    int fade = std::max(1, std::min(count / 10, rate / 200));
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The smallest of full level, rise and fall wins. The first and last samples come out as
        // 0, so tones can be joined without a click.
        float envelope = std::min({1.0f, static_cast<float>(i) / fade, static_cast<float>(count - 1 - i) / fade});
        float v = std::sin(2.0f * kPi * hz * static_cast<float>(i) / static_cast<float>(rate));
        // An amplitude above 1 could leave the 16-bit range, so callers keep it at 1 or below.
        out[static_cast<size_t>(i)] = static_cast<int16_t>(v * envelope * amplitude * 32767.0f);
    }
    return out;
}

std::vector<int16_t> NoiseSamples(int ms, int rate, uint32_t seed, float amplitude) {
    int count = rate * ms / 1000;
    std::vector<int16_t> out(static_cast<size_t>(count));
    // Forces an odd start value, so seeds 6 and 7 give the same noise.
    uint32_t state = seed | 1;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // Uses the upper 16 bits, because the low bits of such a generator repeat quickly.
        // Subtracting 32768 centres the values on zero, from -1 to just below 1.
        float v = static_cast<float>(static_cast<int32_t>(state >> 16) - 32768) / 32768.0f;
        out[static_cast<size_t>(i)] = static_cast<int16_t>(v * amplitude * 32767.0f);
    }
    return out;
}

// `samples` holds the channels interleaved. The rate is only recorded in the header, so it must be
// the one the samples were made with, or pitch and length change.
std::vector<uint8_t> WavePcm16(const std::vector<int16_t>& samples, int rate, int channels) {
    std::vector<uint8_t> format;
    U16(&format, 1);
    U16(&format, static_cast<uint32_t>(channels));
    U32(&format, static_cast<uint32_t>(rate));
    U32(&format, static_cast<uint32_t>(rate * channels * 2));
    U16(&format, static_cast<uint32_t>(channels * 2));
    U16(&format, 16);
    std::vector<uint8_t> data;
    for (int16_t s : samples) U16(&data, static_cast<uint16_t>(s));
    return Riff(format, {}, data);
}

std::vector<uint8_t> WaveImaAdpcm(const std::vector<int16_t>& samples, int rate, int blockAlign) {
    // A block starts with a 4-byte header that carries one whole sample, and each later byte holds
    // two: 512 bytes make 508 x 2 + 1 = 1017 samples. The block size must be above 4.
    const int perBlock = (blockAlign - 4) * 2 + 1;
    std::vector<uint8_t> data;
    int predictor = 0, index = 0;
    for (size_t at = 0; at < samples.size(); at += static_cast<size_t>(perBlock)) {
        // Reads past the end give 0, which fills the last block to its full size.
        auto sample = [&](size_t i) { return i < samples.size() ? samples[i] : 0; };
        // Each block restarts from an exact sample, so coding errors do not carry over. The step
        // index does carry over and is stored in the header beside it.
        predictor = sample(at);
        U16(&data, static_cast<uint16_t>(predictor));
        data.push_back(static_cast<uint8_t>(index));
        data.push_back(0);
        for (int i = 1; i < perBlock; i += 2) {
            int lo = ImaEncode(sample(at + i), &predictor, &index);
            int hi = ImaEncode(sample(at + i + 1), &predictor, &index);
            // The earlier sample goes into the low half of the byte.
            data.push_back(static_cast<uint8_t>(lo | (hi << 4)));
        }
    }
    std::vector<uint8_t> format;
    U16(&format, 0x11);
    U16(&format, 1);
    U32(&format, static_cast<uint32_t>(rate));
    U32(&format, static_cast<uint32_t>(rate * blockAlign / perBlock));
    U16(&format, static_cast<uint32_t>(blockAlign));
    U16(&format, 4);
    // Two more format bytes follow, holding the samples per block.
    U16(&format, 2);
    U16(&format, static_cast<uint32_t>(perBlock));
    std::vector<uint8_t> fact;
    Tag(&fact, "fact");
    U32(&fact, 4);
    // The true sample count lets a reader drop the zeros that fill the last block.
    U32(&fact, static_cast<uint32_t>(samples.size()));
    return Riff(format, fact, data);
}

// `count` is the declared table size and need not match the number of rows given. A rate of 0 is
// left out of the line, and a full line reads 1, "ui_click.wav", 22050, R.
std::string MonSoundFileText(int count, const std::vector<MonSoundRow>& rows) {
    std::string text = "* sound table: row, \"file under sounds/\", rate, R for resident\n";
    text += std::to_string(count) + "\n";
    for (const MonSoundRow& r : rows) {
        text += std::to_string(r.row) + ", \"" + r.file + "\"";
        if (r.rate) text += ", " + std::to_string(r.rate);
        if (r.resident) text += ", R";
        text += "\n";
    }
    return text;
}

// Encodes mono samples with libavcodec and returns the raw packets one after another. An empty
// result stands for any failure, so a caller needs only that one test.
std::vector<uint8_t> EncodeMp2(const std::vector<int16_t>& samples, int rate) {
    std::vector<uint8_t> out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return out;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = ctx && frame && packet;
    if (ok) {
        ctx->sample_fmt = AV_SAMPLE_FMT_S16;
        ctx->sample_rate = rate;
        av_channel_layout_default(&ctx->ch_layout, 1);
        ctx->bit_rate = 64000;
        ok = avcodec_open2(ctx, codec, nullptr) >= 0;
    }
    auto drain = [&] {
        // A frame may yield no packet yet, or several, so this reads until the encoder has nothing
        // more to give.
        while (avcodec_receive_packet(ctx, packet) == 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    if (ok) {
        // The encoder sets its frame size when it is opened, so it can only be read after that.
        const int frameSize = ctx->frame_size;
        for (size_t at = 0; at < samples.size() && ok; at += static_cast<size_t>(frameSize)) {
            // The unref at the end of each turn resets these fields, and av_frame_get_buffer sizes
            // the buffer from them, so they are set again every time.
            frame->nb_samples = frameSize;
            frame->format = AV_SAMPLE_FMT_S16;
            frame->sample_rate = rate;
            av_channel_layout_default(&frame->ch_layout, 1);
            ok = av_frame_get_buffer(frame, 0) >= 0;
            if (!ok) break;
            auto* dst = reinterpret_cast<int16_t*>(frame->data[0]);
            for (int i = 0; i < frameSize; ++i) {
                size_t k = at + static_cast<size_t>(i);
                // Fills the last frame with silence. A 3-second demo track has 66144 samples,
                // which at 1152 per frame makes 57 full frames and one padded.
                dst[i] = k < samples.size() ? samples[k] : 0;
            }
            ok = avcodec_send_frame(ctx, frame) >= 0;
            av_frame_unref(frame);
            drain();
        }
        // A null frame tells the encoder that the input is over; the drain after it collects the
        // packets it still held back.
        avcodec_send_frame(ctx, nullptr);
        drain();
    }
    // These calls accept pointers that are still null, so a failed allocation takes the same way
    // out.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    // Drops packets gathered before a failure, so a cut-off track is never returned.
    if (!ok) out.clear();
    return out;
}

std::vector<uint8_t> DemoMusicTrack(int seed, int ms) {
    const int rate = 22050;
    static const float kScale[] = {220.0f, 246.9f, 261.6f, 293.7f, 329.6f, 349.2f, 392.0f, 440.0f};
    std::vector<int16_t> samples;
    const int noteMs = 250;
    // Spreads neighbouring seeds far apart, so that consecutive tracks do not start from nearly
    // equal states.
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (int t = 0; t < ms; t += noteMs) {
        state = state * 1664525u + 1013904223u;
        // Three of the top eight bits choose one of the eight notes. The last note is cut to fit:
        // 600 ms gives 250, 250 and 100.
        std::vector<int16_t> note = ToneSamples(kScale[(state >> 24) & 7], std::min(noteMs, ms - t), rate, 0.4f);
        samples.insert(samples.end(), note.begin(), note.end());
    }
    return EncodeMp2(samples, rate);
}

// Has to stay above the highest row in DemoMonSoundRows, which is 564.
int DemoMonSoundCount() { return 600; }

// Lists the rows group by group, with even and odd numbers sharing two files in the larger groups.
// Each file named here must also be among those WriteDemoSounds writes under sounds/.
std::vector<MonSoundRow> DemoMonSoundRows() {
    std::vector<MonSoundRow> rows = {
        {1, "ui_click.wav", 22050, true},
        {2, "ui_low.wav", 11025, true},
        {15, "slowmo_hum.wav", 22050, true},
    };
    // Creature sounds, registered when a creature that uses them appears.
    for (int r : {101, 102, 103, 104, 110, 111, 112, 113, 114, 115, 116})
        rows.push_back({r, (r % 2) ? "creature_grunt.wav" : "creature_hit_adpcm.wav", 22050, false});
    // Outdoor ambience by time of day, and indoor ambience.
    for (int r = 500; r <= 513; ++r) rows.push_back({r, (r % 2) ? "ambient_wind.wav" : "ambient_birds.wav", 22050, true});
    for (int r = 530; r <= 564; ++r) rows.push_back({r, (r % 2) ? "ambient_drip.wav" : "ambient_wind.wav", 22050, true});
    // The moving scenery's start and stop sounds (entity sound kinds 1 to 5: doors, lifts).
    for (int r : {402, 404, 406, 408, 119}) rows.push_back({r, "scenery_move.wav", 22050, false});
    for (int r : {403, 405, 407, 409, 412}) rows.push_back({r, "scenery_stop.wav", 22050, false});
    // Forcing a lock: a strained wrench, then the creak of the lock.
    for (int r : {419, 420, 421, 422}) rows.push_back({r, "lock_wrench.wav", 22050, false});
    for (int r : {460, 485, 486, 487}) rows.push_back({r, "lock_creak.wav", 22050, false});
    // The groups above are not in row order (402 comes after 564). std::sort may swap equal rows,
    // which does no harm as no row number appears twice.
    std::sort(rows.begin(), rows.end(), [](const MonSoundRow& a, const MonSoundRow& b) { return a.row < b.row; });
    return rows;
}

// Writes the wave files, then the table that refers to them, then the music. It stops at the first
// failure and leaves the files already written in place.
bool WriteDemoSounds(const std::string& root, std::string* error) {
    const int fast = 22050, slow = 11025;
    struct File {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<int16_t> birds = ToneSamples(1760.0f, 120, fast, 0.3f);
    std::vector<int16_t> chirp = ToneSamples(2093.0f, 80, fast, 0.3f);
    // The two notes join cleanly because ToneSamples starts and ends each one at zero.
    birds.insert(birds.end(), chirp.begin(), chirp.end());
    // All wave files are built in memory before the first is written. Generator and wave header
    // must get the same rate in each entry.
    const File files[] = {
        {"sounds/ui_click.wav", WavePcm16(ToneSamples(1000.0f, 60, fast), fast, 1)},
        {"sounds/ui_low.wav", WavePcm16(ToneSamples(300.0f, 150, slow), slow, 1)},
        {"sounds/slowmo_hum.wav", WavePcm16(ToneSamples(110.0f, 1000, fast, 0.25f), fast, 1)},
        {"sounds/creature_grunt.wav", WavePcm16(ToneSamples(180.0f, 250, fast), fast, 1)},
        {"sounds/creature_hit_adpcm.wav", WaveImaAdpcm(NoiseSamples(200, fast, 7), fast)},
        {"sounds/ambient_wind.wav", WavePcm16(NoiseSamples(1500, slow, 11, 0.15f), slow, 1)},
        {"sounds/ambient_birds.wav", WavePcm16(birds, fast, 1)},
        {"sounds/ambient_drip.wav", WaveImaAdpcm(ToneSamples(660.0f, 90, fast), fast)},
        {"sounds/scenery_move.wav", WavePcm16(NoiseSamples(600, fast, 13, 0.2f), fast, 1)},
        {"sounds/scenery_stop.wav", WavePcm16(ToneSamples(90.0f, 200, fast), fast, 1)},
        {"sounds/lock_wrench.wav", WavePcm16(NoiseSamples(250, fast, 17, 0.3f), fast, 1)},
        {"sounds/lock_creak.wav", WavePcm16(ToneSamples(240.0f, 180, fast, 0.3f), fast, 1)},
        // Speech: narration line 1234 in two parts, a remark of the party, an NPC line
        // (NPC 12, line 42, two parts) and a companion line (row 9, line 7).
        {"SPEECH/000-1611wav/EN001234_000.wav", WavePcm16(ToneSamples(400.0f, 300, fast), fast, 1)},
        {"SPEECH/000-1611wav/EN001234_001.wav", WavePcm16(ToneSamples(500.0f, 300, fast), fast, 1)},
        {"pctalk/wav/pct00042.wav", WavePcm16(ToneSamples(600.0f, 250, fast), fast, 1)},
        {"SPEECH/012-1622wav/EC004200_012.wav", WavePcm16(ToneSamples(350.0f, 300, fast), fast, 1)},
        {"SPEECH/012-1622wav/EC004201_012.wav", WavePcm16(ToneSamples(370.0f, 300, fast), fast, 1)},
        {"SPEECH/K01-1611wav/EK000700_001.wav", WavePcm16(ToneSamples(450.0f, 300, fast), fast, 1)},
    };
    for (const File& f : files)
        if (!WriteFileBytes(root, f.name, f.bytes, error)) return false;
    if (!WriteFileText(root, "MONSOUND.DAT", MonSoundFileText(DemoMonSoundCount(), DemoMonSoundRows()), error))
        return false;
    // Music: every track name the player knows, a few seconds each.
    static const char* const kTracks[] = {"KX_MainMenuTheme.mp3", "KX_openmix_music.mp3", "Outro.mp3",
                                          "Dephts.mp3",           "Tension.mp3",          "Credits.mp3",
                                          "Fight.mp3",            "Soulscreamer.mp3",     "Warrior.mp3",
                                          "Dangercombat.mp3",     "Enigma_flute.mp3",     "Death_KX.mp3",
                                          "Vornakcredits.mp3"};
    int seed = 1;
    for (const char* track : kTracks) {
        // The seed follows the position in the list, so moving a name gives that track another
        // tune.
        std::vector<uint8_t> bytes = DemoMusicTrack(seed++, 3000);
        if (bytes.empty()) {
            // `error` may be null here; the false result still reports the failure.
            if (error) *error = "the MP2 encoder is missing";
            return false;
        }
        if (!WriteFileBytes(root, std::string("MUSIC/") + track, bytes, error)) return false;
    }
    return true;
}

}  // namespace kit

VX_DEMO_STEP(sounds, 20, kit::WriteDemoSounds);
