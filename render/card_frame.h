// The frame bracket of every drawing loop: begin (timer off, states reset, scene open)
// and end (scene closed, canvas overlays, screenshot, present, timer on).
#pragma once

#include <cstdint>

extern int32_t gCardInScene;          // 1 between a scene begin and its end
extern int32_t gScreenshotRequest;    // set by the idle service when F4 is pressed
extern int32_t gScreenshotCounter;    // number of the next "scrn%04d.bmp"

void Card_BeginFrame();
void Card_BeginSceneOnly();
void Card_EndScene();
int Card_EndFrame();
void Card_RenderScene();

// The menu screens' frame: idle service, frame begin, model clocks, clear; the network
// poll when asked.
void UIFrame_Begin(int pollNetwork);
void UIFrame_End();
