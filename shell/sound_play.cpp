// Playing cache entries at their emitters and moving the followed voices every frame.
#include <algorithm>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/sound_emitters.h"
#include "platform/audio/audio.h"
#include "shell/audio.h"
#include "shell/audio_local.h"
#include "shell/config.h"
#include "shell/frame_clock.h"
#include "shell/sfx_cache.h"

namespace {

constexpr float kNearDistance = 5120.0f;     // full level inside this distance
constexpr float kFarDistance = 98304.0f;
constexpr float kAmbientNear = 2048.0f;
constexpr float kAmbientFar = 65536.0f;
constexpr float kObjectNear = 1024.0f;

bool CreatureRow(int row) { return row >= 0 && row < MAX_MONSTER; }
bool CreatureInUse(int row) { return CreatureRow(row) && Monster[row].inUse != 0; }

// A null offset counts as zero.
void AddOffset(const float* base, const float* offset, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = base[i] + (offset ? offset[i] : 0.0f);
}

// Tracked kinds have their emitter remembered by Sound_PlayAt and are placed anew each frame by
// Audio_UpdateListener. The others, missiles and ambient sounds among them, are left by that loop
// with the place, level and rate they started with.
bool IsTrackedKind(int kind) {
    switch (kind) {
    case EMIT_CREATURE:
    case EMIT_EFFECT:
    case EMIT_POINT_TRACKED:
    case EMIT_CREATURE_FLAT:
    case EMIT_SPEAKER:
    case EMIT_WORLD_OBJECT:
    case EMIT_POINT_WIDE: return true;
    default: return false;
    }
}

// Where the emitter is now; false when it does not exist (nothing plays or moves).
bool EmitterPosition(int kind, int index, const float* offset, float* out) {
    static const float kZero[3] = {0, 0, 0};
    if (!offset) offset = kZero;
    float base[3];
    switch (kind) {
    case EMIT_CREATURE:
    case EMIT_SPEAKER:
        if (!CreatureInUse(index)) return false;
        AddOffset(Monster[index].position, offset, out);
        return true;
    // Unlike the two kinds above, the row need not be in use, so a sound goes on being updated
    // after its creature is gone.
    case EMIT_CREATURE_FLAT:
        if (!CreatureRow(index)) return false;
        AddOffset(Monster[index].position, offset, out);
        return true;
    case EMIT_EFFECT:
        if (!Effect_SoundPosition(index, base)) return false;
        AddOffset(base, offset, out);
        return true;
    case EMIT_MISSILE:
        if (!Missile_SoundPosition(index, base)) return false;
        AddOffset(base, offset, out);
        return true;
    // Only the height of the offset is applied here. Its third value is not a position for this
    // kind: Sound_PlayAt hands it to SetDistances as the range parameter.
    case EMIT_WORLD_OBJECT:
        if (!TerrObj_SoundPosition(index, base)) return false;
        out[0] = base[0];
        out[1] = base[1] + offset[1];
        out[2] = base[2];
        return true;
    case EMIT_LISTENER:
    case EMIT_SPEECH_FLAT: std::memcpy(out, gSoundListener.position, sizeof(float) * 3); return true;
    // For the point kinds the offset is itself the world position, and the index is ignored.
    case EMIT_POINT_TRACKED:
    case EMIT_POINT_FLAT:
    case EMIT_AMBIENT:
    case EMIT_POINT_WIDE: std::memcpy(out, offset, sizeof(float) * 3); return true;
    default: std::memset(out, 0, sizeof(float) * 3); return true;
    }
}

// The master volume times the volume of the kind's group, held to 0..1. A master of 0.8 and an
// effects volume of 0.5 give 0.4. Listener sounds follow the master alone.
float VolumeFor(int kind) {
    float volume = gVolumeMaster;
    switch (kind) {
    case EMIT_LISTENER: break;
    case EMIT_SPEAKER:
    case EMIT_SPEECH_FLAT: volume *= gVolumeKinds78; break;
    case EMIT_AMBIENT: volume *= gVolumeAmbient; break;
    default: volume *= gVolumeEffects; break;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

// Places the voice relative to the listener, sets its level and, when the playback rate
// has changed since it was last applied, its rate.
void Sound_UpdateVoice(int entry, int instance, const float* position, int kind) {
    SoundEmitter& rec = gSoundEmitters[entry][instance];
    // A maximum distance of 0 marks a flat sound, which is put at the listener whatever position
    // was passed in. SetDistances must therefore have filled the record before this runs.
    if (rec.maxDistance != 0.0f) {
        SFXCache_SetPosition(entry, instance, position[0] - gSoundListener.position[0],
                             position[1] - gSoundListener.position[1], position[2] - gSoundListener.position[2]);
        const float* f = gSoundListener.forward;
        plat::Listener_SetOrientation(f[0], f[1], f[2], 0, 1, 0);
    } else {
        SFXCache_SetPosition(entry, instance, 0, 0, 0);
    }
    SFXCache_SetVolume(entry, instance, VolumeFor(kind));
    if (gSoundPlaybackRate != rec.lastRate) {
        // Sounds carried on a creature at the listener keep their own rate in slow motion.
        SFXCache_SetRate(entry, instance, kind == EMIT_CREATURE_FLAT ? kSoundBaseRate : gSoundPlaybackRate);
        rec.lastRate = gSoundPlaybackRate;
    }
}

// Fills only the emitter record; Sound_PlayCore passes the values on to the voice once it has
// started.
void SetDistances(SoundEmitter& rec, int kind, float parameter) {
    switch (kind) {
    case EMIT_LISTENER:
    case EMIT_POINT_FLAT:
    case EMIT_CREATURE_FLAT:
    case EMIT_SPEECH_FLAT: rec.minDistance = rec.maxDistance = 0.0f; break;
    case EMIT_AMBIENT:
        rec.minDistance = kAmbientNear;
        rec.maxDistance = kAmbientFar;
        break;
    case EMIT_WORLD_OBJECT:
        rec.minDistance = kObjectNear;
        // A parameter of 8192 gives a range of 16384. A parameter of 0 gives a maximum of 0, which
        // Sound_UpdateVoice then treats as a flat sound.
        rec.maxDistance = 2.0f * parameter;
        break;
    case EMIT_POINT_WIDE:
        rec.minDistance = kAmbientNear;
        rec.maxDistance = kFarDistance;
        break;
    default:  // creatures and speakers, effects, missiles, tracked points, other kinds
        rec.minDistance = kNearDistance;
        rec.maxDistance = kFarDistance;
        break;
    }
}

// Returns the instance slot, or -1 for a bad entry, -3 when no slot, voice or sample can be had,
// and -4 when the voice does not start. The tracked flag is left to the caller.
int Sound_PlayCore(int entry, int loop, const float* position, int kind, float parameter) {
    if (entry < 0 || entry >= kSfxEntries) return -1;
    int instance = SFXCache_GetInstanceRef(entry);
    if (instance == -1) return -1;
    if (instance < 0) return -3;
    SoundEmitter& rec = gSoundEmitters[entry][instance];
    // Forgets the rate applied for the slot's previous sound, so that Sound_UpdateVoice sees a
    // change and sets the rate for this one.
    rec.lastRate = 0;
    SetDistances(rec, kind, parameter);
    if (SFXCache_StartVoice(entry, instance, loop) != 0) return -4;
    // Distances, position, volume and rate are set after the start because the cache ignores them
    // for a slot without a voice.
    SFXCache_SetDistances(entry, instance, rec.minDistance, rec.maxDistance);
    Sound_UpdateVoice(entry, instance, position, kind);
    return instance;
}

}  // namespace

int Sound_Play(int entry, int loop) {
    float here[3];
    EmitterPosition(EMIT_LISTENER, -1, nullptr, here);
    int instance = Sound_PlayCore(entry, loop, here, EMIT_LISTENER, 0.0f);
    // The slot's last sound may have left the flag set, as the frame loop skips slots without a
    // voice and does not clear them. Left set, it would drag this sound to the old emitter.
    if (instance >= 0) gSoundEmitters[entry][instance].tracked = 0;
    return instance;
}

// Plays once from the world origin without tracking. The result packs entry and instance into one
// number: entry 5, instance 3 gives 5 * 8 + 3 = 43. Negative results are the codes of
// Sound_PlayCore.
int Sound_PlayKind(int entry, int kind) {
    static const float kOrigin[3] = {0, 0, 0};
    int instance = Sound_PlayCore(entry, 0, kOrigin, kind, 0.0f);
    if (instance < 0) return instance;
    gSoundEmitters[entry][instance].tracked = 0;
    return entry * kSfxInstances + instance;
}

// Returns the instance slot or a negative code of Sound_PlayCore. A missing emitter gives 0 and
// plays nothing.
int Sound_PlayAt(int entry, int loop, int kind, int index, const float* offset) {
    static const float kZero[3] = {0, 0, 0};
    if (!offset) offset = kZero;
    float position[3];
    if (!EmitterPosition(kind, index, offset, position)) return 0;
    float parameter = kind == EMIT_WORLD_OBJECT ? offset[2] : 0.0f;
    int instance = Sound_PlayCore(entry, loop, position, kind, parameter);
    if (instance < 0) return instance;
    SoundEmitter& rec = gSoundEmitters[entry][instance];
    rec.tracked = IsTrackedKind(kind) ? 1 : 0;
    if (rec.tracked) {
        rec.kind = kind;
        rec.index = index;
        // The offset is copied, so the caller's array need not outlive the call.
        std::memcpy(rec.offset, offset, sizeof rec.offset);
    }
    return instance;
}

// For callers that keep the instance: a missing emitter gives -1 here, where the 0 from
// Sound_PlayAt could not be told from slot 0.
int Sound_PlayAtKept(int entry, int loop, int kind, int index, const float* offset) {
    float position[3];
    if (!EmitterPosition(kind, index, offset, position)) return -1;
    return Sound_PlayAt(entry, loop, kind, index, offset);
}

void Sound_Stop(int entry, int instance) { SFXCache_StopInstance(entry, instance); }

// Folds the cache's several failure codes into -1. A finished voice still reads 0 until
// SFXCache_EndDone has collected it.
int Sound_IsPlaying(int entry, int instance) { return SFXCache_IsPlaying(entry, instance) == 0 ? 0 : -1; }

// Run once a frame. The listener and the playback rate are stored first because each voice updated
// below is placed and pitched from them. A time scale of 0.5 halves the rate, and
// Sound_UpdateVoice notices the change through lastRate.
void Audio_UpdateListener(const float* position, const float* viewMatrix) {
    std::memcpy(gSoundListener.position, position, sizeof gSoundListener.position);
    // The forward vector is read from elements 6 to 8 of the matrix.
    std::memcpy(gSoundListener.forward, viewMatrix + 6, sizeof gSoundListener.forward);
    gSoundPlaybackRate = static_cast<int32_t>(static_cast<float>(kSoundBaseRate) * gTimeScale);
    for (int entry = 0; entry < kSfxEntries; ++entry) {
        for (int instance = 0; instance < kSfxInstances; ++instance) {
            SoundEmitter& rec = gSoundEmitters[entry][instance];
            if (!rec.tracked || !SFXCache_HasVoice(entry, instance)) continue;
            if (Sound_IsPlaying(entry, instance) == -1) {
                rec.tracked = 0;
                continue;
            }
            float where[3];
            // When the emitter is gone the voice plays on at its last place. Tracking stays on, so
            // it follows again if the emitter has a position later.
            if (!EmitterPosition(rec.kind, rec.index, rec.offset, where)) continue;
            Sound_UpdateVoice(entry, instance, where, rec.kind);
        }
    }
    SFXCache_Trim(kSfxBudgetBytes);
    SFXCache_EndDone();
}

const SoundEmitter* Sound_Emitter(int entry, int instance) {
    if (entry < 0 || entry >= kSfxEntries || instance < 0 || instance >= kSfxInstances) return nullptr;
    return &gSoundEmitters[entry][instance];
}
