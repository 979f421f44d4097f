// The spokes' content tables and the placing of the party.
#include "shell/spoke_tables.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "creatures/spoke_creature_services.h"
#include "objects/creature_placement.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "objects/spoke_object_services.h"
#include "script/scene.h"
#include "shell/game_math.h"
#include "shell/level_services.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/terrain_services.h"
#include "world/world_collision.h"
#include "world/world_trace.h"

int32_t gPartyPlaceWord = 0;

namespace {

// ---- Scene table: the BSP spokes that have pieces ----
const SceneRow kSceneRows[] = {
    {4,
     -1,
     CLEAR_UNTOUCHED,
     64,
     0,
     1,
     {0, 0, 0, 0},
     65,
     1,
     {{"DOJO02", 150, 150, 33, 44, -17, -22, 5}},
     1,
     {-13824, 512, 2048},
     256},
    {10,
     -1,
     CLEAR_UNTOUCHED,
     64,
     0,
     1,
     {0, 0, 0, 0},
     65,
     1,
     {{"APOTHECARY07", 200, 200, 24, 28, -18, -16, 5}},
     1,
     {-9216, 512, 4096},
     512},
    {36,
     2,
     CLEAR_UNTOUCHED,
     64,
     1,
     0,
     {0, 0, 0, 0},
     35,
     2,
     {{"KXTOWNMANORA30", 200, 200, 111, 77, -53, -14, 15}, {"INTERIOR_JAIL04", 50, 350, 15, 38, -13, -5, 15}},
     1,
     {-20480, 256, 6144},
     0},
    {45,
     1,
     CLEAR_UNTOUCHED,
     52,
     0,
     1,
     {0, 0, 0, 0},
     35,
     13,
     {{"KXSHADOWRUINSB97", 200, 150, 188, 147, -13, -81, 5},
      {"SHADOWREALMV0", 1000, 1000, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 1000, 800, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 1000, 600, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 1000, 400, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 1000, 200, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 800, 1000, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 800, 800, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 800, 600, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 800, 400, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 800, 200, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 600, 1000, 162, 162, -81, -81, 5},
      {"SHADOWREALMV0", 600, 800, 162, 162, -81, -81, 5}},
     1,
     {-4096, 1024, 8192},
     768},
    {47,
     1,
     CLEAR_NOT_BLACK,
     64,
     0,
     0,
     {10000, 5120, 180000, 30000},
     35,
     2,
     {{"MOORS79", 300, 300, 239, 223, -65, -203, 10}, {"NAGA_CHAMBER_FINAL26", 700, 300, 69, 96, -32, -28, 10}},
     1,
     {-30720, 2048, 10240},
     256},
};

// ---- Loading pictures ----
struct ScenePicture {
    int32_t spoke;
    const char* name;
};
const ScenePicture kScenePictures[] = {
    {4, "Zadozava_Dojo"},       {10, "Zadozava_Apothecary"}, {14, "Inside_Palace"}, {15, "Dodurive_Theatre"},
    {16, "Inside_Palace"},      {36, "Dodurive_Theatre"},    {37, "Inside_Palace"}, {42, "Inside_Palace"},
    {45, "Inside_ShadowRuins"}, {47, "Naga_Moors"},
};
constexpr const char* kOutsidePicture = "Outside_Dodurive";

// ---- Spoke 0 entry points (entry 5 has no row) ----
struct EntryRow {
    // Positions are world units; a heading counts 1024 to the full turn, so 256 is a quarter turn.
    int32_t x, y, z, heading;
};
// The heading of -1 is what marks the gap: Spoke_SetEntryPoint accepts a row only when its heading
// is 0 or more.
constexpr EntryRow kNoEntry = {-1, -1, -1, -1};
const EntryRow kSpoke0Entries[45] = {
    {1090048, 0, 1496576, 640}, {1101824, 0, 1503232, 512}, {1048576, 0, 1468416, 256},
    {1130496, 0, 1433600, 0},   {1179648, 0, 1521664, 768}, kNoEntry,
    {998400, 0, 1290240, 295},  {940032, 0, 1210368, 256},  {904704, 0, 754176, 0},
    {1331712, 0, 1743360, 512}, {655360, 0, 1945600, 768},  {720896, 0, 1802240, 640},
    {786432, 0, 1638400, 0},    {851968, 0, 1572864, 256},  {917504, 0, 1507328, 512},
    {983040, 0, 1441792, 768},  {1048576, 0, 1376256, 0},   {1114112, 0, 1310720, 256},
    {1179648, 0, 1245184, 512}, {1245184, 0, 1179648, 768}, {1310720, 0, 1114112, 0},
    {1376256, 0, 1048576, 640}, {1441792, 0, 983040, 295},  {1507328, 0, 917504, 256},
    {1572864, 0, 851968, 512},  {1638400, 0, 786432, 768},  {1703936, 0, 720896, 0},
    {1769472, 0, 655360, 640},  {1835008, 0, 589824, 256},  {1900544, 0, 524288, 512},
    {1966080, 0, 458752, 768},  {1228800, 0, 1638400, 0},   {1163264, 0, 1703936, 256},
    {1097728, 0, 1769472, 512}, {1032192, 0, 1835008, 768}, {966656, 0, 1900544, 640},
    {901120, 0, 1966080, 295},  {835584, 0, 1310720, 0},    {770048, 0, 1245184, 256},
    {704512, 0, 1179648, 512},  {638976, 0, 1114112, 768},  {573440, 0, 1048576, 640},
    {507904, 0, 983040, 0},     {442368, 0, 917504, 256},   {376832, 0, 851968, 512},
};

// ---- Exit labels (ended by spoke -1) ----
// The demo's two: the arch at spoke 0's gate into the building (world tag 5) and the arch of
// the building's way out (the twelfth entry of its list).
const ExitLabelRow kExitLabels[] = {
    {0, 5, 0},       {4, 100012, 10},  {0, 121, 0},      {0, 201, 1},      {0, 202, 2},     {0, 212, 3},
    {0, 421, 4},     {6, 100005, 12},  {6, 100006, 12},  {6, 100007, 12},  {6, 100008, 12}, {6, 100009, 12},
    {6, 100010, 12}, {16, 100002, 20}, {43, 100004, 30}, {49, 100001, 40}, {99, 1, 81},     {99, 2, 82},
    {99, 3, 83},     {99, 4, 84},      {99, 5, 87},      {99, 6, 95},      {-1, 0, 0},
};

// ---- Ladders (ended by spoke -1) ----
const LadderRow kLadders[] = {
    {0, -1, {310, 311, 0, 0}, {0, 0, 0}, {0, 1536, 0}, {0, 1536, 256}},
    // The demo building's ladder up to the hall's ledge (world object 6 of its piece).
    {4, 1, {100007, 0, 0, 0}, {-7680, 0, -4000}, {-7680, 1792, -4000}, {-8960, 1792, -4000}},
    {-1, -1, {0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
};

// The order in which the search tries directions, as sevenths of a turn from the heading. The
// first entries alternate between the two sides: 1 gives 1024 / 7 = 146, 6 gives 877, which is 147
// the other way. Entry 7 makes a full turn and so points the same way as entry 0.
constexpr int kRingOrder[8] = {0, 1, 6, 2, 5, 3, 4, 7};
// The search radii are 1280, 2304, 3328, 4352 and 5376; the next, 6400, is past kRingMax. Slot 7
// starts at 0 instead and gets as far as 6144.
constexpr float kRingStart = 1280.0f;
constexpr float kRingStep = 1024.0f;
constexpr float kRingMax = 6144.0f;
constexpr float kFloorOffset = 128.0f;
constexpr float kLift = 2048.0f;

// Height is ignored, and the edges count as inside.
bool InBox(const float* p, float x0, float x1, float z0, float z1) {
    return p[0] >= x0 && p[0] <= x1 && p[2] >= z0 && p[2] <= z1;
}

void DropToFloor(float* p) { DropPointToFloor(gWorldGrid, p, kFloorOffset); }

// A ring candidate that fits the creature, or false.
bool TryCandidate(int row, const float* entry, float* candidate) {
    // On spokes 4 and up a point in a BSP piece must lie in its empty space, tested in the piece's
    // own coordinates. A point in no piece skips this test and goes on to the placement test.
    if (gSpokeNumber >= 4) {
        int piece = FindBSPAtPoint(candidate);
        if (piece >= 0 && BSPMapTable[piece].map) {
            float local[3];
            BSP_WorldToLocal(BSPMapTable[piece].map, candidate, local);
            if (!BSP_PointInEmpty(BSPMapTable[piece].map, local, 0, 0)) return false;
        }
    }
    DropToFloor(candidate);
    // The two boxes hold the points of spoke 0's entries 8 and 9. Inside them the candidate is
    // raised by 2048 for the trace and the fit test, and the lift is taken off again afterwards.
    float lift = 0;
    if (InBox(candidate, 894976, 915456, 744448, 764928) || InBox(candidate, 1321984, 1342464, 1733632, 1754112))
        lift = kLift;
    candidate[1] += lift;
    TraceWorld(gWorldGrid, entry, candidate, 0, 0, 0);
    bool fits = TestCreaturePlacement(row, candidate, candidate) == 0;
    candidate[1] -= lift;
    return fits;
}

int FindRow(const ExitLabelRow* rows, int spoke, int32_t worldTag) {
    for (int i = 0; rows[i].spoke != -1; ++i)
        if (rows[i].spoke == spoke && rows[i].worldTag == worldTag) return i;
    return -1;
}

uint8_t SwitchOf(int spoke, int index) { return gSwitchState[spoke][index]; }

}  // namespace

const SceneRow* Spoke_SceneRow(int spoke) {
    for (const SceneRow& row : kSceneRows)
        if (row.spoke == spoke) return &row;
    return nullptr;
}

bool Spoke_NoObjectLists(int spoke) { return spoke == 20 || spoke == 39; }

const char* Spoke_ObjectListName(int spoke, int n) {
    static char name[32];
    const SceneRow* row = Spoke_SceneRow(spoke);
    if (!row || n < 1 || n > row->numPieces) return nullptr;
    if (spoke == 14) return n == 1 ? "INTERIOR_MANOREND" : nullptr;
    if (spoke == 15) return n == 1 ? "KXTOWNMANORA30INV" : nullptr;
    if (spoke == 16) return n == 1 ? "INTERIOR_MANORINV" : nullptr;
    // Pieces 2 to 13 of spoke 45 share one BSP file but need separate object lists, so they are
    // numbered: n = 2 gives SHADOWREALMV0_1 and n = 13 gives SHADOWREALMV0_12. The text lives in
    // the static buffer, which the next such call overwrites.
    if (spoke == 45 && n >= 2) {
        std::snprintf(name, sizeof name, "SHADOWREALMV0_%d", n - 1);
        return name;
    }
    return row->pieces[n - 1].name;
}

char* Spoke_SceneImageName(char* buffer, int size) {
    const char* name = kOutsidePicture;
    for (const ScenePicture& p : kScenePictures)
        if (p.spoke == gSpokeNumber) name = p.name;
    std::snprintf(buffer, static_cast<size_t>(size), "scenes/%s", name);
    return buffer;
}

// Fills gEntryPoint with x, y, z and heading for the current spoke, from fixed rows on spokes 0 to
// 3 and from the scene row elsewhere. When no row fits, as for entry 5 of spoke 0, gEntryPoint
// keeps its earlier values.
void Spoke_SetEntryPoint() {
    gPlacedByLoader = 0;
    const EntryRow* e = nullptr;
    if (gSpokeNumber == 0) {
        if (gEntryNumber >= 0 && gEntryNumber < 45 && kSpoke0Entries[gEntryNumber].heading >= 0)
            e = &kSpoke0Entries[gEntryNumber];
    } else if (gSpokeNumber == 1) {
        static const EntryRow spoke1 = {1966592, 0, 131584, 0};
        e = &spoke1;
    } else if (gSpokeNumber == 2 || gSpokeNumber == 3) {
        static const EntryRow spoke23 = {33280, 0, 33280, 0};
        e = &spoke23;
    } else {
        const SceneRow* row = Spoke_SceneRow(gSpokeNumber);
        int piece = gSpokeNumber == 40 ? 2 : 1;
        if (row && row->entryPiece >= 1) piece = gSpokeNumber == 40 ? 2 : row->entryPiece;
        // The pieces must be loaded by now, since the offset is relative to an origin in
        // BSPMapTable. Spoke 4 uses entry 1 of that table and adds (-13824, 512, 2048), with
        // heading 256.
        if (row && piece < gBSPCount && BSPMapTable[piece].map) {
            const float* o = BSPMapTable[piece].map->origin;
            for (int i = 0; i < 3; ++i) gEntryPoint[i] = static_cast<int32_t>(o[i] + row->entryOffset[i]);
            gEntryPoint[3] = row->entryHeading;
        }
        return;
    }
    if (!e) return;
    gEntryPoint[0] = e->x;
    gEntryPoint[1] = e->y;
    gEntryPoint[2] = e->z;
    gEntryPoint[3] = e->heading;
}

// Places the members of one player. The party index is passed on as the slot, and it counts other
// players' members too, so members of different players begin their searches at different slots.
void Party_PlaceMembers(int32_t playerId) {
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int row = gPartyList[i];
        if (row < 0 || row >= kPartyRows || gPCData[row].owner != playerId) continue;
        // Unlinked while base still holds the old position; Party_PlaceMember moves the body and
        // links it again.
        if (Monster[row].obj) REMOLIST(Monster[row].obj, Monster[row].obj->base);
        Party_PlaceMember(row, i);
    }
}

// Puts a member at or around gEntryPoint. The body must already be off the object lists, because
// ADDOLIST below links it without removing it first. Party_PlaceMembers and PrepareMemberForChange
// do that removal.
void Party_PlaceMember(int row, int slot) {
    if (row < 0 || row >= kPartyRows || !Monster[row].obj) return;
    float entry[3] = {static_cast<float>(gEntryPoint[0]), static_cast<float>(gEntryPoint[1]),
                      static_cast<float>(gEntryPoint[2])};
    int heading = gEntryPoint[3];
    float result[3] = {entry[0], entry[1], entry[2]};
    bool found = false;
    // Only a network game spreads the party out; otherwise each member is dropped to the floor at
    // the entry point itself.
    if (gNetState.running) {
        float radius = slot == 7 ? 0.0f : kRingStart;
        int i = slot & 7;
        int start = i;
        while (!found) {
            // With heading 640, slot 1 first gives 640 + 146 = 786, and slot 2 gives 640 + 877 =
            // 1517, which the mask wraps to 493.
            int angle = (heading + kRingOrder[i] * 1024 / 7) & 1023;
            float candidate[3] = {entry[0] + gSinTable[angle] * radius, entry[1], entry[2] + gCosTable[angle] * radius};
            if (TryCandidate(row, entry, candidate)) {
                std::memcpy(result, candidate, sizeof result);
                found = true;
                break;
            }
            i = (i + 1) % 8;
            if (i == start) {
                radius += kRingStep;
                if (radius > kRingMax) break;
            }
        }
    }
    if (!found) {
        // With no fit on any ring the member takes the entry point without a fit test, so the
        // search always ends with a position.
        std::memcpy(result, entry, sizeof result);
        DropToFloor(result);
    }
    MonsterData& m = Monster[row];
    std::memcpy(m.position, result, sizeof result);
    GOBJ_SetPosition(m.obj, result);
    if (gSpokeNumber != 44) {
        float v = 2048.0f;
        // This box holds the point of spoke 0's entry 10, where the height is settled with 4096
        // instead of 2048.
        if (gSpokeNumber == 0 && InBox(result, 645120, 665600, 1935360, 1955840)) v = 4096.0f;
        SettleCreatureHeight(row, v, v);
    }
    // The body stands where the row's position was settled.
    std::memcpy(m.obj->base, m.position, sizeof m.position);
    // Linked only after base has its settled value, since ADDOLIST is given that position.
    ADDOLIST(m.obj, m.obj->base);
    GOBJ_SetPosition(m.obj, m.obj->base);
    m.angles[0] = 0;
    m.angles[1] = static_cast<float>(heading);
    m.angles[2] = 0;
    UpdateMonsterMatrix(row);
    PC_SetLookAngles(row, 60.0f, static_cast<float>(heading), 0.0f);
}

// The index is not checked: pass on only a result of 0 or more, as -1 and -2 are not rows.
const ExitLabelRow& ExitLabel_Row(int index) { return kExitLabels[index]; }

// Rows of spoke 99 are replacement labels, keyed by number in the worldTag column. Number 6 finds
// row 21, whose name is 95.
int ExitLabel_FindAlternative(int number) { return FindRow(kExitLabels, 99, number); }

// Matches the used object to an exit row of the current spoke by comparing world indexes, then
// lets the spoke's switches change the answer: the row itself, a replacement row of spoke 99, or
// one of the negative results.
int ExitLabel_Find(int32_t tag) {
    int index = ObjTag_ToWorldIndex(tag);
    if (index < 0) return -1;
    int found = -1;
    for (int i = 0; kExitLabels[i].spoke != -1; ++i) {
        const ExitLabelRow& r = kExitLabels[i];
        if (r.spoke != gSpokeNumber) continue;
        // The row's world tag names a gOBJTag entry; that entry's tag names the object.
        if (ObjTag_ToWorldIndex(WorldTag_Lookup(r.worldTag)) == index) {
            found = i;
            break;
        }
    }
    if (found < 0) return -1;
    int spoke = gSpokeNumber;
    int32_t wt = kExitLabels[found].worldTag;
    // While switch 33 is 0 this exit has no label (-2), and while switch 1 is 0 the next one is
    // reported as no exit at all (-1).
    if (spoke == 0 && wt == 421 && SwitchOf(0, 33) == 0) return -2;
    if (spoke == 0 && wt == 121 && SwitchOf(0, 1) == 0) return -1;
    if (spoke == 0 && wt == 201 && SwitchOf(0, 2) == 0) return ExitLabel_FindAlternative(1);
    if (spoke == 0 && wt == 202 && SwitchOf(0, 3) == 0) return ExitLabel_FindAlternative(2);
    if (spoke == 0 && wt == 212 && SwitchOf(0, 5) == 0) return ExitLabel_FindAlternative(3);
    if (spoke == 6 && wt >= 100005 && wt <= 100010 && SwitchOf(6, 21) == 0) return ExitLabel_FindAlternative(6);
    if (spoke == 16 && wt == 100002 && SwitchOf(16, 37) == 0) return ExitLabel_FindAlternative(4);
    if (spoke == 43 && wt == 100004) return ExitLabel_FindAlternative(5);
    if (spoke == 49 && wt == 100001 && SwitchOf(49, 67) == 1) return ExitLabel_FindAlternative(1);
    return found;
}

void Ladder_Use(int row, int32_t tag) {
    if (row < 0 || row >= MAX_MONSTER || !Monster[row].obj) return;
    MonsterData& m = Monster[row];
    GOBJ* body = m.obj;
    if (body->motionState & (MOTION_LEDGE | BODYM_DASH)) return;
    // 1 while climbing up, -1 while climbing down, 0 when neither motion bit is set.
    int climb = (body->motionState & MOTION_MOVE_A) ? 1 : (body->motionState & MOTION_MOVE_B) ? -1 : 0;
    int index = ObjTag_ToWorldIndex(tag);
    GOBJ* ladderObj = index >= 0 ? WorldObject_Get(index) : nullptr;
    if (!ladderObj) return;
    int ladder = -1;
    // Several objects can belong to one ladder, so all four tags are tried; 0 marks an unused tag.
    // Both sides are reduced to world indexes before they are compared.
    for (int i = 0; kLadders[i].spoke != -1 && ladder < 0; ++i) {
        if (kLadders[i].spoke != gSpokeNumber) continue;
        for (int32_t t : kLadders[i].tags)
            if (t != 0 && ObjTag_ToWorldIndex(WorldTag_Lookup(t)) == index) ladder = i;
    }
    if (ladder < 0) return;
    const LadderRow& L = kLadders[ladder];
    float bottom[3], top[3], exit[3];
    std::memcpy(bottom, L.bottom, sizeof bottom);
    std::memcpy(top, L.top, sizeof top);
    std::memcpy(exit, L.exit, sizeof exit);
    if (gSpokeNumber == 0) {
        bottom[1] = ladderObj->base[1];
        top[1] += ladderObj->base[1];
        exit[1] += ladderObj->base[1];
    } else if (L.piece >= 0 && L.piece < gBSPCount && BSPMapTable[L.piece].map) {
        const float* o = BSPMapTable[L.piece].map->origin;
        for (int i = 0; i < 3; ++i) {
            bottom[i] += o[i];
            top[i] += o[i];
            exit[i] += o[i];
        }
    }
    float y = body->base[1];
    float h = body->halfHeight * 2;
    // Rejects bodies far above or below the ladder. With halfHeight 400, h is 800, so the base may
    // be from 2112 below the bottom to 512 above the top.
    if (y < bottom[1] - 2 * h - 512 || y > top[1] + 512) return;
    float reach = body->radius + ladderObj->radius + 128;
    auto near = [&](const float* p) { return std::hypot(body->base[0] - p[0], body->base[2] - p[2]) <= reach; };
    float mid = (bottom[1] + top[1]) * 0.5f;
    bool up;
    if (climb == 0) {
        // A fresh use picks the direction from the height. With bottom 0, top 1792 and h 800 the
        // middle is 896, so a base at 96 or more counts as above and goes down. Going down may
        // start near the exit or the bottom; going up must start near the bottom.
        bool above = y + h >= mid;
        if (above ? !(near(exit) || near(bottom)) : !near(bottom)) return;
        up = !above;
    } else {
        up = climb < 0;
    }
    // Both bits are cleared first, so that up and down are never set together.
    body->motionState &= static_cast<uint16_t>(~(MOTION_MOVE_A | MOTION_MOVE_B));
    body->motionState |= up ? MOTION_MOVE_A : MOTION_MOVE_B;
    std::memcpy(m.climb.point, up ? top : bottom, sizeof m.climb.point);
    // Climbing up aims for the top and then the exit point; climbing down has the bottom for both.
    // Phase -1 marks a fresh start and 0 a reversal.
    std::memcpy(m.destination, up ? exit : bottom, sizeof m.destination);
    m.climb.phase = static_cast<int16_t>(climb == 0 ? -1 : 0);
    m.climb.ladder = static_cast<int16_t>(ladder);
}

const LadderRow* Ladder_Row(int index) {
    // The end row is left out of the count, so its index gives null too.
    constexpr int kRows = static_cast<int>(sizeof kLadders / sizeof kLadders[0]) - 1;
    return index >= 0 && index < kRows ? &kLadders[index] : nullptr;
}
