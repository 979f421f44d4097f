// Missiles in flight.
#pragma once

void UpdateMissiles();
// Stops the flying missiles of world object `index` (least form until missiles are built:
// there are none to stop, the call is noted).
void RemoveMissilesOfObject(int index);
// Removes the missiles inside the box x0..x1, z0..z1 (least form: noted).
void RemoveMissilesInBox(float x0, float x1, float z0, float z1);
