#include "render/card_pending.h"

void VX5150_LoadGUIPage(int page) {}
void VX5150_ReleaseGUI(int page) {}
