/*
 * Runs a board game on one spoke, in which four monsters step back and forth along parallel tracks
 * until one meets an occupied square. Chessman_Setup resets the tracks, places the pieces and
 * moves the party to its start points; each Chessman_Move then advances one piece by a square, and
 * Chessman_End closes the game and releases the piece that ended it. A piece's square and
 * direction live in gChessTracks, while the running, moved, occupied and over marks are bytes in
 * the spoke's row of gSwitchState. The occupied marks are only tested during a move, not set by
 * it. Setup has to come before the first move, since it gives the tracks their starting values.
 */
#include "script/chessman.h"

#include "characters/party_roster.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "script/event_effects.h"
#include "script/npc_combat_services.h"
#include "script/npc_dialog_rec.h"
#include "script/scene.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/bsp.h"

ChessTrack gChessTracks[kChessmen];

namespace {

constexpr int kBoardPiece = 1;  // the BSP piece the board's points are relative to

// Relative to the board piece's origin.
constexpr float kStartPoints[kChessmen][3] = {
    {61440, 1024, -1024}, {67584, 1024, -1024}, {67584, 1024, -6144}, {61440, 1024, -6144}};
// Indexed by place in gPartyList, not by creature row.
constexpr float kPartyStart[kPartyRows][3] = {{16384, 256, -45568}, {20992, 256, -45568}, {14848, 256, -45568},
                                              {22528, 256, -45568}, {16384, 256, -47104}, {20992, 256, -47104},
                                              {14848, 256, -47104}, {22528, 256, -47104}};
// Tracks are 2560 apart in x and squares 2560 apart in z, so square 3 of track 0 lies at (14848,
// 1024, -42752) from the board piece's origin.
constexpr float kTrackX[kChessmen] = {14848, 17408, 19968, 22528};
constexpr float kSquareY = 1024;
constexpr float kSquareZ[kChessSquares] = {-35072, -37632, -40192, -42752};
constexpr float kStartHeading = 512;

constexpr int kZapKind = 123;
constexpr int kZapSound = 54;
constexpr float kZapHeight = 1152;

// Chessman_Place sets both bits, Chessman_Move clears only 0x20, and Chessman_End clears both.
constexpr uint32_t kHeld = 0x08 | 0x20;       // chessman flags that hold it in place
constexpr uint32_t kWalks = MONF_KEEPS_POST;  // walks to its move target
constexpr uint32_t kHealthy = MONF_INVULNERABLE;
constexpr uint32_t kPlaceRebuilds = MONF_INACTIVE | MONF_REMOVING;
constexpr int32_t kFirstMoveRest = 2000;  // ms both action timers hold a piece after its first move

uint8_t* ChessSwitches() { return gSwitchState[kChessSpoke]; }

// `relative` moved by the board piece's origin into `out`; false (with a log line) when the
// piece is not loaded.
bool BoardPoint(const float* relative, float* out) {
    const BSPMap* map = BSPMapTable[kBoardPiece].map;
    if (!map) {
        DebugLog("CHESSMAN: board piece %d is not loaded", kBoardPiece);
        return false;
    }
    for (int i = 0; i < 3; ++i) out[i] = relative[i] + map->origin[i];
    return true;
}

// Does no range check: both indexes must already be on the board.
bool SquarePoint(int track, int square, float* out) {
    const float relative[3] = {kTrackX[track], kSquareY, kSquareZ[square]};
    return BoardPoint(relative, out);
}

// Anything off the board counts as empty, so callers may ask about a neighbour without testing the
// edge first. The switches run track by track: with four squares to a track, track 2 square 1 is
// kChessSquareSwitch + 9.
bool Occupied(int track, int square) {
    return track >= 0 && track < kChessmen && square >= 0 && square < kChessSquares &&
           ChessSwitches()[kChessSquareSwitch + kChessSquares * track + square] != 0;
}

// The creature row a world tag names, -1 (with `notMonster` or `notValid` shown) otherwise.
int ChessmanRow(int tag, const char* notMonster, const char* notValid) {
    // The row sits in the low 16 bits of the tag entry. It is range-checked before Monster[row] is
    // touched, because a tag may name something other than a monster.
    const int32_t entry = WorldTag_Lookup(tag);
    const int row = entry & 0xFFFF;
    if (!(entry & OBJTAG_MONSTER) || !Monster_RowInTable(row)) {
        ShowStatusMessage(notMonster, 0);
        return -1;
    }
    if (!Monster[row].inUse) {
        ShowStatusMessage(notValid, 0);
        return -1;
    }
    return row;
}

// Monsters without an NPC record are left as they are.
void SetHostileTo(MonsterData& m, int8_t pc) {
    if (m.npc) m.npc->hostileTo = pc;
}

}  // namespace

// The missile's two points are the given one and a spot 1152 above it; for a point at y 256 the
// other is at y 1408.
void Chessman_Zap(const float* point) {
    const float top[3] = {point[0], point[1] + kZapHeight, point[2]};
    LaunchEventMissile(kZapKind, kZapSound, -1, point, -1, top, 1);
}

void Chessman_Place(int tag, int piece) {
    if (piece < 0 || piece >= kChessmen) return;
    const int row =
        ChessmanRow(tag, "CHESSMAN_RECREATE: gOBJTag[] NOT MONSTER!", "CHESSMAN_RECREATE: MONSTER[] NO LONGER VALID!");
    if (row < 0) return;
    float point[3];
    if (!BoardPoint(kStartPoints[piece], point)) return;
    const float angles[3] = {0, kStartHeading, 0};
    MonsterData& m = Monster[row];
    // A piece that is active, alive, still invulnerable and has its object is simply moved; one
    // that fails any of these, for instance with 0 hit points, is built anew at its start point.
    const bool direct =
        !(m.flags & kPlaceRebuilds) && m.lifeState == LIFE_ACTIVE && m.hitPoints > 0 && (m.flags & kHealthy) && m.obj;
    if (direct) {
        // The object leaves its list before the position changes and is linked again by the new
        // one; the matrix, model and grid link are then brought into line with it.
        OLIST_Unlink(m.obj);
        for (int i = 0; i < 3; ++i) {
            m.position[i] = point[i];
            m.angles[i] = angles[i];
        }
        ADDOLIST(m.obj, m.position);
        UpdateMonsterMatrix(row);
        SyncMonsterObject(row);
        PlaceCreatureModel(m.obj);
        RelinkTerrObject(gWorldGrid, m.obj, m.position, m.angles);
    } else {
        // A row already inactive must not be deactivated a second time before it is rebuilt.
        if (!(m.flags & MONF_INACTIVE)) DeactivateMonster(row);
        RecreateMonster(row, m.monsterNumber, point, angles, 0, m.variant);
        NetMsg_MONREMAKE(row);
    }
    // Applied after both branches, so a rebuilt piece ends up held, idle and without a target just
    // as a moved one does.
    m.flags = (m.flags | kHeld) & ~kWalks;
    m.bodyState = m.actionState = -1;
    SetHostileTo(m, -1);
    m.targetRow = -1;
    NPC_EndTalk(row);
}

void Chessman_Setup(int tag0, int tag1, int tag2, int tag3) {
    // The two values add up to 0, so the first Chessman_Move of each piece lands on square 0. This
    // reset happens on any spoke; the rest only on the chess spoke.
    for (ChessTrack& t : gChessTracks) t = ChessTrack{1, -1};
    if (gSpokeNumber != kChessSpoke) return;
    uint8_t* s = ChessSwitches();
    s[kChessRunningSwitch] = 1;
    for (int i = kChessMovedSwitch; i < kChessOverSwitch; ++i) s[i] = 0;
    const int tags[kChessmen] = {tag0, tag1, tag2, tag3};
    for (int p = 0; p < kChessmen; ++p) Chessman_Place(tags[p], p);
    for (int i = 0; i < gPartyCount && i < kPartyRows; ++i) {
        const int row = gPartyList[i];
        if (!Monster_RowInTable(row)) continue;
        // Each member gets one zap where it stood and another where it arrives. If the board piece
        // is not loaded, the member stays where it was after the first.
        Chessman_Zap(Monster[row].position);
        float point[3];
        if (!BoardPoint(kPartyStart[i], point)) continue;
        // Adjusts the point before it is used, so the placement and the second zap share the same
        // spot.
        DropPointToFloor(gWorldGrid, point, 0);
        Creature_PlaceAt(row, point);
        SetMonsterTint(row, -1, 255, 0, 0);
        Chessman_Zap(point);
    }
}

void Chessman_Move(int tag, int piece) {
    if (gSpokeNumber != kChessSpoke || piece < 0 || piece >= kChessmen) return;
    uint8_t* s = ChessSwitches();
    if (s[kChessOverSwitch]) return;
    const int row = ChessmanRow(tag, "CHESSMAN: MONID IS NOT MONSTER!", "CHESSMAN: MONSTER MAN NOT VALID!");
    if (row < 0) return;
    MonsterData& m = Monster[row];
    if (!s[kChessMovedSwitch + piece]) {
        s[kChessMovedSwitch + piece] = 1;
        m.bodyTimer = m.actionTimer = kFirstMoveRest;
    }
    ChessTrack& t = gChessTracks[piece];
    const int next = t.position + t.direction;
    if (next < 0 || next >= kChessSquares) {  // a track state no walk leaves
        DebugLog("CHESSMAN: track %d state %d%+d is off the board", piece, t.position, t.direction);
        return;
    }
    // A blocked square ends the game before the track is changed, so the piece keeps its old
    // square.
    if (Occupied(piece, next)) {
        Chessman_End(piece, row);
        return;
    }
    t.position = next;
    // Turns the piece at either end, giving squares 0, 1, 2, 3, 2, 1, 0. The new direction is
    // already in force for the check at the end of this method.
    if (next == 0) t.direction = 1;
    if (next == kChessSquares - 1) t.direction = -1;
    float point[3];
    if (!SquarePoint(piece, next, point)) return;
    for (int i = 0; i < 3; ++i) m.destination[i] = point[i];
    m.flags = (m.flags | kWalks) & ~0x20u;
    // Drops the path to the previous square, so the walk is planned for the new destination.
    PathAI_ClearNav(&m.path);
    m.bodyState = m.actionState = 0;
    // Looks at the next square in the current direction and at the same square on both
    // neighbouring tracks. Piece 1 moving up to square 2 tests square 3 of its own track and
    // square 2 of tracks 0 and 2. A hit takes back the walk order given just above.
    if (Occupied(piece, next + t.direction) || (piece > 0 && Occupied(piece - 1, next)) ||
        (piece < kChessmen - 1 && Occupied(piece + 1, next)))
        Chessman_End(piece, row);
}

void Chessman_End(int piece, int row) {
    uint8_t* s = ChessSwitches();
    if (piece >= 0 && piece < kChessmen) s[kChessEndedBySwitch + piece] = 1;
    s[kChessOverSwitch] = 1;
    s[kChessEndSwitch] = 1;
    s[kChessRunningSwitch] = 0;
    // The switches are set before this test, so the game is over even when the row is out of
    // range.
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    PathAI_ClearNav(&m.path);
    m.flags &= ~(kHeld | kWalks);
    m.bodyState = m.actionState = 0;
    SetHostileTo(m, 0);
    m.targetRow = -1;
}
