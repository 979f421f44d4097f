// The model runtime: model files, skeletons, meshes, textures, animation controls with
// easing and clocks, pose sampling and blending, and CPU skinning. CPU side only: the
// card layer uploads what this hands out.
//
// Model files
// - A model or animation file is a binary glTF 2.0 file (GLB). The game keeps its own names
//   for them (".gr2"; the model manager maps other endings to ".gr2" before it asks), so the
//   runtime reads a file by content, whatever its name. Paths go through plat::ReadWholeFile.
// - Coordinates are in the runtime's own space: z up, in game units, with no conversion on
//   reading (the model manager turns world y-up points into this space and back).
// - Every root node of the default scene (of all scenes' roots when none is marked default)
//   is one model, named after the node. Its skeleton is that node and every node below it,
//   parents before children; a bone is named after its node. Bone names are looked up
//   exactly first, then without regard to letter case.
// - Every node of a model that carries a glTF mesh gives one mesh, named after the glTF
//   mesh (collision reads those names). Each triangle primitive of it is one triangle
//   group; the group's material index points into the mesh's material bindings (the
//   distinct glTF materials of its primitives, in order of first use). A node with a skin
//   gives a deformable mesh bound to the skin's joints (at most 4 weights per vertex);
//   a node without one gives a rigid mesh bound to that node, its vertices taken into model
//   space at load. Inverse bind matrices of a skin become the bind pose of its joints.
// - The textures of a file are its glTF images, in order, named after the image's name (or
//   its uri). Embedded images are decoded; an image given by an outside uri is not read:
//   it keeps its name with no pixels, so the model manager takes it from its texture cache.
//   A material's diffuse texture is its base-colour texture.
// - The animations of a file are its glTF animations; a track is keyed by the name of the
//   node it moves, so an animation plays on any skeleton that has bones of those names.
//   Bones without a track are left to the other controls. Linear and step keys are
//   honoured; cubic keys play their values linearly. The duration is the last key time.
// - Anything malformed (counts, offsets, indices out of range, node cycles) makes the read
//   fail with an error logged; nothing read from a file is trusted before it is checked.
//
// Matrices are 4 x 4 floats, row-major, for row vectors (v' = v x M): the translation is
// in elements 12, 13 and 14. A composite matrix takes a bind-pose (model-space) point to
// the current pose: composite = inverse bind x world.
//
// Clocks: every control keeps its own clock, set for all controls of an instance by
// SetModelClock. Start times, ease curves and completion times are on that clock, in
// seconds; RecenterAllControlClocks moves all of them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// ---- Version and log ----------------------------------------------------------------------

constexpr int kModelRuntimeVersion[4] = {2, 7, 0, 6};
bool ModelVersionsMatch(int major, int minor, int customization, int build);

// Log message types: notes and benign remarks stay below ModelLog_Warning.
enum ModelLogType { ModelLog_Note = 0, ModelLog_Remark = 1, ModelLog_Warning = 2, ModelLog_Error = 3 };
// Where a message comes from.
enum ModelLogOrigin {
    ModelOrigin_File = 1,
    ModelOrigin_Model = 2,
    ModelOrigin_Animation = 3,
    ModelOrigin_Control = 4,
    ModelOrigin_Deformer = 5,
    ModelOrigin_Texture = 6,
};
using ModelLogFunction = void (*)(int type, int origin, const char* text, void* user);
// Installs the log hook (null = no logging). Called on the thread that caused the message.
void SetModelLogCallback(ModelLogFunction function, void* user);

// ---- File contents ------------------------------------------------------------------------

struct ModelTexture {
    std::string fileName;  // as stored in the file, folders included when it has them
    int width = 0;         // 0 when the file carries no pixels for it
    int height = 0;
    std::vector<uint8_t> rgba;  // width x height texels, 4 bytes (r, g, b, a), top row first
};

enum { MaterialTexture_Diffuse = 2 };

struct ModelMaterial {
    std::string name;
    const ModelTexture* diffuse = nullptr;
};

struct BoneTransform {
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};  // unit quaternion x, y, z, w
    float scale[3] = {1, 1, 1};
};

struct ModelBone {
    std::string name;
    int parent = -1;         // index of the parent bone, always below this bone's; -1 for the root
    BoneTransform local;     // rest pose relative to the parent
    float inverseWorld[16];  // inverse of the bind-pose world matrix
};

struct ModelSkeleton {
    std::string name;
    std::vector<ModelBone> bones;
};

struct TriangleGroup {
    int materialIndex = 0;  // into the mesh's material bindings
    int firstTriangle = 0;
    int triangleCount = 0;
};

// A mesh's own vertex: bind-pose position, normal and texture coordinates, then up to
// four bone weights with their indices into the mesh's bone bindings. 52 bytes.
struct ModelVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float boneWeight[4];
    uint8_t boneIndex[4];
};
static_assert(sizeof(ModelVertex) == 52, "mesh vertex layout");

// The position-normal-texture vertex the card draws models with: 32 bytes.
struct PNT332Vertex {
    float position[3];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(PNT332Vertex) == 32, "drawn vertex layout");

struct ModelMesh {
    std::string name;
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangle list
    std::vector<TriangleGroup> groups;
    std::vector<const ModelMaterial*> materialBindings;
    std::vector<std::string> boneBindings;  // names of the bones the vertices refer to
    bool rigid = true;                      // one bone, weight 1, no deformation needed
};

struct Model {
    std::string name;
    const ModelSkeleton* skeleton = nullptr;
    std::vector<ModelMesh*> meshBindings;
};

struct AnimationTrack {
    std::string boneName;
    BoneTransform rest;                                 // values of channels the track lacks
    std::vector<float> positionTimes, positions;        // 3 floats a key
    std::vector<float> orientationTimes, orientations;  // 4 floats a key
    std::vector<float> scaleTimes, scales;              // 3 floats a key
    bool positionStep = false, orientationStep = false, scaleStep = false;
};

struct Animation {
    std::string name;
    float duration = 0;  // seconds
    std::vector<AnimationTrack> tracks;
};

// Everything a file holds. The arrays never change size after reading, so pointers into
// them stay valid until the file is freed; vertex data may be rewritten in place.
struct ModelFileInfo {
    std::vector<ModelTexture> textures;
    std::vector<ModelMaterial> materials;
    std::vector<ModelSkeleton> skeletons;
    std::vector<ModelMesh> meshes;
    std::vector<Model> models;
    std::vector<Animation> animations;
};

struct ModelFile;

// Reads a whole file; null (with the reason logged) when it cannot be read or is malformed.
ModelFile* ReadModelFile(const char* path);
ModelFile* ReadModelFileFromMemory(const uint8_t* bytes, size_t size, const char* nameForLog);
ModelFileInfo* GetModelFileInfo(ModelFile* file);
void FreeModelFile(ModelFile* file);

const ModelTexture* GetMaterialTextureByType(const ModelMaterial* material, int type);

// Bone index by name (exact match first, then ignoring case); false when there is none.
bool FindBoneByName(const ModelSkeleton* skeleton, const char* name, int* boneIndex);

// ---- Meshes ---------------------------------------------------------------------------------

enum VertexLayout { VertexLayout_PNT332 = 1, VertexLayout_P3 = 2 };

int GetMeshVertexCount(const ModelMesh* mesh);
int GetMeshIndexCount(const ModelMesh* mesh);
// Copies the indices as 2-byte (the low 16 bits) or 4-byte values.
void CopyMeshIndices(const ModelMesh* mesh, int bytesPerIndex, void* destination);
// Copies the bind-pose vertices as 32-byte position-normal-texture or 12-byte position vertices.
void CopyMeshVertices(const ModelMesh* mesh, VertexLayout layout, void* destination);
bool MeshIsRigid(const ModelMesh* mesh);
int GetMeshTriangleGroupCount(const ModelMesh* mesh);
const TriangleGroup* GetMeshTriangleGroups(const ModelMesh* mesh);

// A mesh bound to a skeleton: its bone bindings turned into that skeleton's bone indices.
// Bone names the skeleton lacks map to bone 0, with a remark logged.
struct MeshBinding;
MeshBinding* NewMeshBinding(const ModelMesh* mesh, const ModelSkeleton* from, const ModelSkeleton* to);
void FreeMeshBinding(MeshBinding* binding);
const int* GetMeshBindingToBoneIndices(const MeshBinding* binding);
int GetMeshBindingBoneCount(const MeshBinding* binding);

// Linear-blend skinning of a mesh's vertices into 32-byte vertices.
enum DeformKind { Deform_Position = 1, Deform_PositionNormal = 2 };
struct MeshDeformer;
MeshDeformer* NewMeshDeformer(const ModelMesh* mesh, DeformKind kind);
void FreeMeshDeformer(MeshDeformer* deformer);
// dst[i] = the weighted sum over the vertex's bones b of src[i] x composite[boneIndices[b]];
// normals are renormalised (with Deform_Position they are copied); texture coordinates copied.
void DeformVertices(const MeshDeformer* deformer, const int* boneIndices, const float* composites, int vertexCount,
                    const ModelVertex* source, PNT332Vertex* destination);

// ---- Textures -------------------------------------------------------------------------------

// Texel layouts the card uses, named by their bits from the top down: BGRA8888 is a 32-bit
// value a r g b (bytes b, g, r, a in memory), BGR888 three bytes b, g, r, BGR565 r5 g6 b5,
// BGR555 x1 r5 g5 b5 (top bit 0), BGRA5551 a1 r5 g5 b5, BGRA4444 a4 r4 g4 b4.
enum PixelFormat {
    PixelFormat_BGRA8888 = 0,
    PixelFormat_BGRA4444,
    PixelFormat_BGRA5551,
    PixelFormat_BGR565,
    PixelFormat_BGR555,
    PixelFormat_BGR888,
    PixelFormat_Count
};

// A description of a layout: bytes per texel and, per channel (a, r, g, b), bits and shift
// within the little-endian texel value. 36 bytes.
struct PixelLayout {
    int32_t bytesPerPixel;
    int32_t bits[4];
    int32_t shift[4];
};
static_assert(sizeof(PixelLayout) == 36, "pixel layout description");
const PixelLayout* GetPixelLayout(PixelFormat format);

// Converts image 0, mip 0 of a texture into `format`, `pitch` bytes a row. False when the
// texture has no pixels of that size, the image or mip does not exist or the pitch is short.
bool CopyTextureImage(const ModelTexture* texture, int image, int mip, PixelFormat format, int width, int height,
                      int pitch, void* destination);

// ---- Instances, poses and controls ---------------------------------------------------------

struct ModelInstance;
struct LocalPose;
struct WorldPose;
struct ModelControl;

ModelInstance* InstantiateModel(const Model* model);
// Frees the instance with its controls.
void FreeModelInstance(ModelInstance* instance);
const Model* GetSourceModel(const ModelInstance* instance);
const ModelSkeleton* GetSourceSkeleton(const ModelInstance* instance);
// Sets the clock of every control of the instance.
void SetModelClock(ModelInstance* instance, float clock);
int GetModelControlCount(const ModelInstance* instance);

LocalPose* NewLocalPose(int boneCount);
void FreeLocalPose(LocalPose* pose);
int GetLocalPoseBoneCount(const LocalPose* pose);
BoneTransform* GetLocalPoseTransform(LocalPose* pose, int bone);

WorldPose* NewWorldPose(int boneCount);
void FreeWorldPose(WorldPose* pose);
int GetWorldPoseBoneCount(const WorldPose* pose);

// Blends every control of the instance at its clock into bones [first, first + count) of
// `pose`. Per bone, each control with a track for it adds its sample with weight = control
// weight x ease multiplier; when the weights add up to less than 1, the rest pose makes up
// the remainder, and a bone no control moves keeps its rest transform. Bones beyond the
// skeleton or the pose are left alone.
void SampleModelAnimations(ModelInstance* instance, int firstBone, int boneCount, LocalPose* pose);
// World and composite matrices of bones [first, first + count); `offset` (may be null) is
// applied above the roots.
void BuildWorldPose(const ModelSkeleton* skeleton, int firstBone, int boneCount, const LocalPose* local,
                    const float* offset4x4, WorldPose* world);
// The bone's world matrix, or null when the pose has no such bone.
const float* GetWorldPose4x4(const WorldPose* pose, int bone);
// Composite matrices of all bones, 16 floats each.
const float* GetWorldPoseComposite4x4Array(const WorldPose* pose);

// Starts `animation` on the instance at `startTime` (may lie in the future: the control
// holds its first frame until then). Speed 1, loop count 1, weight 1, no easing.
ModelControl* PlayControlledAnimation(float startTime, const Animation* animation, ModelInstance* instance);
void FreeControl(ModelControl* control);
// Frees the instance's controls that report complete.
void FreeCompletedModelControls(ModelInstance* instance);

void SetControlSpeed(ModelControl* control, float speed);
// 0 = repeat for ever; n = play n times, then hold the last frame.
void SetControlLoopCount(ModelControl* control, int loopCount);
void SetControlWeight(ModelControl* control, float weight);
float GetControlWeight(const ModelControl* control);
float GetControlClock(const ModelControl* control);

// Ease curves are cubic in control-clock time: from `start` to `end` the multiplier runs
// along the cubic Bezier whose four control values are startValue, startTangent, endTangent
// and endValue; before `start` it is startValue, after `end` endValue. With both easings on
// the multipliers are multiplied.
void SetControlEaseIn(ModelControl* control, bool on);
void SetControlEaseOut(ModelControl* control, bool on);
void SetControlEaseInCurve(ModelControl* control, float start, float end, float startValue, float startTangent,
                           float endTangent, float endValue);
void SetControlEaseOutCurve(ModelControl* control, float start, float end, float startValue, float startTangent,
                            float endTangent, float endValue);
// Eases in from the current clock over `seconds`, from 0 (or from the current multiplier
// when `fromCurrent`) to 1, and turns ease-out off. Returns the end time.
float EaseControlIn(ModelControl* control, float seconds, bool fromCurrent);
float GetControlEaseCurveMultiplier(const ModelControl* control);

// The control reports complete once its clock reaches `time`.
void CompleteControlAt(ModelControl* control, float time);
// Complete when the completion time is reached, or when a counted control has played all
// its loops.
bool ControlIsComplete(const ModelControl* control);
// Seconds of clock until a counted control ends its loops, or until the current loop of a
// repeating one ends; 0 at speed 0.
float GetControlDurationLeft(const ModelControl* control);
// Seconds into the current loop (0 before the start, the duration after the last loop).
float GetControlRawLocalClock(const ModelControl* control);

// Adds `delta` to every clock and time of every live control.
void RecenterAllControlClocks(float delta);

}  // namespace plat
