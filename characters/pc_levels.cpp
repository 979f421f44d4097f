// The level curve, the grants of a level-up, class spells and the relic boon.
#include "characters/pc_levels.h"

#include <algorithm>
#include <cstdio>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "creatures/combat_visuals.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/spell_cast.h"
#include "net/character_messages.h"
#include "net/effect_messages.h"
#include "render/string_files.h"
#include "screens/item_names.h"
#include "shell/status_lines.h"

namespace {

constexpr int64_t kFirstIncrement = 1000;   // experience from level 1 to 2
constexpr int64_t kMaxIncrement = 1022000;  // no level costs more than this
constexpr float kMultiplierStep = 0.02f;    // the curve flattens by this per level from 6 on
constexpr int kPointsPerLevel = 3;          // skill and attribute points of each level
constexpr int kLevelUpVisual = 63;          // visual of the level-up cast
constexpr int kLevelUpSound = 34;
constexpr int kBoonSound = 34, kLastBoonSound = 38;
constexpr int kBoonEffect = 96, kLastBoonEffect = 125;
constexpr int kLastBoon = 5;       // from this boon on nothing more is granted
constexpr int kBoonTally = 25000;  // tally per boon count below the last
constexpr int kBoonAttributes = 3;
constexpr float kBoonEffectDistance = 512.0f;
constexpr int kTextLevelReached = 5222, kTextSkillPoints = 5223, kTextAttributePoints = 5224;
constexpr int kTextSpellLearned = 5245;
constexpr int kSpellSlotsFirst = 140, kSpellSlotsPerSchool = 40;
constexpr int kPCStatLevel = 6;

// The spell school and spell-item class each class learns from.
struct ClassSchool {
    int school;
    int itemClass;
};
// Indexed by the hero's class 1..4. Entry 0 is a filler whose school of -1 must not reach an array
// index; PC_LearnClassSpells turns class 0 away first. The pairs must agree with the
// class-to-school choice in RangeFor.
constexpr ClassSchool kClassSchools[5] = {{-1, 0}, {3, 22}, {0, 7}, {1, 12}, {2, 21}};

// Steps the curve from level `level` to level + 1: the increment of that step, with the
// increment and multiplier for the next step.
struct Curve {
    int64_t increment = kFirstIncrement;
    double multiplier = 1.5;
    // Must be called for levels 1, 2, 3 and so on without gaps, since each call prepares the next.
    // The costs start 1000, 1500, 2250, 3375, 5062, with fractions cut off.
    int64_t Step(int level) {
        const int64_t cost = increment;
        increment = static_cast<int64_t>(static_cast<double>(increment) * multiplier);
        // Runs after the increment was raised, so a new multiplier first counts one step later.
        // Step(5) still uses 1.5 to get 7593 and then sets about 1.48. The floor of 1.0 keeps
        // costs from shrinking at high levels.
        if (level + 1 >= 6) multiplier = std::max(1.5 - (level + 1 - 5) * static_cast<double>(kMultiplierStep), 1.0);
        if (increment > kMaxIncrement) increment = kMaxIncrement;
        return cost;
    }
};

}  // namespace

void Character_FormatText(const char* text, int number, const char* word, char* out, int outBytes) {
    Character_FormatTextWords(text, number, &word, 1, out, outBytes);
}

// Replaces the first %d with the number and each %s with the next word, and turns %% into a
// percent sign. Placeholders with nothing left to fill them are copied as they stand. Text that
// does not fit is cut, and the result is always terminated.
void Character_FormatTextWords(const char* text, int number, const char* const* words, int wordCount, char* out,
                               int outBytes) {
    if (!out || outBytes <= 0) return;
    int n = 0;
    int nextWord = 0;
    bool numberUsed = false;
    auto put = [&](const char* s) {
        // Stops one byte short of the buffer to leave room for the terminator; a null word adds
        // nothing.
        for (; s && *s && n < outBytes - 1; ++s) out[n++] = *s;
    };
    for (const char* c = text; c && *c && n < outBytes - 1; ++c) {
        if (c[0] == '%' && c[1] == '%') {
            out[n++] = '%';
            ++c;
        } else if (c[0] == '%' && c[1] == 'd' && !numberUsed) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", number);
            put(digits);
            numberUsed = true;
            ++c;
        } else if (c[0] == '%' && c[1] == 's' && nextWord < wordCount) {
            put(words[nextWord++]);
            ++c;
        } else {
            out[n++] = *c;
        }
    }
    out[n] = '\0';
}

// Sums the steps below the level: level 4 needs 1000 + 1500 + 2250 = 4750. Level 1 and anything
// lower need 0.
int64_t PC_XPForLevel(int level) {
    Curve curve;
    int64_t total = 0;
    for (int n = 1; n < level; ++n) total += curve.Step(n);
    return total;
}

// The inverse of PC_XPForLevel, using the same curve. Reaching a threshold exactly is enough: 2500
// experience gives level 3, 2499 gives level 2.
int PC_LevelFromXP(const PCRecord& pc) {
    Curve curve;
    int64_t total = 0;
    int level = 1;
    // The bound keeps the result within the int16_t level field that PC_CheckLevelUp writes.
    while (level < 32767) {
        total += curve.Step(level);
        if (total > pc.experience) break;
        ++level;
    }
    return level;
}

// Looks at every spell up to `level`, not just those of that level, so a spell missed earlier is
// offered again. Only the hero's own school page is searched for carried copies.
void PC_LearnClassSpells(int row, int level) {
    if (row < 0 || row >= kPartySize) return;
    const int cls = gPCData[row].classBytes[0];
    if (cls < 1 || cls > 4) return;
    const ClassSchool school = kClassSchools[cls];
    const int firstSlot = kSpellSlotsFirst + kSpellSlotsPerSchool * school.school;
    for (int i = 0; i < gSpellSchoolCount[school.school]; ++i) {
        const SpellDef& spell = gSpellData[gSpellSchoolList[school.school][i]];
        if (spell.level <= 0 || spell.requiredLevel > level) continue;
        bool carried = false;
        for (int slot = firstSlot; slot < firstSlot + kSpellSlotsPerSchool && !carried; ++slot) {
            const int id = gPCData[row].inventory[slot].itemId;
            const ItemDef& def = Item_Def(id);
            carried = id != 0 && def.itemClass == school.itemClass && def.spellId == spell.id;
        }
        if (carried) continue;
        int item = 0;
        // The lowest item id that teaches the spell in this class's item class wins; a spell
        // without such an item is skipped silently.
        for (int id = 1; id <= gNumItems && item == 0; ++id) {
            const ItemDef& def = Item_Def(id);
            if (def.itemClass == school.itemClass && def.spellId == spell.id) item = id;
        }
        if (item == 0) continue;
        char name[kItemNameTextBytes], line[256];
        Item_GetName(item, 1, nullptr, name);
        Character_FormatText(SysString(kTextSpellLearned), 0, name, line, sizeof line);
        StatusText_Add(line);
        NetMsg_GIVEITPC(row, item, 3, nullptr);
    }
}

void PC_CheckLevelUp(int row) {
    if (row < 0 || row >= kPartySize || !Monster[row].inUse) return;
    PCRecord& pc = gPCData[row];
    const int old = pc.level;
    const int now = PC_LevelFromXP(pc);
    // Stored before the spells are given, because the choice of a slot for a spell item reads the
    // hero's level. It also follows experience downwards, but then nothing granted is taken back.
    pc.level = static_cast<int16_t>(now);
    if (old >= now) return;
    CastSpellAt(row, row, kLevelUpVisual, kNoSpellRow, 0.0f, 0.0f, -1, -1, 0);
    const float here[3] = {0.0f, 0.0f, 0.0f};
    NetMsg_SFX(kLevelUpSound, 1, row, here);
    // Grants each level passed on its own: going from 3 to 5 runs twice and gives 6 skill points
    // and 6 attribute points, with messages and spells for both levels.
    for (int level = old + 1; level <= now; ++level) {
        pc.skillPoints += kPointsPerLevel;
        pc.attributePoints += kPointsPerLevel;
        char line[256];
        Character_FormatText(SysString(kTextLevelReached), level, "", line, sizeof line);
        StatusText_AddLong(line);
        Character_FormatText(SysString(kTextSkillPoints), kPointsPerLevel, "", line, sizeof line);
        StatusText_AddLong(line);
        Character_FormatText(SysString(kTextAttributePoints), kPointsPerLevel, "", line, sizeof line);
        StatusText_AddLong(line);
        PC_LearnClassSpells(row, level);
    }
    // The maximums must be worked out for the new level before hit points and mana are filled up
    // to them.
    PC_RecalcStats(&pc);
    pc.hitPoints = pc.maxHitPoints;
    pc.mana = pc.maxMana;
    LoadPCAttributes(row);
    NetMsg_PCSTAT(row, kPCStatLevel, 0);
}

// Counts the boon, then sends what it is worth. Boons 1 to 4 carry a tally of 25000, 50000, 75000
// and 100000 and 3 points per attribute.
void PC_AddRelicBoon(PCRecord* pc, int row) {
    if (row < 0 || row >= kPartySize) return;
    const int count = ++pc->relicBoons;
    if (count < kLastBoon) {
        LaunchMonsterToMonsterEffect(row, row, kBoonEffect, 0, 0, kBoonEffectDistance);
        NetMsg_SFX(kBoonSound, 4, -1, Monster[row].position);
        NetMsg_RELICBOON(row, count, count * kBoonTally, kBoonAttributes);
    } else {
        LaunchMonsterToMonsterEffect(row, row, kLastBoonEffect, 0, 0, kBoonEffectDistance);
        NetMsg_SFX(kLastBoonSound, 4, -1, Monster[row].position);
        // The zeros make PC_ApplyRelicBoon store the count and stop, so later boons add no tally
        // or attributes.
        NetMsg_RELICBOON(row, count, 0, 0);
    }
}

// Sets the count as given instead of adding to it, so it agrees with the count PC_AddRelicBoon
// already raised. Tally and attributes are added, so applying the same boon twice would grant them
// twice.
void PC_ApplyRelicBoon(int row, int count, int tally, int attributes) {
    if (row < 0 || row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    pc.relicBoons = count;
    if (count == kLastBoon || tally == 0 || attributes == 0) return;
    // Kept apart from `experience`, which is what PC_LevelFromXP reads, so a boon does not raise
    // the level.
    pc.experienceTally += tally;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j)
            pc.attributes[i][j] = static_cast<int16_t>(std::clamp(pc.attributes[i][j] + attributes, -32768, 32767));
    PC_RecalcStats(&pc);
    LoadPCAttributes(row);
}
