// Where a creature's attach points are in the world: the bone or named point an attachment
// hangs from, placed with the creature's current pose.
#pragma once

// Places row `row`'s model and gives the world position and 3x3 orientation of attach code
// `code` (a bone number plus ATTACH_BONE, or an index of gAttachPointNames). -1 when the row
// is not in use, has no model or the code names no point; 0 otherwise. A model without that
// bone leaves the creature's own position and orientation in the outputs.
int GetCreatureBoneTransform(int row, int code, float* position, float* matrix);
