// Model drawing: sampling once per clock value, CPU deformation into the shared dynamic
// vertex buffer, the transforms and material, per-material alpha states, scrolling
// texture coordinates, one indexed draw per triangle group, blended groups handed to the
// translucent queue and shadow casters to the stencil shadows.
#include "render/model_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/frustum.h"
#include "render/model_lights.h"
#include "render/model_local.h"
#include "render/model_shaders.h"
#include "render/model_texture.h"
#include "render/screen.h"
#include "render/shadow_volumes.h"
#include "render/translucent_queue.h"
#include "render/view.h"
#include "shell/debug_log.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/foliage_buffers.h"

using namespace plat;

// Draws a model instance part by part: DrawZEMModel sets up the device, DrawPart samples the pose
// and picks deformed or rigid vertices for a mesh, and DrawGroups issues its triangle groups or
// queues the blended ones. BeginZEMModelDraw and EndZEMModelDraw bracket the work, and a failed
// draw runs the same closing steps before false travels back up. The last alpha mode, the scratch
// pose and the dynamic vertex buffer are shared between instances, so draws must follow one
// another and not overlap. The remaining functions build the matrices and the planes that bound
// ground shadows.
GfxBuffer* gModelDynamicVB = nullptr;
// Holds the size in bytes the buffer was created with, which ReserveDynamicBuffer compares with
// each request. It is zero while there is no buffer after a failed creation.
int32_t gModelDynamicVBUsed = 0;
int32_t gModelForceSample = 0;
int32_t gModelNoMeshCull = 0;
int32_t gModelNoZWrite = 0;
int32_t gModelNoFog = 0;

namespace {

constexpr uint32_t kModelFvf = FVF_XYZ | FVF_NORMAL | FVF_TEX1;  // 0x112
constexpr uint32_t kModelStride = sizeof(PNT332Vertex);
constexpr uint32_t kFadeAlphaRef = 1;
constexpr uint32_t kTestedAlphaRef = 40;
constexpr uint32_t kFrameAlphaRef = 128;
constexpr float kScrollRate = 0.2f;    // texture widths a second per unit of scroll speed
constexpr float kScrollWrapAt = 2.0f;  // coordinates past this move back by one
constexpr float kGroundDrop = 100000.0f;
constexpr float kGroundLift = 64.0f;

LocalPose* s_localPose = nullptr;
int s_localPoseBones = 0;
// The mode last passed to SetZEMModelAlphaMode. DrawGroups compares against it to skip repeated
// state changes, so code that alters the alpha states directly must keep it in step.
int s_alphaMode = kModelAlphaOpaque;

struct RuntimeCamera {
    float angles[3];
    float position[3];
    float rotation[9];
    float transposed[9];
};
RuntimeCamera s_runtimeCamera = {};

int InstanceFade(const ZEMModel* inst) { return std::max<int>(inst->fadeA, inst->fadeB); }

bool InstanceMirrored(const ZEMModel* inst) { return (gModelMirror & 3) || (inst->flags & ZEMF_MIRRORED); }

// Fade runs from 0 for solid to 255 for invisible, and the result carries the opposite as alpha
// over white: a fade of 55 gives alpha 200. The clamp keeps larger fades from wrapping round to
// opaque.
uint32_t TextureFactor(int fade) { return static_cast<uint32_t>(std::clamp(255 - fade, 0, 255)) << 24 | 0xFFFFFFu; }

// Grows the shared buffer to hold `bytes`, to the largest deformed size seen.
bool ReserveDynamicBuffer(GfxDevice* d, int bytes) {
    if (bytes <= gModelDynamicVBUsed && gModelDynamicVB) return true;
    if (bytes > gModelMaxDeformedBytes) gModelMaxDeformedBytes = bytes;
    if (gModelDynamicVB) gModelDynamicVB->Release();
    gModelDynamicVB = nullptr;
    gModelDynamicVBUsed = 0;
    // The size asked for is the largest seen so far, not this request, so a buffer made again
    // after a device reset does not have to grow step by step. On failure the pointer stays null
    // and the next call tries again.
    if (d->CreateVertexBuffer(static_cast<uint32_t>(gModelMaxDeformedBytes), USAGE_DYNAMIC | USAGE_WRITEONLY, kModelFvf,
                              POOL_DEFAULT, &gModelDynamicVB) != GFX_OK)
        return false;
    gModelDynamicVBUsed = gModelMaxDeformedBytes;
    return true;
}

// Moves a rigid mesh's texture coordinates by this frame's scroll (once a frame).
void ScrollMesh(ZEMMeshRec& mesh, const ::ModelTexture* tex, int vertexCount) {
    void* data = nullptr;
    if (!mesh.vertexBuffer || mesh.vertexBuffer->Lock(0, 0, &data, 0) != GFX_OK) return;
    auto* v = static_cast<PNT332Vertex*>(data);
    // Only the fraction of a texture width matters because the pattern repeats. A speed of 3 over
    // a 0.05 second frame gives 0.03, and a speed of -3 gives -0.03, which becomes 0.97.
    float du = std::fmod(static_cast<float>(tex->scrollU) * gFrameSec * kScrollRate, 1.0f);
    float dv = std::fmod(static_cast<float>(tex->scrollV) * gFrameSec * kScrollRate, 1.0f);
    if (du < 0) du += 1.0f;
    if (dv < 0) dv += 1.0f;
    // Keeps the coordinates from growing without end. The first vertex decides for the whole mesh,
    // so the vertices all shift by the same amount and the mapping between them holds: at 2.1 with
    // a step of 0.03, the step becomes -0.97 and the vertex lands on 1.13.
    if (vertexCount > 0 && v[0].uv[0] > kScrollWrapAt) du -= 1.0f;
    if (vertexCount > 0 && v[0].uv[1] > kScrollWrapAt) dv -= 1.0f;
    const int n = std::min<int>(vertexCount, static_cast<int>(mesh.vertexBuffer->length() / kModelStride));
    for (int i = 0; i < n; ++i) {
        v[i].uv[0] += du;
        v[i].uv[1] += dv;
    }
    mesh.vertexBuffer->Unlock();
    // The buffer belongs to the model's mesh and not to one group, so this mark stops a second
    // scrolling group, or another draw, from moving the same vertices again.
    mesh.scrolled = 1;
}

// A failed draw: the message, then the states are put back so the next draw starts clean.
void DrawFailed() {
    DebugLog("Error: DrawIndexedPrimitiveUP(...)");
    ShowStatusMessage("Error: DrawIndexedPrimitiveUP(...)");
    ModelShader_End();
    EndZEMModelDraw();
    if (gModelNoZWrite) Card_SetMirroredState(RS_ZWRITEENABLE, 1);
}

// What one DrawZEMModel call passes down. lightingOff outlives a group and a mesh, so a lit group
// that follows an unlit one, even in a later part, knows to turn lighting back on.
struct DrawContext {
    GfxDevice* d;
    ZEMModel* inst;
    ModelInfo* info;
    int fade;
    bool lightingOff;
    ZEMShadowPlanes planes;
};

// The groups of one mesh. False when a draw failed (the states are already restored).
bool DrawGroups(DrawContext& c, int p, int m, GfxBuffer* vb, int vertexCount, bool lod) {
    ZEMMeshRec& mesh = c.info->parts[p].meshes[m];
    const int meshGroups = GetMeshTriangleGroupCount(mesh.mesh);
    const TriangleGroup* groups = GetMeshTriangleGroups(mesh.mesh);
    const int groupCount = lod ? c.info->lod[m].groupCount : meshGroups;
    // The reduced model brings its own group count, but the material still comes from the full
    // mesh's groups, hence the second bound.
    for (int h = 0; h < groupCount && h < meshGroups; ++h) {
        const TriangleGroup& g = groups[h];
        ::ModelTexture* tex = g.materialIndex < mesh.materialCount ? mesh.materials[g.materialIndex] : nullptr;
        if (tex && c.inst->texSubCount > 0) tex = ZEMGranny_SubstituteTexture(c.inst, tex);
        int wanted = kModelAlphaOpaque;
        if (tex && tex->texture) {
            // The mask flag wins when a material carries both flags, so such a group is alpha
            // tested and drawn at once, not queued.
            wanted = (tex->flags & MATF_MASK) ? kModelAlphaTested
                                              : ((tex->flags & MATF_ALPHA) ? kModelAlphaBlended : kModelAlphaOpaque);
            if (wanted != s_alphaMode) SetZEMModelAlphaMode(wanted, c.fade, 1);
            // A one-sided material after a two-sided one takes back the instance's own winding.
            if (tex->flags & MATF_TWOSIDED)
                Card_SetTwoSided(1);
            else
                Card_SetMirroredState(RS_CULLMODE, InstanceMirrored(c.inst) ? CULL_CW : CULL_CCW);
            Card_BindStage0(tex->texture);
        } else {
            Card_BindStage0(nullptr);
        }
        // Group starts are counted in triangles and the device wants an index position: triangle
        // 40 starts at index 120.
        const int first = lod ? 3 * c.info->lod[m].groups[h].firstTriangle : 3 * g.firstTriangle;
        const int tris = lod ? mesh.lodGroupTris[h] : g.triangleCount;
        if (tex && (tex->scrollU || tex->scrollV) && !mesh.deformer && !mesh.scrolled)
            ScrollMesh(mesh, tex, vertexCount);
        // Blended groups wait in the queue because blending needs the surfaces behind them to be
        // in the frame already.
        if (wanted == kModelAlphaBlended) {
            Translucent_AddMeshSection(c.inst, c.info, p, m, h, tex, vb, mesh.indexBuffer, vertexCount, first, tris);
        } else if (tris > 0) {
            if (tex && (tex->flags & MATF_UNLIT)) {
                // An unlit group leaves the model shader first and then draws with device lighting
                // off. The next lit group undoes both, in the branch below.
                ModelShader_End();
                Card_SetMirroredState(RS_LIGHTING, 0);
                c.lightingOff = true;
            } else {
                if (c.lightingOff) Card_SetMirroredState(RS_LIGHTING, 1);
                c.lightingOff = false;
                ModelShader_Begin(c.inst);
            }
            if (Gfx_Failed(c.d->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(vertexCount),
                                                     static_cast<uint32_t>(first), static_cast<uint32_t>(tris)))) {
                DrawFailed();
                return false;
            }
        }
        Card_BindStage0(nullptr);
    }
    return true;
}

// One part's meshes. False when a draw failed.
bool DrawPart(DrawContext& c, int p) {
    ZEMModelPart& part = c.inst->parts[p];
    ZEMPartRec& rec = c.info->parts[p];
    // Only models of several parts are tested here, and a part with no radius counts as visible. A
    // culled part returns true because false is kept for failed draws.
    if (c.info->partCount > 1 && part.radius > 0 && !SphereInFrustum(part.centre, part.radius, &gMainView)) return true;
    // False means the pose was not sampled anew, and then the vertices deformed earlier are used
    // again below.
    const bool sampled = ZEMModel_SamplePart(c.inst, p, gModelForceSample != 0);
    const float* composites = GetWorldPoseComposite4x4Array(part.worldPose);
    for (int m = 0; m < rec.meshCount && rec.meshes; ++m) {
        ZEMMeshRec& mesh = rec.meshes[m];
        if (!mesh.indexBuffer || !mesh.mesh) continue;
        c.d->SetIndices(mesh.indexBuffer);
        // The reduced version exists for part 0 only. It changes the vertex count, the index range
        // and the number of groups, so all three must come from the same choice.
        const bool lod = c.inst->useLod && mesh.lodGroupTris && p == 0 && m < c.info->lodCount;
        const int vertexCount = lod ? mesh.lodVertexCount : GetMeshVertexCount(mesh.mesh);
        if (vertexCount <= 0) continue;
        const int bytes = vertexCount * static_cast<int>(kModelStride);
        GfxBuffer* vb = nullptr;
        const void* shadowVertices = nullptr;
        if (mesh.deformer && part.deformed && part.deformed[m]) {
            if (!ReserveDynamicBuffer(c.d, bytes)) continue;
            // Deforms the full vertex count even when the reduced version is drawn, since a later
            // draw without a new sample may want the whole mesh from the same array.
            if (sampled)
                DeformVertices(mesh.deformer, GetMeshBindingToBoneIndices(mesh.binding), composites,
                               GetMeshVertexCount(mesh.mesh), mesh.mesh->vertices.data(), part.deformed[m]);
            void* dst = nullptr;
            // Discarding hands back fresh memory, so draws already issued from the old contents
            // are not disturbed and the device need not be waited for.
            if (gModelDynamicVB->Lock(0, static_cast<uint32_t>(bytes), &dst, LOCK_DISCARD) != GFX_OK) continue;
            std::memcpy(dst, part.deformed[m], static_cast<size_t>(bytes));
            gModelDynamicVB->Unlock();
            // The deformed vertices already include their bones' movement, so adding a bone matrix
            // here would apply it twice.
            SetZEMModelWorldTransform(c.inst, nullptr);
            vb = gModelDynamicVB;
            shadowVertices = part.deformed[m];
        } else if (mesh.vertexBuffer) {
            const int* bones = GetMeshBindingToBoneIndices(mesh.binding);
            // A rigid mesh follows the first bone it is bound to. Composites are 16 floats each,
            // so bone 3 starts at float 48.
            const int bone = bones && GetMeshBindingBoneCount(mesh.binding) > 0 ? bones[0] : 0;
            SetZEMModelWorldTransform(c.inst, composites ? composites + 16 * bone : nullptr);
            vb = mesh.vertexBuffer;
            if (rec.collision) shadowVertices = rec.collision[m].positions;
        } else {
            continue;
        }
        // The test comes after deformation on purpose of order: a mesh out of view still has
        // current vertices if a later draw finds the pose already sampled.
        if (!gModelNoMeshCull && part.meshBounds && part.meshBounds[m].radius > 0 &&
            !SphereInFrustum(part.meshBounds[m].centre, part.meshBounds[m].radius, &gMainView))
            continue;
        c.d->SetStreamSource(0, vb, 0, kModelStride);
        if (!DrawGroups(c, p, m, vb, vertexCount, lod)) return false;
        if (gModelLightCount > 0 && c.inst->shadowMode != 2 && rec.shadows && shadowVertices)
            Shadow_AddCaster(&rec.shadows[m], c.inst->groundRef, kModelShadowLength, &c.planes, shadowVertices);
    }
    if (c.info->foliage) {
        SetZEMModelAlphaMode(kModelAlphaTested, c.fade, 0);
        DrawTreeLeaves(c.inst, p, c.info->foliage);
        // Puts the recorded mode back to opaque, so the next part's groups start from what the
        // device really has.
        SetZEMModelAlphaMode(kModelAlphaOpaque, c.fade, 1);
    }
    return true;
}

// The owner object of an instance by its tag: the creature body or the world object.
const GOBJ* OwnerObject(const ZEMModel* inst) {
    const int row = ObjTag_ToRow(inst->ownerTag);
    if (row >= 0) return Monster[row].obj;
    const int index = ObjTag_ToWorldIndex(inst->ownerTag);
    return index >= 0 ? gTerrObj[index] : nullptr;
}

// The piece of the camera's extra BSP whose brush models cast ground shadows, or -1.
int GroundShadowPiece() {
    const int piece = gCameraExtraPiece;
    if (piece < 0) return -1;
    const bool wanted = (gSpokeNumber == 40 && piece == 1) || gSpokeNumber == 44 || (gSpokeNumber == 43 && piece == 3);
    if (!wanted || piece >= MAX_BSP_PIECES || !BSPMapTable[piece].map) return -1;
    return piece;
}

}  // namespace

// Hands out one scratch pose that only grows, with room for at least one bone. A caller must
// finish with it before the next request, since others write to the same pose and a larger request
// frees it.
LocalPose* ZEMGranny_SharedLocalPose(int bones) {
    if (bones > s_localPoseBones || !s_localPose) {
        FreeLocalPose(s_localPose);
        s_localPose = NewLocalPose(std::max(bones, 1));
        s_localPoseBones = std::max(bones, 1);
    }
    return s_localPose;
}

void ZEMGranny_FreeSharedLocalPose() {
    FreeLocalPose(s_localPose);
    s_localPose = nullptr;
    s_localPoseBones = 0;
}

void DrawZEMModel(ZEMModel* inst) {
    GfxDevice* d = Card_Device();
    if (!inst || !d) return;
    ModelInfo* info = GranModelIndex(inst);
    if (!info || !inst->parts) return;
    // The mode is stored on the instance itself, so it holds beyond this draw. DrawPart adds no
    // shadow casters in mode 2.
    if (gModelLightCount < 1) inst->shadowMode = 2;
    DrawContext c{d, inst, info, 0, false, {}};
    if (inst->shadowMode == 0) {
        Shadow_UpdateLightPoint(inst);  // moves the light point kept in groundRef
        // Must follow the light point update, because the side planes are projected away from
        // groundRef.
        GetZEMModelShadowPlanes(inst, &c.planes);
    }
    BeginZEMModelDraw(inst);
    if (gModelNoZWrite) Card_SetMirroredState(RS_ZWRITEENABLE, 0);
    SetZEMModelMaterial();
    ZEMGranny_SetViewTransform();
    c.fade = InstanceFade(inst);
    // When DrawPart reports false, DrawFailed has already ended the draw, so the function returns
    // at once instead of ending it a second time.
    for (int p = 0; p < info->partCount && p < inst->partCount; ++p)
        if (!DrawPart(c, p)) return;
    ModelShader_End();
    EndZEMModelDraw();
    if (gModelNoZWrite) Card_SetMirroredState(RS_ZWRITEENABLE, 1);
}

void BeginZEMModelDraw(ZEMModel* inst) {
    GfxDevice* d = Card_Device();
    if (!d) return;
    Card_SetWorldStates();
    const bool mirrored = (gModelMirror & 3) || (inst && (inst->flags & ZEMF_MIRRORED));
    Card_SetMirroredState(RS_CULLMODE, mirrored ? CULL_CW : CULL_CCW);
    Card_SetMirroredStage0(TSS_COLOROP, TOP_MODULATE);
    Card_SetMirroredStage0(TSS_COLORARG1, TA_TEXTURE);
    Card_SetMirroredStage0(TSS_COLORARG2, TA_DIFFUSE);
    if (inst && InstanceFade(inst) > 0) {
        Card_SetMirroredState(RS_ALPHABLENDENABLE, 1);
        Card_SetMirroredState(RS_SRCBLEND, BLEND_SRCALPHA);
        Card_SetMirroredState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        Card_SetMirroredState(RS_ALPHATESTENABLE, 1);
        Card_SetMirroredState(RS_ALPHAREF, kFadeAlphaRef);
        d->SetRenderState(RS_TEXTUREFACTOR, TextureFactor(InstanceFade(inst)));
        Card_SetMirroredStage0(TSS_ALPHAOP, TOP_MODULATE);
        Card_SetMirroredStage0(TSS_ALPHAARG1, TA_TEXTURE);
        Card_SetMirroredStage0(TSS_ALPHAARG2, TA_TFACTOR);
    }
    Card_SetMirroredState(RS_LIGHTING, 1);
    if (!gModelNoFog) Card_SetMirroredState(RS_FOGENABLE, 1);
    if (inst) SetZEMModelLights(inst);
    d->SetFVF(kModelFvf);
    // Only the record is reset here. The first group that is not opaque will differ from it and
    // set its full alpha states.
    s_alphaMode = kModelAlphaOpaque;
}

void EndZEMModelDraw() {
    DisableZEMModelLights();
    Card_SetMirroredState(RS_LIGHTING, 0);
    Card_SetMirroredState(RS_CULLMODE, CULL_CCW);
    Card_SetMirroredState(RS_ALPHABLENDENABLE, 0);
    Card_SetMirroredState(RS_ALPHATESTENABLE, 0);
    Card_SetMirroredState(RS_ALPHAREF, kFrameAlphaRef);
    Card_SetMirroredState(RS_SRCBLEND, BLEND_SRCALPHA);
    Card_SetMirroredState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    Card_SetStage0Filter(1, TEXF_LINEAR);
}

void SetZEMModelAlphaMode(int mode, int fade, int anisotropic) {
    s_alphaMode = mode;
    const bool faded = fade > 0;
    if (mode == kModelAlphaOpaque) {
        Card_SetMirroredState(RS_ALPHABLENDENABLE, faded ? 1 : 0);
        Card_SetMirroredState(RS_ALPHATESTENABLE, faded ? 1 : 0);
        // Takes alpha from the texture factor alone, so whatever an opaque material's texture
        // holds in its alpha channel cannot punch holes in it. With no fade, blending and testing
        // are both off.
        Card_SetMirroredStage0(TSS_ALPHAOP, TOP_SELECTARG2);
        Card_SetMirroredStage0(TSS_ALPHAARG1, TA_TEXTURE);
        Card_SetMirroredStage0(TSS_ALPHAARG2, TA_TFACTOR);
        Card_SetStage0Filter(1, TEXF_LINEAR);
        return;
    }
    Card_SetMirroredState(RS_ALPHABLENDENABLE, (mode == kModelAlphaBlended || faded) ? 1 : 0);
    Card_SetMirroredState(RS_ALPHATESTENABLE, 1);
    // The test keeps values equal to the reference or above it. A masked texel of alpha 39 is
    // dropped and one of 40 kept, while a blended group loses only fully transparent pixels.
    Card_SetMirroredState(RS_ALPHAREF, mode == kModelAlphaBlended ? kFadeAlphaRef : kTestedAlphaRef);
    Card_SetMirroredState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    Card_SetMirroredStage0(TSS_ALPHAOP, TOP_MODULATE);
    Card_SetMirroredStage0(TSS_ALPHAARG1, TA_TEXTURE);
    // During a fade the texture's alpha is multiplied by the factor that BeginZEMModelDraw set, so
    // cut-out and blended groups fade along with the rest.
    Card_SetMirroredStage0(TSS_ALPHAARG2, faded ? TA_TFACTOR : TA_DIFFUSE);
    Card_SetStage0Filter(anisotropic, TEXF_LINEAR);
}

void ZEMModel_WorldMatrix(const ZEMModel* inst, const float* boneMatrix, Matrix4* out) {
    // Only some entries are written here and in the turn below, so the code relies on a new
    // Matrix4 being the identity.
    Matrix4 w;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) w.m[r][k] = inst->matrix[r * 3 + k];
    // Negating the first row reflects the model along its own x axis. That reverses the triangle
    // winding, which is why mirrored instances are drawn with the other cull mode.
    if ((gModelMirror & 1) || (inst->flags & ZEMF_MIRRORED))
        for (int k = 0; k < 3; ++k) w.m[0][k] = -w.m[0][k];
    for (int k = 0; k < 3; ++k) w.m[3][k] = inst->position[k];
    if (boneMatrix) {
        Matrix4 b;
        std::memcpy(b.m, boneMatrix, sizeof b.m);
        // Vectors are rows, so the left matrix acts first: bone, then instance, then the turn to
        // world axes.
        Gfx_MultiplyMatrix(b, w, &w);
    }
    // Model space (z up) to world space (y up): (x, y, z) becomes (x, z, -y).
    Matrix4 turn;
    turn.m[1][1] = 0;
    turn.m[1][2] = -1;
    turn.m[2][1] = 1;
    turn.m[2][2] = 0;
    Gfx_MultiplyMatrix(w, turn, out);
}

void SetZEMModelWorldTransform(const ZEMModel* inst, const float* boneMatrix) {
    GfxDevice* d = Card_Device();
    if (!d || !inst) return;
    Matrix4 w;
    ZEMModel_WorldMatrix(inst, boneMatrix, &w);
    d->SetTransform(TS_WORLD, w);
}

void ZEMGranny_SetViewTransform() {
    GfxDevice* d = Card_Device();
    if (!d) return;
    // The camera's axes are the rows of the view's matrix: the inverse of (those rows, the
    // camera position) takes a world point v to ((v - position) . axis) for each axis.
    const CardView& v = gMainView;
    Matrix4 m;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m.m[r][k] = v.matrix[k * 3 + r];
    // The position is projected on each axis and negated. With unrotated axes and the camera at z
    // 5, the last term is -5, so a point at z 12 gets depth 7.
    for (int k = 0; k < 3; ++k)
        m.m[3][k] = -(v.position[0] * v.matrix[k * 3] + v.position[1] * v.matrix[k * 3 + 1] +
                      v.position[2] * v.matrix[k * 3 + 2]);
    d->SetTransform(TS_VIEW, m);
}

void SetZEMModelProjection(float zoom) {
    GfxDevice* d = Card_Device();
    if (!d || zoom == 0) return;
    const float aspect = gScreenHeight > 0 ? static_cast<float>(gScreenWidth) / static_cast<float>(gScreenHeight) : 1;
    Matrix4 p;
    // The vertical scale carries the aspect ratio: at 1600 by 800 and zoom 2, x is scaled by 1 and
    // y by 2.
    p.m[0][0] = 2.0f / zoom;
    p.m[1][1] = 2.0f * aspect / zoom;
    // These four entries give z = 1 and w = view depth, so the stored depth is 1 at distance 1 and
    // 0.25 at distance 4. Nearer points get larger values, and the depth test must agree with
    // that.
    p.m[2][2] = 0;
    p.m[2][3] = 1;
    p.m[3][2] = 1;
    p.m[3][3] = 0;
    d->SetTransform(TS_PROJECTION, p);
}

void SetZEMModelMaterial() {
    GfxDevice* d = Card_Device();
    if (!d) return;
    Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    m.specular = {1, 1, 1, 0};
    m.emissive = {0, 0, 0, 0};
    m.power = 2.5f;
    d->SetMaterial(m);
}

// Finds the ground under the instance, casts the top corners of the owner's box away from the
// light point onto it, and builds a plane for the ground and for each edge whose two corners both
// landed. Returns the number of planes, which is 0 without a shadow-casting piece or an owner.
int GetZEMModelShadowPlanes(ZEMModel* inst, ZEMShadowPlanes* out) {
    *out = ZEMShadowPlanes{};
    const int piece = GroundShadowPiece();
    const GOBJ* owner = OwnerObject(inst);
    if (piece < 0 || !owner) return 0;
    BSPMap* map = BSPMapTable[piece].map;
    // The instance position is in model axes and the map in world axes, so (10, 20, 30) becomes
    // (10, 30, -20), the same turn as in ZEMModel_WorldMatrix.
    const float p[3] = {inst->position[0], inst->position[2], -inst->position[1]};
    float ground[3] = {p[0], p[1] - kGroundDrop, p[2]};
    BSP_ClipMoveModelsInMap(map, p, ground, 0, 0);
    float* plane = out->plane[out->count++];
    plane[0] = 0;
    plane[1] = 1;
    plane[2] = 0;
    // A plane is kept as a normal and its dot product with a point on the plane. Ground at height
    // 100 gives 36, which is 64 lower.
    plane[3] = ground[1] - kGroundLift;
    const float* box = owner->box;
    const float corners[4][3] = {
        {box[0], box[4], box[2]}, {box[3], box[4], box[2]}, {box[3], box[4], box[5]}, {box[0], box[4], box[5]}};
    float hit[4][3];
    bool hits[4] = {};
    for (int i = 0; i < 4; ++i) {
        float dir[3] = {corners[i][0] - inst->groundRef[0], corners[i][1] - inst->groundRef[1],
                        corners[i][2] - inst->groundRef[2]};
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // A corner level with the light point or above it is skipped: its ray would never come
        // down to the ground, and the division below needs a falling direction.
        if (len <= 0 || dir[1] >= 0) continue;
        // Stretches the ray to ground height. With the light at 300, the corner at 200 and the
        // ground at 100, the scale is 100 / 100 = 1, so the end lies as far past the corner as the
        // corner is from the light.
        const float scale = (corners[i][1] - ground[1]) / (-dir[1]);
        for (int k = 0; k < 3; ++k) hit[i][k] = corners[i][k] + dir[k] * scale;
        hits[i] = BSP_ClipMoveModelsInMap(map, corners[i], hit[i], 0, 0) != 0;
    }
    for (int i = 0; i < 4 && out->count < kModelShadowPlanes; ++i) {
        const int j = (i + 1) % 4;
        if (!hits[i] || !hits[j]) continue;
        const float e[3] = {hit[i][0] - hit[j][0], hit[i][1] - hit[j][1], hit[i][2] - hit[j][2]};
        // cross(e, (0, 1, 0))
        float n[3] = {-e[2], 0, e[0]};
        const float nl = std::sqrt(n[0] * n[0] + n[2] * n[2]);
        // An edge with no horizontal length has no direction to build a plane from, and dividing
        // by it would fail.
        if (nl <= 0) continue;
        n[0] /= nl;
        n[2] /= nl;
        float* q = out->plane[out->count++];
        q[0] = n[0];
        q[1] = n[1];
        q[2] = n[2];
        // For landed corners at x 0 and x 100, both at z 500, e is (-100, 0, 0), the normal (0, 0,
        // -1) and the distance -500 - 64 = -564.
        q[3] = n[0] * hit[i][0] + n[2] * hit[i][2] - kGroundLift;
    }
    return out->count;
}

void ZEMGranny_SetCamera(const CardView* view, const float* angles) {
    RuntimeCamera& c = s_runtimeCamera;
    // A full turn is 1024 units, so this adds a quarter turn and wraps: 900 becomes 1156, then
    // 132. The mask also brings negative angles into range.
    c.angles[0] = static_cast<float>((static_cast<int>(angles[1]) + 256) & 1023);
    c.angles[1] = angles[2];
    c.angles[2] = angles[0];
    // Goes from world axes back to model axes, the reverse of the turn in ZEMModel_WorldMatrix.
    c.position[0] = view->position[0];
    c.position[1] = -view->position[2];
    c.position[2] = view->position[1];
    std::memcpy(c.rotation, view->transposed, sizeof c.rotation);
    std::memcpy(c.transposed, view->matrix, sizeof c.transposed);
}
