// The NPC dialogue messages and their handlers.
#include "net/npc_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "script/npc_actions.h"
#include "script/npc_data.h"
#include "script/npc_msgq.h"
#include "script/message_packs.h"
#include "script/npc_lexicon.h"
#include "script/npc_talk.h"
#include "screens/automap.h"
#include "screens/hud_cards.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/message_log.h"
#include "shell/speech_queue.h"
#include "shell/audio.h"
#include "shell/stay.h"
#include "script/npc_script.h"

namespace {

constexpr int32_t kTalkMsgSize = 102;
// The text follows five 32-bit words: type at 0, NPC row at 4, PC row at 8, argument at 12 and
// keyword at 16.
constexpr int32_t kTalkTextOffset = 20;
constexpr int32_t kPCTalkTextOffset = 12;
constexpr int32_t kTextBoxScreen = 9;
constexpr int kNpcCounters = 8;

bool PartyRow(int row) { return row >= 0 && row < kPartySize; }

// Without a running session each hero counts as ours. The row indexes the party table directly, so
// callers check it first.
bool OwnHero(int row) { return !gNetState.running || gPCData[row].owner == gNetState.localPlayerId; }

// A row outside the party, such as a listener of -1, falls to the local player.
int32_t OwnerOf(int row) { return PartyRow(row) ? gPCData[row].owner : gNetState.localPlayerId; }

// Reads one 32-bit word at a byte offset. The message's parameter is at 4 and its first body word
// at 8; the caller answers for four readable bytes at the offset.
int32_t Word(const uint8_t* msg, int offset) {
    ByteReader r(msg + offset, 4);
    return r.i32();
}

// Null stands for two cases, a row outside the creature table and a creature without a dialogue
// record, so callers need only one test.
NPCDialogRec* RecordOf(int row) { return Monster_RowInTable(row) ? Monster[row].npc : nullptr; }

// The two rows of a dialogue request (NPC row in the parameter, PC row at +8), checked: the NPC
// row is a creature row and, for a received request, the PC row belongs to the sender. False
// (and a log line) otherwise.
bool RequestRows(const uint8_t* msg, const char* what, int* npc, int* pc) {
    *npc = Word(msg, 4);
    *pc = Word(msg, 8);
    // Both rows are already stored in the outputs here, so they may hold refused values when the
    // result is false. Callers use them only after true.
    if (!Monster_RowInTable(*npc)) {
        NetMsg_Refuse("%s: NPC row %d refused", what, *npc);
        return false;
    }
    if (!PartyRow(*pc)) {
        NetMsg_Refuse("%s: party row %d refused", what, *pc);
        return false;
    }
    // The party row is checked for range before this call, which looks up whose row it is.
    return NetMsg_CheckSenderOwnsRow(*pc, what);
}

// The rows as above, and the NPC row in use with a record. Null (and a log line) otherwise.
NPCDialogRec* RequestRecord(const uint8_t* msg, const char* what, int* pc) {
    int npc = -1;
    if (!RequestRows(msg, what, &npc, pc)) return nullptr;
    NPCDialogRec* rec = RecordOf(npc);
    // A row can still point to a record after its creature has gone, so `inUse` is tested as well.
    if (!rec || !Monster[npc].inUse) {
        NetMsg_Refuse("%s: NPC row %d refused", what, npc);
        return nullptr;
    }
    return rec;
}

// The host's half of a dialogue request: refused on a joiner with its text.
bool JoinerRefuses(const char* text) {
    if (!Net_IsJoiner()) return false;
    // The text goes through "%s" so that a percent sign in it would not be read as a format.
    NetMsg_Refuse("%s", text);
    return true;
}

// Values are cut to 16 bits, so they have to lie within -32768 to 32767. Fields not set here stay
// zero, `text` among them; a talk action fills that in afterwards.
NPCAction MakeAction(int pc, int type, int resume, int arg, int arg2) {
    NPCAction a{};
    a.from = static_cast<int16_t>(pc);
    a.type = static_cast<int16_t>(type);
    a.resume = static_cast<int16_t>(resume);
    a.arg = static_cast<int16_t>(arg);
    a.arg2 = static_cast<int16_t>(arg2);
    return a;
}

// A plain request: the host queues `type` for the PC unless 15 actions wait.
void QueueSimple(const uint8_t* msg, const char* fatal, const char* what, int type) {
    // The role is tested before the rows, so a joiner logs only the given text and looks at
    // nothing else in the message.
    if (JoinerRefuses(fatal)) return;
    int pc = -1;
    NPCDialogRec* rec = RequestRecord(msg, what, &pc);
    if (rec) NPC_QueueAction(rec, MakeAction(pc, type, 0, 0, 0), false);
}

// NPC row and PC row of a two-row request.
void SendRows(int32_t type, int npc, int row) {
    ByteWriter w;
    NetMsg_Begin(w, type, npc);
    w.i32(row);
    // Messages are built in the shared `gNetMsgBuffer`, and NetMsg_Finish gives the size to send.
    // One message has to be handed on before the next is begun.
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

// A message to the owner of party row `row`: parameter `param`, then `words`.
void ToOwner(int32_t type, int row, int32_t param, std::initializer_list<int32_t> words) {
    ByteWriter w;
    NetMsg_Begin(w, type, param);
    for (int32_t v : words) w.i32(v);
    // The owner is looked up from the row at the time of sending. With a row outside the party the
    // message is addressed to the local player.
    NetMsg_ToOwner(OwnerOf(row), gNetMsgBuffer, NetMsg_Finish(w));
}

// The party row in the parameter of a message for the local player's PC; -1 otherwise.
int LocalHeroRow(const uint8_t* msg, const char* what) {
    // Being outside the world is no error and leaves no refusal, unlike a bad row or a hero owned
    // by another player.
    if (!Net_LocalInWorld()) return -1;
    const int row = NetMsg_PartyRow(Word(msg, 4), what);
    if (row < 0) return -1;
    if (!OwnHero(row)) {
        NetMsg_Refuse("%s: party row %d is not ours", what, row);
        return -1;
    }
    return row;
}

}  // namespace

// --- Requests to the script's machine -------------------------------------------------------

void NetMsg_NPCINITTALK(int npc, int row) {
    // An NPC without a record here is not asked at all, which saves the host a request it would
    // refuse.
    if (!RecordOf(npc)) return;
    SendRows(Z4sys_npcinittalk, npc, row);
}

void NetMsg_NPCTALK(int npc, int row, int argument, int keyword, const char* text) {
    // The whole zero-filled array is sent whatever the text's length, so the message has a fixed
    // size and the receiver can copy a fixed number of bytes. A null text goes out as zeros.
    char words[kTalkTextBytes] = {};
    if (text) std::strncpy(words, text, kNpcTalkTextChars);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npctalk, npc);
    w.i32(row);
    w.i32(argument);
    w.i32(keyword);
    w.bytes(words, sizeof words);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void NetMsg_REPLY(int npc, int row, int resume, int index, int firstReply) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_reply, npc);
    // These land at offsets 8, 12, 16 and 20, where ProcMsg_REPLY reads them. The order has to
    // change on both sides together.
    for (int32_t v : {row, resume, index, firstReply}) w.i32(v);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void NetMsg_NPCMDR(int npc, int row, int resume, int key) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcmdr, npc);
    // The key goes last, at offset 16. ProcMsg_NPCMDR finds the waiting line by it and compares
    // the other three values with what that line was sent with.
    for (int32_t v : {row, resume, key}) w.i32(v);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

// Sent whatever became of the NPC: the host's reply lock for the hero ends with the talk even
// when the NPC died or left the world meanwhile.
void NetMsg_NPCDONETALK(int npc, int row) {
    if (!Monster_RowInTable(npc)) return;
    SendRows(Z4sys_npcdonetalk, npc, row);
}

void NetMsg_NPCDONETRADE(int npc, int row) {
    if (!RecordOf(npc)) return;
    SendRows(Z4sys_npcdonetrade, npc, row);
}

void NetMsg_NPCBYE(int npc, int row) {
    // No check is made on this side: the host refuses a row without a record and ignores a
    // farewell to an NPC that isn't talking with this hero.
    SendRows(Z4sys_npcbye, npc, row);
}

void ProcMsg_NPCINITTALK(const uint8_t* msg) {
    QueueSimple(msg, "ZEM: *ERROR* Non-Controller Received INITTALK!", "ProcMsg_NPCINITTALK", ACT_INITTALK);
}

void ProcMsg_NPCDONETALK(const uint8_t* msg) {
    if (JoinerRefuses("ZEM: *ERROR* Non-Controller Received DONETALK!")) return;
    int npc = -1, pc = -1;
    // RequestRows is used rather than RequestRecord because the latter fails for an NPC that is
    // gone, and the link below would then stay locked.
    if (!RequestRows(msg, "ProcMsg_NPCDONETALK", &npc, &pc)) return;
    // A talk closed with its question open leaves the question unanswered here too: the reply
    // lock the owner's machine sent ends with it, and the hero's keywords are heard again, also
    // when the NPC died or left the world meanwhile. Only an NPC still there hears the close.
    const TalkChoiceState link = gPCTalkChoice[pc];
    // The link must belong to this NPC: closing a talk with row 40 leaves a question from row 41
    // open. `link` is a copy, so its values hold while the call changes the table.
    if (link.active && link.npc == npc) NPC_ClearPCTalkLink(npc, pc, link.replyKey);
    NPCDialogRec* rec = RecordOf(npc);
    // Without a usable record the request ends quietly here, with no refusal, since the part that
    // mattered has been done.
    if (rec && Monster[npc].inUse) NPC_QueueAction(rec, MakeAction(pc, ACT_DONETALK, 0, 0, 0), false);
}

void ProcMsg_NPCDONETRADE(const uint8_t* msg) {
    QueueSimple(msg, "ZEM: *ERROR* Non-Controller Received DONETRADE!", "ProcMsg_NPCDONETRADE", ACT_DONETRADE);
}

void ProcMsg_NPCTALK(const uint8_t* msg) {
    if (JoinerRefuses("ZORN4: *ERROR* Non-Controller Received TALK!")) return;
    int pc = -1;
    NPCDialogRec* rec = RequestRecord(msg, "ProcMsg_NPCTALK", &pc);
    if (!rec) return;
    NPCAction a = MakeAction(pc, ACT_TALK, 0, Word(msg, 12), Word(msg, 16));
    // The action needs a text that outlives the message, so it gets its own heap copy.
    char* text = static_cast<char*>(Z4Malloc(kTalkTextBytes));
    std::memcpy(text, msg + kTalkTextOffset, kTalkTextBytes);
    // The bytes come from another machine and need not contain a zero, so the last one is forced.
    text[kTalkTextBytes - 1] = '\0';
    a.text = text;
    // An accepted action takes the text with it. When the queue turns it down, the text still
    // belongs to this handler and is freed here; otherwise it would leak.
    if (!NPC_QueueAction(rec, a, false)) std::free(text);
}

void ProcMsg_REPLY(const uint8_t* msg) {
    if (JoinerRefuses("ZORN4: *ERROR* Non-Controller Received REPLY!")) return;
    int pc = -1;
    NPCDialogRec* rec = RequestRecord(msg, "ProcMsg_REPLY", &pc);
    if (!rec) return;
    const int npc = Word(msg, 4);
    const int32_t resume = Word(msg, 12), index = Word(msg, 16), firstReply = Word(msg, 20);
    const int texts = NPCText_Count(rec->strBuff);
    // With 10 texts and a first reply of 7, indexes 0 to 2 pass and 3 is refused. Comparing with
    // `texts - firstReply` instead of adding the two keeps a huge index from overflowing.
    if (firstReply < 0 || firstReply >= texts || index < 0 || index >= texts - firstReply) {
        NetMsg_Refuse("ProcMsg_REPLY: reply %d of first reply %d refused", index, firstReply);
        return;
    }
    // A reply counts only if it fits a question put to this hero by this NPC at this resume
    // address. The range check comes first, so an impossible reply never reaches the recorded
    // questions.
    if (!NPCAsked_Take(npc, pc, resume, index, firstReply)) {
        NetMsg_Refuse("ProcMsg_REPLY: no question of NPC row %d at %d with reply %d", npc, resume, index);
        return;
    }
    // The script continues at `resume`; the chosen index travels in `arg` and the first reply in
    // `arg2`.
    NPC_QueueAction(rec, MakeAction(pc, ACT_REPLY, resume, index, firstReply), true);
}

void ProcMsg_NPCMDR(const uint8_t* msg) {
    // Unlike the requests above, this one is dropped without a log line on a joiner or outside the
    // world.
    if (Net_IsJoiner() || !Net_LocalInWorld()) return;
    const int npc = Word(msg, 4), pc = Word(msg, 8);
    const int32_t resume = Word(msg, 12), key = Word(msg, 16);
    const NPCMsgKey* k = NPCMsgQ_FindKey(key);
    // A key that is found must agree on speaker, listener and resume address. The comparison comes
    // before the release, so a mismatched message leaves the key held for the right one.
    if (k && (k->speaker != npc || k->listener != pc || k->resume != resume)) {
        NetMsg_Refuse("ProcMsg_NPCMDR: key %d was not sent for NPC row %d, party row %d at %d", key, npc, pc, resume);
        return;
    }
    if (k && !NetMsg_CheckSenderOwnsRow(pc, "ProcMsg_NPCMDR")) return;
    // A key that wasn't found skips both checks above and is settled here: if nothing is released,
    // no action follows.
    if (!NPCMsgQ_ReleaseKey(key)) return;
    NPCDialogRec* rec = RecordOf(npc);
    // The key is already released at this point. An NPC that died while its line was running
    // therefore gets no action, but its key does not stay behind.
    if (!rec || !Monster[npc].inUse || Monster[npc].lifeState >= LIFE_DEAD) return;
    NPC_QueueAction(rec, MakeAction(pc, ACT_MSGRETURN, resume, 0, 0), true);
}

void ProcMsg_NPCBYE(const uint8_t* msg) {
    if (JoinerRefuses("ZORN4: *ERROR* Non-Controller Received BYE!")) return;
    int pc = -1;
    NPCDialogRec* rec = RequestRecord(msg, "ProcMsg_NPCBYE", &pc);
    // A farewell counts only while the NPC has this hero as a partner, and only once: `greetBlock`
    // stops a second one until ProcMsg_NPCADIOS clears it.
    if (!rec || !rec->partner[pc] || rec->greetBlock[pc]) return;
    rec->greetBlock[pc] = 1;
    NPC_QueueAction(rec, MakeAction(pc, ACT_EXIT, 0, 0, 0), true);
}

// --- From the script's machine to the PC's side ---------------------------------------------

void NetMsg_NPCMSG(int npc, const char* text, int speaker, int listener, int resume, int replies, int speech, int key,
                   int firstReply, int kind) {
    // Only the host, or a machine without a session, speaks for NPCs, so a call on a joiner does
    // nothing.
    if (Net_IsJoiner()) return;
    if (!text) text = "";
    size_t length = std::strlen(text);
    // A longer text is cut, not dropped: 1100 characters give a warning and the first 1023 are
    // sent.
    if (length > static_cast<size_t>(kNpcMsgTextMax)) {
        char warning[96];
        std::snprintf(warning, sizeof warning, "ZORN4: NPC MESSAGESIZE EXCEEDED (%dBytes)", static_cast<int>(length));
        NetMsg_Warn(warning);
        length = kNpcMsgTextMax;
    }
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcmsg, npc);
    for (int32_t v : {speaker, listener, resume, replies, speech, key, firstReply, kind}) w.i32(v);
    // Rows below `kPartySize` are heroes, not NPCs, and have no partner flags to send. Zeros take
    // their place so that the text starts at the same offset either way.
    const NPCDialogRec* rec = npc >= kPartySize ? RecordOf(npc) : nullptr;
    if (rec)
        w.bytes(rec->partner, sizeof rec->partner);
    else
        w.zeros(kNpcDialogPCs);
    w.bytes(text, length);
    // The text was written by length, so its terminator has to be added; the receiver reads it as
    // a C string.
    w.u8(0);
    // A line with listener -1 goes to the local player, as OwnerOf returns that for rows outside
    // the party.
    NetMsg_ToOwner(OwnerOf(listener), gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NPCMSG(const uint8_t* msg) {
    const int npc = Word(msg, 4);
    // Eight words fill offsets 8 to 39. The partner flags follow at 40 and the text at
    // `kMsgNpcMsgHead`, 48.
    ByteReader r(msg + 8, 32);
    const int32_t speaker = r.i32(), listener = r.i32(), resume = r.i32(), replies = r.i32(), speech = r.i32(),
                  key = r.i32(), firstReply = r.i32(), kind = r.i32();
    // The speaker may be any creature row, heroes included. A listener of -1 is valid and means no
    // single party row.
    if (!Monster_RowInTable(speaker) || (listener != -1 && !PartyRow(listener))) {
        NetMsg_Refuse("ProcMsg_NPCMSG: speaker %d or listener %d refused", speaker, listener);
        return;
    }
    // Only the NPC kinds end through the NPC system; any other would hold the queue forever.
    if (kind != NPCMSG_LINE && kind != NPCMSG_SYSTEM && kind != NPCMSG_NONAME && kind != NPCMSG_URGENT) {
        NetMsg_Refuse("ProcMsg_NPCMSG: kind %d refused", kind);
        return;
    }
    // Mirrors the sender, which writes zeros for hero rows. For an NPC, the whole partner array is
    // replaced by the host's, so this machine agrees on who is talking with it.
    if (npc >= kPartySize) {
        if (NPCDialogRec* rec = RecordOf(npc)) std::memcpy(rec->partner, msg + 40, sizeof rec->partner);
    }
    NPCMsgQ_Add(reinterpret_cast<const char*>(msg + kMsgNpcMsgHead), speaker, listener, resume, replies, speech, key,
                firstReply, kind);
}

void NetMsg_RLOCK(int npc, int row, int resume, int replies, int firstReply) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_rlock, npc);
    for (int32_t v : {row, resume, replies, firstReply}) w.i32(v);
    const int32_t size = NetMsg_Finish(w);
    // The lock is set here first, without waiting for the network. The same buffer is sent
    // afterwards, so the local handler must leave its contents alone.
    ProcMsg_RunLocal(Z4sys_rlock, gNetMsgBuffer);
    // Only the host needs to hear of it, since it queues the hero's talk actions; on the host the
    // local run was enough.
    if (Net_IsJoiner()) NetMsg_SendGuaranteed(NetMsg_HostPlayerId(), Z4sys_rlock, gNetMsgBuffer, size);
}

void ProcMsg_RLOCK(const uint8_t* msg) {
    const int npc = Word(msg, 4);
    const int row = NetMsg_PartyRow(Word(msg, 8), "ProcMsg_RLOCK");
    // The ownership check stops one player from locking another player's hero.
    if (row < 0 || !NetMsg_CheckSenderOwnsRow(row, "ProcMsg_RLOCK")) return;
    TalkChoiceState& link = gPCTalkChoice[row];
    link.active = 1;
    link.npc = static_cast<int16_t>(npc);
    // The names differ from the sender's: `resume` is kept as `replyRef`, `replies` as
    // `choiceCount` and `firstReply` as `replyKey`. The last is what later goes to
    // NPC_ClearPCTalkLink.
    link.replyRef = static_cast<int16_t>(Word(msg, 12));
    link.choiceCount = static_cast<int16_t>(Word(msg, 16));
    link.replyKey = static_cast<int16_t>(Word(msg, 20));
    // The choice from an earlier question must not carry over to this one.
    link.choice = 0;
    PC_ResetTalkState(row, 0, 1);
}

void NetMsg_NPCKILLMSGQ(int npc, int row) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npckillmsgq, npc);
    w.i32(row);
    // This machine's queue is cleared as well as the others', because any of them may hold lines
    // of this NPC.
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NPCKILLMSGQ(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    const int row = Word(msg, 8);
    // A row of -1 is let through next to the real party rows; other values are refused before they
    // reach the queue.
    if (row != -1 && !PartyRow(row)) {
        NetMsg_Refuse("ProcMsg_NPCKILLMSGQ: party row %d refused", row);
        return;
    }
    NPCMsgQ_RemoveByKey(Word(msg, 4), row);
}

void NetMsg_NPCADIOS(int npc, int row) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcadios, npc);
    w.i32(row);
    const int32_t size = NetMsg_Finish(w);
    ProcMsg_RunLocal(Z4sys_npcadios, gNetMsgBuffer);
    // Apart from this machine only the hero's owner is told, and only when that is somebody else.
    // The row is checked before it indexes the party table.
    if (gNetState.running && PartyRow(row) && gPCData[row].owner != gNetState.localPlayerId)
        NetMsg_SendGuaranteed(gPCData[row].owner, Z4sys_npcadios, gNetMsgBuffer, size);
}

void ProcMsg_NPCADIOS(const uint8_t* msg) {
    const int npc = Word(msg, 4);
    const int row = NetMsg_PartyRow(Word(msg, 8), "ProcMsg_NPCADIOS");
    if (row < 0) return;
    const TalkChoiceState& link = gPCTalkChoice[row];
    // This comes before the record test, so a hero's open question ends even when the NPC has no
    // record any more. A question from a different NPC is left alone.
    if (link.active && link.npc == npc) NPC_ClearPCTalkLink(npc, row, link.replyKey);
    NPCDialogRec* rec = RecordOf(npc);
    if (!rec) return;
    rec->pcTimer[row] = 0;
    // Clearing this lets the hero's next farewell be accepted by ProcMsg_NPCBYE.
    rec->greetBlock[row] = 0;
    rec->partner[row] = 0;
    // The NPC stops aiming at the hero it has parted from, but only if `hostileTo` is -1;
    // otherwise it keeps its target.
    if (rec->hostileTo == -1 && Monster[npc].targetRow == row) Monster[npc].targetRow = -1;
}

// The party row is the parameter and the NPC row the first body word, the reverse of the dialogue
// requests above.
void NetMsg_NPCTALKMODE(int row, int npc) { ToOwner(Z4sys_npctalkmode, row, row, {npc}); }

void ProcMsg_NPCTALKMODE(const uint8_t* msg) {
    const int row = NetMsg_PartyRow(Word(msg, 4), "ProcMsg_NPCTALKMODE");
    if (row < 0) return;
    // This is a warning only; the mode is still set for the row below.
    if (!OwnHero(row)) NetMsg_Warn("ZORN4: OOPS! NPCTALKMODE PC IS NOT OUR PC!!!");
    const int npc = Word(msg, 8);
    if (npc == -1 || !RecordOf(npc)) return;
    MsgLog_Reset();
    PC_SetHandMode(row, ACTMODE_TALKING, npc, 0);
    // The present lock state is passed on, so entering talk mode doesn't lose a question that is
    // already open. ProcMsg_RLOCK passes 1 in the same place.
    PC_ResetTalkState(row, 1, gPCTalkChoice[row].active);
}

void NetMsg_NPCKILLSPEECH(int row, int speaker) { ToOwner(Z4sys_npckillspeech, row, row, {speaker}); }

void ProcMsg_NPCKILLSPEECH(const uint8_t* msg) {
    const int row = NetMsg_PartyRow(Word(msg, 4), "ProcMsg_NPCKILLSPEECH");
    if (row < 0) return;
    if (!OwnHero(row)) NetMsg_Warn("KORVEX: NPCKILLSPEECH PC IS NOT OUR PC!");
    const int speaker = Word(msg, 8);
    for (int i = 0; i < gSpeechQueue.count; ++i) {
        const SpeechLine& l = gSpeechQueue.lines[i];
        // Lines by other speakers, lines with a negative entry and lines not playing now (-1) are
        // passed over. Only the sound is stopped; the queue keeps its lines.
        if (l.speaker != speaker || l.entry < 0 || Sound_IsPlaying(l.entry, l.instance) == -1) continue;
        Sound_Stop(l.entry, l.instance);
    }
}

// --- NPC state kept alike -------------------------------------------------------------------

void NetMsg_NPCFLAGS(int npc) {
    const NPCDialogRec* rec = RecordOf(npc);
    // Only a machine that broadcasts as host sends these, and only for a creature still in use, so
    // callers may call it freely on any machine.
    if (!rec || !Monster[npc].inUse || !NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcflags, npc);
    // The whole word is sent rather than the changed bit, so a receiver needs no earlier state and
    // a repeated message does no harm.
    w.u32(rec->bflags);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NPCFLAGS(const uint8_t* msg) {
    // The host is the source of these flags and never takes them from a message.
    if (!Net_LocalInWorld() || !Net_IsJoiner()) return;
    const int npc = Word(msg, 4);
    NPCDialogRec* rec = RecordOf(npc);
    // An NPC missing here is passed over without a refusal, as its creature may already have gone
    // on this machine.
    if (!rec || !Monster[npc].inUse) return;
    rec->bflags = static_cast<uint32_t>(Word(msg, 8));
}

void NetMsg_NPCCOUNTFLAG(int npc, int pcIndex, int counter) {
    const NPCDialogRec* rec = RecordOf(npc);
    // Both indexes are checked because the value is read from the record below. The caller has to
    // change the counter first, since the message carries what the record holds now.
    if (!rec || !PartyRow(pcIndex) || counter < 0 || counter >= kNpcCounters || !NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npccountflag, pcIndex);
    // Here the party row is the parameter and the NPC row comes first in the body, at offset 8.
    for (int32_t v : {npc, counter, rec->cflag[pcIndex][counter]}) w.i32(v);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NPCCOUNTFLAG(const uint8_t* msg) {
    if (!Net_LocalInWorld() || !Net_IsJoiner()) return;
    const int pc = Word(msg, 4), npc = Word(msg, 8), counter = Word(msg, 12);
    NPCDialogRec* rec = RecordOf(npc);
    // Both indexes come from the message and pick the place written to, so a bad one is refused
    // before the store.
    if (!rec || !PartyRow(pc) || counter < 0 || counter >= kNpcCounters) {
        NetMsg_Refuse("ProcMsg_NPCCOUNTFLAG: NPC row %d, party row %d, counter %d refused", npc, pc, counter);
        return;
    }
    rec->cflag[pc][counter] = Word(msg, 16);
}

void NetMsg_NPCREGS(int reg, int row) {
    if (!PartyRow(row) || reg < 0 || reg >= kNpcRegisters || !Net_HasPeers()) return;
    const PCRecord& pc = gPCData[row];
    // Our own hero's registers are already right in this record, so nothing is sent.
    if (pc.owner == gNetState.localPlayerId) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcregs, reg);
    w.i32(row);
    // A register has a byte and an integer half. Both go out as they stand in the record, so the
    // caller stores its change before calling.
    w.i32(pc.npcBytes[reg]);
    w.i32(pc.npcInts[reg]);
    NetMsg_SendGuaranteed(pc.owner, Z4sys_npcregs, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NPCREGS(const uint8_t* msg) {
    const int reg = Word(msg, 4);
    const int row = NetMsg_PartyRow(Word(msg, 8), "ProcMsg_NPCREGS");
    if (row < 0) return;
    // The register number indexes both arrays below, so it must lie from 0 to `kNpcRegisters` - 1.
    if (reg < 0 || reg >= kNpcRegisters) {
        NetMsg_Refuse("ProcMsg_NPCREGS: register %d refused", reg);
        return;
    }
    // The byte half travels as a full word and is cut back here; -1 arrives as -1.
    gPCData[row].npcBytes[reg] = static_cast<int8_t>(Word(msg, 12));
    gPCData[row].npcInts[reg] = Word(msg, 16);
}

// --- Requests of scripts to the PC's owner --------------------------------------------------

void NetMsg_QUESTLOG(int row, int questId) { ToOwner(Z4sys_questlog, row, row, {questId}); }

void ProcMsg_QUESTLOG(const uint8_t* msg) {
    if (LocalHeroRow(msg, "ProcMsg_QUESTLOG") < 0) return;
    const int quest = Word(msg, 8);
    // The popup loads both texts of the quest: a quest without them is refused here, not fatal there.
    if (quest < 1 || quest > kQuestLogEntries || QuestText_Find(10 * quest + 10000) < 0 ||
        QuestText_Find(10 * quest + 10002) < 0) {
        NetMsg_Refuse("ProcMsg_QUESTLOG: quest %d refused", quest);
        return;
    }
    gHud.questPopup = quest;
    gQuestPopupOf = -1;
}

void NetMsg_MAPTAG(int row, int marker, int value) { ToOwner(Z4sys_maptag, row, row, {marker, value}); }

void ProcMsg_MAPTAG(const uint8_t* msg) {
    // Only the machine that owns the hero marks its map; elsewhere the message is refused.
    if (LocalHeroRow(msg, "ProcMsg_MAPTAG") < 0) return;
    GameMap_RevealMarker(Word(msg, 8), Word(msg, 12));
}

void NetMsg_HERALDRY(int row, int value) { ToOwner(Z4sys_heraldry, row, row, {value}); }

void ProcMsg_HERALDRY(const uint8_t* msg) {
    if (LocalHeroRow(msg, "ProcMsg_HERALDRY") < 0) return;
    gHud.traitChoiceOpen = Word(msg, 8);
    // A selection left from an earlier choice is dropped whenever the request arrives.
    gHud.traitSelected = -1;
}

void NetMsg_PCQFLAG(int row, int flag, int value) {
    // Nothing is sent for a hero owned here. The flag number is not checked on this side; the
    // receiver refuses one out of range.
    if (!PartyRow(row) || !Net_HasPeers() || gPCData[row].owner == gNetState.localPlayerId) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcqflag, row);
    w.i32(flag);
    w.i32(value);
    NetMsg_SendGuaranteed(gPCData[row].owner, Z4sys_pcqflag, gNetMsgBuffer, NetMsg_Finish(w));
}

void NetMsg_PCQFLAGTo(int32_t playerId, int row, int flag) {
    // The flag is checked here, unlike in NetMsg_PCQFLAG, because it indexes the hero's record for
    // the value to send.
    if (!PartyRow(row) || flag < 0 || flag >= kQuestFlags || !Net_HasPeers() || playerId == gNetState.localPlayerId)
        return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcqflag, row);
    w.i32(flag);
    w.i32(gPCData[row].questFlags[flag]);
    NetMsg_SendGuaranteed(playerId, Z4sys_pcqflag, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PCQFLAG(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    const int row = NetMsg_PartyRow(Word(msg, 4), "ProcMsg_PCQFLAG");
    if (row < 0) return;
    // Only the hero's owner and the host speak for a hero.
    const int32_t sender = ProcMsg_Sender();
    // The sender matters only for a message that came over the network. A local run passes, as do
    // the host and the hero's owner; a third player is refused.
    if (ProcMsg_IsReceived() && sender != gPCData[row].owner && sender != NetMsg_HostPlayerId()) {
        NetMsg_Refuse("ProcMsg_PCQFLAG: party row %d is not the sender's", row);
        return;
    }
    const int flag = Word(msg, 8);
    if (flag < 0 || flag >= kQuestFlags) {
        NetMsg_Refuse("ProcMsg_PCQFLAG: quest flag %d refused", flag);
        return;
    }
    // One byte is kept, so values from 0 to 255 arrive unchanged.
    gPCData[row].questFlags[flag] = static_cast<uint8_t>(Word(msg, 12));
}

void NetMsg_TEXTMSG(int32_t playerId, int text, int extra) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_textmsg, text);
    w.i32(extra);
    const int32_t size = NetMsg_Finish(w);
    // Player 0 means everyone, so the text is shown here and then also sent on. For our own id it
    // is only shown here, and for another player only sent.
    if (playerId == 0 || playerId == gNetState.localPlayerId) ProcMsg_RunLocal(Z4sys_textmsg, gNetMsgBuffer);
    if (playerId == gNetState.localPlayerId || !Net_HasPeers()) return;
    NetMsg_SendGuaranteed(playerId, Z4sys_textmsg, gNetMsgBuffer, size);
}

void ProcMsg_TEXTMSG(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    // Nothing is opened here. The text number and the request are stored for the screen code to
    // pick up, and a second message before that replaces the first.
    gStayTextBoxText = Word(msg, 4);
    gStayTextBoxRequest = kTextBoxScreen;
}

void ProcMsg_PCTALK(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    const int row = NetMsg_PartyRow(Word(msg, 4), "ProcMsg_PCTALK");
    if (row < 0) return;
    const int id = Word(msg, 8);
    // The line is looked up for this particular hero, so an id that another hero knows may still
    // be refused.
    if (PCTalk_Find(row, id) < 0) {
        NetMsg_Refuse("ProcMsg_PCTALK: line %d of party row %d refused", id, row);
        return;
    }
    const char* text = reinterpret_cast<const char*>(msg + kPCTalkTextOffset);
    // The first four bytes of the text are tested as one word. If all are zero there is no text,
    // and the line is spoken by its id alone.
    if (Word(msg, kPCTalkTextOffset) != 0)
        PCTalk_SayWith(row, id, text);
    else
        PCTalk_Say(row, id);
}
