// Least forms (see effect_services.h); the effect system and missile work replace them.
#include "objects/effect_services.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

// Notes start and stop requests in the service-call log and keeps one piece of state, a flag for
// each creature row and hand key that tells whether a bone emitter was started. Starting sets the
// flag, stopping clears it and IsBoneEmitterActive reads it; fire swords keep no state here, so
// their lookups report none.
void StartFireSword(int row, const int32_t* params) {
    ServiceCall_Note("StartFireSword(%d, %d, %d)", row, params[0], params[kFireSwordParams - 1]);
}

int FindFireSword(int row) { return -1; }
bool FireSwordValues(int row, int* toHit, int* damage, int* hitKind, int* fireKind) { return FindFireSword(row) >= 0; }

namespace {
// Which hand keys of each creature row hold a started bone emitter (keys 0..7 are kept).
constexpr int kTrackedKeys = 8;
bool s_boneEmitterOn[MAX_MONSTER_ROWS][kTrackedKeys];

// Guards the flag array; a key outside 0..7 is still noted but its emitter never reads as active.
bool Tracked(int row, int32_t key) { return row >= 0 && row < MAX_MONSTER_ROWS && key >= 0 && key < kTrackedKeys; }
}  // namespace

bool IsBoneEmitterActive(int row, int32_t key) { return Tracked(row, key) && s_boneEmitterOn[row][key]; }

void StartBoneEmitter(int row, int32_t preset, int32_t key, const int32_t* textures, int32_t sound, int32_t value) {
    ServiceCall_Note("StartBoneEmitter(%d, %d, %d, %d, %d, %d, %d, %d)", row, preset, key, textures[0], textures[1],
                     textures[2], sound, value);
    if (Tracked(row, key)) s_boneEmitterOn[row][key] = true;
}

void StopBoneEmitters(int row, int32_t key) {
    ServiceCall_Note("StopBoneEmitters(%d, %d)", row, key);
    // A key of -1 clears all eight flags of the row.
    for (int k = 0; k < kTrackedKeys; ++k)
        if (Tracked(row, k) && (key == -1 || key == k)) s_boneEmitterOn[row][k] = false;
}

void StopFireSword(int row) { ServiceCall_Note("StopFireSword(%d)", row); }
void ClearStormTargets(int row) { ServiceCall_Note("ClearStormTargets(%d)", row); }
