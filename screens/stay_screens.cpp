#include "screens/stay_screens.h"

void UI_AllocViewBuffers() {}
void UI_FreeViewBuffers() {}
