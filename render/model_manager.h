// The model manager: start-up and shut-down of the model runtime, the model clock, and
// the animation suspend and resume around a device reset.
#pragma once

extern float gModelClock;  // seconds, recentred before it grows large

void ZEMGranny_Init();
void ZEMGranny_Shutdown();
// Advances the model clock by the frame time.
void ZEMGranny_RecenterClocks();
void SuspendZEMModelAnimations();
void ResumeZEMModelAnimations();
