// Internals shared by the card layer's files, and what the card layer calls in other
// subsystems.
#pragma once

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/world_cache.h"

// The presentation parameters of the picked mode (creation and reset use the same).
plat::PresentParams Card_PresentParams(D3DApp* app);
// The dirty region becomes the whole w x h screen, marked.
void Card_SetDirtyRegion(int w, int h);

// ---- other subsystems
// Program shell: the idle service and the lost-device recovery.
void IdleService();
void QRTZ_LostDevice_Reset();
// Configuration: rewrites the configured video mode.
void SaveCONFIG_VideoMode(int width, int height, int refresh);
// Multiplayer: handles the network traffic that arrived.
int Multi_CheckForMessages();
// Terrain: the terrain pass's texture-stage states.
#include "world/terrain_states.h"
