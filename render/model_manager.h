// The model manager: the table of model kinds, model files read into their records,
// instances with their parts, animation controls in three layers with timed cues,
// placement in the world and bone look-ups. Model textures and their substitutions are in
// render/model_texture.h. Everything runs on the game thread.
//
// Space: the world is y up; the model runtime is z up. A world point (x, y, z) is
// (x, -z, y) in model space and a model point (gx, gy, gz) the world point (gx, gz, -gy).
// Time: every control runs on gModelClock (seconds); all start, ease and end times stored
// here are absolute values of it.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/model/model.h"

struct ModelTexture;
struct GOBJ;

// ---- The table of model kinds ------------------------------------------------------------

constexpr int MAX_MODELINFO = 2074;      // records; index 0 is never used
constexpr int kModelAnimSlots = 256;     // animation slots of every kind
constexpr int kModelAnimNameBytes = 64;  // an animation file name with its terminator
constexpr int kModelNameBytes = 256;     // a model file name with its terminator

// Index ranges and their owners.
constexpr int kModelInfoPCFirst = 1;         // player bodies: row r uses 2r + 1 and 2r + 2 (alternative)
constexpr int kModelInfoMonsterFirst = 17;   // monster and NPC kinds: kind k uses k + 17
constexpr int kModelInfoPropFirst = 172;     // props: prop model row p uses 172 + p
constexpr int kModelInfoItemFirst = 752;     // item models: n uses 752 + n
constexpr int kModelInfoEffectFirst = 1992;  // spell and effect models
constexpr int kModelInfoAttachFirst = 2040;  // player attachments, four per character row
constexpr int kModelInfoSkyFirst = 2072;     // sky domes: 2072 + slot
constexpr int kModelInfoLast = 2073;

// Animation slot flags.
constexpr uint8_t ANIMF_WANTED = 1;
constexpr uint8_t ANIMF_LOADED = 2;
constexpr uint8_t ANIMF_DROP = 4;

// One mesh of a part: the runtime's mesh bound to its skeleton, its card buffers and the
// texture of each material.
struct ZEMMeshRec {
    const plat::ModelMesh* mesh;
    plat::MeshBinding* binding;
    plat::MeshDeformer* deformer;   // non-rigid meshes only
    plat::GfxBuffer* indexBuffer;   // 16-bit indices, managed; null without indices
    plat::GfxBuffer* vertexBuffer;  // rigid meshes only: 32-byte position-normal-texture vertices
    int32_t materialCount;
    ModelTexture** materials;  // per material binding: the texture to draw it with, or null
    int32_t hasSorted;         // a texture of the mesh is sorted translucent
    int32_t scrolled;          // scroll offset applied this frame
    int32_t lodVertexCount;
    int32_t lodLevel;
    int32_t* lodGroupTris;  // per triangle group, from the ".LOD" data (null without it)
};

// What collision keeps of a mesh.
struct ZEMCollisionRec {
    int32_t vertexCount;
    float* positions;  // 3 floats a vertex, rigid meshes only
    int32_t indexCount;
    uint16_t* indices;
};

// One edge of a shadow mesh: the triangles on its two sides (the second -1 while
// unmatched) and its two welded vertices in the first triangle's winding order.
struct ShadowEdge {
    int16_t triangle[2];
    int16_t vertex[2];
};

// A mesh's closed stencil-shadow mesh (render/shadow_volumes.h builds and reads it); all
// zero when the mesh casts no shadow.
struct ZEMShadowRec {
    int32_t edgeCount;
    ShadowEdge* edges;
    int32_t deformed;     // 1: positions come from the instance's deformed vertices
    int32_t indexCount;   // triangles x 3
    uint16_t* indices;    // welded vertex numbers
    int32_t vertexCount;  // welded vertices
    uint16_t* remap;      // welded vertex number -> the mesh's own vertex index
};

// One model of the file.
struct ZEMPartRec {
    int32_t meshCount;
    ZEMMeshRec* meshes;
    ZEMCollisionRec* collision;  // null when a mesh has no index copy
    ZEMShadowRec* shadows;
};

// ".LOD" data of one mesh of the file's first model.
struct LodGroup {
    int32_t firstTriangle;
    int32_t endTriangle;
    int32_t third;
    int32_t* extra;  // the mesh's extraCount values
};
struct LodMesh {
    int32_t vertexCount;
    int32_t stride;
    int32_t indexCount;
    uint16_t* indices;
    int32_t extraCount;
    int32_t* extra;
    int32_t* vertexMap;  // vertexCount values
    int32_t groupCount;
    LodGroup* groups;
};

// One model kind. Never stored whole.
struct ModelInfo {
    char name[kModelNameBytes];  // model file relative to "grn_model/"
    char animName[kModelAnimSlots][kModelAnimNameBytes];
    uint8_t animFlags[kModelAnimSlots];
    float scale;
    plat::ModelFile* file;  // null = not loaded
    plat::ModelFileInfo* fileInfo;
    plat::ModelFile* animFile[kModelAnimSlots];
    const plat::Animation* anim[kModelAnimSlots];
    int32_t partCount;
    ZEMPartRec* parts;
    int32_t textureCount;
    ModelTexture* textures;
    LodMesh* lod;
    int32_t lodCount;  // entries of lod
    void* foliage;     // leaf-card data of tree models (the foliage code's); freed with the record
};

extern ModelInfo ModelInfoTable[MAX_MODELINFO];
extern float gModelClock;  // seconds; the time base of every control

// ---- Instances ----------------------------------------------------------------------------

constexpr int kZEMControls = 8;       // animation control slots of an instance
constexpr int kZEMCues = 8;           // cues of a control slot
constexpr int kZEMRecentSounds = 10;  // recent cue sounds (9 in use at most)
constexpr int kZEMTexSubs = 9;        // texture substitutions of an instance

// Control kinds.
constexpr int16_t ZEMCTRL_BASE = 0;
constexpr int16_t ZEMCTRL_LAYER1 = 1;
constexpr int16_t ZEMCTRL_LAYER2 = 2;

// Cue flags.
constexpr int16_t CUEF_FIRED = 1;
constexpr int16_t CUEF_SOUND = 2;
constexpr int16_t CUEF_EXTRA = 4;

struct ZEMCue {
    float time;  // ms into the animation's local clock
    float value;
    int16_t sound;
    int16_t extra;  // 1 or 2: a dust puff
    int16_t flags;
};

struct ZEMRecentSound {
    int16_t sound;
    double expiry;  // gModelClock time at which the entry lapses
};

struct ZEMMeshBounds {
    float min[3], max[3], centre[3], radius;
};

// lastClock of a part not sampled since it was made: the first pose query samples and skins
// it (gModelClock is never negative).
constexpr float kZEMNeverSampled = -1.0f;

struct ZEMModelPart {
    plat::ModelInstance* instance;
    plat::WorldPose* worldPose;
    plat::PNT332Vertex** deformed;  // per mesh: deformed vertices (meshes with a deformer) or null
    float lastClock;                // gModelClock at the last sample
    ZEMMeshBounds* meshBounds;
    float boxMin[3], boxMax[3];
    float centre[3];
    float radius;
};

// Load flags.
constexpr int ZEMLOAD_NOSHADOW = 1;  // prepare no stencil-shadow records
constexpr int ZEMLOAD_NOANIM = 2;    // start no base animation

// One model instance. Never stored whole.
struct ZEMModel {
    int32_t ownerTag;
    int16_t modelIndex;
    int32_t partCount;
    ZEMModelPart* parts;
    float scale;
    int16_t fadeA, fadeB;
    float position[3];  // model space
    float angles[3];    // 1024ths, in the order first, third, second of the world angles
    float matrix[9];    // rotation times scale
    // Controls.
    int16_t baseSlot, queuedSlot, layer1Slot, layer2Slot;
    int16_t anim[kZEMControls];  // -1 = free
    int16_t kind[kZEMControls];
    float startClock[kZEMControls];
    int16_t followUp[kZEMControls];
    plat::ModelControl* control[kZEMControls];
    int16_t lastFollowUp;  // the completion notice: the tag of the last control that finished (0 none)
    int16_t tag[kZEMControls];  // the creature code's mark of each control (animation selection)
    int16_t baseTransition;     // cleared when the legs are sent back to a plain pose
    ZEMCue cues[kZEMControls][kZEMCues];
    float lastRawClock[kZEMControls];
    int16_t recentSoundCount;
    ZEMRecentSound recentSounds[kZEMRecentSounds];
    // Textures, drawing.
    int16_t texSubCount;
    int16_t texSub[kZEMTexSubs];
    int32_t useLod;
    float groundRef[3];
    uint8_t shadowMode;
    float speed;
    uint8_t flags;  // bit 0: mirrored
    int16_t drawLate;  // nonzero: the BSP object pass draws the instance after every other
};

constexpr uint8_t ZEMF_MIRRORED = 1;

// ---- Start-up, clock, animation sets -------------------------------------------------------

// Brings the manager up: 0 when it is up (a runtime of another version is fatal).
int ZEMGranny_Init();
// Releases what start-up made; nothing unless started.
void ZEMGranny_Shutdown();
// The runtime's log hook.
void ZEMGranny_LogCallback(int type, int origin, const char* text);
// Advances gModelClock by the frame time; past 3600 s it and every control clock move back.
void ZEMGranny_RecenterClocks();
// The record of an instance; null (with a message) for an index outside 1..2073.
ModelInfo* GranModelIndex(const ZEMModel* instance);
// Clears a record and names its model file; the record must not be loaded.
void ModelInfo_SetModel(int index, const char* fileName, float scale);
void SetZEMModelAnimInfo(ModelInfo* record, int slot, const char* fileName);
void ModelInfo_SetAnimDropFlag(ModelInfo* record, int slot);
// Reads every wanted slot not yet loaded: 0, or -1 at the first unreadable file.
int LoadZEMModelAnimations(int index);
void UnloadZEMModelDroppedAnimations(int index);
// Largest bone count, index count and deformed-buffer size (bytes) of any model so far.
int ZEMGranny_MaxBones();
int ZEMGranny_MaxIndices();
int ZEMGranny_MaxDeformedBytes();

// ---- Loading and instances -----------------------------------------------------------------

// Reads a model or animation file: a name not ending in ".gr2" (any case) is read with its
// last character replaced by '2'. Null when the path is shorter than 4 characters or
// longer than 63, or the file cannot be read.
plat::ModelFile* ZEMGranny_ReadFile(const char* path);
ZEMModel* LoadGrannyModel(int modelIndex, int32_t ownerTag, int flags);
ZEMModel* LoadGrannyALTModel(int modelIndex, int32_t ownerTag, ZEMModel* parent, int flags);
void FreeZEMModelInstance(ZEMModel* instance);
void UnloadGrannyModel(int modelIndex);
void UnloadGrannyALTModel(int modelIndex);
void LoadZEMGrannyModelMesh(ZEMMeshRec* rec, const plat::ModelMesh* mesh, const plat::Model* model, ModelInfo* info,
                            ZEMPartRec* part, int meshNumber, int flags);
// Reads the ".LOD" side file of a freshly read record; no file or a bad one leaves it without.
void ZEMGranny_ReadLodFile(ModelInfo* info);

// ---- Controls and cues ---------------------------------------------------------------------

int CheckZEMModelAnimation(const ZEMModel* instance, int slot);
int SetZEMModelBaseAnimation(ZEMModel* instance, int slot, int loopCount, float ease, float speed);
int AppendZEMModelBaseAnimation(ZEMModel* instance, int slot, int loopCount, float ease, float speed);
int SetZEMModelPartAnimation(ZEMModel* instance, int slot, int loopCount, float ease, float speed);
int SetZEMModelPartAnimation2(ZEMModel* instance, int slot, int loopCount, float ease, float speed);
void EndZEMModelPartAnimation(ZEMModel* instance, int controlSlot, float seconds);
void EndZEMModelPartAnimation2(ZEMModel* instance, int controlSlot, float seconds);
void FreeZEMModelControls(ZEMModel* instance);
// Per frame: frees completed controls, fires cues.
void UpdateZEMModelControls(ZEMModel* instance);
void AddZEMModelAnimCue(ZEMModel* instance, int controlSlot, float timeMs, int sound, int extra, float value);
void SuspendZEMModelAnimations();
void ResumeZEMModelAnimations();

// Sound cues of the creature kinds: 172 kinds x 12 entries.
constexpr int kSoundCueKinds = 172;
constexpr int kSoundCueEntries = 12;
struct ModelSoundCue {
    int32_t cycle;  // cycle length in frames; 0 = empty entry
    int16_t extra[kZEMCues];
    int16_t sound[kZEMCues];
    int16_t frame[kZEMCues];  // at 30 frames a second
};
extern ModelSoundCue gModelSoundCues[kSoundCueKinds][kSoundCueEntries];
void ClearAllModelSoundCues();
void ClearModelSoundCues(int kind);
void SetModelSoundCueAnim(int kind, int entry, int cycle, int sound0, int extra0, int frame0);
// Turns a table entry into cues of a control slot: each at frame x 1000 / 30 ms with the
// cycle length x 1000 / 30 ms as its value.
void AddModelSoundCues(ZEMModel* instance, int controlSlot, const ModelSoundCue* entry);

// ---- Placement and bones -------------------------------------------------------------------

constexpr int kBoneListSize = 256;
extern int32_t gModelMirror;  // 1 mirrors drawn meshes in x, 2 bone positions and orientations
extern float gBoneList[kBoneListSize][3];

void SetZEMModelPlacement(ZEMModel* instance, const float* worldPosition, const float* worldAngles);
void SetZEMModelMatrix(ZEMModel* instance, const float* worldPosition, const float* matrix);
int FindZEMModelBone(const ZEMModel* instance, const char* boneName);
int GetZEMModelBonePosition(const ZEMModel* instance, int boneIndex, float* worldPosition, float* matrix);
int GetZEMModelBonePositionByName(const ZEMModel* instance, const char* boneName, float* worldPosition, float* matrix);
int GETGRANNYBONELIST(const ZEMModel* instance);
void GetAnglesFromMatrix(float* angles, const float* matrix);
void MatrixToAngles(const float* matrix, float* radians);

// Samples the instance's controls at gModelClock into each part's world pose (once per
// clock value) and, with `deform`, skins its deformable meshes into the parts' buffers.
void PoseZEMModel(ZEMModel* instance, bool deform);
