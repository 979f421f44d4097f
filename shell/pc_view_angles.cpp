/*
 * Provides storage for the eight PCViewAngles entries, which have static lifetime.
 */
#include "shell/control_pc.h"

PCViewAngle PCViewAngles[8];
