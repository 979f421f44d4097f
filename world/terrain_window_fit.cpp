// The host's window keeps every connected player inside it. A player's creature lives in the
// creature row of its player-table slot.
#include <algorithm>

#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "world/terrain_map.h"

namespace {

// The creature of a connected player in the world, or null.
const GOBJ* PlayerBody(int slot) {
    if (gNetPlayerTable.playerId[slot] == 0 || slot >= MAX_MONSTER) return nullptr;
    const auto& row = Monster[slot];
    return row.inUse && row.obj ? row.obj : nullptr;
}

int BlockOf(float world) { return static_cast<int>(world / kTerrCellUnits) / kTerrBlockCells; }

}  // namespace

void TerrQuad_FitWindowToPlayers(int bx, int bz, int* wx, int* wz) {
    int lo[2] = {bx, bz}, hi[2] = {bx, bz};
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        if (const GOBJ* body = PlayerBody(slot)) {
            const int b[2] = {BlockOf(body->base[0]), BlockOf(body->base[2])};
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], b[a]);
                hi[a] = std::max(hi[a], b[a]);
            }
        }
    int* origin[2] = {wx, wz};
    for (int a = 0; a < 2; ++a)
        if (hi[a] - lo[a] == 1) *origin[a] = std::clamp(lo[a] - 1, 0, kTerrWindowMaxOrigin);
}

int TerrQuad_PlayersInWindow(int wx, int wz) {
    int x0, z0, x1, z1;
    TerrQuad_GetBlockWindowBounds(wx, wz, &x0, &z0, &x1, &z1);
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        if (const GOBJ* body = PlayerBody(slot)) {
            const float x = body->base[0], z = body->base[2];
            if (x < static_cast<float>(x0) || x > static_cast<float>(x1) || z < static_cast<float>(z0) ||
                z > static_cast<float>(z1))
                return 0;
        }
    return 1;
}
