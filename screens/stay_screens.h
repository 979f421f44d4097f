// The view buffers of the stay in the world. Least forms until the head-up display work
// builds them. The modal screens run through Modal_Run (screens/modal_run.h).
#pragma once


void UI_AllocViewBuffers();
void UI_FreeViewBuffers();
