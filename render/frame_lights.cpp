// The frame's active light list, the model light slots picked from it, the ranking for
// particle systems, the ambient colour at a point, and the dynamic light slots of the
// BSP pieces.
#include "render/frame_lights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/light_grid.h"
#include "shell/environment.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"

// Lights gathered for a frame are ranked and reduced to a few slots, which then light models,
// particles and the ambient colour. Card_AddDynamicLight fills the active list until
// Card_ClearDynamicLights empties it; Card_PickModelLights or Card_RankDynamicLights then weighs
// the entries and rewrites the slots. Card_PushModelLight puts one more light in front of a
// finished pick. Card_ComputeAmbientAt reads the slots indoors, so it has to run after them.
// Card_SetMapLight and Card_RemoveMapLight work apart from this, keeping map lights in the light
// grid.
int32_t gModelLightCount = 0;
ModelLightSlot gModelLights[kModelLightSlots];
// World positions, index for index with gModelLights, whose own positions may be relative to a
// model. Whatever moves a slot must move its entry here too.
float gModelLightPositions[kModelLightSlots][3];
float gModelAmbientAdd = 0.2f;
int32_t gCardAmbient[3] = {64, 64, 64};

ActiveLight gActiveLights[kMaxActiveLights];
int32_t gActiveLightCount = 0;

namespace {

constexpr int kWorkingLights = 8;  // lights ranked before the slots are taken
constexpr float kIndoorAmbient = 64.0f;

// Weighted colour and strength of an entry: the colour fades linearly to 0 at the radius.
void Weigh(ActiveLight& e) {
    // The floor of 1 keeps the division below safe for a zero radius. With radius 100, distance 25
    // and a channel of 200, c is 75 and the weighted channel 150.
    float r = std::max(e.radius, 1.0f);
    float c = std::max(r - e.distance, 0.0f);
    for (int i = 0; i < 3; ++i) e.weighted[i] = c * e.light->colour[i] / r;
    e.strength =
        std::sqrt(e.weighted[0] * e.weighted[0] + e.weighted[1] * e.weighted[1] + e.weighted[2] * e.weighted[2]);
}

// The working list: strongest first; an entry goes before the first weaker one, after
// those as strong (the earlier stays first); beyond eight entries the weakest drop out.
struct Working {
    const ActiveLight* e[kWorkingLights];
    int n = 0;
    void Insert(const ActiveLight* a) {
        int at = 0;
        while (at < n && !(a->strength > e[at]->strength)) ++at;
        if (at >= kWorkingLights) return;
        // With a full list the shift starts at index 7, overwriting the weakest entry; otherwise
        // it starts at the free place n.
        int last = std::min(n, kWorkingLights - 1);
        for (int i = last; i > at; --i) e[i] = e[i - 1];
        e[at] = a;
        if (n < kWorkingLights) ++n;
    }
};

void FillSlot(int slot, const ActiveLight& e, const float* relativeTo) {
    ModelLightSlot& s = gModelLights[slot];
    const float* p = e.position;  // world (map light records keep local positions)
    for (int i = 0; i < 3; ++i) {
        s.position[i] = relativeTo ? p[i] - relativeTo[i] : p[i];
        gModelLightPositions[slot][i] = p[i];
        s.weighted[i] = e.weighted[i];
        s.colour[i] = e.light->colour[i];
    }
    s.radius = std::max(e.radius, 1.0f);
    s.kind = MODEL_LIGHT_ORDINARY;
}

}  // namespace

void Card_AddDynamicLight(const LightNode* node, float distance, float radius) {
    // A full list ignores further lights.
    if (gActiveLightCount >= kMaxActiveLights || !node || !node->light) return;
    ActiveLight& e = gActiveLights[gActiveLightCount++];
    e = ActiveLight{};
    // The light is held by pointer and its colour read at ranking time, so it must outlive the
    // list; the position is copied.
    e.light = node->light;
    std::memcpy(e.position, node->position, sizeof e.position);
    e.flags = node->value;
    e.radius = radius;
    e.distance = distance;
    e.falloff = radius > 0.0f ? 1.0f - distance / radius : 0.0f;
}

void Card_ClearDynamicLights() { gActiveLightCount = 0; }

void Card_PickModelLights(const float* p) {
    gModelLightCount = 0;
    if (gActiveLightCount == 0) return;
    const ActiveLight* primary = nullptr;
    // This pass must finish before the next one: ranking needs every strength, and the primary has
    // to be known to be left out. Both run from the newest entry back, so of equally strong lights
    // the later added wins.
    for (int i = gActiveLightCount - 1; i >= 0; --i) {
        ActiveLight& e = gActiveLights[i];
        Weigh(e);
        if ((e.flags & 1) && (!primary || e.strength > primary->strength)) primary = &e;
    }
    Working w;
    for (int i = gActiveLightCount - 1; i >= 0; --i)
        if (&gActiveLights[i] != primary) w.Insert(&gActiveLights[i]);
    int n = 0;
    // At most two others are taken, leaving room for the primary behind them. Flagged lights that
    // lost the primary place compete here as well.
    for (int i = 0; i < w.n && n < 2; ++i) FillSlot(n++, *w.e[i], p);
    int primarySlot = -1;
    if (primary) {
        primarySlot = n;
        FillSlot(n++, *primary, p);
    }
    gModelLightCount = n;
    // The order matters: a primary that is the only light sits in slot 0 and must end up marked as
    // primary, not recent.
    gModelLights[0].kind = MODEL_LIGHT_RECENT;
    if (primarySlot >= 0) gModelLights[primarySlot].kind = MODEL_LIGHT_PRIMARY;
    gModelAmbientAdd = 0.0f;
}

void Card_PushModelLight(const float* p, const float* lightPosition, float radius, const float* colour, float value) {
    // Normally slots 0 and 1 move up one and an old slot 2 is lost. When the slots are full and
    // slot 2 holds the primary, only slot 0 moves, so slot 1 is lost instead.
    int k = std::min(gModelLightCount, 2);
    if (gModelLightCount == kModelLightSlots && gModelLights[2].kind == MODEL_LIGHT_PRIMARY) k = 1;
    for (int i = k - 1; i >= 0; --i) {
        gModelLights[i + 1] = gModelLights[i];
        std::memcpy(gModelLightPositions[i + 1], gModelLightPositions[i], sizeof gModelLightPositions[i]);
        if (gModelLights[i + 1].kind == MODEL_LIGHT_RECENT) gModelLights[i + 1].kind = MODEL_LIGHT_ORDINARY;
    }
    gModelLightCount = std::min(gModelLightCount + 1, kModelLightSlots);
    ModelLightSlot& s = gModelLights[0];
    for (int i = 0; i < 3; ++i) {
        s.position[i] = lightPosition[i] - p[i];
        gModelLightPositions[0][i] = lightPosition[i];
        s.weighted[i] = colour[i];
        s.colour[i] = colour[i];
    }
    s.radius = std::max(radius, 1.0f);
    s.kind = MODEL_LIGHT_RECENT;
    gModelAmbientAdd = value;
}

void Card_RankDynamicLights() {
    gModelLightCount = 0;
    if (gActiveLightCount == 0) return;
    const ActiveLight* primary = nullptr;
    Working w;
    for (int i = gActiveLightCount - 1; i >= 0; --i) {
        ActiveLight& e = gActiveLights[i];
        Weigh(e);
        // Strength keeps the distance fade for the ranking, while the slot gets the full colour.
        std::memcpy(e.weighted, e.light->colour, sizeof e.weighted);
        if (e.flags & 1) {
            // Unlike in Card_PickModelLights, a flagged light that isn't the strongest flagged one
            // gets no slot.
            if (!primary || e.strength > primary->strength) primary = &e;
        } else {
            w.Insert(&e);
        }
    }
    int n = 0;
    if (primary) FillSlot(n++, *primary, nullptr);
    for (int i = 0; i < w.n && n < 2; ++i) FillSlot(n++, *w.e[i], nullptr);
    gModelLightCount = n;
}

void Card_ComputeAmbientAt(const float* p) {
    if (gSpokeHasTerrain) {
        // Outdoors the time-of-day ambient level lights everything alike.
        int level = static_cast<int>(Env_GetAmbientLevel() * 255.0f);
        for (int& c : gCardAmbient) c = std::clamp(level, 0, 255);
        return;
    }
    float colour[3] = {kIndoorAmbient, kIndoorAmbient, kIndoorAmbient};
    for (int s = 0; s < gModelLightCount && s < kModelLightSlots; ++s) {
        const ModelLightSlot& slot = gModelLights[s];
        float r = slot.radius;
        if (!(r >= 1.0f)) continue;
        const float* q = gModelLightPositions[s];
        float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (r - d <= 0.0f) continue;
        // Channels take the brightest contribution, not the sum. At half a slot's radius a
        // weighted 200 gives 100, which replaces the base 64; a weighted 100 gives 50 and changes
        // nothing.
        for (int i = 0; i < 3; ++i) colour[i] = std::max(colour[i], (r - d) * slot.weighted[i] / r);
    }
    for (int i = 0; i < 3; ++i) gCardAmbient[i] = static_cast<int32_t>(std::min(colour[i], 255.0f));
}

// ---- Dynamic light slots of the BSP pieces --------------------------------------------------

void Card_SetMapLight(BSPMap* map, const BSPDynamicLight* light, int n, int flags) {
    if (!map || !light || n < 0 || n >= BSP_MAX_DYNLIGHTS || !map->dynLightSlots || !map->dynLightNodes) return;
    LightRecord& r = map->dynLightSlots[n];
    LightNode& node = map->dynLightNodes[n];
    // A slot placed again before it was removed leaves the grid first.
    if (node.listCell) REMLLIST(&node, node.position);
    r.radius = light->radius * 16.0f;
    r.intensity = light->extraReach * 16.0f;
    std::memcpy(r.position, light->position, sizeof r.position);
    std::memcpy(r.colour, light->colour, sizeof r.colour);
    r.node = nullptr;
    // With bit 0 set the record is filled but stays out of the grid. Nodes added below therefore
    // carry a value with that bit clear, which Card_AddDynamicLight copies as flags, so they don't
    // qualify as primary.
    if (flags & 1) return;
    float world[3];
    BSP_LocalToWorld(map, light->position, world);
    node = LightNode{};
    // The grid node needs the world position, while the record keeps the map's local one.
    std::memcpy(node.position, world, sizeof node.position);
    node.id = 0;
    node.value = flags;
    node.light = &r;
    node.map = map;
    ADDLLIST(&node, node.position);
    r.node = &node;
}

void Card_RemoveMapLight(BSPMap* map, int n) {
    if (!map || n < 0 || n >= BSP_MAX_DYNLIGHTS || !map->dynLightSlots || !map->dynLightNodes) return;
    LightRecord& r = map->dynLightSlots[n];
    // A null node means the light isn't in the grid, so removing a slot twice does nothing the
    // second time.
    if (r.node) REMLLIST(r.node, r.node->position);
    r.node = nullptr;
}
