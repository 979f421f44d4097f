// The fight messages: senders and handlers.
#include "net/fight_messages.h"

#include <cstdio>
#include <cstring>

#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "characters/pc_regen.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "render/string_files.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/status_lines.h"

namespace {

// Carries melee combat between a hero's machine and the host. A request sender packs row, target
// and aim into gNetMsgBuffer; its handler checks the row and queues the request through
// PCRequest_Store instead of resolving the blow itself. Answers, target changes, experience totals
// and hit texts travel back to a player, where the handlers write them into Monster and gPCData or
// show them. Sender and handler must list the same fields in the same order, so change both
// together with the size constant. OwnHero counts every row as local when no session runs.
bool OwnHero(int row) { return !gNetState.running || gPCData[row].owner == gNetState.localPlayerId; }


}  // namespace

void NetMsg_FIGHT(int row, int target) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_fight, row);
    w.i32(target);
    PCRequest_WriteAim(w, row);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_FIGHT(const uint8_t* msg) {
    // The reader starts after the first four bytes, so the first value it yields is the row given
    // to NetMsg_Begin; of the 36 bytes, 32 remain to be read.
    ByteReader r(msg + 4, kMsgFightSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_FIGHT");
    if (row < 0) return;
    const int32_t target = r.i32();
    PCRequest_ReadAim(r, row);
    PCRequest_Store(row, PCREQ_FIGHT, 0, target, 0);
}

void NetMsg_POWERATTACK(int row, int target) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_powerattack, row);
    w.i32(target);
    // The codes are taken from this machine's Monster row at the moment of sending, so the host
    // receives the combo and finisher as the requester saw them.
    w.i32(Monster[row].comboCode);
    w.i32(Monster[row].finisherCode);
    PCRequest_WriteAim(w, row);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_POWERATTACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgPowerAttackSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_POWERATTACK");
    if (row < 0) return;
    const int32_t target = r.i32();
    // The combo code travels as 32 bits in the request but as 16 in the answer; the cast brings it
    // down to the narrower form.
    const int16_t combo = static_cast<int16_t>(r.i32());
    const int32_t finisher = r.i32();
    PCRequest_ReadAim(r, row);
    PCRequest_Store(row, PCREQ_POWERATTACK, combo, target, finisher);
}

// Sends the row's state as it stands at the call, so any change the request causes must be made
// first.
void NetMsg_FIGHTACK(int row) {
    if (row < 0 || row >= kPartySize) return;
    const MonsterData& m = Monster[row];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_fightack, row);
    PCAnswer_WriteCombatHead(w, row);
    // Written as 16 bits because ProcMsg_FIGHTACK reads 16; another width would shift every later
    // field.
    w.i16(m.comboCode);
    w.i32(m.comboDelay);
    w.i32(m.comboWindow);
    w.i32(m.finisherCode);
    w.i32(m.finisherWindow);
    w.i32(m.targetRow);
    w.i32(gPCCombatTimer[row]);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_FIGHTACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgFightAckSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_FIGHTACK");
    if (row < 0) return;
    MonsterData& m = Monster[row];
    PCAnswer_ReadCombatHead(r, row, true);
    m.comboCode = r.i16();
    m.comboDelay = r.i32();
    m.comboWindow = r.i32();
    const int32_t finisher = r.i32(), finisherWindow = r.i32();
    // A zero in either value clears the pair. Otherwise the answer fills it only when no finisher
    // is open here: with code 7 and window 300 held, an answer of 7 and 500 changes nothing, while
    // 7 and 0 clears both.
    if (finisher == 0 || finisherWindow == 0) {
        m.finisherCode = m.finisherWindow = 0;
    } else if (m.finisherCode == 0 || m.finisherWindow == 0) {
        m.finisherCode = finisher;
        m.finisherWindow = finisherWindow;
    }
    const int32_t target = r.i32();
    // A target of -1 or one outside the table leaves the current target and engaged flag alone, so
    // this answer can start an engagement but not end one; ProcMsg_TARGET can do both.
    if (target != -1 && Monster_RowInTable(target)) {
        m.targetRow = target;
        m.engaged = 1;
    }
    gPCBusy[row] = 0;
    gPCCombatTimer[row] = r.i32();
}

void NetMsg_TARGET(int32_t playerId, int row, int target, int engaged) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_target, row);
    w.i32(target);
    w.i32(engaged);
    NetMsg_ToOwner(playerId, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_TARGET(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgTargetSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_TARGET");
    if (row < 0 || !OwnHero(row) || !Monster[row].inUse) return;
    const int32_t target = r.i32(), engaged = r.i32();
    // Here -1 is accepted and stored, which is how a hero's target is taken away.
    if (target != -1 && !Monster_RowInTable(target)) {
        NetMsg_Refuse("ProcMsg_TARGET: target %d refused", target);
        return;
    }
    Monster[row].targetRow = target;
    Monster[row].engaged = engaged;
}

void NetMsg_AWARDEXP(int row, int amount) {
    if (row < 0 || row >= kPartySize) return;
    const PCRecord& pc = gPCData[row];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_awardexp, row);
    // These are running totals, so the award must already be added when this is called; only
    // `amount` is the gain itself.
    w.i32(pc.experienceTally);
    w.i32(pc.experience);
    w.i32(amount);
    w.i32(pc.monstersKilled);
    w.i32(pc.deaths);
    w.i32(pc.heroesKilled);
    w.i32(pc.value261);
    NetMsg_ToOwner(pc.owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_AWARDEXP(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgAwardExpSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_AWARDEXP");
    if (row < 0) return;
    PCRecord& pc = gPCData[row];
    // The totals replace the local ones instead of being added, so handling the same message twice
    // does not count the award twice.
    pc.experienceTally = r.i32();
    pc.experience = r.i32();
    const int32_t amount = r.i32();
    pc.monstersKilled = r.i32();
    pc.deaths = r.i32();
    pc.heroesKilled = r.i32();
    pc.value261 = r.i32();
    char line[320];
    Character_FormatText(SysString(5005), amount, "", line, sizeof line);  // a text from a file, never a format
    StatusText_Add(line);
    DebugLog("%s", line);
}

void NetMsg_HITMSG(int attacker, int target, int colour, const char* text) {
    if (attacker < 0 || target < 0 || !text) return;
    // When two heroes are involved the attacker's owner gets the text; a monster hitting row 2
    // gives row 2; two monsters give -1 and nothing is sent.
    const int pc = attacker < kPartySize ? attacker : (target < kPartySize ? target : -1);
    if (pc < 0 || !Monster_RowInTable(pc) || !Monster[pc].inUse) return;
    const size_t length = strnlen(text, kHitTextChars);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_hitmsg, pc);
    w.i32(target);
    w.i32(colour);
    w.bytes(text, length);
    // The copied bytes exclude the terminator, so it is added here; the longest message is 16 +
    // 255 + 1 = 272 bytes.
    w.u8(0);
    NetMsg_ToOwner(gPCData[pc].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_HITMSG(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgHitMsgHeadSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_HITMSG");
    if (row < 0 || !OwnHero(row)) return;
    const int32_t target = r.i32(), colour = r.i32();
    // Checked before the text is touched, since the target row is what the floating text is
    // attached to.
    if (!Monster_RowInTable(target)) {
        NetMsg_Refuse("ProcMsg_HITMSG: target %d refused", target);
        return;
    }
    char text[kHitTextChars + 1];
    const char* in = reinterpret_cast<const char*>(msg + kMsgHitMsgHeadSize);
    // The reader covers only the fixed head, so the text is taken straight from the message, and
    // the 255 limit leaves room for the terminator in `text`.
    const size_t length = strnlen(in, kHitTextChars);
    std::memcpy(text, in, length);
    text[length] = 0;
    FloatText_Add(target, text, colour);
    DebugLog("HIT %d -> %d: %s", row, target, text);
}
