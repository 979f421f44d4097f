// Internals shared by the model manager's files.
#pragma once

#include "render/model_manager.h"

// Largest sizes seen so far (grow only).
extern int gModelMaxBones;
extern int gModelMaxIndices;
extern int gModelMaxDeformedBytes;

// Frees one control slot of an instance (see the control rules in model_controls.cpp).
void ZEMModel_FreeControlSlot(ZEMModel* instance, int controlSlot);
// Formats into gMessageBuffer and shows it.
void ZEMModel_Show(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The one local pose every sampling shares, grown to the largest bone count asked.
plat::LocalPose* ZEMGranny_SharedLocalPose(int bones);
void ZEMGranny_FreeSharedLocalPose();
// Sets part p's clock to gModelClock, samples its controls and builds its world pose.
void ZEMModel_PosePart(ZEMModel* instance, int part);
