// The game-message receive path as a peer drives it: the input is a few records, each
//   u8 sender (bits 0-1: the host, the joiner, a player outside the session, no id;
//              bit 2: the transport carries another type than the message's own word),
//   u16 length (little-endian, cut to what the input holds), then the message itself,
// the way the transport hands its taken records on (see transport_fuzz.cpp). Every record
// goes through NetMsg_Receive once on the host of a session of two and once on its joiner,
// each time over the demo building with its objects and a few creatures in the world. The
// building and every model stay loaded across runs; the objects and creatures are made again
// for every run and the other tables the messages write are put back, so a run depends on its
// input alone. The first creature is an NPC with a dialogue record, so that the dialogue
// requests reach its queues; the host owns the first hero and the joiner the second.
//
// No message may end the game: a fatal error reached from a message aborts the run as a
// failure, it is not caught as the loader targets catch theirs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/random_encounters.h"
#include "creatures/spoke_creature_services.h"
#include "net/moonbridge_messages.h"
#include "net/msg_gate.h"
#include "net/net_message.h"
#include "net/net_save_roster.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "net/world_sync_messages.h"
#include "objects/gobj.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_msgq.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "tests/fuzz/object_piece.h"
#include "tests/net/net_roles.h"
#include "tests/net/standing_creature.h"

namespace {

using nettest::kHostId;
using nettest::kJoinerId;
constexpr int32_t kStrangerId = 0x3303;
constexpr int kMaxRecords = 16;
constexpr int kCreatures = 4;                        // rows after the party
constexpr int kMonsters[kCreatures] = {1, 2, 3, 1};  // their demo monster records
// The NPC's texts: a count, the offsets, the texts.
constexpr uint8_t kNpcTexts[] = {3, 0, 0, 0, 16, 0, 0, 0, 19, 0, 0, 0, 22, 0, 0, 0, 'Q', '?', 0, 'A', '1', 0, 'A', '2', 0};

// What the messages may change besides the objects and creatures, which every run makes
// again: plain blocks (no pointer inside) saved once before the first run and put back before
// every run, so that a run depends on its input alone.
struct KeptBlock {
    void* at;
    size_t size;
    std::vector<uint8_t> saved;
};
std::vector<KeptBlock> s_kept;

template <class T>
void Keep(T& block) {
    static_assert(std::is_trivially_copyable_v<T>);
    s_kept.push_back({&block, sizeof block, {}});
}

void SaveKeptBlocks() {
    Keep(gPCData);
    Keep(gPartyCount);
    Keep(gPartyList);
    Keep(gSpokeNumber);
    Keep(gEntryNumber);
    Keep(gSpokeChange);
    Keep(gLoadAtPosition);
    Keep(gLoadPosition);
    Keep(gPartyPosition);
    Keep(gNetSaveRoster);
    Keep(gOBJTag);
    Keep(gWorldTagBase);
    Keep(gNumWorldTags);
    Keep(gActiveNPCs);
    Keep(gActiveNPCCount);
    Keep(gCreatureActivity);
    Keep(gCreatureActivitySq);
    Keep(gMoonbridgeLock);
    Keep(gPCBusy);
    Keep(gPCActionRequests);
    Keep(gWorldClock);
    Keep(gTimeScale);
    Keep(gSlowMotionState);
    Keep(gSlowMotionTimer);
    Keep(gEncounterHoldOff);
    for (KeptBlock& b : s_kept) {
        const auto* from = static_cast<const uint8_t*>(b.at);
        b.saved.assign(from, from + b.size);
    }
}

void RestoreKeptBlocks() {
    for (const KeptBlock& b : s_kept) std::memcpy(b.at, b.saved.data(), b.size);
}

// The world the handlers act on: the building, its objects, the two players' party rows (the
// host owns the first, the joiner the second) and a few creatures standing in the hall.
void LoadWorld() {
    fuzz::LoadKeptObjectWorld();
    static bool npcData = false;
    if (!npcData) {
        // The NPC directory, so that a creature message naming an NPC finds its script.
        NPC_InitLevel();
        npcData = true;
    }
    // The hall's own creatures give their rows to the few placed here.
    for (int row = kPartyRows; row < gMonsterCount; ++row)
        if (Monster[row].inUse) RemoveMonster(row);
    for (int row = 0; row < 2; ++row) InitPCMonsterSlot(row);
    gPCData[0].owner = kHostId;
    gPCData[1].owner = kJoinerId;
    const BSPMap* map = BSPMapTable[1].map;
    for (int i = 0; i < kCreatures; ++i) {
        const int row = kPartyRows + i;
        const float at[3] = {map->origin[0] + 400.0f * i, map->origin[1] + 64.0f, map->origin[2] + 300.0f};
        const float angles[3] = {0.0f, 90.0f * i, 0.0f};
        nettest::PlaceStandingCreature(row, kMonsters[i], at, angles);
    }
    gMonsterCount = kPartyRows + kCreatures;
    // Released as the game releases a record (DoneNPC), when a message removes the creature.
    auto* npc = static_cast<NPCDialogRec*>(std::calloc(1, sizeof(NPCDialogRec)));
    npc->hostileTo = -1;
    npc->strBuff = static_cast<uint8_t*>(std::malloc(sizeof kNpcTexts));
    std::memcpy(npc->strBuff, kNpcTexts, sizeof kNpcTexts);
    for (int16_t& entry : npc->onAct) entry = -1;
    Monster[kPartyRows].npcNumber = 1;
    Monster[kPartyRows].npc = npc;
}

void FreeWorld() {
    for (int row = 0; row < MAX_MONSTER; ++row) {
        if (Monster[row].npc) DoneNPC(row);
    }
    NPCMsgQ_Clear();
    for (int row = 0; row < MAX_MONSTER; ++row) {
        MonsterData& m = Monster[row];
        DetachCreatureAttachments(row);
        GOBJ_Free(m.obj);
        m = MonsterData{};
    }
    fuzz::FreeKeptObjectWorldKeepingModels();
    NetSend_ClearCaptured();
    NetSend_StopCapture();
    NetMsg_GateResetLog();
    std::memset(&gNetState, 0, sizeof gNetState);
    std::memset(&gNetPlayerTable, 0, sizeof gNetPlayerTable);
}

void RunRecords(const uint8_t* data, size_t size) {
    size_t at = 0;
    for (int n = 0; n < kMaxRecords && at + 3 <= size; ++n) {
        const uint8_t how = data[at];
        size_t length = data[at + 1] | data[at + 2] << 8;
        at += 3;
        if (length > size - at) length = size - at;
        const uint8_t* msg = data + at;
        at += length;
        static constexpr int32_t kSenders[4] = {kHostId, kJoinerId, kStrangerId, 0};
        int32_t type = 0;
        if (length >= 4) std::memcpy(&type, msg, 4);
        if (how & 4) type += 1;
        NetMsg_Receive(kSenders[how & 3], type, msg, static_cast<int32_t>(length));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    if (s_kept.empty()) SaveKeptBlocks();
    for (bool host : {true, false}) {
        RestoreKeptBlocks();
        fuzz::SeedGenerators();
        LoadWorld();
        nettest::TwoPlayers(host);
        try {
            RunRecords(data, size);
        } catch (const FatalErrorThrown& e) {
            std::fprintf(stderr, "fuzz: a message ended the game (%s): %s\n", host ? "host" : "joiner", e.message);
            std::abort();
        }
        FreeWorld();
    }
    return 0;
}
