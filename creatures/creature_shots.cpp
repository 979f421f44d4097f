// Staff volleys and bow shots, the weapon trail of a hero's swing, weapon charges, and the
// action-time rules the fight shares with them.
#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/combat_events.h"
#include "creatures/creature_actions.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_targets.h"
#include "creatures/fight.h"
#include "creatures/monster_data.h"
#include "creatures/spell_cast.h"
#include "creatures/statuses.h"
#include "objects/object_attach.h"
#include "shell/random.h"

namespace {

constexpr int kStaffAnim = 51;
constexpr int kBowAnim = 61;
constexpr int kBowNockSound = 480, kBowReleaseSound = 481;
constexpr int kArrowHandKey = 1;
constexpr int kArrowSpeed = 16384;
// Combined with the item id in one word: item 215 becomes 0x200000D7.
constexpr int kLaunchItemBit = 0x20000000;  // a launch word naming the item that fires

// One row per staff kind. Shot number i leaves at delay + i * delayStep with the aim aim + i *
// aimStep, so single-shot kinds leave both steps at 0.
struct StaffKind {
    int kind, spellId, visual, sound, shots;
    float delay, delayStep, aim, aimStep;
};
constexpr StaffKind kStaffKinds[] = {
    {4, 9, 25, 19, 1, 0, 0, 0, 0},
    {5, 8, 24, 1, 1, 0, 0, 0, 0},
    {6, 36, 137, 60, 1, 0.5f, 0, 0, 0},
    {7, 2, 115, 16, 1, 0.5f, 0, 0, 0},
    {8, 35, 31, 20, 1, 0, 0, 0, 0},
    {9, 129, 35, 20, 1, 0, 0, 0, 0},
    {10, 15, 126, 16, 5, 0.5f, 0.125f, -18, 18},
    {11, 15, 126, 16, 3, 0.5f, 0.25f, -12, 12},
    {12, 65, 92, 60, 1, 0.5f, 0, 0, 0},
};

// The staff kind's row; other kinds name their spell row and visual themselves.
StaffKind StaffKindOf(int kind, int* spellRow) {
    for (const StaffKind& k : kStaffKinds)
        if (k.kind == kind) {
            *spellRow = Spell_GetIndex(k.spellId);
            return k;
        }
    *spellRow = kind;
    // For a kind outside the table the number itself serves as both spell row and visual, with
    // sound -1 and one undelayed shot.
    return {kind, -1, kind, -1, 1, 0, 0, 0, 0};
}

// Kind 5 is left out although it has a row in the table, so it gets the state animation in
// PlayStaffAnim.
bool StaffAnimKind(int kind) { return kind == 4 || (kind >= 6 && kind <= 12); }

// The item a weapon set holds: a hero's inventory slot, a monster's carried weapon-hand slot.
ItemInstance* WeaponOfSet(int row, int set) {
    // Checks the set, the slot and the item id, so a caller may pass a non-null result's id
    // straight to Item_Def. The row is not checked here and must be valid already.
    if (set < 0 || set > 3) return nullptr;
    ItemInstance* item = nullptr;
    if (row < kPartyRows) {
        const int slot = gPCData[row].weaponSlots[set];
        if (slot < 0 || slot >= kInventorySlots) return nullptr;
        item = PC_Slot(&gPCData[row], slot);
    } else {
        const int slot = Monster[row].weaponHands[set];
        if (slot < 0 || slot >= kCarriedItems) return nullptr;
        item = &Monster[row].items[slot];
    }
    return item && Item_IdInTable(item->itemId) ? item : nullptr;
}

void PlayStaffAnim(int row, int kind) {
    const MonsterData& m = Monster[row];
    const bool staffPose = StaffAnimKind(kind);
    if (row < kPartyRows) {
        if (staffPose)
            SetMonsterActionAnim(row, kStaffAnim, 0, 1, 1.0f);
        else
            SetMonsterStateAnim(row, 0, 1, 1.0f);
        return;
    }
    if (!m.rec) return;
    const int mk = m.modelKind;
    // These four model kinds play the staff pose or nothing at all; other monsters get the state
    // animation for every staff kind.
    if (mk == 7 || mk == 84 || mk == 107 || mk == 116) {
        if (staffPose) SetMonsterActionAnim(row, kStaffAnim, 0, 1, 1.0f);
        return;
    }
    SetMonsterStateAnim(row, 0, 1, 1.0f);
}

// The highest monster row holding NPC number `npc`, or -1.
int FindNpcRow(int npc) {
    for (int r = gMonsterCount - 1; r >= kPartyRows; --r)
        if (Monster[r].npcNumber == npc) return r;
    return -1;
}

struct BowTiming {
    float nock, release;
};

// Gives the moments at which the arrow appears in the hand and leaves it. Kinds 38 and 57 nock as
// early as the quick kinds, at 0.3, but hold the arrow until 1.0 where the quick ones release at
// 0.6.
BowTiming MonsterBowTiming(int modelKind) {
    auto among = [modelKind](std::initializer_list<int> kinds) {
        for (int k : kinds)
            if (k == modelKind) return true;
        return false;
    };
    const bool quick = among({14, 54, 55, 56, 78, 80, 81, 82, 133, 134, 135});
    const float nock = quick || modelKind == 38 || modelKind == 57 ? 0.3f : 0.5f;
    const float release = quick ? 0.6f : (modelKind == 38 || modelKind == 57) ? 1.0f : 0.933f;
    return {nock, release};
}

}  // namespace

void ScheduleSwingTrail(int row, int key, int burning, float start, float end) {
    if (row < 0 || row >= kPartyRows || FindAttachSlot(row, key) < 0) return;
    const int first = burning == -1 ? 112 : 123;
    const int second = burning == -1 ? 112 : 180;
    // Drops the end event of an earlier swing, which could otherwise cut the new trail short.
    ZEMEvent_RemoveEvents(row, ZEMEV_TRAILEND, -1);
    // Packs both trail numbers into one word, the first in the upper 16 bits: 123 and 180 give
    // 8061108. Each must therefore fit in 16 bits.
    ZEMEvent_AddEvent(row, 0, ZEMEV_TRAILSTART, first * 65536 + second, start, 0, 0, 0);
    ZEMEvent_AddEvent(row, 0, ZEMEV_TRAILEND, 0, end + 0.2f, 0, 0, 0);
}

int HasWeaponCharge(int row) {
    if (!Monster_RowInTable(row)) return 0;
    const ItemInstance* item = WeaponOfSet(row, 0);
    if (!item) return 0;
    // An item with charge mode 0 needs no charges, so its count is ignored.
    if (Item_Def(item->itemId).chargeMode == 0) return 1;
    return item->count >= 1 ? 1 : 0;
}

int HasAmmunition(int, int) { return 1; }

int ApplyActionTimeTraits(int row, int time, int kind) {
    if (!Monster_RowInTable(row)) return time < 0 ? 0 : time;
    const MonsterData& m = Monster[row];
    // Each cut works on the time left by the cuts before it, so they compound: for kind 1, 1000
    // with traits 26 and 28 becomes 750 and then 600. The amount removed is truncated to a whole
    // number at every step.
    auto cut = [&time](float f) { time += static_cast<int>(static_cast<float>(time) * f); };
    if (kind == 1 && PC_TestTraitAlive(row, 26)) cut(-0.25f);
    if (kind == 0) {
        for (int trait : {3, 22, 33, 12})
            if (PC_TestTraitAlive(row, trait)) cut(-0.1f);
        if (PC_TestTraitAlive(row, 25)) cut(-0.2f);
        if (PC_TestTraitAlive(row, 32)) cut(-0.1f);
        if (Monster_HasCondition(m, 12)) cut(-0.25f);
    }
    if (PC_TestTraitAlive(row, 28)) cut(-0.2f);
    if (PC_TestTraitAlive(row, 31)) cut(-0.2f);
    if (Monster_HasCondition(m, 7)) cut(-0.35f);
    // Bonuses may have made the time negative before the cuts, so it is clamped at the end.
    return time < 0 ? 0 : time;
}

int GetPCActionTime(int row, int kind) {
    if (row < 0 || row >= kPartyRows) return 0;
    // Bonuses are added before the cuts, so traits shorten the bonus part as well.
    return ApplyActionTimeTraits(row, gPCData[row].speedValue + Monster[row].bonusTotals[4], kind);
}

void FireStaff(int row, int set, int kind) {
    if (row < 0 || !CanMonsterAct(row) || IsChoking(row) || kind == -1) return;
    ItemInstance* staff = WeaponOfSet(row, set);
    if (!staff) return;
    const ItemDef& d = Item_Def(staff->itemId);
    MonsterData& m = Monster[row];
    int time = 200;
    if (d.chargeMode != 0) {
        // An empty staff stops here, before any timer, state or animation of the row has changed.
        if (staff->count < 1) return;
        // A charged staff replaces the base time of 200 with its own cast time and pays one
        // charge, even if the special case below then finds no target.
        time = d.castTime;
        --staff->count;
    }
    // Only heroes go through the trait cuts; a monster's bonus and delay are added as they stand.
    time += row < kPartyRows ? GetPCActionTime(row, 1) : m.bonusTotals[4] + m.actionDelay;
    m.extraDelay = 0;
    m.actionState = ACTION_CASTING;
    m.actionSubState = static_cast<int16_t>(m.actionMode & 0xFFFF);
    m.actionTimer = time;
    PlayStaffAnim(row, kind);
    const int launch = staff->itemId | kLaunchItemBit;
    // NPC 102 with item 215 bypasses the staff table and makes NPC 103 its target. If no row holds
    // that NPC, targetRow becomes -1 and only the sound is played. The charge and the casting time
    // have been spent either way.
    if (m.npcNumber == 102 && staff->itemId == 215) {
        m.targetRow = FindNpcRow(103);
        if (m.targetRow == -1)
            ZEMEvent_AddEvent(row, 41, ZEMEV_SOUND, 4, 0.7f, 0, 0, 0);
        else
            CastSpellAt(row, row, 21, -1, 0.7f, 0, 41, launch, 0);
        return;
    }
    int spellRow = -1;
    const StaffKind k = StaffKindOf(kind, &spellRow);
    // Kind 11 fires three shots at 0.5, 0.75 and 1.0 with aims -12, 0 and 12. All are queued now
    // with their delays and share the target row read here.
    for (int i = 0; i < k.shots; ++i) {
        const float n = static_cast<float>(i);
        CastSpellAt(row, m.targetRow, k.visual, spellRow, k.delay + n * k.delayStep, k.aim + n * k.aimStep, k.sound,
                    launch, 0);
    }
}

void ShootBow(int row, int set) {
    if (row < 0 || !CanMonsterAct(row) || IsChoking(row)) return;
    MonsterData& m = Monster[row];
    const bool hero = row < kPartyRows;
    const bool longDraw = hero && gPCData[row].modelKind == 1;
    int recovery;
    if (hero) {
        recovery = GetPCActionTime(row, 1) + (longDraw ? 1166 : 700);
    } else {
        recovery = m.bonusTotals[4] + m.actionDelay + 1166;
        // A negative bonus cannot bring a monster's recovery below 1166. Heroes have no such floor
        // here, as their action time is already at least 0.
        if (recovery < 1166) recovery = 1166;
    }
    const ItemInstance* bow = WeaponOfSet(row, set);
    if (!bow) return;
    const ItemDef& d = Item_Def(bow->itemId);
    int target;
    if (hero) {
        target = FindMeleeTarget(row, static_cast<float>(d.missileRange), 0);
        // A hero may shoot without a target: the old targetRow is kept and the negative result
        // goes into the throw event.
        if (target >= 0) {
            m.targetRow = target;
            m.engaged = 1;
        }
    } else {
        target = m.targetRow;
        // Any nonzero result calls off a monster's shot, before its action state or events are
        // touched.
        if (ThrowLineClear(row, target, 384.0f) != 0) return;
    }
    m.extraDelay = 0;
    const int arrow = d.ammoItemId;
    if (arrow == 0) return;
    BowTiming t = hero ? (longDraw ? BowTiming{0.5f, 0.933f} : BowTiming{0.3f, 0.6f}) : MonsterBowTiming(m.modelKind);
    // The arrow is attached under the same hand key that the throw event uses at release, so the
    // two keys must stay equal and the nock must come before the release.
    ZEMEvent_AddEvent(row, -1, ZEMEV_ATTACH, arrow, t.nock, 0, kArrowHandKey, 0);
    ZEMEvent_AddEvent(row, kBowNockSound, ZEMEV_SOUND, 1, t.nock, 0, 0, 0);
    m.actionState = ACTION_ATTACKING;
    m.actionSubState = 0;
    m.actionTimer = recovery;
    SetMonsterActionAnim(row, kBowAnim, 0, 1, 1.0f);
    // Lengthens the recovery to bodyTimer where that is greater. The comparison follows the start
    // of the animation, so it uses the timer as it stands after that call.
    if (m.actionTimer < m.bodyTimer) m.actionTimer = m.bodyTimer;
    ZEMEvent_AddEvent(row, target, ZEMEV_THROW, 0, t.release, kArrowSpeed, kArrowHandKey, 0);
    ZEMEvent_AddEvent(row, kBowReleaseSound + static_cast<int>(Rand_Below(2)), ZEMEV_SOUND, 1, t.release, 0, 0, 0);
}
