// Event commands that act on the world: items and occupant slots, props and their moves,
// monsters and encounters, damage and effects on the activator, missiles, lights, beams,
// sounds, teleports and the spoke change.
#include <cmath>

#include "characters/item_def.h"
#include "creatures/combat_sounds.h"
#include "creatures/creature_anims.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/script_creature_services.h"
#include "creatures/spawning.h"
#include "creatures/statuses.h"
#include "net/object_stream_messages.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "objects/object_emitters.h"
#include "objects/object_grid.h"
#include "objects/script_object_services.h"
#include "render/model_manager.h"
#include "script/chessman.h"
#include "script/event_effects.h"
#include "script/event_local.h"
#include "script/event_queue.h"
#include "script/light_beams.h"
#include "script/moonbridges.h"
#include "script/prop_sounds.h"
#include "script/prop_walks.h"
#include "script/scene.h"
#include "shell/entry.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/script_shell_services.h"
#include "shell/spoke_state.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/nav_points.h"
#include "world/terr_objects.h"

namespace {

constexpr float kItemLift = 256.0f;
constexpr float kObjectSoundRange = 24576.0f;
constexpr float kEmitRange = 2048.0f;
// Exclusive upper limit for x and z of a moved object: the number of grid cells along a side times
// the size of one cell.
constexpr float kGridExtent = OLIST_CELLS * OLIST_CELL_SIZE;
// Navigation ids at or above this stop the event, while ids of zero or less simply mean no point.
constexpr int kNavIdLimit = 20000;
constexpr int kTerrainSpokes = 4;  // spokes 0..3 have terrain

bool TerrainSpoke() { return gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes; }

// On failure the stop goes into *f and the result is false. The command then still returns true,
// because its number was recognised and the flow value carries the stop.
bool CheckItem(EventCtx& c, int itemId, EventFlow* f) {
    if (Item_IdInTable(itemId)) return true;
    *f = Event_Stop(c, "item %d outside the item table", itemId);
    return false;
}

// The spoke number is checked along with the slot because callers go on to index gOccupiedSlot
// with both. Take a reference into that table only after this has returned true.
bool CheckSlot(EventCtx& c, int slot, EventFlow* f) {
    if (slot >= 0 && slot < kOccupantSlots && gSpokeNumber >= 0 && gSpokeNumber < kSceneSpokes) return true;
    *f = Event_Stop(c, "occupant slot %d out of range", slot);
    return false;
}

// Moves a world object to a point with its grid, tile or leaf links and its emitter.
bool MoveObjectTo(EventCtx& c, int index, const float* point, EventFlow* f) {
    // Tested before anything is touched, so a refused move leaves the object in its old place with
    // its links intact. Only x and z matter to the grid; the height is not limited.
    if (point[0] < 0 || point[2] < 0 || point[0] >= kGridExtent || point[2] >= kGridExtent) {
        *f = Event_Stop(c, "point %g, %g outside the object grid", point[0], point[2]);
        return false;
    }
    GOBJ* obj = gTerrObj[index];
    // Remembered up front so that an object which was not in the grid is not added to it by the
    // move. The removal must come before base is overwritten, since it is given the old position.
    bool listed = obj->gridCell >= 0;
    if (listed) REMOLIST(obj, obj->base);
    for (int k = 0; k < 3; ++k) obj->base[k] = point[k];
    GOBJ_SetPosition(obj, obj->base);
    if (listed) ADDOLIST(obj, obj->base);
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
    // A negative emitter index means the object has none. The emitter is placed at the centre, not
    // at the base.
    if (obj->emitter >= 0) MoveObjectEmitter(obj->emitter, obj->centre);
    return true;
}

// The navigation point index of `navId` in a loaded piece, 0 when there is none.
int NavIndex(EventCtx& c, const BSPMap* map, int navId, EventFlow* f) {
    // There are three kinds of result: -1 with a stop stored in *f, 0 for no point, and a positive
    // index that can be used. For example, id 20000 stops the event, while id -5 quietly gives 0.
    if (navId >= kNavIdLimit) {
        *f = Event_Stop(c, "navigation id %d out of range", navId);
        return -1;
    }
    if (!map || navId <= 0) return 0;
    int index = GetNavPntIdx(map, navId);
    // The lookup result is held to 1..numNavPoints-1, so callers may index navPoints with any
    // positive result.
    return (index > 0 && index < map->numNavPoints) ? index : 0;
}

// True means only that the piece number is in range; *map can still be null. Commands 61 and 77
// rely on NavIndex turning a null map into 0, while 33 and 34 treat it as fatal.
bool LoadedPiece(EventCtx& c, int piece, const BSPMap** map, EventFlow* f) {
    if (piece < 0 || piece >= MAX_BSP_PIECES) {
        *f = Event_Stop(c, "BSP piece %d out of range", piece);
        return false;
    }
    *map = BSPMapTable[piece].map;
    return true;
}

// Writes to a separate output so that an object's own base can be passed in without being moved.
void Raised(const float* p, float dy, float* out) {
    out[0] = p[0];
    out[1] = p[1] + dy;
    out[2] = p[2];
}

// The index must name an existing object, because it is dereferenced without a test. Callers pass
// only non-negative results of Event_TagObject.
void ObjectSound(int sound, int index) {
    const float offset[3] = {0.0f, gTerrObj[index]->halfHeight, kObjectSoundRange};
    NetMsg_SFX(sound, 10, index, offset);
}

// Position of attach bone `bone` (0..27) of an object's model; false when it has none.
bool BonePoint(const GOBJ* obj, int bone, float* out, float* matrix) {
    return GetZEMModelBonePositionByName(obj->model, gAttachPointNames[bone], out, matrix) != 0;
}

// Forwards the first three command values as they are, so every missile command must keep its
// missile parameters in v[0] to v[2]. A target of -1 is passed when the shot goes to a point and
// not to a creature.
void Missile(const int32_t* v, const float* from, int target, const float* to, int flag) {
    LaunchEventMissile(v[0], v[1], v[2], from, target, to, flag);
}

}  // namespace

// True means the command number belongs here, even if the command did nothing or stopped the
// event; false means the number is not handled. *flow is written only for a stop, the branch of
// command 60 and the goto of command 94, so otherwise it keeps the caller's value. A tag with no
// object or monster is generally skipped quietly, while a number out of range stops the event.
bool EventCmd_RunWorld(EventCtx& c, EventFlow* flow) {
    EventFlow& f = *flow;
    const int32_t* v = c.v;
    const int a = c.activator;
    float p[3], q[3];
    switch (c.cmd) {
        // The item is checked first, so the point is looked up only for a valid item. As in many
        // commands here, the piece number comes after the three coordinates.
        case 18:
            if (CheckItem(c, v[0], &f) && Event_PiecePoint(c, v[4], v[1], v[2], v[3], "ZORN4: SETOBJECT BSP IS NULL", p, &f))
                PUTITEM(v[0], p, kItemLift, 64, 3, nullptr);
            return true;
        case 27:
            if (Event_PiecePoint(c, v[4], v[1], v[2], v[3], "ZORN4: GENMONSTER BSP IS NULL", p, &f))
                GenerateEncounter(PickSpawnPC(gControlPC), p, v[8] ? 3 : 1, v[0], v[5], v[6], v[7]);
            return true;
        case 33: case 34: {
            const BSPMap* map = nullptr;
            if (!LoadedPiece(c, v[0], &map, &f)) return true;
            // A null map has to be caught here, because NavIndex would turn it into 0 and the move
            // would go ahead without a piece.
            if (!map) FatalError("ZORN4: XLATETOBSP BSP IS NULL");
            int na = NavIndex(c, map, v[1], &f), nb = NavIndex(c, map, v[2], &f);
            // Only -1 ends the command. A result of 0 is passed on, so either point may be left
            // out.
            if (na < 0 || nb < 0) return true;
            if (Event_RowValid(a)) Event_XlateToBSP(a, v[0], na, nb);
            return true;
        }
        // Wakes up to four tagged monsters; entries of zero or less are unused. Only dormant
        // monsters get their saved state back, so a monster that is already awake does not have
        // its current state overwritten.
        case 37:
            for (int i = 0; i < 4; ++i) {
                if (v[i] <= 0) continue;
                int row = Event_TagRow(v[i]);
                if (!Event_RowAlive(row) || gMonsterAIState[row] != kAIStateDormant) continue;
                gMonsterAIState[row] = gMonsterPrevAIState[row];
                RemoveMonsterAlerts(row);
                SetMonsterTarget(row, PickSpawnPC(gControlPC), 1);
            }
            return true;
        // Fires from the base of the tagged object towards the point v[4] units straight above it,
        // or below it when v[4] is negative.
        case 38: {
            int index = Event_TagObject(v[3]);
            if (index < 0) return true;
            Raised(gTerrObj[index]->base, static_cast<float>(v[4]), q);
            Missile(v, gTerrObj[index]->base, -1, q, 1);
            return true;
        }
        // The point is resolved before the activator is looked at, so a bad piece is reported even
        // when there is nobody to affect.
        case 39: case 40:
            if (!Event_PiecePoint(c, v[1], v[3], v[4], v[5], "ZORN4: INPOOLBSP IS NULL", p, &f)) return true;
            if (!Event_RowValid(a)) return true;
            if (c.cmd == 39)
                EventPool_Apply(v[0], a, static_cast<float>(v[2]), p);
            else
                EventHazard_Apply(v[0], a, static_cast<float>(v[2]), p);
            return true;
        case 41: {
            int index = Event_TagObject(v[0]);
            if (index >= 0) NetMsg_OBJTWID(index, v[1], v[2], v[3]);
            return true;
        }
        // Piece -1 is accepted here. The piece and point belong to the requested spoke, so the
        // point is passed on unconverted and not looked up in the pieces loaded now.
        case 42:
            if (v[0] < 0 || v[0] >= kSceneSpokes) {
                f = Event_Stop(c, "spoke %d out of range", v[0]);
                return true;
            }
            if (v[1] < -1 || v[1] >= MAX_BSP_PIECES) {
                f = Event_Stop(c, "BSP piece %d out of range", v[1]);
                return true;
            }
            p[0] = static_cast<float>(v[5]);
            p[1] = static_cast<float>(v[6]);
            p[2] = static_cast<float>(v[7]);
            Level_RequestSpokeChange(v[0], v[1], p, v[2], v[3]);
            return true;
        case 45: {
            if (!Event_RowValid(a)) return true;
            // Damage is four thirds of v[0] less a random part bounded by half of v[0]. With v[0]
            // = 30 that is 40 less a draw with bound 15. With v[0] = 1 half is 0, so no draw is
            // made and the damage is 1. The bound is capped at 65536.
            int half = v[0] / 2;
            int d = 4 * v[0] / 3 - (half > 0 ? static_cast<int>(Rand_Below(half > 65536 ? 65536 : half)) : 0);
            DamageMonster(a, d, -1, nullptr, PickHurtSoundId(d), -1, 0);
            // Aliveness is tested after the damage, because the hit may have killed the monster.
            if (v[1] && Event_RowAlive(a)) PoisonMonster(a, a, v[1], 3);
            return true;
        }
        case 52: {
            if (!CheckSlot(c, v[5], &f) || !CheckItem(c, v[0], &f)) return true;
            if (!Event_PiecePoint(c, v[4], v[1], v[2], v[3], "ZORN4: SETOBJECT BSP IS NULL", p, &f)) return true;
            // A slot holds the index of a world object, or -1 when free. An occupied slot is left
            // alone with a status message, and the event carries on.
            int32_t& slot = gOccupiedSlot[gSpokeNumber][v[5]];
            if (slot != -1) {
                ShowStatusMessage("SETOCCUPIED ALREADY OCCUPIED!!!");
                return true;
            }
            slot = PUTITEM(v[0], p, kItemLift, 0, 3, nullptr);
            // The new index can be negative or have no object behind it, so the follow-up messages
            // are sent only for an item that really exists.
            if (slot >= 0 && gTerrObj[slot]) {
                NetMsg_OBJTWID(slot, 9, v[6], 0);
                if (v[7]) NetMsg_OBJTWID(slot, 3, 1, 0);
            }
            return true;
        }
        case 53: {
            if (!CheckSlot(c, v[0], &f)) return true;
            int index = Event_SlotObject(v[0]);
            // The terrain list entry is removed before the delete message, while the index still
            // names the object. Spokes without terrain skip that step.
            if (index >= 0) {
                if (TerrainSpoke()) TerrQuad_RemoveListObject(2, index);
                NetMsg_DELTERRO(index);
            }
            // Cleared even when no object was found, so that commands 52 and 72 can fill the slot
            // again.
            gOccupiedSlot[gSpokeNumber][v[0]] = -1;
            return true;
        }
        // Fires from a given point to a height above the tagged object. The two commands differ
        // only in the last missile flag, 1 for 54 and 0 for 75.
        case 54: case 75: {
            if (!Event_PiecePoint(c, v[8], v[5], v[6], v[7], "ZORN4: SETOBJECT BSP IS NULL", p, &f)) return true;
            int index = Event_TagObject(v[3]);
            if (index < 0) return true;
            Raised(gTerrObj[index]->base, static_cast<float>(v[4]), q);
            Missile(v, p, -1, q, c.cmd == 54 ? 1 : 0);
            return true;
        }
        // v[4] changes meaning between the two: for 59, which moves the activator, it is the last
        // teleport argument; for 73 it is the tag of the monster to move, and v[5] takes over as
        // that argument.
        case 59: case 73: {
            int piece = v[3];
            if (!Event_PiecePoint(c, piece, v[0], v[1], v[2], "ZORN4: TELEPORT BSP IS NULL", p, &f)) return true;
            int row = c.cmd == 59 ? a : Event_TagRow(v[4]);
            if (Event_RowValid(row)) Creature_Teleport(row, piece, p, c.cmd == 59 ? v[4] : v[5]);
            return true;
        }
        // Jumps when the tagged monster's position lies in the box, with the faces counted as
        // inside. A missing monster gives Next. The test is for a row in use, not for a living
        // monster.
        case 60: {
            if (!Event_CheckRecord(c, v[1], gNumBoundAreas, "bound area", &f)) return true;
            int row = Event_TagRow(v[2]);
            bool inside = row >= 0 && Monster[row].inUse;
            const BoundArea& area = gBoundArea[v[1]];
            for (int k = 0; inside && k < 3; ++k)
                inside = Monster[row].position[k] >= area.boxMin[k] && Monster[row].position[k] <= area.boxMax[k];
            f = inside ? EventFlow::Jump : EventFlow::Next;
            return true;
        }
        // Piece -1 makes the command do nothing. Nor does anyone turn when the map is not loaded
        // or the point is not found, since NavIndex then gives 0.
        case 61: {
            if (v[0] == -1) return true;
            const BSPMap* map = nullptr;
            if (!LoadedPiece(c, v[0], &map, &f)) return true;
            int index = NavIndex(c, map, v[1], &f);
            if (index > 0 && Event_RowValid(a)) Creature_FacePoint(a, map->navPoints[index].pos);
            return true;
        }
        case 64: {
            int index = Event_TagObject(v[0]);
            if (index < 0) return true;
            // Animation and sound are independent: an object without a model can still make its
            // sound.
            if (gTerrObj[index]->model) SetPropAnim(index, v[1], 1, 1.0f);
            int sound = PropRec_GetSound(gTerrObjRecNo[index]);
            if (sound > 0) ObjectSound(sound, index);
            return true;
        }
        case 65: {
            int ia = Event_TagObject(v[0]), ib = Event_TagObject(v[1]);
            if (ia < 0 || ib < 0) return true;
            // Both positions are copied before either move, because the first move overwrites the
            // base that the second one needs.
            float pa[3], pb[3];
            for (int k = 0; k < 3; ++k) {
                pa[k] = gTerrObj[ia]->base[k];
                pb[k] = gTerrObj[ib]->base[k];
            }
            if (!MoveObjectTo(c, ia, pb, &f) || !MoveObjectTo(c, ib, pa, &f)) return true;
            // Only the host queues the moved objects for the network.
            if (Net_IsNetworkHost()) {
                NetMsg_ADDPUSHPACKLIST(gTerrObj[ia]);
                NetMsg_ADDPUSHPACKLIST(gTerrObj[ib]);
            }
            return true;
        }
        // Unlike the missiles sent to a point, this one passes the activator as target along with
        // its present position, so a living activator is required.
        case 66: {
            int index = Event_TagObject(v[3]);
            if (index < 0 || !Event_RowAlive(a)) return true;
            Raised(gTerrObj[index]->base, static_cast<float>(v[4]), p);
            Missile(v, p, a, Monster[a].position, 0);
            return true;
        }
        case 68: NetMsg_PLAYSFX2D(v[0]); return true;
        case 71: {
            // The count is capped at the table size to keep the loop inside the arrays, and empty
            // entries are skipped.
            int end = gTerrObjCount < MAX_WORLDOBJECTS ? gTerrObjCount : MAX_WORLDOBJECTS;
            for (int i = 0; i < end; ++i) {
                if (!gTerrObj[i] || gTerrObjRecNo[i] != v[0]) continue;
                gTerrObjRecNo[i] = v[1];
                // Objects of kind 4 hold the item id in their extension as well, so both copies
                // are changed together to keep them in step.
                if (gTerrObj[i]->kindCode == 4 && gTerrObjExt[i]) ObjectExt_SetItemId(i, v[1]);
            }
            return true;
        }
        case 72: {
            if (!CheckSlot(c, v[5], &f) || !CheckItem(c, v[0], &f)) return true;
            if (!WorldTag_Lookup(v[1])) return true;
            int32_t& slot = gOccupiedSlot[gSpokeNumber][v[5]];
            if (slot != -1) {
                ShowStatusMessage("YSETOCCUPIED ALREADY OCCUPIED!");
                return true;
            }
            int index = Event_TagObject(v[1]);
            // The coordinates are an offset when the tag has an object, and absolute when the tag
            // is known but has none. With a base of (1000, 0, 500), values 10, 20, 30 give (1010,
            // 20, 530).
            for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(v[2 + k]) + (index >= 0 ? gTerrObj[index]->base[k] : 0);
            const float angles[3] = {0.0f, static_cast<float>(v[6]), 0.0f};
            slot = CreateWorldItem(v[0], p, angles, v[7] != 0);
            if (slot >= 0 && v[7]) NetMsg_OBJTWID(slot, 3, 1, 0);
            return true;
        }
        case 76: {
            if (v[0] < 0) {
                f = Event_Stop(c, "monster %d out of range", v[0]);
                return true;
            }
            if (!Event_PiecePoint(c, v[4], v[1], v[2], v[3], "ZORN4: GENMONSTER BSP IS NULL", p, &f)) return true;
            // With piece -1 the point is in the open world, so it is dropped to the floor, but
            // only when terrain and its grid are there to drop it on.
            if (v[4] == -1 && TerrainSpoke() && gSpokeHasTerrain && gWorldGrid) DropPointToFloor(gWorldGrid, p, 0.0f);
            const float angles[3] = {0.0f, static_cast<float>(v[5]), 0.0f};
            int pc = Event_RowValid(a) ? a : PickSpawnPC(gControlPC);
            // Bit 0x80 of v[7] selects the plain spawn, which ignores v[6], v[8] and the other
            // bits of v[7].
            if (v[7] & 0x80)
                SpawnMonster(pc, p, angles, v[0], v[9]);
            else
                SpawnMonsterAt(pc, p, angles, v[0], static_cast<float>(v[6]), v[7], v[8], v[9]);
            return true;
        }
        case 77: {
            const BSPMap* map = nullptr;
            if (v[0] <= 0 || !LoadedPiece(c, v[1], &map, &f)) return true;
            int index = NavIndex(c, map, v[0], &f);
            if (index <= 0) return true;
            // The cast is needed because LoadedPiece hands out a const map. Bit 0 is changed in
            // the loaded map itself, so all users of that map see it; the other bits are kept.
            uint16_t& flags = const_cast<BSPMap*>(map)->navPoints[index].flags;
            flags = v[2] ? (flags | 1u) : (flags & ~1u);
            return true;
        }
        case 78: {
            if (v[9] != -1) {
                if (!Event_PiecePoint(c, v[9], v[3], v[4], v[5], "ZORN4: SETOBJECT BSP IS NULL", p, &f) ||
                    !Event_PiecePoint(c, v[9], v[6], v[7], v[8], "ZORN4: SETOBJECT BSP IS NULL", q, &f))
                    return true;
            } else {
                for (int k = 0; k < 3; ++k) {
                    p[k] = static_cast<float>(v[3 + k]);
                    q[k] = static_cast<float>(v[6 + k]);
                }
                // On terrain the second point is an offset from the first, added after the drop so
                // that it follows the floor height. If (100, 0, 200) lands at height 50, an offset
                // of (0, 30, 0) gives (100, 80, 200). Without terrain both points are absolute.
                if (TerrainSpoke() && gSpokeHasTerrain && gWorldGrid) {
                    DropPointToFloor(gWorldGrid, p, 0.0f);
                    for (int k = 0; k < 3; ++k) q[k] += p[k];
                }
            }
            // A missile number of -1 launches nothing, though the points above have still been
            // checked.
            if (v[0] != -1) Missile(v, p, -1, q, v[2] == -1 ? 1 : 0);
            return true;
        }
        case 82: {
            if (!Event_PiecePoint(c, v[4], v[1], v[2], v[3], "ZORN4: MOVEPROP BSP IS NULL", p, &f)) return true;
            int index = Event_TagObject(v[0]);
            if (index >= 0 && MoveObjectTo(c, index, p, &f) && Net_IsNetworkHost()) NetMsg_ADDPUSHPACKLIST(gTerrObj[index]);
            return true;
        }
        // v[4] chooses how the coordinates are read: zero or more is a piece they belong to, -2
        // makes them relative, and other negative values make them absolute.
        case 86: {
            int index = Event_TagObject(v[0]);
            if (v[4] >= 0) {
                if (!Event_PiecePoint(c, v[4], v[1], v[2], v[3], "ZORN4: PROPWALK BSP IS NULL", p, &f)) return true;
            } else {
                for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(v[1 + k]);
                // Relative to where the object is walking to, or to where it stands when it is not.
                if (v[4] == -2 && index >= 0) {
                    const int walk = PropWalk_Find(index);
                    // Using the walk's goal lets steps add up. An object now at x 450 and walking
                    // to 500 that is told to go 100 further ends at 600, not 550.
                    const float* from = walk >= 0 ? gPropWalk[walk].point : gTerrObj[index]->base;
                    for (int k = 0; k < 3; ++k) p[k] += from[k];
                }
            }
            if (index >= 0) PropWalk_Start(index, v[5], p);
            return true;
        }
        case 88: case 110: {
            int index;
            if (c.cmd == 110) {
                if (!CheckSlot(c, v[0], &f)) return true;
                index = Event_SlotObject(v[0]);
            } else {
                index = Event_TagObject(v[0]);
            }
            // The value is inverted: v[1] = 0 sends 1 and anything else sends 0.
            if (index >= 0) NetMsg_OBJTWID(index, 3, v[1] == 0 ? 1 : 0, 0);
            return true;
        }
        // The area is checked before the queue, so a bad area number stops the event even when
        // CheckQEvent would have held back the push.
        case 89:
            if (!Event_CheckRecord(c, v[1], gNumBoundAreas, "bound area", &f)) return true;
            if (CheckQEvent(v[0]) == 0 && Event_RowValid(a)) {
                const BoundArea& area = gBoundArea[v[1]];
                float lo[3], hi[3];
                for (int k = 0; k < 3; ++k) {
                    lo[k] = area.boxMin[k];
                    hi[k] = area.boxMax[k];
                }
                Creature_PushFromAxis(a, lo, hi, static_cast<float>(v[2]), v[3]);
            }
            return true;
        case 90: {
            int index = Event_TagObject(v[0]);
            if (index < 0 || gTerrObj[index]->emitter < 0) return true;
            p[0] = p[1] = p[2] = 0.0f;
            GetObjectEmitterPos(gTerrObj[index]->emitter, p);
            // Packs v[2], v[3] and v[4] into one byte each, from high to low: 255, 128, 0 becomes
            // 0xFF8000. The masks keep a larger value from spilling into its neighbour.
            int32_t colour = ((v[2] & 0xFF) << 16) | ((v[3] & 0xFF) << 8) | (v[4] & 0xFF);
            // The same v[1] is scaled by 16 here but used as it stands for the second light: 10
            // gives 160 and 10.
            AddColorLight(p, colour, static_cast<float>(v[1]) * 16.0f, 0, 0);
            AddLightAtPoint(p, static_cast<float>(v[1]), 0, static_cast<float>(v[2]), static_cast<float>(v[3]),
                            static_cast<float>(v[4]));
            return true;
        }
        case 91: {
            if (!Event_PiecePoint(c, v[4], v[1], v[2], v[3], "ZORN4: PROPWALK BSP IS NULL", p, &f)) return true;
            int index = Event_TagObject(v[0]);
            if (index >= 0) PropCircle_Start(index, v[5], p, v[6], v[7]);
            return true;
        }
        case 92: {
            int index = Event_TagObject(v[0]);
            if (index >= 0) PropWalk_RemoveObject(gTerrObj[index]);
            return true;
        }
        case 93: {
            int row = v[0] > 0 ? Event_TagRow(v[0]) : -1;
            if (!Event_RowAlive(row)) return true;
            if (v[1])
                Monster[row].flags |= MONF_INVULNERABLE;
            else
                Monster[row].flags &= ~MONF_INVULNERABLE;
            NetMsg_VULNERABLE(row, v[1]);
            return true;
        }
        case 94:
            // Moonbridge_Start supplies the instruction to continue from, so c.next must be set
            // whenever the flow is Goto.
            c.next = Moonbridge_Start(c.instr + 4, c.P);
            f = EventFlow::Goto;
            return true;
        case 95: {
            if (!Event_CheckRecord(c, v[1], gNumBoundAreas, "bound area", &f)) return true;
            int index = Event_TagObject(v[0]);
            if (index < 0) return true;
            BoundArea& area = gBoundArea[v[1]];
            // The height is taken before the bottom is changed, so the box moves without being
            // stretched. A box from 100 to 160, an object base at 300 and v[2] = -20 give 280 to
            // 340.
            float height = area.boxMax[1] - area.boxMin[1];
            area.boxMin[1] = gTerrObj[index]->base[1] + static_cast<float>(v[2]);
            area.boxMax[1] = area.boxMin[1] + height;
            return true;
        }
        case 97: {
            int index = Event_TagObject(v[3]);
            float m[9];
            if (index < 0 || !GetZEMModelBonePositionByName(gTerrObj[index]->model, "EmitBase", p, m)) return true;
            PointAtHeading(p, q, static_cast<float>(v[4]), kEmitRange, 0.0f);
            // The source tag is a global read around the launch, so it is set just before and put
            // back to 0 at once; otherwise later missiles would carry this object's tag.
            gEventMissileSourceTag = gTerrObj[index]->tag;
            Missile(v, p, -1, q, 1);
            gEventMissileSourceTag = 0;
            return true;
        }
        case 98:
            if (v[1] < 0 || v[1] >= kChessmen) {
                f = Event_Stop(c, "chessman %d out of range", v[1]);
                return true;
            }
            Chessman_Move(v[0], v[1]);
            return true;
        case 99: {
            if (!CheckItem(c, v[0], &f)) return true;
            int index = Event_TagObject(v[1]);
            float m[9];
            // The order of the tests matters: the bone number must be in range before BonePoint
            // uses it as an index. The matrix it fills then gives the new item the bone's
            // orientation.
            if (index < 0 || v[2] < 0 || v[2] >= kAttachPointNames || !BonePoint(gTerrObj[index], v[2], p, m))
                return true;
            float angles[3];
            GetAnglesFromMatrix(angles, m);
            CreateWorldItem(v[0], p, angles, 0);
            return true;
        }
        case 100: Chessman_Setup(v[0], v[1], v[2], v[3]); return true;
        // A first value of -1 removes beam v[1]. Otherwise both ends must resolve before a beam is
        // added, and a failure at the first end skips the second.
        case 102:
            if (v[0] == -1) {
                LightBeam_Remove(v[1]);
            } else if (Event_PiecePoint(c, v[8], v[2], v[3], v[4], "ZORN4: LIGHTBEAM BSP IS NULL", p, &f) &&
                       Event_PiecePoint(c, v[8], v[5], v[6], v[7], "ZORN4: LIGHTBEAM BSP IS NULL", q, &f)) {
                LightBeam_Add(p, q, v[0], v[1]);
            }
            return true;
        case 103: {
            if (v[0] == -1) {
                LightBeam_Remove(v[1]);
                return true;
            }
            int ia = Event_TagObject(v[2]), ib = Event_TagObject(v[4]);
            if (ia < 0 || ib < 0 || v[3] < 0 || v[3] >= kAttachPointNames || v[5] < 0 || v[5] >= kAttachPointNames)
                return true;
            float m[9];
            // The beam is given the bone positions as they are now and not the objects, so it has
            // no link to follow if they move later.
            if (!BonePoint(gTerrObj[ia], v[3], p, m) || !BonePoint(gTerrObj[ib], v[5], q, m)) return true;
            p[1] += static_cast<float>(v[6]);
            q[1] += static_cast<float>(v[6]);
            LightBeam_Add(p, q, v[0], v[1]);
            return true;
        }
        case 107: {
            int index = Event_TagObject(v[0]);
            int row = Event_TagRow(v[1]);
            if (index < 0 || !Event_RowAlive(row) || !Monster[row].obj) return true;
            // Tag 0 clears the setting. The object named by v[0] must exist even for clearing,
            // because a missing one has already ended the command.
            GOBJ_SetIgnoreTag(Monster[row].obj, v[2] ? gTerrObj[index]->tag : 0);
            return true;
        }
        case 108: {
            if (!Event_PiecePoint(c, v[3], v[0], v[1], v[2], "ZORN4: BLASTBACK BSP IS NULL", p, &f)) return true;
            int spared = Event_TagRow(v[6]);
            int end = gMonsterCount < MAX_MONSTER ? gMonsterCount : MAX_MONSTER;
            for (int row = 0; row < end; ++row) {
                if (row == spared || !Event_RowAlive(row) || !Monster[row].obj) continue;
                const float* centre = Monster[row].obj->centre;
                float dx = centre[0] - p[0], dy = centre[1] - p[1], dz = centre[2] - p[2];
                // Distance runs from the point to each monster's centre and must be less than
                // v[4]: with v[4] = 100, 99.9 is hit and 100 is not. A v[4] of zero or less hits
                // nobody.
                if (static_cast<int>(std::sqrt(dx * dx + dy * dy + dz * dz)) < v[4]) ReactMonsterToHit(-1, row, v[5], p);
            }
            return true;
        }
        case 111:
            if (Event_PiecePoint(c, v[3], v[0], v[1], v[2], "ZORN4: TELEPORT BSP IS NULL", p, &f)) Party_Teleport(p);
            return true;
        case 112: {
            int index = Event_TagObject(v[0]);
            if (index < 0) return true;
            // The model is opened before the animation is set on it; command 64 likewise animates
            // only an object that has a model.
            OpenPropModel(index, 1);
            SetPropAnim(index, 19, 1, 1.0f);
            return true;
        }
        case 113: {
            int index = Event_TagObject(v[1]);
            if (index >= 0) ObjectSound(v[0], index);
            return true;
        }
        default: return false;
    }
}
