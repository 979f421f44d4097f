// NPC statements that act on the NPC's body and the world: hostility and targets, walking,
// following and facing, modes, flags and poses, equipment, teleports, missiles, sounds,
// tints, dropped items, prop animations and switches.
#include <cmath>
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_appearance.h"
#include "creatures/damage.h"
#include "creatures/fight.h"
#include "creatures/item_use.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/effect_messages.h"
#include "objects/gobj.h"
#include "objects/world_items.h"
#include "script/event_effects.h"
#include "script/event_local.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_script_local.h"
#include "script/scene.h"
#include "shell/entry.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/nav_points.h"
#include "world/path_ai.h"
#include "world/terrain_map.h"

namespace {

// Turns one numbered script statement and its integer operands into changes to the current NPC,
// reached through NPC_Self, gNPCRow and gNPCRec. Simple cases write monster or dialogue fields
// directly, while others go through creature, object and network calls. WalkTo and StopWalking
// share MONF_KEEPS_POST and the stored destination, and clear the route only when the order really
// changes. A handled number returns true even if its operands are refused, so false means only
// that the number is not handled here.
constexpr int kEntityIdsPerPiece = 100000;

void SetFlag(uint32_t bit, int on) {
    MonsterData& m = NPC_Self();
    if (on) m.flags |= bit; else m.flags &= ~bit;
}

// Clears the target row and the engaged mark together, so the NPC is not left engaged with nobody.
void DropTarget() {
    MonsterData& m = NPC_Self();
    m.targetRow = -1;
    m.engaged = 0;
}

void ResetMovement(MonsterData& m) {
    PathAI_ClearNav(&m.path);
    m.planTimer = 0;
}

// Resets the route only if the NPC had a post to walk to, so a repeated stop leaves other movement
// alone.
void StopWalking() {
    MonsterData& m = NPC_Self();
    const bool was = (m.flags & MONF_KEEPS_POST) != 0;
    m.flags &= ~MONF_KEEPS_POST;
    if (was) ResetMovement(m);
}

// A script may give the same order again and again; an unchanged destination keeps its route and
// plan timer, where a reset each time would restart the walk. The comparison is byte for byte, so
// the slightest change counts as a new destination.
void WalkTo(const float* point) {
    MonsterData& m = NPC_Self();
    const bool same = (m.flags & MONF_KEEPS_POST) && std::memcmp(m.destination, point, sizeof m.destination) == 0;
    m.flags |= MONF_KEEPS_POST;
    std::memcpy(m.destination, point, sizeof m.destination);
    if (!same) ResetMovement(m);
}

// A BSP piece named by a statement, or a stop.
bool PieceChecked(int piece) {
    if (piece >= 0 && piece < MAX_BSP_PIECES) return true;
    NPCScript_Stop("BSP piece %d out of range", piece);
    return false;
}

// Tenths of a cell to world units (toward zero).
float Tenths(int v) { return static_cast<float>(v / 10) * 1024.0f + static_cast<float>(v % 10) * 102.4f; }

// The point of TELEPORT and WALKTO; false after a stop.
bool ScriptPoint(int piece, int x, int y, int z, float* p) {
    // Operands are tenths of a cell of 1024 units: 25 gives 2 * 1024 + 5 * 102.4 = 2560.
    p[0] = Tenths(x);
    p[1] = Tenths(y);
    p[2] = Tenths(z);
    // With a piece number of 0 or more the point is relative to that piece's origin; a negative
    // number leaves it in world coordinates.
    if (piece >= 0) {
        if (!PieceChecked(piece)) return false;
        const BSPMap* map = BSPMapTable[piece].map;
        if (!map) FatalError("ZORN4: TELEPORT-SETDEST BSP IS NULL");
        for (int k = 0; k < 3; ++k) p[k] += map->origin[k];
    } else if (gSpokeHasTerrain && gWorldGrid && TerrainHeightAt(p, 1)) {
        // One cell is added to the height when the terrain lookup succeeds.
        p[1] += 1024.0f;
    }
    return true;
}

// The matrix is updated along with the angle, so the new heading takes effect at once.
void SetHeading(int h) {
    MonsterData& m = NPC_Self();
    m.angles[1] = static_cast<float>(h);
    UpdateMonsterMatrix(gNPCRow);
}

}  // namespace

bool NPCStmt_World(int op, const int32_t* o, NPCFlow*) {
    NPCDialogRec& rec = *gNPCRec;
    MonsterData& m = NPC_Self();
    switch (op) {
        case 20:
            // -1 means hostile to nobody. An NPC that already has an enemy keeps it, and its
            // action timer is not restarted.
            if (rec.hostileTo == -1) {
                rec.hostileTo = static_cast<int8_t>(gTalkPC);
                m.actionTimer = 0;
            }
            m.flags &= ~MONF_NONCOMBAT;
            // A party member already targeted is kept; only another target, or none, is replaced
            // by the talking PC.
            if (!NPC_IsPC(NPC_Target())) SetMonsterTarget(gNPCRow, gTalkPC, 1);
            return true;
        case 27:
            if (o[0] >= kSceneSpokes) NPC_Fatalf("*ERROR* Spoke# %d Out Of Range", o[0]);
            if (o[1] >= kSpokeSwitches) NPC_Fatalf("*ERROR* Flag# %d Out Of Range", o[1]);
            if (o[0] < 0 || o[1] < 0) NPCScript_Stop("switch %d of spoke %d out of range", o[1], o[0]);
            else gSwitchState[o[0]][o[1]] = static_cast<uint8_t>(o[2]);
            return true;
        case 37: {
            // Point 0 is the order to stop and is tested first, so the piece operand does not
            // matter then.
            if (o[1] == 0) {
                StopWalking();
                return true;
            }
            // Piece -1 is passed over quietly, while any other bad piece number stops the script.
            if (o[0] == -1 || !PieceChecked(o[0])) return true;
            const BSPMap* map = BSPMapTable[o[0]].map;
            if (!map || o[1] <= 0 || o[1] >= 20000) return true;
            const int index = GetNavPntIdx(map, o[1]);
            // Index 0 is refused along with negative ones, so only indices from 1 to numNavPoints
            // - 1 start a walk.
            if (index > 0 && index < map->numNavPoints) WalkTo(map->navPoints[index].pos);
            return true;
        }
        case 38: NPC_SetMode(gNPCRow, o[0]); return true;
        case 39:
            SetFlag(MONF_NONCOMBAT, o[0]);
            if (o[0]) DropTarget();
            return true;
        case 41:
            rec.hostileTo = -1;
            DropTarget();
            return true;
        case 42: {
            // The target is tested before the slot, so without a target even a bad slot number
            // passes without a stop.
            const int t = NPC_Target();
            if (t < 0) return true;
            if (o[0] < 0 || o[0] >= 10) {
                NPCScript_Stop("carried slot %d out of range", o[0]);
                return true;
            }
            m.actionSlot = o[0];
            UseMonsterItem(gNPCRow, t, -1, o[0]);
            m.engaged = 1;
            return true;
        }
        case 43: {
            // Without a target the attack falls back on row 0, the first party row.
            const int t = NPC_Target() < 0 ? 0 : NPC_Target();
            OPFIGHT(gNPCRow, t, 0);
            m.engaged = 1;
            return true;
        }
        case 44:
            // An operand of -3 or below is negated and looked up among worn items, so -5 searches
            // for 5. The first active party member with a match becomes the target; if there is
            // none, the present target is dropped.
            if (o[0] <= -3) {
                for (int pc = 0; pc < kPartyRows; ++pc)
                    if (NPC_PCActive(pc) && PC_FindEquipped(gPCData[pc], -o[0]) >= 0) {
                        SetMonsterTarget(gNPCRow, pc, 1);
                        return true;
                    }
                DropTarget();
                return true;
            }
            // The range operand is in whole cells: 3 becomes 3072 units.
            NPC_SetTargetBy(o[0], static_cast<float>(o[1]) * 1024.0f);
            return true;
        case 50: SetFlag(0x2000, o[0]); return true;
        case 52: KillMonster(gNPCRow); return true;
        case 69:
            SetFlag(MONF_INVULNERABLE, o[0]);
            NetMsg_VULNERABLE(gNPCRow, o[0]);
            return true;
        case 76: {
            // The object number combines both operands: 12 in piece 3 gives 300012.
            const int index = Event_TagObject(o[0] + kEntityIdsPerPiece * o[1]);
            if (index >= 0 && gTerrObj[index]->model) SetPropAnim(index, o[2], 1, 1.0f);
            return true;
        }
        case 89:
            // The leader is stored as row + 1 so that 0 can mean no leader; PC 0 is stored as 1.
            if (o[0] > 0) m.leader = gTalkPC + 1;
            if (o[0] == 0) m.leader = 0;
            // A negative operand names a monster number. The old leader and the follow flag are
            // cleared first, so a failed search leaves the NPC following nobody.
            if (o[0] < 0) {
                m.leader = 0;
                m.flags &= ~MONF_FOLLOWS;
                // The search starts after the party rows and takes the first active match.
                for (int row = kPartyRows; row < MAX_MONSTER; ++row) {
                    const MonsterData& c = Monster[row];
                    if (c.inUse && c.lifeState == LIFE_ACTIVE && !(c.flags & MONF_INACTIVE) && c.monsterNumber == -o[0]) {
                        m.leader = row + 1;
                        m.flags |= MONF_FOLLOWS;
                        break;
                    }
                }
            }
            return true;
        case 90: rec.faceHeading = static_cast<int16_t>(o[0]); return true;
        case 93: SetFlag(MONF_FLEEING, o[0]); return true;
        case 94: SetMonsterStateAnim(gNPCRow, o[0], 1, 1.0f); return true;
        case 104: SetFlag(MONF_RUNS, o[0]); return true;
        case 106: {
            int item = o[0];
            // For NPC 42 the swap comes before the check, so equipping and unequipping both act on
            // item 28.
            if (gNPCNum == 42 && item == 205) item = 28;
            if (item <= 0 || !NPCScript_ItemChecked(item)) return true;
            if (o[1]) EquipMonsterItem(gNPCRow, item); else UnequipMonsterItem(gNPCRow, item);
            return true;
        }
        case 107: {
            float p[3];
            if (!ScriptPoint(o[0], o[1], o[2], o[3], p)) return true;
            Creature_Teleport(gNPCRow, o[0], p, 0);
            SetHeading(o[4]);
            return true;
        }
        case 108: {
            // The missile starts three quarters of the way up the body: a height of 200 puts it
            // 150 above the position.
            float from[3] = {m.position[0], m.position[1] + 0.75f * m.height, m.position[2]};
            LaunchEventMissile(o[0], o[1], o[2], from, -1, m.position, 1);
            return true;
        }
        case 109: {
            const float zero[3] = {};
            NetMsg_SFX(o[0], 1, gNPCRow, zero);
            return true;
        }
        case 110: {
            // Only -2 means stop here; other negative values go on to ScriptPoint as world
            // coordinates.
            if (o[0] == -2) {
                StopWalking();
                return true;
            }
            float p[3];
            if (ScriptPoint(o[0], o[1], o[2], o[3], p)) WalkTo(p);
            return true;
        }
        case 111:
            // NPC 147 passes its present tint level, where the others pass 255.
            if (o[0]) SetMonsterTint(gNPCRow, -1, gNPCNum == 147 ? m.tintLevel : 255, 0, 4);
            else SetMonsterTint(gNPCRow, 1, m.tintLevel, 255, 500);
            return true;
        case 112:
            if (o[0] > 0 && NPCScript_ItemChecked(o[0])) DropItemAtCreature(gNPCRow, o[0]);
            return true;
        case 113: SetHeading(o[0]); return true;
        case 120:
            if (m.obj) {
                // The sense is reversed: a nonzero operand clears the no-pick flag and so makes
                // the object pickable.
                if (o[0]) m.obj->flags &= ~GOBJF_NOPICK; else m.obj->flags |= GOBJF_NOPICK;
            }
            NetMsg_MONGOBJFLAGS(gNPCRow, 0, o[0]);
            return true;
        case 124:
            if (o[0])
                m.poseFlags |= kPoseNoTalkPose;
            else
                m.poseFlags &= static_cast<uint16_t>(~kPoseNoTalkPose);
            return true;
        default: return false;
    }
}
