// The dispatcher and its handler table, and the refusal and warning lines of the handlers.
#include "net/msg_dispatch.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <utility>

#include "characters/pc_record.h"
#include "net/block_messages.h"
#include "net/anim_pack_messages.h"
#include "net/character_messages.h"
#include "net/chat_messages.h"
#include "net/combat_messages.h"
#include "net/creature_messages.h"
#include "net/creature_stream_messages.h"
#include "net/effect_messages.h"
#include "net/fight_messages.h"
#include "net/inventory_messages.h"
#include "net/item_messages.h"
#include "net/hero_action_messages.h"
#include "net/item_use_messages.h"
#include "net/loot_messages.h"
#include "net/moonbridge_messages.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/npc_trade_messages.h"
#include "net/npc_messages.h"
#include "net/net_save_roster.h"
#include "net/object_stream_messages.h"
#include "net/object_use_messages.h"
#include "net/order_messages.h"
#include "net/party_messages.h"
#include "net/pc_action_state_messages.h"
#include "net/pc_full_messages.h"
#include "net/player_table_messages.h"
#include "net/review_messages.h"
#include "net/revive_request.h"
#include "net/script_messages.h"
#include "net/spoke_change_messages.h"
#include "net/steal_firegun_messages.h"
#include "net/terrain_block_messages.h"
#include "net/torch_light_messages.h"
#include "net/trap_messages.h"
#include "net/world_entry_messages.h"
#include "net/world_sync_messages.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

namespace {

// The handlers of this layer; the message families built later add theirs here.
struct HandlerEntry {
    // Index of the handler's slot in HandlerTable. It must lie between 1 and kNetMsgTypeCount - 1:
    // type 0 is not dispatched, and a larger one would fall outside the array.
    int32_t type;
    ProcMsgHandler fn;
};
// The order of the entries has no effect on lookup, because each is copied to the slot of its
// type; if a type were listed twice, the later entry would win. Two types may share a handler, as
// Z4sys_inspectack and Z4sys_smashack do with ProcMsg_INSPECTACK.
constexpr HandlerEntry kHandlers[] = {
    {Z4sys_id, ProcMsg_ID},
    {Z4sys_ploc, ProcMsg_PLOC},
    {Z4sys_addpc, ProcMsg_ADDPC},
    {Z4sys_ppc, ProcMsg_PPC},
    {Z4sys_pall, ProcMsg_PALL},
    {Z4sys_delpc, ProcMsg_DELPC},
    {Z4sys_pentry, ProcMsg_PENTRY},
    {Z4sys_pexit, ProcMsg_PCEXIT},
    {Z4sys_addparty, ProcMsg_ADDPARTY},
    {Z4sys_delparty, ProcMsg_DELPARTY},
    {Z4sys_srqparty, ProcMsg_SRQPARTY},
    {Z4sys_startgame, ProcMsg_STARTGAME},
    {Z4sys_player_ready, ProcMsg_PLAYER_READY},
    {Z4sys_all_players_r, ProcMsg_ALL_PLAYERS_R},
    {Z4sys_netchat, ProcMsg_NETCHAT},
    {Z4sys_multiops, ProcMsg_MULTIOPS},
    {Z4sys_mdpack, ProcMsg_MONSTERSTREAM},
    {Z4sys_pcpack, ProcMsg_PCPACK},
    {Z4sys_pcaop, ProcMsg_PCAOP},
    {Z4sys_pushpack, ProcMsg_PUSHPACK},
    {Z4sys_animpack, ProcMsg_ANIMPACK},
    {Z4sys_objstream, ProcMsg_OBJSTREAM},
    {Z4sys_segload, ProcMsg_SEGLOAD},
    {Z4sys_saveinfo, ProcMsg_SAVEINFO},
    {Z4sys_reqpc, ProcMsg_REQUESTPC},
    {Z4sys_mploadpos, ProcMsg_MPLOADPOS},
    {Z4sys_mploadposack, ProcMsg_MPLOADPOSACK},
    {Z4sys_pcfull, ProcMsg_PCFULL},
    {Z4sys_pcfullack, ProcMsg_PCFULLACK},
    {Z4sys_srqinit, ProcMsg_SRQINIT},
    {Z4sys_srqdone, ProcMsg_SRQDONE},
    {Z4sys_gterpack, ProcMsg_GTERPACK},
    {Z4sys_gmonpack, ProcMsg_GMONPACK},
    {Z4sys_gentpack, ProcMsg_GENTPACK},
    {Z4sys_switchpack, ProcMsg_SWITCHPACK},
    {Z4sys_terrmapblock, ProcMsg_TERRMAPBLOCK},
    {Z4sys_terrmapbdone, ProcMsg_TERRMAPBDONE},
    {Z4sys_tmbmonpack, ProcMsg_TMBMONPACK},
    {Z4sys_tmbobjpack, ProcMsg_TMBOBJPACK},
    {Z4sys_srqterrmap, ProcMsg_SRQTERRMAP},
    {Z4sys_tmbparty, ProcMsg_TMBPARTY},
    {Z4sys_tmbend, ProcMsg_TMBEND},
    {Z4sys_tmblock, ProcMsg_TMBLOCK},
    {Z4sys_tmback, ProcMsg_TMBACK},
    {Z4sys_monclear, ProcMsg_MONCLEAR},
    {Z4sys_newmons, ProcMsg_NEWMONS},
    {Z4sys_mslattach, ProcMsg_MSLATTACH},
    {Z4sys_mslmove, ProcMsg_MSLMOVE},
    {Z4sys_newattach, ProcMsg_NEWATTACH},
    {Z4sys_monxlate, ProcMsg_MONXLATE},
    {Z4sys_movent, ProcMsg_MOVENT},
    {Z4sys_sfx, ProcMsg_SFX},
    {Z4sys_fight, ProcMsg_FIGHT},
    {Z4sys_fightack, ProcMsg_FIGHTACK},
    {Z4sys_powerattack, ProcMsg_POWERATTACK},
    {Z4sys_awardexp, ProcMsg_AWARDEXP},
    {Z4sys_hitmsg, ProcMsg_HITMSG},
    {Z4sys_target, ProcMsg_TARGET},
    {Z4sys_hitsw, ProcMsg_HITSW},
    {Z4sys_hitswack, ProcMsg_HITSWACK},
    {Z4sys_inspect, ProcMsg_INSPECT},
    {Z4sys_inspectack, ProcMsg_INSPECTACK},
    {Z4sys_smash, ProcMsg_SMASH},
    {Z4sys_smashack, ProcMsg_INSPECTACK},
    {Z4sys_reqitem, ProcMsg_REQITEM},
    {Z4sys_reqitemack, ProcMsg_REQITEMACK},
    {Z4sys_reqloot, ProcMsg_REQLOOT},
    {Z4sys_reqlootack, ProcMsg_REQLOOTACK},
    {Z4sys_lootstatus, ProcMsg_LOOTSTATUS},
    {Z4sys_useitem, ProcMsg_USEITEM},
    {Z4sys_useack, ProcMsg_USEACK},
    {Z4sys_spell, ProcMsg_SPELL},
    {Z4sys_spellack, ProcMsg_SPELLACK},
    {Z4sys_efx, ProcMsg_EFX},
    {Z4sys_objtwid, ProcMsg_OBJTWID},
    {Z4sys_monfade, ProcMsg_MONFADE},
    {Z4sys_monvanrem, ProcMsg_MONVANREM},
    {Z4sys_newmissile, ProcMsg_NEWMISSILE},
    {Z4sys_boneemitstart, ProcMsg_BONEEMITSTART},
    {Z4sys_boneemitend, ProcMsg_BONEEMITEND},
    {Z4sys_mononfire, ProcMsg_MONONFIRE},
    {Z4sys_swtrailstart, ProcMsg_SWTRAILSTART},
    {Z4sys_swtrailend, ProcMsg_SWTRAILEND},
    {Z4sys_firesword, ProcMsg_FIRESWORD},
    {Z4sys_rideobj, ProcMsg_RIDEOBJ},
    {Z4sys_monequip, ProcMsg_MONEQUIP},
    {Z4sys_gamestatus, ProcMsg_GAMESTATUS},
    {Z4sys_mbteleport, ProcMsg_MBTELEPORT},
    {Z4sys_mononice, ProcMsg_MONONICE},
    {Z4sys_mongobjflags, ProcMsg_MONGOBJFLAGS},
    {Z4sys_monremake, ProcMsg_MONREMAKE},
    {Z4sys_vulnerable, ProcMsg_VULNERABLE},
    {Z4sys_giveitpc, ProcMsg_GIVEITPC},
    {Z4sys_pcstat, ProcMsg_PCSTAT},
    {Z4sys_pcattr, ProcMsg_PCATTR},
    {Z4sys_relicboon, ProcMsg_RELICBOON},
    {Z4sys_block, ProcMsg_BLOCK},
    {Z4sys_blockack, ProcMsg_BLOCKACK},
    {Z4sys_blockend, ProcMsg_BLOCKEND},
    {Z4sys_steal, ProcMsg_STEAL},
    {Z4sys_stealack, ProcMsg_STEALACK},
    {Z4sys_firegun, ProcMsg_FIREGUN},
    {Z4sys_firegunack, ProcMsg_FIREGUNACK},
    {Z4sys_giveitem, ProcMsg_GIVEITEM},
    {Z4sys_giveack, ProcMsg_GIVEACK},
    {Z4sys_pcorders, ProcMsg_PCORDERS},
    {Z4sys_mount, ProcMsg_MOUNT},
    {Z4sys_mountack, ProcMsg_MOUNTACK},
    {Z4sys_domount, ProcMsg_DOMOUNT},
    {Z4sys_camp, ProcMsg_CAMP},
    {Z4sys_camplock, ProcMsg_CAMPLOCK},
    {Z4sys_setpcmode, ProcMsg_SETPCMODE},
    {Z4sys_affli, ProcMsg_AFFLI},
    {Z4sys_statmsg, ProcMsg_STATMSG},
    {Z4sys_falldam, ProcMsg_FALLDAM},
    {Z4sys_blastpc, ProcMsg_BLASTPC},
    {Z4sys_revivepc, ProcMsg_REVIVEPC},
    {Z4sys_reviveack, ProcMsg_REVIVEACK},
    {Z4sys_fountain, ProcMsg_FOUNTAIN},
    {Z4sys_fountainack, ProcMsg_FOUNTAINACK},
    {Z4sys_disarmtrap, ProcMsg_DISARMTRAP},
    {Z4sys_disarmtrapack, ProcMsg_DISARMTRAPACK},
    {Z4sys_moonbr, ProcMsg_MOONBR},
    {Z4sys_moonbrack, ProcMsg_MOONBRACK},
    {Z4sys_moonbrlock, ProcMsg_MOONBRLOCK},
    {Z4sys_npcbuysell, ProcMsg_NPCBUYSELL},
    {Z4sys_npcbuyack, ProcMsg_NPCBUYACK},
    {Z4sys_npcbuytrain, ProcMsg_NPCBUYTRAIN},
    {Z4sys_npcbuytrainac, ProcMsg_NPCBUYTRAINAC},
    {Z4sys_npctrade, ProcMsg_NPCTRADE},
    {Z4sys_npctrain, ProcMsg_NPCTRAIN},
    {Z4sys_npcinv, ProcMsg_NPCINV},
    {Z4sys_loadnpcinv, ProcMsg_LOADNPCINV},
    {Z4sys_npclexiop, ProcMsg_NPCLEXIOP},
    {Z4sys_pcclass, ProcMsg_PCCLASS},
    {Z4sys_npcinittalk, ProcMsg_NPCINITTALK},
    {Z4sys_npctalk, ProcMsg_NPCTALK},
    {Z4sys_reply, ProcMsg_REPLY},
    {Z4sys_npcmdr, ProcMsg_NPCMDR},
    {Z4sys_npcdonetalk, ProcMsg_NPCDONETALK},
    {Z4sys_npcdonetrade, ProcMsg_NPCDONETRADE},
    {Z4sys_npcbye, ProcMsg_NPCBYE},
    {Z4sys_npcmsg, ProcMsg_NPCMSG},
    {Z4sys_rlock, ProcMsg_RLOCK},
    {Z4sys_npckillmsgq, ProcMsg_NPCKILLMSGQ},
    {Z4sys_npcadios, ProcMsg_NPCADIOS},
    {Z4sys_npctalkmode, ProcMsg_NPCTALKMODE},
    {Z4sys_npckillspeech, ProcMsg_NPCKILLSPEECH},
    {Z4sys_npcflags, ProcMsg_NPCFLAGS},
    {Z4sys_npccountflag, ProcMsg_NPCCOUNTFLAG},
    {Z4sys_npcregs, ProcMsg_NPCREGS},
    {Z4sys_questlog, ProcMsg_QUESTLOG},
    {Z4sys_maptag, ProcMsg_MAPTAG},
    {Z4sys_heraldry, ProcMsg_HERALDRY},
    {Z4sys_pcqflag, ProcMsg_PCQFLAG},
    {Z4sys_textmsg, ProcMsg_TEXTMSG},
    {Z4sys_pctalk, ProcMsg_PCTALK},
    {Z4sys_review, ProcMsg_REVIEW},
    {Z4sys_chatmsg, ProcMsg_CHATMSG},
    // hero updates, inventory, gold and world items
    {Z4sys_dropitem, ProcMsg_DROPITEM},
    {Z4sys_pman, ProcMsg_PMAN},
    {Z4sys_pcitem, ProcMsg_PCITEM},
    {Z4sys_delterro, ProcMsg_DELTERRO},
    {Z4sys_newitem, ProcMsg_NEWITEM},
    {Z4sys_detachitem, ProcMsg_DETACHITEM},
    {Z4sys_zeroinvitem, ProcMsg_ZEROINVITEM},
    {Z4sys_pcupdate, ProcMsg_PCUPDATE},
    {Z4sys_deloext, ProcMsg_DELOEXT},
    {Z4sys_pcgold, ProcMsg_PCGOLD},
    {Z4sys_i2item, ProcMsg_I2ITEM},
    {Z4sys_swapweap, ProcMsg_SWAPWEAP},
    {Z4sys_newprop, ProcMsg_NEWPROP},
    {Z4sys_monswapweap, ProcMsg_MONSWAPWEAP},
    {Z4sys_deprune, ProcMsg_DEPRUNE},
    {Z4sys_itemup, ProcMsg_ITEMUP},
    {Z4sys_pcmoney, ProcMsg_PCMONEY},
    {Z4sys_torchlight, ProcMsg_TORCHLIGHT},
};

// Spreads the entry list into an array indexed by type, so finding a handler is one array read
// instead of a search through the list.
struct HandlerTable {
    // Types without an entry keep a null slot, which the dispatcher and the local runner test
    // before they call.
    ProcMsgHandler fn[kNetMsgTypeCount] = {};
    constexpr HandlerTable() {
        for (const HandlerEntry& e : kHandlers) fn[e.type] = e.fn;
    }
};
// Not const, since ProcMsg_SetHandlerForTest swaps slots at run time. The constexpr constructor
// lets it be filled before other static objects run their constructors.
HandlerTable sTable;

// The message being handled.
int32_t sSender = 0;
// 0 means that no handler is running, which is why type 0 can't be dispatched; ProcMsg_Sender
// relies on this.
int32_t sType = 0;
// Tells a message from the dispatcher from one run locally; it decides whether repeated reports
// are held back and whether a refusal names its sender.
bool sReceived = false;

// Counts each refusal, including those whose log line is held back, and is not cleared by
// NetMsg_ResetReports.
int sRefusals = 0;
using ReportKey = std::pair<int32_t, int32_t>;  // (sender, type)
// Warnings and refusals keep separate sets, so a warning shown for a sender and type does not use
// up the log line of a later refusal for the same pair.
std::set<ReportKey> sWarned;
std::set<ReportKey> sRefused;

// Makes a message the current one for the length of its handler. Calls can nest, because a handler
// may send a message whose local half runs at once, so the outer values are kept on the stack and
// put back afterwards. For example, a received request that runs a local message sees sReceived go
// from true to false and back to true.
void Run(ProcMsgHandler fn, int32_t sender, int32_t type, bool received, const uint8_t* msg) {
    const int32_t prevSender = sSender, prevType = sType;
    const bool prevReceived = sReceived;
    // These are set before the call because the handler, and the checks and reports it uses, read
    // them through ProcMsg_Sender and its companions.
    sSender = sender;
    sType = type;
    sReceived = received;
    fn(msg);
    // Without this step, the rest of an outer handler would see the inner message's sender and
    // type, and its refusals would be logged under the wrong pair. After the outermost call the
    // values return to 0, 0 and false.
    sSender = prevSender;
    sType = prevType;
    sReceived = prevReceived;
}

// True the first time a received message of this sender and type reports into `reported`;
// always true for a message this machine built.
bool FirstReport(std::set<ReportKey>& reported) {
    // Local messages are not entered in the set, so they can't hide a later report about a
    // received message of the same type.
    if (!sReceived) return true;
    // insert returns true in `second` only when the pair is new. Three refusals of one type from
    // one sender thus give one log line, while another type from that sender still gets its own.
    return reported.insert({sSender, sType}).second;
}

}  // namespace

void ProcMsg_Dispatch(int32_t sender, int32_t type, const uint8_t* msg) {
    // Done before the type check, so a message from the host counts as a sign of life even when
    // its type is dropped below.
    if (NetMsg_IsHostSender(sender)) gNetState.hostSilence = 0;
    // The upper bound is exclusive because the table has kNetMsgTypeCount slots, numbered from 0.
    // A message dropped here or for want of a handler is neither counted as a refusal nor logged.
    if (type < 1 || type >= kNetMsgTypeCount || !msg) return;
    ProcMsgHandler fn = sTable.fn[type];
    if (fn) Run(fn, sender, type, true, msg);
}

void ProcMsg_RunLocal(int32_t type, const uint8_t* msg) {
    if (type < 1 || type >= kNetMsgTypeCount || !msg) return;
    ProcMsgHandler fn = sTable.fn[type];
    // Passing false for `received` makes each report of this run appear, without a sender in the
    // log line. The local player id stands as the sender, so ownership checks that ask
    // ProcMsg_Sender see this machine's player.
    if (fn) Run(fn, gNetState.localPlayerId, type, false, msg);
}

// Type 0 is allowed here although it is never dispatched; its slot is null unless
// ProcMsg_SetHandlerForTest has filled it, so the answer is normally false.
bool ProcMsg_HasHandler(int32_t type) { return type >= 0 && type < kNetMsgTypeCount && sTable.fn[type] != nullptr; }

// The new handler stays until another call replaces it, so the caller keeps the returned pointer
// to restore it. A null `fn` empties the slot, and a null result can also mean that the slot was
// empty before.
ProcMsgHandler ProcMsg_SetHandlerForTest(int32_t type, ProcMsgHandler fn) {
    if (type < 0 || type >= kNetMsgTypeCount) return nullptr;
    ProcMsgHandler prev = sTable.fn[type];
    sTable.fn[type] = fn;
    return prev;
}

// The type is tested rather than the sender, because a running handler has a type of at least 1. A
// handler called directly from inside another one, without Run, still gets the outer message's
// sender.
int32_t ProcMsg_Sender() { return sType != 0 ? sSender : gNetState.localPlayerId; }
bool ProcMsg_IsReceived() { return sReceived; }
int32_t ProcMsg_CurrentType() { return sType; }

void NetMsg_Warn(const char* text) {
    // The text is not part of the key: once a received message of some sender and type has warned,
    // a different text for the same pair is not shown until the reports are reset.
    if (FirstReport(sWarned)) ShowStatusMessage(text, 0);
}

// Lets each sender and type report once more. The refusal count is left running.
void NetMsg_ResetReports() {
    sWarned.clear();
    sRefused.clear();
}

void NetMsg_Refuse(const char* format, ...) {
    // Counted ahead of the filter, so the total grows even when nothing is logged.
    ++sRefusals;
    // Leaving before the formatting keeps a flood of bad messages down to one set lookup each.
    if (!FirstReport(sRefused)) return;
    char line[256];
    va_list args;
    va_start(args, format);
    // Cuts the text to 255 characters and a closing NUL, so a long message is shortened and can't
    // overrun `line`.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished text is passed as an argument to "%s" and not as the format, so a percent sign
    // in it is not read a second time.
    if (sReceived)
        DebugLog("%s (from 0x%x)", line, static_cast<uint32_t>(sSender));
    else
        DebugLog("%s", line);
}

// Returns the row itself or -1, so callers need only test for a negative result. Row kPartySize is
// the first one refused at the upper end; `what` names the calling handler in the log line.
int NetMsg_PartyRow(int32_t row, const char* what) {
    if (row >= 0 && row < kPartySize) return row;
    NetMsg_Refuse("%s: party row %d refused", what, row);
    return -1;
}

// Covers refusals of received and local messages alike, so a caller can compare the value before
// and after a call to learn whether something was refused.
int NetMsg_RefusalCount() { return sRefusals; }
