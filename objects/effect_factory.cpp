// The effect factory: a new record for an effect type with its handlers and settings.
#include "objects/effect_factory.h"

#include <array>

#include "objects/effect_handlers.h"
#include "objects/effects.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "shell/status_message.h"

namespace {

// Turns an effect type number into a filled-in EffectRecord. One table gives launch speeds by type
// and is expanded at start-up into gEffectSpeed, which the caller reads to get the speed it hands
// in. A second table gives handlers, scale, life and placement. EFFECT_CREATE first fills the
// record with general values, then lets the type's row override them, and last copies the final
// direction aside. Models are created on first use and shared between records, while the warning
// flags keep an unsupported type from being reported again.
constexpr float kDefaultSpeed = 4096.0f;

struct SpeedRange {
    int first, last;
    float speed;
};

// Speeds other than the default, by type range.
constexpr SpeedRange kSpeedRanges[] = {
    {4, 4, 2048},      {11, 11, 2048},    {61, 68, 2048},   {70, 87, 2048},  {95, 95, 2048},    {3, 3, 1024},
    {5, 5, 1024},      {15, 15, 1024},    {43, 44, 1024},   {52, 60, 1024},  {2, 2, 3072},      {23, 23, 8192},
    {31, 31, 8192},    {35, 35, 8192},    {91, 91, 8192},   {94, 94, 8192},  {98, 100, 8192},   {111, 111, 8192},
    {36, 36, 6144},    {41, 41, 6048},    {90, 90, 12840},  {97, 97, 16384}, {101, 101, 16384}, {106, 106, 10000},
    {115, 115, 10240}, {126, 126, 10240}, {117, 117, 2536}, {21, 21, 0},     {88, 89, 0},       {96, 96, 0},
    {102, 105, 0},     {107, 110, 0},     {112, 114, 0},    {116, 116, 0},   {118, 118, 0},     {120, 123, 0},
    {125, 125, 0},     {127, 127, 0},     {132, 133, 0},
};

// Fills in layers, so the order matters: type 0 gets 2048, the other types get the default, and
// the ranges then overwrite their own types. Type 41 is first 4096 and ends at 6048, while type 42
// is in no range and stays at 4096. The index is not checked, so each range must end below
// kEffectTypeCount.
constexpr std::array<float, kEffectTypeCount> BuildSpeeds() {
    std::array<float, kEffectTypeCount> v{};
    v[0] = 2048;
    for (int t = 1; t < kEffectTypeCount; ++t) v[t] = kDefaultSpeed;
    for (const SpeedRange& r : kSpeedRanges)
        for (int t = r.first; t <= r.last; ++t) v[t] = r.speed;
    return v;
}

// How a type's record is set up.
enum StartAt : uint8_t { AtStart, AtTarget };
// What the record's direction holds: the unit vector from start to target, the target point
// itself, or zero. Lightning relies on DirTarget, since its update reads direction as the bolt's
// end point.
enum DirectionKeeps : uint8_t { DirUnit, DirTarget, DirZero };

struct TypeSettings {
    int first, last;
    EffectUpdateFn update;
    EffectDrawFn draw;
    float scale;
    // A negative life is one that Effect_RunDownLife does not count down. Lightning's 0 is only a
    // placeholder, because its handler sets 2400 when it starts the engine effect.
    int32_t lifeMs;
    int modelBase;  // model number = type - modelBase; -1 for no shared model
    StartAt startAt = AtStart;
    DirectionKeeps direction = DirUnit;
    float speed = -1.0f;  // a fixed speed replacing the one handed in; -1 keeps it
};

// Ranges include both ends. Several ranges may lead to the same model: types 1, 10 and 70 have
// bases 0, 9 and 69, so all three use model 1. Each type less its base must stay within 0..29,
// because SharedModel does not check the number.
const TypeSettings kTypes[] = {
    {1, 9, EFX_UpdateAura, EFX_DrawAura, 20.0f, 10000, 0},
    {10, 18, EFX_UpdateAura, EFX_DrawAura, 5.0f, 10000, 9},
    {70, 78, EFX_UpdateAura, EFX_DrawAura, 4.0f, 10000, 69},
    {37, 40, EFX_UpdateAura, EFX_DrawAura, 7.5f, 10000, 12},
    {44, 49, EFX_UpdateAura, EFX_DrawAura, 8.0f, 10000, 28},
    {60, 65, EFX_UpdateRadiance, EFX_DrawRadiance, 4.0f, 2000, 50},
    {106, 106, EFX_UpdateModelMissile, EFX_DrawModelMissile, 10.0f, 2000, 106},
    {30, 30, EFX_UpdateVines, EFX_DrawVines, 8.0f, 10000, -1},
    {20, 20, EFX_UpdateNova, EFX_DrawNova, 0.0f, -1, -1},
    {27, 29, EFX_UpdateNova, EFX_DrawNova, 0.0f, -1, -1},
    {26, 26, EFX_UpdateNova, EFX_DrawNova, 0.0f, -1, -1, AtTarget},
    {50, 55, EFX_UpdateGroundRings, EFX_DrawGroundRings, 768.0f, 10000, -1, AtStart, DirZero},
    {43, 43, EFX_UpdateBubbles, EFX_DrawBubbles, 1.0f, 2000, -1, AtTarget},
    {97, 97, EFX_UpdateBolt, EFX_DrawBolt, 1.0f, 2000, -1},
    {101, 101, EFX_UpdateBolt, EFX_DrawBolt, 1.0f, 2000, -1},
    {23, 23, EFX_UpdateMissile, EFX_DrawMissile, 1.0f, 2000, -1},
    {36, 36, EFX_UpdateMissile, EFX_DrawMissile, 1.0f, 2000, -1},
    {98, 100, EFX_UpdateMissile, EFX_DrawMissile, 1.0f, 2000, -1},
    {111, 111, EFX_UpdateMissile, EFX_DrawMissile, 1.0f, 2000, -1},
    {115, 115, EFX_UpdateMissile, EFX_DrawMissile, 1.0f, 2000, -1},
    {126, 126, EFX_UpdateMissile, EFX_DrawMissile, 1.0f, 2000, -1},
    {128, 131, EFX_UpdateMissile, EFX_DrawMissile, 1.0f, 2000, -1},
    {32, 32, EFX_UpdateSeeker, EFX_DrawNothing, 1.0f, 10000, -1, AtStart, DirUnit, 2048.0f},
    {42, 42, EFX_UpdateSeeker, EFX_DrawNothing, 1.0f, 10000, -1, AtStart, DirUnit, 2048.0f},
    {34, 34, EFX_UpdateGroundSeeker, EFX_DrawNothing, 4.0f, 30000, -1, AtStart, DirUnit, 1536.0f},
    {102, 103, EFX_UpdateExplosion, EFX_DrawExplosion, 1.5f, 2000, -1, AtTarget},
    {104, 104, EFX_UpdateLaser, EFX_DrawLaser, 1.0f, 2000, -1},
    {88, 89, EFX_UpdateBeam, EFX_DrawBeamEffect, 1.0f, 2400, -1, AtStart, DirTarget},
    {105, 105, EFX_UpdateBeam, EFX_DrawBeamEffect, 1.0f, 2400, -1, AtStart, DirTarget},
    {92, 93, Lightning_Update, Lightning_Draw, 1.0f, 0, -1, AtStart, DirTarget},
    {137, 137, Lightning_Update, Lightning_Draw, 1.0f, 0, -1, AtStart, DirTarget},
    {21, 21, EFX_UpdateBurst, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {68, 68, EFX_UpdateBurst, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {95, 96, EFX_UpdateBurst, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {114, 114, EFX_UpdateBurst, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {118, 118, EFX_UpdateBurst, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {122, 122, EFX_UpdateBurst, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {125, 125, EFX_UpdateBurst, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {107, 108, EFX_UpdateSpray, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {112, 112, EFX_UpdateSpray, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {109, 110, EFX_UpdatePuff, EFX_DrawNothing, 1.0f, 2000, -1},
    {113, 113, EFX_UpdateCloud, EFX_DrawNothing, 2.5f, 2000, -1, AtTarget},
    {132, 132, EFX_UpdateCloud, EFX_DrawNothing, 2.5f, 2000, -1, AtTarget},
    {116, 116, EFX_UpdateFlash, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {127, 127, EFX_UpdateFlash, EFX_DrawNothing, 1.0f, 2000, -1, AtTarget},
    {117, 117, EFX_UpdateSpiral, EFX_DrawSpiral, 1.0f, 5000, -1},
    {120, 120, EFX_UpdateHorn, EFX_DrawHorn, 1.0f, 30000, -1, AtTarget},
    {121, 121, EFX_UpdatePillar, EFX_DrawNothing, 1.0f, 3000, -1, AtTarget},
    {123, 123, EFX_UpdateSmokeColumn, EFX_DrawNothing, 2.5f, 3000, -1, AtTarget},
    {133, 133, EFX_UpdateVortex, EFX_DrawNothing, 1.0f, 3500, -1},
};

// The first matching row wins, so a new row that overlaps an earlier one has no effect on the
// types they share. Null means the type has no handlers.
const TypeSettings* FindSettings(int type) {
    for (const TypeSettings& s : kTypes)
        if (type >= s.first && type <= s.last) return &s;
    return nullptr;
}

bool s_unsupportedWarned[kEffectTypeCount + 1];

// Numbers outside the table share the extra last flag, so a type of -5 cannot index before the
// array. The flags are not cleared again, which limits each type to one report per run.
void WarnUnsupported(int type) {
    const int key = type >= 0 && type < kEffectTypeCount ? type : kEffectTypeCount;
    if (s_unsupportedWarned[key]) return;
    s_unsupportedWarned[key] = true;
    DebugLog("EFFECT_CREATE: type %d unsupported", type);
    ShowStatusMessage("WARNING: EFFECT_CREATE called for UNSUPPORTED EFX!", 0);
}

void Copy3(float* to, const float* from) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

// Creates the model on first request and hands the same one to later records. Records do not own
// it: freeing one merely drops its pointer, and DoneEFX releases the model itself.
EFXModel* SharedModel(int number) {
    if (!gEffectModels[number]) gEffectModels[number] = EFXModel_Create(number);
    return gEffectModels[number];
}

}  // namespace

const std::array<float, kEffectTypeCount> gEffectSpeed = BuildSpeeds();

EffectRecord* EFFECT_CREATE(int type, const float* start, const float* target, float speed, int32_t /*attachCode*/,
                            int32_t flagsWord) {
    auto* e = static_cast<EffectRecord*>(Z4Calloc(1, sizeof(EffectRecord)));
    Copy3(e->position, start);
    // Distance has to be measured before the vector is normalized. A start of (0,0,0) and a target
    // of (300,0,400) give distance 500 and direction (0.6,0,0.8).
    for (int i = 0; i < 3; ++i) e->direction[i] = target[i] - start[i];
    e->distance = Vec3_Length(e->direction);
    Vec3_NormalizeSafe(e->direction);
    e->speed = speed;
    e->type = type;
    e->flags = static_cast<uint16_t>(flagsWord & 0xFFFF);
    e->lifeMs = 2000;
    e->scale = 1.0f;
    // The block comes zeroed, but 0 is not the empty mark for these fields. Lightning_Update
    // starts its engine effect only when fxHandle is -1, and EFFECT_FREE stops a sound whenever
    // soundCue differs from -1.
    e->fxHandle = -1;
    e->soundCue = -1;
    e->soundHandle = -1;

    if (const TypeSettings* s = FindSettings(type)) {
        e->update = s->update;
        e->draw = s->draw;
        e->scale = s->scale;
        e->lifeMs = s->lifeMs;
        // Type 34, for example, arrives with 4096 from gEffectSpeed and leaves with 1536.
        if (s->speed >= 0.0f) e->speed = s->speed;
        // Only the position moves; distance and direction still describe the path from the
        // original start.
        if (s->startAt == AtTarget) Copy3(e->position, target);
        if (s->direction == DirTarget) Copy3(e->direction, target);
        if (s->direction == DirZero) e->direction[0] = e->direction[1] = e->direction[2] = 0.0f;
        if (s->modelBase >= 0) e->model = SharedModel(type - s->modelBase);
        // The animation is set on the shared model, so it also applies to records already showing
        // that model.
        if (type >= 60 && type <= 65 && e->model && e->model->object && e->model->object->model)
            SetZEMModelBaseAnimation(e->model->object->model, 0, 0, 1.0f, 1.0f);
        // Replaces the measured length. Type 30 takes no shared model here, as its model belongs
        // to the record and is freed with it.
        if (type == 30) e->distance = -1.0f;
    } else {
        // The record is still returned, with null update and draw and the general life of 2000 ms
        // and scale of 1.
        WarnUnsupported(type);
    }
    // Taken after the overrides, so it holds the target point for DirTarget types and zeros for
    // DirZero types.
    Copy3(e->startDirection, e->direction);
    for (auto& v : e->extra) v[0] = v[1] = v[2] = 0.0f;
    return e;
}
