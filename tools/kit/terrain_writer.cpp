// Terrain files of a spoke and the demo terrain of spoke 0.
#include "tools/kit/terrain_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "objects/object_def_rows.h"
#include "shell/byte_io.h"
#include "tools/kit/datakit.h"
#include "tools/kit/foliage_files.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/object_files.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/text_files.h"
#include "world/terr_objects.h"

namespace fs = std::filesystem;

namespace kit {

namespace {

// A block of 128 cells has 129 vertices a side. The last row and column lie on the first ones of
// the neighbouring blocks, so both blocks store the shared edge.
constexpr int kVerts = 129;
constexpr int kBlocks = 256;

// The clamp lets callers add grain without checking: a negative or too large channel would
// otherwise spill into its neighbours' bits. Red keeps 5 bits, green 6 and blue 5, so (255, 128,
// 0) gives 0xF800 | 0x0400 = 0xFC00.
uint16_t Rgb565(int r, int g, int b) {
    r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// Writes `bytes` at `offset` of an open file.
bool PutAt(std::FILE* f, int64_t offset, const std::vector<uint8_t>& bytes) {
    // fseek takes a long, which has 32 bits on some platforms. The largest block offset used here,
    // 24 + 255 * 166410 = 42434574, fits.
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// A file of `length` bytes holding `parts` at their offsets; the rest is left as holes.
bool WriteSparse(const fs::path& path, int64_t length,
                 const std::vector<std::pair<int64_t, std::vector<uint8_t>>>& parts, std::string* error) {
    // The result of the removal is not looked at: a file that was not there is the normal case on
    // a first run.
    std::error_code removed;
    fs::remove(path, removed);  // a new file: one linked from elsewhere stays as it was
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    bool ok = f != nullptr;
    for (const auto& [offset, bytes] : parts)
        if (ok) ok = PutAt(f, offset, bytes);
    // The file is closed even after a failed write, and the result of fclose counts, because
    // buffered bytes may only reach the disk at that point.
    if (f && std::fclose(f) != 0) ok = false;
    std::error_code ec;
    // Resizing after the close stretches the file to its full length even when the last blocks are
    // not written; the added bytes read as zero. A part reaching beyond `length` would be cut off
    // here.
    if (ok) fs::resize_file(path, static_cast<uintmax_t>(length), ec);
    if (!ok || ec) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

// Builds the node tree of one block from the leaves up: 64 x 64 nodes of 2 cells, then 32 x 32 of
// 4 cells, and so on to one node of 128 cells. That makes 4096 + 1024 + 256 + 64 + 16 + 4 + 1 =
// 5461 records, which is kTerrainBlockNodes. The order of the records is the file's order, each
// level row by row along x.
std::vector<TerrainNodeRecord> BuildTerrainNodes(const TerrainDescription& d, int block) {
    const int bx = block % kTerrainBlocksPerSide, bz = block / kTerrainBlocksPerSide;
    const int gx0 = bx * kTerrainBlockCells, gz0 = bz * kTerrainBlockCells;
    // Neighbouring leaves share vertices, so the heights are fetched once into a table instead of
    // calling d.height again for each node.
    std::vector<float> h(kVerts * kVerts);
    for (int z = 0; z < kVerts; ++z)
        for (int x = 0; x < kVerts; ++x) h[z * kVerts + x] = d.height(gx0 + x, gz0 + z);
    std::vector<TerrainNodeRecord> out;
    out.reserve(kTerrainBlockNodes);
    // Highest and lowest height under every node, level by level from size 2.
    std::vector<float> hiPrev, loPrev;
    for (int size = 2; size <= kTerrainBlockCells; size *= 2) {
        const int per = kTerrainBlockCells / size;
        std::vector<float> hi(per * per), lo(per * per);
        for (int kz = 0; kz < per; ++kz)
            for (int kx = 0; kx < per; ++kx) {
                // Start values beyond any real height, so the first vertex or child replaces both.
                float mx = -1e30f, mn = 1e30f;
                // A leaf covers 2 x 2 cells and so looks at 3 x 3 vertices, its edges included.
                if (size == 2) {
                    for (int z = 0; z <= 2; ++z)
                        for (int x = 0; x <= 2; ++x) {
                            const float v = h[(kz * 2 + z) * kVerts + kx * 2 + x];
                            mx = std::max(mx, v), mn = std::min(mn, v);
                        }
                } else {
                    // Larger nodes take their range from their four children in the level before,
                    // which has twice as many nodes a side. For size 4, cp is 64, and the node kx
                    // = 1, kz = 0 reads children 2, 3, 66 and 67.
                    const int cp = per * 2;
                    for (int z = 0; z < 2; ++z)
                        for (int x = 0; x < 2; ++x) {
                            const int c = (kz * 2 + z) * cp + kx * 2 + x;
                            mx = std::max(mx, hiPrev[c]), mn = std::min(mn, loPrev[c]);
                        }
                }
                hi[kz * per + kx] = mx;
                lo[kz * per + kx] = mn;
                // The centre of the node as a world vertex. For leaves both coordinates are odd
                // (kx = 3 in block 0 gives 7), which is what the wet, texture and road callbacks
                // are asked with.
                const int cx = gx0 + kx * size + size / 2, cz = gz0 + kz * size + size / 2;
                TerrainNodeRecord r{};
                r.maxHeight = mx;
                // The error is half the height range under the node: heights from 100 to 700 give
                // 300. As a parent's range encloses its children's, the error never shrinks going
                // up the tree.
                r.lodError = (mx - mn) * 0.5f;
                // Texture and water are set on leaves only; larger nodes keep 0 here. A
                // description without these callbacks gives texture 0 and dry ground.
                r.texWord = size == 2 && d.texture ? d.texture(cx, cz) : 0;
                r.flags = static_cast<uint16_t>(size == 2 && d.wet && d.wet(cx, cz) ? 0x1000 : 0);
                // The road bits are added to the flags, so a node can be both wet and road.
                if (size == 2 && d.road) r.flags = static_cast<uint16_t>(r.flags | d.road(cx, cz));
                // A 4-cell node over a road always splits: the layer is drawn on 2-cell leaves only.
                if (size == 4 && d.road)
                    for (int q = 0; q < 4; ++q)
                        if (d.road(cx + (q & 1 ? 1 : -1), cz + (q & 2 ? 1 : -1))) r.flags |= 0x4000;
                out.push_back(r);
            }
        // The level just finished becomes the children of the next one, so this must come after
        // all its nodes are done.
        hiPrev = std::move(hi);
        loPrev = std::move(lo);
    }
    return out;
}

// Collects the grid and node parts of the named blocks in memory, writes both files sparsely, then
// writes the smaller files whole. d.height must be set when d.blocks is not empty; water, light,
// wet, texture and road may be left empty. It stops at the first failure, leaving the files
// written before it in place.
bool WriteTerrainFiles(const std::string& root, int spoke, const TerrainDescription& d, std::string* error) {
    const fs::path dir = fs::path(root) / ("Spoke" + std::to_string(spoke));
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows when the first file in it
    // cannot be opened.
    fs::create_directories(dir, ec);

    // Grid: head, then the named blocks.
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> grid, quad;
    ByteWriter gh;
    // The head must come to exactly kTerrainGridHead bytes, since the first block follows it: 4 +
    // 12 + 4 + 4 = 24.
    gh.i32(kTerrainGridHead);
    gh.zeros(12);
    gh.f32(d.lowHeight);
    gh.f32(d.highHeight);
    grid.emplace_back(0, gh.data());
    ByteWriter qh;
    // The same rule for the node file: 4 + 12 + 4 = 20 bytes, kTerrainQuadHead.
    qh.i32(kTerrainQuadHead);
    qh.zeros(12);
    qh.i32(kTerrainBlockNodes);
    quad.emplace_back(0, qh.data());
    for (int block : d.blocks) {
        const int gx0 = block % kTerrainBlocksPerSide * kTerrainBlockCells;
        const int gz0 = block / kTerrainBlocksPerSide * kTerrainBlockCells;
        ByteWriter g;
        for (int z = 0; z < kVerts; ++z)
            for (int x = 0; x < kVerts; ++x) {
                // Each vertex takes 4 + 4 + 1 + 1 = 10 bytes, the size kTerrainGridBlockBytes
                // counts on. A field added here without changing that constant would run into the
                // next block.
                g.f32(d.height(gx0 + x, gz0 + z));
                g.f32(d.water ? d.water(gx0 + x, gz0 + z) : 0.0f);
                g.u8(d.light ? d.light(gx0 + x, gz0 + z) : 160);
                g.u8(0);
            }
        // The offset follows from the block number, not from the place in d.blocks, so blocks may
        // be listed in any order. Numbers must stay within 0 to 255.
        grid.emplace_back(kTerrainGridHead + int64_t{block} * kTerrainGridBlockBytes, std::move(g.data()));
        ByteWriter q;
        for (const TerrainNodeRecord& r : BuildTerrainNodes(d, block)) {
            // A record is 4 + 4 + 4 + 4 + 2 + 2 = 20 bytes, the stride behind
            // kTerrainQuadBlockBytes.
            q.f32(r.lodError);
            q.f32(r.maxHeight);
            q.zeros(4);
            q.u32(r.texWord);
            q.u16(r.flags);
            q.zeros(2);
        }
        quad.emplace_back(kTerrainQuadHead + int64_t{block} * kTerrainQuadBlockBytes, std::move(q.data()));
    }
    // The length always covers all 256 blocks, even when d.blocks is empty.
    if (!WriteSparse(dir / "TERRDATA.GRD", kTerrainGridHead + int64_t{kBlocks} * kTerrainGridBlockBytes, grid, error))
        return false;
    if (!WriteSparse(dir / "TERRDATA.QAD", kTerrainQuadHead + int64_t{kBlocks} * kTerrainQuadBlockBytes, quad, error))
        return false;

    // Quad textures: the head's offset table, then each id's two images.
    ByteWriter t;
    t.zeros(kTerrainTexHead);
    for (size_t id = 0; id < d.textures.size(); ++id) {
        // Offsets count from the start of the file, as the head is already in the buffer. With
        // full-size images the first is 20484 and the second 20484 + 163840 = 184324. The table
        // has room for (20484 - 10244) / 4 = 2560 ids; the entries of unused ids stay 0.
        t.patchU32(kTerrainTexOffsetTable + 4 * id, static_cast<uint32_t>(t.size()));
        for (uint16_t p : d.textures[id]) t.u16(p);
    }
    // Objects: block offsets and counts, then the records block by block.
    ByteWriter o;
    // The head is two tables of 256 four-byte entries: offsets from byte 0, counts from byte 1024.
    o.zeros(kTerrainObjHead);
    for (size_t b = 0; b < d.objects.size() && b < kBlocks; ++b) {
        // A block without objects keeps 0 in both tables.
        if (d.objects[b].empty()) continue;
        o.patchU32(4 * b, static_cast<uint32_t>(o.size()));
        o.patchU32(1024 + 4 * b, static_cast<uint32_t>(d.objects[b].size()));
        for (const TerrainObjectRecord& r : d.objects[b]) {
            // A record takes 2 + 2 + 12 + 12 + 4 = 32 bytes, so a block following one with three
            // records at 2048 starts at 2144.
            o.i16(r.kind);
            o.u16(r.flags);
            for (float v : r.pos) o.f32(v);
            for (int32_t a : r.angles) o.i32(a);
            o.f32(r.scale);
        }
    }
    const std::vector<uint8_t> lst = TerrainListFileBytes(d.list);
    const std::string folder = "Spoke" + std::to_string(spoke) + "/";
    // The road and noise images do not depend on the spoke, so each call writes them again with
    // the same content.
    return WriteFileBytes(root, "roadway/roadway.al8", AnimTex8888Bytes(kRoadSide, kRoadSide, {RoadPixels()}), error) &&
           WriteFileBytes(root, "terrmap/RGBBUMPMAP.BMP", Bmp8Bytes(kNoiseSide, kNoiseSide, NoisePixels()), error) &&
           WriteFileBytes(root, folder + "TERRDATA.TEX", t.data(), error) &&
           WriteFileBytes(root, folder + "TERRDATA.OBJ", o.data(), error) &&
           WriteFileBytes(root, folder + "TERRDATA.LST", lst, error);
}

std::vector<uint8_t> TerrainListFileBytes(const std::vector<TerrainListRecord>& records, int32_t count) {
    ByteWriter w;
    // A count of 0 or more goes into the head as given, even when it differs from the number of
    // records that follow.
    w.i32(count < 0 ? static_cast<int32_t>(records.size()) : count);
    for (const TerrainListRecord& r : records) {
        // Nothing of a starting list exists yet: every index is -1.
        TerrObjListRecord rec{r.kind, -1, r.id, r.rec, r.variant, r.flags, r.createFlags, {}, {}, r.slot};
        // The braces above leave position and angles at zero because an array cannot be
        // initialised from another array; they are copied before the record is encoded.
        std::copy(r.pos, r.pos + 3, rec.pos);
        std::copy(r.angles, r.angles + 3, rec.angles);
        TerrQuad_EncodeListRecord(w, rec);
    }
    return w.data();
}

std::vector<uint16_t> TerrainTexture(uint8_t r, uint8_t g, uint8_t b, uint32_t seed) {
    std::vector<uint16_t> out;
    out.reserve(256 * 256 + 128 * 128);
    for (int size : {256, 128})
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Coordinates are scaled to the 256 grid before hashing, so the small image
                // repeats every second texel of the large one: x = 5 at size 128 hashes as 10.
                // Both sizes therefore show the same grain.
                uint32_t n = (static_cast<uint32_t>(x * 256 / size) * 73856093u) ^
                             (static_cast<uint32_t>(y * 256 / size) * 19349663u) ^ seed;
                n = (n ^ (n >> 13)) * 0x5bd1e995u;
                // Five bits of the hash give a grain from -16 to 15. Adding the same amount to all
                // three channels changes brightness rather than tint.
                const int grain = static_cast<int>((n >> 24) & 31) - 16;
                out.push_back(Rgb565(r + grain, g + grain, b + grain));
            }
    return out;
}

std::vector<uint32_t> RoadPixels() {
    // A band across v (the road runs along u) with soft edges and a little grain.
    std::vector<uint32_t> out;
    for (int y = 0; y < kRoadSide; ++y)
        for (int x = 0; x < kRoadSide; ++x) {
            const float v = (static_cast<float>(y) + 0.5f) / kRoadSide;
            // Alpha is full up to 0.24 from the middle of the band and falls to nothing at 0.3.
            // Row 14 has v = 14.5 / 64 = 0.227, lies 0.273 from the middle and gets about 0.44, an
            // alpha of 112.
            const float edge = std::clamp((0.3f - std::fabs(v - 0.5f)) / 0.06f, 0.0f, 1.0f);
            const uint32_t n = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
            const int grain = static_cast<int>((n >> 7) & 15) - 8;
            uint32_t rgb = 0;
            for (int k = 0; k < 3; ++k)
                rgb = (rgb << 8) | static_cast<uint32_t>(std::clamp(kRoadColour[k] + grain, 0, 255));
            // Alpha sits in the top byte, and the first component of kRoadColour in the byte below
            // it.
            out.push_back((static_cast<uint32_t>(edge * 255.0f) << 24) | rgb);
        }
    return out;
}

std::vector<uint8_t> NoisePixels() {
    std::vector<uint8_t> out;
    uint32_t state = 0x9E3779B9u;
    for (int i = 0; i < kNoiseSide * kNoiseSide; ++i) {
        // A linear congruential generator that relies on unsigned wrap-around. The fixed start
        // value makes the bitmap the same on each run, and the top byte is used because the low
        // bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        out.push_back(static_cast<uint8_t>(state >> 24));
    }
    return out;
}

TerrainDescription DemoTerrain() {
    TerrainDescription d;
    // Rolling hills around the first entry point of spoke 0, fading to flat ground at the
    // edges of the written blocks; a river valley along z = kDemoRiverZ.
    constexpr int kX0 = 7, kZ0 = 10, kSide = 4;  // written blocks: x 7..10, z 10..13
    for (int z = kZ0; z < kZ0 + kSide; ++z)
        for (int x = kX0; x < kX0 + kSide; ++x) d.blocks.push_back(z * kTerrainBlocksPerSide + x);
    // In cells, the written area starts at x = 896 and z = 1280 and spans 512 each way; the
    // river's centre line is at 1540096 / 1024 = 1504.
    const float lo = kX0 * 128.0f, span = kSide * 128.0f;
    const float zlo = kZ0 * 128.0f;
    const float riverCell = kDemoRiverZ / 1024.0f;
    d.height = [=](int gx, int gz) {
        const float u = (static_cast<float>(gx) - lo) / span, v = (static_cast<float>(gz) - zlo) / span;
        // Height is 0 on the border and outside it, so the written blocks meet the unwritten ones,
        // which read as height 0, without a step.
        if (u <= 0 || u >= 1 || v <= 0 || v >= 1) return 0.0f;
        // The fade works over the outer tenth of each side, about 51 cells: at u = 0.05 the hills
        // have half their height.
        const float fade = std::min({u, 1 - u, v, 1 - v, 0.1f}) / 0.1f;
        float h = 1200.0f +
                  900.0f * std::sin(static_cast<float>(gx) * 0.05f) * std::cos(static_cast<float>(gz) * 0.037f) +
                  400.0f * std::sin(static_cast<float>(gx + gz) * 0.11f);
        const float toRiver = std::fabs(static_cast<float>(gz) - riverCell);
        // Cuts a V-shaped bed, -200 at the centre line and 100 higher per cell. Taking the minimum
        // means ground that is already lower is not raised.
        if (toRiver < 12.0f) h = std::min(h, -200.0f + toRiver * 100.0f);
        // A level clearing round the first entry point, where a new game starts.
        const float ex = static_cast<float>(gx) - kDemoClearing[0], ez = static_cast<float>(gz) - kDemoClearing[1];
        // The factor is 0 up to 6 cells from the centre and 1 from 16 cells on; at 11 cells it is
        // 0.5. Inside the inner circle the height is exactly 0, which AddDemoFoliage tests for.
        const float clearing = std::clamp((std::sqrt(ex * ex + ez * ez) - 6.0f) / 10.0f, 0.0f, 1.0f);
        return h * fade * clearing;
    };
    d.water = [](int, int) { return kDemoRiverLevel; };
    // Where the fade is full, the bed reaches the water level of 300 at five cells from the centre
    // line. Node centres are odd and the line is at 1504, so the test picks those 1, 3 and 5 cells
    // away on either side.
    d.wet = [=](int, int gz) { return std::fabs(static_cast<float>(gz) - riverCell) < 6.0f; };
    // The lambda captures a copy of d as it is now, so height must be set before this line, and
    // both height and wet before the texture lambda. Copies also keep the lambdas valid after d is
    // returned, where a reference to the local would dangle. The large texture images are added
    // later and so are not copied along.
    d.light = [d](int gx, int gz) {
        // The slope runs along x only: the height difference to the next vertex over the 1024
        // units of a cell. A rise of 512 darkens 170 to 90, and an equal fall brightens it to 250.
        const float slope = (d.height(gx + 1, gz) - d.height(gx, gz)) / 1024.0f;
        return static_cast<uint8_t>(std::clamp(170.0f - slope * 160.0f, 40.0f, 255.0f));
    };
    d.texture = [d](int gx, int gz) -> uint16_t {
        // Water is tested first, so the river bed has its own texture whatever its height. The
        // numbers returned are indices into d.textures below.
        if (d.wet(gx, gz)) return 2;
        return d.height(gx, gz) > 1800.0f ? 1 : 0;
    };
    // A road along x over the hills before the clearing.
    d.road = [](int gx, int gz) -> uint16_t {
        // kDemoRoadCell is odd, so it matches one row of leaf centres and the road is a single
        // node wide. It runs between x = 936 and 1368, both ends left out.
        const bool onRoad = gz == kDemoRoadCell && gx > kX0 * 128 + 40 && gx < (kX0 + kSide) * 128 - 40;
        return onRoad ? kRoadStraight : 0;
    };
    d.textures = {TerrainTexture(70, 130, 50, 1), TerrainTexture(120, 110, 100, 2), TerrainTexture(150, 140, 90, 3)};
    // These bounds match the height formula: the river bed goes down to -200, and the hills reach
    // at most 1200 + 900 + 400 = 2500.
    d.lowHeight = -200.0f;
    d.highHeight = 2500.0f;
    return d;
}

// Needs d.height, and appends to the objects that are already there, so it can follow other
// placement code.
void AddDemoFoliage(TerrainDescription& d) {
    d.objects.resize(kTerrainBlocksPerSide * kTerrainBlocksPerSide);
    const float riverCell = kDemoRiverZ / 1024.0f;
    auto block = [](float gx, float gz) {
        // Truncates to whole cells before dividing by the block size: the clearing's centre
        // (1064.5, 1461.5) is in column 8, row 11, block 11 * 16 + 8 = 184.
        return static_cast<int>(gz) / kTerrainBlockCells * kTerrainBlocksPerSide +
               static_cast<int>(gx) / kTerrainBlockCells;
    };
    // Ground level at a point between vertices: the mean of its cell's corners.
    auto ground = [&d](float gx, float gz) {
        const int x = static_cast<int>(gx), z = static_cast<int>(gz);
        return (d.height(x, z) + d.height(x + 1, z) + d.height(x, z + 1) + d.height(x + 1, z + 1)) / 4.0f;
    };
    // A meadow round the clearing on a lattice of half cells, about a third of it grown:
    // grass, some flowers, reeds along the river's banks. Sprites on level ground at height 0
    // are written at y = 0, so the game sets them down on the floor itself.
    for (int i = 0; i < 2 * 2 * kDemoMeadowRadius; ++i)
        for (int k = 0; k < 2 * 2 * kDemoMeadowRadius; ++k) {
            const float gx = kDemoClearing[0] - kDemoMeadowRadius + 0.5f * static_cast<float>(i);
            const float gz = kDemoClearing[1] - kDemoMeadowRadius + 0.5f * static_cast<float>(k);
            const float ex = gx - kDemoClearing[0], ez = gz - kDemoClearing[1];
            const float r = std::sqrt(ex * ex + ez * ez);
            // The hash depends only on the lattice indices, so the same meadow grows each time.
            // Separate bits of it decide growth, kind and size.
            uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(k) * 40503u;
            h = (h ^ (h >> 15)) * 0x2c1b3c6du;
            h ^= h >> 12;
            if (r < 3.0f || r > kDemoMeadowRadius || h % 100 >= 35) continue;
            const float toRiver = std::fabs(gz - riverCell);
            if (toRiver < 6.0f) continue;
            TerrainObjectRecord s;
            s.flags = 2;
            s.kind = toRiver < 9.0f ? kSpriteReeds : ((h >> 8) % 5 == 0 ? kSpriteFlowers : kSpriteGrass);
            s.scale = 560.0f + static_cast<float>((h >> 12) % 160);
            // Half the drawn height: pictures of reeds are twice as tall as wide.
            const float aspect = s.kind == kSpriteReeds ? 2.0f : 1.0f;
            const float half = aspect * s.scale * objdefs::kSpriteKindRows[s.kind].size * 0.5f;
            const float y = ground(gx, gz);
            s.pos[0] = gx * 1024.0f;
            // The position is the sprite's middle, so half its height is added to stand it on the
            // ground. The comparison with exactly 0 works because the clearing factor makes all
            // four corners exactly 0 near the centre.
            s.pos[1] = y == 0.0f ? 0.0f : y + half;
            s.pos[2] = gz * 1024.0f;
            d.objects[static_cast<size_t>(block(gx, gz))].push_back(s);
        }
    // Trees round the meadow, one straight ahead of a hero looking along +x or +z.
    for (int t = 0; t < 8; ++t) {
        // Steps of an eighth of a turn in radians: t = 0 lies along +x and t = 2 along +z.
        const float a = static_cast<float>(t) * 0.785398f;
        const float gx = kDemoClearing[0] + 14.0f * std::cos(a), gz = kDemoClearing[1] + 14.0f * std::sin(a);
        if (std::fabs(gz - riverCell) < 14.0f) continue;
        TerrainObjectRecord tree;
        tree.kind = kDemoTreeProp;
        tree.flags = 1;
        tree.pos[0] = gx * 1024.0f;
        // The ring has a radius of 14 cells, beyond the level part of 6, so the trees need the
        // real ground height.
        tree.pos[1] = ground(gx, gz);
        tree.pos[2] = gz * 1024.0f;
        tree.angles[1] = 128 * t;
        tree.scale = 1.0f + 0.1f * static_cast<float>(t % 3);
        d.objects[static_cast<size_t>(block(gx, gz))].push_back(tree);
    }
}

// Fills in what DemoTerrain leaves empty: block trees, then foliage, then the starting list. It
// reads d.blocks and d.height, so both must be set before the call.
void AddDemoTerrainObjects(TerrainDescription& d) {
    const float riverCell = kDemoRiverZ / 1024.0f;
    // Trees on every written block; the chests and the barrel in the clearing by the entry.
    d.objects.resize(kTerrainBlocksPerSide * kTerrainBlocksPerSide);
    for (int block : d.blocks) {
        const int bx = block % kTerrainBlocksPerSide, bz = block / kTerrainBlocksPerSide;
        for (int t = 0; t < 3; ++t) {
            // The three trees of a block stand on whole vertices along a diagonal, so d.height can
            // be used directly without averaging. In block 167 (column 7, row 10) the first is at
            // x = 916, z = 1310.
            const int gx = bx * 128 + 20 + 40 * t, gz = bz * 128 + 30 + 25 * t;
            if (std::fabs(static_cast<float>(gz) - riverCell) < 14.0f) continue;
            TerrainObjectRecord tree;
            tree.kind = kDemoTreeProp;
            tree.flags = 1;
            tree.pos[0] = gx * 1024.0f;
            tree.pos[1] = d.height(gx, gz);
            tree.pos[2] = gz * 1024.0f;
            tree.angles[1] = 100 * t;
            tree.scale = 1.0f + 0.25f * t;
            d.objects[block].push_back(tree);
        }
    }
    AddDemoFoliage(d);
    const float ex = kDemoClearing[0] * 1024.0f, ez = kDemoClearing[1] * 1024.0f;
    // Fills only what differs between entries: kind stays at its default 1, a prop, and the height
    // stays 0, the level of the clearing's floor.
    auto listed = [](int rec, int id, float x, float z, float heading) {
        TerrainListRecord r;
        r.rec = rec;
        r.id = id;
        r.pos[0] = x;
        r.pos[2] = z;
        r.angles[1] = heading;
        return r;
    };
    // Behind the party as a new game starts (it looks along +z).
    d.list = {
        listed(kDemoChestProp, kDemoChestTag, ex + 2500.0f, ez - 5000.0f, 0.0f),
        listed(kDemoChestProp, kDemoTrappedChestTag, ex - 2500.0f, ez - 5000.0f, 0.0f),
        listed(kDemoBarrelProp, kDemoBarrelTag, ex + 4000.0f, ez - 7000.0f, 0.0f),
        listed(kDemoChestProp, kDemoLockedChestTag, ex + kDemoLockedChestAt[0], ez + kDemoLockedChestAt[1], 0.0f),
        listed(kDemoGateRecord, kDemoGateTag, ex + kDemoGateArchAt[0], ez + kDemoGateArchAt[1], kDemoGateArchAt[2])};
    // Creatures reuse the prop helper with tag 0, which means no tag, and then change the kind to
    // 3. They are appended, so these calls must come after the assignment to d.list, which
    // replaces the whole list.
    auto creature = [&](int number, const float* at, float heading) {
        TerrainListRecord r = listed(number, 0, ex + at[0], ez + at[1], heading);
        r.kind = 3;
        d.list.push_back(r);
    };
    creature(kDemoWarden, kDemoWardenAt, 0.0f);
    creature(kDemoBrute, kDemoBruteAt[0], 128.0f);
    creature(kDemoBrute, kDemoBruteAt[1], 96.0f);
    creature(kDemoStag, kDemoStagAt, 300.0f);
    creature(kDemoShaman, kDemoShamanAt, 512.0f);
    creature(kDemoCutpurse, kDemoCutpurseAt, 512.0f);
    creature(kDemoKobold, kDemoKoboldAt, 512.0f);
    creature(kDemoSteed, kDemoSteedAt, 200.0f);
    creature(kDemoMerchant, kDemoMerchantAt, 768.0f);  // facing the entry
    creature(kDemoTrainer, kDemoTrainerAt, 256.0f);
}

namespace {
bool WriteDemoTerrain(const std::string& root, std::string* error) {
    TerrainDescription demo = DemoTerrain();
    AddDemoTerrainObjects(demo);
    if (!WriteTerrainFiles(root, 0, demo, error)) return false;
    // The other terrain spokes: flat ground of one texture until they get their own.
    TerrainDescription flat;
    // Without block numbers this height function is not called; the flat ground comes from the
    // zero bytes of the unwritten blocks. Only the heads and the one texture carry data.
    flat.height = [](int, int) { return 0.0f; };
    flat.textures = {TerrainTexture(90, 120, 60, 4)};
    for (int spoke = 1; spoke <= 3; ++spoke)
        if (!WriteTerrainFiles(root, spoke, flat, error)) return false;
    return true;
}
}  // namespace

}  // namespace kit

// WriteDemoTerrain is in an unnamed namespace inside kit; the qualified name still finds it, but
// only within this source file.
VX_DEMO_STEP(terrain_spokes, 20, kit::WriteDemoTerrain);
