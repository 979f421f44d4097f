// The static lights of a BSP piece from its side files:
//   ".lgt"  16 bytes a light: x, y, z, radius (floats, local units; the radius x 20)
//   ".rgb"  4 bytes a light: red, green, blue, one ignored byte (missing: white)
//   ".int"  one ignored int32, then 12 bytes a light: intensity, extra, spare (int32)
// A side file shorter than the light count leaves the missing lights their defaults.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "render/frame_lights.h"
#include "render/light_grid.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/str_helpers.h"
#include "world/bsp.h"

namespace {

// Turns up to three side files into one array of light records, then hands that array to the map
// and links every record into the light-list grid. The size of the ".lgt" file alone sets the
// light count; the other two files only fill in fields of records that already exist. Grid nodes
// are given the address of their record, so the array must stay where it is until Card_FreeLights
// has taken the nodes out.
constexpr int kLgtRecordBytes = 16;
constexpr int kRgbRecordBytes = 4;
constexpr int kIntRecordBytes = 12;
constexpr int kIntHeaderBytes = 4;
constexpr float kLgtRadiusScale = 20.0f;

// The name is copied with its terminating null into a writable buffer because the extension is cut
// in place. Building the string from buf.data() then stops at the new end, so "a.bsp" with ".lgt"
// gives "a.lgt".
std::string SidePath(const char* name, const char* ext) {
    std::vector<char> buf(name, name + std::strlen(name) + 1);
    Str_StripExtension(buf.data());
    return std::string(buf.data()) + ext;
}

bool ReadSide(const char* name, const char* ext, std::vector<unsigned char>* out) {
    return plat::ReadWholeFile(SidePath(name, ext).c_str(), out);
}

}  // namespace

// The static light fields are overwritten without being freed, so a piece that still holds lights
// must go through Card_FreeLights first.
void Card_LoadLights(BSPMap* map) {
    map->numStaticLights = 0;
    map->staticLights = nullptr;
    // The dynamic slots and nodes come before the early returns, so a piece without static lights
    // still gets them. Existing arrays are kept.
    if (!map->dynLightSlots)
        map->dynLightSlots = static_cast<LightRecord*>(Z4Calloc(BSP_MAX_DYNLIGHTS, sizeof(LightRecord)));
    if (!map->dynLightNodes)
        map->dynLightNodes = static_cast<LightNode*>(Z4Calloc(BSP_MAX_DYNLIGHTS, sizeof(LightNode)));

    std::vector<unsigned char> lgt;
    if (!ReadSide(map->name, ".lgt", &lgt)) return;
    // Whole records only: 40 bytes give 2 lights and the last 8 bytes are ignored.
    int count = static_cast<int>(lgt.size() / kLgtRecordBytes);
    if (count == 0) return;
    auto* lights = static_cast<LightRecord*>(Z4Calloc(count, sizeof(LightRecord)));
    ByteReader r(lgt.data(), lgt.size());
    for (int i = 0; i < count; ++i) {
        LightRecord& l = lights[i];
        l.position[0] = r.f32();
        l.position[1] = r.f32();
        l.position[2] = r.f32();
        l.radius = r.f32() * kLgtRadiusScale;
        l.colour[0] = l.colour[1] = l.colour[2] = 255.0f;
        l.node = nullptr;
    }

    std::vector<unsigned char> rgb;
    if (ReadSide(map->name, ".rgb", &rgb)) {
        ByteReader c(rgb.data(), rgb.size());
        int have = static_cast<int>(rgb.size() / kRgbRecordBytes);
        for (int i = 0; i < count && i < have; ++i) {
            lights[i].colour[0] = c.u8();
            lights[i].colour[1] = c.u8();
            lights[i].colour[2] = c.u8();
            c.skip(1);
        }
        if (have < count) DebugLog("LIGHTS: %s.rgb holds %d of %d lights", map->name, have, count);
    }

    std::vector<unsigned char> in;
    if (ReadSide(map->name, ".int", &in)) {
        ByteReader v(in.data(), in.size());
        v.skip(kIntHeaderBytes);
        // The size is unsigned, so the test for a file shorter than its header keeps the
        // subtraction from wrapping to a huge count. With 34 bytes, (34 - 4) / 12 gives 2 lights.
        int have = in.size() < kIntHeaderBytes ? 0 : static_cast<int>((in.size() - kIntHeaderBytes) / kIntRecordBytes);
        for (int i = 0; i < count && i < have; ++i) {
            lights[i].intensity = static_cast<float>(v.i32());
            lights[i].extra = v.i32();
            lights[i].spare = v.i32();
        }
        if (have < count) DebugLog("LIGHTS: %s.int holds %d of %d lights", map->name, have, count);
    }

    map->numStaticLights = count;
    map->staticLights = lights;
    for (int i = 0; i < count; ++i) {
        float world[3];
        // The record keeps its local position; only the grid node receives the world one.
        BSP_LocalToWorld(map, lights[i].position, world);
        lights[i].node = LLISTNEWNODE(0, world, &lights[i], map, 0);
    }
}

// Nodes leave the grid before the memory of their lights is freed, for static and dynamic lights
// alike. The counts and pointers are cleared afterwards, so a second call finds nothing to do.
void Card_FreeLights(BSPMap* map) {
    for (int i = 0; i < map->numStaticLights; ++i) {
        LLISTFREENODE(map->staticLights[i].node);
        map->staticLights[i].node = nullptr;
    }
    std::free(map->staticLights);
    map->numStaticLights = 0;
    map->staticLights = nullptr;
    if (map->dynLightSlots) {
        for (int n = 0; n < BSP_MAX_DYNLIGHTS; ++n) Card_RemoveMapLight(map, n);
    }
    std::free(map->dynLightSlots);
    std::free(map->dynLightNodes);
    map->dynLightSlots = nullptr;
    map->dynLightNodes = nullptr;
}
