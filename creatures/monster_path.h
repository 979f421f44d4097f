// Where a monster walks: the idle destination (a companion's master, a wander point once the
// old one is reached) and the path goal handed to the planner, whose next waypoint becomes
// the steering goal. Run by the monster AI when a mover's plan timer runs out, with the
// world's authority only.
#pragma once

// Path constraint bits (GetMonsterPathFlags).
enum : int {
    MPATH_STAY_IN_WATER = 0x1,
    MPATH_KEEP_OUT_OF_WATER = 0x2,
    MPATH_FREE_VERTICAL = 0x4,
    MPATH_STAY_HIGH = 0x8,
};

// The creature's movement constraints for the planner.
int GetMonsterPathFlags(int row);
// Sets the path goal (the approach point of the target, else the destination), plans, and
// makes the planner's next waypoint the mover's steering goal. Gives up a target that stays
// unreachable more than 24576 away.
void PlanMonsterPath(int mover, int row, int target);
// Picks an idle destination: the master of a companion, or a new wander point once the old
// one lies within 1024 (a navigation point indoors, a random point 32768 to 64512 units away
// along each axis outdoors).
void ChooseMonsterDestination(int row);
