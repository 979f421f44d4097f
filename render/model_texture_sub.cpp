// Texture substitutions: a table of textures painted from images that stand in for the
// textures of a model, and the per-instance lists that choose them at draw time.
#include <strings.h>
#include <cstdio>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "platform/sys/files.h"
#include "render/image_load.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

// Instances refer to entries by index, so entries are only appended and never moved.
// CreateGrannyTexSub adds them, ZEMModel_AddTexSub puts an index on an instance's list, and
// ZEMGranny_SubstituteTexture follows it when drawing. Only the first gGrannyTexSubCount entries
// count.
GrannyTexSub gGrannyTexSubs[MAX_GRANNY_TEXSUB];
int32_t gGrannyTexSubCount = 0;

namespace {

constexpr int kTexSubPathBytes = 256;  // "<folder><name>.bmp" with its terminator
const char* const kMonsterTexSubFolder = "grn_texture/monster/";

}  // namespace

// The two names alone are the key, in any case; folder and instance are not compared, so a second
// request for the same pair gets the same index and shares the texture.
int CreateGrannyTexSub(ZEMModel* instance, const char* folder, const char* baseName, const char* substituteName) {
    if (!folder || !baseName || !substituteName) return -1;
    for (int i = 0; i < gGrannyTexSubCount; ++i)
        if (strcasecmp(gGrannyTexSubs[i].subName, substituteName) == 0 &&
            strcasecmp(gGrannyTexSubs[i].baseName, baseName) == 0)
            return i;
    // Tested after the search, so a full table still hands out the entries it has.
    if (gGrannyTexSubCount >= MAX_GRANNY_TEXSUB) {
        ShowStatusMessage("MAX_GRANNY_TEXSUB ARRAY EXCEEDED!", 1);
        return -1;
    }
    // A name the table cannot hold whole would never be found again.
    if (std::strlen(baseName) >= kModelTexNameBytes || std::strlen(substituteName) >= kModelTexNameBytes) {
        DebugLog("FAILED: Create TEXSUB Name Too Long Orig:%s Sub:%s", baseName, substituteName);
        return -1;
    }
    char path[kTexSubPathBytes];
    // snprintf returns the length it needed, so 256 or more means that the path was cut off; such
    // a path is refused rather than opened.
    int length = std::snprintf(path, sizeof path, "%s%s.bmp", folder, substituteName);
    if (length < 0 || length >= static_cast<int>(sizeof path) || !plat::FileExists(path)) return -1;
    Bmp16* image = Bmp16_Load(path);

    // This slot lies just past the counted entries. Until the count goes up no search sees it, so
    // after a failure the next attempt simply overwrites it.
    GrannyTexSub& entry = gGrannyTexSubs[gGrannyTexSubCount];
    std::snprintf(entry.baseName, sizeof entry.baseName, "%s", baseName);
    std::snprintf(entry.subName, sizeof entry.subName, "%s", substituteName);
    entry.texture = nullptr;
    ModelInfo* info = instance ? GranModelIndex(instance) : nullptr;
    const size_t baseLength = std::strlen(baseName);
    for (int t = 0; info && t < info->textureCount; ++t)
        if (strncasecmp(info->textures[t].name, baseName, baseLength) == 0) {
            entry.texture = CreateGrannyALTTexture(&info->textures[t]);
            if (entry.texture) CopyBMP16ToGrannyTexture(image, entry.texture, 0);
            // Only the first texture with this beginning supplies the size, class and flags.
            break;
        }
    Bitmap_Free(image);
    if (!entry.texture) {
        DebugLog("FAILED: Create TEXSUB Texture Orig:%s Sub:%s File:%s", baseName, substituteName, path);
        return -1;
    }
    DebugLog("Create TEXSUB Texture Orig:%s Sub:%s File:%s", baseName, substituteName, path);
    // Returns the new entry's index and makes the entry visible in one step.
    return gGrannyTexSubCount++;
}

// The two names come in the opposite order to CreateGrannyTexSub, which takes the base name first.
void AddMonsterTexSub(MonsterData* row, const char* substituteName, const char* baseName) {
    if (!row || !row->obj || !row->obj->model) return;
    int index = CreateGrannyTexSub(row->obj->model, kMonsterTexSubFolder, baseName, substituteName);
    if (index != -1) ZEMModel_AddTexSub(row->obj->model, index);
}

// The order of calls matters, since drawing takes the first entry that matches. Adding the same
// index twice uses up two places.
int ZEMModel_AddTexSub(ZEMModel* instance, int texSub) {
    if (!instance || texSub < 0 || texSub >= gGrannyTexSubCount) return -1;
    if (instance->texSubCount < 0) instance->texSubCount = 0;
    if (instance->texSubCount >= kZEMTexSubs) {
        DebugLog("ZEMModel_AddTexSub: TEXSUB LIST FULL (%d) Orig:%s Sub:%s", kZEMTexSubs,
                 gGrannyTexSubs[texSub].baseName, gGrannyTexSubs[texSub].subName);
        return -1;
    }
    instance->texSub[instance->texSubCount++] = static_cast<int16_t>(texSub);
    return 0;
}

// Instance lists are not touched. Their indices are skipped while the table is empty, but refer to
// the new entries once it fills again.
void ClearGrannyTexSubs() {
    for (GrannyTexSub& e : gGrannyTexSubs) e = GrannyTexSub{};
    gGrannyTexSubCount = 0;
}

// Each texture is released before its record is deleted, because the record holds the only pointer
// used to reach it here.
void FreeGrannyTexSubs() {
    for (int i = 0; i < gGrannyTexSubCount; ++i) {
        ModelTexture* t = gGrannyTexSubs[i].texture;
        if (t) {
            ZEMGranny_ReleaseTexture(t);
            delete t;
        }
    }
    ClearGrannyTexSubs();
}

ModelTexture* ZEMGranny_SubstituteTexture(const ZEMModel* instance, ModelTexture* texture) {
    if (!instance || !texture) return texture;
    // Limits the loop to the array's size; a negative count gives no passes.
    const int count = instance->texSubCount < kZEMTexSubs ? instance->texSubCount : kZEMTexSubs;
    for (int k = 0; k < count; ++k) {
        int index = instance->texSub[k];
        // Skips indices that no longer lie within the table, as after it has been emptied.
        if (index < 0 || index >= gGrannyTexSubCount) continue;
        const GrannyTexSub& e = gGrannyTexSubs[index];
        if (e.texture && strncasecmp(texture->name, e.baseName, std::strlen(e.baseName)) == 0) return e.texture;
    }
    return texture;
}
