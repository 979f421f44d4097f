// What the spell rules were asked to do, read from the record of their calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "characters/spell_table.h"
#include "shell/frame_clock.h"
#include "shell/service_calls.h"

namespace creaturetest {

// Lasting spells started on the creature or object of world tag `tag`.
inline int LastingSpellsOn(int32_t tag) {
    int n = 0;
    for (const std::string& line : ServiceCall_Lines()) {
        int spell = 0;
        unsigned caster = 0, target = 0;
        if (std::sscanf(line.c_str(), "StartLastingSpell(%d, %x, %x", &spell, &caster, &target) == 3 &&
            static_cast<int32_t>(target) == tag)
            ++n;
    }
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
