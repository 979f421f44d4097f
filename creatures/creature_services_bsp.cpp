// Least form until the creature table exists: no row is in use.
#include "creatures/creature_services_bsp.h"

bool CreatureRow_InUse(int row) { return false; }
const char* CreatureRow_Name(int row) { return nullptr; }
void CreatureRow_ModelPlacement(int row, float* position, float* angles) {
    for (int i = 0; i < 3; ++i) position[i] = angles[i] = 0;
}
void CreatureRow_Position(int row, float* position) {
    for (int i = 0; i < 3; ++i) position[i] = 0;
}
