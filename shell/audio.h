// Positional sound: the digital driver with its 60 voices and one listener, the emitter
// kinds that decide where a sound plays and how loud, and the play and stop calls that
// the rest of the game uses.
#pragma once

#include <cstdint>

constexpr int kMaxSoundVoices = 60;        // positional voices allocated at start
constexpr int32_t kSoundBaseRate = 22050;  // the driver's rate; sample rates scale against it

// Emitter kinds: where a sound is heard from (see Sound_PlayAt).
enum SoundEmitterKind : int {
    EMIT_LISTENER = 0,       // at the listener, master volume
    EMIT_CREATURE = 1,       // a creature row in use, followed
    EMIT_EFFECT = 2,         // an effect record, followed
    EMIT_MISSILE = 3,        // a missile, placed once
    EMIT_POINT_TRACKED = 4,  // a point, followed
    EMIT_POINT_FLAT = 5,     // a point, heard at the listener
    EMIT_CREATURE_FLAT = 6,  // a creature row (in use or not), heard at the listener, rate kept
    EMIT_SPEAKER = 7,        // a creature row in use, speech volume
    EMIT_SPEECH_FLAT = 8,    // at the listener, speech volume
    EMIT_AMBIENT = 9,        // a point, ambient volume
    EMIT_WORLD_OBJECT = 10,  // a world object; the offset's z is the distance parameter
    EMIT_POINT_WIDE = 11,    // a point, followed
};

// The voices, for the sound-effect cache.
extern int32_t gSoundVoices[kMaxSoundVoices];
extern int32_t gSoundVoiceCount;
extern int32_t gSoundEAX;            // 1 when the effects provider is in use
extern int32_t gSoundPlaybackRate;   // 22050 x the slow-motion scale at the last listener update

struct SoundEmitter {
    uint8_t tracked;
    int32_t kind;
    int32_t index;
    float offset[3];
    float minDistance;
    float maxDistance;
    int32_t lastRate;   // playback rate last applied, 0 to apply at the next update
};

struct SoundListener {
    float position[3];
    float forward[3];
};
extern SoundListener gSoundListener;

// Opens the driver and the voices (and the music streams unless music is switched off).
// 0, or -1/-2/-3 when the device, its context or its format fails. With no positional
// mixer at all the error text is printed and the process ends with exit code 1.
int Audio_Open(unsigned window);
// Stops the music, frees every cache entry and closes the voices and the driver.
int Audio_Close();

// Plays a cache entry at the listener: the instance slot (0..7) or -1 bad entry, -3 no
// sample or slot, -4 the voice did not start.
int Sound_Play(int entry, int loop);
// Plays with `kind` at the origin; entry x 8 + instance, or the negative code.
int Sound_PlayKind(int entry, int kind);
// Plays at the emitter named by kind and index plus the offset: the instance slot, 0 when
// the creature or object does not exist, or the negative code.
int Sound_PlayAt(int entry, int loop, int kind, int index, const float* offset);
// As Sound_PlayAt for a caller that keeps the instance to stop it later: -1 (no instance)
// when the creature or object does not exist, so that no other sound's instance 0 is kept.
int Sound_PlayAtKept(int entry, int loop, int kind, int index, const float* offset);
void Sound_Stop(int entry, int instance);
// 0 while the instance plays (or has just finished this frame), else -1.
int Sound_IsPlaying(int entry, int instance);
// Once per rendered frame: the listener moves to the camera, followed voices move with
// their emitters, the cache trims and finished voices end.
void Audio_UpdateListener(const float* position, const float* viewMatrix);
// Yields an empty name: the spoke-object name table has no entries.
void SpokeObjectName_Find(const char* key, char* out);

// The emitter record of an entry's instance (for checks).
const SoundEmitter* Sound_Emitter(int entry, int instance);
