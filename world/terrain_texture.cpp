// Quad textures of the terrain nodes, loaded on demand from "TERRDATA.TEX" into a fixed
// cache of video textures, and the per-frame dynamic light patches of the terrain vertices.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/image_load.h"
#include "render/model_texture.h"
#include "render/video_texture.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "shell/status_message.h"
#include "world/terrain_local.h"

// The cache and gQuadTexMap mirror each other: when gQuadTexMap[id] is e, gQuadTexCache[e].id is
// id, and -1 on either side means nothing is held. The stamp is the frame of last use, with 0 for
// a free entry.
QuadTexEntry gQuadTexCache[kQuadTexCacheEntries];
int32_t gQuadTexMap[kQuadTexIds];
int32_t gQuadTexLoads = 0;
AnimTex* gTerrRoadTex = nullptr;
Bitmap* gTerrNoiseMap = nullptr;
int32_t gTerrNoiseWidth = 0, gTerrNoiseHeight = 0;

namespace {

// Staging images that each texture load overwrites. They have pixels only between
// TerrQuad_OpenQuadTextures and TerrQuad_CloseQuadTextures.
Bmp16 s_stage256{}, s_stage128{};

struct LightPatch {
    // Window vertices covered by the light, with both ends included.
    int32_t x0, x1, z0, z1;
    int32_t saved;  // byte position of its saved static light in the buffer
};
LightPatch s_patches[kTerrLightPatches];
int32_t s_patchCount = 0;
// Bytes of s_patchBuffer in use, which is also where the next patch starts.
int32_t s_patchBytes = 0;
uint8_t* s_patchBuffer = nullptr;

// A texture file that cannot be read, or an id without its images, ends the program.
[[noreturn]] void TexFileFatal() {
    char message[600];
    std::snprintf(message, sizeof message, "TerrQuad_OpenQuadTextures:: Open Error On %s", gTerrFiles.tex.path);
    FatalError(message);
}

// Needs pixels already allocated for the image's width and height. The range is tested against the
// file length before the seek, so a bad offset ends the program and leaves the image as it was.
void ReadImage(int64_t offset, Bmp16* image) {
    const size_t bytes = static_cast<size_t>(image->width) * image->height * 2;
    std::vector<uint8_t> raw(bytes);
    TerrFile& f = gTerrFiles.tex;
    if (offset < 0 || offset + static_cast<int64_t>(bytes) > f.length ||
        std::fseek(f.f, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(raw.data(), 1, bytes, f.f) != bytes) {
        TexFileFatal();
    }
    ByteReader r(raw);
    for (size_t i = 0; i < bytes / 2; ++i) image->pixels[i] = r.u16();
}

}  // namespace

// The pixels start at zero and belong to the caller, who releases them with std::free.
Bmp16 TerrQuad_CreateImage16(int width, int height) {
    return Bmp16{width, height,
                 static_cast<uint16_t*>(std::calloc(static_cast<size_t>(width) * height, sizeof(uint16_t)))};
}

// The settings reach AdjustTextureColour through globals. They are set for this loop and put back
// to 0, 1 and 1 after it; left in place they would carry over to the next caller, such as
// ToCardPixel in the texture list, which sets none of its own.
void TerrQuad_SaturateImage(Bmp16* image, float brightness, float contrast, float saturation) {
    gTexBrightness = brightness;
    gTexContrast = contrast;
    gTexSaturation = saturation;
    const int count = image->width * image->height;
    for (int i = 0; i < count; ++i) {
        const uint16_t p = image->pixels[i];
        // Widens the 5-6-5 fields to the 8-bit scale and leaves the low bits zero: 0xFFFF becomes
        // 248, 252, 248.
        int r = (p >> 8) & 0xF8, g = (p >> 3) & 0xFC, b = (p & 0x1F) << 3;
        AdjustTextureColour(&r, &g, &b);
        // The fields are added together, so each channel must be within 0 to 255 here: a green of
        // 256 would carry into red.
        image->pixels[i] = static_cast<uint16_t>((b >> 3) + ((g >> 2) << 5) + ((r >> 3) << 11));
    }
    gTexSaturation = 1.0f;
    gTexContrast = 1.0f;
    gTexBrightness = 0.0f;
}

// The two sizes lie back to back in the file: 131072 bytes for the 256 image, then the 128 image.
// A null target only skips the copy. The id is used as an index without a test, so it must be
// below kQuadTexIds.
void TerrQuad_LoadQuadTexture(int id, VideoTexture* t256, VideoTexture* t128) {
    const int64_t at = gTerrFiles.texOffset[id];
    ReadImage(at, &s_stage256);
    TerrQuad_SaturateImage(&s_stage256, 0, 1.0f, 1.55f);
    if (t256) CC_CopyBMP16ToVideoTexture(&s_stage256, t256);
    ReadImage(at + 256 * 256 * 2, &s_stage128);
    TerrQuad_SaturateImage(&s_stage128, 0, 1.0f, 1.55f);
    if (t128) CC_CopyBMP16ToVideoTexture(&s_stage128, t128);
    ++gQuadTexLoads;
}

void TerrQuad_OpenQuadTextures(const char* path) {
    TerrFile& f = gTerrFiles.tex;
    // Stored before the open, so that TexFileFatal can name the file if the open fails.
    std::snprintf(f.path, sizeof f.path, "%s", path);
    f.f = std::fopen(path, "rb");
    std::vector<uint8_t> head(kTerrTexHeadBytes);
    // Each later step runs only while ok still holds, so a failed open is never followed by a seek
    // or a read. The file is left open because the images are read on demand.
    bool ok = f.f && std::fseek(f.f, 0, SEEK_END) == 0;
    if (ok) f.length = std::ftell(f.f);
    ok = ok && f.length >= kTerrTexHeadBytes && std::fseek(f.f, 0, SEEK_SET) == 0 &&
         std::fread(head.data(), 1, head.size(), f.f) == head.size();
    if (!ok) {
        TexFileFatal();
    }
    ByteReader r(head);
    r.seek(kTerrTexOffsetTable);
    for (int32_t& offset : gTerrFiles.texOffset) offset = r.i32();
    s_stage256 = TerrQuad_CreateImage16(256, 256);
    s_stage128 = TerrQuad_CreateImage16(128, 128);
}

// Pointers are cleared once released, so a second call does nothing. Textures already in the cache
// are not touched, but loading another needs the file open again.
void TerrQuad_CloseQuadTextures() {
    if (gTerrFiles.tex.f) std::fclose(gTerrFiles.tex.f);
    gTerrFiles.tex.f = nullptr;
    std::free(s_stage256.pixels);
    std::free(s_stage128.pixels);
    s_stage256 = s_stage128 = Bmp16{};
}

void TerrQuad_CheckQuadTextureId(uint32_t texWord) {
    const uint32_t id = texWord & 0xFFFF;
    // An id past the table becomes -1 and so fails the same test as an offset that points into the
    // header. Both images must also end within the file.
    const int64_t offset = id < kQuadTexIds ? gTerrFiles.texOffset[id] : -1;
    if (offset < kTerrTexHeadBytes || offset + kQuadTexBytes > gTerrFiles.tex.length) {
        TexFileFatal();
    }
}

// Creates the video textures once; after this they are only refilled. Entries from an earlier call
// must have been freed, since their pointers are overwritten.
void TerrQuad_CreateQuadTexCache() {
    for (QuadTexEntry& e : gQuadTexCache) {
        e.id = -1;
        e.stamp = 0;
        e.tex256 = CC_CreateVideoTexture(256, 256);
        e.tex128 = CC_CreateVideoTexture(128, 128);
    }
    std::fill(std::begin(gQuadTexMap), std::end(gQuadTexMap), -1);
}

void TerrQuad_FreeQuadTexCache() {
    for (QuadTexEntry& e : gQuadTexCache) {
        e.id = -1;
        e.stamp = 0;
        if (e.tex256) CC_FreeVideoTexture(e.tex256);
        if (e.tex128) CC_FreeVideoTexture(e.tex128);
        e.tex256 = e.tex128 = nullptr;
    }
    std::fill(std::begin(gQuadTexMap), std::end(gQuadTexMap), -1);
}

// Forgets what the entries hold but keeps their video textures, so the next request for an id
// reads it from the file again.
void Terrain_ResetTextureCache() {
    for (QuadTexEntry& e : gQuadTexCache) {
        e.id = -1;
        e.stamp = 0;
    }
    std::fill(std::begin(gQuadTexMap), std::end(gQuadTexMap), -1);
}

VideoTexture* TerrQuad_GetQuadTexture(uint32_t texWord, int farFlag) {
    // Ids were checked when their blocks loaded; an id beyond the table draws as id 0.
    int id = static_cast<int>(texWord & 0xFFFF);
    if (id >= kQuadTexIds) id = 0;
    int entry = gQuadTexMap[id];
    if (entry >= 0) {
        // A hit only renews the stamp, which protects the entry from reuse in this frame and the
        // next.
        gQuadTexCache[entry].stamp = static_cast<uint32_t>(gTerrFrameStamp);
    } else {
        entry = -1;
        for (int i = 0; i < kQuadTexCacheEntries && entry < 0; ++i)
            if (gQuadTexCache[i].stamp == 0) entry = i;
        if (entry < 0) {
            // With no free entry left, the one unused for longest is taken, but not one stamped in
            // this frame or the last. In frame 10 the limit is 9, so stamps 1 to 8 qualify and the
            // lowest wins.
            const uint32_t limit = static_cast<uint32_t>(gTerrFrameStamp - 1);
            for (int i = 0; i < kQuadTexCacheEntries; ++i)
                if (gQuadTexCache[i].stamp < limit &&
                    (entry < 0 || gQuadTexCache[i].stamp < gQuadTexCache[entry].stamp))
                    entry = i;
        }
        if (entry < 0) {
            ShowStatusMessage("QUADTEX CACHE FULL!", 0);
            entry = 0;
        }
        QuadTexEntry& e = gQuadTexCache[entry];
        // The evicted id must lose its place in the map, or a later request for it would get the
        // new texture.
        if (e.id >= 0) gQuadTexMap[e.id] = -1;
        // Both sizes are loaded together, so a node can switch between near and far without
        // another read.
        TerrQuad_LoadQuadTexture(id, e.tex256, e.tex128);
        gQuadTexMap[id] = entry;
        e.id = id;
        e.stamp = static_cast<uint32_t>(gTerrFrameStamp);
    }
    return farFlag ? gQuadTexCache[entry].tex128 : gQuadTexCache[entry].tex256;
}

// ---------------------------------------------------------------- dynamic light

void TerrQuad_InitDynamicLights() {
    s_patchCount = 0;
    s_patchBytes = 0;
    // Releases the buffer of an earlier call; on the first call the pointer is null, which free
    // accepts.
    std::free(s_patchBuffer);
    s_patchBuffer = static_cast<uint8_t*>(std::malloc(kTerrLightPatchBytes));
    if (!s_patchBuffer) FatalError("TerrQuad_InitDynamicLights: Out of Memory!");
}

void TerrQuad_FreeDynamicLights() {
    s_patchCount = 0;
    s_patchBytes = 0;
    std::free(s_patchBuffer);
    s_patchBuffer = nullptr;
}

int TerrQuad_LightPatchCount() { return s_patchCount; }

void Terrain_AddDynamicLight(const float* point, int r, int g, int b, float radius) {
    // A light that cannot be recorded is dropped whole, before any vertex changes, so
    // TerrQuad_WindowVertex is only written where a patch exists to undo it.
    if (!g_TerrMap || !s_patchBuffer || s_patchCount >= kTerrLightPatches || !(radius > 0)) return;
    const float lx = point[0] - gTerrOrigin[0], ly = point[1] - gTerrOrigin[1], lz = point[2] - gTerrOrigin[2];
    // Half the side of the square of vertices, in cells: a radius of 2.5 cells gives 3. Wide
    // lights are cut to 15, so a patch is at most 31 vertices on a side.
    int h = static_cast<int>(radius / kTerrCellUnits + 1);
    if (2 * h + 1 > 32) h = 15;
    const float cx = lx / kTerrCellUnits, cz = lz / kTerrCellUnits;
    int x0 = static_cast<int>(cx - static_cast<float>(h)), x1 = static_cast<int>(cx + static_cast<float>(h));
    int z0 = static_cast<int>(cz - static_cast<float>(h)), z1 = static_cast<int>(cz + static_cast<float>(h));
    if (x0 > 511 || z0 > 511 || x1 < 0 || z1 < 0) return;
    x0 = std::max(x0, 0);
    z0 = std::max(z0, 0);
    x1 = std::min(x1, 511);
    z1 = std::min(z1, 511);
    const int size = (z1 - z0 + 1) * (x1 - x0 + 1);
    if (s_patchBytes + size >= kTerrLightPatchBytes) return;
    // The patch remembers where its bytes start; the buffer is filled in z rows, x first, and
    // Terrain_RestoreLightPatches reads it back in the same order.
    s_patches[s_patchCount++] = LightPatch{x0, x1, z0, z1, s_patchBytes};
    uint8_t* save = s_patchBuffer + s_patchBytes;
    s_patchBytes += size;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            TerrainVertex* v = TerrQuad_WindowVertex(x, z);
            *save++ = v->light;
            const float dx = lx - static_cast<float>(x * kTerrCellUnits), dy = ly - v->height,
                        dz = lz - static_cast<float>(z * kTerrCellUnits);
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d > radius) continue;
            // Falls off evenly from 255 at the light to 0 at the radius: a quarter of the way out
            // gives 0.75 * 255 = 191.
            const int intensity = static_cast<int>((1.0f - d / radius) * 255.0f);
            // Where lights overlap the stronger one wins. They are not summed, so the value stays
            // within a byte.
            if (intensity > v->dynLight) v->dynLight = static_cast<uint8_t>(intensity);
        }
}

void Terrain_RestoreLightPatches() {
    if (!g_TerrMap || !s_patchBuffer) {
        // With no vertices or no saved bytes there is nothing to write back, so the patches are
        // just forgotten.
        s_patchCount = s_patchBytes = 0;
        return;
    }
    // Runs backwards because patches may overlap. The earliest patch saved the oldest light of a
    // shared vertex, so it has to be written last.
    for (int i = s_patchCount - 1; i >= 0; --i) {
        const LightPatch& p = s_patches[i];
        const uint8_t* saved = s_patchBuffer + p.saved;
        for (int z = p.z0; z <= p.z1; ++z)
            for (int x = p.x0; x <= p.x1; ++x) {
                TerrainVertex* v = TerrQuad_WindowVertex(x, z);
                v->light = *saved++;
                v->dynLight = 0;
            }
    }
    s_patchCount = 0;
    s_patchBytes = 0;
}

void TerrQuad_LoadRoadTexture() { gTerrRoadTex = AnimTex_Load_Alpha8888("roadway/roadway.al8", 1.0f); }

void TerrQuad_FreeRoadTexture() {
    AnimTex_Free(gTerrRoadTex);
    gTerrRoadTex = nullptr;
}

void TerrQuad_LoadNoiseMap(const char* name) {
    char path[256];
    std::snprintf(path, sizeof path, "terrmap/%s", name);
    gTerrNoiseMap = Bitmap_Load(path);
    gTerrNoiseWidth = gTerrNoiseMap->width;
    gTerrNoiseHeight = gTerrNoiseMap->height;
}

void TerrQuad_FreeNoiseMap() {
    Bitmap_Free(gTerrNoiseMap);
    gTerrNoiseMap = nullptr;
    gTerrNoiseWidth = gTerrNoiseHeight = 0;
}
