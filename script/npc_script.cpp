// The NPC script interpreter's loop: fetching statements, reading their operands, the run's
// stop and step bound, the who operands, and the mode and target rules of the statements.
#include "script/npc_script.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_search.h"
#include "creatures/creature_targets.h"
#include "creatures/monster_data.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_script_local.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"
#include "script/npc_actions.h"
#include "script/npc_msgq.h"
#include "script/npc_lexicon.h"
#include "script/npc_store.h"
#include "net/npc_messages.h"
#include "net/npc_trade_messages.h"

// Goes up once per stopped run, because NPCScript_Stop ignores further stops, and once for each
// nested run that RunNPCScript refuses.
int32_t gNPCScriptStops;

namespace {

// Operands of each statement, read before its body runs: B byte, W word, A code address,
// S text index, K keyword index, V value, T term. "*": the body reads them; "!": fatal.
const char* const kFormat[kNPCScriptOpcodes + 1] = {
    "!",                                                            // 0
    "",     "!",    "TBV",  "TBV",  "!",    "!",    "A",   "S",   "*",   "*",    // 1-10
    "WV",   "W",    "W",    "W",    "W",    "WW",   "!",   "!",   "W",   "",     // 11-20
    "",     "",     "W",    "BW",   "WWW",  "WW",   "WWW", "WWV", "WWW", "V",    // 21-30
    "WV",   "K",    "W",    "W",    "WW",   "W",    "WV",  "W",   "W",   "W",    // 31-40
    "",     "W",    "",     "WW",   "*",    "!",    "WV",  "WV",  "W",   "W",    // 41-50
    "W",    "",     "WWW",  "WWW",  "WWV",  "WWV",  "WWV", "W",   "",    "WW",   // 51-60
    "W",    "W",    "",     "WW",   "WWWW", "WW",   "WV",  "WV",  "W",   "W",    // 61-70
    "WW",   "W",    "WVV",  "WVV",  "WWW",  "WWW",  "S",   "S",   "S",   "S",    // 71-80
    "S",    "WS",   "",     "S",    "WWW",  "W",    "",    "",    "W",   "W",    // 81-90
    "",     "WWS",  "W",    "W",    "W",    "",     "*",   "WW",  "WW",  "WW",   // 91-100
    "WW",   "W",    "WW",   "W",    "WW",   "WW",   "VVVVW", "VVV", "V", "VVVV", // 101-110
    "W",    "V",    "V",    "WV",   "WV",   "WV",   "WV",  "VW",  "VW",  "W",    // 111-120
    "W",    "WW",   "W",    "W",                                                 // 121-124
};

}  // namespace

// NPCRead_T uses this to check that a term's operands fit in the code before the term is
// evaluated. Kind 51 has 3 words, so 6 bytes must remain after its kind byte. A term whose
// operands change must change here too.
const int8_t kNPCTermWords[kNPCTermKinds] = {
    1, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 0-9
    2, 1, 1, 1, 0, 0, 2, 0, 1, 1,  // 10-19
    1, 0, 0, 0, 0, 1, 1, 1, 1, 0,  // 20-29
    1, 1, 2, 2, 2, 2, 1, 2, 2, 1,  // 30-39
    1, 0, 1, 1, 1, 0, 1, 0, 1, 1,  // 40-49
    1, 3, 1, 1, 2, 2, 2,           // 50-56
};

namespace {

// True while the loop of RunNPCScript is active. It bars a second run and keeps
// NPCScript_BeginTerm from clearing a stop in the middle of one.
bool s_running;
// Stays set until the next run begins or a term is read on its own. The readers and jumps test it,
// so one fault silences everything after it.
bool s_stopped;
// Start of the current statement, kept for the log because gScriptIP has already moved past the
// opcode and its operands.
int32_t s_instr;
int s_opcode;

// A missing record or an NPC number outside the directory counts as empty code, which makes every
// address and operand check fail instead of indexing the directory.
int32_t CodeSize() {
    if (!gNPCRec || gNPCRec->npcNum < 0 || gNPCRec->npcNum >= kNpcNumbers) return 0;
    return gNPCPakDir.code[gNPCRec->npcNum].size;
}

// `n` bytes at gScriptIP, or a stop.
bool Have(int n) {
    if (s_stopped) return false;
    // Reading up to the very end is allowed: with 10 bytes of code and gScriptIP at 9, one byte
    // passes (9 + 1 = 10) and a word fails (11).
    if (!gNPCCode || gScriptIP < 0 || gScriptIP + n > CodeSize()) {
        NPCScript_Stop("operands run past the end of the code (%d bytes)", CodeSize());
        return false;
    }
    return true;
}

NPCFlow RunStatement(int op) {
    // The range test must come before the table look-up. Opcodes marked "!" and those outside the
    // table are fatal, not a logged stop.
    if (op < 1 || op > kNPCScriptOpcodes || kFormat[op][0] == '!') {
        if (op == 17 || op == 18) NPC_Fatalf("COMMAND NYI: (%d)", op);
        NPC_Fatalf("COMMAND ERROR: (%d)", op);
    }
    switch (op) {
        // These four match the "*" entries of kFormat and read their own operands, so they must be
        // handled before the decoding loop. A stop raised inside the two that return Next is
        // caught by the loop test in RunNPCScript.
        case 9: return NPCStmt_Ask(3);
        case 97: return NPCStmt_Ask(9);
        case 10: NPCStmt_OnReply(); return NPCFlow::Next;
        case 45: NPCStmt_OnExpr(); return NPCFlow::Next;
        default: break;
    }
    // The longest format has five letters, so eight slots are enough; slots a format doesn't fill
    // stay 0.
    int32_t o[8] = {};
    int n = 0;
    // Operands are decoded in code order, one slot per letter: "TBV" puts a term in o[0], a byte
    // in o[1] and a value in o[2]. A letter that doesn't match the script's layout would shift
    // every later read.
    for (const char* f = kFormat[op]; *f; ++f, ++n) {
        switch (*f) {
            case 'B': o[n] = NPCRead_B(); break;
            case 'W': o[n] = NPCRead_W(); break;
            case 'A': o[n] = NPCRead_A(); break;
            case 'S': o[n] = NPCRead_S(); break;
            case 'K': o[n] = NPCRead_K(); break;
            case 'V': o[n] = NPCRead_V(); break;
            case 'T': o[n] = NPCRead_T(); break;
            default: break;
        }
        // Checked after each operand, so a statement body never runs with operands that were only
        // partly read.
        if (s_stopped) return NPCFlow::End;
    }
    NPCFlow flow = NPCFlow::Next;
    // The groups are tried in turn until one accepts the opcode; the last one's answer isn't
    // looked at. The flow stays Next unless a body changes it.
    if (!NPCStmt_Talk(op, o, &flow) && !NPCStmt_Party(op, o, &flow)) NPCStmt_World(op, o, &flow);
    return flow;
}

}  // namespace

void NPCScript_Stop(const char* format, ...) {
    // The first reason wins. A stop doesn't unwind anything: the caller still has to return, and
    // the run ends when the loop next tests the flag.
    if (s_stopped) return;
    s_stopped = true;
    ++gNPCScriptStops;
    char reason[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    DebugLog("NPC SCRIPT STOPPED: NPC %d offset %d opcode %d: %s", gNPCNum, s_instr, s_opcode, reason);
}

bool NPCScript_Stopped() { return s_stopped; }

void NPCScript_BeginTerm() {
    if (!s_running) s_stopped = false;  // a term read on its own, outside any run
}
int32_t NPCScript_Instr() { return s_instr; }

void NPCScript_Warn(const char* text) { ShowStatusMessage(text, 0); }

// The address just past the last byte is outside: 10 bytes of code allow 0 to 9.
bool NPCScript_InCode(int address) { return address >= 0 && address < CodeSize(); }

void NPCScript_Jump(int address) {
    if (s_stopped) return;
    if (!NPCScript_InCode(address)) {
        NPCScript_Stop("jump to %d outside the code (%d bytes)", address, CodeSize());
        return;
    }
    gScriptIP = address;
}

int NPCRead_B() {
    if (!Have(1)) return 0;
    return gNPCCode[gScriptIP++];
}

int NPCRead_W() {
    if (!Have(2)) return 0;
    // Words are stored low byte first and are signed: the bytes FE FF give -2. Without the cast
    // through int16_t that would be 65534, and negative operands such as the who values would be
    // lost.
    const int v = static_cast<int16_t>(gNPCCode[gScriptIP] | (gNPCCode[gScriptIP + 1] << 8));
    gScriptIP += 2;
    return v;
}

int NPCRead_A() {
    const int a = NPCRead_W();
    if (!s_stopped && !NPCScript_InCode(a)) NPCScript_Stop("code address %d outside the code (%d bytes)", a, CodeSize());
    return s_stopped ? 0 : a;
}

int NPCRead_S() {
    const int s = NPCRead_W();
    // The look-up itself is the range check, so a statement body can fetch the text later by the
    // same index.
    if (!s_stopped && !NPCText_Get(gNPCStrings, s))
        NPCScript_Stop("text %d outside the NPC's %d texts", s, NPCText_Count(gNPCStrings));
    return s_stopped ? 0 : s;
}

int NPCRead_K() {
    const int k = NPCRead_W();
    if (!s_stopped && !NPCText_Get(gNPCKeys, k))
        NPCScript_Stop("keyword %d outside the NPC's %d keywords", k, NPCText_Count(gNPCKeys));
    return s_stopped ? 0 : k;
}

int32_t NPCRead_T() {
    const int kind = NPCRead_B();
    if (s_stopped) return 0;
    // The kind must be checked before it indexes kNPCTermWords.
    if (kind >= kNPCTermKinds) {
        NPCScript_Stop("term kind %d unknown", kind);
        return 0;
    }
    if (!Have(2 * kNPCTermWords[kind])) return 0;
    return EvalNPCTerm(kind);
}

int32_t NPCRead_V() {
    const int type = NPCRead_B();
    if (s_stopped) return 0;
    // A value starts with a type byte: 0 is followed by a constant word, 1 by a term. The bytes 0,
    // 5, 0 give 5.
    if (type == 0) return NPCRead_W();
    if (type == 1) return NPCRead_T();
    NPCScript_Warn("ZORN4: DATATYPE INVALID (CONST OR EXPR)");
    return 0;
}

bool NPCScript_ItemChecked(int item) {
    if (Item_IdInTable(item)) return true;
    NPCScript_Stop("item %d outside the item table", item);
    return false;
}

const char* NPCScript_Text(int index) {
    const char* t = NPCText_Get(gNPCStrings, index);
    return t ? t : "";
}

// The party holds the first rows of the creature table, so a PC index can be used directly as a
// Monster row.
bool NPC_IsPC(int row) { return row >= 0 && row < kPartyRows; }
bool NPC_RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }
bool NPC_PCActive(int pc) { return NPC_IsPC(pc) && Monster[pc].inUse; }
bool NPC_PCAlive(int pc) { return NPC_PCActive(pc) && Monster[pc].lifeState == LIFE_ACTIVE; }
MonsterData& NPC_Self() { return Monster[gNPCRow]; }
PCRecord& NPC_TalkRec() { return gPCData[gTalkPC]; }

int NPC_Target() {
    const int t = NPC_Self().targetRow;
    return Monster_RowInTable(t) ? t : -1;
}

int NPCWho_Row(int who) {
    if (who == -1) return gTalkPC;
    if (who == -2) return gNPCRow;
    // Having no target gives -1 without a stop, so callers must test the row before indexing with
    // it.
    if (who == -3) return NPC_Target();
    if (!Monster_RowInTable(who)) {
        NPCScript_Stop("who %d names no creature row", who);
        return -1;
    }
    return who;
}

int NPCWho_PC(int who, bool need) {
    if (who == -1) return gTalkPC;
    // The who values -2 and -3 count as no PC here, even when the NPC's target is one; a statement
    // that accepts -3 has to resolve it first.
    if (NPC_IsPC(who)) return who;
    if (need) NPCScript_Stop("who %d names no PC", who);
    return -1;
}

void NPCScript_CheckFlagBit(int bit) {
    // Only the upper end is checked here; BitChecked handles negative bits for the party
    // statements.
    if (bit >= 32) NPC_Fatalf("*ERROR* Flag# %d Out Of Range", bit);
}

void NPC_SetPCFlag(int pc, int npc, int bit, int value) {
    // Bad arguments are ignored silently, so callers that want a stop must check first.
    if (!NPC_IsPC(pc) || npc < 0 || npc >= kNpcRegisters || bit < 0 || bit >= 32) return;
    // The flags are changed as unsigned so that bit 31 can be shifted and masked like the rest.
    // Clearing bit 2 of 5 leaves 1.
    uint32_t flags = static_cast<uint32_t>(gPCData[pc].npcInts[npc]);
    if (value) flags |= 1u << bit; else flags &= ~(1u << bit);
    gPCData[pc].npcInts[npc] = static_cast<int32_t>(flags);
    NetMsg_NPCREGS(npc, pc);
}

void RunNPCScript() {
    // The run state is shared, so a nested run would overwrite the outer one's stop flag and
    // position. The nested call is refused and the outer run carries on.
    if (s_running) {
        DebugLog("NPC SCRIPT STOPPED: NPC %d: a run inside a run is refused", gNPCNum);
        ++gNPCScriptStops;
        return;
    }
    // Copies of the record and row, taken so that the loop can tell after each statement whether
    // the row still holds the same NPC.
    NPCDialogRec* rec = gNPCRec;
    const int row = gNPCRow;
    if (!rec || !Monster_RowInTable(row) || Monster[row].npc != rec) return;
    s_running = true;
    s_stopped = false;
    s_instr = gScriptIP;
    s_opcode = 0;
    // Stopping instead of returning gets this logged and still lets the code below the loop clear
    // pendingCount and s_running.
    if (!NPC_IsPC(gTalkPC)) NPCScript_Stop("talking PC %d is no party row", gTalkPC);
    for (int steps = 0; !s_stopped; ++steps) {
        // Bounds a script that jumps in a circle without ever ending or waiting.
        if (steps >= kNPCScriptMaxSteps) {
            NPCScript_Stop("more than %d statements in one run", kNPCScriptMaxSteps);
            break;
        }
        s_instr = gScriptIP;
        // Reset before the fetch so that a bad offset is logged with opcode 0 and not with the
        // previous statement's opcode.
        s_opcode = 0;
        if (!NPCScript_InCode(gScriptIP)) {
            NPCScript_Stop("offset outside the code (%d bytes)", CodeSize());
            break;
        }
        s_opcode = gNPCCode[gScriptIP++];
        if (RunStatement(s_opcode) == NPCFlow::End) break;
        if (Monster[row].npc != rec) break;  // the statement released the NPC
    }
    // The record is touched only while the row still holds it, since a statement may have released
    // the NPC.
    if (Monster[row].npc == rec) rec->pendingCount = 0;
    s_running = false;
}

void NPC_RunFromStart() {
    gTypedText = nullptr;
    gScriptIP = 0;
    RunNPCScript();
}

void NPC_SetMode(int row, int mode) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    // The flag is updated before the body state is checked, so it changes even when the creature
    // can't take the new mode now.
    if (mode == -1) m.flags |= MONF_IDLE_MINUS1; else m.flags &= ~MONF_IDLE_MINUS1;
    const int body = m.bodyState;
    // The mode may replace only these body states; in any other, the state and the timers are left
    // alone. NPC 139 may also leave BODY_DORMANT, but only for mode 0.
    const bool open = body == 0 || body == 1 || body == -1 || body == 8 || body == 9 || body == 17 || body == 18 ||
                      (m.npcNumber == 139 && body == BODY_DORMANT && mode == 0);
    if (!open) return;
    if (mode == -1 || mode == 0 || mode == 8 || mode == 9 || mode == 17) {
        // Body state 1 counts as mode 0, so asking for 0 there doesn't restart the animation. The
        // timers below are reset all the same.
        const bool same = body == mode || (mode == 0 && body == 1);
        if (!same) {
            m.bodyState = m.actionState = static_cast<int16_t>(mode);
            m.moveState = m.actionSubState = 0;
            SetMonsterStateAnim(row, 0, 1, 1.0f);
        }
    }
    m.bodyTimer = m.actionTimer = 0;
}

namespace {

bool Candidate(int row, int kind) {
    if (row == gNPCRow || !Monster_RowInTable(row)) return false;
    const MonsterData& c = Monster[row];
    // A downed creature can still be chosen, but a dead or inactive one can't.
    if (!c.inUse || (c.lifeState != LIFE_ACTIVE && c.lifeState != LIFE_DOWNED) || (c.flags & MONF_INACTIVE)) return false;
    return kind == 0 ? NPC_IsPC(row) : c.monsterNumber == kind;
}

void Retarget(int target) {
    MonsterData& m = NPC_Self();
    const int old = m.targetRow;
    if (target < 0) {
        m.targetRow = -1;
        m.engaged = 0;
        return;
    }
    SetMonsterTarget(gNPCRow, target, 1);
    // The action timer restarts only when the target really changed, so choosing the same one
    // again doesn't disturb the current action.
    if (m.targetRow != old) m.actionTimer = 0;
}

}  // namespace

void NPC_SetTargetBy(int kind, float radius) {
    if (!gNPCRec || !Monster_RowInTable(gNPCRow)) return;
    MonsterData& m = NPC_Self();
    const int old = m.targetRow;
    if (kind == -2) {
        // The side is set only while none is recorded (-1): the current target if that is a PC,
        // otherwise the talking PC. It must be in place before the targeting update below.
        if (gNPCRec->hostileTo == -1) gNPCRec->hostileTo = static_cast<int8_t>(NPC_IsPC(old) ? old : gTalkPC);
        m.flags &= ~MONF_NONCOMBAT;
        UpdateMonsterTargeting(gNPCRow);
        if (m.targetRow != old) {
            // When the update settles on another PC, the recorded side follows it.
            if (NPC_IsPC(m.targetRow)) gNPCRec->hostileTo = static_cast<int8_t>(m.targetRow);
            m.actionTimer = 0;
        }
        return;
    }
    if (kind == -1) {
        ChooseMonsterTarget(gNPCRow, radius);
        if (m.targetRow != old) m.actionTimer = 0;
        return;
    }
    if (kind < -2) return;
    int best = -1;
    float bestDistance = radius;
    for (int r = ListMonstersInRadius(m.position, radius); r >= 0; r = Monster[r].radiusLink) {
        // For kind 0 the talking PC is taken as soon as the list reaches it, even if another PC is
        // nearer.
        if (kind == 0 && r == gTalkPC && Monster[r].radiusDistance < radius) {
            Retarget(r);
            return;
        }
        if (!Candidate(r, kind)) continue;
        // A current target that still qualifies is kept, so a nearer candidate doesn't pull the
        // NPC away from it.
        if (r == old) return;
        if (Monster[r].radiusDistance < bestDistance) {
            best = r;
            bestDistance = Monster[r].radiusDistance;
        }
    }
    // With no candidate found, the old target stays if its row is valid; otherwise the target is
    // cleared.
    Retarget(best >= 0 ? best : (Monster_RowInTable(old) ? old : -1));
}
