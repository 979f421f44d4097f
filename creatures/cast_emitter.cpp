/*
 * Puts a bone emitter on a creature's key and schedules its end; calling again while it runs
 * extends it without a second start or sound.
 */
#include "creatures/cast_emitter.h"

#include "creatures/combat_events.h"
#include "net/effect_messages.h"
#include "objects/bone_emitters.h"

namespace {
constexpr int kSoundOnCreature = 1;
}  // namespace

void StartCastEmitter(int row, int preset, int key, const int32_t* textures, int startSound, int loopCue, int value,
                      float seconds) {
    if (!IsBoneEmitterActive(row, key)) {
        if (startSound != -1) {
            static const float kNoOffset[3] = {0, 0, 0};
            NetMsg_SFX(startSound, kSoundOnCreature, row, kNoOffset);
        }
        NetMsg_BONEEMITSTART(row, preset, key, textures, loopCue, value);
    }
    if (seconds > 0.0f) {
        // The key's older end events go first, or one would cut the extended emitter short.
        ZEMEvent_RemoveEvents(row, ZEMEV_EMITTEREND, key);
        ZEMEvent_AddEvent(row, 0, ZEMEV_EMITTEREND, 0, seconds, 0, key, 0);
    }
}
