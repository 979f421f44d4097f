// The two 3D views of a creature drawn into the interface: the live full-body view beside
// the character sheet, and the 128 x 128 portraits rendered into the centre of the back
// buffer, read back and kept as textures for the status frames. Game thread only; a
// portrait render costs one read-back of 64 KB, so callers redraw portraits only when they
// are missing or stale.
#pragma once

#include <cstdint>

struct VideoTexture;

constexpr int kPortraitSide = 128;                                // portrait textures are square
constexpr int kPortraitSlots = 16;                                // slot = party row, 8 the target
constexpr int kPortraitTargetSlot = 8;                            // a monster or NPC target
constexpr int kViewBufferBytes = 65536;                           // the read-back buffer
constexpr int kPortraitPixels = kPortraitSide * kPortraitSide;    // 32-bit pixels of one portrait
constexpr int kStagedPortraits = 8;                               // one per pick of the roster hand-back
static_assert(kPortraitPixels * 4 == kViewBufferBytes, "one portrait fills the read-back buffer");

// Allocates the read-back buffer and empties the 16 portrait slots (start-up, with the
// resident interface art); UI_FreeViewBuffers frees the buffer and every slot's texture.
void UI_AllocViewBuffers();
void UI_FreeViewBuffers();

// Renders the portrait of creature row `row` into the centre square of the back buffer and,
// when `store` is set, reads it back into slot `slot` (its texture made on first use).
// Does nothing for a row without a drawn model or without a device; a slot outside 0..15
// renders without storing.
void UI_UpdatePCView(int row, int slot, int store);
// The live full-body view of row `row` over the character sheet (drawn right after it).
void UI_DrawPCViewLive(int row);

// The texture of portrait slot `slot`, null while it holds none (or outside 0..15).
VideoTexture* UI_PortraitTexture(int slot);
// True while slot `slot` holds no portrait or its portrait was marked stale.
bool UI_PortraitWanted(int slot);
// True while slot `slot` holds a portrait (stale or not) of creature row `row` with the model
// kind the row has now: the target's slot is shared by every creature targeted in turn.
bool UI_PortraitShows(int slot, int row);
// Marks the portrait of slot `slot` stale (the creature's look changed): it is drawn again.
void UI_MarkPortraitStale(int slot);
// The stored pixels of slot `slot` (0xAARRGGBB, rows top-down), null while it holds none.
const uint32_t* UI_PortraitPixels(int slot);
// The portrait staged with pick `pick` by PC_CopyPortrait, null when none was staged.
const uint32_t* UI_StagedPortrait(int pick);

// The camera of the two views for a creature at `position` with heading `heading`, on a
// screen of `screenW` x `screenH` pixels: its point and its angles (pitch, heading, roll).
void PCView_LiveCamera(const float* position, float heading, int screenW, int screenH, float* point, float* angles);
void PCView_PortraitCamera(const float* position, float heading, float* point, float* angles);
