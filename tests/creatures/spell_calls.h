// What the spell rules left behind: the lasting-spell entries on a creature and the slow time
// of the slow-motion spell.
#pragma once

#include <cstdint>

#include "characters/spell_table.h"
#include "creatures/lasting_spells.h"
#include "objects/gobj.h"
#include "shell/frame_clock.h"

namespace creaturetest {

// Lasting-spell entries whose target is the creature of world tag `tag` (one per caster and
// spell, however often they touched it).
inline int LastingSpellsOn(int32_t tag) {
    int n = 0;
    for (int i = 0; i < gLastingSpellCount; ++i)
        if (OBJTAG_MONSTER + gLastingSpells[i].target == tag) ++n;
    return n;
}

// The row of the slow-motion spell, whose effect needs no creature: each application adds
// 60 s of slow time to the frame clock, so a test counts the applications from a clock reset
// with FrameClock_ResetTimeScale.
inline int SlowMotionSpellRow() {
    InitSpells();
    return Spell_GetIndex(5);
}
inline int SlowMotionsApplied() { return static_cast<int>(gSlowMotionTimer / 60.0f + 0.5f); }

}  // namespace creaturetest
