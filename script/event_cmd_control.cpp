// Event commands that steer the code and the scene's state: ends and jumps, waiting
// commands, switches, triggers and areas, occupant slots, the PC activator's items, quest
// flags and boons, and the game-status messages.
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/monster_data.h"
#include "creatures/spawn_tables.h"
#include "creatures/statuses.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "script/event_local.h"
#include "script/event_queue.h"
#include "script/scene.h"
#include "script/switch_rules.h"
#include "shell/game_loop.h"
#include "shell/random.h"
#include "shell/script_shell_services.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"

namespace {

// Runs event commands by number: a command acts at once on switches, triggers, areas, slots or the
// activator's record, answers a condition with a jump, or is handed to the event queue to wait.
// EventCmd_RunControl picks the case, with Queue and Boon doing the two longest jobs. All share
// the EventCtx, which carries the operands, the activating row and the parameters P. Operands are
// checked before they index a table, and a bad one ends the command through the flow value.
constexpr int kMaxEntityPiece = 15;
constexpr int kEntityIdsPerPiece = 100000;
constexpr int kNavIdLimit = 20000;  // navigation ids 0..19999

EventFlow Jump(bool condition) { return condition ? EventFlow::Jump : EventFlow::Next; }

// Both faces of the box count as inside, on all three axes, so height matters too.
bool InBox(const float* p, const BoundArea& a) {
    for (int k = 0; k < 3; ++k)
        if (p[k] < a.boxMin[k] || p[k] > a.boxMax[k]) return false;
    return true;
}

// Waiting commands: checks the entity, sound kind and navigation point, then hands the
// instruction to the queue.
EventFlow Queue(EventCtx& c) {
    // Each value is the index of an operand, and -1 means the command has none. A command that
    // reaches the default, such as 7, skips the entity checks and goes straight to the queue.
    int entityOp = -1, kindOp = -1, navOp = -1, switchOp = -1;
    switch (c.cmd) {
        case EVC_OPEN: case EVC_CLOSE: entityOp = 0; navOp = 2; kindOp = 3; break;
        case EVC_OPENPAIR: case EVC_CLOSEPAIR: entityOp = 0; navOp = 3; kindOp = 4; break;
        case EVC_STEPMOVE: entityOp = 0; navOp = 2; kindOp = 6; break;
        case EVC_CYCLE: entityOp = 0; switchOp = 2; kindOp = 4; break;
        default: break;
    }
    if (entityOp >= 0) {
        int32_t id = c.v[entityOp];
        // Id 1599999 is piece 15 and passes; 1600000 would be piece 16 and stops the code.
        if (id < 0 || id / kEntityIdsPerPiece > kMaxEntityPiece)
            return Event_Stop(c, "entity %d names no BSP piece", id);
        if ((c.cmd == EVC_OPENPAIR || c.cmd == EVC_CLOSEPAIR) && c.v[1] < 0)
            return Event_Stop(c, "entity %d names no BSP entity", c.v[1]);
        if (c.v[kindOp] < 0 || c.v[kindOp] >= kEntitySoundKinds)
            return Event_Stop(c, "entity sound kind %d out of range", c.v[kindOp]);
        // Only the upper limit is tested, so 0 and negative ids pass as no navigation point.
        if (navOp >= 0 && c.v[navOp] >= kNavIdLimit) return Event_Stop(c, "navigation id %d out of range", c.v[navOp]);
        uint8_t s;
        EventFlow flow = EventFlow::Next;
        // The switch is read only to prove that its number is valid; the value is dropped.
        if (switchOp >= 0 && !Event_GetSwitch(c, c.v[switchOp], &s, &flow)) return flow;
        // Comes after the operand checks, so a command stopped by them leaves the queue as it was.
        PurgeQEvent(id);
        c.P[30] = c.P[31] = 0;
    }
    if (!AddQEvent(c.instr, c.activator, c.P)) return Event_Stop(c, "waiting command outside a trigger's run");
    // The current run ends here; the queue has been given the instruction, the activator and P.
    return EventFlow::Return;
}

// Gives a living PC a boon: kind 0 restores, 1 changes maximum hit points, 2 raises an attribute,
// 3 grants a trait and 4 raises a skill. Kinds may be swapped before the switch runs. Hit points,
// mana and attributes are held in both the Monster row and the PC record, so each change must
// reach both.
EventFlow Boon(EventCtx& c) {
    int row = c.activator;
    if (!Event_IsPC(row) || !Event_RowAlive(row)) return EventFlow::Next;
    int kind = c.v[0], value = c.v[1], flag = c.v[2];
    if (flag >= kQuestFlags) return Event_Stop(c, "quest flag %d out of range", flag);
    PCRecord& pc = gPCData[row];
    MonsterData& m = Monster[row];
    // A flag above 0 makes the boon a one-time gift: once it is set, the same command only
    // restores the PC. Zero or less means no flag.
    if (flag > 0 && pc.questFlags[flag]) kind = 0;
    // A trait is not certain. Value 100 first becomes trait 0; then a nonzero draw gives attribute
    // 5 instead, and otherwise a trait the PC already has turns into a restore.
    if (kind == 3) {
        if (value == 100) value = 0;
        if (Rand_Below(2)) {
            kind = 2;
            value = 5;
        } else if (PCRec_TestTrait(&pc, value)) {
            kind = 0;
        }
    }
    if (kind == 3 && (value < 0 || value >= kPCTraitBits)) return Event_Stop(c, "trait %d out of range", value);
    if (kind == 4 && (value < 0 || value >= kPCSkills)) return Event_Stop(c, "skill %d out of range", value);
    switch (kind) {
        case 0:
            NetMsg_PLAYSFX2D(52);
            m.hitPoints = m.maxHitPoints;
            m.mana = m.maxMana;
            pc.hitPoints = pc.maxHitPoints;
            pc.mana = pc.maxMana;
            for (int family : {7, 1, 3, 6, 5, 4, 8, 9, 2}) CureMonsterStatus(row, family);
            m.poisonTimer = 0;
            pc.poisonTimer = 0;
            NetMsg_PMAN(row);
            break;
        case 1: {
            NetMsg_PLAYSFX2D(61);
            // Added as int so the sum can be clamped before it is narrowed to 16 bits. With a
            // maximum of 20, a value of -30 gives -10, which becomes 1, and current hit points
            // drop to 1 with it. A raised maximum does not heal.
            int maxHp = m.maxHitPoints + value;
            if (maxHp < 1) maxHp = 1;
            if (maxHp > INT16_MAX) maxHp = INT16_MAX;
            m.maxHitPoints = static_cast<int16_t>(maxHp);
            if (m.hitPoints > m.maxHitPoints) m.hitPoints = m.maxHitPoints;
            pc.maxHitPoints = m.maxHitPoints;
            pc.hitPoints = m.hitPoints;
            NetMsg_PMAN(row);
            break;
        }
        case 2:
            // A value outside 0..5, such as -1, asks for a random attribute.
            if (value < 0 || value > 5) value = static_cast<int>(Rand_Below(6));
            NetMsg_PLAYSFX2D(61);
            // Both stored numbers of the attribute rise together; the Monster row takes the first.
            ++pc.attributes[value][0];
            ++pc.attributes[value][1];
            m.attributes[value] = pc.attributes[value][0];
            NetMsg_PCSTAT(row, 0, value);
            break;
        case 3:
            NetMsg_PLAYSFX2D(61);
            PC_SetTrait(&pc, value);
            NetMsg_PCSTAT(row, 2, value);
            break;
        case 4:
            NetMsg_PLAYSFX2D(61);
            ++pc.skills[value].level;
            NetMsg_PCSTAT(row, 1, value);
            break;
        default: break;
    }
    // Set after the boon is given, and announced by the network host only.
    if (flag > 0 && !pc.questFlags[flag]) {
        pc.questFlags[flag] = 1;
        if (Net_IsNetworkHost()) NetMsg_PCQFLAG(row, flag, 1);
    }
    return EventFlow::Next;
}

}  // namespace

// Returns true when the number belongs to this group, even if the command failed or did nothing.
// Many cases never write *flow, so the caller must set it beforehand; the checking helpers receive
// it to report a bad operand.
bool EventCmd_RunControl(EventCtx& c, EventFlow* flow) {
    EventFlow& f = *flow;
    const int32_t* v = c.v;
    const int a = c.activator;
    uint8_t s = 0;
    switch (c.cmd) {
        case 1: case 2: f = EventFlow::Return; return true;
        case 3: f = EventFlow::Jump; return true;
        case 4: if (Event_GetSwitch(c, v[0], &s, &f)) f = Jump(s != 0); return true;
        case 5: case 6: case 7: case 35: case 36: case 47: case 105: f = Queue(c); return true;
        case 8: Event_SetSwitch(c, v[0], static_cast<uint8_t>(v[1]), &f); return true;
        // Flips the lowest bit: 0 becomes 1, 1 becomes 0, but 5 becomes 4.
        case 9: if (Event_GetSwitch(c, v[0], &s, &f)) Event_SetSwitch(c, v[0], s ^ 1, &f); return true;
        // Commands 10 and 11 change a switch record through Switch_Set, whereas 8 and 9 write an
        // event switch. Commands 62 and 63 copy between the two kinds.
        case 10: if (Event_CheckRecord(c, v[0], gNumSwitches, "switch", &f)) Switch_Set(-1, v[0], v[1]); return true;
        case 11:
            if (Event_CheckRecord(c, v[0], gNumSwitches, "switch", &f)) Switch_Set(-1, v[0], gSwitchRec[v[0]].state ^ 1);
            return true;
        case 12: case 13:
            if (Event_CheckRecord(c, v[0], gNumTriggers, "trigger", &f)) gTrigRec[v[0]].active = c.cmd == 12 ? 1 : 0;
            return true;
        case 14:
            if (Event_CheckRecord(c, v[0], gNumBoundAreas, "bound area", &f))
                gBoundArea[v[0]].active = gBoundArea[v[0]].repeat == 2 ? kPerPlayerArm : 1;
            return true;
        case 15: if (Event_CheckRecord(c, v[0], gNumBoundAreas, "bound area", &f)) gBoundArea[v[0]].active = 0; return true;
        case 16: case 17:
            if (Event_CheckRecord(c, v[0], gNumSwitches, "switch", &f)) gSwitchRec[v[0]].enabled = c.cmd == 16 ? 1 : 0;
            return true;
        case 19: case 20: case 21: case 22: case 24: case 25: case 26: case 29: case 31: case 32: case 46: case 57:
        case 69: case 70: case 74: case 87:
            // Returning true keeps these numbers from being reported as unhandled.
            return true;  // no effect
        case 23: f = Boon(c); return true;
        case 28: NetMsg_TEXTMSG(Event_IsPC(a) ? gPCData[a].owner : 0, v[0], v[1]); return true;
        case 30: f = Jump(Event_IsPC(a) && PCInv_FindItem(gPCData[a], v[0]) >= 0); return true;
        case 43: {
            if (!Event_CheckRecord(c, v[0], gNumBoundAreas, "bound area", &f)) return true;
            // Party rows not in use are passed over, so with none in use the jump is taken. Dead
            // members still in use must be inside as well.
            bool all = true;
            for (int row = 0; row < kPartyRows; ++row)
                if (Monster[row].inUse && !InBox(Monster[row].position, gBoundArea[v[0]])) all = false;
            f = Jump(all);
            return true;
        }
        case 44: {
            bool holds = false;
            // Holds only while the activator is using an inventory slot in off-hand mode and that
            // slot contains the item; owning it elsewhere is not enough.
            if (Event_IsPC(a) && gPCActionMode[a] == ACTMODE_OFFHAND) {
                int slot = gPCActionSubject[a];
                holds = slot >= 0 && slot < kInventorySlots && gPCData[a].inventory[slot].itemId == v[0];
            }
            f = Jump(holds);
            return true;
        }
        case 48: case 49: if (Event_IsPC(a)) PCInv_RemoveItem(&gPCData[a], a, v[0]); return true;
        case 50: {
            if (v[0] < 0 || v[0] >= kOccupantSlots || gSpokeNumber < 0 || gSpokeNumber >= kSceneSpokes) {
                f = Event_Stop(c, "occupant slot %d out of range", v[0]);
                return true;
            }
            int32_t& slot = gOccupiedSlot[gSpokeNumber][v[0]];
            // A slot whose object can no longer be found is emptied first, so a stale entry counts
            // as free.
            if (slot != -1 && Event_SlotObject(v[0]) < 0) slot = -1;
            f = Jump(slot == -1);
            return true;
        }
        case 51: {
            if (v[0] < 0 || v[0] >= kOccupantSlots) {
                f = Event_Stop(c, "occupant slot %d out of range", v[0]);
                return true;
            }
            int index = Event_SlotObject(v[0]);
            // An operand of -1 accepts whatever object is in the slot; otherwise its record number
            // must match.
            f = Jump(index >= 0 && (v[1] == -1 || gTerrObjRecNo[index] == v[1]));
            return true;
        }
        case 55: {
            if (v[0] == 0) return true;
            if (!Event_CheckRecord(c, v[0], gNumTriggers, "trigger", &f)) return true;
            TriggerRec& t = gTrigRec[v[0]];
            RunEventCode(t.codeOffset, a, t.params);
            // The nested run may have released the trigger table, so this test must come before t
            // is touched again.
            if (!gTrigRec) return true;  // the run left the spoke
            if (Event_IsPC(a))
                t.active = Trigger_AfterFire(a, t.repeat, t.active);
            else if (t.repeat)
                t.active = 0;
            return true;
        }
        case 56: Event_SetSwitch(c, v[0], v[1] ? 0 : 1, &f); return true;
        case 58: {
            uint8_t q[4];
            for (int i = 0; i < 4; ++i)
                if (!Event_GetSwitch(c, v[i], &q[i], &f)) return true;
            if (!Event_GetSwitch(c, v[5], &s, &f)) return true;
            // The four switches are read as decimal digits: 3, 0, 4, 5 make 3045. They are taken
            // as signed bytes, so 255 counts as -1 and 1, 2, 3, 255 make 1229.
            int code = static_cast<int8_t>(q[0]) * 1000 + static_cast<int8_t>(q[1]) * 100 +
                       static_cast<int8_t>(q[2]) * 10 + static_cast<int8_t>(q[3]);
            if (code == v[4]) Event_SetSwitch(c, v[5], static_cast<uint8_t>(v[6]), &f);
            return true;
        }
        case 62:
            if (Event_CheckRecord(c, v[0], gNumSwitches, "switch", &f) && Event_GetSwitch(c, v[1], &s, &f))
                Switch_Set(-1, v[0], s ? 1 : 0);
            return true;
        case 63:
            if (Event_CheckRecord(c, v[1], gNumSwitches, "switch", &f))
                Event_SetSwitch(c, v[0], gSwitchRec[v[1]].state, &f);
            return true;
        case 67:
            if (Event_CheckRecord(c, v[0], gNumSwitches, "switch", &f)) f = Jump(gSwitchRec[v[0]].state != 0);
            return true;
        case 79: if (v[0] >= 0 && v[0] <= 2) gGameState = GS_GAMEEND; return true;
        case 80:
            // The second item is given only in exchange for the first.
            if (Event_IsPC(a) && PCInv_FindItem(gPCData[a], v[0]) >= 0) {
                PCInv_RemoveItem(&gPCData[a], a, v[0]);
                NetMsg_GIVEITPC(a, v[1], 3, nullptr);
            }
            return true;
        case 81: f = Jump(Event_IsPC(a) && PC_FindEquipped(gPCData[a], v[0]) >= 0); return true;
        case 83: case 106: {
            if (!Event_IsPC(a)) return true;
            if (v[0] < 0 || v[0] >= kQuestFlags) {
                f = Event_Stop(c, "quest flag %d out of range", v[0]);
                return true;
            }
            uint8_t& q = gPCData[a].questFlags[v[0]];
            if (c.cmd == 106) {
                f = Jump(q == v[1]);
            } else if (q == v[1]) {
                q = static_cast<uint8_t>(v[2]);
                if (Net_IsNetworkHost()) NetMsg_PCQFLAG(a, v[0], v[2]);
            }
            return true;
        }
        case 84: NetMsg_GAMESTATUS(2, v[0]); return true;
        case 85: {
            bool found = false;
            int end = gMonsterCount < MAX_MONSTER ? gMonsterCount : MAX_MONSTER;
            // Starts after the party rows, so only other creatures can match, and the dead and
            // inactive are passed over.
            for (int row = kPartyRows; row < end && !found; ++row) {
                const MonsterData& m = Monster[row];
                found = m.inUse && m.monsterNumber == v[0] && m.lifeState < LIFE_DEAD && !(m.flags & MONF_INACTIVE);
            }
            f = Jump(found);
            return true;
        }
        case 96: {
            // Clamped to 1..5 because the switches to test are operands 1 to 5. With a count of 3
            // and the second switch at 0, switch v[6] is set to v[7]; if all three are 1, nothing
            // is written.
            int count = v[0] < 1 ? 1 : (v[0] > 5 ? 5 : v[0]);
            for (int i = 1; i <= count; ++i) {
                if (!Event_GetSwitch(c, v[i], &s, &f)) return true;
                if (s != 1 && !Event_SetSwitch(c, v[6], static_cast<uint8_t>(v[7]), &f)) return true;
            }
            return true;
        }
        case 101: {
            uint8_t gate, last;
            if (!Event_GetSwitch(c, 98, &gate, &f) || !Event_GetSwitch(c, v[5], &last, &f)) return true;
            // The sequence runs only while switch 98 is on and its last switch, v[5], is still
            // off.
            if (!gate || last) return true;
            // Reads all five first, so an invalid number stops the command before any switch
            // changes.
            for (int i = 1; i <= 5; ++i)
                if (!Event_GetSwitch(c, v[i], &s, &f)) return true;
            // A correct step passes the lit switch along: with v[0] = 0 and v[1] at 1, v[1] goes
            // to 0 and v[2] to 1. A step whose switch is not lit starts over with only v[1] on.
            // Step 4 also starts over, as v[5] is known to be 0 here.
            if (v[0] >= 0 && v[0] <= 4 && (Event_GetSwitch(c, v[1 + v[0]], &s, &f), s == 1)) {
                Event_SetSwitch(c, v[1 + v[0]], 0, &f);
                Event_SetSwitch(c, v[2 + v[0]], 1, &f);
            } else {
                Event_SetSwitch(c, v[1], 1, &f);
                for (int i = 2; i <= 5; ++i) Event_SetSwitch(c, v[i], 0, &f);
            }
            return true;
        }
        case 104:
            // Operand -1 leaves a setting unchanged; here 0 turns random encounters off and other
            // values turn them on.
            if (v[0] != -1) gRandomEncountersOff = v[0] == 0;
            if (v[1] != -1) SetSpawnZoneState(v[1], v[2]);
            return true;
        case 109: NetMsg_GAMESTATUS(v[0], v[1]); return true;
        // Tells the caller that the number, such as 18 or 27, is not handled here.
        default: return false;
    }
}
