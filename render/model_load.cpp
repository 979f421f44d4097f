// Reading a model file into its record, instances and their parts, alternative models that
// share a parent's textures and animations, and unloading a record.
#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "render/card_device.h"
#include "render/model_collision.h"
#include "render/model_local.h"
#include "render/model_pending.h"
#include "render/model_texture.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "shell/status_message.h"
#include "world/foliage_buffers.h"

namespace {

// Turns a model file into a record in ModelInfoTable, shared by index, and into instances that
// carry their own pose and skinning buffers. LoadGrannyModel and LoadGrannyALTModel both create
// the instance first, read the record only while its file pointer is null, and then meet in
// FinishLoad. Meshes, card buffers, collision copies and shadows live in the record, so a second
// instance of the same index costs only its parts. Because instances take their mesh counts and
// model data from the record, they have to be freed before the record is unloaded.
constexpr size_t kMaxModelPath = 63;  // characters of a model or animation path
// Position, normal and one texture pair, 3 + 3 + 2 floats. It must agree with plat::PNT332Vertex,
// which sizes and fills the vertex buffers created with this format.
constexpr uint32_t kModelVertexFvf = plat::FVF_XYZ | plat::FVF_NORMAL | plat::FVF_TEX1;  // 0x112

template <typename T>
T* NewZeroed(size_t count) {
    // A count of zero gives null, not an empty array, so readers must go by the count. The
    // parentheses zero the elements, which the free paths rely on for entries that were never
    // filled.
    return count ? new T[count]() : nullptr;
}

// Drops the copies of the whole part, never of a single mesh. It needs meshCount still in place to
// reach the arrays inside.
void FreeCollision(ZEMPartRec* part) {
    if (!part->collision) return;
    for (int m = 0; m < part->meshCount; ++m) {
        delete[] part->collision[m].positions;
        delete[] part->collision[m].indices;
    }
    delete[] part->collision;
    part->collision = nullptr;
}

// Marks the control slots empty with -1, since 0 is a valid slot number. Control pointers are
// nulled without being freed, so this may only run on an instance that has no live controls.
void InitControls(ZEMModel* inst) {
    inst->baseSlot = inst->queuedSlot = inst->layer1Slot = inst->layer2Slot = -1;
    for (int c = 0; c < kZEMControls; ++c) {
        inst->anim[c] = -1;
        inst->kind[c] = -1;
        inst->startClock[c] = 0;
        inst->followUp[c] = 0;
        inst->control[c] = nullptr;
        inst->lastRawClock[c] = 0;
        for (ZEMCue& cue : inst->cues[c]) cue = ZEMCue{};
    }
    inst->lastFollowUp = 0;
    inst->recentSoundCount = 0;
    inst->texSubCount = 0;
}

// The parts of a new instance: one model instance, world pose (in its rest pose) and
// deformed-vertex buffers per model of the file. False when a model cannot be instantiated.
bool MakeInstanceParts(ZEMModel* inst, ModelInfo* info) {
    // The count is set before the parts are built, and the parts start zeroed, so
    // FreeZEMModelInstance can walk an instance that was abandoned halfway.
    inst->partCount = info->partCount;
    inst->parts = NewZeroed<ZEMModelPart>(static_cast<size_t>(info->partCount));
    for (int p = 0; p < info->partCount; ++p) {
        const plat::Model* model = &info->fileInfo->models[static_cast<size_t>(p)];
        const plat::ModelSkeleton* skel = model->skeleton;
        int bones = static_cast<int>(skel->bones.size());
        if (bones > gModelMaxBones) gModelMaxBones = bones;
        ZEMModelPart& part = inst->parts[p];
        part.instance = plat::InstantiateModel(model);
        if (!part.instance) return false;
        part.worldPose = plat::NewWorldPose(bones);
        // The rest pose built below does not count as a sample; the marker stays, so the part
        // still reads as not yet sampled at any clock.
        part.lastClock = kZEMNeverSampled;
        // The local pose is only scratch: sampling the fresh instance fills it, BuildWorldPose
        // turns it into the part's world pose, and it is freed at once. The part therefore has a
        // usable world pose even if no animation is ever started.
        plat::LocalPose* rest = plat::NewLocalPose(bones);
        plat::SampleModelAnimations(part.instance, 0, bones, rest);
        plat::BuildWorldPose(skel, 0, bones, rest, nullptr, part.worldPose);
        plat::FreeLocalPose(rest);
        const ZEMPartRec& rec = info->parts[p];
        // One entry per mesh, indexed like rec.meshes. Only meshes with a deformer get a vertex
        // buffer here, one per instance because each instance can be in a different pose; rigid
        // meshes keep a null entry and use the record's vertex buffer.
        part.deformed = NewZeroed<plat::PNT332Vertex*>(static_cast<size_t>(rec.meshCount));
        part.meshBounds = NewZeroed<ZEMMeshBounds>(static_cast<size_t>(rec.meshCount));
        for (int m = 0; m < rec.meshCount; ++m)
            if (rec.meshes[m].deformer)
                part.deformed[m] = new plat::PNT332Vertex[rec.meshes[m].mesh->vertices.size()]();
    }
    return true;
}

// Reads the parts and meshes of a freshly read file into its record.
void ReadParts(ModelInfo* info, int flags) {
    const plat::ModelFileInfo* fi = info->fileInfo;
    info->partCount = static_cast<int32_t>(fi->models.size());
    info->parts = NewZeroed<ZEMPartRec>(fi->models.size());
    for (int p = 0; p < info->partCount; ++p) {
        const plat::Model* model = &fi->models[static_cast<size_t>(p)];
        ZEMPartRec* part = &info->parts[p];
        part->meshCount = static_cast<int32_t>(model->meshBindings.size());
        // A part without meshes is logged and keeps null arrays, but it does not fail the load;
        // LoadGrannyModel rejects only a file with no parts at all.
        if (part->meshCount == 0) {
            DebugLog("GRANNY MODEL ERROR MESHCOUNT==0 (%s)", info->name);
            continue;
        }
        size_t n = static_cast<size_t>(part->meshCount);
        part->meshes = NewZeroed<ZEMMeshRec>(n);
        part->collision = NewZeroed<ZEMCollisionRec>(n);
        part->shadows = NewZeroed<ZEMShadowRec>(n);
        for (int m = 0; m < part->meshCount; ++m) {
            LoadZEMGrannyModelMesh(&part->meshes[m], model->meshBindings[static_cast<size_t>(m)], model, info, part, m,
                                   flags);
            // Collision data is all or nothing for a part. If meshes 0 and 1 have indices and mesh
            // 2 has none, the copies of 0 and 1 are freed here and mesh 3 is loaded without one,
            // so a non-null collision array has indices for each mesh.
            if (part->collision && !part->collision[m].indices) FreeCollision(part);
        }
    }
}

// The shadow data goes into the record, yet building it takes an instance, so FinishLoad calls
// this once the first instance has its parts.
void PrepareShadows(ZEMModel* inst, ModelInfo* info, int flags) {
    for (int p = 0; p < info->partCount; ++p)
        for (int m = 0; m < info->parts[p].meshCount; ++m) {
            Shadow_BuildMesh(inst, info, p, m, flags);  // fills the part's shadow record in place
        }
}

// Runs for each instance of a normal model, because useLod belongs to the instance, and rewrites
// the same mesh data in the record each time. Only part 0 is touched, as the LOD data covers the
// file's first model.
void ApplyLod(ZEMModel* inst, ModelInfo* info) {
    if (!info->lod || info->partCount < 1) return;
    inst->useLod = 1;
    ZEMPartRec& part = info->parts[0];
    for (int m = 0; m < part.meshCount && m < info->lodCount; ++m) {
        const LodMesh& lod = info->lod[m];
        ZEMMeshRec& rec = part.meshes[m];
        rec.lodVertexCount = lod.vertexCount;
        rec.lodLevel = 0;
        // A previous instance may already have filled this array, so it is freed before the new
        // one is made.
        delete[] rec.lodGroupTris;
        rec.lodGroupTris = NewZeroed<int32_t>(static_cast<size_t>(lod.groupCount));
        for (int g = 0; g < lod.groupCount; ++g)
            rec.lodGroupTris[g] = lod.groups[g].endTriangle - lod.groups[g].firstTriangle;
        // The indices overwrite the start of the existing buffer, two bytes each, so 300 indices
        // lock 600 bytes. They fit because ZEMGranny_ReadLodFile refuses a block with more indices
        // than the mesh has.
        if (rec.indexBuffer && lod.indices && lod.indexCount > 0) {
            void* dst = nullptr;
            uint32_t bytes = static_cast<uint32_t>(lod.indexCount) * 2u;
            if (rec.indexBuffer->Lock(0, bytes, &dst, 0) == plat::GFX_OK) {
                std::memcpy(dst, lod.indices, bytes);
                rec.indexBuffer->Unlock();
            }
        }
    }
}

// Has to come before the base animation is started, since InitControls would otherwise forget a
// live control. The scale is copied, so a later change in the record does not reach this instance.
void InitInstance(ZEMModel* inst, ModelInfo* info) {
    inst->scale = info->scale;
    inst->speed = 1.0f;
    inst->fadeA = inst->fadeB = 0;
    inst->flags = 0;
    InitControls(inst);
}

void FinishPlacement(ZEMModel* inst) {
    for (int k = 0; k < 3; ++k) inst->position[k] = inst->angles[k] = 0;
    Mat3_FromAngles(inst->matrix, inst->angles);
}

// The instance gets its index and empty control slots right away: GranModelIndex and
// FreeZEMModelInstance find the record through the index, and a failed load may free the instance
// before InitInstance has run.
ZEMModel* NewInstance(int modelIndex, int32_t ownerTag) {
    ZEMModel* inst = new (std::nothrow) ZEMModel{};
    if (!inst) {
        ShowStatusMessage("LoadGrannyModel: Malloc Error");
        return nullptr;
    }
    inst->ownerTag = ownerTag;
    inst->modelIndex = static_cast<int16_t>(modelIndex);
    InitControls(inst);
    return inst;
}

// First use of a record: reads its file. False (with the message) when it cannot be read;
// `logged` also writes the load-error line to the debug log.
bool ReadRecordFile(ModelInfo* info, bool logged) {
    // The prefix takes 10 characters, so the 16 spare bytes hold it along with the name.
    // ZEMGranny_ReadFile accepts 63 characters in all, which leaves 53 for the name.
    char path[kModelNameBytes + 16];
    std::snprintf(path, sizeof path, "grn_model/%s", info->name);
    gCacheTexModelName = info->name;
    // This pointer is what marks the record as read. After a failure it stays null, and the next
    // load of the index tries the file again.
    info->file = ZEMGranny_ReadFile(path);
    if (info->file) {
        info->fileInfo = plat::GetModelFileInfo(info->file);
        return true;
    }
    char text[512];
    std::snprintf(text, sizeof text, "LoadGrannyModel: GrannyReadEntireFile() Error on %s", path);
    if (logged) DebugLog("GRANNY LOAD MODEL ERROR = %s", text);
    ShowStatusMessage(text);
    return false;
}

// The rest of a load once the record is read: instance parts, shadows, the base animation
// and the placement. Null (the instance freed) on failure.
ZEMModel* FinishLoad(ZEMModel* inst, ModelInfo* info, bool firstUse, int flags, bool alternative) {
    if (!MakeInstanceParts(inst, info)) {
        if (alternative) ZEMModel_Show("LoadGrannyModel: OpenSequence() Error on %s", info->name);
        // From here on the instance may own parts, so a plain delete would leak them.
        FreeZEMModelInstance(inst);
        return nullptr;
    }
    // Only the load that reads the record can build shadows. If that load passes ZEMLOAD_NOSHADOW,
    // later loads of the same record do not add them.
    if (firstUse && !(flags & ZEMLOAD_NOSHADOW)) PrepareShadows(inst, info, flags);
    if (!alternative) {
        // Called for each new instance, but slots already loaded are skipped, so normally only the
        // first call reads files. One wanted motion that cannot be read fails the whole load. An
        // alternative model skips this because its motions come from the parent.
        if (LoadZEMModelAnimations(inst->modelIndex) == -1) {
            FreeZEMModelInstance(inst);
            return nullptr;
        }
        ApplyLod(inst, info);
    }
    InitInstance(inst, info);
    // ZEMLOAD_NOANIM only leaves the base animation unstarted; the motion files have been read
    // above all the same, and the instance keeps its rest pose.
    if (!(flags & ZEMLOAD_NOANIM) && SetZEMModelBaseAnimation(inst, 0, 0, 0.0f, 1.0f) == -1) {
        FreeZEMModelInstance(inst);
        return nullptr;
    }
    FinishPlacement(inst);
    return inst;
}

// Frees what one mesh record holds and resets it to empty, so its counts and pointers agree again.
void ReleaseMesh(ZEMMeshRec* rec) {
    if (rec->indexBuffer) rec->indexBuffer->Release();
    if (rec->vertexBuffer) rec->vertexBuffer->Release();
    plat::FreeMeshDeformer(rec->deformer);
    plat::FreeMeshBinding(rec->binding);
    for (int k = 0; k < rec->materialCount; ++k) {
        // Only an entry with a cache reference is owned by the mesh and deleted here. The test
        // reads through each pointer, so meshes have to be released while the record's textures
        // still exist.
        ModelTexture* t = rec->materials[k];
        if (t && t->cache) {
            CacheTex_Release(t->cache);
            delete t;
        }
    }
    delete[] rec->materials;
    delete[] rec->lodGroupTris;
    *rec = ZEMMeshRec{};
}

// The inner arrays are raw pointers, so each group's extra array has to go before the groups, and
// the groups before the mesh array. With no LOD data the count is zero and nothing is walked.
void FreeLod(ModelInfo* info) {
    for (int m = 0; m < info->lodCount; ++m) {
        LodMesh& l = info->lod[m];
        delete[] l.indices;
        delete[] l.extra;
        delete[] l.vertexMap;
        for (int g = 0; g < l.groupCount && l.groups; ++g) delete[] l.groups[g].extra;
        delete[] l.groups;
    }
    delete[] info->lod;
    info->lod = nullptr;
    info->lodCount = 0;
}

// Everything a record owns but its animation slots; `ownedTexturesOnly` keeps the
// textures it shares with a parent.
void UnloadRecord(ModelInfo* info, bool ownedTexturesOnly) {
    // Meshes go first: their materials may point at the record's textures, and their bindings and
    // deformers were made from meshes inside the model file. The file is therefore the last thing
    // released.
    for (int p = 0; p < info->partCount; ++p) {
        ZEMPartRec* part = &info->parts[p];
        for (int m = 0; m < part->meshCount && part->meshes; ++m) ReleaseMesh(&part->meshes[m]);
        delete[] part->meshes;
        for (int m = 0; m < part->meshCount && part->shadows; ++m) Shadow_FreeMesh(&part->shadows[m]);
        delete[] part->shadows;
        FreeCollision(part);
    }
    // If an alternative has 5 textures and 3 were found in the parent, only the 2 marked
    // MATF_OWNED are released. The array itself is always the record's own, as it holds copies of
    // the parent's entries.
    for (int t = 0; t < info->textureCount; ++t)
        if (!ownedTexturesOnly || (info->textures[t].flags & MATF_OWNED)) ZEMGranny_ReleaseTexture(&info->textures[t]);
    delete[] info->textures;
    info->textures = nullptr;
    info->textureCount = 0;
    delete[] info->parts;
    info->parts = nullptr;
    info->partCount = 0;
    FreeLod(info);
    // Released with free, unlike the arrays around it, so foliage has to be allocated with malloc
    // or its relatives.
    std::free(info->foliage);
    info->foliage = nullptr;
    if (info->file) plat::FreeModelFile(info->file);
    // Clearing the file makes the next load treat the record as a first use and read everything
    // again.
    info->file = nullptr;
    info->fileInfo = nullptr;
}

// Frees the record's files, its motions' with them. `keepList` leaves the motions named and
// wanted, as the record was set up, for a later load to read again; without it the slots
// are cleared.
void UnloadRecordAndAnims(ModelInfo* info, bool keepList) {
    for (int slot = 0; slot < kModelAnimSlots; ++slot) {
        // A slot can be loaded without a file of its own: an alternative model borrows the
        // parent's animation but not its animFile, and such a slot must not free anything.
        if ((info->animFlags[slot] & ANIMF_LOADED) && info->animFile[slot]) plat::FreeModelFile(info->animFile[slot]);
        info->animFile[slot] = nullptr;
        info->anim[slot] = nullptr;
        // With keepList a slot that was wanted and loaded becomes merely wanted, which is exactly
        // the state LoadZEMModelAnimations looks for.
        info->animFlags[slot] = keepList ? static_cast<uint8_t>(info->animFlags[slot] & ~ANIMF_LOADED) : 0;
    }
    UnloadRecord(info, false);
}

}  // namespace

plat::ModelFile* ZEMGranny_ReadFile(const char* path) {
    size_t len = std::strlen(path);
    // Shorter paths cannot hold the four-character extension compared below, and longer ones would
    // overrun the local copy, which has room for 63 characters and the terminator.
    if (len < 4 || len > kMaxModelPath) return nullptr;
    char name[kMaxModelPath + 1];
    std::memcpy(name, path, len + 1);
    // Any other extension has its last character replaced, so "grn_model/a.grn" is opened as
    // "grn_model/a.gr2". A path ending in .GR2, in either case, is used as it stands.
    if (strcasecmp(name + len - 4, ".GR2") != 0) name[len - 1] = '2';
    return plat::ReadModelFile(name);
}

void LoadZEMGrannyModelMesh(ZEMMeshRec* rec, const plat::ModelMesh* mesh, const plat::Model* model, ModelInfo* info,
                            ZEMPartRec* part, int meshNumber, int flags) {
    (void)flags;
    // Without a device the card buffers stay null, but the collision copies and materials are
    // still made.
    plat::GfxDevice* device = Card_Device();
    rec->mesh = mesh;
    int indexCount = plat::GetMeshIndexCount(mesh);
    if (indexCount > gModelMaxIndices) gModelMaxIndices = indexCount;
    rec->binding = plat::NewMeshBinding(mesh, model->skeleton, model->skeleton);
    ZEMCollisionRec* col = part->collision ? &part->collision[meshNumber] : nullptr;
    if (indexCount > 0) {
        uint32_t bytes = static_cast<uint32_t>(indexCount) * 2u;
        if (device && device->CreateIndexBuffer(bytes, plat::USAGE_WRITEONLY, plat::FMT_INDEX16, plat::POOL_MANAGED,
                                                &rec->indexBuffer) == plat::GFX_OK) {
            void* dst = nullptr;
            if (rec->indexBuffer->Lock(0, 0, &dst, 0) == plat::GFX_OK) {
                plat::CopyMeshIndices(mesh, 2, dst);
                rec->indexBuffer->Unlock();
            }
        }
        // The card buffer is created write-only, so collision keeps its own copy in memory. A mesh
        // with no indices leaves this pointer null, which makes ReadParts drop the part's
        // collision data.
        if (col) {
            col->indexCount = indexCount;
            col->indices = new uint16_t[static_cast<size_t>(indexCount)];
            plat::CopyMeshIndices(mesh, 2, col->indices);
        }
    }
    int vertexCount = plat::GetMeshVertexCount(mesh);
    // A rigid mesh gets one vertex buffer in the record, shared by the instances. Any other mesh
    // gets a deformer instead, and its vertices are skinned into buffers of the instance.
    if (plat::MeshIsRigid(mesh)) {
        if (vertexCount > 0) {
            uint32_t bytes = static_cast<uint32_t>(vertexCount) * sizeof(plat::PNT332Vertex);
            if (device && device->CreateVertexBuffer(bytes, plat::USAGE_WRITEONLY, kModelVertexFvf, plat::POOL_MANAGED,
                                                     &rec->vertexBuffer) == plat::GFX_OK) {
                void* dst = nullptr;
                if (rec->vertexBuffer->Lock(0, 0, &dst, 0) == plat::GFX_OK) {
                    plat::CopyMeshVertices(mesh, plat::VertexLayout_PNT332, dst);
                    rec->vertexBuffer->Unlock();
                }
            }
            if (col) {
                col->vertexCount = vertexCount;
                // Three floats per vertex and nothing else, so 100 vertices take 300 floats.
                col->positions = new float[static_cast<size_t>(vertexCount) * 3];
                plat::CopyMeshVertices(mesh, plat::VertexLayout_P3, col->positions);
            }
        }
    } else {
        int bytes = vertexCount * static_cast<int>(sizeof(plat::PNT332Vertex));
        if (bytes > gModelMaxDeformedBytes) gModelMaxDeformedBytes = bytes;
        rec->deformer = plat::NewMeshDeformer(mesh, plat::Deform_PositionNormal);
        // The early return leaves the mesh in the record with no materials and a null deformer, so
        // MakeInstanceParts gives it no buffer. The load of the model goes on.
        if (!rec->deformer) {
            char text[512];
            std::snprintf(text, sizeof text, "LoadZEMGrannyModelMesh: GrannyNewMeshDeformer() Error on %s",
                          mesh->name.c_str());
            DebugLog("GRANNY LOAD MESH ERROR = %s", text);
            ShowStatusMessage(text);
            return;
        }
        if (col) {
            col->vertexCount = vertexCount;
            // A skinned mesh has no fixed positions to copy, so a null pointer beside a vertex
            // count tells it from a rigid one.
            col->positions = nullptr;
        }
    }
    rec->materialCount = static_cast<int32_t>(mesh->materialBindings.size());
    rec->materials = NewZeroed<ModelTexture*>(mesh->materialBindings.size());
    for (int k = 0; k < rec->materialCount; ++k) {
        ModelTexture* t = ZEMGranny_MaterialTexture(info, mesh->materialBindings[static_cast<size_t>(k)]);
        rec->materials[k] = t;
        // One sorted material is enough to flag the whole mesh; the flag is never cleared in this
        // loop.
        if (t && (t->flags & MATF_SORTED)) rec->hasSorted = 1;
    }
}

ZEMModel* LoadGrannyModel(int modelIndex, int32_t ownerTag, int flags) {
    ZEMModel* inst = NewInstance(modelIndex, ownerTag);
    if (!inst) return nullptr;
    ModelInfo* info = GranModelIndex(inst);
    if (!info) {
        delete inst;
        return nullptr;
    }
    // Decides later who cleans up: a record read by this call is unloaded again on failure, while
    // one that was already there may be serving other instances and is left alone.
    bool firstUse = info->file == nullptr;
    if (firstUse) {
        if (!ReadRecordFile(info, true)) {
            delete inst;
            return nullptr;
        }
        LoadZEMGrannyModelTextures(info);
        ReadParts(info, flags);
        ZEMGranny_ReadLodFile(info);
        Foliage_SetupModel(info);
    }
    // A record read here for an instance that cannot be made is let go at once: its slot is
    // marked loaded only with an instance. What the record was set up with (the name, the
    // scale, the motions to load) stays: its owner does not set it up again, and the next try
    // reads the files afresh.
    if (info->partCount < 1) {
        char text[512];
        std::snprintf(text, sizeof text, "LoadGrannyModel: MODEL COUNT IS LESS THAN ONE on %s", info->name);
        DebugLog("GRANNY LOAD MODEL ERROR = %s", text);
        ShowStatusMessage(text);
        delete inst;
        if (firstUse) UnloadRecordAndAnims(info, true);
        return nullptr;
    }
    ZEMModel* loaded = FinishLoad(inst, info, firstUse, flags, false);
    if (!loaded && firstUse) UnloadRecordAndAnims(info, true);
    return loaded;
}

// The parent's record must be loaded beforehand and stay loaded while the alternative is in use,
// because the alternative holds copies of its texture entries and pointers to its animations.
ZEMModel* LoadGrannyALTModel(int modelIndex, int32_t ownerTag, ZEMModel* parent, int flags) {
    ZEMModel* inst = NewInstance(modelIndex, ownerTag);
    if (!inst) return nullptr;
    ModelInfo* info = GranModelIndex(inst);
    ModelInfo* parentInfo = parent ? GranModelIndex(parent) : nullptr;
    if (!info || !parentInfo) {
        delete inst;
        return nullptr;
    }
    bool firstUse = info->file == nullptr;
    if (firstUse) {
        if (!ReadRecordFile(info, false)) {
            delete inst;
            return nullptr;
        }
        // Textures: the parent's where the names match, else made here and owned.
        const auto& textures = info->fileInfo->textures;
        info->textureCount = static_cast<int32_t>(textures.size());
        info->textures = NewZeroed<ModelTexture>(textures.size());
        for (int t = 0; t < info->textureCount; ++t) {
            const std::string& full = textures[static_cast<size_t>(t)].fileName;
            // Reduces a stored path with either kind of slash to its last piece, cut to 63
            // characters: "art\body.tga" becomes "body.tga". A name without a slash is taken
            // whole.
            size_t slash = full.find_last_of("\\/");
            std::string name = full.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 63);
            bool shared = false;
            for (int k = 0; k < parentInfo->textureCount && !shared; ++k)
                if (strcasecmp(parentInfo->textures[k].name, name.c_str()) == 0) {
                    info->textures[t] = parentInfo->textures[k];
                    // The entry is a plain copy of the parent's, so the owned mark has to be
                    // removed or unloading the alternative would release a texture the parent
                    // still uses.
                    info->textures[t].flags &= static_cast<uint16_t>(~MATF_OWNED);
                    shared = true;
                }
            if (!shared) {
                ZEMGranny_CreateCardTexture(&info->textures[t], &textures[static_cast<size_t>(t)]);
                info->textures[t].flags |= MATF_OWNED;
            }
        }
        ReadParts(info, flags);
    }
    // Done on each load, not only the first, so the pointers follow what the parent has loaded
    // now. animFile is not copied, which leaves the parent as the owner of the files.
    for (int slot = 0; slot < kModelAnimSlots; ++slot)
        if (parentInfo->animFlags[slot] & ANIMF_LOADED) {
            info->anim[slot] = parentInfo->anim[slot];
            info->animFlags[slot] |= ANIMF_LOADED;
        }
    ZEMModel* loaded = FinishLoad(inst, info, firstUse, flags, true);
    if (!loaded && firstUse) UnloadRecord(info, true);
    return loaded;
}

void FreeZEMModelInstance(ZEMModel* inst) {
    if (!inst) return;
    // The collision scratch and the controls let go of the instance before the parts they may
    // refer to are freed.
    ModelColl_ForgetInstance(inst);
    FreeZEMModelControls(inst);
    // Looks the record up directly, since GranModelIndex would show a message for a bad index.
    ModelInfo* info =
        (inst->modelIndex >= 1 && inst->modelIndex <= kModelInfoLast) ? &ModelInfoTable[inst->modelIndex] : nullptr;
    for (int p = 0; p < inst->partCount && inst->parts; ++p) {
        ZEMModelPart& part = inst->parts[p];
        plat::FreeWorldPose(part.worldPose);
        plat::FreeModelInstance(part.instance);
        // The number of skinning buffers is known only from the record; once it is unloaded this
        // count is zero and the buffers could not be found.
        int meshes = info && p < info->partCount ? info->parts[p].meshCount : 0;
        for (int m = 0; m < meshes && part.deformed; ++m) delete[] part.deformed[m];
        delete[] part.deformed;
        delete[] part.meshBounds;
    }
    delete[] inst->parts;
    delete inst;
}

void UnloadGrannyModel(int modelIndex) {
    if (modelIndex < 1 || modelIndex > kModelInfoLast) return;
    UnloadRecordAndAnims(&ModelInfoTable[modelIndex], false);
}

// Keeps the parent's textures and leaves the animation slots alone, since the motions in them
// belong to the parent.
void UnloadGrannyALTModel(int modelIndex) {
    if (modelIndex < 1 || modelIndex > kModelInfoLast) return;
    UnloadRecord(&ModelInfoTable[modelIndex], true);
}
