// What the lasting-spell list holds for a creature.
#pragma once

#include <cstdint>

#include "creatures/lasting_spells.h"
#include "objects/gobj.h"

namespace creaturetest {

// Lasting-spell entries whose target is the creature of world tag `tag` (one per caster and
// spell, however often they touched it).
inline int LastingSpellsOn(int32_t tag) {
    int n = 0;
    for (int i = 0; i < gLastingSpellCount; ++i)
        if (OBJTAG_MONSTER + gLastingSpells[i].target == tag) ++n;
    return n;
}

}  // namespace creaturetest
