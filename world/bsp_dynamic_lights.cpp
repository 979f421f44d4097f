// Dynamic lights of a BSP piece: up to 31 lights a frame are marked into the faces whose nodes
// they reach; a drawn face that carries a light's bit is relit into a private copy of its
// lightmap, and the end of the frame puts every stored lightmap back. A baked light changes
// the lightmaps themselves, until they are loaded again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/card_device.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/world_cache.h"
#include "shell/debug_log.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/world_memory.h"

namespace {

// Holds a piece's per-frame lights in map-local coordinates and mixes them into 16-bit lightmap
// texels. A light's index in the list is also its bit in a face's dynMask, so the calls go in
// order: add the lights, mark the faces, relight a face as it is drawn, then clear. Relighting
// points a face's texels at a copy held in modifiedLightmaps, kCopied in the same mask records
// that swap, and clearing undoes it. Baking shares the node walk and the texel code but passes no
// map, so its change lands in the stored texels.
constexpr uint32_t kCopied = static_cast<uint32_t>(BSP_LIGHTMAP_COPIED);

// Signed: positive on the side the normal points to, which is the side of children[0] in the node
// walk.
float PlaneDist(const BSPPlane& p, const float* v) {
    return p.normal[0] * v[0] + p.normal[1] * v[1] + p.normal[2] * v[2] - p.dist;
}

// The 16-bit texel's channels as 8-bit values, and back (the low bits dropped).
void Unpack(uint16_t t, bool is555, int* c) {
    if (is555) {
        c[0] = ((t >> 10) & 0x1F) << 3;
        c[1] = ((t >> 5) & 0x1F) << 3;
    } else {
        c[0] = (t >> 11) << 3;
        c[1] = ((t >> 5) & 0x3F) << 2;
    }
    c[2] = (t & 0x1F) << 3;
}
// Values must be within 0 to 255, because nothing is masked and a larger one would spill into the
// next channel. In 565 the colour 200, 100, 50 is stored as 25, 25, 6 and unpacks to 200, 100, 48.
uint16_t Pack(const int* c, bool is555) {
    if (is555) return static_cast<uint16_t>((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
    return static_cast<uint16_t>((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3));
}

// Lights one lightmap with one light, in place or (with `map`) in a copy made at the first
// texel within reach. The light's intensity falls off with the texel distance max + min / 2.
void LightTexels(BSPMap* map, BSPFaceLightmap* lm, const BSPPlane& plane, const float* axes,
                 const BSPDynamicLight& light) {
    // At least 1, so that the division in scale below cannot be by zero.
    const float rad = std::max(light.radius, 1.0f);
    const float d = PlaneDist(plane, light.position);
    // What is left of the reach once the light's distance from the plane is spent. The cap at rad
    // keeps a lit channel from exceeding the light's own colour. Radius 100, no extra reach and a
    // plane 40 away leave 60; a texel at distance 20 then gets (60 - 20) / 100 of the colour, so
    // 80 from a channel of 200.
    const float intensity = std::min(rad - std::fabs(d) + light.extraReach, rad);
    if (intensity < 1) return;
    float impact[3];
    // The foot of the perpendicular from the light to the plane; d is signed, so this works from
    // either side.
    for (int i = 0; i < 3; ++i) impact[i] = light.position[i] - plane.normal[i] * d;
    const float scale[3] = {light.colour[0] / rad, light.colour[1] / rad, light.colour[2] / rad};
    // The foot in lightmap units from the lightmap's first texel; texel k, j lies at k and j times
    // gLightmapStep. It may fall outside the lightmap, and texels in reach are still lit.
    const float s = impact[0] * axes[0] + impact[1] * axes[1] + impact[2] * axes[2] - lm->sMin;
    const float t = impact[0] * axes[3] + impact[1] * axes[4] + impact[2] * axes[5] - lm->tMin;
    const bool is555 = gPixelFormat == 0x555;
    for (int j = 0; j < lm->height; ++j) {
        const int td = std::abs(static_cast<int>(t - static_cast<float>(j) * gLightmapStep));
        for (int k = 0; k < lm->width; ++k) {
            const int sd = std::abs(static_cast<int>(s - static_cast<float>(k) * gLightmapStep));
            // Approximates the straight distance without a square root: offsets of 20 and 12 give
            // 20 + 6 = 26, where the true length is about 23.3.
            const int distance = std::max(td, sd) + std::min(td, sd) / 2;
            if (static_cast<float>(distance) >= intensity) continue;
            // The copy waits until a texel is really reached, so marked faces out of reach use up
            // no entry. It must come before the texel is addressed, because it replaces
            // lm->texels. If no copy can be made, the stored lightmap stays unchanged.
            if (map && !(static_cast<uint32_t>(lm->dynMask) & kCopied) && !BSP_CopyFaceLightmap(map, lm)) return;
            uint16_t& texel = lm->texels[j * lm->width + k];
            int c[3];
            Unpack(texel, is555, c);
            for (int i = 0; i < 3; ++i)
                c[i] = std::max(c[i], static_cast<int>((intensity - static_cast<float>(distance)) * scale[i]));
            texel = Pack(c, is555);
        }
    }
}

// Relights a face with every light whose bit it carries. A lightmap larger than the copy
// buffer is left as it is (a light near a large face must not end the game).
void RelightFace(BSPMap* map, BSPFaceLightmap* lm, const BSPPlane& plane, const float* axes) {
    if (map->numModifiedLightmaps >= BSP_MAX_MODIFIED_LIGHTMAPS || !lm->texels) return;
    if (lm->width * lm->height > BSP_DYNFACE_TEXELS) return;
    for (int i = 0; i < map->numDynLights && i < BSP_MAX_DYNLIGHTS; ++i)
        if (static_cast<uint32_t>(lm->dynMask) & (1u << i)) LightTexels(map, lm, plane, axes, map->dynLights[i]);
}

// Walks the node tree from `node` with a light's sphere; `visit` gets every face of each node
// the sphere reaches.
template <typename Visit>
void WalkLight(const BSPMap* map, const BSPDynamicLight& light, int node, Visit visit) {
    // Half the thickness of the slab around a node's plane within which the light touches it. With
    // r = 50, a light 60 in front goes to the front child only, while one 30 in front visits the
    // node's faces and both children.
    const float r = light.radius + light.extraReach;
    // Negative children are leaves and end the walk. The front side recurses and the back side
    // continues in this loop.
    while (node >= 0 && node < map->numNodes) {
        const BSPNode& n = map->nodes[node];
        const float d = PlaneDist(map->planes[n.planeIndex], light.position);
        if (d > r) {
            node = n.children[0];
        } else if (d < -r) {
            node = n.children[1];
        } else {
            for (int f = n.firstFace; f < n.firstFace + n.numFaces; ++f)
                if (f >= 0 && f < map->numFaces) visit(f);
            WalkLight(map, light, n.children[0], visit);
            node = n.children[1];
        }
    }
}

}  // namespace

void BSP_AddDynamicLight(BSPMap* map, const float* point, float radius, float extraReach, const float* colour,
                         int flags) {
    // Lights beyond the limit are dropped without notice, which keeps each index within the bits
    // of dynMask.
    if (!map || map->numDynLights >= BSP_MAX_DYNLIGHTS) return;
    const int n = map->numDynLights;
    BSPDynamicLight& light = map->dynLights[n];
    light.radius = radius;
    light.extraReach = extraReach;
    for (int i = 0; i < 3; ++i) light.colour[i] = colour[i];
    BSP_WorldToLocal(map, point, light.position);
    if (gD3DActive) Card_SetMapLight(map, &light, n, flags);
    map->numDynLights = n + 1;
}

// Ends the lights' frame. The copies are reused from entry 0 afterwards, so each face must get its
// saved texels back before the count is reset; otherwise it would show another face's lightmap.
void BSP_ClearDynamicLights(BSPMap* map) {
    if (!map) return;
    for (int n = 0; n < map->numDynLights && n < BSP_MAX_DYNLIGHTS; ++n) Card_RemoveMapLight(map, n);
    map->numDynLights = 0;
    for (int i = 0; i < map->numModifiedLightmaps && map->modifiedLightmaps; ++i) {
        BSPModifiedLightmap& entry = map->modifiedLightmaps[i];
        BSPFaceLightmap* lm = entry.face;
        if (!(static_cast<uint32_t>(lm->dynMask) & kCopied)) continue;
        // Drops the card's upload of the lit copy, so that the restored texels are not drawn from
        // it.
        Card_DetachLightmapSlot(lm);
        lm->dynMask = 0;
        lm->texels = entry.saved;
    }
    map->numModifiedLightmaps = 0;
}

// Run after the frame's lights are added. Bits are only ORed in, so a face gathers several lights
// and its copied flag survives.
void BSP_MarkDynamicLights(BSPMap* map) {
    if (!map || !map->faceLightmaps || map->numNodes < 1) return;
    for (int i = 0; i < map->numDynLights && i < BSP_MAX_DYNLIGHTS; ++i) {
        const BSPDynamicLight& light = map->dynLights[i];
        if (light.radius <= 0) continue;
        const int32_t bit = static_cast<int32_t>(1u << i);
        WalkLight(map, light, 0, [&](int f) { map->faceLightmaps[f].dynMask |= bit; });
    }
}

void BSP_AddDynamicLightsToFace(BSPMap* map, int face, const float* axes) {
    if (!map || !map->faceLightmaps || face < 0 || face >= map->numFaces) return;
    RelightFace(map, &map->faceLightmaps[face], map->planes[map->faces[face].planeIndex], axes);
}

// Rebuilds the mask from the plane the caller passes, because an entity's faces move and the marks
// of the world walk do not follow them. Only the distance to the endless plane is tested;
// LightTexels later rejects the texels out of reach.
void BSP_MarkEntityFaceLights(BSPMap* map, const BSPPlane* plane, BSPFaceLightmap* lightmap) {
    if (!map || !lightmap || (static_cast<uint32_t>(lightmap->dynMask) & kCopied)) return;
    lightmap->dynMask = 0;
    for (int i = 0; i < map->numDynLights && i < BSP_MAX_DYNLIGHTS; ++i) {
        const BSPDynamicLight& light = map->dynLights[i];
        if (light.radius <= 0) continue;
        const float r = light.radius + light.extraReach, d = PlaneDist(*plane, light.position);
        if (d >= -r && d <= r) lightmap->dynMask |= static_cast<int32_t>(1u << i);
    }
}

void BSP_AddDynamicLightsToEntityFace(BSPMap* map, BSPFaceLightmap* lightmap, const BSPPlane* plane,
                                      const float* axes) {
    // An entity face can be drawn in several pieces; once the first has made the lit copy, the
    // others use it as it is.
    if (!map || !lightmap || (static_cast<uint32_t>(lightmap->dynMask) & kCopied)) return;
    RelightFace(map, lightmap, *plane, axes);
}

// Redirects the face to a private copy and remembers the original pointer for
// BSP_ClearDynamicLights. False means nothing was changed: already copied, too large, or no entry
// left.
bool BSP_CopyFaceLightmap(BSPMap* map, BSPFaceLightmap* lightmap) {
    if (static_cast<uint32_t>(lightmap->dynMask) & kCopied) return false;
    const int texels = lightmap->width * lightmap->height;
    if (texels > BSP_DYNFACE_TEXELS || texels < 0 || map->numModifiedLightmaps >= BSP_MAX_MODIFIED_LIGHTMAPS)
        return false;
    // Allocated at the first copy and kept, since clearing resets only the count.
    if (!map->modifiedLightmaps)
        map->modifiedLightmaps = static_cast<BSPModifiedLightmap*>(
            Z4Calloc(BSP_MAX_MODIFIED_LIGHTMAPS, static_cast<int32_t>(sizeof(BSPModifiedLightmap))));
    BSPModifiedLightmap& entry = map->modifiedLightmaps[map->numModifiedLightmaps++];
    entry.face = lightmap;
    Card_DetachLightmapSlot(lightmap);  // uploaded again with the light
    entry.saved = lightmap->texels;
    std::memcpy(entry.texels, entry.saved, static_cast<size_t>(texels) * sizeof(uint16_t));
    lightmap->texels = entry.texels;
    // ORed in, so the light bits stay for the lights RelightFace has yet to apply.
    lightmap->dynMask |= BSP_LIGHTMAP_COPIED;
    return true;
}

void BSP_BakeLightIntoFace(BSPMap* map, int face, const BSPDynamicLight* light) {
    if (!map || !map->faceLightmaps || face < 0 || face >= map->numFaces) return;
    BSPFaceLightmap* lm = &map->faceLightmaps[face];
    if (!lm->texels || lm->height <= 0) return;
    float axes[6];
    BSP_PlaneLightmapAxes(map, map->faces[face].planeIndex, axes, axes + 3);
    // The null map makes LightTexels write in place, with no copy and no entry to restore.
    LightTexels(nullptr, lm, map->planes[map->faces[face].planeIndex], axes, *light);
}

// Bakes a light given in world coordinates into the piece that holds the point. Returns -1 when
// there is no loaded piece there, and 0 otherwise, even if no texel was reached.
int AddLightAtPoint(const float* point, float radius, float extraReach, float red, float green, float blue) {
    const int piece = FindBSPAtPoint(point);
    BSPMap* map = piece >= 0 && piece < MAX_BSP_PIECES ? BSPMapTable[piece].map : nullptr;
    if (!map) return -1;
    BSPDynamicLight light{radius, extraReach, {red, green, blue}, {0, 0, 0}};
    BSP_WorldToLocal(map, point, light.position);
    if (map->faceLightmaps && map->numNodes > 0)
        WalkLight(map, light, 0, [&](int f) { BSP_BakeLightIntoFace(map, f, &light); });
    return 0;
}
