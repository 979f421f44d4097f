// Turning a creature toward a heading at its kind's rate, facing tests, and the points a
// creature moves to when it side-steps, backs off or closes in on its target.
#pragma once

// Turns the row's yaw toward `angle` for one frame (the turn ramps up over a second). 1 when
// aligned within 8 afterwards, 0 within 128, -1 farther. A creature held by statuses 0, 3, 12
// or 13 does not turn; its ramp runs down. The orientation matrix is rebuilt in every case.
int TurnMonsterToward(int row, float angle);
// Turns the row toward the body of row `other` (TurnMonsterToward with the heading between the
// two body objects) and returns its result; 0, turning nothing, when `other` is the row
// itself, -1, not in use or inactive.
int TurnMonsterTowardRow(int row, int other);
// 1 when the row's yaw is strictly within `limit` of the heading to `other`.
int IsMonsterFacing(int row, int other, float limit);
// The row's turn rate at full ramp, in angle units per second.
float MonsterTurnRate(int row);

// Computes the row's maneuver point toward `target` (its own centre when there is none) and
// has the next AI update plan anew. Nothing for a negative target.
void StartMonsterManeuver(int row, int target);
// The side-step, back-off or approach point of `mover` (the row or the mount it rides) for
// `row` and its target; -1 when there is nothing to approach, else 0.
int UpdateMonsterManeuverPoint(int mover, int row, int target);
// The point `distance` short of the target's centre on the line from the mover, or the
// target's centre when brush models block that line.
void GetApproachPoint(int mover, int target, float* point, float distance);
