#include "objects/creature_decals.h"

#include "shell/audio.h"
#include "shell/sound_table.h"

CreatureDecal gCreatureDecals[kMaxCreatureDecals];

void InitDecals() {
    for (CreatureDecal& d : gCreatureDecals) {
        d.flags = 0;
        d.soundHandle = -1;
    }
}

// No kind of decal draws or moves yet: the frame visits the records in use and leaves them.
void UpdateDecals() {}
void DrawDecals() {}

void FreeDecals() {
    for (CreatureDecal& d : gCreatureDecals) {
        if (!(d.flags & 1)) continue;
        d.flags = 0;
        if (d.soundHandle >= 0) Sound_Stop(SFX_CacheEntry(d.soundIndex), d.soundHandle);
        d.soundHandle = -1;
    }
}
