// Prop proximity sounds: a list filled by the prop loader and checked against the listener
// once per frame on every machine.
#include "script/prop_sounds.h"

#include <cmath>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "shell/audio.h"
#include "shell/sound_table.h"

PropSound gPropSound[kMaxPropSounds];
int32_t gPropSoundCount;

namespace {

void RemoveAt(int i) {
    // Shifts the later entries down, which keeps their order. Index i then names the next entry,
    // so a loop must look at i again instead of stepping past it.
    for (int k = i + 1; k < gPropSoundCount; ++k) gPropSound[k - 1] = gPropSound[k];
    --gPropSoundCount;
}

GOBJ* ObjectAt(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

}  // namespace

void PropSounds_Add(int objectIndex, int sound, int radius) {
    if (radius <= 0 || gPropSoundCount >= kMaxPropSounds - 1) return;
    gPropSound[gPropSoundCount++] = PropSound{objectIndex, static_cast<int16_t>(sound), 0, radius, 0};
}

void PropSounds_Update(int listenerRow) {
    if (!Monster_RowInTable(listenerRow)) return;
    const float* listener = Monster[listenerRow].position;
    for (int i = 0; i < gPropSoundCount;) {
        PropSound& s = gPropSound[i];
        const GOBJ* obj = ObjectAt(s.object);
        if (!obj) {
            RemoveAt(i);  // the next entry moves into this index and is handled now
            continue;
        }
        const float dx = obj->base[0] - listener[0], dy = obj->base[1] - listener[1], dz = obj->base[2] - listener[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float radius = static_cast<float>(s.radius);
        // The playing flag limits both calls to the frame of a crossing. With a radius of 500, a
        // distance of 499 starts the loop and exactly 500 stops it; height counts in the distance.
        if (d < radius && !s.playing) {
            const float offset[3] = {0.0f, obj->halfHeight, radius};
            s.handle = Sound_PlayAt(SFX_CacheEntry(s.sound), 1, EMIT_WORLD_OBJECT, s.object, offset);
            s.playing = 1;
        } else if (d >= radius && s.playing) {
            Sound_Stop(SFX_CacheEntry(s.sound), s.handle);
            s.playing = 0;
        }
        ++i;
    }
}

void PropSounds_RemoveObject(GOBJ* obj) {
    // A null would equal what ObjectAt gives for an empty slot, and entries of other, vanished
    // objects would be removed.
    if (!obj) return;
    for (int i = 0; i < gPropSoundCount;) {
        // Matched by pointer through gTerrObj, so the object must still be in its slot when this
        // is called.
        if (ObjectAt(gPropSound[i].object) == obj)
            RemoveAt(i);
        else
            ++i;
    }
}

void PropSounds_StopAll() {
    for (int i = 0; i < gPropSoundCount; ++i)
        if (gPropSound[i].playing) Sound_Stop(SFX_CacheEntry(gPropSound[i].sound), gPropSound[i].handle);
    gPropSoundCount = 0;
}

// Forgets the handles without stopping anything; loops still playing need PropSounds_StopAll
// first.
void PropSounds_Reset() { gPropSoundCount = 0; }
