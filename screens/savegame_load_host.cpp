// The host's load of a network game: the stored world with the session's live party, the
// stored creature of every hero a player took from the save, and the placing of heroes that
// have no stored state near where the stored ones stood.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "characters/party_roster.h"
#include "characters/roster.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/net_save_roster.h"
#include "net/net_state.h"
#include "net/pc_quest_transfer.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "screens/savegame_file.h"
#include "screens/world_archive.h"
#include "shell/debug_log.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/terrain_map.h"
#include "world/world_trace.h"

SavedPCState gSavedPCStates[kSaveRows];
float gSavedPositions[kSaveRows][3];
int32_t gSavedPositionCount = 0;

namespace {

constexpr int kWideSpreadCells = 160;  // stored heroes this far apart take the lower block
constexpr int kRingDirections[8] = {0, 1, 6, 2, 5, 3, 4, 7};
constexpr float kRingStart = 1280.0f;
constexpr float kRingStep = 1024.0f;
constexpr float kRingMax = 6144.0f;
constexpr int kTopDirection = 7;  // starts on the point itself
constexpr float kSettleHeight = 2048.0f, kSettleHeightHigh = 4096.0f;
constexpr int kNoSettleSpoke = 44;
constexpr float kLookPitch = 60.0f;
constexpr float kPi = 3.14159265358979f;

bool TerrainSpoke() { return gSpokeNumber < kTerrainSpokes; }

// Terrain: the window block of the stored heroes' cells along one axis.
int WindowBlock(int lowCell, int highCell) {
    const int block = highCell - lowCell >= kWideSpreadCells ? (lowCell - 96) / 128 : lowCell / 128 - 1;
    return std::max(block, 0);
}

// Terrain: the entry point from the stored heroes' positions (kept when there are none).
void EntryFromSavedPositions(float* entry) {
    if (gSavedPositionCount == 0) return;
    int low[2], high[2];
    for (int i = 0; i < gSavedPositionCount; ++i)
        for (int a = 0; a < 2; ++a) {
            const int cell = static_cast<int>(gSavedPositions[i][a * 2] / kTerrCellUnits);
            low[a] = i == 0 ? cell : std::min(low[a], cell);
            high[a] = i == 0 ? cell : std::max(high[a], cell);
        }
    for (int a = 0; a < 2; ++a)
        entry[a * 2] = static_cast<float>((WindowBlock(low[a], high[a]) + 1) * kTerrBlockUnits) + kTerrBlockUnits / 2;
    entry[1] = 0.0f;
}

void ClampToWindow(float* p) {
    int x0, z0, x1, z1;
    TerrQuad_GetBlockWindowBounds(gTerrWindowX, gTerrWindowZ, &x0, &z0, &x1, &z1);
    p[0] = std::clamp(p[0], static_cast<float>(x0), static_cast<float>(x1));
    p[2] = std::clamp(p[2], static_cast<float>(z0), static_cast<float>(z1));
}

// The first party row whose hero belongs to `playerId`, or -1.
int PartyRowOf(int32_t playerId) {
    if (playerId == 0) return -1;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int row = gPartyList[i];
        if (row >= 0 && row < kPartySize && gPCData[row].owner == playerId) return row;
    }
    return -1;
}

const float* RandomSavedPosition() {
    static const float kOrigin[3] = {0, 0, 0};
    if (gSavedPositionCount <= 0) return kOrigin;
    return gSavedPositions[Rand_Below(static_cast<uint32_t>(gSavedPositionCount))];
}

// A hero without its stored creature: made fresh and placed near a stored position.
void PlaceFresh(int row) {
    InitPCMonsterSlot(row);
    MonsterData& m = Monster[row];
    if (m.obj) REMOLIST(m.obj, m.position);
    SaveGame_PlacePCNear(row, row, RandomSavedPosition(), 0);
}

// Whether a ring candidate may be tried: inside the terrain window, or not inside a BSP
// piece's solid space.
bool CandidateAllowed(const float* p) {
    if (TerrainSpoke()) {
        int x0, z0, x1, z1;
        TerrQuad_GetBlockWindowBounds(gTerrWindowX, gTerrWindowZ, &x0, &z0, &x1, &z1);
        return p[0] >= x0 && p[0] <= x1 && p[2] >= z0 && p[2] <= z1;
    }
    const int piece = FindBSPAtPoint(p);
    if (piece < 0 || !BSPMapTable[piece].map) return true;
    float local[3];
    BSP_WorldToLocal(BSPMapTable[piece].map, p, local);
    return BSP_PointInEmpty(BSPMapTable[piece].map, local, 0, 0);
}

// The stored party tables a taken hero carries to its party row of the session.
void TakeStoredRowTables(int row, const SaveWorldState& world, int storedRow) {
    gPendingExperience[row] = world.pendingExp[storedRow];
    SaveWorld_TakeTorchLight(world, storedRow, row);
    const PCViewAngle& a = world.viewAngles[storedRow];
    PCViewAngles[row] = a;
    PC_SetLookAngles(row, a.pitch, a.heading, static_cast<float>(a.roll));
}

}  // namespace

void SaveGame_PlacePCNear(int row, int firstDirection, const float* point, int heading) {
    if (row < 0 || row >= kPartySize || !point) return;
    MonsterData& m = Monster[row];
    float at[3] = {point[0], point[1], point[2]};
    int d = ((firstDirection % 8) + 8) % 8;
    const int first = d;
    float radius = firstDirection == kTopDirection ? 0.0f : kRingStart;
    for (;;) {
        const int angle = ((kRingDirections[d] * 1024 / 7 + heading) % 1024 + 1024) % 1024;
        const float radians = static_cast<float>(angle) * 2.0f * kPi / 1024.0f;
        float candidate[3] = {point[0] + std::sin(radians) * radius, point[1], point[2] + std::cos(radians) * radius};
        if (CandidateAllowed(candidate)) {
            TraceWorld(gWorldGrid, point, candidate, 0, 0, 0);
            if (TestCreaturePlacement(row, candidate, candidate) == 0) {
                std::memcpy(at, candidate, sizeof at);
                break;
            }
        }
        d = (d + 1) % 8;
        if (d == first) {
            radius += kRingStep;
            if (radius > kRingMax) break;
        }
    }
    std::memcpy(m.position, at, sizeof at);
    if (!m.obj) return;
    GOBJ_SetPosition(m.obj, at);
    if (gSpokeNumber != kNoSettleSpoke) {
        const bool high = gSpokeNumber == 0 && at[0] >= 645120 && at[0] <= 665600 && at[2] >= 1935360 && at[2] <= 1955840;
        const float h = high ? kSettleHeightHigh : kSettleHeight;
        SettleCreatureHeight(row, h, h);
    }
    ADDOLIST(m.obj, m.position);
    GOBJ_SetPosition(m.obj, m.position);  // the centre stands half the body's height above
    PCViewAngles[row] = {kLookPitch, static_cast<float>(heading), 0};
    PC_SetLookAngles(row, kLookPitch, static_cast<float>(heading), 0.0f);
}

void SaveGame_RestorePC(int row) {
    if (row < 0 || row >= kSaveRows || !gSavedPCStates[row].restored) return;
    SavePC_RestoreCreature(row, gSavedPCStates[row].block, false);
}

void SaveGame_PlacePlayerPCs(int32_t playerId) {
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int row = gPartyList[i];
        if (row < 0 || row >= kPartySize || gPCData[row].owner != playerId) continue;
        if (gSavedPCStates[row].restored)
            SaveGame_RestorePC(row);
        else
            PlaceFresh(row);
    }
}

int SaveGame_LoadHost(const char* name) {
    std::vector<uint8_t> bytes;
    auto save = std::make_unique<SaveGameParsed>();
    if (SaveGame_ReadWhole(name, &bytes, save.get()) != SaveReadResult::Ok) return -1;
    Roster_ResetPick();
    if (WorldArchive_Read(bytes.data() + save->archiveOffset, save->archiveSize) != 0) return -1;
    for (SavedPCState& s : gSavedPCStates) s.restored = 0;
    gSavedPositionCount = 0;
    for (const auto& block : save->pcs)
        if (block && gSavedPositionCount < kSaveRows)
            std::memcpy(gSavedPositions[gSavedPositionCount++], block->position, sizeof gSavedPositions[0]);

    const SaveWorldState& world = save->world;
    gSpokeNumber = world.spoke;
    float entry[3];
    std::memcpy(entry, world.entry, sizeof entry);
    if (world.spoke < kTerrainSpokes) EntryFromSavedPositions(entry);
    std::memcpy(gLoadPosition, entry, sizeof gLoadPosition);
    std::memcpy(gSpokeChange.point, entry, sizeof gSpokeChange.point);
    gLoadAtPosition = gSpokeChange.exactEntry = world.spoke < kTerrainSpokes ? 1 : 0;
    WorldDat_Apply(world.world);
    gSaveGameLoading = 1;
    InitLevel();
    gSaveGameLoading = 0;
    // The session's party stays; the stored one gives only what every load takes.
    SaveWorld_ApplyShared(world);
    gControlPC = PartyRowOf(gNetState.localPlayerId);

    // The stored creatures of the heroes the players took; the others give their quests away.
    std::vector<PCRecord*> untaken;
    for (int stored = 0; stored < kSaveRows; ++stored) {
        SavePCBlock* block = save->pcs[stored].get();
        if (!block) continue;
        const int row = PartyRowOf(NetSaveRoster_TakerOfRow(stored));
        if (row < 0) {
            untaken.push_back(&block->pc);
            continue;
        }
        SavedPCState& kept = gSavedPCStates[row];
        kept.block = *block;
        kept.restored = 1;
        TakeStoredRowTables(row, world, stored);
    }
    if (TerrainSpoke()) {
        for (int i = 0; i < gSavedPositionCount; ++i) ClampToWindow(gSavedPositions[i]);
        for (SavedPCState& s : gSavedPCStates)
            if (s.restored) ClampToWindow(s.block.position);
    }
    if (gControlPC >= 0) {
        if (gSavedPCStates[gControlPC].restored)
            SaveGame_RestorePC(gControlPC);
        else
            PlaceFresh(gControlPC);
    }

    WorldTime_SetSeconds(world.world.seconds);
    WorldDat_Write();
    for (int row = 0; row < MAX_MONSTER; ++row)
        if (Monster[row].inUse) SyncMonsterObject(row);
    if (gControlPC >= 0)
        for (PCRecord* pc : untaken) Multi_TransferPCQuestData(pc, gControlPC);
    DebugLog("SAVEGAME: %s loaded by the host (spoke %d)", name, gSpokeNumber);
    return 0;
}
