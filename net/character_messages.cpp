// Hero statistics, the whole-hero update, relic boons and items handed to a hero: senders and
// handlers.
#include "net/character_messages.h"

#include <algorithm>
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_breath.h"
#include "characters/pc_equipment.h"
#include "characters/item_instance.h"
#include "characters/pc_inventory.h"
#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/pc_traits.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/pc_update_record.h"
#include "render/string_files.h"
#include "screens/item_names.h"
#include "shell/byte_io.h"
#include "shell/status_lines.h"
#include "shell/status_message.h"

namespace {

// Keeps the machines' copies of a hero in step and hands out boons and items. Statistics travel
// either singly, as one kind with two values, or as all attributes, or inside a packed record of
// the whole hero; boons and items go to the hero's owner, whose machine applies them. The
// receivers of statistics check the party row and whether the sender may speak for it before
// changing anything. Changes to attributes are followed by PC_RecalcStats and then
// LoadPCAttributes, in that order, so that derived values are fresh when the creature is loaded
// from the record.
constexpr int kAttributes = 6;
constexpr int kGiveModes = 5;  // give modes 0..4
// The status lines of a hero handed something: the gold (with the amount), the item (with
// its name) and the item for which the bag had no room (it lies at the hero's feet).
constexpr int kTextGoldReceived = 5002;
constexpr int kTextItemReceived = 5003;
constexpr int kTextNoRoom = 5004;

// Outside a network game every hero counts as the local player's.
bool OwnHero(int row) { return !gNetState.running || gPCData[row].owner == gNetState.localPlayerId; }

// Message values are 32-bit while the record's fields are 16-bit. A plain cast would turn 40000
// into -25536; this gives 32767.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

// Packs the hero's current record, so changes must be made before the call. A message to the local
// player runs its handler at once instead of being sent, and nothing happens outside a network
// game or without peers.
void NetMsg_PCUPDATE(int row, int32_t dest) {
    if (row < 0 || row >= kPartySize || !gNetState.running || !Net_HasPeers()) return;
    static PCUpdateRecord rec;  // 21 KB: kept off the stack
    NetMsg_PackPCUpdate(&rec, gPCData[row], gPCData[row].owner);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcupdate, row);
    w.bytes(rec.bytes, sizeof rec.bytes);
    const int32_t size = NetMsg_Finish(w);
    if (dest == gNetState.localPlayerId)
        ProcMsg_RunLocal(Z4sys_pcupdate, gNetMsgBuffer);
    else
        NetMsg_SendGuaranteed(dest, Z4sys_pcupdate, gNetMsgBuffer, size);
}

void ProcMsg_PCUPDATE(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_PCUPDATE";
    ByteReader r(msg + 4, kMsgPCUpdateSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), kWhat);
    if (row < 0 || !NetMsg_CheckSenderSpeaksForRow(row, kWhat)) return;
    static PCUpdateRecord rec;
    // Copied out first, because a locally run message lies in gNetMsgBuffer, which the host's
    // NetMsg_PCUPDATE below fills again.
    r.bytes(rec.bytes, sizeof rec.bytes);
    PCRecord& pc = gPCData[row];
    if (gNetState.isHost) {
        // The host keeps authority over the hero's life state, health, action word, statuses
        // and poison: its own values go over the received ones before they are applied.
        static PCUpdateRecord own;
        // Packed before PCUpdate_Apply overwrites pc, while it still holds the host's own values.
        NetMsg_PackPCUpdate(&own, pc, pc.owner);
        for (const int at : {PCU_LIFE_STATE, PCU_ACK_WORD})
            std::memcpy(rec.bytes + at, own.bytes + at, 2);
        std::memcpy(rec.bytes + PCU_HEALTH, own.bytes + PCU_HEALTH, 2);
        // One copy covers everything from the start of the statuses to the end of the 4-byte
        // poison timer, so a field placed between those offsets also becomes the host's to decide.
        std::memcpy(rec.bytes + PCU_STATUSES, own.bytes + PCU_STATUSES, PCU_POISON_TIMER + 4 - PCU_STATUSES);
        if (!PCUpdate_Apply(&pc, rec, kWhat)) return;
        const int16_t air = pc.attributes[4][0];
        if (Monster[row].inUse) Creature_UpdateAir(row, air);
        // Sent after the apply, so the other machines get the merged record and not the one the
        // owner sent. A refused record has returned above and is not passed on.
        NetMsg_PCUPDATE(row, 0);
    } else if (!PCUpdate_Apply(&pc, rec, kWhat)) {
        return;
    }
    PC_RecalcStats(&pc);
    if (!Monster[row].inUse) return;  // a hero without a creature: only its record changes
    LoadPCAttributes(row);
    // Done only for heroes owned by other players, and only while this machine is in the world.
    if (!OwnHero(row) && Net_LocalInWorld()) PC_RecalcEquipment(row, 0);
}

void NetMsg_PCSTAT(int row, int kind, int index) {
    if (row < 0 || row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    // Runs before the network checks, so a changed attribute takes effect in single player too.
    if (kind == PCSTAT_ATTRIBUTE) {
        PC_RecalcStats(&pc);
        LoadPCAttributes(row);
    }
    if (!gNetState.running || !Net_HasPeers() || !Monster[row].inUse) return;
    int32_t v1 = 0, v2 = 0;
    switch (kind) {
        case PCSTAT_ATTRIBUTE:
            if (index < 0 || index >= kAttributes) return;
            v1 = pc.attributes[index][0];
            v2 = pc.attributes[index][1];
            break;
        case PCSTAT_SKILL:
            if (index < 0 || index >= kPCSkills) return;
            v1 = pc.skills[index].level;
            v2 = pc.skills[index].practice;
            break;
        case PCSTAT_TRAIT:
            v1 = PCRec_TestTrait(&pc, index);
            break;
        case PCSTAT_TALLY:
            // For a tally the index is the amount itself; the receiver works from the index and
            // does not use this copy.
            v1 = index;
            break;
        case PCSTAT_HITPOINTS:
            v1 = pc.hitPoints;
            v2 = pc.ackWord;
            break;
        case PCSTAT_LEVEL:
            v1 = pc.level;
            break;
        // Other kinds, PCSTAT_NONE among them, go out with both values 0.
        default:
            break;
    }
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcstat, row);
    w.i32(kind);
    w.i32(index);
    w.i32(v1);
    w.i32(v2);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

// In the switch a return means the change was accepted, while a break leads to the refusal at the
// end. A new kind must therefore return once it has been applied.
void ProcMsg_PCSTAT(const uint8_t* msg) {
    ByteReader r(msg + 4, 20);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_PCSTAT");
    if (row < 0) return;
    const int32_t kind = r.i32(), index = r.i32(), v1 = r.i32(), v2 = r.i32();
    PCRecord& pc = gPCData[row];
    MonsterData& m = Monster[row];
    // Only the hero's owner and the host speak for a hero.
    if (!NetMsg_CheckSenderSpeaksForRow(row, "ProcMsg_PCSTAT")) return;
    switch (kind) {
        case PCSTAT_ATTRIBUTE:
            if (index < 0 || index >= kAttributes) break;
            pc.attributes[index][0] = Clamp16(v1);
            pc.attributes[index][1] = Clamp16(v2);
            PC_RecalcStats(&pc);
            LoadPCAttributes(row);
            return;
        case PCSTAT_SKILL:
            if (index < 0 || index >= kPCSkills) break;
            // A negative level is stored as 0; the practice value is taken as sent.
            pc.skills[index].level = std::max(v1, 0);
            pc.skills[index].practice = v2;
            return;
        case PCSTAT_TRAIT:
            if (index < 0 || index >= kPCTraitBits) break;
            if (v1)
                PC_SetTrait(&pc, index);
            else
                PC_ClearTrait(&pc, index);
            return;
        case PCSTAT_NONE:
            return;
        case PCSTAT_TALLY:
            // Index 0 resets the tally and any other index is added to it: a tally of 30 with
            // index 5 becomes 35.
            pc.experienceTally = index == 0 ? 0 : pc.experienceTally + index;
            return;
        case PCSTAT_HITPOINTS:
            // Record and creature each keep a copy of these two values, and both are set so they
            // do not drift apart.
            pc.hitPoints = m.hitPoints = Clamp16(v1);
            pc.ackWord = m.ackWord = Clamp16(v2);
            return;
        case PCSTAT_LEVEL:
            pc.level = Clamp16(std::max(v1, 1));
            PC_RecalcStats(&pc);
            // Filled up after PC_RecalcStats, which brings the maxima up to the new level, and
            // before LoadPCAttributes passes the record on.
            pc.hitPoints = pc.maxHitPoints;
            pc.mana = pc.maxMana;
            LoadPCAttributes(row);
            return;
        default:
            break;
    }
    NetMsg_Refuse("ProcMsg_PCSTAT: kind %d index %d refused", kind, index);
}

void NetMsg_PCATTR(int row) {
    if (row < 0 || row >= kPartySize) return;
    if (!Monster[row].inUse) {
        ShowStatusMessage("ZORN4: ERROR - NetMsg_PCATTR Monster==NULL", 0);  // shown, not waited on: the world runs
        return;
    }
    PCRecord& pc = gPCData[row];
    // The local hero is brought up to date even when there is nobody to send to.
    PC_RecalcStats(&pc);
    LoadPCAttributes(row);
    if (!gNetState.running || !Net_HasPeers()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcattr, row);
    for (int a = 0; a < kAttributes; ++a) {
        w.i32(pc.attributes[a][0]);
        w.i32(pc.attributes[a][1]);
    }
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PCATTR(const uint8_t* msg) {
    // The row and six pairs of 32-bit values: 4 + 8 * 6 = 52 bytes after the header.
    ByteReader r(msg + 4, 4 + 8 * kAttributes);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_PCATTR");
    if (row < 0) return;
    PCRecord& pc = gPCData[row];
    if (!NetMsg_CheckSenderSpeaksForRow(row, "ProcMsg_PCATTR")) return;
    // The pairs must be read in the order NetMsg_PCATTR writes them, as nothing in the message
    // labels them.
    for (int a = 0; a < kAttributes; ++a) {
        pc.attributes[a][0] = Clamp16(r.i32());
        pc.attributes[a][1] = Clamp16(r.i32());
    }
    PC_RecalcStats(&pc);
    LoadPCAttributes(row);
}

void NetMsg_RELICBOON(int row, int count, int tally, int attributes) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_relicboon, row);
    w.i32(count);
    w.i32(tally);
    w.i32(attributes);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_RELICBOON(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, 16);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_RELICBOON");
    if (row < 0 || !OwnHero(row)) return;
    const int32_t count = r.i32(), tally = r.i32(), attributes = r.i32();
    PC_ApplyRelicBoon(row, count, tally, attributes);
    // The boon was applied on the owner's machine, so the host learns the result through the
    // whole-hero update.
    if (gNetState.running && count != 5 && tally != 0 && attributes != 0) NetMsg_PCUPDATE(row, NetMsg_HostPlayerId());
}

void NetMsg_GIVEITPC(int row, int itemId, int mode, const ItemInstance* instance) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_giveitpc, row);
    w.i32(itemId);
    w.i32(mode);
    // Tells the receiver whether a raw ItemInstance follows, so its layout must be the same on
    // both machines.
    w.i32(instance ? 1 : 0);
    if (instance) w.bytes(instance, sizeof *instance);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_GIVEITPC(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, 16);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_GIVEITPC");
    if (row < 0) return;
    const int32_t itemId = r.i32(), mode = r.i32(), hasInstance = r.i32();
    // Checked before the id is used for the inventory or for a name.
    if (!Item_IdInTable(itemId) || mode < 0 || mode >= kGiveModes) {
        NetMsg_Refuse("ProcMsg_GIVEITPC: item %d mode %d refused", itemId, mode);
        return;
    }
    if (!OwnHero(row)) ShowStatusMessage("ZORN4: OOPS! GIVEITEMTOPC IS NOT OUR PC!!!", 0);
    ItemInstance instance{};
    if (hasInstance == 1) {
        // The instance begins at byte 20, after the 4-byte header and four 32-bit values: row,
        // item, mode and flag.
        std::memcpy(&instance, msg + 20, sizeof instance);
        // The id checked above replaces the one inside the instance, so both agree.
        instance.itemId = static_cast<int16_t>(itemId);
    }
    PCRecord& pc = gPCData[row];
    int gold = 0;
    const int slot = PCInv_AddItem(&pc, row, itemId, hasInstance == 1 ? ITEMAMOUNT_INSTANCE : ITEMAMOUNT_NEW,
                                   hasInstance == 1 ? &instance : nullptr, &gold);
    char line[kOnScreenTextBytes];
    // Gold is tested before the slot, so a gift of gold reports its amount whatever slot came
    // back.
    if (gold > 0) {
        Character_FormatText(SysString(kTextGoldReceived), gold, "", line, sizeof line);
    } else if (slot < 0 || slot >= kInventorySlots) {
        Character_FormatText(SysString(kTextNoRoom), 0, "", line, sizeof line);
    } else {
        ItemInstance& given = pc.inventory[slot];
        // Modes 1 and 3 hand the item over already known. In the other modes an unknown item gets
        // a try at identification by the hero.
        if (mode == 1 || mode == 3)
            given.flags |= INST_KNOWN;
        else if (!(given.flags & INST_KNOWN))
            PCInv_AutoIdentify(&pc, slot);
        char name[kItemNameTextBytes];
        // Named only after that step, so an item the hero has just recognised appears in the
        // status line under its known name.
        Item_GetName(given.itemId, (given.flags & INST_KNOWN) ? 1 : 0, &given, name);
        Character_FormatText(SysString(kTextItemReceived), 0, name, line, sizeof line);
    }
    StatusText_Add(line);
}
