// Item and prop models: their model-info slots prepared from the definition tables on first
// use, instances made from them, sprite models, and the unload at the segment's end.
#include <cstdio>

#include "objects/object_defs.h"
#include "render/image_load.h"
#include "render/model_manager.h"
#include "shell/entry.h"

// Turns numbers of the item and prop tables into model instances through model-info slots. The
// first load of a number fills its slot; the slot is marked in gModelInfoLoaded only once an
// instance exists, or when a prop load asks for none, so after a failed creation the next call
// fills it again. The mark also picks the routine that unloads the slot. Sprite blocks share the
// slot index and are cleared with it, while the images they point to stay in gSpriteKindImages.
int32_t gModelInfoLoaded[MAX_MODELINFO];
SpriteKindImage gSpriteKindImages[kSpriteKinds];
SpriteModelBlock gSpriteModels[MAX_MODELINFO];

namespace {
int ItemSlot(int n) { return kModelInfoItemFirst + n; }
int PropSlot(int n) { return kModelInfoPropFirst + n; }

// The start animation of prop model `n`: its list's first slot, else 0.
int PropStartAnim(int n) {
    int row = gPropModelDefs[n].anims;
    // Row 0 means no list, just as link 0 ends one, so such a prop starts on slot 0, which
    // RegisterPropAnims gives to the model's own file.
    if (row <= 0 || row >= kPropAnimDefs) return 0;
    int slot = gPropAnimDefs[row].slot;
    return slot == -1 ? 0 : slot;
}

void RegisterPropAnims(ModelInfo* info, int n) {
    SetZEMModelAnimInfo(info, 0, gPropModelDefs[n].file);
    // Each list ends with a zero link; the step bound guards a table that loops.
    int row = gPropModelDefs[n].anims;
    for (int steps = 0; row > 0 && row < kPropAnimDefs && steps < kPropAnimDefs; ++steps) {
        SetZEMModelAnimInfo(info, gPropAnimDefs[row].slot, gPropAnimDefs[row].file);
        row = gPropAnimDefs[row].next;
    }
}

void StartBase(ZEMModel* instance, int slot) {
    if (instance) SetZEMModelBaseAnimation(instance, slot, 0, 0.0f, 1.0f);
}
}  // namespace

// A number outside the table gets the global scale alone; inside it the two multiply, so 2.0 with
// a table scale of 0.5 gives 1.0.
float GetItemModelScale(int n) { return gModelScale * (n >= 0 && n < ITEMMDL_NUMOF ? gItemModelDefs[n].scale : 1.0f); }

ZEMModel* LoadItemModel(int n, int32_t ownerTag, float scale, int shadowFlag) {
    if (n >= ZEMGRANNY_MAX_ITEMMODELS) FatalError("ZEMGRANNY_MAX_ITEMMODELS EXCEEDED");
    if (n < 0 || n >= ITEMMDL_NUMOF || !gItemModelDefs[n].file[0]) return nullptr;
    const int slot = ItemSlot(n);
    // `scale` counts only here: while the slot stays marked, later calls reuse its model info and
    // their own scale has no effect.
    if (!gModelInfoLoaded[slot]) {
        ModelInfo_SetModel(slot, gItemModelDefs[n].file, scale);
        SetZEMModelAnimInfo(&ModelInfoTable[slot], 0, gItemModelDefs[n].file);
    }
    ZEMModel* instance = LoadGrannyModel(slot, ownerTag, shadowFlag ? ZEMLOAD_NOSHADOW : 0);
    if (!instance) return nullptr;
    StartBase(instance, 0);
    gModelInfoLoaded[slot] = kModelLoaded;
    return instance;
}

ZEMModel* LoadItemAttachModel(int n, int slot, ZEMModel* parent, float scale, int32_t ownerTag, int shadowFlag) {
    if (n >= ZEMGRANNY_MAX_ITEMMODELS) FatalError("ZEMGRANNY_MAX_ITEMMODELS EXCEEDED");
    if (n < 0 || n >= ITEMMDL_NUMOF || !gItemModelDefs[n].file[0] || slot < 1 || slot > kModelInfoLast) return nullptr;
    // The slot is the caller's choice and is not tied to `n`: while it is marked, its file is not
    // set again, so another item needs the slot unloaded first.
    if (!gModelInfoLoaded[slot]) ModelInfo_SetModel(slot, gItemModelDefs[n].file, scale);
    ZEMModel* instance = LoadGrannyALTModel(slot, ownerTag, parent, shadowFlag ? ZEMLOAD_NOSHADOW : 0);
    if (!instance) return nullptr;
    gModelInfoLoaded[slot] = kModelLoadedAlt;
    return instance;
}

// With `noInstance` set the result is null on success too, so null tells of a failure only when an
// instance was asked for.
ZEMModel* LoadPropModel(int n, int32_t ownerTag, float scale, int noInstance, int modelFlags) {
    if (n >= ZEMGRANNY_MAX_PROPMODELS) FatalError("ZEMGRANNY_MAX_PROPMODELS EXCEEDED");
    if (n < 0 || n >= PROPMDL_NUMOF || !gPropModelDefs[n].file[0]) return nullptr;
    const int slot = PropSlot(n);
    if (!gModelInfoLoaded[slot]) {
        ModelInfo_SetModel(slot, gPropModelDefs[n].file, scale);
        if (!(modelFlags & ZEMLOAD_NOANIM)) RegisterPropAnims(&ModelInfoTable[slot], n);
        // Prop model 18 has a second sprite, the kind after its own: kind 4 would add kind 5. The
        // others pass 0, which SetupSpriteModel takes as no second image.
        if (int kind = gPropModelDefs[n].spriteKind; kind > 0)
            SetupSpriteModel(slot, kind, n == 18 ? kind + 1 : 0, scale);
    }
    if (noInstance) {
        gModelInfoLoaded[slot] = kModelLoaded;
        return nullptr;
    }
    ZEMModel* instance = LoadGrannyModel(slot, ownerTag, modelFlags);
    if (!instance) return nullptr;
    gModelInfoLoaded[slot] = kModelLoaded;
    if (!(modelFlags & ZEMLOAD_NOANIM)) StartBase(instance, PropStartAnim(n));
    return instance;
}

void SpriteKind_LoadImage(int kind) {
    // An image is loaded once per kind and shared by the slots that use it; while it is null, each
    // call tries again.
    if (kind <= 0 || kind >= kSpriteKinds || gSpriteKindImages[kind].image || !gSpriteKinds[kind].file[0]) return;
    char path[128];
    std::snprintf(path, sizeof path, "sprites/%s", gSpriteKinds[kind].file);
    gSpriteKindImages[kind] = {AnimTex_Load_Alpha8888(path, 1.0f), gSpriteKinds[kind].size, gSpriteKinds[kind].second};
}

void SetupSpriteModel(int slot, int kind, int secondKind, float value) {
    if (slot < 1 || slot > kModelInfoLast || kind <= 0 || kind >= kSpriteKinds) return;
    SpriteKind_LoadImage(kind);
    SpriteModelBlock& block = gSpriteModels[slot];
    block = {gSpriteKindImages[kind].image, gSpriteKindImages[kind].size, nullptr, 0.0f, value};
    if (secondKind > 0 && secondKind < kSpriteKinds) {
        SpriteKind_LoadImage(secondKind);
        block.secondImage = gSpriteKindImages[secondKind].image;
        block.secondSize = gSpriteKindImages[secondKind].size;
    }
}

namespace {
void UnloadSlot(int slot) {
    if (!gModelInfoLoaded[slot]) return;
    // Slots filled by LoadItemAttachModel carry the other mark and need the matching unload
    // routine.
    if (gModelInfoLoaded[slot] == kModelLoadedAlt)
        UnloadGrannyALTModel(slot);
    else
        UnloadGrannyModel(slot);
    gModelInfoLoaded[slot] = 0;
    gSpriteModels[slot] = {};
}
}  // namespace

void UnloadItemAndPropModels() {
    for (int slot = kModelInfoPropFirst; slot < kModelInfoItemEnd; ++slot) UnloadSlot(slot);
}

void UnloadPCAttachModels(int row) {
    if (row < 0 || row >= 8) return;
    // Each row owns a run of kPCAttachSlots slots, so row 2 begins 2 * kPCAttachSlots after the
    // first.
    for (int k = 0; k < kPCAttachSlots; ++k) UnloadSlot(kModelInfoAttachFirst + kPCAttachSlots * row + k);
}
