// Group strips of effect textures, kept in a small table that is searched by the texture ids.
#include "objects/efx_groups.h"

#include "platform/gfx/gfx.h"
#include "render/image_load.h"
#include "render/video_texture.h"

namespace {

struct GroupTable {
    EFXGroupStrip groups[kEfxGroupsMax];
    bool failed[kEfxGroupsMax];  // the group's textures could not share a strip
    int next;                    // the entry the next new group takes when none is free
};
GroupTable s_groups = {};

bool Holds(const EFXGroupStrip& g, int32_t id) {
    for (int32_t held : g.ids)
        if (held == id) return true;
    return false;
}

void Release(int at) {
    EFXGroupStrip& g = s_groups.groups[at];
    if (g.strip) g.strip->Release();
    g = EFXGroupStrip{{-1, -1, -1}, {}, {}, nullptr};
    s_groups.failed[at] = false;
}

bool InUse(int at) { return s_groups.groups[at].strip || s_groups.failed[at]; }

// The distinct textures of the slots in slot order; 0 when a slot names no loaded texture.
int Distinct(const int32_t* ids, const AnimTex* const* data, int count, EFXGroupStrip* out) {
    *out = EFXGroupStrip{{-1, -1, -1}, {}, {}, nullptr};
    int n = 0;
    for (int s = 0; s < count && s < kEfxGroupTextures; ++s) {
        if (ids[s] == -1) break;
        if (!data[s]) return 0;
        if (Holds(*out, ids[s])) continue;
        out->ids[n] = ids[s];
        out->data[n++] = data[s];
    }
    return n;
}

}  // namespace

const EFXGroupStrip* EFXGroup_Find(const int32_t* ids, const AnimTex* const* data, int count) {
    EFXGroupStrip want;
    const int n = Distinct(ids, data, count, &want);
    if (n < 2) return nullptr;
    for (int at = 0; at < kEfxGroupsMax; ++at) {
        const EFXGroupStrip& g = s_groups.groups[at];
        if (!InUse(at) || g.ids[0] != want.ids[0] || g.ids[1] != want.ids[1] || g.ids[2] != want.ids[2]) continue;
        return s_groups.failed[at] ? nullptr : &g;
    }
    int at = 0;
    while (at < kEfxGroupsMax && InUse(at)) ++at;
    if (at == kEfxGroupsMax) {
        at = s_groups.next;
        s_groups.next = (s_groups.next + 1) % kEfxGroupsMax;
        Release(at);
    }
    want.strip = AnimTex_PackStrip(want.data, n, want.firstRows);
    s_groups.groups[at] = want;
    s_groups.failed[at] = want.strip == nullptr;
    return want.strip ? &s_groups.groups[at] : nullptr;
}

VideoTexture EFXGroup_Frame(const EFXGroupStrip* group, int32_t id, int frame) {
    int slot = 0;
    while (slot + 1 < kEfxGroupTextures && group->ids[slot] != id) ++slot;
    const AnimTex* tex = group->data[slot];
    VideoTexture v = tex->textures[frame];
    v.sheet = group->strip;
    v.layer = AnimTex_StripRow(group->firstRows[slot], v.texture->height(), frame);
    return v;
}

void EFXGroup_Drop(int32_t id) {
    for (int at = 0; at < kEfxGroupsMax; ++at)
        if (InUse(at) && (id == -1 || Holds(s_groups.groups[at], id))) Release(at);
}
