// The cast of a spell by a creature: the price a hero pays for a spell item or a monster pays
// from its school pool, the special spells, the cast animation and its timing, and the
// hand-over to the spell's launch plan.
#include <algorithm>
#include <initializer_list>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/spell_table.h"
#include "creatures/conditions.h"
#include "creatures/creature_anims.h"
#include "creatures/damage.h"
#include "creatures/item_use.h"
#include "creatures/item_use_local.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "creatures/spell_cast.h"
#include "creatures/statuses.h"
#include "net/pc_action_request.h"
#include "shell/random.h"

namespace {

// A cast assigns this value instead of adding to what is left: the caster's timer when a hero aims
// at a monster row, and the target's timer when the target is a hero.
constexpr int32_t kUseTimer = 5000;          // ms a cast at or by a monster marks a hero
constexpr int16_t kSpecialCooldown = 20000;  // ms between two of the monster's special spells
// Schools use words 0 to 4 of the same array, so PayAsMonster has to refuse a school of 5 or more,
// or a spell could be paid out of the cooldown word.
constexpr int kCooldownPool = 5;             // the pool word that holds that cooldown
constexpr int kMainHandSlot = 131;
constexpr int kScrollSkill = 26;
constexpr int kConditionQuickCast = 31;
constexpr int kQuickCastTime = 500;  // ms, at most, under condition 31
constexpr int kDefaultCue = 5;
constexpr int kUseCast = 4;

bool Among(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The condition number is the bit position in the mask, so condition 31 tests bit 31.
bool HasCondition(const MonsterData& m, int condition) { return (m.conditionMask >> condition) & 1u; }

// What a cast has paid so far, to give back when a special rule refuses it.
struct Payment {
    // Stays -1 until PayAsHero has passed its checks; ItemUse_Slot answers null for -1, so a
    // refund without a payment touches no item.
    int slot = -1;
    int cost = 0;  // mana paid
    // Item id rather than slot, because the charge may have emptied the reagent's slot by the time
    // of the refund; 0 means none was used.
    int reagentItem = 0;
};

// Undoes PayAsHero for a party row: mana goes back up to the maximum, one reagent is added to the
// inventory again, and the cooldown that the payment started is cleared so that the hero can try
// again at once. The result is the -1 that UseMonsterItem passes on.
int Refund(int row, const Payment& paid) {
    MonsterData& m = Monster[row];
    if (paid.cost > 0) {
        m.mana = static_cast<int16_t>(std::min<int>(m.mana + paid.cost, m.maxMana));
        // A hero's mana is held both in the creature row and in the player record, so each change
        // has to be written to both.
        gPCData[row].mana = m.mana;
    }
    if (paid.reagentItem > 0) PCInv_AddItem(&gPCData[row], row, paid.reagentItem, 3, nullptr, nullptr);
    if (ItemInstance* item = ItemUse_Slot(row, paid.slot)) item->cooldownTotal = item->cooldownLeft = 0;
    return -1;
}

// The special rows: an animation of their own, a delay and a body hold by model kind.
struct Special {
    int anim = -1;  // -1: none (the normal animation)
    // In seconds, unlike castTime, which is in milliseconds. A hold of 0 leaves the body state
    // alone.
    float delay = 0, hold = 0;
    int castTime = 0;
    int cue = kDefaultCue;
};

// Animation 94 for flying casters that keep their height, else 68.
int HoverAnim(const MonsterData& m) {
    constexpr uint32_t kSecondFlagHover = 0x20;
    // Both bits are needed for 94: a flier without the second flag gets 68 like a walker.
    return (m.flags & MONF_CAN_FLY) && (m.maneuverBits & kSecondFlagHover) ? 94 : 68;
}

// The special row of `spell` for row `row`, or false when the spell has none for it.
bool FindSpecial(int spell, int row, Special* s) {
    // The tests run from top to bottom and the first match wins, so a kind's own row must stand
    // before the fallback of its spell. With spell 9, kind 52 gets a delay of 0.4 s, kind 63 gets
    // 0.9 s and a kind not named gets 1.0 s.
    const MonsterData& m = Monster[row];
    const int k = m.modelKind;
    const bool party = row < kPartyRows;
    // Fills the whole record and returns true, so that each case can be a single return statement;
    // s is left untouched when no case matches.
    auto set = [s](int anim, float delay, float hold, int castTime, int cue) {
        *s = {anim, delay, hold, castTime, cue};
        return true;
    };
    if (spell == 8) return set(68, 0.2f, 2.8f, 3000, 8);
    if (spell == 9) {
        const float d = k == 52 ? 0.4f : Among(k, {63, 149, 150}) ? 0.9f : 1.0f;
        return set(HoverAnim(m), d, 2.5f, 3000, 8);
    }
    if (spell == 10 || spell == 20) return k == 43 ? set(68, 0.73f, 2.6f, 3000, 8) : set(68, 0.2f, 2.8f, 3000, 8);
    if (Among(spell, {18, 26, 128, 129, 137})) {
        const int a = HoverAnim(m);
        if (k == 83) return set(a, 0.6f, 2.7f, 3000, 8);
        if (Among(k, {36, 146})) return set(a, 1.2f, 2.8f, 3000, 8);
        if (Among(k, {69, 72, 74})) return set(a, 1.4f, 3.5f, 3000, 8);
        if (InRange(k, 87, 90)) return set(a, 0.38f, 1.8f, 3000, 8);
        if (Among(k, {85, 156, 157})) return set(a, 0.93f, 2.2f, 3000, 8);
        if (Among(k, {63, 149, 150})) return set(a, 0.9f, 2.5f, 3000, 8);
        return set(a, 1.0f, 2.8f, 3000, 8);
    }
    if (spell == 21 || spell == 135) {
        if (k == 37) return set(68, 1.16f, 2.3f, 3000, 8);
        if (k == 40) return set(68, 0.33f, 2.6f, 3000, 8);
        if (Among(k, {46, 51, 147, 148})) return set(68, 0.5f, 3.0f, 3000, 8);
        if (k == 79) return set(68, 1.13f, 3.9f, 3000, 8);
        return set(68, 1.33f, 3.0f, 3000, 8);
    }
    if (spell == 22) return set(126, 1.66f, 3.5f, 3500, 9);
    if (spell == 23) return set(126, 1.33f, 0.0f, 2500, 9);
    // This test needs the kind as well as the spell. For another kind, spells 24, 83 and 138 run
    // on to the final false and use the normal animation.
    if (Among(spell, {24, 83, 138}) && Among(k, {63, 149, 150})) return set(126, 0.83f, 2.2f, 2200, 9);
    if (spell == 25) return set(161, 0.83f, 3.0f, 3000, 9);
    // Heroes are left out here, so for them spells 35 and 119 count as normal casts with the cast
    // time of their item.
    if ((spell == 35 || spell == 119) && !party) {
        const int a = HoverAnim(m);
        if (Among(k, {85, 156, 157})) return set(a, 0.93f, 2.2f, 3000, 8);
        if (InRange(k, 87, 90)) return set(a, 0.38f, 1.8f, 3000, 8);
        if (Among(k, {46, 147, 148})) return set(a, 0.5f, 3.0f, 3000, 8);
        if (Among(k, {36, 146})) return set(a, 1.2f, 2.8f, 3000, 8);
        return set(a, 1.0f, 2.0f, 3000, 8);
    }
    if ((spell == 37 || spell == 134) && !party) {
        if (k == 79) return set(68, 0.93f, 2.2f, 3000, 8);
        if (k == 40) return set(68, 0.33f, 2.6f, 3000, 8);
        if (k == 44) return set(68, 0.66f, 2.4f, 3000, 8);
        return set(68, 1.0f, 2.0f, 3000, 8);
    }
    // The last spells have no fallback row: a kind that is not named ends at the false below.
    if (spell == 38 && Among(k, {46, 147, 148})) return set(68, 0.5f, 3.0f, 3000, 8);
    if (spell == 70 && Among(k, {63, 149, 150})) return set(68, 0.9f, 2.5f, 3000, 8);
    if (spell == 73 && Among(k, {85, 156, 157})) return set(68, 0.93f, 2.2f, 3000, 8);
    if (spell == 73 && k == 151) return set(68, 0.45f, 3.0f, 3000, 8);
    return false;
}

// The times of one cast, in seconds.
struct CastTiming {
    // Animate divides the times below by the playing speed, apart from holdNow, so they are the
    // times at speed 1.
    int action = -1;  // the animation played, -1 none
    // base is the moment of the launch and also the length that is stretched to the cast time;
    // emitter is the matching emitter time. delay2 and emitter2 are the same pair for a second
    // launch.
    float base = 0, emitter = 0, delay2 = 0, emitter2 = 0, hold = 0;
    float holdNow = 0;    // a hold applied at once, not divided by the speed
    int actionTimer = 0;  // ms the action timer is raised to
    int bodyTimer = -1;   // ms the body timer is set to, -1 unchanged
    // When set, the second launch takes the times of the first and delay2 and emitter2 are not
    // read.
    bool secondIsFirst = false;
};

// The action table of heroes and the monster kinds that cast like them.
CastTiming ActionTiming(int action) {
    CastTiming t;
    t.action = action;
    switch (action) {
        case 40:
            t.base = 0.4f, t.emitter = 0.5f;
            break;
        case 45:
            // The one action with a second launch time of its own, 0.68 s after the start at speed
            // 1.
            t.base = 0.35f, t.emitter = 0.36f, t.delay2 = 0.68f, t.emitter2 = 0.69f;
            break;
        case 46:
            t.base = 0.5f, t.emitter = 0.6f, t.hold = 1.5f;
            break;
        case 47:
            t.base = 1.5f, t.emitter = 1.6f, t.hold = 1.6f;
            break;
        case 48:
            t.base = 1.3f, t.emitter = 1.4f, t.hold = 2.5f;
            break;
        case 49:
            t.base = 0.53f, t.emitter = 0.63f, t.actionTimer = 2100;
            break;
        case 50:
            t.base = 0.53f, t.emitter = 0.63f, t.actionTimer = 3300;
            break;
        case 51:
            t.base = 0.2f, t.emitter = 0.3f;
            break;
        case 53:
            t.base = 0.83f, t.emitter = 0.93f;
            break;
        case 54:
            t.base = 2.7f, t.emitter = 2.8f;
            break;
        case 55:
            t.base = 2.26f, t.emitter = 2.36f, t.hold = 3.0f;
            break;
        case 58:
            t.base = 0.9f, t.emitter = 0.91f;
            break;
        default:
            // An action without a case is replaced by 59, so the caller must play t.action and not
            // the action it asked for.
            t.action = 59, t.base = 0.6f, t.emitter = 0.7f;
            break;
    }
    return t;
}

// These kinds take their times from ActionTiming. Since the test comes first in Animate,
// KindTiming is not reached for them, and a kind added to both would follow this list.
bool CastsLikeAHero(int kind) {
    return Among(kind, {62, 71, 78, 84, 158, 160, 161}) || InRange(kind, 80, 82) || InRange(kind, 91, 144);
}

// The model-kind table of the other monsters.
CastTiming KindTiming(int kind, int castAction) {
    // The kind decides the times, and castAction mostly just chooses between the 58 and the 59
    // variant. For kind 37 both variants launch at 2.0 s; for kind 77 action 58 launches at 0.2 s
    // and the others at 1.23 s.
    CastTiming t;
    t.secondIsFirst = true;
    const bool a58 = castAction == 58;
    // Takes the first pair for action 58; every other action is played as 59 with the second pair.
    auto pick = [&](float b58, float e58, float b, float e) {
        t.action = a58 ? 58 : 59;
        t.base = a58 ? b58 : b;
        t.emitter = a58 ? e58 : e;
    };
    if (Among(kind, {7, 31, 155})) {
        pick(0.6f, 0.61f, 0.65f, 0.75f);
    } else if (Among(kind, {14, 54, 55, 56})) {
        pick(0.9f, 0.91f, 0.6f, 0.7f);
    } else if (Among(kind, {27, 47, 53})) {
        pick(1.6f, 1.61f, 1.6f, 1.7f);
        // Sets the body timer alone. Unlike a hold, it does not change the body state or stop the
        // movement.
        t.bodyTimer = 2599;
    } else if (kind == 37) {
        pick(2.0f, 2.01f, 2.0f, 2.01f);
        t.bodyTimer = 3900;
    } else if (Among(kind, {38, 57})) {
        pick(0.63f, 0.64f, 1.0f, 1.1f);
    } else if (kind == 40) {
        // castAction is ignored for this kind: it plays 47 whatever the spell asks for.
        t.action = 47, t.base = 0.9f, t.emitter = 1.0f, t.holdNow = 3.0f;
    } else if (Among(kind, {45, 154})) {
        pick(0.86f, 0.87f, 0.95f, 1.0f);
    } else if (kind == 52) {
        pick(0.76f, 0.77f, 1.06f, 1.16f);
    } else if (Among(kind, {63, 149, 150})) {
        t.action = 126, t.base = 0.83f, t.emitter = 0.84f;
    } else if (kind == 67) {
        if (castAction == 47) {
            t.action = 47, t.base = 1.3f, t.emitter = 1.3f, t.holdNow = 2.3f;
        } else {
            pick(0.86f, 0.87f, 0.95f, 1.0f);
        }
    } else if (Among(kind, {69, 72, 74})) {
        pick(0.6f, 0.61f, 1.3f, 1.4f);
    } else if (kind == 70) {
        pick(0.6f, 0.61f, 0.9f, 1.0f);
    } else if (kind == 77) {
        pick(0.2f, 0.21f, 1.23f, 1.33f);
    } else if (kind == 79) {
        pick(0.6f, 0.61f, 0.56f, 0.66f);
        t.holdNow = a58 ? 1.2f : 0.9f;
    } else if (kind == 83) {
        pick(0.56f, 0.57f, 0.56f, 0.66f);
    } else if (Among(kind, {85, 156, 157})) {
        pick(0.8f, 0.81f, 1.73f, 1.83f);
        // Must follow pick, which has already turned action 47 into 59 with its longer times.
        if (castAction == 47) t.action = 47, t.base = 0.8f, t.emitter = 0.81f;
    } else {
        // Kinds without a row play 10 for every spell.
        t.action = 10, t.base = 0.95f, t.emitter = 1.0f;
    }
    return t;
}

struct Launch {
    float delay = 0, emitter = 0, delay2 = 0, emitter2 = 0;
};

// Plays the cast animation of `spell` and returns the launch times.
Launch Animate(int row, const SpellDef& spell, int castTime, const Special* special) {
    // Turns the cast time into a playing speed so that the launch falls at its end. Action 59 has
    // a base of 0.6 s: with a cast time of 2000 ms the speed is 600 / 2000 = 0.3 and the delay 0.6
    // / 0.3 = 2.0 s. The emitter time stretches alike, from 0.7 to about 2.33 s.
    MonsterData& m = Monster[row];
    const bool party = row < kPartyRows;
    Launch l;
    // Only monsters play the special animation, at speed 1 and with the delay as listed. A hero
    // with a special spell goes on to the normal table, where the special cast time sets the
    // speed.
    if (!party && special && special->anim >= 0) {
        SetMonsterActionAnim(row, special->anim, 0, 1, 1.0f);
        l.delay = special->delay;
        return l;
    }
    int action = spell.castAction;
    // No animation means zero launch times, so the spell is launched without delay.
    if (action == -1) return l;
    CastTiming t;
    if (party || CastsLikeAHero(m.modelKind)) {
        // Monsters that cast like heroes are limited to these actions; an action such as 46
        // becomes 59 for them, while a hero keeps it.
        if (!party && !Among(action, {-1, 45, 47, 49, 50, 58, 59})) action = 59;
        t = ActionTiming(Among(action, {41, 42, 43, 44, 52, 56, 57}) ? 59 : action);
    } else {
        t = KindTiming(m.modelKind, action);
    }
    // A cast time of 0 would divide by zero, so it plays at speed 1 and launches at the base time.
    const float speed = castTime != 0 ? t.base * 1000.0f / static_cast<float>(castTime) : 1.0f;
    l.delay = t.base / speed;
    l.emitter = t.emitter / speed;
    l.delay2 = t.secondIsFirst ? l.delay : t.delay2 / speed;
    l.emitter2 = t.secondIsFirst ? l.emitter : t.emitter2 / speed;
    // The hold stretches with the animation: action 46 at speed 0.5 holds for 1.5 / 0.5 = 3 s. It
    // replaces a hold that UseMonsterItem set for a special spell.
    if (t.hold > 0) SetMonsterHitStun(row, t.hold / speed);
    if (t.holdNow > 0) SetMonsterHitStun(row, t.holdNow);
    // Raises the timer without shortening it, since UseMonsterItem has already put the cast time
    // there.
    if (t.actionTimer > 0) m.actionTimer = std::max(m.actionTimer, t.actionTimer);
    if (t.bodyTimer >= 0) m.bodyTimer = t.bodyTimer;
    SetMonsterActionAnim(row, t.action, 0, 1, speed);
    return l;
}

// A hero's price for the spell item in `slot`: -1 when it cannot pay, else the cast time.
int PayAsHero(int row, int slot, int spellRow, Payment* paid) {
    // Makes every check before it takes anything, so a -1 from here needs no refund. The later
    // rules of UseMonsterItem can still refuse, which is why each payment is noted in paid.
    MonsterData& m = Monster[row];
    ItemInstance* item = ItemUse_Slot(row, slot);
    const ItemDef& def = Item_Def(item->itemId);
    const bool potion = def.itemClass == ITEMCLASS_POTION, scroll = def.itemClass == ITEMCLASS_SCROLL;
    const bool spellItem = ItemUse_IsSpellItem(def.itemClass);
    int cost = 0, reagent = -1;
    // An item with use rule 2 and a class has to be worn; this branch comes first, so its count,
    // casts and reagent are not tested.
    if (def.useRule == 2 && def.itemClass != 0) {
        if (!(item->flags & INST_EQUIPPED)) return -1;
    } else if (potion || scroll) {
        if (GetItemCount(row, slot) < 1) return -1;
    } else if (spellItem) {
        // Also fills cost with the mana price, which is taken further down once the cooldowns have
        // been checked.
        if (GetSpellCastsLeft(row, slot, spellRow, &cost) < 1) return -1;
        if (def.itemClass == ITEMCLASS_SPELL2) {
            // The inventory slot of the reagent, or -1 when the hero lacks it. Another negative
            // value passes the check and takes no reagent.
            reagent = UseSpellReagent(row, item->itemId);
            if (reagent == -1) return -1;
        }
    }
    if ((item->flags & INST_UNUSABLE) || item->cooldownLeft > 0 || m.spellRecoveryLeft > 0 || m.castHoldLeft > 0)
        return -1;
    paid->slot = slot;
    if (spellItem && cost > 0) {
        m.mana = static_cast<int16_t>(m.mana - cost);
        gPCData[row].mana = m.mana;
        paid->cost = cost;
    }
    if (reagent >= 0) {
        const ItemInstance* r = ItemUse_Slot(row, reagent);
        // Read before the charge is used, which may empty the slot.
        paid->reagentItem = r ? r->itemId : 0;
        UseItemCharge(row, reagent, 1);
    }
    if (scroll || potion) {
        int chance = 100;
        const int skill = gPCData[row].skills[kScrollSkill].level;
        // Each skill level lowers the chance that the scroll is used up by 5 percent: 75 at level
        // 1, 30 at level 10, and 0 at level 16. Without the skill, and for potions, it stays at
        // 100.
        if (scroll && skill > 0) chance = 5 * (16 - skill);
        if (static_cast<int>(Rand_Below(100)) < chance) UseItemCharge(row, slot, 1);
    }
    item->cooldownTotal = item->cooldownLeft = def.reuseDelay;
    return def.castTime;
}

// A monster's price from its school pool: -1 when it cannot pay, else the cast time.
int PayAsMonster(int row, const SpellDef& spell) {
    MonsterData& m = Monster[row];
    // The school is checked before it is used as an index. A pool equal to the spell's level is
    // enough and ends at 0.
    if (spell.school < 0 || spell.school >= kCooldownPool || m.schoolPools[spell.school] < spell.level) return -1;
    // These spells share one cooldown, so casting one blocks all eight. It starts after the pool
    // check, so a monster that is too poor does not lose its turn at them.
    if (Among(spell.id, {31, 33, 34, 35, 39, 51, 77, 122})) {
        if (m.schoolPools[kCooldownPool] > 0) return -1;
        m.schoolPools[kCooldownPool] = kSpecialCooldown;
    }
    m.schoolPools[spell.school] = static_cast<int16_t>(m.schoolPools[spell.school] - spell.level);
    int castTime = spell.castTime + m.actionDelay;
    // Halves the action delay along with the spell's own time: 3000 + 400 ms gives 1700 ms.
    if (m.modelKind == 83) castTime /= 2;
    if (m.modelKind == 116 || m.modelKind == 67) castTime += 1000;
    return castTime;
}

}  // namespace

// Runs in a fixed order: marks and conditions, price, rules of single spells, timing and
// animation, launch. Each step relies on the one before, as the price gives the cast time, the
// cast time gives the speed, and the speed gives the launch delay. A monster that cannot pay
// returns 0, a hero -1.
int UseMonsterItem(int row, int target, int spellId, int slot) {
    if (row < 0 || row >= MAX_MONSTER || !CanMonsterAct(row) || IsChoking(row)) return 0;
    MonsterData& m = Monster[row];
    const bool party = row < kPartyRows;
    int32_t useTimerBefore = 0;
    if (party && target >= kPartyRows) {
        // Saved before the cast overwrites it, because spell 145 below has to know whether the
        // timer was already running.
        useTimerBefore = gPCUseTimer[row];
        gPCUseTimer[row] = kUseTimer;
    }
    if (target >= 0 && target < kPartyRows) gPCUseTimer[target] = kUseTimer;
    RemoveMonsterConditionType(row, 18);
    // The condition is gone from here on, so its former presence is kept for spell 145.
    const bool hadCondition2 = RemoveMonsterConditionType(row, 2) > 0;
    m.extraDelay = 0;

    int spellRow, castTime;
    Payment paid;
    if (party) {
        const ItemInstance* item = ItemUse_Slot(row, slot);
        if (!item || item->itemId == 0) return -1;
        const ItemDef& def = Item_Def(item->itemId);
        if (def.useKind != kUseCast) return -1;
        spellRow = Spell_GetIndex(def.spellId);
        if (spellRow < 0) return -1;
        // Comes before PayAsHero, so this spell costs no mana, charge or cooldown.
        if (def.spellId == 109) {
            m.contactTarget = -1;
            LaunchSpell(spellRow, row, target, 0, 0, 0, 0);
            return 0;
        }
        castTime = PayAsHero(row, slot, spellRow, &paid);
        if (castTime < 0) return -1;
        // The charge has been paid; a potion works at once, without a cast animation or an action
        // timer.
        if (def.itemClass == ITEMCLASS_POTION) {
            LaunchSpell(spellRow, row, target, 0, 0, 0, 0);
            return 0;
        }
        if (HasCondition(m, kConditionQuickCast)) castTime = std::min(castTime, kQuickCastTime);
    } else {
        spellRow = Spell_GetIndex(spellId);
        if (spellRow < 0) return 0;
        castTime = PayAsMonster(row, gSpellData[spellRow]);
        if (castTime < 0) return 0;
    }
    const SpellDef& spell = gSpellData[spellRow];
    const int id = spell.id;

    // Spells with rules of their own.
    if (party && Among(id, {7, 96, 107})) {
        const ItemInstance* hand = ItemUse_Slot(row, kMainHandSlot);
        const ItemDef& w = Item_Def(hand ? hand->itemId : 0);
        // An empty hand is looked up as item 0. The three spells need an item of the weapon class
        // with subtype 0 and a weapon group other than 0.
        if (w.itemClass != ITEMCLASS_WEAPON || w.subtype != 0 || w.weaponGroup == 0) return Refund(row, paid);
    }
    if (party && Among(id, {11, 12, 14, 34, 45, 63, 67, 77, 80, 84, 115, 122})) {
        // The target picked here replaces the one asked for. Spells 45, 115 and 122 also need it
        // within melee reach plus 512, and having no target, or the caster itself, refunds the
        // price.
        target = PickHostileSpellTarget(row, target);
        if (Among(id, {45, 115, 122}) && target >= 0 && !InMeleeReachPlus(row, target, 512)) target = -1;
        if (target == -1 || target == row) return Refund(row, paid);
    }
    // Launched without delay, and the caster's action state is not changed.
    if (id == 142 || id == 143) {
        LaunchSpell(spellRow, row, target, 0, 0, 0, 0);
        return 0;
    }
    if (id == 145) {
        if (useTimerBefore > 0) return 0;
        // Takes back the mark set at the top of this cast.
        if (party) gPCUseTimer[row] = 0;
        if (hadCondition2) return 0;  // the spell switches condition 2 off
        LaunchSpell(spellRow, row, target, 0, 0, 0, 0);
        return 0;
    }
    Special special;
    const bool isSpecial = FindSpecial(id, row, &special);
    int cue = kDefaultCue;
    if (isSpecial) {
        if (special.hold > 0) SetMonsterHitStun(row, special.hold);
        // Replaces the cast time of the item or the monster's spell, so it has to happen before
        // the timers and the playing speed are worked out.
        castTime = special.castTime;
        cue = special.cue;
    }

    m.actionState = ACTION_CASTING;
    // The spell id is kept as the sub-state for as long as the action lasts.
    m.actionSubState = static_cast<int16_t>(id);
    // The body timer may hold the special hold just set: spell 21 cast by kind 79 holds for 3900
    // ms, which outlasts its cast time of 3000.
    m.actionTimer = std::max(castTime, m.bodyTimer);
    const Launch l = Animate(row, spell, castTime, isSpecial ? &special : nullptr);

    // Under status 2 a normal spell has been paid for and its animation plays, but nothing is
    // launched. Special spells get through.
    if (!isSpecial && m.statuses[2].value) return 0;
    PlayMonsterSound(row, cue);
    // Keeps the caster in the action until 100 ms after the launch. With a cast time of 0, action
    // 59 launches at 600 ms and the timer becomes at least 700.
    m.actionTimer = std::max(m.actionTimer, static_cast<int32_t>(l.delay * 1000.0f + 100.0f));
    LaunchSpell(spellRow, row, target, l.delay, l.emitter, l.delay2, l.emitter2);
    return 0;
}
