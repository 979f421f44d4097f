#include "world/sprite_groups.h"

int CreateSpriteGroupObj(int kind, const float* position, float size, int alpha) { return -1; }
void DestroySpriteGroupObj(int index) {}
