// Model bone look-ups the event code uses, not provided by the model code yet. Least form:
// only bones a test names exist.
#pragma once

struct ZEMModel;

// World position and matrix of a named bone of the instance; 0 when the bone is missing
// (the outputs are then not written).
int GetZEMModelBonePositionByName(ZEMModel* model, const char* bone, float* position, float* matrix);
// Test hook: every model reports `bone` at `position` (identity matrix).
void ModelBones_SetForTest(const char* bone, const float* position);
