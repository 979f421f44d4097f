// The light-list grid: every light that can reach a model or a particle system is linked
// into the list of its 8192-unit cell, so that the lights near a point are found by
// visiting a few cells. Colour lights (placed by events and props for the stay in a spoke)
// and frame lights (placed for one frame by the view and the effects) live here too.
#pragma once

#include <cstdint>

#include "render/frame_lights.h"

constexpr int kLightGridCells = 256;           // cells along x and along z
constexpr float kLightGridCellSize = 8192.0f;  // world units per cell
constexpr int kMaxColorLights = 256;           // one more is fatal
constexpr int kMaxFrameLights = 64;            // one more in a frame is dropped

struct LightNode {
    float position[3];  // world coordinates
    int32_t id;         // owner's object id (0 for the lights made here and by the map lights)
    int32_t value;      // handed to the active list as the entry's flags
    LightRecord* light;
    BSPMap* map;  // the piece whose brush models may hide the light, or null
    LightNode* prev;
    LightNode* next;
    int32_t listCell;  // 1 + the cell the node is linked in (column x 256 + row); 0 when in no list
};

extern LightNode* gLightGrid[kLightGridCells * kLightGridCells];

extern LightRecord gColorLights[kMaxColorLights];
extern int32_t gColorLightCount;
extern LightRecord gFrameLights[kMaxFrameLights];
extern LightNode gFrameLightNodes[kMaxFrameLights];
extern int32_t gFrameLightCount;

// Links the node at the head of the cell holding `position` (callers pass the node's own
// position). A cell outside the grid or a null node is fatal; a node still linked is
// warned about and moved out of its old list first.
void ADDLLIST(LightNode* node, const float* position);
// Unlinks the node from its cell's list; a cell outside the grid is fatal, a node in no
// list is left alone.
void REMLLIST(LightNode* node, const float* position);
// The cell of a point: 0 inside the grid, -1 outside (both outputs written either way).
int LLISTCELLXZ(const float* point, int* column, int* row);
// Head of a cell's list (null when empty); a cell outside the grid is fatal.
LightNode* LLISTHEADXZ(int column, int row);
LightNode* LLISTNEXT(const LightNode* node);
// A new node, linked; null (nothing made) when the record already has a node.
LightNode* LLISTNEWNODE(int32_t id, const float* position, LightRecord* light, BSPMap* map, int32_t value);
// Unlinks and frees a node made by LLISTNEWNODE (null allowed).
void LLISTFREENODE(LightNode* node);
// Like LLISTNEWNODE on frame node k of the static table.
LightNode* LLISTFRAMENODE(int32_t id, const float* position, LightRecord* light, BSPMap* map, int k, int32_t value);
void LLISTUNLINKFRAMENODE(LightNode* node);
// Empties every cell without touching the nodes.
void LLISTRESET();

// Fills the active list (Card_AddDynamicLight) with the lights whose reach touches the
// sphere of `radius` about `point`; only the point and the first radius are read. Visits
// (2n + 1)^2 cells, n = 1 + radius / 8192; a BSP light is taken only when the piece shows
// no brush model between the point and the light.
void GatherLightsAtPoint(const float* point, float radius, float radius2, int flag);

// Colour lights: stay until the spoke's colour lights are freed. The 257th is fatal.
// `colour` is 0xRRGGBB.
void AddColorLight(const float* position, int32_t colour, float radius, float intensity, int32_t value);
// Forgets the colour lights without unlinking (the grid was or is about to be reset).
void ClearColorLights();
// Unlinks and frees every colour light's node.
void FreeColorLights();

// Frame lights: at most 64 a frame, further ones ignored.
void AddTempLight(const float* position, int32_t colour, float radius, float intensity, int32_t value);
// Takes every frame light out of the grid; the count becomes 0.
void FreeTempLights();
// The count becomes 0 without unlinking (the grid was or is about to be reset).
void ClearTempLights();
