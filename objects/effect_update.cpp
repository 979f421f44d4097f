// The effect list's frame: the 100-ms clock, the records' handlers, the carried spells, the
// flickering lights of the glowing types, and the two draw passes.
#include "creatures/spell_effects.h"
#include "net/net_state.h"
#include "objects/effects.h"
#include "objects/effects_frame.h"
#include "objects/storm_spells.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/light_grid.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke_state.h"
#include "shell/world_to_screen.h"
#include "world/bsp.h"
#include "world/terrain_map.h"

namespace {

constexpr int32_t kTickMs = 100;
constexpr int32_t kSlowFrameMs = 33;  // frames slower than this lower the light budget
constexpr int32_t kLightBudgetMax = 4;

bool FlickersLight(int type) {
    switch (type) {
        case 102:
        case 111:
        case 115:
        case 116:
        case 117:
        case 121:
        case 126:
        case 127:
            return true;
        default:
            return false;
    }
}

int RandBelow(int n) { return static_cast<int>(Rand_Below(static_cast<uint32_t>(n))); }

// The BSP piece a point lies in, or outdoors the terrain piece of the world grid; null for none.
BSPMap* PieceAt(const float* point) {
    if (!gWorldGrid) return nullptr;
    const int piece = FindBSPAtPoint(point);
    if (piece >= 0 && piece < MAX_BSP_PIECES) return BSPMapTable[piece].map;
    const int outdoor = FindTerrainPieceAtPoint(gWorldGrid, point);
    return outdoor >= 0 ? gWorldGrid->pieces[outdoor] : nullptr;
}

void AddFlickerLight(const EffectRecord* e) {
    BSPMap* map = PieceAt(e->position);
    float red, green, blue;
    if (e->type == 126 || e->type == 127) {
        red = static_cast<float>(128 + RandBelow(128));
        green = 0;
        blue = 255;
    } else {
        red = 255;
        green = static_cast<float>(180 + RandBelow(32));
        blue = static_cast<float>(RandBelow(128));
    }
    float radius = static_cast<float>(160 + RandBelow(32));
    float inner = static_cast<float>(16 + RandBelow(16));

    float factor = 1.0f;
    // Type 102 keeps full strength up to 0.5 and reaches zero at 1.0, so 0.75 gives half; types
    // 116 and 127 grow with distance up to 1000, so 250 gives a quarter.
    if (e->type == 102 && e->distance > 0.5f) factor = 1.0f - (e->distance - 0.5f) * 2.0f;
    if ((e->type == 116 || e->type == 127) && e->distance <= 1000.0f) factor = e->distance * 0.001f;
    if (factor <= 0.0f) return;
    if (factor != 1.0f) {
        red *= factor;
        green *= factor;
        blue *= factor;
        radius *= factor;
        inner *= factor;
    }
    const int32_t colour =
        (static_cast<int32_t>(red) << 16) | (static_cast<int32_t>(green) << 8) | static_cast<int32_t>(blue);
    AddTempLight(e->position, colour, radius * 16.0f, inner * 16.0f, 0);
    // With terrain the light goes to the terrain, and the BSP path with its budget is not used.
    if (gSpokeHasTerrain) {
        Terrain_AddDynamicLight(e->position, static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue),
                                radius * 16.0f);
        return;
    }
    if (!map || !(gD3DActive || map->lightmapsLoaded)) return;
    if (gEffectBspLights >= gEffectLightBudget || !gEffectView) return;
    int sx, sy;
    if (WorldToScreen(gEffectView, e->position, &sx, &sy) != 0) return;
    const float colourF[3] = {red, green, blue};
    BSP_AddDynamicLight(map, e->position, radius, inner, colourF, 0);
    // The count rises after the on-screen test, so lights off the screen use none of the budget.
    ++gEffectBspLights;
}

}  // namespace

// Order matters here: a handler sets state, then the carried spell is applied, then the record may
// be freed, so an effect that ends outright still delivers its spell. The light count is reset
// before the loop because AddFlickerLight counts against the budget.
void UpdateEffects() {
    gEffectClockMs += gFrameMs;
    if (gEffectClockMs > kTickMs) {
        // Wraps into 1..100 and drops whole intervals: 250 becomes 50 with a single tick, and
        // exactly 100 is not yet a tick.
        gEffectClockMs = (gEffectClockMs - 1) % kTickMs + 1;
        EffectTick100 = 1;
    } else {
        EffectTick100 = 0;
    }
    // Slow frames lower the budget by one and others raise it by one, within 1..4, so it adapts
    // over several frames.
    if (gFrameMs > kSlowFrameMs) {
        if (gEffectLightBudget > 1) --gEffectLightBudget;
    } else if (gEffectLightBudget < kLightBudgetMax) {
        ++gEffectLightBudget;
    }
    gEffectBspLights = 0;
    gLightningViewSet = 0;

    for (EffectRecord*& e : gEffectSlots) {
        if (!e) continue;
        gCardMultisampleHoldOff = 1;
        if (e->update) e->update(e);
        if (e->state > EFX_STATE_ALIVE && e->spellId != -1) {
            if (Net_HasWorldAuthority()) ApplySpellEffect(e->spellId, e->ownerTag, e->targetTag, e->position);
            // Cleared even without world authority, so the spell is tried once per record.
            e->spellId = -1;
        }
        if (e->state > EFX_STATE_SPELLDUE) {
            EFFECT_FREE(e);
            // e is a reference to the slot, so this empties the slot itself and DrawEffects skips
            // it.
            e = nullptr;
            continue;
        }
        if (FlickersLight(e->type)) AddFlickerLight(e);
    }
}

void DrawEffects() {
    for (int pass = 0; pass < 2; ++pass) {
        for (EffectRecord* e : gEffectSlots) {
            if (!e || !e->draw) continue;
            // Records with EFXF_LATEDRAW wait for the second pass, so they are drawn after all the
            // others.
            const bool late = (e->flags & EFXF_LATEDRAW) != 0;
            if (late == (pass == 1)) e->draw(e, gEffectView);
        }
    }
}
