// The monster turn decision, the summon limit and the fallback maneuver choice.
#include "creatures/monster_turn.h"

#include <cmath>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "creatures/combat_services.h"
#include "creatures/creature_actions.h"
#include "creatures/creature_turning.h"
#include "creatures/creature_upkeep.h"
#include "creatures/fight.h"
#include "creatures/hit_reactions.h"
#include "creatures/item_use.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spell_choice.h"
#include "creatures/summoning.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "shell/control_pc.h"
#include "shell/game_math.h"
#include "shell/music.h"
#include "shell/player_move.h"
#include "shell/random.h"

namespace {
// Decides what one monster does on its turn and starts it. MonsterTakeTurn checks the target, then
// tries stealing, item use or a spell, blocking and melee in that order until one is chosen, and
// hands the choice to the matching action. ItemUse and Spell leave the chosen spell in actionMode
// for that hand-over. blockingTime paces the choices, and a turn without an action either faces
// the target, stays in reach or goes to ChooseMonsterManeuver.
constexpr int kStatusForgets = 5;  // a creature under it forgets its target after acting
constexpr int kStatusCalmed = 8;
constexpr int32_t kDecisionDelay = 500;     // ms between item, spell and block choices
constexpr int32_t kManeuverCooldown = 500;  // ms
constexpr float kStealRange = 1664.0f;
constexpr float kFarRange = 32768.0f;  // item-use range 0, and the spell range
constexpr int kHealer = 736;           // the summoned healer: heals the party instead
constexpr int kHealSpell = 4;
constexpr int kCloseCaster = 744;  // casts at close range only half of the time
constexpr int kThrowerKind = 40;   // throws its weapon; closes in while it is not in hand
constexpr int kThrownAttachKey = 26;
constexpr int kWanderNpc = 104;  // maneuvers round monster targets
constexpr float kWanderNpcNear = 7168.0f;
constexpr float kCloseInBeyond = 6000.0f;
constexpr int32_t kCombatMusicHold = 60000;  // ms
constexpr int kCombatTracks[] = {9, 8, 7, 10};
constexpr int kSummoningSpells[] = {6, 17, 47, 50, 55, 58, 61, 64, 66, 69, 99, 102, 103, 130, 131, 132, 133, 139, 141};

// Maneuver bits.
constexpr uint16_t kBackOff = 0x1, kSideLeft = 0x2, kSideRight = 0x4;

// Wait also means that nothing is chosen yet: each later option is tried only while the choice is
// still Wait.
enum class Choice { Wait, Melee, Cast, Steal, Block };

// With draws from 0 to 99, a chance of 30 succeeds on 0 to 29; 0 or less fails outright and 100
// always succeeds.
bool Roll(int8_t chance) { return static_cast<int>(Rand_Below(100)) < chance; }

bool IsLiveTarget(int target) {
    if (!Monster_RowInTable(target)) return false;
    const MonsterData& t = Monster[target];
    return t.inUse && t.lifeState == LIFE_ACTIVE && !(t.flags & MONF_INACTIVE);
}

float RowDistance(int a, int b) {
    float d[3];
    Vec3_SubOut(Monster[b].position, Monster[a].position, d);
    return Vec3_Length(d);
}

// How much the target presses this row, for the block and maneuver rolls: 1 while it
// attacks or casts, 2 while it targets this row, and `both` more when both hold.
int Pressure(int row, const MonsterData& t, int both) {
    // With `both` at 1, a target that is casting and aims at this row scores 1 + 2 + 1 = 4; one
    // that only aims at it scores 2.
    const bool acting = t.actionState == ACTION_ATTACKING || t.actionState == ACTION_CASTING;
    const bool onMe = t.targetRow == row;
    return (acting ? 1 : 0) + (onMe ? 2 : 0) + (acting && onMe ? both : 0);
}

// An item use of the record: its chance, range (0: far) and spell.
bool ItemUse(int row, int target, int8_t chance, int32_t range, int16_t spell) {
    if (!Roll(chance)) return false;
    if (!InDistance(row, target, range == 0 ? kFarRange : static_cast<float>(range))) return false;
    // A refused summon leaves -1 here, which makes the use fail and lets the caller try the next
    // option.
    Monster[row].actionMode = CheckSummonLimit(row, spell);
    return Monster[row].actionMode != -1;
}

// The healer's pick: the most hurt living party member (the first of equals).
int MostHurtMember() {
    // Starting from a loss of 0 means an unhurt party gives -1, and the healer then casts nothing.
    int best = -1, bestLoss = 0;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int r = gPartyList[i];
        if (!Monster_RowInTable(r) || !Monster[r].inUse || Monster[r].lifeState != LIFE_ACTIVE) continue;
        const int loss = Monster[r].maxHitPoints - Monster[r].hitPoints;
        if (loss > bestLoss) {
            best = r;
            bestLoss = loss;
        }
    }
    return best;
}

// The distance rules under which a caster keeps from casting.
bool SpellRefusedAt(const MonsterData& m, float d) {
    if (m.monsterNumber == kCloseCaster) return d < 2048.0f && Rand_Below(2) == 0;
    switch (m.modelKind) {
        case 67:
            return d < 1536.0f || d > 5192.0f;
        case 37:
        case 52:
        case 69:
        case 74:
        case 83:
        case 124:
            return d < 2048.0f;
        default:
            // The minimum distance depends on the model kind: at 2500 a kind 37 caster may cast,
            // while a kind that isn't listed refuses.
            return d < 3072.0f;
    }
}

bool Spell(int row, int target) {
    MonsterData& m = Monster[row];
    if (!Roll(m.rec->data.spellChance)) return false;
    if (m.monsterNumber == kHealer) {
        const int hurt = MostHurtMember();
        if (hurt < 0) return false;
        m.actionMode = kHealSpell;
        // The healer's target is replaced here without a range check or summon limit, so the
        // caller must read targetRow again before acting.
        m.targetRow = hurt;
        return true;
    }
    if (!InDistance(row, target, kFarRange)) return false;
    if (SpellRefusedAt(m, RowDistance(row, target))) return false;
    m.actionMode = ChooseMonsterSpell(row);
    if (m.actionMode == -1) return false;
    m.actionMode = CheckSummonLimit(row, m.actionMode);
    return m.actionMode != -1;
}

// A thrower whose weapon is not in its hand closes in instead of striking, except now and
// then when no decision delay runs.
bool ThrownWeaponAway(int row) {
    MonsterData& m = Monster[row];
    if (m.modelKind != kThrowerKind) return false;
    const int slot = m.weaponHands[0];
    if (slot < 0 || slot >= kCarriedItems) return false;
    const int item = m.items[slot].itemId;
    if (item <= 0 || !Item_IdInTable(item) || Item_Def(item).subtype != 1) return false;
    if (IsItemAttached(row, item, kThrownAttachKey) == 1) return false;
    // While the delay runs the thrower keeps closing in without a new draw. Once it has run out,
    // one draw in ten lets it strike; the others restart the delay.
    if (m.blockingTime > 0) return true;
    if (Rand_Below(10) == 5) return false;
    m.blockingTime = kDecisionDelay;
    return true;
}

void CombatMusic() {
    if (!gMusicOn) return;
    const uint32_t draw = Rand_Below(10);
    // The draw doubles as the track index, so only 0 to 3 start music. The hold below is renewed
    // either way, so after a draw of 4 to 9 no further start is possible until the delay is back
    // at 0.
    if (gCombatMusicDelayMs == 0 && draw < 4) Music_StartCombat(kCombatTracks[draw]);
    gCombatMusicDelayMs = kCombatMusicHold;
    gCombatMusicStart = 0;  // the combat music ends when the hold runs out
}
}  // namespace

int CheckSummonLimit(int row, int spellId) {
    for (int s : kSummoningSpells) {
        if (s != spellId) continue;
        // Above level 12 one existing summon is tolerated: at level 13 with one summon the spell
        // passes, at level 12 with one it becomes -1.
        const int allowance = GetMonsterLevel(row) > 12 ? 1 : 0;
        return CountSummons(row) > allowance ? -1 : spellId;
    }
    return spellId;
}

void DropTargetUnderStatus5(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (m.statuses[kStatusForgets].value == 0) return;
    m.targetRow = -1;
    m.engaged = 0;
}

void MonsterTakeTurn(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].rec) return;
    MonsterData& m = Monster[row];
    const MonRecData& rec = m.rec->data;
    m.actionMode = m.actionSlot = -1;
    if ((m.flags & (MONF_PEACEFUL | MONF_NONCOMBAT)) || m.statuses[kStatusCalmed].value != 0) return;
    m.flags &= ~MONF_MUST_FACE;
    const int target = m.targetRow;
    if (!IsLiveTarget(target)) {
        m.targetRow = -1;
        m.engaged = 0;
        return;
    }
    Choice choice = Choice::Wait;
    bool heldBack = false;
    // These timers hold back stealing, items, spells and blocking, but not the melee test further
    // down.
    if (m.blockingTime <= 0 && m.comboCode <= 0) {
        if (!(m.flags & MONF_COMPANION) && Roll(rec.stealChance) && InDistance(row, target, kStealRange))
            choice = Choice::Steal;
        const bool airborne = m.obj && (m.obj->motionState & BODYM_AIRBORNE);
        // The tests run left to right and stop at the first success, so actionMode holds the spell
        // of the option that won.
        if (choice == Choice::Wait && !airborne &&
            (ItemUse(row, target, rec.itemUseChance1, rec.itemUseRange1, rec.itemUseSpell[0]) ||
             ItemUse(row, target, rec.itemUseChance2, rec.itemUseRange2, rec.itemUseSpell[1]) || Spell(row, target)))
            choice = Choice::Cast;
        if (choice == Choice::Wait && m.combatValues[3] != 0 && Roll(rec.blockChance)) {
            // An idle target that aims elsewhere gives n = 1, so no block follows. One that
            // attacks this row gives n = 5, a block in four draws of five.
            const uint32_t n = static_cast<uint32_t>(1 + Pressure(row, Monster[target], 1));
            if (Rand_Below(n) != 0) choice = Choice::Block;
            // Set even when the draw decides against blocking, so a failed attempt also uses up
            // the delay.
            m.blockingTime = kDecisionDelay;
        }
    }
    if (choice == Choice::Wait && rec.meleeFighter != 0) {
        MonsterChooseWeaponSet(row, target);
        heldBack = ThrownWeaponAway(row);
        if (!heldBack) {
            // Out of reach, a delay is started if none is running, which spaces out the next round
            // of steal, item, spell and block rolls.
            if (InMeleeReach(row, target))
                choice = Choice::Melee;
            else if (m.blockingTime <= 0)
                m.blockingTime = kDecisionDelay;
        }
    }
    // The healer may have turned to a party member.
    const int aim = m.targetRow;
    m.secondRow = aim;
    if (m.liquidFlags & LIQF_FLYING) m.flags |= MONF_MUST_FACE;
    if (aim == gControlPC) CombatMusic();
    switch (choice) {
        case Choice::Melee:
        case Choice::Cast:
        case Choice::Steal:
            if (choice == Choice::Melee)
                OPFIGHT(row, aim, 0);
            else if (choice == Choice::Cast)
                UseMonsterItem(row, aim, m.actionMode, -1);
            else
                StealFromMonster(row, aim);
            // Must come before DropTargetUnderStatus5, which clears engaged together with the
            // target; the other order would leave a creature engaged with row -1.
            m.engaged = 1;
            DropTargetUnderStatus5(row);
            return;
        case Choice::Block:
            StartMonsterBlocking(row);
            DropTargetUnderStatus5(row);
            return;
        case Choice::Wait:
            break;
    }
    // In reach the monster simply waits for its next turn. A thrower without its weapon goes on,
    // since it has to close in.
    if (!heldBack && InMeleeReach(row, aim)) return;
    if (m.npcNumber == kWanderNpc && aim >= kPartyRows && RowDistance(row, aim) < kWanderNpcNear) {
        ChooseMonsterManeuver(row);
        return;
    }
    m.flags |= MONF_MUST_FACE;
}

void ChooseMonsterManeuver(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    const int target = m.targetRow;
    if (!Monster_RowInTable(target) || m.maneuverBits != 0 || m.maneuverCooldown != 0 ||
        m.statuses[kStatusCalmed].value > 0)
        return;
    // Set before the rolls, so a maneuver that is refused also has to wait out the cooldown.
    m.maneuverCooldown = kManeuverCooldown;
    // n runs from 2 to 5: an idle target that aims elsewhere stops the maneuver half of the time,
    // one that attacks this row only one time in five.
    const uint32_t n = static_cast<uint32_t>(2 + Pressure(row, Monster[target], 0));
    if (Rand_Below(n) == 0) {
        if (RowDistance(row, target) > kCloseInBeyond) m.flags |= MONF_MUST_FACE;
        return;
    }
    if (m.rec && m.modelKind != 9) m.flags &= ~MONF_MUST_FACE;
    // One draw in four tries to back off, the rest a side step, left or right evenly. Each must
    // still pass its own chance from the record, and a failed roll ends the attempt with no bits
    // set.
    if (Rand_Below(4) == 0) {
        if (m.rec && !Roll(m.rec->data.backOffChance)) return;
        m.maneuverBits = kBackOff;
    } else {
        if (m.rec && !Roll(m.rec->data.sideStepChance)) return;
        m.maneuverBits = Rand_Below(2) != 0 ? kSideRight : kSideLeft;
    }
    StartMonsterManeuver(row, target);
}
