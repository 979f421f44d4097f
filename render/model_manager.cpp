// The model manager's start-up, clock and animation suspend/resume.
#include "render/model_manager.h"

float gModelClock = 0.0f;

void ZEMGranny_Init() {}
void ZEMGranny_Shutdown() {}
void ZEMGranny_RecenterClocks() {}
void SuspendZEMModelAnimations() {}
void ResumeZEMModelAnimations() {}
