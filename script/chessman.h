// The chessman puzzle of spoke 45: four chessmen walk four tracks of four squares, one square
// each time their script moves them, while the scene marks the squares the party stands on.
// A chessman that would step onto a marked square, or arrives beside one, ends the puzzle
// and the chessmen fight. Its state is switches of spoke 45 and one direction and position
// per track.
#pragma once

#include <cstdint>

constexpr int kChessSpoke = 45;
constexpr int kChessmen = 4;      // pieces and tracks
constexpr int kChessSquares = 4;  // squares of a track

// Switches of spoke 45.
constexpr int kChessMovedSwitch = 40;    // + piece: moved at least once
constexpr int kChessEndedBySwitch = 44;  // + piece: this piece ended the puzzle
constexpr int kChessOverSwitch = 48;     // further moves are ignored
constexpr int kChessEndSwitch = 49;      // set when the puzzle ends
constexpr int kChessSquareSwitch = 50;   // + 4 x track + square: occupied (written by the scene)
constexpr int kChessRunningSwitch = 67;  // set up and not ended

// A track's walk; stored raw in the spoke's segment state (4 entries, 32 bytes).
struct ChessTrack {
    int32_t direction;  // +1 or -1
    int32_t position;   // -1 before the first move, then 0..3
};
static_assert(sizeof(ChessTrack) == 8);

extern ChessTrack gChessTracks[kChessmen];

// Command 100: resets the tracks; in spoke 45 also puts the four chessmen (world tags) on their
// start points and the party on its start squares behind the board.
void Chessman_Setup(int tag0, int tag1, int tag2, int tag3);
// Command 98: moves the chessman of world tag `tag` one square along track `piece` (spoke 45,
// while the puzzle is not over).
void Chessman_Move(int tag, int piece);
// Puts the chessman of world tag `tag` on the start point of `piece`, held still; a dead or
// wounded one is rebuilt there.
void Chessman_Place(int tag, int piece);
// A bolt from `point` up 1152 units.
void Chessman_Zap(const float* point);
// Ends the puzzle through piece `piece` of creature row `row`, which turns on the party.
void Chessman_End(int piece, int row);
