// The poses of the entities the triggers' event code moves, walked for the segment state file
// and for a joining player's world.
#include <cstdio>

#include "net/world_sync_messages.h"
#include "screens/segment_state_file.h"
#include "script/entity_moves.h"
#include "script/scene_local.h"
#include "world/bsp.h"
#include "world/nav_points.h"

namespace {

// Turns the entity operands found in trigger code into pose records and passes each to a callback,
// which packs it for a player or writes it to the file. The walk decodes commands without running
// them, and EntityState reads the current pose through MOVEENTITY. Both loaded maps and trigger
// tables must be in place first.
constexpr int kEntityIdsPerPiece = 100000;

// The record of the entity an event operand names, with the navigation point named beside
// it; false when the entity's piece is not loaded.
bool EntityState(int32_t id, int32_t navId, EntityStateRecord* r) {
    // Id 300012 splits into piece 3 and entity 12.
    const int piece = id / kEntityIdsPerPiece;
    if (piece < 0 || piece >= MAX_BSP_PIECES || !BSPMapTable[piece].map) return false;
    const BSPMap* map = BSPMapTable[piece].map;
    r->piece = piece;
    r->entity = id % kEntityIdsPerPiece;
    r->pose = 0.0f;
    // Mode 2 only reads, so the step and margin row have no effect. The result is ignored: an
    // entity MOVEENTITY cannot find still yields a record, with pose 0.
    MOVEENTITY(piece, r->entity, 0.0f, 1, 2, &r->pose);
    r->navIndex = r->navBlocked = 0;
    const int index = (navId > 0 && navId < MAX_NAV_LOOKUP) ? GetNavPntIdx(map, navId) : 0;
    if (index > 0 && index < map->numNavPoints) {
        r->navIndex = index;
        r->navBlocked = map->navPoints[index].flags & 1;
    }
    return true;
}

}  // namespace

void Scene_ForEachEntityState(const std::function<void(const EntityStateRecord&)>& emit) {
    if (!EVENTCODE || !gTrigRec) return;
    for (int t = 1; t <= gNumTriggers; ++t) {
        EventCode_Walk(gTrigRec[t].codeOffset, gTrigRec[t].params, [&emit](const EventWalkStep& s) {
            EntityStateRecord r{};
            switch (s.cmd) {
                case EVC_OPEN:
                case EVC_CLOSE:
                case EVC_STEPMOVE:
                    if (EntityState(s.Param(0), s.Param(2), &r)) emit(r);
                    break;
                case EVC_OPENPAIR:
                case EVC_CLOSEPAIR: {
                    // An unloaded piece here skips the second entity too, which is looked up in
                    // the same piece.
                    if (!EntityState(s.Param(0), s.Param(3), &r)) break;
                    emit(r);
                    // The second operand gives only an entity number: 300012 paired with 14
                    // becomes 300014.
                    const int32_t second = r.piece * kEntityIdsPerPiece + s.Param(1) % kEntityIdsPerPiece;
                    if (EntityState(second, 0, &r)) emit(r);
                    break;
                }
                case EVC_CYCLE:
                    if (EntityState(s.Param(0), 0, &r)) emit(r);
                    break;
                default:
                    break;
            }
        });
    }
}

void Scene_SendEntityStates(int playerId) {
    Scene_ForEachEntityState([playerId](const EntityStateRecord& r) {
        NetMsg_ADDGENTPACK(playerId, r.piece, r.entity, r.pose, r.navIndex, r.navBlocked);
    });
    // Sent once after the walk has added its records, even if there were none.
    NetMsg_GENTPACK(playerId);
}

void Scene_SaveEntityStates(ByteWriter* file) {
    Scene_ForEachEntityState([file](const EntityStateRecord& r) {
        SegWrite_EventRecord(file, r.piece, r.entity, r.pose, r.navIndex, r.navBlocked);
    });
}
