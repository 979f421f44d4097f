// The NPC trade and training messages: senders and handlers.
#include "net/npc_trade_messages.h"

#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "creatures/spell_choice.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_lexicon.h"
#include "shell/byte_io.h"
#include "shell/level_services.h"

namespace {

// Carries store trades, training purchases, store contents, keyword masks and class bytes between
// the host and the players' machines. A sender builds its message in the shared gNetMsgBuffer, and
// the matching ProcMsg_ function reads the fields back in the same order, checking rows and slots
// before it changes game state. A store request raises gPCBusy for the PC, the host runs the trade
// and answers, and the answer lowers the flag. Handlers that send messages themselves finish
// reading first, because the send buffer is shared.
constexpr int kClassBytes = 5;

// Null covers a row outside the table, a row not in use and a creature without an NPC record, so
// callers need a single test. The range test comes first because Monster[npc] is indexed right
// after it.
NPCDialogRec* NpcRecord(int npc) {
    if (!Monster_RowInTable(npc) || !Monster[npc].inUse) return nullptr;
    return Monster[npc].npc;
}

// The NPC row of a received message when it holds an NPC record, else -1 (refused).
int CheckNpc(int32_t npc, const char* what) {
    if (NpcRecord(npc)) return npc;
    NetMsg_Refuse("%s: NPC row %d refused", what, npc);
    return -1;
}

// Outside a running session each hero counts as our own; inside one the owner id decides. The row
// is used as an index without a test, so callers rule out a negative pc first.
bool OwnHero(int pc) { return !gNetState.running || gPCData[pc].owner == gNetState.localPlayerId; }

// Both request handlers call this before they read anything, so a request reaching a machine
// without world authority ends in a logged refusal and changes nothing.
bool HostOnly(const char* what) {
    if (Net_HasWorldAuthority()) return true;
    NetMsg_Refuse("%s: only the host handles it", what);
    return false;
}

// Store places may hold ids of either sign, up to kMaxItemId in size. The buy/sell handler is
// stricter and takes inventory ids from 0 upward.
bool ItemIdInRange(int id) { return id >= -kMaxItemId && id <= kMaxItemId; }

// To the PC's owner when that is another player of a session of at least 2.
void SendToOtherOwner(int pc, int32_t type, const ByteWriter& w) {
    if (!gNetState.running || !Net_HasPeers()) return;
    const int32_t owner = gPCData[pc].owner;
    if (owner == gNetState.localPlayerId) return;
    // The bytes sent are those of gNetMsgBuffer, so w has to be the writer that NetMsg_Begin last
    // set up.
    NetMsg_SendGuaranteed(owner, type, gNetMsgBuffer, NetMsg_Finish(w));
}

// The merchant page and the training window share this 12-byte layout: type, PC row and NPC row, 4
// bytes each. Only the type tells them apart.
void NpcWindow(int32_t type, int pc, int npc) {
    if (pc < 0 || pc >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, type, pc);
    w.i32(npc);
    NetMsg_ToOwner(gPCData[pc].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

// The owner's side of the merchant page or the training window: hand mode `mode` with the NPC.
void OpenNpcWindow(const uint8_t* msg, const char* what, const char* notOurs, const char* word, int mode) {
    // Reading starts at byte 4, just past the type, so the first value is the header's parameter,
    // here the PC row.
    ByteReader r(msg + 4, kMsgNpcTradeSize - 4);
    const int pc = NetMsg_PartyRow(r.i32(), what);
    const int32_t npc = r.i32();
    if (pc < 0) return;
    // A foreign owner here and a different action subject below are logged without stopping. What
    // keeps the window shut is a bad PC row or a row with no NPC record.
    if (!OwnHero(pc)) NetMsg_Warn(notOurs);
    if (npc == -1 || !NpcRecord(npc)) return;
    if (gPCActionSubject[pc] != npc) {
        char line[96];
        std::snprintf(line, sizeof line, "NPCI:%d %s != gPCReadyData:%d", npc, word, gPCActionSubject[pc]);
        NetMsg_Warn(line);
    }
    PC_SetHandMode(pc, mode, npc, 0);
}

// The meaning of result follows the action: the count left after a sale, 1 or 0 for whether the
// item is now known, the condition after a repair, and 0 for a purchase.
void SendBuyAck(int pc, int slot, int result, int action) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcbuyack, pc);
    w.i32(slot);
    w.i32(result);
    w.i32(action);
    NetMsg_ToOwner(gPCData[pc].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

}  // namespace

// --- Store requests -------------------------------------------------------------------------

void NetMsg_NPCBUYSELL(int pc, int npc, int action, int slot, int value) {
    if (pc < 0 || pc >= kPartySize) return;
    // The flag goes up before the send. Were the request answered inside NetMsg_Request, raising
    // it afterwards would leave the PC busy with no answer to come.
    gPCBusy[pc] = 1;
    ItemInstance inst{};
    // To sell, identify or repair, the item itself travels along and the host works on that copy.
    // A purchase sends a zeroed item instead, which keeps the size fixed: 72 bytes less the type
    // and five integers leaves 48 for the item.
    if (action != NPCSTORE_BUY && slot >= 0 && slot < kInventorySlots) inst = gPCData[pc].inventory[slot];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcbuysell, pc);
    w.i32(npc);
    w.i32(action);
    w.i32(slot);
    w.i32(value);
    w.bytes(&inst, sizeof inst);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NPCBUYSELL(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_NPCBUYSELL";
    if (!HostOnly(kWhat)) return;
    // Every field is read before the trade's own messages reuse the send buffer.
    ByteReader r(msg + 4, kMsgNpcBuySellSize - 4);
    const int pc = NetMsg_PartyRow(r.i32(), kWhat);
    const int32_t npc = r.i32(), action = r.i32(), slot = r.i32(), value = r.i32();
    ItemInstance sent{};
    r.bytes(&sent, sizeof sent);
    if (pc < 0 || !NetMsg_CheckSenderOwnsRow(pc, kWhat) || CheckNpc(npc, kWhat) < 0) return;
    const NPCDialogRec* rec = Monster[npc].npc;
    // A purchase counts slot in store places, the other actions in inventory slots, so the upper
    // limit depends on the action. With a storeCount of 12, a purchase may name slots 0 to 11. An
    // unknown action gets the inventory limit here and is refused by the next test.
    const int places = action == NPCSTORE_BUY ? rec->storeCount : kInventorySlots;
    if (action < NPCSTORE_BUY || action > NPCSTORE_REPAIR || slot < 0 || slot >= places || value < 0) {
        NetMsg_Refuse("%s: action %d slot %d value %d refused", kWhat, action, slot, value);
        return;
    }
    ItemInstance& inv = gPCData[pc].inventory[slot];
    if (action != NPCSTORE_BUY) {
        // Id 0, an empty slot, passes; the result then stays 0 unless the interaction fills the
        // slot.
        if (sent.itemId < 0 || sent.itemId > kMaxItemId) {
            NetMsg_Refuse("%s: item %d refused", kWhat, sent.itemId);
            return;
        }
        // The interaction below then sees the item as the asking machine holds it, with its count,
        // flags and condition.
        inv = sent;
    }
    NotifyNPCInteraction(pc, npc, action, slot, value);
    int result = 0;
    // Read after the interaction, through the reference to the slot, so the result is what the
    // trade left behind. If a sale takes a stack from 5 to 3, the answer carries 3; if it empties
    // the slot, the answer carries 0.
    if (action != NPCSTORE_BUY && inv.itemId != 0) {
        if (action == NPCSTORE_SELL) result = inv.count;
        if (action == NPCSTORE_IDENTIFY) result = (inv.flags & INST_KNOWN) ? 1 : 0;
        if (action == NPCSTORE_REPAIR) result = inv.condition;
    }
    SendBuyAck(pc, slot, result, action);
}

void ProcMsg_NPCBUYACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgNpcBuyAckSize - 4);
    const int pc = NetMsg_PartyRow(r.i32(), "ProcMsg_NPCBUYACK");
    const int32_t slot = r.i32(), value = r.i32(), action = r.i32();
    if (pc < 0) return;
    if (slot < 0 || slot >= kInventorySlots) {
        NetMsg_Refuse("ProcMsg_NPCBUYACK: slot %d refused", slot);
        return;
    }
    PCRecord& p = gPCData[pc];
    ItemInstance& inst = p.inventory[slot];
    // The answer holds the new state, not a difference: a sale answer of 3 sets the count to 3. An
    // identify answer of 0 changes nothing, and an empty slot is left alone.
    if (inst.itemId != 0) {
        if (action == NPCSTORE_SELL) inst.count = value;
        if (action == NPCSTORE_REPAIR) inst.condition = value;
        if (action == NPCSTORE_IDENTIFY && value) {
            inst.flags |= INST_KNOWN;
            PCInv_IdentifyItem(&p, inst.itemId);
        }
    }
    // The PC row doubles as its creature row. With that row out of use the recalculation is
    // skipped, but the busy flag is still lowered.
    if (Monster[pc].inUse) PC_RecalcEquipment(pc, 1);
    gPCBusy[pc] = 0;
}

// --- Training --------------------------------------------------------------------------------

void ProcMsg_NPCBUYTRAIN(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_NPCBUYTRAIN";
    if (!HostOnly(kWhat)) return;
    ByteReader r(msg + 4, kMsgNpcBuyTrainSize - 4);
    const int pc = NetMsg_PartyRow(r.i32(), kWhat);
    const int32_t npc = r.i32(), code = r.i32();  // the price after them is the asker's offer
    if (pc < 0 || !NetMsg_CheckSenderOwnsRow(pc, kWhat) || CheckNpc(npc, kWhat) < 0) return;
    // The NPC sells only what its training operations offer, at its own price.
    const int price = NPC_TrainingPrice(npc, code);
    // A negative price means the NPC does not offer the service; a price of 0 passes.
    if (price < 0) {
        NetMsg_Refuse("%s: NPC row %d does not train service %d", kWhat, npc, code);
        return;
    }
    // The event runs before the answer is begun, since any message it sent would overwrite a
    // half-built one in gNetMsgBuffer.
    NotifyNPCEvent(pc, npc, code, price);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcbuytrainac, pc);
    NetMsg_ToOwner(gPCData[pc].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

// The answer holds nothing but the PC row: it ends the wait and reports no outcome.
void ProcMsg_NPCBUYTRAINAC(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgNpcBuyTrainAckSize - 4);
    const int pc = NetMsg_PartyRow(r.i32(), "ProcMsg_NPCBUYTRAINAC");
    if (pc >= 0) gPCBusy[pc] = 0;
}

// --- Merchant page and training window --------------------------------------------------------

void NetMsg_NPCTRADE(int pc, int npc) { NpcWindow(Z4sys_npctrade, pc, npc); }
void NetMsg_NPCTRAIN(int pc, int npc) { NpcWindow(Z4sys_npctrain, pc, npc); }

void ProcMsg_NPCTRADE(const uint8_t* msg) {
    OpenNpcWindow(msg, "ProcMsg_NPCTRADE", "ZORN4: OOPS! NPCTRADE PC IS NOT OUR PC!!!", "TRADE", ACTMODE_TRADING);
}
void ProcMsg_NPCTRAIN(const uint8_t* msg) {
    OpenNpcWindow(msg, "ProcMsg_NPCTRAIN", "ZORN4: OOPS! NPCTRAIN PC IS NOT OUR PC!!!", "TRAIN", ACTMODE_TRAINING);
}

// --- Store state ----------------------------------------------------------------------------

void NetMsg_NPCINV(int npc, int place, int price) {
    const NPCDialogRec* rec = NpcRecord(npc);
    if (!rec || !gNetState.running || !Net_HasPeers()) return;
    ItemInstance inst{};
    // A place outside the store, -1 included, sends a zeroed item. For -1 the receiver ignores
    // item and price and takes the purse alone.
    if (place >= 0 && place < rec->storeCount && rec->storeItems) inst = rec->storeItems[place];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npcinv, npc);
    w.i32(place);
    w.i32(price);
    w.i32(rec->gold);
    w.bytes(&inst, sizeof inst);
    // Sent guaranteed because each message names a single place: a lost one would leave that place
    // wrong until it changed again or the whole store was sent.
    NetMsg_SendGuaranteed(0, Z4sys_npcinv, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NPCINV(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_NPCINV";
    if (!Net_LocalInWorld()) return;
    // The store changes on the host alone: a joiner's store message is taken nowhere.
    if (!NetMsg_SenderIsHost()) {
        NetMsg_Refuse("%s: a joiner's store change refused", kWhat);
        return;
    }
    ByteReader r(msg + 4, kMsgNpcInvSize - 4);
    const int32_t npc = r.i32(), place = r.i32(), price = r.i32(), gold = r.i32();
    ItemInstance inst{};
    r.bytes(&inst, sizeof inst);
    if (CheckNpc(npc, kWhat) < 0) return;
    NPCDialogRec* rec = Monster[npc].npc;
    // A refused place returns before the purse is set, so a message is taken whole or not at all.
    if (place != -1) {
        if (place < 0 || place >= rec->storeCount || !rec->storeItems || !ItemIdInRange(inst.itemId)) {
            NetMsg_Refuse("%s: place %d item %d refused", kWhat, place, inst.itemId);
            return;
        }
        rec->storeItems[place] = inst;
        rec->storePrices[place] = price;
    }
    rec->gold = gold;
}

void NetMsg_LOADNPCINV(int32_t playerId, int npc) {
    const NPCDialogRec* rec = NpcRecord(npc);
    if (!NetMsg_HostBroadcasts() || !rec || rec->storeCount < 1 || !rec->storeItems) return;
    // The host already holds the store, so it does not send it to itself. Player 0 is exempt
    // because it addresses all the others.
    if (playerId != 0 && playerId == gNetState.localPlayerId) return;
    ByteWriter w;
    // Row and place count share the 32-bit parameter, row in the low half. Row 300 with 20 places
    // gives 20 * 65536 + 300 = 1311020, or 0x0014012C. All items follow first, then all prices.
    NetMsg_Begin(w, Z4sys_loadnpcinv, (npc & 0xFFFF) | (static_cast<int32_t>(rec->storeCount) << 16));
    w.bytes(rec->storeItems, sizeof(ItemInstance) * static_cast<size_t>(rec->storeCount));
    for (int s = 0; s < rec->storeCount; ++s) w.i32(rec->storePrices[s]);
    NetMsg_SendGuaranteed(playerId, Z4sys_loadnpcinv, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_LOADNPCINV(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_LOADNPCINV";
    if (!Net_LocalInWorld()) return;
    ByteReader head(msg + 4, 4);
    // Read unsigned so that the shift brings down the count without a sign: 0x0014012C splits into
    // row 300 and count 20.
    const uint32_t param = head.u32();
    const int npc = static_cast<int>(param & 0xFFFF);
    const int count = static_cast<int>(param >> 16);
    if (CheckNpc(npc, kWhat) < 0) return;
    NPCDialogRec* rec = Monster[npc].npc;
    // The count must equal the local store's, because the reads below fill the local arrays with
    // exactly that many entries.
    if (rec->storeCount != count || !rec->storeItems) {
        NetMsg_Refuse("%s: %d places for a store of %d refused", kWhat, count, rec->storeCount);
        return;
    }
    const size_t itemBytes = sizeof(ItemInstance) * static_cast<size_t>(count);
    ByteReader r(msg + 8, itemBytes + 4 * static_cast<size_t>(count));
    // Every place is checked before the store takes any of them.
    for (int s = 0; s < count; ++s) {
        ItemInstance inst;
        r.bytes(&inst, sizeof inst);
        if (!ItemIdInRange(inst.itemId)) {
            NetMsg_Refuse("%s: place %d item %d refused", kWhat, s, inst.itemId);
            return;
        }
    }
    // Back to the first item for one block copy, which leaves the reader standing at the first
    // price.
    r.seek(0);
    r.bytes(rec->storeItems, itemBytes);
    for (int s = 0; s < count; ++s) rec->storePrices[s] = r.i32();
}

// --- Keyword operations and class bytes --------------------------------------------------------

void NetMsg_NPCLEXIOP(int pc, int npc, int key, int mask) {
    if (pc < 0 || pc >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_npclexiop, pc);
    w.i32(npc);
    w.i32(key);
    w.i32(mask);
    SendToOtherOwner(pc, Z4sys_npclexiop, w);
}

void ProcMsg_NPCLEXIOP(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_NPCLEXIOP";
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgNpcLexiOpSize - 4);
    r.i32();  // the PC row: the mask holds every PC's bit
    const int32_t npc = r.i32(), key = r.i32(), mask = r.i32();
    if (CheckNpc(npc, kWhat) < 0) return;
    NPCDialogRec* rec = Monster[npc].npc;
    // Capped at the table size so that a larger stored count cannot carry the search past the
    // arrays.
    const int ops = rec->lexiOpCount > kMaxNpcLexiOps ? kMaxNpcLexiOps : rec->lexiOpCount;
    for (int i = 0; i < ops; ++i)
        if (rec->lexiOpKey[i] == key) {
            // The mask replaces the old one instead of being merged, so the sender has to supply
            // the complete mask. Only the low 16 bits are kept, and a key that is not found
            // changes nothing.
            rec->lexiOpMask[i] = static_cast<uint16_t>(mask);
            return;
        }
}

void NetMsg_PCCLASS(int pc, int index, int value) {
    if (pc < 0 || pc >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcclass, pc);
    w.i32(index);
    w.i32(value);
    SendToOtherOwner(pc, Z4sys_pcclass, w);
}

void ProcMsg_PCCLASS(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgPCClassSize - 4);
    const int pc = NetMsg_PartyRow(r.i32(), "ProcMsg_PCCLASS");
    const int32_t index = r.i32(), value = r.i32();
    // A message for a PC owned by another player is dropped without a log line.
    if (pc < 0 || !OwnHero(pc)) return;
    if (index < 0 || index >= kClassBytes) {
        NetMsg_Refuse("ProcMsg_PCCLASS: class byte %d refused", index);
        return;
    }
    // Only the low 8 bits are stored: 260 would become 4.
    gPCData[pc].classBytes[index] = static_cast<uint8_t>(value);
}
