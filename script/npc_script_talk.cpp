// NPC statements of the code's flow and the conversation: ends, branches and jumps, lines
// and questions, keywords, waits, the NPC's own flags, timers and counters, and the
// lexicon and training operations.
#include <cctype>
#include <cstring>
#include <string>

#include "creatures/monster_data.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_script_local.h"
#include "shell/entry.h"
#include "shell/message_log.h"
#include "script/npc_actions.h"
#include "script/npc_msgq.h"
#include "script/npc_lexicon.h"
#include "script/npc_store.h"
#include "net/npc_messages.h"
#include "net/npc_trade_messages.h"

// Carries out the talk side of an NPC script, one statement per call. NPCStmt_Talk gets an opcode
// with its operands already read into o and answers false for an opcode it does not handle, while
// the ask, reply and expression statements read their own variable-length operands from the code.
// They share the registers of the running script: gNPCRec for the NPC, gTalkPC for the talker,
// gScriptIP for the place in the code and gNPCText for a line being built. Speaking hands over
// gScriptIP, which by then points past the statement, and ends the run. Bad script data either
// stops the script through NPCScript_Stop or is fatal.
int32_t gPendingHintWord;

namespace {

// A condition holds: skip the GOTO that follows it.
void Condition(bool holds) {
    // Three bytes are one opcode byte and a two-byte address. A true condition steps over the GOTO
    // into the body, and a false one lets the GOTO run and leave the body.
    if (holds) gScriptIP += 3;
}

// The return value tells whether cmp was a known code, and the outcome goes to *holds. An unknown
// code stops the script and leaves *holds untouched, so callers must test the return value first.
bool Compare(int32_t a, int cmp, int32_t b, bool* holds) {
    switch (cmp) {
        case 0: *holds = a == b; return true;
        case 1: *holds = a != b; return true;
        case 2: *holds = a < b; return true;
        case 3: *holds = a > b; return true;
        default: NPCScript_Stop("comparison code %d unknown", cmp); return false;
    }
}

// Compares without regard to case. An '&' in the key accepts whatever follows: "HEAL&" matches
// "heal" and "healing", but "hea" fails at index 3, where its terminator meets 'L'. That mismatch
// also keeps the loop from reading past the end of the typed text.
bool KeywordMatches(const char* typed, const char* key) {
    for (size_t i = 0;; ++i) {
        if (key[i] == '&') {
            // Only the first '&' match is recorded, until gMatchedKey is set back to -1. The
            // lookup uses the key text before the '&'.
            if (gMatchedKey == -1) gMatchedKey = Lexicon_FindKey(std::string(key, i).c_str());
            return true;
        }
        if (std::toupper(static_cast<unsigned char>(typed[i])) != std::toupper(static_cast<unsigned char>(key[i])))
            return false;
        // The characters are equal here, so a terminator in the key means both texts ended
        // together.
        if (!key[i]) return true;
    }
}

// Returns a reference so that callers can assign through it. A negative number only stops the
// script, and the scratch slot then takes the write that the caller is about to make.
int16_t& Flag(int f) {
    if (f >= 32) NPC_Fatalf("*ERROR* Flag# %d Out Of Range", f);
    static int16_t scratch;
    if (f < 0) {
        NPCScript_Stop("flag %d out of range", f);
        return scratch;
    }
    return gNPCRec->flags[f];
}

// Points at a counter kept separately for each talker. The caller supplies the fatal text because
// its wording differs by opcode; the text must hold one %d. Null means the script was stopped.
int32_t* CFlag(int c, const char* fatal) {
    if (c >= 8) NPC_Fatalf(fatal, c);
    if (c < 0) {
        NPCScript_Stop("counter flag %d out of range", c);
        return nullptr;
    }
    return &gNPCRec->cflag[gTalkPC][c];
}

// strncat adds its terminator beyond the given limit, hence the 1 taken off. Text that does not
// fit is cut: with 5 bytes free, 4 characters are added.
void AppendText(const char* text) {
    const size_t used = std::strlen(gNPCText);
    std::strncat(gNPCText, text, kNPCTextBytes - 1 - used);
}

// An index out of range only warns, so the script runs on and the caller must handle null.
int32_t* GlobalFlag(int i) {
    if (i < 0 || i >= 256) {
        NPCScript_Warn("NPC SCRIPT_CMD: NPCGLOBALFLAGS OUT OF RANGE");
        return nullptr;
    }
    return &gNPCGlobalFlags[i];
}

}  // namespace

// The operands are a count, the question's text number and one word per reply. NPC_Say gets only
// the first reply number and the count, so the replies have to be consecutive texts.
NPCFlow NPCStmt_Ask(int kind) {
    const int n = NPCRead_B();
    if (NPCScript_Stopped()) return NPCFlow::End;
    if (n > kNPCMaxReplies) FatalError("ZORN4: *ERROR* MAX_REPLY Exceeded!");
    const int question = NPCRead_S();
    int first = 0;
    // All the words are read although only the first is kept, because the reads move gScriptIP
    // past the list.
    for (int i = 0; i < n; ++i) {
        const int reply = NPCRead_W();
        if (i == 0) first = reply;
    }
    if (NPCScript_Stopped()) return NPCFlow::End;
    // Checking both ends covers the whole run: for 3 replies from text 12, texts 12 and 14 are
    // looked up. With no replies there is nothing to check.
    if (n > 0 && (!NPCText_Get(gNPCStrings, first) || !NPCText_Get(gNPCStrings, first + n - 1))) {
        NPCScript_Stop("replies %d..%d outside the NPC's %d texts", first, first + n - 1, NPCText_Count(gNPCStrings));
        return NPCFlow::End;
    }
    NPC_Say(NPCScript_Text(question), gScriptIP, n, question, first, kind);
    return NPCFlow::End;
}

// The count is followed by a table of two-byte addresses, one per reply, and gReplyIndex picks the
// entry.
void NPCStmt_OnReply() {
    const int n = NPCRead_B();
    if (NPCScript_Stopped()) return;
    if (gReplyIndex == -1) FatalError("*ERROR* ONREPLY Not Set");
    if (gReplyIndex >= n) FatalError("*ERROR* ONREPLY Reply Exceeds Branches");
    if (n > kNPCMaxBranches) FatalError("*ERROR* ONREPLY Max. Branches Exceeded");
    if (gReplyIndex < 0) {
        NPCScript_Stop("reply index %d", gReplyIndex);
        return;
    }
    // Reply 2 skips 4 bytes, so the read takes the third address.
    gScriptIP += 2 * gReplyIndex;
    NPCScript_Jump(NPCRead_A());
}

// After the expression come a three-byte GOTO and then the address table. A value outside 0 to n-1
// returns with gScriptIP on that GOTO, which serves as the default branch.
void NPCStmt_OnExpr() {
    const int n = NPCRead_B();
    if (NPCScript_Stopped()) return;
    if (n > kNPCMaxBranches) FatalError("*ERROR* ONEXPR Max. Branches Exceeded");
    const int32_t v = NPCRead_T();
    if (NPCScript_Stopped() || v < 0 || v >= n) return;
    // Value 2 skips 3 + 4 = 7 bytes, past the default GOTO and two addresses.
    gScriptIP += 3 + 2 * v;
    NPCScript_Jump(NPCRead_A());
}

// *flow is written only when the run must end, so the caller has to set it beforehand. True means
// the opcode was recognised, even if the statement stopped the script.
bool NPCStmt_Talk(int op, const int32_t* o, NPCFlow* flow) {
    NPCDialogRec& rec = *gNPCRec;
    switch (op) {
        case 1: *flow = NPCFlow::End; return true;
        // Opcode 4 is the negated form of 3. With operands 5, 2, 7 the test is 5 < 7, so opcode 3
        // enters the body and opcode 4 takes the GOTO.
        case 3: case 4: {
            bool holds = false;
            if (Compare(o[0], o[1], o[2], &holds)) Condition(op == 3 ? holds : !holds);
            return true;
        }
        case 7: gScriptIP = o[0]; return true;
        case 8:
            NPC_Say(NPCScript_Text(o[0]), gScriptIP, 0, o[0], 0, 3);
            *flow = NPCFlow::End;
            return true;
        case 11: Flag(o[0]) = static_cast<int16_t>(o[1]); return true;
        case 47: Flag(o[0]) = static_cast<int16_t>(Flag(o[0]) + o[1]); return true;
        case 48: Flag(o[0]) = static_cast<int16_t>(Flag(o[0]) - o[1]); return true;
        // These opcodes have no effect here, but must be accepted so that they do not count as
        // unknown.
        case 16: case 19: case 22: case 23: case 68: case 73: case 74: case 75: return true;
        // Calls Flag only for its range check; no flag changes.
        case 25: Flag(o[1]); return true;
        case 21:
            rec.exitMode = 1;
            NPC_Self().actionTimer = 0;
            *flow = NPCFlow::End;
            return true;
        case 34:
            rec.exitMode = 2;
            *flow = NPCFlow::End;
            return true;
        case 24:
            if (o[0] > 16) NPC_Fatalf("*ERROR* ONACT ACTION Out of Range (%d)", o[0]);
            // -1 is stored as it is, without the check. Other entries must lie inside the code
            // because they are kept beyond this statement.
            if (o[1] != -1 && !NPCScript_InCode(o[1])) {
                NPCScript_Stop("ONACT entry %d outside the code", o[1]);
                return true;
            }
            rec.onAct[o[0]] = static_cast<int16_t>(o[1]);
            return true;
        case 32: {
            bool match = false;
            if (gTypedText) match = KeywordMatches(gTypedText, NPCText_Get(gNPCKeys, o[0]));
            // The register is cleared on a match or when nothing was typed. Typed text that misses
            // leaves it alone, so later keyword statements can still clear it.
            if (match || !gTypedText) gNoKeywordMatch = 0;
            Condition(match);
            return true;
        }
        case 33: {
            // The talker's earlier entries are dropped before the room check, so their places can
            // be reused.
            NPC_DropTalkerLocalActions(&rec, 1);
            NPCLocalActQueue& q = rec.localActQ;
            // With no room in the queue the wait is skipped and the script runs straight on.
            if (q.count < 0 || q.count >= kMaxNpcActions) return true;
            NPCLocalAction& a = q.entries[q.count++];
            a = NPCLocalAction{};
            a.pc = static_cast<int16_t>(gTalkPC);
            a.kind = 0;
            // gScriptIP is already past this statement, so the resumed script does not wait again.
            a.resume = static_cast<int16_t>(gScriptIP);
            a.delay = o[0];
            *flow = NPCFlow::End;
            return true;
        }
        case 36: {
            const int who = o[0] == -1 ? gTalkPC : o[0];
            // A PC loses only its own entries, whereas a number that is no PC empties the whole
            // queue.
            if (NPC_IsPC(who)) NPC_DropTalkerLocalActions(&rec, 0); else rec.localActQ.count = 0;
            return true;
        }
        case 40: rec.noReply[gTalkPC] = static_cast<int8_t>(o[0]); return true;
        case 51: {
            const int who = o[0] == -1 ? gTalkPC : o[0];
            NetMsg_NPCKILLMSGQ(gNPCRow, NPC_IsPC(who) ? who : -1);
            return true;
        }
        case 58: rec.canTrade = static_cast<int8_t>(o[0]); return true;
        case 59: if (rec.canTrade) NetMsg_NPCTRADE(gTalkPC, gNPCRow); return true;
        // Training is gated by the same canTrade flag as trading.
        case 88: if (rec.canTrade) NetMsg_NPCTRAIN(gTalkPC, gNPCRow); return true;
        case 60: {
            // Clearing the item first keeps it from being listed twice; 0 marks a free slot.
            // Adding 5 to {5, 7, 0} gives {0, 7, 0} and then {5, 7, 0}. If no slot is free, the
            // item is not added.
            for (int16_t& w : rec.wantedItems)
                if (w == o[0]) w = 0;
            if (o[1])
                for (int16_t& w : rec.wantedItems)
                    if (w == 0) {
                        w = static_cast<int16_t>(o[0]);
                        break;
                    }
            return true;
        }
        case 61: rec.greetRadius = o[0]; return true;
        case 62: rec.leaveRadius = o[0]; return true;
        case 63: {
            if (!rec.partner[gTalkPC]) return true;
            // A talker already on the leave list is not added again.
            for (int i = 0; i < rec.leaveCount && i < kNpcDialogPCs; ++i)
                if (rec.leaveList[i] == gTalkPC) return true;
            if (rec.leaveCount >= 0 && rec.leaveCount < kNpcDialogPCs)
                rec.leaveList[rec.leaveCount++] = static_cast<int8_t>(gTalkPC);
            return true;
        }
        case 71: {
            if (o[0] < 0 || o[0] > 31 || gNPCNum < 0 || gNPCNum >= kNpcNumbers) return true;
            if (o[1]) gNPCScriptBits[gNPCNum] |= 1u << o[0]; else gNPCScriptBits[gNPCNum] &= ~(1u << o[0]);
            return true;
        }
        case 72: if (o[0]) NetMsg_NPCTALKMODE(gTalkPC, gNPCRow); return true;
        case 77:
            // NPC 101 has its counter 1 for this talker reset before the line is spoken.
            if (gNPCNum == 101) rec.cflag[gTalkPC][1] = 0;
            NPC_Say(NPCScript_Text(o[0]), gScriptIP, 0, o[0], 0, 8);
            *flow = NPCFlow::End;
            return true;
        // Opcodes 78, 79 and 80 build one line in gNPCText: 78 starts it afresh, 79 adds to it,
        // and 80 adds the last piece and speaks it. Without 78 the new pieces follow whatever the
        // buffer still holds.
        case 78: gNPCText[0] = 0; AppendText(NPCScript_Text(o[0])); return true;
        case 79: AppendText(NPCScript_Text(o[0])); return true;
        case 80:
            AppendText(NPCScript_Text(o[0]));
            // The line is joined from several texts, so -2 stands in place of a single text
            // number.
            NPC_Say(gNPCText, gScriptIP, 0, -2, 0, 3);
            *flow = NPCFlow::End;
            return true;
        case 81: NPC_AddLexiOp(gNPCRow, NPCScript_Text(o[0])); return true;
        case 82: {
            // -1 names the talker, while -2 is passed on as -1 and needs no PC check.
            const int who = o[0] == -1 ? gTalkPC : o[0] == -2 ? -1 : o[0];
            if (who == -1 || NPC_IsPC(who)) NPC_SetLexiOpBit(gNPCRow, who, NPCScript_Text(o[1]), 0);
            return true;
        }
        case 83: NPC_ClearLexiOpMasks(gNPCRow); return true;
        case 84: NPC_SetLexiOpBit(gNPCRow, gTalkPC, NPCScript_Text(o[0]), 1); return true;
        case 85: NPC_AddTrainOp(gNPCRow, o[0], o[1], o[2]); return true;
        case 86: NPC_RemoveTrainOps(gNPCRow, o[0]); return true;
        case 87: NPC_ClearTrainOps(gNPCRow); return true;
        case 91: NPC_AddListener(gNPCRow, gTalkPC); return true;
        case 92: {
            const int pc = NPCWho_PC(o[0], true);
            const int npc = o[1] == -1 ? gNPCNum : o[1];
            // An operand that names no PC ends the statement quietly, before the NPC number is
            // checked.
            if (pc < 0) return true;
            if (npc < 0 || npc >= kNpcNumbers) {
                NPCScript_Stop("NPC number %d out of range", npc);
                return true;
            }
            PC_LearnKeyword(pc, npc, NPCScript_Text(o[2]));
            return true;
        }
        case 95: gPendingHintWord = o[0]; return true;
        case 96: MsgLog_Reset(); return true;
        case 98:
            if (o[0] < 0 || o[0] > 31) NPCScript_Warn("NPC SCRIPT_CMD: STARTWTIMER OUT OF RANGE");
            else gNPCTimers[o[0]] = o[1] * 1000;
            return true;
        case 99: case 100: case 101: {
            int32_t* g = GlobalFlag(o[0]);
            // 99 sets, 100 adds and 101 subtracts.
            if (g) *g = op == 99 ? o[1] : op == 100 ? *g + o[1] : *g - o[1];
            return true;
        }
        case 105:
            if (o[0] < 0 || o[0] > 31) NPC_Fatalf("*ERROR* BFlag# %d Out Of Range", o[0]);
            if (o[1]) rec.bflags |= 1u << o[0]; else rec.bflags &= ~(1u << o[0]);
            NetMsg_NPCFLAGS(gNPCRow);
            return true;
        case 114:
            if (o[0] >= 4) NPC_Fatalf("*ERROR* Flag# %d Out Of Range", o[0]);
            if (o[0] < 0) NPCScript_Stop("timer %d out of range", o[0]);
            else rec.timer[o[0]] = o[1] * 1000;
            return true;
        case 115: case 116: case 117: {
            int32_t* c = CFlag(o[0], op == 115 ? "*ERROR* CFlag# %d Out Of Range" : "*ERROR* Flag# %d Out Of Range");
            if (!c) return true;
            *c = op == 115 ? o[1] : op == 116 ? *c + o[1] : *c - o[1];
            // Sent after the change and only for a valid counter, since a null return has left
            // above.
            NetMsg_NPCCOUNTFLAG(gNPCRow, gTalkPC, o[0]);
            return true;
        }
        default: return false;
    }
}
