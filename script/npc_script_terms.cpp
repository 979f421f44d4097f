// The terms of NPC script expressions: flags and counters, the talking PC and the party,
// the NPC's body, target and walk, and the digit games of the counter flags.
#include <cmath>

#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_script_local.h"
#include "script/scene.h"
#include "shell/entry.h"
#include "shell/random.h"
#include "world/path_ai.h"
#include "script/npc_actions.h"
#include "script/npc_msgq.h"
#include "script/npc_lexicon.h"
#include "script/npc_store.h"
#include "net/npc_messages.h"
#include "net/npc_trade_messages.h"

namespace {

// Works out the value of one term in an NPC script expression. EvalNPCTerm reads the operand words
// that the term's kind calls for, then picks the value from the NPC's dialog record, the talker's
// PC record, the creature table or the script's global registers. The helpers above it turn "who"
// operands into rows and do the distance and digit arithmetic. Terms change no flags or counters;
// they only move the script's read position and may draw random numbers. Where a row or record is
// absent the result is mostly 0, while several index limits are fatal when exceeded.
constexpr int kFarAway = 1000;  // cells reported for a creature out of reach
constexpr int kPermuteRedraws = 1000;

// Gives 0 to n-1. An n outside 1 to 65536 gives 0 without drawing a number.
int Random(int n) { return n >= 1 && n <= 65536 ? static_cast<int>(Rand_Below(static_cast<uint32_t>(n))) : 0; }

// The caller must keep bit within 0 to 31, as only pc and npc are checked here. For a stored value
// of 10 (binary 1010), bit 3 gives 1 and bit 2 gives 0.
int32_t PCFlagBit(int pc, int npc, int bit) {
    if (!NPC_IsPC(pc) || npc < 0 || npc >= kNpcRegisters) return 0;
    return (static_cast<uint32_t>(gPCData[pc].npcInts[npc]) >> bit) & 1u;
}

// PC row of a who operand that may name the target (-3), the talking PC (-1) or a PC.
int WhoPC(int who) {
    const int row = who == -3 ? NPC_Target() : who == -1 ? gTalkPC : who;
    // A target that is a monster ends up as -1, just like having no target.
    return NPC_IsPC(row) ? row : -1;
}

bool Carries(int pc, int item) {
    const PCRecord& rec = gPCData[pc];
    if (PCInv_FindItem(rec, item) >= 0) return true;
    // Item 914 also counts as 332, and 913 as 258. It does not work the other way round: a query
    // for 914 is not met by 332.
    if (item == 332) return PCInv_FindItem(rec, 914) >= 0;
    if (item == 258) return PCInv_FindItem(rec, 913) >= 0;
    return false;
}

int CellsBetween(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    // 1024 world units make one cell, and the fraction is dropped. Offsets of 3072 and 4096 on two
    // axes give 5120 units, or 5 cells; 2000 units give 1.
    return static_cast<int>(std::sqrt(dx * dx + dy * dy + dz * dz) / 1024.0f);
}

// A creature with an object is located by that object, otherwise by the position in its row.
const float* ObjectPoint(int row) {
    const MonsterData& m = Monster[row];
    return m.obj ? m.obj->base : m.position;
}

// Both ends of the range are fatal here, so the reference is always to a real counter of the
// current talker.
int32_t& CFlag(int c) {
    if (c < 0 || c >= 8) NPC_Fatalf("*ERROR* CFlag# %d Out Of Bounds", c);
    return gNPCRec->cflag[gTalkPC][c];
}

// The byte is read as signed because term 50 looks for negative values. An index outside 0 to 4
// gives 0.
int ClassByte(int i) { return i >= 0 && i < 5 ? static_cast<int8_t>(NPC_TalkRec().classBytes[i]) : 0; }

// PCs keep this in their own record and other creatures in their monster data; a row without such
// data gives 0.
int32_t Sex(int row) {
    if (row < 0) return 0;
    if (NPC_IsPC(row)) return gPCData[row].sex;
    return Monster[row].rec ? Monster[row].rec->data.npcValue26 : 0;
}

int32_t Race(int row) {
    if (row < 0) return 0;
    if (NPC_IsPC(row)) return gPCData[row].race;
    // Only the low byte of the field is used.
    return Monster[row].rec ? (Monster[row].rec->data.npcValue28 & 0xFF) : 0;
}

int32_t Kind(int row) {
    // 50 is the answer for PCs, for no row at all and for creatures without monster data.
    if (row < 0 || NPC_IsPC(row)) return 50;
    return Monster[row].rec ? (Monster[row].rec->data.npcValue32 & 0xFF) : 50;
}

// Builds a number that uses each digit from 1 to n once, placed from the ones upward. For n = 3,
// draws of 2, 0 and 1 become digits 3, 1 and 2, which gives 3 + 10 + 200 = 213.
int32_t Permute(int n) {
    if (n <= 0) return 0;
    // Each draw must stay a single decimal digit, and nine digits still fit in 32 bits.
    if (n > 9) n = 9;
    bool used[10] = {};
    int32_t value = 0, place = 1;
    for (int i = 0; i < n; ++i) {
        // Redraws are bounded: a generator state of 0 stays 0 and would redraw forever.
        int draw = Random(n);
        // If the redraws run out, the loop below steps to the next free digit. It always finds
        // one, because fewer than n are used at this point.
        for (int tries = 0; used[draw] && tries < kPermuteRedraws; ++tries) draw = Random(n);
        while (used[draw]) draw = (draw + 1) % n;
        used[draw] = true;
        value += (draw + 1) * place;
        place *= 10;
    }
    return value;
}

// Multiplies m by ten as many times as the counter says: counter 2 and m = 7 give 700. A negative
// counter leaves m unchanged.
int32_t Shift(int c, int m) {
    int e = CFlag(c);
    if (e < 0) e = 0;
    // The product grows in 64 bits, and the result is narrowed to 32 on return.
    int64_t v = m;
    for (int i = 0; i < e && i < 12; ++i) v *= 10;
    return static_cast<int32_t>(v);
}

// Counts the places where two counters differ, from the ones upward. 1234 against 1243 gives 2.
// The first counter sets the length: further digits of the second are ignored, and a shorter
// second one is compared as if padded with zeros, so 12 against 2 gives 1.
int32_t DigitDiff(int a, int b) {
    int32_t A = CFlag(a), B = CFlag(b), n = 0;
    while (A != 0) {
        if (A % 10 != B % 10) ++n;
        A /= 10;
        B /= 10;
    }
    return n;
}

// Places count from 1 at the right: for 213, k = 2 divides once to 21 and gives 1. A k below 1
// also gives the ones digit.
int32_t Digit(int c, int k) {
    int32_t v = CFlag(c);
    for (int i = 1; i < k && i < 12; ++i) v /= 10;
    return v % 10;
}

int32_t PathDist(int who) {
    int row = who == -1 ? gTalkPC : who == -2 ? NPC_Target() : who;
    // Having no target is normal and gives 0 without stopping the script.
    if (who == -2 && row < 0) return 0;
    if (!NPC_RowInUse(row)) {
        // An unused row inside the table just gives 0, while a number outside the table is a
        // script error and stops the run.
        if (!Monster_RowInTable(row)) NPCScript_Stop("who %d names no creature row", who);
        return 0;
    }
    return NavPnt_PathDistance(ObjectPoint(gNPCRow), ObjectPoint(row), 0);
}

}  // namespace

// An unknown kind or a missing NPC record gives 0 before any operand is read.
int32_t EvalNPCTerm(int kind) {
    if (!gNPCRec || kind < 0 || kind >= kNPCTermKinds) return 0;
    NPCScript_BeginTerm();
    int w[3] = {};
    // Operands are read before the switch, even for kinds without a value, so the read position
    // ends up just past the term.
    for (int i = 0; i < kNPCTermWords[kind]; ++i) w[i] = NPCRead_W();
    if (NPCScript_Stopped()) return 0;
    MonsterData& self = NPC_Self();
    NPCDialogRec& rec = *gNPCRec;
    switch (kind) {
        case 0:
            if (w[0] >= 32) NPC_Fatalf("*ERROR* EXPR_FLAG# %d Out Of Bounds", w[0]);
            // Leaves the switch for the common return of 0.
            if (w[0] < 0) break;
            return rec.flags[w[0]];
        case 1: return Random(w[0]);
        case 2: return Sex(NPCWho_Row(w[0]));
        case 3: return Race(NPCWho_Row(w[0]));
        case 4: return ClassByte(w[0]);
        case 5: return Kind(NPCWho_Row(w[0]));
        case 6: {
            const int row = NPCWho_Row(w[0]);
            return row >= 0 ? Monster[row].lifeState : 0;
        }
        case 7: {
            // -2 means this NPC's own number.
            const int npc = w[0] == -2 ? gNPCNum : w[0];
            return npc >= 0 && npc < kNpcNumbers ? gNPCScriptCounters[npc] : 0;
        }
        case 9:
            if (w[0] >= 32) NPC_Fatalf("*ERROR* EXPR_PFLAG# %d Out Of Bounds", w[0]);
            return w[0] < 0 ? 0 : PCFlagBit(gTalkPC, gNPCNum, w[0]);
        case 10:
            if (w[0] < 0 || w[0] >= kSceneSpokes || w[1] < 0 || w[1] >= kSpokeSwitches) {
                NPCScript_Stop("switch %d of spoke %d out of range", w[1], w[0]);
                return 0;
            }
            return static_cast<int8_t>(gSwitchState[w[0]][w[1]]);
        case 11: return Carries(gTalkPC, w[0]) ? 1 : 0;
        // Looks for the exact item only, without the substitutes that Carries accepts for term 11.
        case 12: return PCInv_FindItem(NPC_TalkRec(), w[0]) >= 0 ? 0 : 1;
        case 13: {
            // -2 asks for the NPC's own gold, so it is handled before WhoPC.
            if (w[0] == -2) return rec.gold;
            const int pc = WhoPC(w[0]);
            return pc >= 0 ? gPCData[pc].gold : 0;
        }
        case 14: return gActionArg;
        case 15: return gGoldArg;
        case 16:
            if (w[1] >= 32) NPC_Fatalf("*ERROR* EXPR_PCFLAG# %d Out Of Bounds", w[1]);
            // When WhoPC finds no PC it passes -1, and the PC check in PCFlagBit turns that into
            // 0.
            return w[1] < 0 ? 0 : PCFlagBit(WhoPC(w[0]), gNPCNum, w[1]);
        case 17: return NPC_TalkRec().level;
        case 18: {
            const int pc = WhoPC(w[0]);
            return pc >= 0 && gNPCNum >= 0 && gNPCNum < kNpcRegisters ? gPCData[pc].npcBytes[gNPCNum] : 0;
        }
        case 19: {
            const float* p = ObjectPoint(gNPCRow);
            const float dx = p[0] - self.destination[0], dz = p[2] - self.destination[2];
            // Height counts only while pose bit 0x8 is set; otherwise the NPC has arrived once it
            // is near enough on the ground plane. The operand is in world units: offsets of 300
            // and 400 make 500, which is within 512.
            const float dy = (self.poseFlags & 0x8) ? p[1] - self.destination[1] : 0.0f;
            return std::sqrt(dx * dx + dy * dy + dz * dz) <= static_cast<float>(w[0]) ? 1 : 0;
        }
        case 20: {
            // Here -1 asks whether any living PC is in the conversation, not just the talker as in
            // WhoPC.
            if (w[0] == -1) {
                for (int pc = 0; pc < kPartyRows; ++pc)
                    if (rec.partner[pc] && Monster[pc].lifeState < LIFE_DEAD) return 1;
                return 0;
            }
            const int pc = WhoPC(w[0]);
            return pc >= 0 && rec.partner[pc] && Monster[pc].lifeState < LIFE_DEAD ? 1 : 0;
        }
        case 21: return self.bodyState;
        case 22: {
            const int t = NPC_Target();
            // -1 means no target and 0 a PC; other targets give their monster number.
            return t < 0 ? -1 : NPC_IsPC(t) ? 0 : Monster[t].monsterNumber;
        }
        case 23: return NPC_IsPC(NPC_Target()) ? 1 : 0;
        case 24: {
            const int t = NPC_Target();
            // A target that is missing or not active counts as far away, so "closer than" tests in
            // scripts fail for it.
            if (t < 0 || !Monster[t].inUse || (Monster[t].flags & MONF_INACTIVE) || Monster[t].lifeState != LIFE_ACTIVE)
                return kFarAway;
            return CellsBetween(self.position, Monster[t].position);
        }
        case 25: case 26: case 27: {
            const int row = NPCWho_Row(w[0]);
            if (row < 0) return 0;
            const MonsterData& m = Monster[row];
            if (kind == 26) return m.hitPoints;
            if (kind == 27) return m.maxHitPoints;
            // Damage taken, held at 0 when hit points exceed the maximum.
            return m.maxHitPoints > m.hitPoints ? m.maxHitPoints - m.hitPoints : 0;
        }
        case 28: {
            const int row = NPCWho_Row(w[0]);
            // The NPC is never within reach of itself, nor of a row that was not found.
            return row < 0 || row == gNPCRow ? 0 : InMeleeReach(gNPCRow, row);
        }
        case 29: return rec.noReply[gTalkPC];
        case 30:
            // Zero or less asks how many store items there are for the talker; a positive number
            // asks whether that item is stocked.
            if (w[0] <= 0) return NPC_CountStoreItemsFor(gNPCRow, gTalkPC);
            for (int i = 0; i < rec.storeCount && rec.storeItems; ++i)
                if (rec.storeItems[i].itemId == w[0] || rec.storeItems[i].itemId == -w[0]) return 1;
            return 0;
        case 31:
            for (int pc = 0; pc < kPartyRows; ++pc) {
                // The party here is the talker, anyone in the conversation and each PC in use with
                // the same owner as the talker.
                const bool counts = pc == gTalkPC || rec.partner[pc] ||
                                    (Monster[pc].inUse && gPCData[pc].owner == NPC_TalkRec().owner);
                if (counts && PCInv_FindItem(gPCData[pc], w[0]) >= 0) return 1;
            }
            return 0;
        case 32: {
            if (w[1] >= 32) NPC_Fatalf("*ERROR* EXPRNPCFLAG# %d Out Of Bounds", w[1]);
            const int npc = w[0] == -2 ? gNPCNum : w[0];
            return w[1] < 0 ? 0 : PCFlagBit(gTalkPC, npc, w[1]);
        }
        case 33: {
            if (w[1] >= kQuestFlags) NPC_Fatalf("*ERROR* EXPR_QFLAG# %d Out Of Bounds", w[1]);
            const int pc = w[0] == -1 ? gTalkPC : w[0];
            return NPC_IsPC(pc) && w[1] >= 0 ? static_cast<int8_t>(gPCData[pc].questFlags[w[1]]) : 0;
        }
        case 34: {
            if (w[0] >= kQuestFlags) NPC_Fatalf("*ERROR* EXPR_PARTYQFLAG# %d Out Of Bounds", w[0]);
            if (w[0] < 0) return 0;
            // With a value of 0 the flag must be 0 for every PC in use; with another value one
            // matching PC is enough. For flags 0 and 2, asking for 2 gives 1 and asking for 0
            // gives 0.
            for (int pc = 0; pc < kPartyRows; ++pc) {
                if (!Monster[pc].inUse) continue;
                const int q = static_cast<int8_t>(gPCData[pc].questFlags[w[0]]);
                if (w[1] != 0 && q == w[1]) return 1;
                if (w[1] == 0 && q != 0) return 0;
            }
            // The loop ended without a decision: nobody had the wanted value, or nobody had a flag
            // other than 0.
            return w[1] == 0 ? 1 : 0;
        }
        case 35: {
            const int pc = WhoPC(w[0]);
            return pc >= 0 ? PCRec_TestTrait(&gPCData[pc], w[1]) : 0;
        }
        case 36:
            // The mask keeps the shift within the 32 bits, so an operand of 33 tests bit 1.
            return gNPCNum >= 0 && gNPCNum < kNpcNumbers ? (gNPCScriptBits[gNPCNum] >> (w[0] & 31)) & 1u : 0;
        case 40: {
            const int pc = NPCWho_PC(w[0], false);
            return pc >= 0 && Monster[pc].actionDelay > 0 ? 1 : 0;
        }
        // The leader is held as row plus one, hence the subtraction.
        case 41: return NPC_IsPC(self.leader - 1) ? 1 : 0;
        case 42: return PathDist(w[0]);
        case 43: return w[0] >= 0 && w[0] < 32 ? gNPCTimers[w[0]] : 0;
        case 44: return w[0] >= 0 && w[0] < 256 ? gNPCGlobalFlags[w[0]] : 0;
        case 45: return self.variant;
        case 46:
            for (int pc = 0; pc < kPartyRows; ++pc)
                if (Monster[pc].inUse && Monster[pc].obj && Monster[pc].obj->feetBsp == w[0]) return 1;
            return 0;
        case 47: {
            const int pc = gTalkPC;
            // As with the target in term 24, a talker who is not active counts as far away.
            if (!Monster[pc].inUse || Monster[pc].lifeState != LIFE_ACTIVE) return kFarAway;
            return CellsBetween(self.position, Monster[pc].position);
        }
        case 48:
            if (w[0] >= 4) NPC_Fatalf("*ERROR* CFlag# %d Out Of Bounds", w[0]);
            return w[0] < 0 ? 0 : rec.timer[w[0]];
        case 49: return CFlag(w[0]);
        case 50: {
            const int b = ClassByte(w[0]);
            // Only negative class bytes count, with the sign removed: -3 gives 3, while 3 gives 0.
            return b < 0 ? -b : 0;
        }
        case 51: return ClassByte(w[0]) && ClassByte(w[1]) ? 0 : 1;
        // Gives 0 only when both class bytes are set, and 1 if either is 0.
        case 52:
            if (w[0] >= 32) NPC_Fatalf("*ERROR* BFlag# %d Out Of Bounds", w[0]);
            return w[0] < 0 ? 0 : (rec.bflags >> w[0]) & 1u;
        case 53: return Permute(w[0]);
        case 54: return Shift(w[0], w[1]);
        case 55: return DigitDiff(w[0], w[1]);
        case 56: return Digit(w[0], w[1]);
        default: break;  // 8, 37, 38, 39: no value
    }
    // Reached by kinds without a value and by a negative flag number in term 0.
    return 0;
}
