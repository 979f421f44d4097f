// The shared effect models: model-info records 1992 and up, their objects and drawing.
#include <cstring>

#include "objects/effect_factory.h"
#include "objects/effect_handlers.h"
#include "objects/gobj.h"
#include "render/frame_lights.h"
#include "render/frustum.h"
#include "render/light_grid.h"
#include "render/model_collision.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/object_draw.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "world/world_memory.h"

// Turns an effect model number into a drawable object. A table gives the file and scale, the
// number's model-info record is filled on the first request, and every request then loads an
// instance and starts its base animation. Creating a model wraps the number and a new object
// around that instance in one zeroed block; freeing releases the object before the block. Drawing
// needs just the object: it is placed, culled, faded and lit in that order, and nothing happens
// when no instance was loaded.
EFXModel* gEffectModels[kEffectModels];
uint8_t gEffectModelInfoSet[ZEMGRANNY_MAX_EFXMODELS];

namespace {

struct ModelRow {
    const char* file;
    float scale;
};

// The row index is the model number, and ZEMGRANNY_EFXMODEL_BASE plus that number is the
// model-info index. Inserting a row in the middle would shift kVinesModel and the 10..15 range
// tested in NameAnimations.
constexpr ModelRow kModelRows[kEffectModels] = {
    {"BOTMISSILE.grn", 8.0f},
    {"BANEARC_BLUE.GR2", 14.0f},
    {"BANEARC_CYAN.GR2", 14.0f},
    {"BANEARC_GOLD.GR2", 14.0f},
    {"BANEARC_GREEN.GR2", 14.0f},
    {"BANEARC_HOLD.GR2", 14.0f},
    {"BANEARC_ORANGE.GR2", 14.0f},
    {"BANEARC_PURPLE.GR2", 14.0f},
    {"BANEARC_RED.GR2", 14.0f},
    {"BANEARC_WHITE.GR2", 14.0f},
    {"RADIANCEREDB.GR2", 15.0f},
    {"RADIANCEBLUEB.GR2", 15.0f},
    {"RADIANCECYANB.GR2", 15.0f},
    {"RADIANCEGOLDB.GR2", 15.0f},
    {"RADIANCEGREENB.GR2", 15.0f},
    {"RADIANCEPURPLEB.GR2", 15.0f},
    {"EFX_MAGICSPHERE_PRISMATIC.GR2", 15.0f},
    {"EFX_MAGICSPHERE_GOLDBLUE.GR2", 15.0f},
    {"EFX_MAGICSPHERE_CYANBLUE.GR2", 15.0f},
    {"EFX_MAGICSPHERE_GREEN.GR2", 15.0f},
    {"EFX_MAGICSPHERE_FIRE.GR2", 15.0f},
    {"EFX_MAGICSPHERE_BREATHOFAIR.GR2", 15.0f},
    {"GRIPPINGVINES_BASEMODEL.GR2", 8.0f},
    {"ICESHARDMODELA.GR2", 5.0f},
    {"ICESHARDMODELB.GR2", 5.0f},
    {"Shield_Mystic_blue_basemodel.GR2", 7.5f},
    {"Shield_Mystic_gold_basemodel.GR2", 7.5f},
    {"Shield_Mystic_green_basemodel.GR2", 7.5f},
    {"Shield_Mystic_red_basemodel.GR2", 7.5f},
    {"TargetPointer_V3.GR2", 7.5f},
};

constexpr int kVinesModel = 22;
constexpr int kVinesIdleSlot = 100;

void NameAnimations(ModelInfo* info, int number) {
    if (number >= 10 && number <= 15) {
        SetZEMModelAnimInfo(info, 0, "RadianceB_activate.GR2");
    } else if (number == kVinesModel) {
        SetZEMModelAnimInfo(info, 0, "GrippingVines_ReadyInactive.GR2");
        // Slot 100 is the one EFXModel_LoadInfo starts for the vines, so it must be named here; it
        // repeats the clip of slot 0.
        SetZEMModelAnimInfo(info, 100, "GrippingVines_ReadyInactive.GR2");
        SetZEMModelAnimInfo(info, 101, "GrippingVines_Activate.GR2");
        SetZEMModelAnimInfo(info, 102, "GrippingVines_ReadyActive.GR2");
        SetZEMModelAnimInfo(info, 103, "GrippingVines_Deactivate.GR2");
    } else {
        // Other models name their own model file as the source of animation 0.
        SetZEMModelAnimInfo(info, 0, kModelRows[number].file);
    }
}

}  // namespace

const char* EFXModel_FileName(int number) {
    return number >= 0 && number < kEffectModels ? kModelRows[number].file : nullptr;
}

float EFXModel_Scale(int number) { return number >= 0 && number < kEffectModels ? kModelRows[number].scale : 0.0f; }

ZEMModel* EFXModel_LoadInfo(int number) {
    // Checked first because number indexes gEffectModelInfoSet, whose size is this same limit.
    if (number < 0 || number >= ZEMGRANNY_MAX_EFXMODELS) FatalError("ZEMGRANNY_MAX_EFXMODELS EXCEEDED");
    const int index = ZEMGRANNY_EFXMODEL_BASE + number;
    if (!gEffectModelInfoSet[number]) {
        // Numbers past the table have no file; their record stays empty.
        const bool listed = number < kEffectModels;
        ModelInfo_SetModel(index, listed ? kModelRows[number].file : "", listed ? kModelRows[number].scale : 1.0f);
        if (listed) NameAnimations(&ModelInfoTable[index], number);
    }
    ZEMModel* instance = LoadGrannyModel(index, 0, 0);
    if (instance) SetZEMModelBaseAnimation(instance, number == kVinesModel ? kVinesIdleSlot : 0, 0, 0.0f, 1.0f);
    // Set even when the load returned null, so a later call tries the load again but does not
    // refill the record.
    gEffectModelInfoSet[number] = 1;
    return instance;
}

GOBJ* EFXModel_NewObject(int number) {
    GOBJ* obj = GOBJ_New();
    obj->kindCode = 8;
    obj->tag = OBJTAG_MISSILE;
    obj->radius = 0.0f;
    obj->halfHeight = 0.0f;
    obj->model = EFXModel_LoadInfo(number);
    return obj;
}

EFXModel* EFXModel_Create(int number) {
    auto* m = static_cast<EFXModel*>(Z4Calloc(1, sizeof(EFXModel)));
    m->number = number;
    m->object = EFXModel_NewObject(number);
    return m;
}

void EFXModel_Free(EFXModel* model) {
    if (!model) return;
    if (model->object) GOBJ_Free(model->object);
    FreeBlock(model);
}

void EFXModel_Draw(GOBJ* object, const CardView* view, float scale, int useBoneMatrix) {
    ZEMModel* instance = object ? object->model : nullptr;
    if (!instance) return;
    instance->scale = scale;
    // The bone matrix is the one left by the last successful EFX_GetBonePosition, so the caller
    // must look up this object's bone just before drawing; another lookup in between would replace
    // it.
    if (useBoneMatrix)
        SetZEMModelMatrix(instance, object->base, EFX_LastBoneMatrix());
    else
        SetZEMModelPlacement(instance, object->base, object->angles);
    // Placement has just changed, so the bounds come first: the fade and the light gathering below
    // read centre and boundRadius.
    UpdateObjectModelBounds(object);
    if (!ObjectInFrustum(object, view)) return;
    SetObjectDistanceFade(object, view, object->centre);
    if (instance->fadeA == 255 || instance->fadeB == 255) return;
    GatherLightsAtPoint(object->centre, object->boundRadius, object->boundRadius, 0);
    Card_PickModelLights(object->centre);
    DrawZEMModel(instance);
}
