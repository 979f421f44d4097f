// The game-message receive path as a peer drives it: the input is a few records, each
//   u8 sender (bits 0-1: the host, the joiner, a player outside the session, no id;
//              bit 2: the transport carries another type than the message's own word;
//              bit 3: the message is this machine's own, handed to the dispatcher as game
//              code hands the types no machine sends, when its type is one of them and its
//              size keeps to the type's gate row),
//   u16 length (little-endian, cut to what the input holds), then the message itself,
// the way the transport hands its taken records on (see transport_fuzz.cpp). Every record
// (but one of bit 3) goes through NetMsg_Receive once on the host of a session of two and once on its joiner,
// each time over the demo building with its objects and a few creatures in the world. The
// first creature is an NPC with a dialogue record, so that the dialogue requests reach its
// queues; the host owns the first hero and the joiner the second.
//
// The world is built once and kept: it is put back before every run, so that a run depends
// on its input alone. The heap watch (heap_watch.h) notes the blocks the build made, whose
// bytes are saved with the tables the messages write; a run that freed every block it made
// and none it found left the world's blocks where they were, and the saved bytes put the
// world back. A run that changed which blocks there are (a creature or an object made or
// removed, a model loaded) has the world freed as the game frees it and built again. Without
// the heap watch (ordinary builds) the world is built again for every run.
//
// No message may end the game: a fatal error reached from a message aborts the run as a
// failure, it is not caught as the loader targets catch theirs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "characters/mounts.h"
#include "characters/party_roster.h"
#include "characters/pc_orders.h"
#include "characters/pc_record.h"
#include "characters/roster.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/random_encounters.h"
#include "creatures/spoke_creature_services.h"
#include "net/moonbridge_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/net_message.h"
#include "net/net_save_roster.h"
#include "net/net_state.h"
#include "net/object_use_messages.h"
#include "net/pc_action_request.h"
#include "net/pc_full_messages.h"
#include "net/player_table_messages.h"
#include "net/torch_light_messages.h"
#include "net/trap_messages.h"
#include "net/world_sync_messages.h"
#include "objects/bone_emitters.h"
#include "objects/entity_sweep.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "render/model_collision.h"
#include "render/overlay.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_msgq.h"
#include "script/party_teleport.h"
#include "shell/camera.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/message_log.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "shell/status_message.h"
#include "shell/stay.h"
#include "tests/fuzz/heap_watch.h"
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

// The tables the messages write: plain blocks (no pointer but into the world's blocks and
// what stays loaded), saved before the first world is built, to start every build from, and
// after each build, to put back before every run.
struct KeptBlock {
    void* at;
    size_t size;
    std::vector<uint8_t> before;
    std::vector<uint8_t> world;
};
std::vector<KeptBlock> s_kept;

template <class T>
void Keep(T& block) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* from = reinterpret_cast<const uint8_t*>(&block);
    s_kept.push_back({&block, sizeof block, {from, from + sizeof block}, {}});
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
    Keep(gBoneEmitters);
    Keep(gCameraReset);
    Keep(gCampRequest);
    Keep(gCampRow);
    Keep(gChatLog);
    Keep(gFireSwords);
    Keep(gFloatText);
    Keep(gFloatTextCount);
    Keep(gGameDifficulty);
    Keep(gHud);
    Keep(gLoadPositionAnswer);
    Keep(gMessageBuffer);
    Keep(gMounts);
    Keep(gMsgLog);
    Keep(gPCActionMode);
    Keep(gPCActionSubject);
    Keep(gPCFullReceived);
    Keep(gPCOrders);
    Keep(gPCSwimPitch);
    Keep(gPCTalkChoice);
    Keep(gPCTrapPrompt);
    Keep(gPCTrapResult);
    Keep(gPCTorchLight);
    Keep(gPCUsedObject);
    Keep(gPartyRosterSlot);
    Keep(gPendingPartyTeleport);
    Keep(gPvpMode);
    Keep(gReviveItemRule);
    Keep(gRosterHeader);
    Keep(gRosterList);
    Keep(gSaveGameName);
    Keep(gStatusBottom);
    Keep(gStayScreen17Bits);
    Keep(gStayScreen17Gate);
    Keep(gStayScreen17Request);
    Keep(gStayTextBoxRequest);
    Keep(gStayTextBoxText);
    Keep(gSweepHalfExtents);
    // The world's tables.
    Keep(Monster);
    Keep(gMonsterCount);
    Keep(gTerrObj);
    Keep(gTerrObjRecNo);
    Keep(gTerrObjExt);
    Keep(gTerrObjCount);
    Keep(gFirstTerrObject);
    Keep(gOListHead);
    Keep(gPCModels);
    Keep(gPCModelKind);
    Keep(gEntityBlocked);
}

void RestoreBlocksBeforeWorld() {
    for (const KeptBlock& b : s_kept) std::memcpy(b.at, b.before.data(), b.size);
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
}

// The world kept across runs: the blocks its build made and their bytes as it left them.
struct KeptWorld {
    bool built = false;
    bool kept = false;  // the heap watch saw the build and every run since left the heap alone
    std::vector<fuzz::HeapBlock> blocks;
    std::vector<uint8_t> bytes;
};
KeptWorld s_world;

void SaveWorld(std::vector<fuzz::HeapBlock> blocks) {
    // The building's tables the objects link into and the messages move.
    const BSPMap* map = BSPMapTable[1].map;
    blocks.push_back({BSPMapTable[1].map, sizeof(BSPMap)});
    blocks.push_back({map->models, sizeof(BSPModel) * map->numModels});
    blocks.push_back({map->navPoints, sizeof(NavPoint) * map->numNavPoints});
    blocks.push_back({map->leafEntities, sizeof(GOBJ*) * (map->numLeafs + 1)});
    blocks.push_back({map->leafObjects, sizeof(GOBJ*) * (map->numLeafs + 1)});
    size_t total = 0;
    for (const fuzz::HeapBlock& b : blocks) total += b.size;
    s_world.bytes.resize(total);
    uint8_t* to = s_world.bytes.data();
    for (const fuzz::HeapBlock& b : blocks) {
        std::memcpy(to, b.at, b.size);
        to += b.size;
    }
    s_world.blocks = std::move(blocks);
    for (KeptBlock& k : s_kept) {
        const auto* from = static_cast<const uint8_t*>(k.at);
        k.world.assign(from, from + k.size);
    }
    s_world.kept = true;
}

// Builds the world (freeing the one there was) and, with the heap watch, saves it to be put
// back. A first build reads the building and the models, which stay loaded; its world is
// freed and built again, so that what is saved is the world's own blocks. So is a build that
// read models a run had unloaded.
void BuildWorld() {
    static size_t s_firstBytes = 0;
    const bool watch = fuzz::HeapWatch_Available();
    for (int attempt = 0;; ++attempt) {
        if (s_world.built) FreeWorld();
        s_world = KeptWorld{};
        RestoreBlocksBeforeWorld();
        fuzz::SeedGenerators();
        if (watch) fuzz::HeapWatch_BeginRecord();
        LoadWorld();
        s_world.built = true;
        if (!watch) return;
        bool complete = false;
        std::vector<fuzz::HeapBlock> blocks = fuzz::HeapWatch_EndRecord(&complete);
        size_t total = 0;
        for (const fuzz::HeapBlock& b : blocks) total += b.size;
        const bool warm = s_firstBytes != 0 && total <= 2 * s_firstBytes;
        if (attempt == 0 && (!complete || !warm)) continue;
        if (!complete) return;
        if (s_firstBytes == 0) s_firstBytes = total;
        SaveWorld(std::move(blocks));
        return;
    }
}

void PutWorldBack() {
    for (const KeptBlock& k : s_kept) std::memcpy(k.at, k.world.data(), k.size);
    const uint8_t* from = s_world.bytes.data();
    for (const fuzz::HeapBlock& b : s_world.blocks) {
        std::memcpy(b.at, from, b.size);
        from += b.size;
    }
}

// What a run leaves that no world keeps: the sends captured, the reports logged, the roles.
void ClearRun() {
    NetSend_ClearCaptured();
    NetSend_StopCapture();
    NPCMsgQ_Clear();
    // The NPCs' queued actions: the world has none.
    for (MonsterData& m : Monster) {
        if (!m.npc) continue;
        NPCActQueue& q = m.npc->npcActQ;
        for (int i = 0; i < q.count && i < kMaxNpcActions; ++i) std::free(q.entries[i].text);
        q.count = 0;
    }
    NetMsg_GateResetLog();
    NetMsg_ResetReports();
    Card_ClearOverlays();
    ModelColl_ClearScratchMark();
    std::memset(&gNetState, 0, sizeof gNetState);
    std::memset(&gNetPlayerTable, 0, sizeof gNetPlayerTable);
}

// The send capture keeps its room between runs: a run whose sends fit in it leaves the heap
// alone.
void ReserveRunLogs() {
    NetSend_StartCapture();
    for (int i = 0; i < 1024; ++i) Multi_SendGuaranteed(kHostId, 0, nullptr, 0, 0, false);
    ClearRun();
}

// A message of a type no machine sends, built here: the gate's row refuses it from every peer
// (past its size rule, which it must keep), and the dispatcher runs it as this machine's own.
void RunOwn(int32_t type, const uint8_t* msg, int32_t size) {
    if (NetMsg_GateRule(type).from != NetGateFrom::Nobody) return;
    if (NetMsg_GateCheck(gNetState.localPlayerId, type, msg, size) != NetGateResult::WrongSide) return;
    ProcMsg_RunLocal(type, msg);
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
        if (how & 4) type = static_cast<int32_t>(static_cast<uint32_t>(type) + 1u);  // the next type, wrapping
        if (how & 8) {
            RunOwn(type, msg, static_cast<int32_t>(length));
            continue;
        }
        NetMsg_Receive(kSenders[how & 3], type, msg, static_cast<int32_t>(length));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    if (s_kept.empty()) {
        SaveKeptBlocks();
        ReserveRunLogs();
    }
    for (bool host : {true, false}) {
        if (s_world.kept)
            PutWorldBack();
        else
            BuildWorld();
        fuzz::SeedGenerators();
        nettest::TwoPlayers(host);
        if (s_world.kept) fuzz::HeapWatch_BeginRun();
        try {
            RunRecords(data, size);
        } catch (const FatalErrorThrown& e) {
            std::fprintf(stderr, "fuzz: a message ended the game (%s): %s\n", host ? "host" : "joiner", e.message);
            std::abort();
        }
        ClearRun();
        if (s_world.kept && !fuzz::HeapWatch_EndRun()) s_world.kept = false;
    }
    return 0;
}
