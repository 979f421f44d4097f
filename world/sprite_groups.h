// Ground sprite groups placed from a terrain block's object file. Least form until the
// foliage and sprite groups land (they replace this file): no group is made.
#pragma once

// A sprite group of `kind` at the point with `size`; its index, or -1 (record skipped).
int CreateSpriteGroupObj(int kind, const float* position, float size, int alpha);
void DestroySpriteGroupObj(int index);
