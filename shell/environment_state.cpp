// Least form until the environment and the world render keep these: midday, dry, outdoors.
#include "shell/environment_state.h"

int32_t gDayPhase = 0;
uint8_t gCameraUnderWater = 0;
int32_t gCameraExtraPiece = -1;
