// The translucent draw queue: a fixed pool of queued mesh sections in depth buckets, drawn
// from the farthest bucket down after the opaque world, each section's triangles sorted by
// depth into its index buffer first.
#include "render/translucent_queue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "render/card_device.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_draw.h"
#include "render/model_lights.h"
#include "render/model_manager.h"
#include "render/model_shaders.h"
#include "render/model_texture.h"
#include "render/view.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

using namespace plat;

namespace {

// Bit of ZEMModel::ownerTag that marks an attachment; SectionKey sorts such a model by its own
// position and applies no radius floor.
constexpr int32_t kAttachmentTag = 0x10000000;
constexpr uint32_t kStride = sizeof(PNT332Vertex);
constexpr int kTuningValues = 5;

// One queued section with a copy of the drawing state it needs later. The model, info, material,
// buffer and deformed vertex data are only pointed to, so they must stay valid until the section
// is drawn. A record is either in one bucket list or on the free list, and `next` links it in
// both.
struct TranslucentRecord {
    // Must not change while the record is in a bucket, because Unlink works out the bucket from it
    // again.
    float key;
    float tuning[kTuningValues];  // FF intensity, shader intensity, FF ambient, shader highlight, shader ambient
    int32_t mirrored;
    TranslucentRecord* next;  // toward the tail (nearer)
    TranslucentRecord* prev;  // toward the head (farther)
    int32_t lightCount;
    ModelLightSlot lights[kModelLightSlots];
    float lightPositions[kModelLightSlots][3];
    Matrix4 world, view, projection;
    ::ModelTexture* material;
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    int32_t vertexCount, startIndex, primitiveCount;
    ZEMModel* model;
    ModelInfo* info;
    int32_t part, mesh, group;
};

struct Bucket {
    TranslucentRecord* head;  // largest key
    TranslucentRecord* tail;  // smallest key
};

TranslucentRecord s_records[kTranslucentRecords];
TranslucentRecord* s_free = nullptr;
Bucket s_buckets[kTranslucentBuckets];
// Compared by address only, so it has to be cleared whenever the vertices behind the pointer, or
// the buffer itself, may have been rewritten by others.
const void* s_source = nullptr;  // the deformed vertices the shared dynamic buffer holds
// The fog state the queue last set or assumes; Translucent_DrawRecord calls Card_EnableFog only
// when a section needs the other one.
bool s_fogOn = true;
uint16_t* s_sortIndices = nullptr;
int s_sortSize = 0;
int s_dynamicCopies = 0;

// The slot order here must match LoadTuning, since records and DrawState carry these values as a
// bare array.
void SaveTuning(float* t) {
    t[0] = gModelFFIntensity;
    t[1] = gModelShaderIntensity;
    t[2] = gModelFFAmbientScale;
    t[3] = gModelShaderHighlight;
    t[4] = gModelShaderAmbient;
}

void LoadTuning(const float* t) {
    gModelFFIntensity = t[0];
    gModelShaderIntensity = t[1];
    gModelFFAmbientScale = t[2];
    gModelShaderHighlight = t[3];
    gModelShaderAmbient = t[4];
}

// Takes a record out of its bucket and pushes it on the free list. A missing neighbour means the
// record was the head or the tail, so the bucket's own pointer moves instead.
void Unlink(TranslucentRecord* r) {
    Bucket& b = s_buckets[Translucent_Bucket(r->key)];
    if (r->prev)
        r->prev->next = r->next;
    else
        b.head = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        b.tail = r->prev;
    r->next = s_free;
    r->prev = nullptr;
    s_free = r;
}

void Insert(TranslucentRecord* r) {
    Bucket& b = s_buckets[Translucent_Bucket(r->key)];
    // The walk starts at the near end and stops at the first key that is not smaller, so equal
    // keys keep the order they were queued in. With 900, 500, 200 in the bucket, a new 500 passes
    // 200, stops at the old 500 and lands between them.
    TranslucentRecord* at = b.tail;
    while (at && at->key < r->key) at = at->prev;
    // `at` is the first record from the tail with an equal or larger key: r goes just after it.
    r->prev = at;
    // With no larger or equal key, `at` is null: r becomes the new head and the old head, if there
    // is one, follows it.
    r->next = at ? at->next : b.head;
    if (r->next)
        r->next->prev = r;
    else
        b.tail = r;
    if (at)
        at->next = r;
    else
        b.head = r;
}

// The deformed vertices of a record's mesh, or null for a rigid mesh.
const PNT332Vertex* DeformedOf(const ZEMModel* m, const ModelInfo* info, int part, int mesh) {
    // The part is checked against both counts because the deformed arrays hang on the model while
    // the deformers hang on the info.
    if (part < 0 || part >= m->partCount || part >= info->partCount || mesh < 0 || mesh >= info->parts[part].meshCount)
        return nullptr;
    const ZEMModelPart& p = m->parts[part];
    if (!info->parts[part].meshes[mesh].deformer || !p.deformed) return nullptr;
    return p.deformed[mesh];
}

// Copies a mesh's deformed vertices into the shared dynamic buffer unless it holds them.
bool FillDynamicBuffer(const PNT332Vertex* deformed, int vertexCount) {
    const int bytes = vertexCount * static_cast<int>(kStride);
    // A mesh that needs more bytes than gModelDynamicVBUsed is refused; Translucent_DrawRecord
    // then removes its section without drawing it.
    if (!gModelDynamicVB || bytes > gModelDynamicVBUsed) return false;
    // Sections of one mesh drawn in a row share a single copy: three of them cost one lock, not
    // three.
    if (s_source == deformed) return true;
    void* dst = nullptr;
    if (gModelDynamicVB->Lock(0, static_cast<uint32_t>(bytes), &dst, LOCK_DISCARD) != GFX_OK) return false;
    std::memcpy(dst, deformed, static_cast<size_t>(bytes));
    gModelDynamicVB->Unlock();
    // Set only after the copy is done, so a failed lock never makes the next section believe its
    // vertices are in the buffer.
    s_source = deformed;
    ++s_dynamicCopies;
    return true;
}

// The device and drawing state of the model being drawn, kept across an early draw.
struct DrawState {
    uint32_t rs[RS_COUNT];
    uint32_t tss[TSS_COUNT];
    uint32_t samp[SAMP_COUNT];
    GfxTexture* texture;
    Matrix4 transforms[TS_COUNT];
    Light lights[kGfxMaxLights];
    bool lightOn[kGfxMaxLights];
    uint32_t fvf;
    GfxVertexDecl* decl;
    GfxBuffer* stream;
    uint32_t streamOffset, streamStride;
    GfxBuffer* indices;
    GfxShader* vs;
    GfxShader* ps;
    float vsConst[256][4];
    float psConst[32][4];
    // The mirror and the bound texture are kept with the device values because they record what
    // the device is set to; putting back one without the other would make later mirrored calls
    // compare with the wrong state.
    CardStateMirror mirror;
    GfxTexture* bound;
    int32_t lightCount;
    ModelLightSlot slots[kModelLightSlots];
    float slotPositions[kModelLightSlots][3];
    float tuning[kTuningValues];
};

// Takes plain copies, and buffers, shaders and textures are kept as bare pointers. Only stage 0 is
// saved for textures, stage states and samplers, so drawing a queued section must not disturb
// another stage.
void SaveDrawState(const GfxDevice* d, DrawState* s) {
    std::memcpy(s->rs, d->rs, sizeof s->rs);
    std::memcpy(s->tss, d->tss[0], sizeof s->tss);
    std::memcpy(s->samp, d->samp[0], sizeof s->samp);
    s->texture = d->textures[0];
    std::copy(d->transforms, d->transforms + TS_COUNT, s->transforms);
    std::copy(d->lights, d->lights + kGfxMaxLights, s->lights);
    std::copy(d->lightOn, d->lightOn + kGfxMaxLights, s->lightOn);
    s->fvf = d->fvf;
    s->decl = d->decl;
    s->stream = d->streamVB;
    s->streamOffset = d->streamOffset;
    s->streamStride = d->streamStride;
    s->indices = d->indexBuffer;
    s->vs = d->vertexShader;
    s->ps = d->pixelShader;
    std::memcpy(s->vsConst, d->vsConst, sizeof s->vsConst);
    std::memcpy(s->psConst, d->psConst, sizeof s->psConst);
    s->mirror = gCardState;
    s->bound = gCardBoundTexture;
    s->lightCount = gModelLightCount;
    std::memcpy(s->slots, gModelLights, sizeof s->slots);
    std::memcpy(s->slotPositions, gModelLightPositions, sizeof s->slotPositions);
    SaveTuning(s->tuning);
}

void RestoreDrawState(GfxDevice* d, const DrawState& s) {
    // States are compared first, so only those the early draw really changed go to the device.
    for (int i = 0; i < RS_COUNT; ++i)
        if (d->rs[i] != s.rs[i]) d->SetRenderState(static_cast<RenderState>(i), s.rs[i]);
    for (int i = 0; i < TSS_COUNT; ++i)
        if (d->tss[0][i] != s.tss[i]) d->SetTextureStageState(0, static_cast<TextureStageState>(i), s.tss[i]);
    for (int i = 0; i < SAMP_COUNT; ++i)
        if (d->samp[0][i] != s.samp[i]) d->SetSamplerState(0, static_cast<SamplerState>(i), s.samp[i]);
    d->SetTexture(0, s.texture);
    for (int i = 0; i < TS_COUNT; ++i) d->SetTransform(static_cast<TransformKind>(i), s.transforms[i]);
    for (int i = 0; i < kGfxMaxLights; ++i) {
        d->SetLight(i, s.lights[i]);
        d->LightEnable(i, s.lightOn[i]);
    }
    // The vertex layout comes from either a declaration or an FVF code; a null declaration means
    // the FVF was in use.
    if (s.decl)
        d->SetVertexDeclaration(s.decl);
    else
        d->SetFVF(s.fvf);
    d->SetStreamSource(0, s.stream, s.streamOffset, s.streamStride);
    d->SetIndices(s.indices);
    d->SetVertexShader(s.vs);
    d->SetPixelShader(s.ps);
    d->SetVertexShaderConstantF(0, &s.vsConst[0][0], 256);
    d->SetPixelShaderConstantF(0, &s.psConst[0][0], 32);
    // The device calls above do not go through the Card_ helpers, so the mirror is put back as a
    // whole, after them.
    gCardState = s.mirror;
    gCardBoundTexture = s.bound;
    gModelLightCount = s.lightCount;
    std::memcpy(gModelLights, s.slots, sizeof s.slots);
    std::memcpy(gModelLightPositions, s.slotPositions, sizeof s.slotPositions);
    LoadTuning(s.tuning);
}

// Draws the farthest queued section in the middle of a model's drawing and puts that
// drawing's state back, its deformed vertices in the shared buffer included.
void DrawFarthestEarly(ZEMModel* model, ModelInfo* info, int part, int mesh, GfxBuffer* vertexBuffer, int vertexCount) {
    GfxDevice* d = Card_Device();
    // The model drawing also uses the shared dynamic buffer, so what s_source says about its
    // contents cannot be relied on here.
    s_source = nullptr;
    if (!d) {
        // Without a device this only unlinks the farthest record, which is still enough to give
        // the caller a free one.
        Translucent_DrawRecord(-1);
        return;
    }
    // The snapshot is large (the 256 vertex constants alone take 4096 bytes), so it is kept off
    // the stack.
    auto* saved = new (std::nothrow) DrawState;
    if (saved) SaveDrawState(d, saved);
    Translucent_DrawRecord(-1);
    if (!saved) return;
    RestoreDrawState(d, *saved);
    delete saved;
    // Restoring the stream brings back the buffer pointer but not its contents. If the interrupted
    // mesh was drawing from the shared buffer, its vertices are copied in again, unless the early
    // section came from the same mesh and they are still there.
    if (vertexBuffer && vertexBuffer == gModelDynamicVB)
        if (const PNT332Vertex* deformed = DeformedOf(model, info, part, mesh))
            FillDynamicBuffer(deformed, vertexCount);
}

// The depth key of a section: the camera-space z of its model's point.
float SectionKey(const ZEMModel* m, int part) {
    float point[3];
    const ZEMModelPart& p = m->parts[part];
    const bool attachment = (m->ownerTag & kAttachmentTag) != 0;
    if (attachment || p.radius <= 0) {
        // Attachments, and parts never bounded, sort by the instance's own position.
        point[0] = m->position[0];
        // Position is stored in another axis order than the view expects: (10, 20, 30) becomes
        // (10, 30, -20). A part centre needs no such turn.
        point[1] = m->position[2];
        point[2] = -m->position[1];
    } else {
        std::memcpy(point, p.centre, sizeof point);
    }
    float camera[3];
    Card_WorldToCamera(&gMainView, point, camera);
    // A part's key is never below its radius, so a big part around the camera does not sort as the
    // nearest thing. A centre at depth 300 with radius 2000 gets key 2000 and goes to bucket 1
    // instead of 0.
    return attachment ? camera[2] : std::max(camera[2], p.radius);
}

// Copies a section's indices into the sort array; false when they cannot be had.
bool CopySectionIndices(const ZEMModel* m, const ModelInfo* info, int part, int mesh, int start, int n) {
    // Only part 0 has detail levels. The indices are read from memory copies and not from the
    // index buffer, whose triangles an earlier sort may have reordered.
    const bool lod = part == 0 && m->useLod && info->lod && mesh < info->lodCount;
    if (lod) {
        const LodMesh& l = info->lod[mesh];
        const int limit = info->parts[0].meshes[mesh].lodVertexCount;
        if (!l.indices || start + n > l.indexCount) return false;
        for (int i = 0; i < n; ++i) {
            int v = l.indices[start + i];
            // Indices past the level's vertex count follow the vertex map down to it.
            for (int guard = 0; v >= limit; ++guard) {
                // The range test comes before the map is read. The guard ends a map that loops,
                // since a chain longer than the vertex count must repeat a vertex. With a limit of
                // 100, index 150 mapped to 120 and 120 mapped to 60 ends as 60.
                if (v >= l.vertexCount || !l.vertexMap || guard > l.vertexCount) return false;
                v = l.vertexMap[v] & 0xFFFF;
            }
            s_sortIndices[i] = static_cast<uint16_t>(v);
        }
        return true;
    }
    const ZEMPartRec& rec = info->parts[part];
    // The collision copy already holds 16-bit indices and is copied straight over; without one,
    // the mesh's own indices are narrowed one by one below.
    if (rec.collision && rec.collision[mesh].indices) {
        if (start + n > rec.collision[mesh].indexCount) return false;
        std::memcpy(s_sortIndices, rec.collision[mesh].indices + start, static_cast<size_t>(n) * 2);
        return true;
    }
    const ModelMesh* mm = rec.meshes[mesh].mesh;
    if (!mm || start + n > static_cast<int>(mm->indices.size())) return false;
    for (int i = 0; i < n; ++i) s_sortIndices[i] = static_cast<uint16_t>(mm->indices[static_cast<size_t>(start + i)]);
    return true;
}

}  // namespace

// The limits are tested before the cast, so huge values never reach it, and the negated test also
// sends NaN to bucket 0. Key 1500 gives 1.46 and bucket 1, -3 gives bucket 0, and 200000 gives
// 195.3 and bucket 127.
int Translucent_Bucket(float key) {
    const float b = key / kTranslucentBucketDepth;
    if (!(b > 0)) return 0;
    return b >= kTranslucentBuckets - 1 ? kTranslucentBuckets - 1 : static_cast<int>(b);
}

void Translucent_Init() {
    s_free = nullptr;
    // Running backwards leaves s_records[0] at the front of the free list. Sections still queued
    // are dropped without being drawn.
    for (int i = kTranslucentRecords - 1; i >= 0; --i) {
        s_records[i] = TranslucentRecord{};
        s_records[i].next = s_free;
        s_free = &s_records[i];
    }
    for (Bucket& b : s_buckets) b = Bucket{};
    s_source = nullptr;
    s_fogOn = true;
    s_dynamicCopies = 0;
}

void Translucent_AddMeshSection(ZEMModel* model, ModelInfo* info, int part, int mesh, int group,
                                ::ModelTexture* material, GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer,
                                int vertexCount, int startIndex, int primitiveCount) {
    if (!model || !info || part < 0 || part >= model->partCount || part >= info->partCount || primitiveCount <= 0)
        return;
    // An empty free list normally means all records are queued, so drawing one gives one back.
    // Before Translucent_Init both the list and the buckets are empty, and the section is dropped
    // by the next line.
    if (!s_free) DrawFarthestEarly(model, info, part, mesh, vertexBuffer, vertexCount);
    if (!s_free) return;
    TranslucentRecord* r = s_free;
    s_free = r->next;
    r->lightCount = std::clamp(gModelLightCount, 0, kModelLightSlots);
    // The whole array is copied whatever the count; lightCount says how many of the slots are in
    // use.
    std::memcpy(r->lights, gModelLights, sizeof r->lights);
    std::memcpy(r->lightPositions, gModelLightPositions, sizeof r->lightPositions);
    SaveTuning(r->tuning);
    r->material = material;
    r->vertexBuffer = vertexBuffer;
    r->indexBuffer = indexBuffer;
    r->vertexCount = vertexCount;
    r->startIndex = startIndex;
    r->primitiveCount = primitiveCount;
    r->model = model;
    r->info = info;
    r->part = part;
    r->mesh = mesh;
    r->group = group;
    r->mirrored = ((model->flags & ZEMF_MIRRORED) || (gModelMirror & 3)) ? 1 : 0;
    // The model drawing has its matrices on the device at this point; by the time of the flush
    // other models will have replaced them.
    if (GfxDevice* d = Card_Device()) {
        d->GetTransform(TS_WORLD, &r->world);
        d->GetTransform(TS_VIEW, &r->view);
        d->GetTransform(TS_PROJECTION, &r->projection);
    }
    // The key has to be set before Insert, which picks the bucket and the place in it from the
    // key.
    r->key = SectionKey(model, part);
    Insert(r);
}

void FlushTranslucentQueue() {
    // The same address may hold newly deformed vertices since the last flush, so the first
    // deformed section has to copy again.
    s_source = nullptr;
    BeginZEMModelDraw(nullptr);
    s_fogOn = true;
    // Blended sections are drawn without writing depth, so one of them cannot hide another that is
    // drawn after it.
    Card_SetMirroredState(RS_ZWRITEENABLE, 0);
    for (int b = kTranslucentBuckets - 1; b >= 0; --b)
        while (s_buckets[b].head) Translucent_DrawRecord(b);
    EndZEMModelDraw();
}

void Translucent_DrawRecord(int bucket) {
    if (bucket < 0)
        for (int b = kTranslucentBuckets - 1; b >= 0 && bucket < 0; --b)
            if (s_buckets[b].head) bucket = b;
    if (bucket < 0 || bucket >= kTranslucentBuckets || !s_buckets[bucket].head) return;
    TranslucentRecord* r = s_buckets[bucket].head;
    GfxDevice* d = Card_Device();
    if (!d) {
        Unlink(r);
        return;
    }
    // The tuning and light globals are overwritten with the record's values and not put back here;
    // DrawFarthestEarly restores them when a model is in the middle of its own drawing.
    LoadTuning(r->tuning);
    // Mirroring turns the winding of the triangles round, so the opposite side has to be culled.
    Card_SetMirroredState(RS_CULLMODE, r->mirrored ? CULL_CW : CULL_CCW);
    const bool fog = gModelNoFog == 0;
    if (fog != s_fogOn) {
        Card_EnableFog(fog ? 1 : 0);
        s_fogOn = fog;
    }
    Card_SetBlendMode(0, 255);
    d->SetTransform(TS_WORLD, r->world);
    d->SetTransform(TS_VIEW, r->view);
    d->SetTransform(TS_PROJECTION, r->projection);

    const PNT332Vertex* deformed = DeformedOf(r->model, r->info, r->part, r->mesh);
    bool streamed = false;
    // The deformed vertices are read now and not when the section was queued. If they cannot be
    // copied, the section is skipped rather than drawn from the rigid buffer.
    if (deformed && FillDynamicBuffer(deformed, r->vertexCount)) {
        d->SetStreamSource(0, gModelDynamicVB, 0, kStride);
        streamed = true;
    } else if (!deformed && r->vertexBuffer) {
        d->SetStreamSource(0, r->vertexBuffer, 0, kStride);
        streamed = true;
    }

    const int fade = std::max<int>(r->model->fadeA, r->model->fadeB);
    SetZEMModelAlphaMode(kModelAlphaBlended, fade, 1);
    // The fade goes into the alpha of the texture factor over white: fade 55 leaves 200, giving
    // 0xC8FFFFFF, and 255 or more gives alpha 0.
    if (fade >= 1)
        d->SetRenderState(RS_TEXTUREFACTOR, static_cast<uint32_t>(std::clamp(255 - fade, 0, 255)) << 24 | 0xFFFFFFu);

    Card_BindStage0(r->material ? r->material->texture : nullptr);
    // The record's lights must be in the globals before the shader or the fixed-function lights
    // are set up below.
    gModelLightCount = r->lightCount;
    std::memcpy(gModelLights, r->lights, sizeof r->lights);
    std::memcpy(gModelLightPositions, r->lightPositions, sizeof r->lightPositions);
    if (r->material && (r->material->flags & MATF_UNLIT)) {
        ModelShader_End();
        Card_SetMirroredState(RS_LIGHTING, 0);
    } else if (!ModelShader_Begin(r->model)) {
        DisableZEMModelLights();  // a light of an earlier record with more lights goes off
        SetZEMModelLights(r->model);
    }

    if (streamed) {
        // The sort reads the matrices back from the device, so it has to come after the three
        // SetTransform calls above.
        Translucent_SortTriangles(r->model, r->info, r->part, r->mesh, r->group, r->startIndex, r->primitiveCount,
                                  deformed);
        d->SetIndices(r->indexBuffer);
        if (Gfx_Failed(d->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(r->vertexCount),
                                               static_cast<uint32_t>(r->startIndex),
                                               static_cast<uint32_t>(r->primitiveCount))))
            ShowStatusMessage("Error: DrawIndexedPrimitive(...)", 1);
    }
    Card_BindStage0(nullptr);
    ModelShader_End();
    // Comes last because the record may be handed out again as soon as it is on the free list.
    Unlink(r);
}

// Every early return leaves the index buffer untouched, so the caller can still draw the section
// with its triangles in their present order.
void Translucent_SortTriangles(ZEMModel* model, ModelInfo* info, int part, int mesh, int group, int startIndex,
                               int primitiveCount, const void* deformed) {
    (void)group;
    GfxDevice* d = Card_Device();
    ZEMPartRec& rec = info->parts[part];
    GfxBuffer* ib = rec.meshes[mesh].indexBuffer;
    const int n = primitiveCount * 3;
    if (!d || !ib || n <= 0 || startIndex < 0) return;
    // The old contents are not needed, so the array is freed before the larger one is requested.
    // On failure the size becomes 0, which makes the next call try again instead of using a null
    // array.
    if (s_sortSize < n) {
        delete[] s_sortIndices;
        s_sortIndices = new (std::nothrow) uint16_t[static_cast<size_t>(n)];
        s_sortSize = s_sortIndices ? n : 0;
        if (!s_sortIndices) {
            DebugLog("GRANNY LOG: Failed to allocate temporary indice buffer of %d.", n);
            return;
        }
    }
    if (!CopySectionIndices(model, info, part, mesh, startIndex, n)) return;

    // Positions: the deformed vertices, else the rigid mesh's collision copy (a mesh without
    // either stays unsorted).
    const uint8_t* positions = nullptr;
    size_t stride = 0;
    int available = 0;
    if (deformed) {
        positions = static_cast<const uint8_t*>(deformed);
        stride = kStride;
        available = GetMeshVertexCount(rec.meshes[mesh].mesh);
    } else if (rec.collision && rec.collision[mesh].positions) {
        positions = reinterpret_cast<const uint8_t*>(rec.collision[mesh].positions);
        stride = 12;
        available = rec.collision[mesh].vertexCount;
    }
    if (!positions) return;
    // Only the vertices between the lowest and highest index are transformed: indices 100 to 139
    // need 40 depths, stored from slot 0. The highest one must lie inside the position array, or
    // the loop below would read past its end.
    const auto [lo, hi] = std::minmax_element(s_sortIndices, s_sortIndices + n);
    if (*hi >= available) return;

    Matrix4 world, view, projection, wvp;
    d->GetTransform(TS_WORLD, &world);
    d->GetTransform(TS_VIEW, &view);
    d->GetTransform(TS_PROJECTION, &projection);
    Gfx_MultiplyMatrix(world, view, &wvp);
    Gfx_MultiplyMatrix(wvp, projection, &wvp);
    static std::vector<float> depth;  // both scratch arrays only grow
    depth.resize(std::max(depth.size(), static_cast<size_t>(*hi - *lo + 1)));
    for (int v = *lo; v <= *hi; ++v) {
        float p[3];
        std::memcpy(p, positions + static_cast<size_t>(v) * stride, sizeof p);
        // Only the z and w columns are needed for depth. A w of 0 gives depth 0 instead of a
        // division by zero.
        const float z = p[0] * wvp.m[0][2] + p[1] * wvp.m[1][2] + p[2] * wvp.m[2][2] + wvp.m[3][2];
        const float w = p[0] * wvp.m[0][3] + p[1] * wvp.m[1][3] + p[2] * wvp.m[2][3] + wvp.m[3][3];
        depth[static_cast<size_t>(v - *lo)] = w != 0 ? z / w : 0.0f;
    }
    struct Tri {
        float depth;
        uint16_t v[3];
    };
    static std::vector<Tri> tris;
    // Sized exactly, unlike the depth array, because the sort and the copy back run over the whole
    // vector.
    tris.resize(static_cast<size_t>(primitiveCount));
    for (int t = 0; t < primitiveCount; ++t) {
        Tri& tri = tris[static_cast<size_t>(t)];
        std::memcpy(tri.v, s_sortIndices + t * 3, sizeof tri.v);
        // A triangle sorts by its smallest corner depth: corners at 0.91, 0.88 and 0.95 give 0.88.
        // Triangles of equal depth may come out in any order.
        tri.depth = std::min({depth[static_cast<size_t>(tri.v[0] - *lo)], depth[static_cast<size_t>(tri.v[1] - *lo)],
                              depth[static_cast<size_t>(tri.v[2] - *lo)]});
    }
    std::sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.depth < b.depth; });
    void* dst = nullptr;
    // Offsets are in bytes, two per index: start index 30 with 4 triangles locks 24 bytes from
    // byte 60. Other sections in the same buffer are left alone.
    if (ib->Lock(static_cast<uint32_t>(startIndex) * 2, static_cast<uint32_t>(n) * 2, &dst, 0) != GFX_OK) return;
    auto* out = static_cast<uint16_t*>(dst);
    for (const Tri& t : tris) {
        std::memcpy(out, t.v, sizeof t.v);
        out += 3;
    }
    ib->Unlock();
}

int Translucent_QueuedCount() {
    int n = 0;
    for (const Bucket& b : s_buckets)
        for (const TranslucentRecord* r = b.head; r; r = r->next) ++n;
    return n;
}

// Returns the number of entries written, which stops at `max` even when the bucket holds more.
int Translucent_BucketEntries(int bucket, TranslucentEntry* out, int max) {
    if (bucket < 0 || bucket >= kTranslucentBuckets) return 0;
    int n = 0;
    for (const TranslucentRecord* r = s_buckets[bucket].head; r && n < max; r = r->next)
        out[n++] = {r->key, r->startIndex};
    return n;
}

int Translucent_DynamicCopies() { return s_dynamicCopies; }
