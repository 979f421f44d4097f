// The chessman puzzle on the board hall loaded as spoke 45: the setup, the walk along the
// tracks, the ends when a piece meets the party, and the warnings of a bad chessman.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "characters/party_roster.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_records.h"
#include "script/npc_actions.h"
#include "net/effect_messages.h"
#include "net/msg_types.h"
#include "net/net_state.h"
#include "script/chessman.h"
#include "script/npc_dialog_rec.h"
#include "script/scene.h"
#include "script/switch_rules.h"
#include "shell/frame_clock.h"
#include "tests/script/board_spoke.h"
#include "tests/script/scene_fixture.h"
#include "tests/support/msg_probe.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"

namespace {

using boardtest::At;

// Rows 8 to 11 hold the four chessmen, apart from the heroes, who take rows 0 and 1. The fixture
// sets the monster count to 12 to cover them.
constexpr int kFirstChessRow = 8;
constexpr int kChessMonster = 2;  // a demo monster
// Start places as x and z pairs in board coordinates. The height of 1024 is given separately
// wherever a start is checked.
constexpr float kStart[4][2] = {{61440, -1024}, {67584, -1024}, {67584, -6144}, {61440, -6144}};
// Tracks lie 2560 apart in x and the squares of a track 2560 apart in z, so square 2 of track 1 is
// at x 17408, z -40192.
constexpr float kTrackX[4] = {14848, 17408, 19968, 22528};
constexpr float kSquareZ[4] = {-35072, -37632, -40192, -42752};
constexpr int kZapKind = 123, kZapSound = 54;
constexpr float kZapHeight = 1152;
constexpr int kWatcherSets = 100;  // the switch the trigger watching the end switch sets

// Pieces 0 to 3 carry tags 1 to 4. The chessman calls take a tag and not a monster row, so a test
// must pass Tag(p) where Piece(p) uses the row.
int Tag(int piece) { return piece + 1; }

// Gives each test a board with four healthy chessmen away from their starts, two heroes in front
// of it and cleared spoke switches. Tests then drive the puzzle through Chessman_Setup,
// Chessman_Move and Chessman_Place, and read the outcome from the global switches, tracks and
// monster rows and from the captured effect messages.
class Chessboard : public boardtest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        boardtest::WriteBestiary();
        gMonsterCount = kFirstChessRow + 4;
        for (uint8_t& s : gSwitchState[boardtest::kSpoke]) s = 0;
        // The chessmen somewhere on the board, healthy and held (flag 0x40), with a record each.
        for (int p = 0; p < 4; ++p) {
            // The pieces stand at z -20000, far from the z of -1024 or -6144 of their starts, so a
            // piece found on its start must have been put there.
            const vxtest::WorldPoint feet = At(map, 30000.0f + 2000.0f * p, 0, -20000);
            MonsterData& m = boardtest::Body(kFirstChessRow + p, feet.v, Tag(p));
            m.flags = MONF_INVULNERABLE;
            m.monsterNumber = kChessMonster;
            m.rec = LoadMonRec(kChessMonster);
        }
        // Only piece 1 has a talk record, so the checks on ended talk and on hostility concern
        // that piece.
        Monster[kFirstChessRow + 1].npc = &npc;
        // A value that neither setup (-1) nor the end of the puzzle (0) leaves, so both changes
        // show.
        npc.hostileTo = 3;
        // Two heroes in front of the board.
        for (int row = 0; row < 2; ++row) {
            const vxtest::WorldPoint feet = At(map, 18000.0f + 1000.0f * row, 0, -30000);
            boardtest::Body(row, feet.v);
            gPartyList[gPartyCount++] = row;
        }
    }
    void TearDown() override {
        // The row points into this fixture, which does not own its record through the monster
        // table, so the link is cut before the base teardown runs.
        Monster[kFirstChessRow + 1].npc = nullptr;  // the fixture's own record
        Scene_Free();
        BoardTest::TearDown();
    }
    uint8_t& Switch(int n) { return gSwitchState[boardtest::kSpoke][n]; }
    // Marks a square as held by the party. The switches run track by track, four squares each:
    // track 2, square 2 is 4 * 2 + 2 = 10 past the first.
    void Occupy(int track, int square) { Switch(kChessSquareSwitch + 4 * track + square) = 1; }
    MonsterData& Piece(int p) { return Monster[kFirstChessRow + p]; }
    // Takes board coordinates and converts them with the loaded map, so expectations stay
    // independent of where the board lies in the world.
    void ExpectAt(const float* at, float x, float y, float z) {
        const vxtest::WorldPoint w = At(map, x, y, z);
        EXPECT_FLOAT_EQ(at[0], w.v[0]);
        EXPECT_FLOAT_EQ(at[1], w.v[1]);
        EXPECT_FLOAT_EQ(at[2], w.v[2]);
    }
    void SetUpBoard() { Chessman_Setup(Tag(0), Tag(1), Tag(2), Tag(3)); }

    NPCDialogRec npc{};
    // The probes are members, built before SetUp runs, so the message counts in the tests include
    // anything sent while the board is prepared.
    vxtest::MsgProbe sounds{Z4sys_sfx, kMsgSfxSize};
    vxtest::MsgProbe zaps{Z4sys_efx, kMsgEfxSize};
};

TEST_F(Chessboard, SetupHoldsTheChessmenOnTheirStartsAndSendsThePartyBehindTheBoard) {
    // Ones are written first so that the zeros expected after setup show a real clearing; the over
    // switch is the exception, being cleared by hand.
    for (int n = 40; n < 48; ++n) Switch(n) = 1;
    Switch(kChessOverSwitch) = 0;  // the scene clears it before a new game of the puzzle
    SetUpBoard();
    EXPECT_EQ(Switch(kChessRunningSwitch), 1);
    for (int n = 40; n < 48; ++n) EXPECT_EQ(Switch(n), 0) << "switch " << n;
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const MonsterData& m = Piece(p);
        ExpectAt(m.position, kStart[p][0], 1024, kStart[p][1]);
        EXPECT_EQ(m.angles[1], 512.0f);
        EXPECT_EQ(m.flags & 0x38u, 0x28u) << "held (0x08, 0x20), not walking (0x10)";
        EXPECT_EQ(m.bodyState, -1);
        EXPECT_EQ(m.actionState, -1);
        EXPECT_EQ(m.targetRow, -1);
        EXPECT_EQ(gChessTracks[p].direction, 1);
        // Position -1 means not yet on the track: the first move forward, by direction 1, leads to
        // square 0.
        EXPECT_EQ(gChessTracks[p].position, -1);
    }
    EXPECT_EQ(npc.hostileTo, -1);
    // The chessman with a record ended its talk: the lone action waits for its script.
    ASSERT_EQ(npc.npcActQ.count, 1);
    EXPECT_EQ(npc.npcActQ.entries[0].type, ACT_ALONE);
    // Each hero: a bolt where it stood and where it lands, placed on its start square, tinted.
    ASSERT_EQ(zaps.seen().size(), 4u);
    // Two heroes with two bolts each make four sounds, one for each bolt.
    ASSERT_EQ(sounds.seen().size(), 4u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const vxtest::WorldPoint stood = At(map, 18000.0f + 1000.0f * i, 0, -30000);
        // The heroes land at z -45568, past the last row of squares at -42752, with a different x
        // for each.
        const vxtest::WorldPoint start = At(map, i == 0 ? 16384 : 20992, 0, -45568);
        EXPECT_FLOAT_EQ(Monster[i].position[0], start.v[0]);
        EXPECT_FLOAT_EQ(Monster[i].position[2], start.v[2]);
        EXPECT_FLOAT_EQ(Monster[i].obj->base[0], start.v[0]) << "the body moved with it";
        EXPECT_FLOAT_EQ(Monster[i].obj->base[2], start.v[2]);
        // Messages come hero by hero, departure before arrival: hero 0 has 0 and 1, hero 1 has 2
        // and 3. Sending all departures first would break these indexes.
        const size_t from = 2 * i, to = 2 * i + 1;
        EXPECT_EQ(zaps.real(from, 8), stood.v[0]);
        EXPECT_EQ(zaps.real(from, 16), stood.v[2]);
        EXPECT_EQ(zaps.real(to, 8), start.v[0]);
        EXPECT_EQ(zaps.real(to, 16), start.v[2]);
        for (size_t z : {from, to}) {
            EXPECT_EQ(zaps.word(z, 4), kZapKind);
            EXPECT_EQ(zaps.real(z, 24), zaps.real(z, 12) + kZapHeight) << "it falls from above the point";
            EXPECT_EQ(sounds.word(z, 4), kZapSound);
            EXPECT_EQ(sounds.real(z, 16), zaps.real(z, 8)) << "sounding where it strikes";
        }
        EXPECT_EQ(Monster[i].tintLevel, 255);
        EXPECT_EQ(Monster[i].tintDirection, -1);
        EXPECT_EQ(Monster[i].tintLimit, 0);
    }
}

TEST_F(Chessboard, APieceWalksItsSquaresBackAndForth) {
    SetUpBoard();
    // From -1 the piece goes up to square 3, turns, comes down to 0 and turns again. Eight moves
    // cover both turns, and with no square occupied nothing ends the walk.
    const int expected[] = {0, 1, 2, 3, 2, 1, 0, 1};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // Reset before each move, so a timer still at 5 shows that the move left it alone.
        Piece(2).actionTimer = 5;
        Chessman_Move(Tag(2), 2);
        EXPECT_EQ(gChessTracks[2].position, expected[k]);
        EXPECT_EQ(Piece(2).actionTimer, k == 0 ? 2000 : 5) << "only the first move rests the piece";
        ExpectAt(Piece(2).destination, kTrackX[2], 1024, kSquareZ[expected[k]]);
        EXPECT_EQ(Piece(2).flags & 0x30u, 0x10u) << "walks to its square, no longer held by 0x20";
        EXPECT_EQ(Piece(2).bodyState, 0);
    }
    EXPECT_EQ(Switch(kChessMovedSwitch + 2), 1);
    EXPECT_EQ(Switch(kChessMovedSwitch + 1), 0);
    EXPECT_EQ(Switch(kChessEndSwitch), 0);
    EXPECT_EQ(Switch(kChessRunningSwitch), 1);
    // A stored track state no walk leaves (from a damaged segment file) moves nothing.
    gChessTracks[2] = ChessTrack{1, 3};
    // Direction 1 from square 3 would lead to square 4, off the track. The destination therefore
    // stays at square 1, where the eighth move above had sent the piece.
    Chessman_Move(Tag(2), 2);
    EXPECT_EQ(gChessTracks[2].position, 3);
    ExpectAt(Piece(2).destination, kTrackX[2], 1024, kSquareZ[1]);
}

TEST_F(Chessboard, APieceThatMeetsThePartyEndsThePuzzle) {
    // The number of moves pins down when the end is noticed. With square 3 of its own track
    // occupied, piece 1 ends the puzzle on arriving at square 2 with its third move, not on a
    // fourth move that finds the way shut.
    struct Case {
        const char* what;
        int track, square;  // the occupied square
        int moves;          // moves of piece 1 until the end
        int endPosition;    // where piece 1 stands at the end
    } cases[] = {
        {"its next square is occupied: it does not move", 1, 0, 1, -1},
        {"it arrives beside the party on the track before", 0, 2, 3, 2},
        {"it arrives beside the party on the track after", 2, 2, 3, 2},
        {"the square ahead is occupied", 1, 3, 3, 2},
    };
    // The spoke's scene: a trigger that sets a switch whenever the end switch becomes nonzero.
    kit::SceneTrigger watcher = scenetest::Trig("ENDED", {kWatcherSets, 1});
    watcher.watchSwitch = kChessEndSwitch;
    watcher.condition = 1;
    kit::SceneSpokeFiles files;
    files.triggers = {watcher};
    // The event copies its second parameter into the switch named by its first, here 1 into switch
    // 100. The files must be written before Scene_Load reads them.
    scenetest::WriteScene("event ENDED\n setsw p0 p1\n end\n", files, boardtest::kSpoke);
    Scene_Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so the over switch and the watcher's switch from the case
        // before must go back to zero first.
        for (uint8_t& s : gSwitchState[boardtest::kSpoke]) s = 0;
        Trigger_CheckSwitches();  // the watcher sees the cleared end switch
        SetUpBoard();
        Occupy(c.track, c.square);
        // Checking before every move catches an end that comes too early: in a three-move case the
        // puzzle must still run after squares 0 and 1.
        for (int k = 1; k <= c.moves; ++k) {
            EXPECT_EQ(Switch(kChessOverSwitch), 0) << "over before move " << k;
            Trigger_CheckSwitches();
            EXPECT_EQ(Switch(kWatcherSets), 0) << "the watcher fired before move " << k;
            Chessman_Move(Tag(1), 1);
        }
        EXPECT_EQ(gChessTracks[1].position, c.endPosition);
        EXPECT_EQ(Switch(kChessEndedBySwitch + 1), 1);
        EXPECT_EQ(Switch(kChessEndedBySwitch + 0), 0);
        EXPECT_EQ(Switch(kChessOverSwitch), 1);
        EXPECT_EQ(Switch(kChessEndSwitch), 1) << "the switch a trigger of the spoke watches";
        Trigger_CheckSwitches();
        EXPECT_EQ(Switch(kWatcherSets), 1) << "the trigger watching the end switch fired";
        EXPECT_EQ(Switch(kChessRunningSwitch), 0);
        const MonsterData& m = Piece(1);
        EXPECT_EQ(m.flags & 0x38u, 0u) << "released to fight";
        EXPECT_EQ(m.bodyState, 0);
        EXPECT_EQ(m.actionState, 0);
        EXPECT_EQ(m.targetRow, -1);
        // Setup put this back to -1 at the start of the case, so the 0 comes from this ending and
        // not from an earlier one.
        EXPECT_EQ(npc.hostileTo, 0) << "hostile to the hero of row 0";
        // Over: further moves change nothing.
        Chessman_Move(Tag(0), 0);
        Chessman_Move(Tag(1), 1);
        EXPECT_EQ(gChessTracks[0].position, -1);
        EXPECT_EQ(gChessTracks[1].position, c.endPosition);
        EXPECT_EQ(Switch(kChessMovedSwitch + 0), 0);
    }
}

TEST_F(Chessboard, OutsideItsSpokeSetupOnlyResetsTheTracks) {
    gChessTracks[3] = ChessTrack{-1, 2};
    // A walk in progress, heading back from square 2, so that the reset of both values can be
    // seen.
    gSpokeNumber = 44;
    const float before[3] = {Piece(0).position[0], Piece(0).position[1], Piece(0).position[2]};
    SetUpBoard();
    EXPECT_EQ(gChessTracks[3].direction, 1);
    EXPECT_EQ(gChessTracks[3].position, -1);
    EXPECT_EQ(Switch(kChessRunningSwitch), 0);
    EXPECT_EQ(Piece(0).position[0], before[0]);
    EXPECT_EQ(Piece(0).position[2], before[2]);
    EXPECT_TRUE(zaps.seen().empty()) << "no hero sent behind the board";
    EXPECT_TRUE(sounds.seen().empty());
    // Movement is refused here too: the piece stays off its track instead of stepping to square 0.
    Chessman_Move(Tag(0), 0);
    EXPECT_EQ(gChessTracks[0].position, -1);
}

TEST_F(Chessboard, AWoundedChessmanIsRebuiltOnItsStart) {
    // No hit points left makes placing take the rebuilding path. Chessman_Place is called
    // directly, so the other pieces and the party are not involved.
    Piece(3).hitPoints = 0;
    Chessman_Place(Tag(3), 3);
    const MonsterData& m = Piece(3);
    EXPECT_EQ(m.inUse, 1);
    EXPECT_GT(m.hitPoints, 0) << "made again from its record";
    EXPECT_EQ(m.monsterNumber, kChessMonster);
    const vxtest::WorldPoint start = At(map, kStart[3][0], 1024, kStart[3][1]);
    EXPECT_FLOAT_EQ(m.position[0], start.v[0]);
    EXPECT_FLOAT_EQ(m.position[2], start.v[2]);
    // A healthy piece is put at exactly height 1024, as the setup test checks; a rebuilt one ends
    // up lower.
    EXPECT_LT(m.position[1], start.v[1]) << "the made creature stands on the floor";
    EXPECT_EQ(m.flags & 0x38u, 0x28u);
}

TEST_F(Chessboard, ABadChessmanIsLoggedWithoutWaiting) {
    // Starts the puzzle and puts track 3 at -1, so the moves below are not turned away merely
    // because no game is running.
    SetUpBoard();
    // Tag 4 still leads to this row, which gives the case of a valid monster tag whose row is
    // free.
    Monster[kFirstChessRow + 3].inUse = 0;
    gOBJTag[9] = 0x08000000 | 5;  // a prop's tag
    // Tag 9 is now the last one counted, which leaves tag 70 outside the table.
    gNumWorldTags = 10;
    struct Case {
        const char* what;
        bool place;
        int tag;
        const char* line;
    } cases[] = {
        {"move: a prop", false, 9, "CHESSMAN: MONID IS NOT MONSTER!"},
        {"move: no tag", false, 70, "CHESSMAN: MONID IS NOT MONSTER!"},
        {"move: a row no longer in use", false, Tag(3), "CHESSMAN: MONSTER MAN NOT VALID!"},
        {"place: a prop", true, 9, "CHESSMAN_RECREATE: gOBJTag[] NOT MONSTER!"},
        {"place: a row no longer in use", true, Tag(3), "CHESSMAN_RECREATE: MONSTER[] NO LONGER VALID!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is removed for each case, since two cases expect the same line and an old one
        // would satisfy the search.
        std::remove("debug.log");
        EXPECT_FALSE(boardtest::Waited([&] {
            if (c.place)
                Chessman_Place(c.tag, 3);
            else
                Chessman_Move(c.tag, 3);
        }));
        EXPECT_NE(vxtest::DebugLogText().find(c.line), std::string::npos);
        // A refused call must leave the track as setup left it, whether it was a move or a
        // placing.
        EXPECT_EQ(gChessTracks[3].position, -1);
    }
}

}  // namespace
