// The player's targets and actions: a dead creature's loot bag opens, a living one becomes
// the target or a conversation partner, props act by their record flags.
#include "shell/player_targets.h"
#include "shell/level_services.h"

#include <cstdio>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_traits.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_targets.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "net/block_messages.h"
#include "net/fight_messages.h"
#include "net/item_use_messages.h"
#include "net/moonbridge_messages.h"
#include "net/npc_messages.h"
#include "net/object_use_messages.h"
#include "objects/gobj.h"
#include "objects/model_trace.h"
#include "objects/player_object_services.h"
#include "render/mouse_fields.h"
#include "render/view.h"
#include "screens/pc_rest.h"
#include "script/player_script_services.h"
#include "shell/config.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/hud_state.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "shell/script_shell_services.h"
#include "shell/spoke_tables.h"
#include "shell/status_lines.h"
#include "shell/talk_window.h"
#include "shell/view_projection.h"
#include "shell/world_to_screen.h"
#include "world/world_collision.h"

int32_t gPCTargetLock[kPlayerRows];
int32_t gPowerAttackCharge[kPlayerRows];
int32_t gPowerAttackTimer[kPlayerRows];
int32_t gAimedTag = 0;
int32_t gSoftTarget = -1;
int32_t gPCAim[kPlayerRows][3];
int32_t gLevelAim[3];

namespace {
constexpr float kMeleeRange = 32768.0f;
constexpr float kActionNear = 2048.0f, kActionFar = 4096.0f;
constexpr float kPickRange = 2048.0f;
constexpr float kPickRangeLong = 6144.0f;  // item record 212 is seen from farther
constexpr int kLongPickItem = 212;
constexpr float kCycleRange = 0x8000;
constexpr int32_t kCombatMusicSoon = 3000;
constexpr uint32_t kObjNoAct = 0x1000 | 0x8000;
// The mask 0xF000 includes both kObjNoAct bits, so whatever forbids acting also forbids blocking.
constexpr uint32_t kObjNoBlock = 0x2 | 0xF000;
constexpr uint32_t kObjSmashed = 0x4000;
constexpr uint32_t kObjNotPickable = 0x40000;
constexpr uint32_t kItemNoPickup = 0x1000000;
constexpr int kMoonKeyItem = 118;
constexpr int kReachSkill = 33;  // the hero record's reach statistic
constexpr int kTalkByteReady = 255;
constexpr int kSceneCreatureKind = 88;
constexpr int kSwitchesWithReach[] = {149, 292, 302, 418};
// Shown when the moon bridge is used without its key.
constexpr const char* kMoonBridgeText = "The bridge does not answer without the moon key.";

// Rows outside the party count as not busy, which also keeps the array index in range.
bool PCBusy(int row) { return row >= 0 && row < kPartySize && gPCBusy[row] != 0; }

int HandMode(int row) { return (row >= 0 && row < kLevelPartyRows) ? gPCActionMode[row] : 0; }

uint32_t ObjFlags(int row) { return Monster[row].obj ? Monster[row].obj->flags : 0u; }

// The world object of a prop or item tag, null when it does not exist.
GOBJ* TaggedObject(int32_t tag, int* index) {
    // The index is stored even when it is negative, so callers must test the returned object
    // before they use the index.
    const int i = ObjTag_ToWorldIndex(tag);
    if (index) *index = i;
    return i < 0 ? nullptr : gTerrObj[i];
}

void DropTarget(MonsterData& m, int row) {
    m.targetRow = -1;
    if (row >= 0 && row < kPlayerRows) gPCTargetLock[row] = 0;
}

void ClearKindTwoAction(MonsterData& m) {
    if (m.actionState == ACTION_ATTACKING || m.actionState == ACTION_FREE) m.actionState = ACTION_FREE;
}

// Each skill level adds 128 units to a base of 1024, and the result is held between 1024 and 2560.
// Level 5 gives 1664; level 12 gives 2560, and higher levels add nothing.
float Reach(int row) {
    int reach = gPCData[row].skills[kReachSkill].level * 128 + 1024;
    if (reach < 1024) reach = 1024;
    if (reach > 2560) reach = 2560;
    return static_cast<float>(reach);
}

// The flags are tested in a fixed order and the first match decides: a prop marked as both switch
// and fountain acts as a switch. A prop with none of these flags does nothing.
void UseProp(int row, int32_t tag, GOBJ* obj, int index) {
    const int record = gTerrObjRecNo[index];
    const uint32_t flags = PropRec_Flags(record);
    if (flags & PROPF_SWITCH) {
        // Only the listed switch records test the distance, measured in the horizontal plane;
        // other switches send their request from any distance.
        for (int p : kSwitchesWithReach)
            if (record == p && Vec3_DistXZ(Monster[row].position, obj->base) > Reach(row)) return;
        NetMsg_HITSW(row, tag);
    } else if (flags & PROPF_FOUNTAIN) {
        NetMsg_FOUNTAIN(row, tag);
    } else if (flags & PROPF_INSPECT) {
        NetMsg_INSPECT(row, tag);
    } else if (flags & PROPF_BASHABLE) {
        if (!(obj->flags & kObjSmashed)) NetMsg_SMASH(row, tag);
    } else if (flags & PROPF_LADDER) {
        Ladder_Use(row, tag);
    } else if (flags & PROPF_MOONBRIDGE) {
        if (PCInv_FindItem(gPCData[row], kMoonKeyItem) >= 0)
            NetMsg_MOONBR(row, tag);
        else
            StatusText_Add(kMoonBridgeText);
    } else if (flags & PROPF_CAMP) {
        PCRest_Request(row);
    }
}

// A dead creature never becomes the target: it either opens its loot bag or does nothing. A living
// one is targeted and locked first, and then asked to talk if it will.
void UseCreature(int row, int target) {
    MonsterData& t = Monster[target];
    MonsterData& m = Monster[row];
    if (t.lifeState >= LIFE_DEAD) {
        // The bag opens only while loot is left and the first corpse timer has run out.
        if (t.lootLeft > 0 && t.corpseTimer[0] <= 0) HUD_OpenLootBag(target);
        return;
    }
    m.targetRow = target;
    gPCTargetLock[row] = 1;
    const int mode = HandMode(row);
    // A trade or talk already open is ended before the new conversation is requested.
    if (mode == ACTMODE_TRADING || mode == ACTMODE_TALKING) TalkWindow_End(row);
    if (NPC_WillTalk(target)) NetMsg_NPCINITTALK(target, row);
}

// This measures the full distance including height, unlike the horizontal test for switches.
bool InPickRange(int row, const GOBJ* obj, float range) {
    float d[3];
    Vec3_SubOut(obj->base, Monster[row].position, d);
    return Vec3_Length(d) <= range;
}

// What the free pointer points at, when it may be kept.
int32_t PointedThing(CardView* view, int row) {
    float world[3];
    // The pointer position becomes a world point, and the pick runs along the ray from the view
    // position towards it. The character's own object is handed to the pick as well.
    PickWorldPoint(view, gMouse.x, gMouse.y, world);
    const int32_t tag = PickObjectAlongRay(view->position, world, Monster[row].obj);
    if (!tag) return 0;
    switch (ObjTag_Class(tag)) {
        case OBJCLASS_MONSTER: {
            const int r = ObjTag_ToRow(tag);
            if (r < 0 || !Monster[r].inUse) return 0;
            // Creatures of model kind 88 can be pointed at only while their scene flag is set.
            if (Monster[r].modelKind == kSceneCreatureKind && !NPC_SceneFlag(r)) return 0;
            return tag;
        }
        case OBJCLASS_PROP: {
            int index;
            GOBJ* obj = TaggedObject(tag, &index);
            return (obj && !(obj->flags & kObjNotPickable) && InPickRange(row, obj, kPickRange)) ? tag : 0;
        }
        case OBJCLASS_ITEM: {
            int index;
            GOBJ* obj = TaggedObject(tag, &index);
            // An item tag can also carry the missile bit, and such a thing is refused here.
            if (!obj || (tag & OBJTAG_MISSILE) || (obj->flags & kObjNotPickable)) return 0;
            const float range = gTerrObjRecNo[index] == kLongPickItem ? kPickRangeLong : kPickRange;
            return InPickRange(row, obj, range) ? tag : 0;
        }
        default:
            return 0;
    }
}
}  // namespace

// Keeps the current target only while the melee search still returns the same row, then refreshes
// the aim, the action target and the mouse-over tag. The order matters: gNearHostile is reset
// before the search and read after it, and the marker is drawn last, so a target dropped this
// frame gets none.
void Player_UpdateTargets(CardView* view, int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    gNearHostile = -1;
    int flags = 0;
    // Bit 1 tells the search that the current target is a party row, and bit 2 that the target is
    // itself targeting this character.
    if (m.targetRow >= 0 && m.targetRow < kPartyRows) flags |= 1;
    if (Monster_RowInTable(m.targetRow) && Monster[m.targetRow].targetRow == row) flags |= 2;
    gSoftTarget = FindMeleeTarget(row, kMeleeRange, flags);
    // With no hostile near, a long wait is cut short: 8000 ms becomes 3000, while 2000 stays as it
    // is.
    if (gNearHostile == -1 && gCombatMusicDelayMs > kCombatMusicSoon) gCombatMusicDelayMs = kCombatMusicSoon;
    // The newly found row is not adopted here; it stays in gSoftTarget, and targetRow becomes -1.
    if (gSoftTarget != m.targetRow) DropTarget(m, row);
    if (row < kPlayerRows)
        for (int i = 0; i < 3; ++i) gPCAim[row][i] = gLevelAim[i];
    gAimedTag = FindActionTarget(row, kActionNear, kActionFar);
    // The pointed thing is the mouse-over target the labels and world clicks read.
    gMouseOverTag = (gCombatMode == 1 && view) ? PointedThing(view, row) : 0;
    if (gTargetMarkerOn && m.targetRow >= 0) DrawTargetMarker(m.targetRow, view);
}

// Sends a fight request only from the fighting stance. With no target, a bashable prop in front is
// smashed instead of a blow being struck.
void Player_ActionAttack(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (m.lifeState != LIFE_ACTIVE || PCBusy(row) || (ObjFlags(row) & kObjNoAct)) return;
    const bool fighting = HandMode(row) == ACTMODE_STANCE;
    // A charge whose timer has reached 0 puts an attack in progress back to the free state before
    // CanMonsterAct is asked.
    if (row < kPlayerRows && gPowerAttackCharge[row] && gPowerAttackTimer[row] == 0 && fighting) ClearKindTwoAction(m);
    // The block ends even if the checks below then refuse the attack.
    if (gMoveFrozen) StopMonsterBlocking(gControlPC);
    if (!CanMonsterAct(row) || !fighting) return;
    if (m.targetRow < 0 && Player_SmashAimed(row, gAimedTag)) return;
    NetMsg_FIGHT(row, m.targetRow < 0 ? -1 : m.targetRow);
}

int Player_SmashAimed(int row, int32_t tag) {
    if (ObjTag_Class(tag) != OBJCLASS_PROP) return 0;
    int index;
    GOBJ* obj = TaggedObject(tag, &index);
    // The object test must come first, because the index may be negative when there is no object.
    if (!obj || !(PropRec_Flags(gTerrObjRecNo[index]) & PROPF_BASHABLE) || (obj->flags & kObjSmashed)) return 0;
    NetMsg_SMASH(row, tag);
    return 1;
}

// A charge runs only while its flag and its timer are both nonzero. Each call takes off the frame
// time; when the timer runs out, the charge either becomes an attack or is dropped, and in both
// cases it is cleared. A 500 ms charge at 33 ms a frame ends on the 16th call.
int Player_UpdatePowerAttack(int row) {
    if (row < 0 || row >= kPlayerRows || !gPowerAttackCharge[row] || !gPowerAttackTimer[row]) return 0;
    MonsterData& m = Monster[row];
    // This liquid state bit cancels the charge at once, whatever time is left.
    if (m.liquidState & 0x8) {
        Player_CancelPowerAttack(row);
        return 0;
    }
    gPowerAttackTimer[row] -= gFrameMs;
    if (gPowerAttackTimer[row] > 0) return 0;
    const bool leftDown = gMouseFlags & 0x4;
    // The conditions are tested only at the end of the charge: letting the button go earlier does
    // not matter here if it is down again by then.
    if (leftDown && gMouseLookLeftHold && m.lifeState == LIFE_ACTIVE && !(ObjFlags(row) & kObjNoAct) &&
        HandMode(row) == ACTMODE_STANCE) {
        ClearKindTwoAction(m);
        NetMsg_POWERATTACK(row, m.targetRow);
        Player_CancelPowerAttack(row);
        return 1;
    }
    Player_CancelPowerAttack(row);
    return 0;
}

void Player_CancelPowerAttack(int row) {
    if (row < 0 || row >= kPlayerRows) return;
    gPowerAttackCharge[row] = 0;
    gPowerAttackTimer[row] = 0;
}

// The request is refused while movement is already frozen or a power attack is charging, so a
// charge and a new block do not overlap.
void Player_RequestBlock(int row) {
    if (gMoveFrozen || !Monster_RowInTable(row)) return;
    if (row < kPlayerRows && gPowerAttackCharge[row]) return;
    const MonsterData& m = Monster[row];
    if (!m.inUse || PCBusy(row) || m.lifeState != LIFE_ACTIVE || (ObjFlags(row) & kObjNoBlock)) return;
    NetMsg_BLOCK(gControlPC);
}

void Player_UseItem(int row, int target, int slot) {
    if (!Monster_RowInTable(row) || PCBusy(row) || (ObjFlags(row) & kObjNoAct)) return;
    // Using an item ends the block first, before the request is sent.
    if (gMoveFrozen) StopMonsterBlocking(gControlPC);
    NetMsg_USEITEM(row, target, slot);
}

// Checks once that the character is active, not busy and able to act, then lets the class of the
// tag choose the action. Missiles and unknown classes are ignored.
void Player_UseTarget(int row, int32_t tag) {
    if (!tag || !Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    if (m.lifeState != LIFE_ACTIVE || PCBusy(row) || !CanMonsterAct(row)) return;
    switch (ObjTag_Class(tag)) {
        case OBJCLASS_MONSTER: {
            const int target = ObjTag_ToRow(tag);
            if (target >= 0 && Monster[target].inUse) UseCreature(row, target);
            return;
        }
        case OBJCLASS_MISSILE:
            return;
        case OBJCLASS_ITEM: {
            int index;
            GOBJ* obj = TaggedObject(tag, &index);
            if (!obj || (obj->flags & kObjNotPickable)) return;
            if (Item_Def(gTerrObjRecNo[index]).flags & kItemNoPickup) return;
            NetMsg_REQITEM(row, tag, 0);
            return;
        }
        case OBJCLASS_PROP: {
            int index;
            GOBJ* obj = TaggedObject(tag, &index);
            // UseProp reads gPCData by row, so rows beyond the party must not reach it.
            if (obj && row < kPartySize) UseProp(row, tag, obj, index);
            return;
        }
        default:
            return;
    }
}

void Player_CycleTarget(int row) {
    if (!Monster_RowInTable(row)) return;
    MarkMonstersInFront(row, kCycleRange);
    // With nothing marked in front, the current target and its lock stay unchanged.
    if (gMarkedCount < 1) return;
    MonsterData& m = Monster[row];
    // The next creature after the current target, nearest first; else the nearest.
    int next = gMarkedList[0].row;
    // The loop stops one entry before the end, so the last creature has no successor and the
    // choice falls back to the first. With rows 4, 9, 2 marked, target 9 moves on to 2, target 2
    // wraps to 4, and a target not in the list also gives 4.
    for (int i = 0; i + 1 < gMarkedCount; ++i)
        if (gMarkedList[i].row == m.targetRow) next = gMarkedList[i + 1].row;
    m.targetRow = next;
    if (row < kPlayerRows) gPCTargetLock[row] = 1;
}

// The row test comes first because the other two read data by that row.
bool NPC_WillTalk(int row) {
    return Monster_RowInTable(row) && Monster[row].npcNumber != 0 && NPC_TalkByte(row) == kTalkByteReady;
}

// The model kind selects one of three distances; kinds not listed, and rows outside the table, get
// 4096.
float NPC_TalkRange(int row) {
    if (!Monster_RowInTable(row)) return 4096.0f;
    switch (Monster[row].modelKind) {
        case 55:
        case 90:
        case 96:
            return 8192.0f;
        case 59:
        case 101:
        case 102:
        case 103:
        case 121:
        case 122:
        case 132:
        case 134:
        case 137:
        case 147:
            return 20480.0f;
        default:
            return 4096.0f;
    }
}

void HUD_ClockText(int32_t hhmm, char* out, int size) {
    // 1345 gives hour 13, shown as 1:45; 30 gives hour 0, shown as 12:30.
    int hour = (hhmm / 100) % 12;
    if (hour == 0) hour = 12;
    std::snprintf(out, static_cast<size_t>(size), "%d:%02d", hour, hhmm % 100);
}
