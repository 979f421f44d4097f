/*
 * Takes items out of a creature's loot list and gives them to a party member. A request marks the
 * row busy and goes to the host's handler, which zeroes the places, gives the items, broadcasts
 * the list and then answers the row's owner, where the same places are zeroed and the busy word is
 * cleared. The broadcast and the answer share gNetMsgBuffer, so the first is sent before the
 * second is begun.
 */
#include "net/loot_messages.h"

#include <algorithm>
#include <iterator>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/character_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "shell/byte_io.h"
#include "shell/random.h"

// The broadcast walks all of m.loot while its handler reads kLootPlaces ids, so the lengths must
// agree: 8 header bytes, 4 for the count and 10 * 4 for the ids make the 52 of kMsgLootStatusSize.
static_assert(std::size(MonsterData{}.loot) == kLootPlaces);

namespace {

constexpr int kLevelPerMagicStep = 5;  // creature levels per step of the loot's magic level

int LootCount(const MonsterData& m) { return std::clamp<int>(m.lootLeft, 0, kLootPlaces); }

// The places a request names: the one given, or every place below the count; false for a
// place outside the list.
bool PlaceRange(const MonsterData& m, int32_t place, int* first, int* last) {
    // With a count of 0 this gives 0 to -1, which is still true: nothing is refused and the
    // callers' loops run zero times.
    if (place == -1) {
        *first = 0;
        *last = LootCount(m) - 1;
        return true;
    }
    if (place < 0 || place >= LootCount(m)) return false;
    *first = *last = place;
    return true;
}

void TakePlace(int row, int creature, int place) {
    MonsterData& m = Monster[creature];
    const int itemId = m.loot[place];
    if (itemId == 0) return;
    // Emptied before the item is given, so a repeated request for this place finds 0 above and
    // gives nothing.
    m.loot[place] = 0;
    if (!Item_IdInTable(itemId)) return;  // a damaged list: the place empties, nothing is given
    ItemInstance inst{};
    Item_MakeInstance(&inst, itemId, ITEMAMOUNT_NEW);
    const int r = static_cast<int>(Rand_Below(2));
    // Level 12 gives 12 / 5 = 2 plus a roll of 0 or 1, so 2 or 3; level 3 with a roll of 0 gives
    // 0, raised to 1.
    Item_RollMagic(&inst, std::max(1, r + GetMonsterLevel(creature) / kLevelPerMagicStep));
    NetMsg_GIVEITPC(row, itemId, 0, &inst);
}

bool AnyItemLeft(const MonsterData& m) {
    for (int p = 0; p < LootCount(m); ++p)
        if (m.loot[p] != 0) return true;
    return false;
}

}  // namespace

void NetMsg_REQLOOT(int row, int creature, int place) {
    if (row < 0 || row >= kPartySize) return;
    gPCBusy[row] = 1;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_reqloot, row);
    w.i32(creature);
    w.i32(place);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_REQLOOT(const uint8_t* msg) {
    if (Net_IsJoiner()) return;  // the host's decision
    ByteReader r(msg + 4, kMsgReqLootSize - 4);
    const int32_t row = r.i32(), creature = r.i32(), place = r.i32();
    if (NetMsg_OwnedPartyRow(row, "ProcMsg_REQLOOT") < 0) return;
    if (Monster_RowInTable(creature) && Monster[creature].inUse) {
        MonsterData& m = Monster[creature];
        int first = 0, last = -1;
        if (PlaceRange(m, place, &first, &last)) {
            for (int p = first; p <= last; ++p) TakePlace(row, creature, p);
        } else {
            NetMsg_Refuse("ProcMsg_REQLOOT: place %d refused", place);
        }
        // The count bounds the place numbers and is no tally: with one of three items taken it
        // stays 3, so the others keep their places, and it drops to 0 once the places below it are
        // empty.
        if (m.lootLeft < 1 || !AnyItemLeft(m)) m.lootLeft = 0;
        NetMsg_LOOTSTATUS(creature);
    }
    // A refused place or a creature not in use gets this answer too, because the answer ends the
    // row's busy state.
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_reqlootack, row);
    PCAnswer_WriteActionState(w, row);
    w.i32(creature);
    w.i32(place);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_REQLOOTACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgReqLootAckSize - 4);
    const int32_t row = r.i32();
    if (NetMsg_PartyRow(row, "ProcMsg_REQLOOTACK") < 0) return;
    PCAnswer_ReadActionState(r, row);
    const int32_t creature = r.i32(), place = r.i32();
    if (Monster_RowInTable(creature) && Monster[creature].inUse) {
        MonsterData& m = Monster[creature];
        int first = 0, last = -1;
        if (PlaceRange(m, place, &first, &last))
            for (int p = first; p <= last; ++p) m.loot[p] = 0;
    }
    gPCBusy[row] = 0;
}

void NetMsg_LOOTSTATUS(int creature) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(creature)) return;
    const MonsterData& m = Monster[creature];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_lootstatus, creature);
    w.i32(m.lootLeft);
    for (int32_t id : m.loot) w.i32(id);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_LOOTSTATUS(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgLootStatusSize - 4);
    const int32_t creature = r.i32(), count = r.i32();
    if (!Monster_RowInTable(creature) || !Monster[creature].inUse) return;
    if (count < 0 || count > kLootPlaces) {
        NetMsg_Refuse("ProcMsg_LOOTSTATUS: count %d refused", count);
        return;
    }
    // The ids are collected here first, so a bad id in the last place leaves the creature's list
    // and count as they were.
    int32_t ids[kLootPlaces];
    for (int32_t& id : ids) {
        id = r.i32();
        if (id != 0 && !Item_IdInTable(id)) {
            NetMsg_Refuse("ProcMsg_LOOTSTATUS: item %d refused", id);
            return;
        }
    }
    MonsterData& m = Monster[creature];
    m.lootLeft = count;
    std::copy(std::begin(ids), std::end(ids), std::begin(m.loot));
}
