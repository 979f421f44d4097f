// The model manager's start-up and shut-down, its log hook, the model clock, the table of
// model kinds and the animation sets of its records.
#include "render/model_manager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "render/model_draw.h"
#include "render/model_local.h"
#include "render/model_pending.h"
#include "render/model_texture.h"
#include "render/screen.h"
#include "render/water_fx.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/status_message.h"
#include "world/foliage_buffers.h"

// Holds the table of model records, the clock that model animation runs on and the largest sizes
// met while loading, and starts and stops the drawing helpers around them. A record is set up in
// order: ModelInfo_SetModel wipes and names it, SetZEMModelAnimInfo marks slots as wanted, and
// LoadZEMModelAnimations later reads those files. Slot flags carry the state between these calls.
// Record 0 is never handed out, so index 0 can stand for no model.
ModelInfo ModelInfoTable[MAX_MODELINFO];
float gModelClock = 0.0f;
int gModelMaxBones = 0;
int gModelMaxIndices = 0;
int gModelMaxDeformedBytes = 0;

namespace {

// A float near 3600 still resolves about 0.00024 seconds; the step grows with the value, so an
// unbounded clock would make motion coarser and coarser.
constexpr float kModelClockWrap = 3600.0f;  // seconds before the clocks move back

// The default camera of the runtime's drawing helpers: only its aspect ratios are used.
struct ModelCamera {
    float aspect;
    float width, height;
};

bool s_started = false;
ModelCamera s_camera;
float s_screenWidth = 0, s_screenHeight = 0;

void LogHook(int type, int origin, const char* text, void*) { ZEMGranny_LogCallback(type, origin, text); }

// Gives a new entry of the shared texture cache its material words from its name.
void ClassifyCacheTexture(CacheTex* entry) {
    ClassifyModelTexture(entry->name, &entry->flags, &entry->formatSlot, &entry->tune[0], &entry->tune[1]);
}

}  // namespace

// The text is cut to the size of gMessageBuffer. That buffer is shared, so no argument may point
// into it.
void ZEMModel_Show(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(gMessageBuffer, kMessageBufferBytes, format, args);
    va_end(args);
    ShowStatusMessage(gMessageBuffer);
}

int ZEMGranny_Init() {
    if (!plat::ModelVersionsMatch(2, 7, 0, 6)) FatalError("GRANNY LOG: Granny DLL does not match our build.");
    plat::SetModelLogCallback(LogHook, nullptr);
    s_screenWidth = static_cast<float>(gScreenWidth);
    s_screenHeight = static_cast<float>(gScreenHeight);
    s_camera = ModelCamera{};
    gModelMaxBones = 0;
    gModelMaxDeformedBytes = 0;
    gModelClock = 0.0f;
    s_started = true;
    SetZEMModelProjection(1.0f);
    SearchModelTextureFormats();
    gCacheTexClassify = ClassifyCacheTexture;
    s_camera.aspect = 1.33f;
    s_camera.width = s_screenWidth;
    s_camera.height = s_screenHeight;
    ModelShaders_Load();
    Translucent_Init();
    Shadow_Init();
    Foliage_CreateBuffers();
    Water_Init();
    return 0;
}

void ZEMGranny_Shutdown() {
    // A shutdown without a start, or a second one, does nothing.
    if (!s_started) return;
    if (gModelDynamicVB) {
        gModelDynamicVB->Release();
        gModelDynamicVB = nullptr;
    }
    // Reset together with the buffer, so that a new one is filled from its beginning.
    gModelDynamicVBUsed = 0;
    Water_Shutdown();
    ModelShaders_Release();
    plat::SetModelLogCallback(nullptr, nullptr);
    s_started = false;
    Foliage_ReleaseBuffers();
}

void ZEMGranny_LogCallback(int type, int origin, const char* text) {
    // Warnings from these two origins are dropped entirely; other message types from them still
    // pass. Below warning level a message goes to the debug log only, above it also to the screen.
    if (type == plat::ModelLog_Warning && (origin == 9 || origin == 16)) return;
    DebugLog("GRANNY LOG (%d:%d) %s", type, origin, text);
    if (type >= plat::ModelLog_Warning) {
        std::snprintf(gMessageBuffer, kMessageBufferBytes, "GRANNY LOG (%d:%d) %s", type, origin, text);
        ShowStatusMessage(gMessageBuffer);
    }
}

// Advances the clock by one frame, so it should run once per frame. When it wraps, the control
// clocks move by the same amount: a control started at 3590 is 10.5 seconds old at 3600.5, and
// still is when the two become -10 and 0.5.
void ZEMGranny_RecenterClocks() {
    gModelClock += gFrameSec;
    if (gModelClock > kModelClockWrap) {
        gModelClock -= kModelClockWrap;
        plat::RecenterAllControlClocks(-kModelClockWrap);
    }
}

ModelInfo* GranModelIndex(const ZEMModel* instance) {
    // A null instance counts as index 0 and so takes the same path as a bad index: a message and a
    // null result, which callers have to check.
    int index = instance ? instance->modelIndex : 0;
    if (index >= 1 && index <= kModelInfoLast) return &ModelInfoTable[index];
    ZEMModel_Show("GranModelIndex: Invalid zemModelIndex = %d", index);
    return nullptr;
}

void ModelInfo_SetModel(int index, const char* fileName, float scale) {
    if (index < 1 || index > kModelInfoLast) return;
    ModelInfo* r = &ModelInfoTable[index];
    // Wipes the record without freeing anything, so a loaded record must be unloaded first.
    // Animation names and flags go too, so slots are set up after this call.
    std::memset(r, 0, sizeof *r);
    std::snprintf(r->name, sizeof r->name, "%s", fileName);
    r->scale = scale;
}

void SetZEMModelAnimInfo(ModelInfo* record, int slot, const char* fileName) {
    if (!record || slot < 0 || slot >= kModelAnimSlots) return;
    // A name of exactly kModelAnimNameBytes characters is refused as well, because its terminator
    // would not fit.
    if (std::strlen(fileName) >= kModelAnimNameBytes) {
        char text[512];
        std::snprintf(text, sizeof text, "SetZEMModelAnimInfo: FILENAME > 64 bytes %s", fileName);
        FatalError(text);
    }
    // Only asks for the motion. A slot already loaded keeps its old animation, since
    // LoadZEMModelAnimations skips it.
    record->animFlags[slot] |= ANIMF_WANTED;
    std::memcpy(record->animName[slot], fileName, std::strlen(fileName) + 1);
}

void ModelInfo_SetAnimDropFlag(ModelInfo* record, int slot) {
    if (!record || slot < 0 || slot >= kModelAnimSlots) return;
    record->animFlags[slot] |= ANIMF_DROP;
}

int LoadZEMModelAnimations(int index) {
    if (index < 1 || index > kModelInfoLast) return -1;
    ModelInfo* r = &ModelInfoTable[index];
    for (int slot = 0; slot < kModelAnimSlots; ++slot) {
        if (!(r->animFlags[slot] & ANIMF_WANTED) || (r->animFlags[slot] & ANIMF_LOADED)) continue;
        char path[kModelAnimNameBytes + 16];
        std::snprintf(path, sizeof path, "grn_model/%s", r->animName[slot]);
        plat::ModelFile* file = ZEMGranny_ReadFile(path);
        plat::ModelFileInfo* info = file ? plat::GetModelFileInfo(file) : nullptr;
        if (!info || info->animations.empty()) {
            // A file without an animation cannot serve the slot: treated as unreadable.
            if (file) plat::FreeModelFile(file);
            ZEMModel_Show("LoadZEMModelAnimations: Open Error on %s", r->animName[slot]);
            // Slots read before the failure stay loaded, so another call carries on with those
            // still missing.
            return -1;
        }
        r->animFile[slot] = file;
        // Points into the file, so it is valid only until animFile is freed. Only the first
        // animation of a file is used.
        r->anim[slot] = &info->animations[0];
        r->animFlags[slot] |= ANIMF_LOADED;
    }
    return 0;
}

void UnloadZEMModelDroppedAnimations(int index) {
    if (index < 1 || index > kModelInfoLast) return;
    ModelInfo* r = &ModelInfoTable[index];
    for (int slot = 0; slot < kModelAnimSlots; ++slot) {
        if ((r->animFlags[slot] & ANIMF_LOADED) && (r->animFlags[slot] & ANIMF_DROP)) {
            plat::FreeModelFile(r->animFile[slot]);
            r->animFile[slot] = nullptr;
            r->anim[slot] = nullptr;
            // Clears the wanted mark too, so the motion is not read again until
            // SetZEMModelAnimInfo asks for it.
            r->animFlags[slot] = 0;
        }
        // A slot marked for dropping but not loaded loses just that mark, so an old request cannot
        // drop a motion loaded later.
        r->animFlags[slot] &= static_cast<uint8_t>(~ANIMF_DROP);
    }
}

int ZEMGranny_MaxBones() { return gModelMaxBones; }
int ZEMGranny_MaxIndices() { return gModelMaxIndices; }
int ZEMGranny_MaxDeformedBytes() { return gModelMaxDeformedBytes; }
