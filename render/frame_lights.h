// Map lights and frame lights: the static lights of a BSP piece (its ".lgt", ".rgb" and
// ".int" side files), the dynamic light slots the BSP code places, the frame's active list
// of the lights that reach one model or particle system, the model light slots picked from
// it, and the ambient colour at a point.
#pragma once

#include <cstdint>

struct BSPMap;
struct LightNode;

// One light as the renderer keeps it (map, colour and frame lights alike).
struct LightRecord {
    float radius;       // world units
    float intensity;    //
    float position[3];  // the piece's local coordinates (map lights) or world coordinates
    float colour[3];    // red, green, blue, 0..255
    int32_t extra;      // kept from the ".int" file
    int32_t spare;      // kept from the ".int" file
    LightNode* node;    // the light's node in the light-list grid, or null
};

// ---- Model light slots, shared with the model drawing ------------------------------------

constexpr int kModelLightSlots = 3;  // lights a model is drawn with

enum ModelLightKind : int32_t {
    MODEL_LIGHT_ORDINARY = 0,
    MODEL_LIGHT_RECENT = 1,   // slot 0 after a pick or a push: ambient plus the ambient add
    MODEL_LIGHT_PRIMARY = 2,  // the highlighted light
};

struct ModelLightSlot {
    float position[3];  // relative to the model (pick, push); absolute after a rank
    float weighted[3];  // weighted colour, 0..255
    float radius;       // at least 1
    float colour[3];    // the light's own colour, 0..255
    int32_t kind;       // ModelLightKind
};
static_assert(sizeof(ModelLightSlot) == 44, "a model light slot is eleven 4-byte fields");

extern int32_t gModelLightCount;  // slots in use, 0..3
extern ModelLightSlot gModelLights[kModelLightSlots];
extern float gModelLightPositions[kModelLightSlots][3];  // absolute position of each slot
// The light value word the slot fills set: the ambient add of the model lights (0.2 at
// start; a pick sets 0, a push the pushed value).
extern float gModelAmbientAdd;

// Ambient colour of the last Card_ComputeAmbientAt, 0..255 per channel (red, green, blue);
// the clipped-triangle path and the effect renderers read it.
extern int32_t gCardAmbient[3];

// ---- The active list --------------------------------------------------------------------

constexpr int kMaxActiveLights = 128;  // lights gathered for one model or particle system

struct ActiveLight {
    const LightRecord* light;
    float position[3];  // the light's world position (its node's)
    int32_t flags;      // bit 0: a primary light (the node's value)
    float falloff;      // 1 - distance / radius
    float strength;     // length of the weighted colour
    float weighted[3];
    float radius;
    int32_t unused;
    float distance;  // from the gathering point
};

extern ActiveLight gActiveLights[kMaxActiveLights];  // oldest first
extern int32_t gActiveLightCount;

// Appends the node's light to the active list (dropped silently when 128 are listed).
void Card_AddDynamicLight(const LightNode* node, float distance, float radius);
void Card_ClearDynamicLights();

// Fills the model light slots for a model at `position` (world): the two strongest lights
// of the active list, then the strongest primary light (at most three slots, primary last).
void Card_PickModelLights(const float* position);
// Pushes one light into slot 0, moving the others down (a primary in slot 2 stays there).
// `colour` is red, green, blue 0..255; `value` becomes the ambient add.
void Card_PushModelLight(const float* modelPosition, const float* lightPosition, float radius, const float* colour,
                         float value);
// Fills up to two slots (absolute positions) for a particle system from the active list.
void Card_RankDynamicLights();
// The ambient colour at a world point into gCardAmbient: outdoors the time-of-day level,
// indoors (64, 64, 64) raised by the filled model slots that reach the point.
void Card_ComputeAmbientAt(const float* point);

// ---- Lights of the BSP pieces -----------------------------------------------------------

// Static lights of a piece from its ".lgt" / ".rgb" / ".int" files (none without ".lgt"),
// each linked into the light-list grid at its world position; also the piece's dynamic
// light slots. Called once the piece's render half is read.
void Card_LoadLights(BSPMap* map);
// Takes every light of the piece out of the grid and frees them.
void Card_FreeLights(BSPMap* map);
// Places dynamic light slot n (0..30) of the piece from the BSP's dynamic light record;
// unless flag bit 0 is set the slot is linked into the grid with `flags` as its value.
struct BSPDynamicLight;
void Card_SetMapLight(BSPMap* map, const BSPDynamicLight* light, int n, int flags);
// Takes dynamic light slot n out of the grid.
void Card_RemoveMapLight(BSPMap* map, int n);
