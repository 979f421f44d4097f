// The light-list grid, its colour lights and frame lights, and the gathering of the lights
// that reach a point.
#include "render/light_grid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"
#include "world/bsp.h"

// Each slot heads a doubly linked list and null marks an empty cell; the index is column x 256 +
// row.
LightNode* gLightGrid[kLightGridCells * kLightGridCells];

LightRecord gColorLights[kMaxColorLights];
int32_t gColorLightCount = 0;
LightRecord gFrameLights[kMaxFrameLights];
// Node k serves record k of gFrameLights, so frame lights need no allocation and are never freed.
LightNode gFrameLightNodes[kMaxFrameLights];
int32_t gFrameLightCount = 0;

namespace {

// One coordinate's cell, cut toward zero (so -8192 < x < 0 still lands in 0); a value
// that is no number or far outside the grid gives a cell outside it.
int CellIndex(float v) {
    float c = v / kLightGridCellSize;
    // Written so that NaN fails the comparison too; casting a float that int cannot hold is
    // undefined, so the cast below must stay behind this test.
    if (!(c > -1.0e6f && c < 1.0e6f)) return c > 0.0f ? 1000000 : -1000000;
    return static_cast<int>(c);
}

// Only x and z choose the cell; the height p[1] plays no part.
void CellOf(const float* p, int* column, int* row) {
    *column = CellIndex(p[0]);
    *row = CellIndex(p[2]);
}

bool InGrid(int column, int row) {
    return column >= 0 && column < kLightGridCells && row >= 0 && row < kLightGridCells;
}

// Takes a linked node out of the list it is in.
void Unlink(LightNode* node) {
    // The head slot changes only when this node is the head. listCell is one more than the cell
    // index, hence the - 1.
    if (node->listCell > 0 && gLightGrid[node->listCell - 1] == node) gLightGrid[node->listCell - 1] = node->next;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = nullptr;
    node->next = nullptr;
    node->listCell = 0;
}

// Fills a node in no list and links it at its position.
LightNode* FillAndLink(LightNode* node, int32_t id, const float* position, LightRecord* light, BSPMap* map,
                       int32_t value) {
    // The old links are overwritten here without unlinking, so a node still in a list would leave
    // its neighbours pointing at it.
    std::memcpy(node->position, position, sizeof node->position);
    node->id = id;
    node->value = value;
    node->light = light;
    node->map = map;
    node->prev = nullptr;
    node->next = nullptr;
    node->listCell = 0;
    ADDLLIST(node, node->position);
    return node;
}

void FillRecord(LightRecord* r, const float* position, int32_t colour, float radius, float intensity) {
    // LLISTNEWNODE and LLISTFRAMENODE refuse a record that has a node, so a reused record must
    // lose its old pointer here.
    r->node = nullptr;
    r->radius = radius;
    r->intensity = intensity;
    std::memcpy(r->position, position, sizeof r->position);
    // The colour is unpacked to floats from 0 to 255: 0xFF8040 gives 255, 128 and 64.
    r->colour[0] = static_cast<float>((colour >> 16) & 0xFF);
    r->colour[1] = static_cast<float>((colour >> 8) & 0xFF);
    r->colour[2] = static_cast<float>(colour & 0xFF);
    r->extra = 0;
    r->spare = 0;
}

}  // namespace

void ADDLLIST(LightNode* node, const float* position) {
    int cx, cz;
    CellOf(position, &cx, &cz);
    char text[96];
    if (!InGrid(cx, cz)) {
        std::snprintf(text, sizeof text, "ZORN4: ADDLLIST BOUND ERROR X:%d Z:%d", cx, cz);
        FatalError(text);
    }
    if (!node) FatalError("ZORN4: ADDLLIST NULL GOBJ!");
    // A node alone in its cell has neither neighbour, so listCell is needed to tell that it is
    // linked.
    if (node->next || node->prev || node->listCell) {
        std::snprintf(text, sizeof text, "ZORN4: ADDLLIST OBJID:%d NOT REMOVED!", node->id);
        ShowStatusMessage(text, 1);
        // Out of its old list first, so that it ends up linked once and no head keeps it.
        Unlink(node);
    }
    // A point at x 20000, z 9000 lies in column 2, row 1, which gives cell 513 and a listCell of
    // 514.
    int cell = cx * kLightGridCells + cz;
    node->prev = nullptr;
    node->next = gLightGrid[cell];
    if (node->next) node->next->prev = node;
    gLightGrid[cell] = node;
    node->listCell = cell + 1;
}

// The position is only range-checked, even for a null node. The list is found through listCell, so
// a node whose position changed since linking still leaves the right one.
void REMLLIST(LightNode* node, const float* position) {
    int cx, cz;
    CellOf(position, &cx, &cz);
    if (!InGrid(cx, cz)) {
        char text[96];
        std::snprintf(text, sizeof text, "ZORN4: REMLLIST BOUND ERROR X:%d Z:%d", cx, cz);
        FatalError(text);
    }
    if (!node) return;
    Unlink(node);
}

int LLISTCELLXZ(const float* point, int* column, int* row) {
    CellOf(point, column, row);
    return InGrid(*column, *row) ? 0 : -1;
}

LightNode* LLISTHEADXZ(int column, int row) {
    if (!InGrid(column, row)) FatalError("ZORN4: LLISTHEADXZ() BOUND ERROR!");
    return gLightGrid[column * kLightGridCells + row];
}

LightNode* LLISTNEXT(const LightNode* node) { return node->next; }

// The node comes from the heap and is released by LLISTFREENODE. A null light is accepted; the
// gathering passes over such a node.
LightNode* LLISTNEWNODE(int32_t id, const float* position, LightRecord* light, BSPMap* map, int32_t value) {
    if (light && light->node) return nullptr;
    return FillAndLink(static_cast<LightNode*>(Z4Calloc(1, sizeof(LightNode))), id, position, light, map, value);
}

void LLISTFREENODE(LightNode* node) {
    if (!node) return;
    REMLLIST(node, node->position);
    std::free(node);
}

LightNode* LLISTFRAMENODE(int32_t id, const float* position, LightRecord* light, BSPMap* map, int k, int32_t value) {
    if (k < 0 || k >= kMaxFrameLights) return nullptr;
    if (light && light->node) return nullptr;
    LightNode* node = &gFrameLightNodes[k];
    // A frame node left linked by a frame that was not closed leaves its list first.
    if (node->listCell) Unlink(node);
    return FillAndLink(node, id, position, light, map, value);
}

// The node belongs to the static table, so it is unlinked but not freed.
void LLISTUNLINKFRAMENODE(LightNode* node) {
    if (!node) return;
    REMLLIST(node, node->position);
}

void LLISTRESET() {
    // The nodes dropped here are marked as in no list, so that a later unlink or relink
    // of one of them touches no other node.
    for (LightNode*& head : gLightGrid) {
        // The successor is saved before the links are cleared, or the walk would end at the first
        // node.
        for (LightNode* n = head; n;) {
            LightNode* next = n->next;
            n->prev = n->next = nullptr;
            n->listCell = 0;
            n = next;
        }
        head = nullptr;
    }
}

void GatherLightsAtPoint(const float* p, float radius, float radius2, int flag) {
    // Clearing comes before the range check, so a point outside the grid ends with an empty active
    // list instead of the previous point's lights.
    Card_ClearDynamicLights();
    int cx, cz;
    if (LLISTCELLXZ(p, &cx, &cz) != 0) return;
    // A radius of 10000 gives n = 2, a block of 5 x 5 cells; the loops skip the cells beyond the
    // grid's edge.
    int n = 1 + static_cast<int>(radius / kLightGridCellSize);
    for (int z = cz - n; z <= cz + n; ++z) {
        if (z < 0 || z >= kLightGridCells) continue;
        for (int x = cx - n; x <= cx + n; ++x) {
            if (x < 0 || x >= kLightGridCells) continue;
            for (LightNode* node = LLISTHEADXZ(x, z); node; node = LLISTNEXT(node)) {
                if (!node->light) continue;
                float dx = p[0] - node->position[0], dy = p[1] - node->position[1], dz = p[2] - node->position[2];
                float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                // The light is kept when the two spheres overlap: at distance 500 with a query
                // radius of 100, its own radius must exceed 400.
                if (!(d - radius < node->light->radius)) continue;
                // The sight test runs last, only for lights already in reach that carry a map.
                if (node->map && !BSP_LineOfSight(node->map, p, node->position)) continue;
                Card_AddDynamicLight(node, d, node->light->radius);
            }
        }
    }
}

// ---- Colour lights ------------------------------------------------------------------------

void AddColorLight(const float* position, int32_t colour, float radius, float intensity, int32_t value) {
    if (gColorLightCount >= kMaxColorLights) FatalError("COLORLIGHT MAX EXCEEDED!");
    LightRecord* r = &gColorLights[gColorLightCount++];
    FillRecord(r, position, colour, radius, intensity);
    r->node = LLISTNEWNODE(0, position, r, nullptr, value);
}

// FreeColorLights walks the count, so after this call it no longer reaches the nodes of the
// forgotten lights.
void ClearColorLights() { gColorLightCount = 0; }

void FreeColorLights() {
    for (int i = 0; i < gColorLightCount; ++i) {
        LLISTFREENODE(gColorLights[i].node);
        // The node is freed by now; clearing the pointer keeps the record from naming dead memory.
        gColorLights[i].node = nullptr;
    }
    gColorLightCount = 0;
}

// ---- Frame lights -------------------------------------------------------------------------

void AddTempLight(const float* position, int32_t colour, float radius, float intensity, int32_t value) {
    // A full table drops the light silently, unlike the colour lights.
    if (gFrameLightCount >= kMaxFrameLights) return;
    int k = gFrameLightCount++;
    LightRecord* r = &gFrameLights[k];
    FillRecord(r, position, colour, radius, intensity);
    r->node = LLISTFRAMENODE(0, position, r, nullptr, k, value);
}

void FreeTempLights() {
    for (int i = 0; i < gFrameLightCount; ++i) {
        LLISTUNLINKFRAMENODE(gFrameLights[i].node);
        gFrameLights[i].node = nullptr;
    }
    gFrameLightCount = 0;
}

// Nodes may stay linked here; LLISTFRAMENODE takes such a node out of its list when its slot is
// used again.
void ClearTempLights() { gFrameLightCount = 0; }
