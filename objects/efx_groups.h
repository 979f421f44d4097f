// Strips that hold the frames of several effect textures together, so that an emitter whose
// particles pick among two or three textures still draws all of them in one run. A group is
// made on first request from the loaded textures and lives until one of its textures is freed
// (or the cache is flushed); the textures keep their own frames and strips either way.
#pragma once

#include <cstdint>

namespace plat {
class GfxTexture;
}
struct AnimTex;
struct VideoTexture;

constexpr int kEfxGroupTextures = 3;  // textures of one group: an emitter's slots
constexpr int kEfxGroupsMax = 32;     // groups kept at once; the oldest makes room

struct EFXGroupStrip {
    int32_t ids[kEfxGroupTextures];  // -1 past the last
    const AnimTex* data[kEfxGroupTextures];
    int32_t firstRows[kEfxGroupTextures];  // where each texture's frames begin in the strip
    plat::GfxTexture* strip;               // null for a free entry
};

// The group of the textures `data` of effect texture ids `ids` (`count` slots; the ids up to
// the first -1 count): null unless at least two distinct ids are named, every one of them has
// its texture loaded, and their frames can share a strip. A repeated id shares its place. A
// failed packing is remembered, so it is not tried at every draw.
const EFXGroupStrip* EFXGroup_Find(const int32_t* ids, const AnimTex* const* data, int count);
// Frame `frame` (within its count) of the group's texture `id` as drawn from the group: the
// frame's own texture record with the group's strip and the frame's first row in it.
VideoTexture EFXGroup_Frame(const EFXGroupStrip* group, int32_t id, int frame);
// Drops every group that holds texture `id` (every group for -1).
void EFXGroup_Drop(int32_t id);
