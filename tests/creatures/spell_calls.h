// What the spell rules were asked to do, read from the record of their calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

}  // namespace creaturetest
