// Event code moving creatures: into another BSP piece, teleports of one creature or the party,
// turning toward a point, pushing out of a box and pulling toward a point.
#include <cmath>
#include <cstring>

#include "characters/mounts.h"
#include "characters/party_roster.h"
#include "creatures/climbing.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_turning.h"
#include "creatures/monster_data.h"
#include "creatures/spawn_points.h"
#include "net/creature_messages.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "net/terrain_block_messages.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "script/event_effects.h"
#include "shell/camera.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/terrain_map.h"

namespace {

// Moves creatures for event code and keeps what hangs on them in step: the body object and its
// grid link, mount riders, falling state, camera and network messages. Jumps write the new
// position straight into the row and then relink the body through PlaceBody. The per-frame push
// and pull instead write the wanted position and let MoveBody run a collision move from the old
// one. Target points of jumps are tested with OnGrid before the row's position is written, so a
// refused jump leaves the creature where it was.
constexpr uint32_t kFollowsGround = 0x80;  // row flag: the row's points are dropped to the floor
constexpr float kCreatureStep = 768.0f;
constexpr float kPartyCircle = 1280.0f;
// Places on the circle by party slot, in sevenths of a turn. The order alternates sides: slot 1
// stands one seventh round, slot 2 six sevenths, slot 3 two sevenths, so a small party stays close
// together.
constexpr int kPartyCircleOrder[kPartySize] = {0, 1, 6, 2, 5, 3, 4, 7};

bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// In use and riding no mount: the rows event code may move.
bool Movable(int row) {
    if (!RowInUse(row) || !Monster[row].obj) return false;
    const int mount = Monster[row].riddenMount;
    // A row naming itself, or a mount row no longer in use, counts as unmounted. A real rider is
    // refused because its place is set by its mount through MoveMountRiders.
    return mount < 0 || mount == row || !RowInUse(mount);
}

// Event data may name any point; the object grid takes only its own.
bool OnGrid(const float* p, const char* who, int row) {
    if (OLIST_PointInGrid(p)) return true;
    DebugLog("%s: creature %d not moved to a point off the grid", who, row);
    return false;
}

// Null for an index out of range, such as -1 for outdoors, as well as for a piece that is not
// loaded.
BSPMap* Piece(int piece) { return piece >= 0 && piece < MAX_BSP_PIECES ? BSPMapTable[piece].map : nullptr; }

// A mount carries its riders along.
void TakeRiders(int row) {
    const int index = Monster[row].mountIndex;
    // The mount record must name this row in return, so a mountIndex that no longer matches moves
    // nobody.
    if (index >= 0 && index < kMaxMounts && gMounts[index].mountRow == row) MoveMountRiders(row, index);
}

// The body object follows the row's position, linked in the grid there.
void PlaceBody(int row) {
    MonsterData& m = Monster[row];
    // The row's position must hold the new place before this call. The object leaves its old grid
    // list before it is added at the new position, so it does not stand in two lists.
    OLIST_Unlink(m.obj);
    ADDOLIST(m.obj, m.position);
    GOBJ_SetPosition(m.obj, m.position);
    SyncMonsterObject(row);
}

void ClearPlacement(MonsterData& m) {
    // Without this, a fall begun at the old place would carry on from its old start height at the
    // new one.
    m.fallStart = 0.0f;
    m.flags &= ~MONF_FALLING;
}

void AfterJump(int row) {
    // A followed creature that jumps would otherwise leave the camera working from its former
    // place.
    if (gFollowedCreature == row) gCameraReset = 1;
    NetMsg_MONXLATE(row);
}

void DropIfGrounded(const MonsterData& m, float* point) {
    if (m.flags & kFollowsGround) DropPointToFloor(gWorldGrid, point, 0.0f);
}

// The collision move from `start` to the row's position, then what it pushed along.
void MoveBody(int row, const float* start, uint8_t flags) {
    // The caller has already written the wanted position into the row; start is where the body
    // stood before.
    MonsterData& m = Monster[row];
    MoveRequest request{};
    std::memcpy(request.start, start, sizeof request.start);
    request.object = m.obj;
    request.stepHeight = kCreatureStep;
    request.flags = flags;
    // The chain of pushed objects is global. It is emptied first so that it holds what this move
    // pushed, and again once the stream message and the riders have used it.
    ClearMovedChain();
    MoveObject(&request);
    if (Net_IsNetworkHost()) NetMsg_ADDOBJSTREAMLIST(gMovedChainHead);
    MoveMovedChainRiders(gMovedChainHead);
    ClearMovedChain();
    const int index = m.mountIndex;
    if (index >= 0 && index < kMaxMounts && gMounts[index].mountRow == row) {
        gMounts[index].busy = 1;
        MoveMountRiders(row, index);
    }
    SyncMonsterObject(row);
}

}  // namespace

void Event_XlateToBSP(int row, int piece, int navA, int navB) {
    if (!Movable(row)) return;
    MonsterData& m = Monster[row];
    BSPMap* to = Piece(piece);
    const int current = FindBSPAtPoint(m.position);
    BSPMap* from = Piece(current);
    // Nothing happens unless both pieces are loaded and differ; a creature outdoors has no source
    // piece to measure from.
    if (!to || !from || current == piece) return;
    float moved[3];
    // Keeps the offset from the piece origin: at 5000 in a piece at 4000, moved to a piece at
    // 20000, the creature lands at 21000.
    for (int k = 0; k < 3; ++k) moved[k] = m.position[k] - from->origin[k] + to->origin[k];
    if (!OnGrid(moved, "Event_XlateToBSP", row)) return;
    // Saved before the path record is cleared, because a navB of 0 means keeping the former goal.
    const int16_t formerGoal = m.path.currentNav;
    m.path = PathAIRecord{};
    m.path.reachedNav = static_cast<int16_t>(navA);
    m.path.currentNav = navB ? static_cast<int16_t>(navB) : formerGoal;
    OLIST_Unlink(m.obj);
    std::memcpy(m.position, moved, sizeof moved);
    // The nearest offset, on growing cubes round the point, that lies in empty space.
    const float steps[3] = {0.0f, 1.0f, -1.0f};
    bool found = false;
    // The radius grows before it is used, so the cubes tried are 32, 64, 128, 256 and then steps
    // of 128 up to 1024. The first offset of a cube is zero, so the exact point is tried first.
    for (float r = 16.0f; !found && r < 1024.0f;) {
        r = r < 128.0f ? r * 2.0f : r + 128.0f;
        for (int z = 0; z < 3 && !found; ++z)
            for (int x = 0; x < 3 && !found; ++x)
                for (int y = 0; y < 3 && !found; ++y) {
                    const float p[3] = {m.position[0] + steps[x] * r, m.position[1] + steps[y] * r,
                                        m.position[2] + steps[z] * r};
                    float local[3];
                    if (!BSP_PointInEmpty(to, BSP_WorldToLocal(to, p, local), 0, 0)) continue;
                    std::memcpy(m.position, p, sizeof p);
                    // The row's position changes just once, on success, which also ends the loops.
                    // If no offset fits, the creature stays at the translated point.
                    found = true;
                }
    }
    PlaceBody(row);
    TakeRiders(row);
    AfterJump(row);
}

void Creature_Teleport(int row, int piece, float* point, int dropFlag) {
    if (!Movable(row)) return;
    const GOBJ* body = Monster[row].obj;
    // Raised by half the body height before the search; the caller's point keeps this change
    // unless the drop below lowers it.
    point[1] += body->halfHeight;
    BSPMap* map = Piece(piece);
    const float steps[3] = {0.0f, 1.0f, -1.0f};
    bool found = false;
    // Tries squares of 256 up to 4096 in steps of 128, in x and z only, beginning with the point
    // itself. When nothing is clear the original point is used.
    for (float r = 128.0f; !found && r < 4096.0f;) {
        r += 128.0f;
        for (int x = 0; x < 3 && !found; ++x)
            for (int z = 0; z < 3 && !found; ++z) {
                float p[3] = {point[0] + steps[x] * r, point[1], point[2] + steps[z] * r};
                if (!CheckSpawnPointClear(p, map, body->radius)) continue;
                std::memcpy(point, p, sizeof p);
                found = true;
            }
    }
    if (dropFlag) DropPointToFloor(gWorldGrid, point, 0.0f);
    Creature_PlaceAt(row, point);
}

void Creature_PlaceAt(int row, const float* point) {
    if (!RowInUse(row) || !Monster[row].obj || !OnGrid(point, "Creature_PlaceAt", row)) return;
    MonsterData& m = Monster[row];
    // A PC in the middle of a ledge climb must end it before its position is overwritten.
    if (row < kPartySize) FinishLedgeClimb(row);
    m.path = PathAIRecord{};
    OLIST_Unlink(m.obj);
    std::memcpy(m.position, point, sizeof m.position);
    std::memcpy(m.obj->base, point, sizeof m.obj->base);
    GOBJ_SetPosition(m.obj, m.position);
    // Settling works on the body at its new position; PlaceBody follows so that the grid link is
    // made from the position as it stands afterwards.
    SettleCreatureHeight(row, 2048.0f, 2048.0f);
    PlaceBody(row);
    TakeRiders(row);
    ClearPlacement(m);
    AfterJump(row);
}

void Party_Teleport(const float* point) {
    // In a network game the host moves the party and clients leave it alone.
    if (gNetState.running && !gNetState.isHost) return;
    for (int b = 0; b < gPartyCount && b < kPartySize; ++b) {
        const int row = gPartyList[b];
        if (!RowInUse(row) || !Monster[row].obj) continue;
        MonsterData& m = Monster[row];
        if (row < kPartySize) FinishLedgeClimb(row);
        float spot[3] = {point[0], point[1], point[2]};
        if (gNetState.running && b != kPartySize - 1) {
            // Angles are 1024ths of a turn. Slot 1 gets 1 * 1024 / 7 = 146, about 51 degrees, so
            // roughly 999 in x and 800 in z. Order number 7 would wrap to 0 and share the place of
            // slot 0, which is why the last slot stays in the centre.
            const int a = (kPartyCircleOrder[b] * 1024 / 7) & 1023;
            const float angle = static_cast<float>(a) * (2.0f * static_cast<float>(M_PI) / 1024.0f);
            spot[0] += std::sin(angle) * kPartyCircle;
            spot[2] += std::cos(angle) * kPartyCircle;
        }
        if (!OnGrid(spot, "Party_Teleport", row)) continue;
        std::memcpy(m.position, spot, sizeof spot);
        PlaceBody(row);
        ClearPlacement(m);
    }
    // The party is put back on the ground and its places reach the other machines: with the
    // blocks of a terrain window that moves, otherwise on their own.
    gNetState.terrPartySent = 0;
    // Raised just for the calls below and cleared after them, so later window updates do not
    // replace the party again.
    gNetState.terrPartyReplace = 1;
    if (g_TerrMap && RowInUse(gControlPC)) TerrQuad_UpdateWindow(Monster[gControlPC].position);
    if (!gNetState.terrPartySent) NetMsg_TMBPARTY(0);
    gNetState.terrPartyReplace = 0;
}

void Creature_FacePoint(int row, const float* point) {
    if (!Movable(row)) return;
    MonsterData& m = Monster[row];
    float p[3] = {point[0], point[1], point[2]};
    DropIfGrounded(m, p);
    const float heading = HeadingTo(m.position, p);
    // An exact match ends here, so a creature already facing the point costs no turn and no
    // network message when this is called repeatedly.
    if (heading == m.angles[1]) return;
    TurnMonsterToward(row, heading);
    TakeRiders(row);
    SyncMonsterObject(row);
    NetMsg_MONXLATE(row);
}

void Creature_PushFromAxis(int row, const float* boxMin, const float* boxMax, float speed, int axis) {
    if (!Movable(row)) return;
    MonsterData& m = Monster[row];
    // Tests x and z and ignores height. The margin of 1 ends the pushing once the creature is
    // about at the edge.
    for (int k = 0; k < 3; k += 2)
        if (!(m.position[k] > boxMin[k] + 1.0f && m.position[k] < boxMax[k] - 1.0f)) return;
    const int k = axis ? 0 : 2;
    const float half = (boxMax[k] - boxMin[k]) * 0.5f;
    const float v = m.position[k] - (boxMin[k] + half);
    const float len = std::fabs(v) < half ? std::fabs(v) : half;
    // The push is strongest near the centre line: with half 400 and a distance of 100 the factor
    // is 4 - 0.5 = 3.5, at the edge it is 0.5. Exactly on the line the division is avoided, and
    // the creature goes to the positive side.
    float step = len == 0.0f ? gFrameSec * speed : (half / len - 0.5f) * gFrameSec * speed;
    // Stops the step at the edge of the box, since the factor grows without bound near the centre
    // line.
    if (step > half - len) step = half - len;
    float start[3];
    std::memcpy(start, m.position, sizeof start);
    m.position[k] += v < 0.0f ? -step : step;
    DropIfGrounded(m, m.position);
    MoveBody(row, start, MOVEREQ_BOX);
    NetMsg_MONXLATE(row);
}

void MoveCreatureToward(int row, const float* point, float speed, int turn, int pushed) {
    if (!Movable(row)) return;
    MonsterData& m = Monster[row];
    float keep[3];
    // The path is dropped so that the creature does not walk against the pull, but its move target
    // survives the reset.
    std::memcpy(keep, m.path.moveTarget, sizeof keep);
    m.path = PathAIRecord{};
    std::memcpy(m.path.moveTarget, keep, sizeof keep);
    float v[3];
    // Measured from the body's centre but applied to the position, so it is the centre that
    // arrives at the point.
    for (int k = 0; k < 3; ++k) v[k] = point[k] - m.obj->centre[k];
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float step = gFrameSec * speed;
    // Prevents overshoot: at speed 600 and a frame of 0.05 s the step is 30, but 12 when just 12
    // remain.
    if (step > length) step = length;
    float start[3];
    std::memcpy(start, m.position, sizeof start);
    if (length > 0.0f)
        for (int k = 0; k < 3; ++k) m.position[k] += v[k] / length * step;
    DropIfGrounded(m, m.position);
    if (turn) TurnMonsterToward(row, HeadingTo(start, m.position));
    // A pushed creature gets the no-fall flag and its move leaves out MOVEREQ_PHYSICS.
    if (pushed) m.liquidFlags |= CMOVE_NOFALL;
    MoveBody(row, start, pushed ? MOVEREQ_BOX : MOVEREQ_BOX | MOVEREQ_PHYSICS);
}
