// Lasting spells: the touches that feed the entries and the once-a-second ticks.
#include "creatures/lasting_spells.h"

#include <algorithm>
#include <iterator>

#include "characters/spell_table.h"
#include "creatures/attack_defence.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/statuses.h"
#include "net/player_table_messages.h"
#include "objects/gobj.h"
#include "shell/frame_clock.h"
#include "shell/random.h"

// Keeps one entry for each caster, target and spell that touch each other, and turns many small
// touches into one hit a second. StartLastingSpell finds or adds the entry, restarts its life
// timer and adds to its pending amount and effect bits. UpdateLastingSpells, run once a frame,
// advances the timers, and Tick spends what was gathered. An entry without a touch for over 500 ms
// gets a last tick and is removed. The entries in use lie without gaps at the front of the table,
// so an index is valid only until the next removal.
LastingSpell gLastingSpells[kLastingSpellTable];
int32_t gLastingSpellCount = 0;

namespace {

// This is the starting value of the tick timer, not a waiting time: it leaves half of the interval
// to run.
constexpr int kFirstTickTimer = 500;  // ms; the first tick comes 500 ms after the first touch
constexpr int kTickInterval = 1000;   // ms between ticks
constexpr int kEndDelay = 500;        // ms without a touch before the last tick
// StartLastingSpell still creates entries for higher spells and keeps them alive.
constexpr int kLastParamSpell = 138;  // spells above it gather nothing
constexpr int kBlastOuter = 1024, kBlastInner = 768;
constexpr int kTickSound = 478;  // 478 or 479

// Extra-effect bits of an entry.
constexpr int kBitShock = 8;
// Bits can be combined: the 192 of spells 20, 21 and 38 is 64 + 128, so they poison and choke.
constexpr int kBitPoison = 64;
constexpr int kBitChoke = 128;
constexpr int kBitPush = 16384;

// How a touch becomes an amount: by nearness to the centre, by the ratio of measure to scale, or
// by the length of the frame. kTimeBits is kTime that also sets the effect bits.
enum class Gather : uint8_t { kNone, kDistance, kRatio, kTime, kTimeBits };

struct TouchParams {
    int16_t spell;
    // A rate per second for the time kinds; for kRatio it is the amount of a touch whose ratio is
    // 1.
    float rate;
    // Full effect up to inner, falling evenly to nothing at outer.
    float outer, inner;  // by distance only
    int32_t bits;
    Gather gather;
};

// Spells not listed gather nothing (their entries never get a pending amount).
constexpr TouchParams kTouch[] = {
    {1, 4, 2304, 1843.2f, 0, Gather::kDistance},
    {8, 0, 0, 0, 128, Gather::kRatio},
    {9, 18, 0, 0, 0, Gather::kRatio},
    {10, 0, 0, 0, 128, Gather::kRatio},
    {18, 36, 0, 0, 0, Gather::kRatio},
    {19, 12, 5120, 2560, 0, Gather::kDistance},
    {20, 6, 0, 0, 192, Gather::kRatio},
    {21, 12, 0, 0, 192, Gather::kRatio},
    {24, 4, 0, 0, 0, Gather::kTime},
    {35, 28, 0, 0, 0, Gather::kTime},
    {36, 24, 0, 0, 0, Gather::kTime},
    {37, 6, 2304, 1843.2f, 0, Gather::kDistance},
    {38, 4, 0, 0, 192, Gather::kTimeBits},
    {43, 8, 0, 0, 16384, Gather::kRatio},
    {65, 36, 0, 0, 0, Gather::kTime},
    {70, 20, 0, 0, 0, Gather::kTime},
    {71, 12, 0, 0, 0, Gather::kTime},
    {72, 24, 2048, 1638.4f, 0, Gather::kDistance},
    {73, 38, 0, 0, 0, Gather::kTime},
    {83, 10, 0, 0, 0, Gather::kTime},
    {119, 48, 0, 0, 0, Gather::kTime},
    {129, 12, 0, 0, 8, Gather::kRatio},
    {134, 7, 0, 0, 0, Gather::kDistance},
    {136, 8, 0, 0, 0, Gather::kTime},
    {138, 7, 0, 0, 8, Gather::kTimeBits},
};

// kSkill changes the dice before the roll, kLevel changes the rolled number.
enum class Scaling : uint8_t { kNone, kSkill, kLevel };

struct TickParams {
    int16_t spell;
    int8_t damageType;
    Scaling scaling;
    int8_t skill;  // with Scaling::kSkill
    bool sound;    // 478 or 479
    int8_t flags;
    int16_t fireKind;
    bool fromCaster;
};

// Spells 8 and 10 deal no damage: their ticks only carry the extra effects.
constexpr TickParams kTick[] = {
    {1, -9, Scaling::kSkill, 18, true, 0, 110, false},    {9, 1, Scaling::kNone, 0, true, 1, 110, false},
    {18, 1, Scaling::kLevel, 0, true, 1, 110, false},     {19, 2, Scaling::kLevel, 0, false, 0, 110, false},
    {20, 5, Scaling::kLevel, 0, false, 0, 110, false},    {21, 5, Scaling::kLevel, 0, false, 0, 110, false},
    {24, -9, Scaling::kNone, 0, false, 0, 110, true},     {136, -9, Scaling::kNone, 0, false, 0, 110, true},
    {138, -9, Scaling::kNone, 0, false, 0, 110, true},    {35, 4, Scaling::kSkill, 18, false, 12, 110, false},
    {36, -9, Scaling::kSkill, 19, false, 0, 110, true},   {83, -9, Scaling::kSkill, 19, false, 0, 110, true},
    {37, -7, Scaling::kSkill, 20, false, 0, 110, false},  {38, 5, Scaling::kSkill, 20, false, 0, 110, false},
    {43, -1, Scaling::kSkill, 18, false, 0, 110, false},  {65, -9, Scaling::kSkill, 20, false, 0, 110, true},
    {70, -9, Scaling::kSkill, 18, false, 0, 110, false},  {71, -9, Scaling::kSkill, 18, false, 0, 110, true},
    {72, -3, Scaling::kSkill, 18, false, 0, 110, false},  {73, 1, Scaling::kNone, 0, true, 1, 110, false},
    {119, -1, Scaling::kSkill, 21, false, 0, 110, false}, {129, 0, Scaling::kNone, 0, true, 1, 126, false},
    {134, -7, Scaling::kNone, 0, false, 0, 110, false},
};

// Monster kinds spell 19 never touches.
constexpr int kSpell19Immune[] = {2, 3, 4, 5, 6, 7, 10, 12, 13, 14, 15};

template <typename T, size_t N>
const T* FindSpell(const T (&table)[N], int spell) {
    // Returns the first match, so each spell should stand in a table once; null means that it is
    // not listed.
    for (const T& p : table)
        if (p.spell == spell) return &p;
    return nullptr;
}

bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

const float* BodyPoint(int row) {
    const MonsterData& m = Monster[row];
    return m.obj ? m.obj->base : m.position;
}

bool ImmuneToSpell19(int row) {
    // Party rows and rows without a record count as not immune, because the kind is read from the
    // record.
    if (row < kPartyRows || !Monster[row].rec) return false;
    const int kind = Monster[row].rec->data.creatureType;
    return std::find(std::begin(kSpell19Immune), std::end(kSpell19Immune), kind) != std::end(kSpell19Immune);
}

// The caster row of a touch, or -1; false when the caster may not touch this target.
bool TouchCaster(int32_t casterTag, int target, int* caster) {
    *caster = -1;
    // A touch that does not come from a creature is allowed and has no caster, so the entry gets
    // -1.
    if (!(casterTag & OBJTAG_MONSTER)) return true;
    // The low 16 bits of a tag are the row.
    const int row = casterTag & 0xFFFF;
    if (!Monster_RowInTable(row)) return true;
    if (row == target) return false;
    const bool targetParty = target < kPartyRows;
    // Heroes touch each other only while gPvpMode is above 0.
    if (row < kPartyRows && targetParty && gPvpMode <= 0) return false;
    // A caster whose status 11 holds 1 to 8 spares the party rows; other targets are still
    // touched.
    const int32_t controller = Monster[row].statuses[11].value;
    if (controller >= 1 && controller <= 8 && targetParty) return false;
    *caster = row;
    return true;
}

void Gathered(LastingSpell& e, const TouchParams& p, float measure, float scale) {
    switch (p.gather) {
        case Gather::kNone:
            return;
        case Gather::kDistance: {
            // Without radii (spell 134) a touch adds nothing.
            const float span = p.outer - p.inner;
            if (span <= 0.0f || measure >= p.outer) return;
            // Spell 1 has radii of 2304 and 1843.2, so its span is 460.8. At a distance of 2073.6
            // the falloff is (460.8 - 230.4) / 460.8 = 0.5, and a frame of 50 ms with a scale of 1
            // adds 4 * 0.5 * 50 / 1000 = 0.1.
            const float falloff = (span - std::max(measure - p.inner, 0.0f)) / span;
            if (falloff == 0.0f || scale == 0.0f) return;
            e.pending += p.rate * falloff * static_cast<float>(gFrameMs) / (scale * 1000.0f);
            e.bits |= p.bits;
            return;
        }
        case Gather::kRatio:
            // Tests the scale before dividing, and a touch of ratio 0 leaves the effect bits unset
            // as well.
            if (scale == 0.0f || measure / scale == 0.0f) return;
            // The frame time is not applied here. Spell 9 with a measure of 0.5 and a scale of 2
            // adds 18 * 0.5 / 2 = 4.5.
            e.pending += p.rate * measure / scale;
            e.bits |= p.bits;
            return;
        case Gather::kTime:
            e.pending += p.rate * gFrameSec;
            return;
        case Gather::kTimeBits:
            e.pending += p.rate * gFrameSec;
            e.bits |= p.bits;
            return;
    }
}

void RemoveEntry(int index) {
    // Moves the later entries down by one and keeps their order. The next entry then has this
    // index, so a loop must not advance after a removal.
    std::copy(gLastingSpells + index + 1, gLastingSpells + gLastingSpellCount, gLastingSpells + index);
    --gLastingSpellCount;
}

// The damage of one tick: the pending amount, rounded, as dice.
void DealTick(LastingSpell& e, const TickParams& p, int spellLevel, bool ending) {
    // Rounds to the nearest whole number and carries the rest: 4.3 deals with 4 and keeps 0.3 for
    // the next tick, while 4.6 deals with 5 and keeps 0, as the negative rest is cut off.
    const int n = static_cast<int>(e.pending + 0.5f);
    e.pending = std::max(0.0f, e.pending - static_cast<float>(n));
    e.dealt += static_cast<float>(n);
    // An amount of 5 gives the dice 2, 2, 2 and an amount of 4 gives 2, 2, 1; the odd point goes
    // into the third number.
    int32_t dice[3] = {n / 2, 2, n % 2 + 1};
    if (p.scaling == Scaling::kSkill) ScaleSpellDice(e.caster, dice, p.skill, spellLevel);
    int roll = RollDice(dice[0], dice[1], dice[2]);
    if (p.scaling == Scaling::kLevel) roll = ScaleByCreatureLevel(e.caster, roll);
    // The last tick is silent, and so are spells whose row has no sound.
    const int sound = p.sound && !ending ? kTickSound + static_cast<int>(Rand_Below(2)) : -1;
    DamageMonsterByBlast(e.target, roll, e.caster, BodyPoint(e.target), kBlastOuter, kBlastInner, sound, p.damageType,
                         p.flags, p.fireKind, p.fromCaster ? 1 : 0);
}

void ApplyExtras(LastingSpell& e) {
    const float* point = BodyPoint(e.target);
    if (e.bits & kBitShock)
        ApplyStatusBlast(e.target, 3, ScaleByCreatureLevel(e.caster, RollDice(1, 5, 1) * 500), e.caster, point,
                         kBlastOuter, kBlastInner, 2);
    if (e.bits & kBitPoison) PoisonByAttack(e.target, e.caster, ScaleByCreatureLevel(e.caster, 2) - 1, 5);
    if (e.bits & kBitChoke)
        ApplyStatusBlast(e.target, 7, ScaleByCreatureLevel(e.caster, RollDice(1, 3, 3) * 1000), e.caster, point,
                         kBlastOuter, kBlastInner, 5);
    if (e.bits & kBitPush)
        ReactMonsterToHit(e.caster, e.target, ScaleByCreatureLevel(e.caster, RollDice(1, 3, 0)), point);
    // The bits last for one tick; a new touch has to set them again for the effects to repeat.
    e.bits = 0;
}

void Tick(LastingSpell& e, bool ending) {
    const SpellDef& def = gSpellData[e.spellRow];
    const int spell = def.id;
    // Spells 8 and 10 have a rate of 0, so their pending amount stays 0 and the test below would
    // stop their effects.
    if (spell != 8 && spell != 10) {
        if (e.pending <= 0.0f) {
            // A target that has gathered nothing is not hurt, but while it is not dead the attack
            // is still reported.
            if (Monster[e.target].lifeState < LIFE_DEAD) NotifyNPCAttacked(e.caster, e.target);
            return;
        }
        const TickParams* p = FindSpell(kTick, spell);
        // Taken before the damage, so the drain below counts the hit points really lost and not
        // the roll.
        const int before = Monster[e.target].hitPoints;
        if (p) DealTick(e, *p, def.level, ending);
        ApplyExtras(e);
        if (spell != 65 && spell != 136) return;
        int drained = before - Monster[e.target].hitPoints;
        // Spell 136 gives back a random part: a loss of 10 heals 0 to 9. The test for a positive
        // loss keeps a negative number out of the unsigned cast.
        if (spell == 136) drained = drained > 0 ? static_cast<int>(Rand_Below(static_cast<uint32_t>(drained))) : 0;
        const int c = e.caster;
        // The caster may have gone or died since its last touch, or be -1, so it is checked before
        // it is healed.
        if (drained > 0 && c >= 0 && c != e.target && RowInUse(c) && Monster[c].lifeState == LIFE_ACTIVE)
            HealMonster(c, drained);
        return;
    }
    ApplyExtras(e);
}

}  // namespace

void ClearLastingSpells() { gLastingSpellCount = 0; }

void RemoveLastingSpellsOf(int row) {
    for (int i = 0; i < gLastingSpellCount;) {
        if (gLastingSpells[i].target == row) {
            RemoveEntry(i);
            continue;
        }
        // The spell goes on without its caster. The entry keeps its pending amount, but it is now
        // filed under -1 and a new touch by that row starts another entry.
        if (gLastingSpells[i].caster == row) gLastingSpells[i].caster = -1;
        ++i;
    }
}

int AddLastingSpell(int caster, int target, int spellRow) {
    for (int i = 0; i < gLastingSpellCount; ++i) {
        const LastingSpell& e = gLastingSpells[i];
        // Touching again continues the same entry, with its timers and gathered amount.
        if (e.caster == caster && e.target == target && e.spellRow == spellRow) return i;
    }
    // With a full table the touch is dropped; no older entry gives way.
    if (gLastingSpellCount >= kMaxLastingSpells) return -1;
    // The tick timer starts at 500 and has to pass 1000: with frames of 20 ms the 26th frame
    // brings it to 1020 and causes the first tick.
    gLastingSpells[gLastingSpellCount] = {caster, target, spellRow, 0.0f, 0.0f, 0, kFirstTickTimer, 0};
    return gLastingSpellCount++;
}

void StartLastingSpell(int32_t spellRow, int32_t casterTag, int32_t targetTag, const float* /*point*/, float measure,
                       float scale) {
    if (targetTag == 0 || spellRow < 0 || spellRow >= kNumSpells || !(targetTag & OBJTAG_MONSTER)) return;
    const int target = targetTag & 0xFFFF;
    // The row may have been emptied since the tag was made.
    if (!RowInUse(target)) return;
    const int spell = gSpellData[spellRow].id;
    if (spell == 19 && ImmuneToSpell19(target)) return;
    int caster;
    if (!TouchCaster(casterTag, target, &caster)) return;
    const int index = AddLastingSpell(caster, target, spellRow);
    if (index < 0) return;
    LastingSpell& e = gLastingSpells[index];
    // Done before the amount is worked out, so a touch that adds nothing, such as one beyond the
    // outer radius, still keeps the entry alive.
    e.lifeTimer = 0;
    if (spell > kLastParamSpell) return;
    if (const TouchParams* p = FindSpell(kTouch, spell)) Gathered(e, *p, measure, scale);
}

void UpdateLastingSpells() {
    for (int i = 0; i < gLastingSpellCount;) {
        LastingSpell& e = gLastingSpells[i];
        e.tickTimer += gFrameMs;
        e.lifeTimer += gFrameMs;
        // Must come before Tick, which reads the target's row without checking it.
        if (!RowInUse(e.target)) {
            RemoveEntry(i);
            continue;
        }
        // The last tick does not wait for the interval, so what was gathered since the previous
        // one is still dealt.
        const bool ending = e.lifeTimer > kEndDelay;
        bool ticks = ending;
        if (e.tickTimer > kTickInterval) {
            // Starts again from 0 and drops the excess, so a timer of 1020 does not carry 20 ms
            // over.
            e.tickTimer = 0;
            ticks = true;
        }
        // If the interval and the end fall in the same frame, the entry ticks once, as an ending
        // one.
        if (ticks) Tick(e, ending);
        if (ending) {
            RemoveEntry(i);
            continue;
        }
        ++i;
    }
}
