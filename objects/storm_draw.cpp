// Drawing the storm and ribbon sprites: each type's textures and blend, far-to-near order for
// the sorted types, and the size and alpha of a sprite along its path or its fade.
#include <algorithm>
#include <cmath>

#include "objects/aura_local.h"
#include "objects/effect_missiles.h"
#include "objects/effects_frame.h"
#include "objects/efx_cache.h"
#include "objects/storm_local.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/view.h"

namespace {

// Looks of the types, reach of their sprites for hits.
constexpr StormLook kRibbon22 = {{128, -1, -1}, {1, 1, 1}, 2, true, 0, 0};
constexpr StormLook kRibbon33 = {{127, -1, -1}, {1, 1, 1}, 2, true, 0, 0};
constexpr StormLook kEmbers24 = {{124, -1, -1}, {1, 1, 1}, 2, true, 1024, 0};
constexpr StormLook kFlames35 = {{128, -1, -1}, {1, 1, 1}, 2, true, 1024, 0};
constexpr StormLook kFlames94 = {{128, -1, -1}, {1, 1, 1}, 2, true, 1536, 0};
constexpr StormLook kSparks67 = {{127, -1, -1}, {1, 1, 1}, 2, true, 1024, 0};
constexpr StormLook kSparks134 = {{127, -1, -1}, {1, 1, 1}, 2, true, 1536, 0};
constexpr StormLook kBlast90 = {{109, -1, -1}, {1, 1, 1}, 2, true, 768, 0};
constexpr StormLook kGlow512 = {{110, -1, -1}, {1, 1, 1}, 3, false, 512, 0};
constexpr StormLook kGlow1024 = {{110, -1, -1}, {1, 1, 1}, 3, false, 1024, 0};
constexpr StormLook kGlowUp135 = {{110, -1, -1}, {1, 1, 1}, 3, false, 1024, 1};
// The three split looks fill all three texture slots, and each slot scales its sprites by its own
// factor: a size of 100 in slot 1 of type 31 is drawn at 35.
constexpr StormLook kShards31 = {{11, 8, 10}, {0.2f, 0.35f, 1.0f}, 2, true, 512, 0};
constexpr StormLook kShards41 = {{31, 31, 31}, {0.6f, 0.5f, 0.4f}, 2, true, 768, 0};
constexpr StormLook kShards91 = {{24, 23, 124}, {0.2f, 0.35f, 1.0f}, 2, true, 512, 0};

// A sprite's slot and its squared distance from the eye, which ranks the same as the distance
// without a square root.
struct SortEntry {
    float distSq;
    int sprite;
};

// Far to near from the eye; equal distances keep slot order.
int SortSprites(const StormSpell& s, const float* eye, SortEntry* out) {
    int n = 0;
    for (int i = 0; i < MAX_STORM_SPRITES; ++i) {
        const StormSprite& sp = s.sprites[i];
        if (!(sp.flags & STORMSPR_INUSE)) continue;
        float d = 0.0f;
        for (int k = 0; k < 3; ++k) d += (sp.position[k] - eye[k]) * (sp.position[k] - eye[k]);
        out[n++] = {d, i};
    }
    std::stable_sort(out, out + n, [](const SortEntry& a, const SortEntry& b) { return a.distSq > b.distSq; });
    return n;
}

// Size and alpha of a sprite; alpha 0 or less is not drawn.
void SizeAndAlpha(const StormSpell& s, const StormSprite& sp, float* size, int* alpha) {
    const bool ribbon = StormSpell_IsRibbon(s.type);
    // A fading sprite counts seconds in travelled, so f runs from 0 to 1 over fadeTime, which
    // FillRecord keeps at 0.01 or more for this division. Halfway, an alpha of 200 is down to 100
    // and a storm's endSize of 40 to 30; a ribbon goes back towards startSize instead.
    if (sp.flags & STORMSPR_FADING) {
        const float f = std::clamp(sp.travelled / s.fadeTime, 0.0f, 1.0f);
        *alpha = static_cast<int>(s.alpha - f * s.alpha);
        *size = ribbon ? s.endSize + f * (s.startSize - s.endSize) : s.endSize - f * s.endSize / 2.0f;
    } else if (ribbon) {
        // length is the age of a ribbon sprite: v is 0.5 at 0.75 seconds and 1 at 1.5 seconds,
        // when UpdateRibbon starts the fade. The fade begins at the same full alpha and endSize,
        // so there is no jump.
        const float v = std::min(sp.length * 0.6666667f, 1.0f);
        *alpha = static_cast<int>(v * s.alpha);
        *size = s.startSize + v * (s.endSize - s.startSize);
    } else {
        // A storm sprite grows until it has covered length: with length 750, 375 travelled gives t
        // 0.5. A zero length counts as full grown, which avoids dividing by zero.
        const float t = sp.length > 0.0f ? std::min(sp.travelled / sp.length, 1.0f) : 1.0f;
        *size = s.startSize + t * (s.endSize - s.startSize);
        *alpha = s.alpha;
    }
}

// Must list the same types as Split in objects/storm_update.cpp, because Spawn packs a texture
// selector into the frame of just these types.
bool SplitType(int type) { return type == 31 || type == 41 || type == 91; }

void DrawRecord(const StormSpell& s, const CardView* view) {
    const StormLook& look = StormSpell_Look(s.type);
    Card_SetBlendMode(look.blend, 255);
    const AnimTex* textures[3] = {EFXCACHE_GetItemData(look.textures[0]), nullptr, nullptr};
    if (SplitType(s.type)) {
        textures[1] = EFXCACHE_GetItemData(look.textures[1]);
        textures[2] = EFXCACHE_GetItemData(look.textures[2]);
    }
    SortEntry order[MAX_STORM_SPRITES];
    int n = 0;
    if (look.sorted) {
        n = SortSprites(s, view->position, order);
    } else {
        for (int i = 0; i < MAX_STORM_SPRITES; ++i)
            if (s.sprites[i].flags & STORMSPR_INUSE) order[n++] = {0.0f, i};
    }
    EFX_BeginSpriteBatch(true);
    for (int k = 0; k < n; ++k) {
        const int slotNumber = order[k].sprite;
        const StormSprite& sp = s.sprites[slotNumber];
        float size = 0.0f;
        int alpha = 0;
        SizeAndAlpha(s, sp, &size, &alpha);
        if (alpha <= 0) continue;
        const AnimTex* texture = textures[0];
        int frame = sp.frame;
        if (SplitType(s.type)) {
            // The high half of frame is the selector, 0 to 3 as Spawn rolls it. Selectors 0 and 1
            // share texture 0, 2 takes texture 1 and 3 takes texture 2; a selector above 3 would
            // index past the arrays.
            const int selector = (sp.frame >> 16) & 0xFFFF;
            const int low = sp.frame & 0xFFFF;
            const int slot = selector <= 1 ? 0 : selector - 1;
            texture = textures[slot];
            const int count = (texture ? texture->count : 0);
            if (count <= 0) continue;
            // Selector 1 plays texture 0 backwards: of 10 frames, low 3 shows frame 6. Selector 2
            // holds one frame fixed by the sprite's slot, except for type 41, which animates it.
            if (selector == 0)
                frame = low;
            else if (selector == 1)
                frame = count - low - 1;
            else if (selector == 2)
                frame = (s.type == 41 ? low : slotNumber) % count;
            else
                frame = low % count;
            size *= look.sizeFactors[slot];
        }
        if (!texture) continue;
        float camera[3];
        Card_WorldToCamera(view, sp.position, camera);
        EFX_DrawTextureFrame(texture, frame, camera, size, size, view, alpha);
    }
    EFX_EndSpriteBatch();
}

}  // namespace

// Unlisted types fall to kGlow512, so there is a look for every type, and the reference stays
// valid because the looks are constants with static lifetime.
const StormLook& StormSpell_Look(int type) {
    switch (type) {
        case 22:
            return kRibbon22;
        case 33:
            return kRibbon33;
        case 24:
            return kEmbers24;
        case 35:
            return kFlames35;
        case 94:
            return kFlames94;
        case 67:
            return kSparks67;
        case 134:
            return kSparks134;
        case 90:
            return kBlast90;
        case 69:
        case 136:
            return kGlow1024;
        case 135:
            return kGlowUp135;
        case 31:
            return kShards31;
        case 41:
            return kShards41;
        case 91:
            return kShards91;
        default:
            return kGlow512;  // 25, 124
    }
}

int StormSpell_TextureFrames(int textureId) { return EFX_TextureFrames(textureId); }

// The early return comes before fog is turned off, so it leaves no state changed. The whole table
// is scanned because records retire in any order and leave gaps.
void DrawStormSpells() {
    const CardView* view = gEffectView;
    if (!view || gStormSpellCount <= 0) return;
    Card_EnableFog(0);
    Card_BeginTranslucent();
    for (const StormSpell& s : gStormSpells)
        if (s.inUse) DrawRecord(s, view);
    Card_EndTranslucent();
    Card_EnableFog(1);
}
