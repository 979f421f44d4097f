// Object model drawing: culling, lighting (camera, portrait, or gathered plus the outdoor
// ambient light), distance fade, the shadow decision, glow and emitter sprites, and the
// attachments of an object.
#include "render/object_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "objects/player_object_services.h"
#include "objects/script_object_services.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/frustum.h"
#include "render/light_grid.h"
#include "render/model_draw.h"
#include "render/model_lights.h"
#include "render/model_manager.h"
#include "render/object_draw_local.h"
#include "render/object_draw_queue.h"
#include "render/shadow_volumes.h"
#include "render/view.h"
#include "screens/screen_services.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/sky.h"
#include "world/stars.h"
#include "world/terrain_services.h"

// Nonzero draws objects that are not creatures without fog; DrawObjectModel reads it for each of
// them.
int32_t gSceneNoFog = 0;
// Holds the attach flag while DrawModel runs and is 0 again afterwards.
int32_t gModelAttachDraw = 0;
int32_t gObjectModelsDrawn = 0;

namespace {

constexpr uint32_t kGlowingCreature = 0x800000;  // creature flag of a glowing body
constexpr int kFullFade = 255;
constexpr int kShadowFadeLimit = 128;   // a larger fade casts no shadow
constexpr int32_t kShadowFrameMs = 50;  // slower frames keep shadows near the camera only
constexpr float kShadowNearDistance = 32768.0f;
constexpr float kLightRadiusScale = 32.0f;  // pushed lights reach 32 object radii
constexpr float kAmbientLift = 4096.0f;
constexpr float kFadeBand = 8192.0f;  // fading starts this far inside the view limit
constexpr float kFadeEnd = 2048.0f;   // and is complete this far inside it
constexpr float kDefaultViewDistance = 65536.0f;

bool In(int kind, std::initializer_list<int> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}
bool Between(int kind, int lo, int hi) { return kind >= lo && kind <= hi; }

void SphereCentre(const GOBJ* obj, float* c) {
    for (int k = 0; k < 3; ++k) c[k] = obj->base[k] + obj->centreOffset[k];
}

float Distance(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Gives -1 for a tag with no world index, which matches none of the kind lists below.
int ContentKind(int32_t tag) {
    const int index = ObjTag_ToWorldIndex(tag);
    return index >= 0 ? gTerrObjRecNo[index] : -1;
}

bool IsProp(int32_t tag) { return ObjTag_Class(tag) == OBJCLASS_PROP; }

// Distance fade goes into fadeB and the creature glow raises fadeA; the stronger one decides about
// shadows.
int LargerFade(const ZEMModel* m) { return std::max<int>(m->fadeA, m->fadeB); }

// Overwrites the shared shading values, so ObjectModel_ResetShading has to run before the next
// object is drawn.
void TakeOwnShading(const GOBJ* obj) {
    gModelShaderIntensity = obj->shading[0];
    gModelShaderHighlight = obj->shading[1];
    gModelShaderAmbient = obj->shading[2];
}

// The outdoor ambient light of an object at `centre` with sphere radius r.
void PushOutdoorAmbient(GOBJ* obj, const float* centre, float r, int propKind) {
    // The light stands four radii to the side on x and z and 4096 up, and the terrain colour
    // sampled at that same point sets its strength.
    const float at[3] = {centre[0] - 4 * r, centre[1] + kAmbientLift, centre[2] - 4 * r};
    const float l = static_cast<float>(std::clamp(TerrainColourAt(at, nullptr), 0, 255));
    const float day = gWorldClock.daylight;
    const float night = 1.0f - day;
    static const float kNightTint[3] = {81.0f, 91.8f, 255.75f};
    float colour[3];
    for (int k = 0; k < 3; ++k) {
        const float c = gSkyCloudColour[k];
        // Blends day and night by daylight. With c 100, l 255 and the first tint 81, full day
        // gives 100 and full night (100 + 81) / 2 = 90.5.
        colour[k] = c * l / 255.0f * day + night * (c + kNightTint[k]) * 0.5f * l / 255.0f;
    }
    // With l and the third cloud component at 255 this is about 0.375 at full night and 0.30 at
    // full day, where the night factor falls to 0.8.
    float value = (l * 0.25f + 32.0f) / 255.0f * (night * 0.2f + 0.8f) * gSkyCloudColour[2] / 255.0f;
    value = std::clamp(value, 0.0f, 1.0f);
    // Kind 221 darkens with distance when it lies at a larger z than the controlled creature: 4096
    // away leaves 0.75 of the light, 16384 or more leaves none. The range test guards the Monster
    // index.
    if (propKind == 221 && gControlPC >= 0 && gControlPC < MAX_MONSTER &&
        obj->base[2] > Monster[gControlPC].position[2]) {
        const float s = 1.0f - std::min(Distance(obj->base, Monster[gControlPC].position) / 16384.0f, 1.0f);
        for (float& c : colour) c *= s;
        value *= s;
    }
    Card_PushModelLight(centre, at, kLightRadiusScale * r, colour, value);
}

// Creature rows that register a shadow rectangle.
bool CastsShadowRect(int row, int kind) {
    return row < kPartyRows || In(kind, {25, 44, 62, 67, 68, 73, 77, 84, 138, 152, 158, 160, 161}) ||
           Between(kind, 91, 132);
}

// The glow sprites of a creature; g is the spine bone moved toward the camera.
void CreatureGlow(const CardView* view, int row, GOBJ* obj, ZEMModel* m) {
    const int kind = Monster[row].modelKind;
    const bool flagged = (Monster[row].flags & kGlowingCreature) != 0;
    const bool glowKind = (kind == 84 && (gSpokeNumber == 6 || gSpokeNumber == 12)) || In(kind, {85, 124, 156, 157});
    if (!flagged && !glowKind) return;
    // The glow raises the fade to a minimum and leaves a larger one alone. DrawObjectModel has
    // tested for full fade by now, so this cannot hide the body. The 128 below still allows a
    // shadow, because kShadowFadeLimit itself passes.
    if (In(kind, {85, 156, 157})) m->fadeA = std::max<int16_t>(m->fadeA, 32);
    if (kind == 124) m->fadeA = std::max<int16_t>(m->fadeA, 128);
    float bone[3];
    // A model without the bone glows from the object's base.
    if (!GetZEMModelBonePositionByName(m, "Bip01 Spine3", bone, nullptr)) std::memcpy(bone, obj->base, sizeof bone);
    float g[3];
    std::memcpy(g, bone, sizeof g);
    const float d = Distance(view->position, bone);
    if (d > 0) {
        // The sprite moves up to 1024 toward the camera but stops 512 short of it: at distance
        // 5000 it moves 1024, at 1000 it moves 488. Closer than 512 the move is negative and
        // pushes it back out to 512.
        const float move = std::min(d - 512.0f, 1024.0f);
        for (int k = 0; k < 3; ++k) g[k] += (view->position[k] - bone[k]) / d * move;
    }
    const int f = m->fadeA;
    if (flagged) {
        const float low[3] = {g[0], g[1] - 256.0f, g[2]};
        // The last value follows the fade up and down, capped at 50: a fade of 30 gives 30, 100
        // gives 50 and 240 gives 15.
        EffectSprite_Add(91, low, 2048, std::min(f > 127 ? 255 - f : f, 50));
        // Set after ObjectModel_Light and just before the body is drawn, so it overrides the
        // shading for this body; the reset after the draw ends it.
        gModelShaderIntensity = 0.8f;
        gModelShaderAmbient = 0.25f;
    }
    // The glowKind test keeps a flagged creature of kind 84 from getting this sprite in other
    // spokes. Above a fade of 204 the value runs down from 50 to 0, without a jump at the limit.
    if (kind == 84 && glowKind) EffectSprite_Add(93, g, 3072, f > 204 ? 255 - f : 50);
    if (kind == 85 || kind == 124) EffectSprite_Add(140, g, 3072, 150);
    if (kind == 156) {
        EffectSprite_Add(110, bone, 1768, 255);
        EffectSprite_Add(111, g, 3072, 150);
    }
    if (kind == 157) EffectSprite_Add(93, g, 3072, 50);
}

// The emitter sprites of props and world objects by their kind.
void ObjectSprites(GOBJ* obj, int kind, bool prop) {
    float p[3];
    std::memcpy(p, obj->base, sizeof p);
    if (prop) {
        const bool atBone = In(kind, {31, 54, 55, 188, 265, 370, 412, 490, 491, 500}) || Between(kind, 146, 148) ||
                            Between(kind, 481, 484);
        if (atBone) {
            // The copy restores the base position when the model has no such bone.
            if (!GetZEMModelBonePositionByName(obj->model, "EmitBase", p, nullptr)) std::memcpy(p, obj->base, sizeof p);
            p[1] += 128.0f;
            if (kind == 147 || kind == 148)
                EffectSprite_Add(126, p, 640, 255);
            else
                EffectSprite_Add(106, p, 640, 255);
        } else if (kind == 542) {
            p[1] += 256.0f;
            EffectSprite_Add(139, p, 800, 255);
        }
        // Props end here because kinds are numbered per class: the numbers below belong to world
        // objects and would mean something else for a prop.
        return;
    }
    if (kind == 273 || kind == 274) {
        p[1] += 128.0f;
        if (kind == 273)
            EffectSprite_Add(135, p, 400, 150);
        else
            EffectSprite_Add(139, p, 400, 255);
    } else if (Between(kind, 293, 297)) {
        p[1] += 384.0f;
        EffectSprite_Add(114, p, 840, 176);
    } else if (kind == 566) {
        EffectSprite_Add(122, p, 580, 80);
    }
}

// The shadow mode of an object's model: 2 for none, 0 for a shadow.
uint8_t ShadowModeFor(const GOBJ* obj, const ZEMModel* m, const CardView* view) {
    // Reads the light count and both fades, so it must run after ObjectModel_Light and
    // SetObjectDistanceFade.
    if (gPortraitLight.on || gModelLightCount < 1 || (obj->flags & GOBJF_NOSHADOW) || LargerFade(m) > kShadowFadeLimit)
        return 2;
    // The controlled creature keeps its shadow at any frame rate; for others a frame slower than
    // 50 ms brings in the distance limit below.
    if (ObjTag_ToRow(obj->tag) == gControlPC || gFrameMs <= kShadowFrameMs) return 0;
    return Distance(view->position, obj->base) <= kShadowNearDistance ? 0 : 2;
}

void DrawModel(ZEMModel* m, int attachFlag) {
    gModelAttachDraw = attachFlag;
    // The caller's culling setting is put back after the draw, as it is shared with other model
    // drawing.
    const int32_t noCull = gModelNoMeshCull;
    gModelNoMeshCull = 1;
    DrawZEMModel(m);
    gModelNoMeshCull = noCull;
    gModelAttachDraw = 0;
    ++gObjectModelsDrawn;
}

// The item kinds that hang a quarter turn about x.
bool TurnedItem(int item) { return In(item, {19, 793, 825, 826}) || Between(item, 891, 895); }

}  // namespace

void ObjectModel_ResetShading() {
    gModelShaderIntensity = kModelShaderIntensity;
    gModelShaderHighlight = kModelShaderHighlight;
    gModelShaderAmbient = kModelShaderAmbient;
}

// Changes the shared highlight without restoring it, so the caller must save it. The sprite is
// placed at the item's base, which must already hold this frame's position.
void ObjectDraw_ItemAdjust(GOBJ* a) {
    const int item = a->tag & 0xFFFF;
    if (item == 112) gModelShaderHighlight = 0.0f;
    if (In(item, {284, 288}) || Between(item, 905, 908)) gModelShaderHighlight = 0.1f;
    if (item == 566) EffectSprite_Add(122, a->base, 580, 80);
}

void ObjectModel_Light(GOBJ* obj) {
    float centre[3];
    SphereCentre(obj, centre);
    const float r = obj->boundRadius;
    if (gSkyDomeDrawing) {
        // Emptying the list first makes the pushed light entry 0, whose kind is then set below.
        gModelLightCount = 0;
        float colour[3];
        for (int k = 0; k < 3; ++k) {
            const float c = gSkyCloudColour[k];
            // Weather 3 uses the third cloud component for all three channels, giving an even
            // grey: 128 becomes 64 and then 25.6. In other weather each component is squared on
            // its own, 128 giving 64.
            colour[k] =
                gSkyWeather == 3 ? gSkyCloudColour[2] * gSkyCloudColour[2] / 256.0f * 102.0f / 255.0f : c * c / 256.0f;
        }
        Card_PushModelLight(centre, gMainView.position, kLightRadiusScale * r, colour, 0.0f);
        gModelLights[0].kind = 0;
        return;
    }
    if (gPortraitLight.on) {
        gModelLightCount = 0;
        Card_PushModelLight(centre, gPortraitLight.position, kLightRadiusScale * r, kPortraitLightColour,
                            kPortraitLightValue);
        gModelLights[0].kind = 2;
        return;
    }
    GatherLightsAtPoint(centre, r, r, 0);
    // Picks from the lights just gathered, so the two calls must keep this order. The outdoor
    // light is pushed after the pick and so does not take part in it.
    Card_PickModelLights(centre);
    gModelAmbientAdd = 0.0f;
    // Creatures get -1 here: they skip the kind lists but still receive the outdoor ambient light
    // when the spoke has terrain.
    const int kind = IsProp(obj->tag) ? ContentKind(obj->tag) : -1;
    if (gSpokeHasTerrain) {
        // The outdoor and indoor lists are separate. Kind 281, for example, loses its highlight
        // outdoors but takes its own shading indoors, so a new kind may need an entry in both.
        if (kind >= 0) {
            if (In(kind, {60, 73, 74, 208, 281, 357, 361, 362, 450, 462, 507, 537}) || Between(kind, 1, 24))
                gModelShaderHighlight = 0.0f;
            if (In(kind, {246}) || Between(kind, 197, 201) || Between(kind, 219, 221)) TakeOwnShading(obj);
        }
        PushOutdoorAmbient(obj, centre, r, kind);
        return;
    }
    if (kind < 0) return;
    if (kind == 541 || Between(kind, 377, 386)) gModelShaderHighlight = 0.0f;
    if (In(kind, {71, 72, 97, 126, 238, 246, 281, 282, 283, 357, 360, 361, 362, 410}) || Between(kind, 62, 64) ||
        Between(kind, 111, 113) || Between(kind, 129, 137) || Between(kind, 149, 157) || Between(kind, 197, 201) ||
        Between(kind, 219, 221))
        TakeOwnShading(obj);
}

void SetObjectDistanceFade(GOBJ* obj, const CardView* view, const float* position) {
    if (!obj->model) return;
    // View distance is counted in cells of 1024 units; 0 or less selects the default of 65536.
    const float reach = gViewDistanceCells > 0 ? gViewDistanceCells * 1024.0f : kDefaultViewDistance;
    const float nearEdge = reach - kFadeBand, farEdge = reach - kFadeEnd;
    const float d = Distance(view->position, position);
    float fade = 0;
    // At the default reach fading runs from 57344 to 63488: a distance of 60416 is halfway and
    // gives 127. The factor 255.99 lets the cut to a whole number still reach 255 at the far edge,
    // and 255 means not drawn.
    if (d > nearEdge) fade = std::min(d - nearEdge, farEdge - nearEdge) * 255.99f / (farEdge - nearEdge);
    obj->model->fadeB = static_cast<int16_t>(std::clamp(static_cast<int>(fade), 0, 255));
}

void DrawObjectModel(const CardView* view, GOBJ* obj) {
    // The steps depend on each other: lighting and fades come first, the glow may change both, the
    // shadow mode reads them, and then the model, its attachments and its emitter follow. The
    // shared shading and fog values are reset at the end for the next object.
    if (!obj || !obj->visible) return;
    if (gSkyDomeDrawing) {
        // A sky dome surrounds the camera: never culled nor faded by distance, lit from the
        // camera, drawn without fog and without depth writes.
        if (!obj->model) return;
        ObjectModel_Light(obj);
        // Both flags are saved and restored, so the dome leaves the model state as it found it.
        const int32_t noFog = gModelNoFog, noZWrite = gModelNoZWrite;
        gModelNoFog = 1;
        gModelNoZWrite = 1;
        Card_EnableFog(0);
        DrawModel(obj->model, 0);
        gModelNoFog = noFog;
        gModelNoZWrite = noZWrite;
        Card_EnableFog(1);
        return;
    }
    // A hidden emitter drops the whole object, its model included.
    if (obj->emitter != -1 && !IsObjectEmitterVisible(obj->emitter)) return;
    if (!ObjectInFrustum(obj, view)) return;
    gModelMirror = 0;
    ZEMModel* m = obj->model;
    bool faded = false;
    bool keepsEmitter = false;
    if (m) {
        const int row = ObjTag_ToRow(obj->tag);
        int attachFlag = 0;
        if (row >= 0) {
            float base[3];
            std::memcpy(base, Monster[row].position, sizeof base);
            if (row < kPartyRows)
                for (int k = 0; k < 3; ++k) base[k] += Monster[row].modelOffset[k];
            ObjectModel_Light(obj);
            const int kind = Monster[row].modelKind;
            // These highlights follow ObjectModel_Light and hold until the reset after the body is
            // drawn.
            if (kind == 25 || kind == 152) gModelShaderHighlight = 0.2f;
            if (In(kind, {44, 73, 79})) gModelShaderHighlight = 0.1f;
            SetObjectDistanceFade(obj, view, base);
            // Either fade at 255 is enough to skip the glow, the model, its shadow and its
            // attachments.
            faded = m->fadeA >= kFullFade || m->fadeB >= kFullFade;
            if (!faded) CreatureGlow(view, row, obj, m);
        } else {
            const bool prop = IsProp(obj->tag);
            const int kind = ContentKind(obj->tag);
            if ((prop && kind == 281) || gSceneNoFog) gModelNoFog = 1;
            if (prop && (kind == 11 || kind == 17)) attachFlag = 1;
            ObjectModel_Light(obj);
            SetObjectDistanceFade(obj, view, obj->base);
            faded = m->fadeA >= kFullFade || m->fadeB >= kFullFade;
            // A prop of kind 227 goes on running its emitter after its model has faded out.
            keepsEmitter = prop && kind == 227;
            if (!faded) ObjectSprites(obj, kind, prop);
        }
        if (!faded) {
            m->shadowMode = ShadowModeFor(obj, m, view);
            DrawModel(m, attachFlag);
            gModelMirror = 0;
            if (row >= 0) {
                if (CastsShadowRect(row, Monster[row].modelKind)) ShadowRect_Add(obj, 0.01f, 0.5f, 0.2f);
                // Reset before the attachments, so held items start from the default shading and
                // not from the creature's own.
                ObjectModel_ResetShading();
                DrawObjectAttachments(obj, 1);
            }
        }
    }
    // An object with no model also gets here, since faded is still false, and can consist of an
    // emitter alone.
    if (obj->emitter != -1 && (!faded || keepsEmitter)) {
        // Takes the largest of the three radii, so an effect wider than the body is tested at its
        // full size.
        const float radius = std::max({obj->emitterRadius[0], obj->emitterRadius[1], obj->boundRadius});
        if (ObjectInFrustumRadius(obj, view, radius)) {
            UpdateObjectEmitter(obj->emitter);
            ObjectDraw_QueueEmitter(obj, view);
        }
    }
    ObjectModel_ResetShading();
    gModelNoFog = 0;
}

// Places each attached object from its owner's current pose and then draws or queues it. The
// owner's shadow mode, fade and ground reference are copied, so they must be set first, as
// DrawObjectModel does.
void DrawObjectAttachments(GOBJ* obj, int late) {
    ZEMModel* owner = obj->model;
    if (!owner) return;
    const bool mirrored = (owner->flags & ZEMF_MIRRORED) != 0;
    for (int i = 0; i < kGOBJAttachSlots; ++i) {
        GOBJAttachSlot* slot = obj->attach[i];
        // A released slot can still be marked in use, so both flags are tested.
        if (!slot || !(slot->flags & ATTACHSLOT_INUSE) || (slot->flags & ATTACHSLOT_RELEASED)) continue;
        GOBJ* a = slot->object;
        if (!a || !a->model) continue;
        ZEMModel* am = a->model;
        // The slot code selects the place. Bit 0x20000 means the owner's own place and is tested
        // first; bit 0x10000 means a bone number in the low 16 bits, so 0x10005 is bone 5; a plain
        // 5 means entry 5 of gAttachPointNames.
        const bool atOwner = (slot->code & 0x20000) != 0;
        gModelMirror = mirrored ? (atOwner ? 3 : 2) : 0;
        float pos[3];
        float mat[9];
        bool placed = true;
        if (atOwner) {
            // The model keeps its position in another axis order: (1, 2, 3) there becomes (1, 3,
            // -2) here.
            pos[0] = owner->position[0];
            pos[1] = owner->position[2];
            pos[2] = -owner->position[1];
            std::memcpy(mat, owner->matrix, sizeof mat);
        } else {
            if (slot->code & 0x10000)
                placed = GetZEMModelBonePosition(owner, slot->code & 0xFFFF, pos, mat) != 0;
            else if (slot->code >= 0 && slot->code < kAttachPointNames)
                placed = GetZEMModelBonePositionByName(owner, gAttachPointNames[slot->code], pos, mat) != 0;
            else
                placed = false;
            if (placed) {
                if (TurnedItem(a->tag & 0xFFFF)) {
                    float turn[9];
                    Mat3_Identity(turn);
                    // 256 is the quarter turn. It is applied to the bone matrix before scaling.
                    Mat3_RotateX(turn, 256.0f);
                    Mat3_Multiply(mat, turn);
                }
                // Replaces the owner's scale with the item's: an item of scale 1 on an owner of
                // scale 2 gets 0.5. An owner scale of 0 would divide by zero, so the factor is
                // then 1.
                const float s = owner->scale != 0 ? am->scale / owner->scale : 1.0f;
                for (float& v : mat) v *= s;
            }
        }
        if (!placed) continue;
        SetZEMModelMatrix(am, pos, mat);
        // The trail, the late queue and the item's sprite below work with this frame's place, so
        // the base is updated before them.
        std::memcpy(a->base, pos, sizeof pos);
        am->fadeA = owner->fadeA;
        if (a->trail) AddWeaponTrailPoint(a, obj);
        // A queued item is drawn later and skips the direct draw; when the queue does not take it,
        // it is drawn here at once. The mirror value is passed along because the global is reset
        // when the loop ends.
        if (late && (a->trail || (a->flags & GOBJF_DEFERRED)) && ObjectDraw_QueueLateModel(a, obj, pos, gModelMirror))
            continue;
        am->shadowMode = (owner->shadowMode == 2 || gPortraitLight.on) ? 2 : 0;
        std::memcpy(am->groundRef, owner->groundRef, sizeof am->groundRef);
        // Saved around the item's own change, so one item's highlight does not carry over to the
        // next slot.
        const float highlight = gModelShaderHighlight;
        ObjectDraw_ItemAdjust(a);
        DrawModel(am, 1);
        gModelShaderHighlight = highlight;
    }
    gModelMirror = 0;
}
