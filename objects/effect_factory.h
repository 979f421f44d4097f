// The effect factory: turns an effect type into a ready EffectRecord with its per-type
// handlers, scale, lifetime and settings, and the 30 shared effect models (a game object
// holding a model instance of a file loaded into model-info records 1992 and up).
#pragma once

#include <cstdint>

struct CardView;
struct EffectRecord;
struct GOBJ;
struct ZEMModel;

constexpr int kEffectModels = 30;              // shared effect model numbers 0..29
constexpr int ZEMGRANNY_EFXMODEL_BASE = 1992;  // model-info record of effect model 0
constexpr int ZEMGRANNY_MAX_EFXMODELS = 48;    // model-info records reserved, 1992..2039

struct EFXModel {
    int32_t number;  // effect model number
    GOBJ* object;    // kind 8, tag 0x02000000, never on the object grid
};

extern EFXModel* gEffectModels[kEffectModels];
// Set once model-info record 1992 + n was set up (cleared by DoneEFX).
extern uint8_t gEffectModelInfoSet[ZEMGRANNY_MAX_EFXMODELS];

// A new record for `type` from `start` toward `target`; attachCode is not stored here. An
// unsupported type logs its warning once and returns the record without handlers.
EffectRecord* EFFECT_CREATE(int type, const float* start, const float* target, float speed, int32_t attachCode,
                            int32_t flagsWord);
// The file and scale of effect model `number` (null for a number outside 0..29).
const char* EFXModel_FileName(int number);
float EFXModel_Scale(int number);
EFXModel* EFXModel_Create(int number);
GOBJ* EFXModel_NewObject(int number);
// A new instance of effect model `number`; a number of 48 or more is fatal.
ZEMModel* EFXModel_LoadInfo(int number);
void EFXModel_Free(EFXModel* model);
// Draws an effect model's object at `scale`, placed by its position and angles, or with
// `useBoneMatrix` by the last attach-point matrix.
void EFXModel_Draw(GOBJ* object, const CardView* view, float scale, int useBoneMatrix);
