// The terrain map: its files, the window of 4 x 4 blocks that follows the viewer, the
// quad-tree nodes of every block with their triangle planes, and the node grid.
#include "world/terrain_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "creatures/spawning.h"
#include "net/net_state.h"
#include "net/terrain_block_messages.h"
#include "objects/gobj.h"
#include "objects/object_create.h"
#include "objects/object_grid.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "shell/view_projection.h"
#include "world/bsp.h"
#include "world/sky.h"
#include "world/sprite_groups.h"
#include "world/terr_objects.h"
#include "world/terrain_local.h"

// Streams the terrain in blocks: each slot of gTerrSlots owns the buffers for one block, and a
// move of the window reuses those buffers instead of reallocating them. TERRQUAD_INITTERRAIN opens
// the files and forces a first TerrQuad_UpdateWindow, which picks an origin and hands it to
// TerrQuad_CheckMapBlocking; that shifts the origin and the view, fills gTerrWindow and calls
// ReloadWindow. ReloadWindow compares gTerrWindow with gTerrPrevWindow, swaps the slots of blocks
// that stay and reads the rest. The node grid points into the slots, so it has to be rebuilt after
// every swap or load.
TerrMap* g_TerrMap = nullptr;
int32_t gTerrWindowX = 0, gTerrWindowZ = 0;
float gTerrOrigin[3] = {0, 0, 0};
int32_t gTerrWindow[kTerrWindowBlocks][kTerrWindowBlocks];
// The block each slot really holds. ReloadWindow swaps its entries together with the slots, so it
// stays true even halfway through a move.
int32_t gTerrPrevWindow[kTerrWindowBlocks][kTerrWindowBlocks];
TerrSlot gTerrSlots[kTerrWindowBlocks][kTerrWindowBlocks];
int32_t gTerrFrameStamp = 0;
int32_t gTerrForceWindow = 0;
int32_t gTerrFirstWindow = 0;
int32_t gTerrWindowMoved = 0;
float gTerrLowHeight = 0, gTerrHighHeight = 0;
int32_t gTerrBlocksLoaded = 0;

TerrFiles gTerrFiles;

namespace {

constexpr int kMasterLevelsMade = 2;  // 256-cell nodes and the 512-cell root
constexpr int kNodeLevels = 7;        // block node sizes 2 .. 128

int32_t s_nodeIndex[kTerrBlockVerts * kTerrBlockVerts];  // [x * 129 + z], -1 where no node is centred
TerrQuadNode** s_nodeGrid = nullptr;                     // [X * 513 + Z]
TerrQuadNode* s_masters = nullptr;                       // 4 + 1 master nodes
int s_masterLevels = 0;
// The scratch buffers are shared by all slots and overwritten by each block read, so a block must
// be decoded before the next one is read.
uint8_t* s_quadBuffer = nullptr;  // one block's node records
uint8_t* s_gridBuffer = nullptr;  // one block's vertex records
uint8_t* s_objBuffer = nullptr;   // one block's object records
CardView s_terrView;

// `format` must hold exactly one %s. Callers rely on this not returning: they go on without an
// error path of their own.
[[noreturn]] void FatalPath(const char* format, const char* path) {
    char message[512];
    std::snprintf(message, sizeof message, format, path);
    FatalError(message);
}

// Leaves the file position at the end, which does no harm because ReadAt seeks before every read.
long FileLength(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    return std::ftell(f);
}

// Reads `count` bytes at `offset`; false when they do not lie wholly inside the file.
bool ReadAt(const TerrFile& file, int64_t offset, void* out, size_t count) {
    // The end is summed in 64 bits, so a large offset cannot wrap and pass the test. A closed file
    // has a null `f` and fails here too.
    if (!file.f || offset < 0 || offset + static_cast<int64_t>(count) > file.length) return false;
    if (std::fseek(file.f, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, count, file.f) == count;
}

bool OpenFile(TerrFile& file, const char* path) {
    // The path is kept because read errors in later block loads name the file from it.
    std::snprintf(file.path, sizeof file.path, "%s", path);
    file.f = std::fopen(path, "rb");
    if (!file.f) return false;
    file.length = FileLength(file.f);
    return file.length >= 0;
}

void CloseFile(TerrFile& file) {
    // Clearing `f` makes a second close do nothing and makes ReadAt refuse the file.
    if (file.f) std::fclose(file.f);
    file.f = nullptr;
    file.length = 0;
}

void SpokePath(char* out, int size, const char* name) { Spoke_FilePath(gSpokeNumber, out, size, name); }

// ------------------------------------------------------------------ file heads

// Opens a terrain file and reads its head of `count` bytes; fatal with `fatal` on failure.
ByteReader OpenHead(TerrFile& file, const char* path, std::vector<uint8_t>& head, const char* fatal) {
    // The caller sizes `head` beforehand; its size is the number of bytes read.
    if (!OpenFile(file, path) || !ReadAt(file, 0, head.data(), head.size())) FatalPath(fatal, path);
    return ByteReader(head);
}

void TerrQuad_ReadGridHead(const char* path) {
    constexpr const char* kFatal = "TerrQuad_ReadGridHead:: Open Error On %s";
    std::vector<uint8_t> head(kTerrGridHeadBytes);
    ByteReader r = OpenHead(gTerrFiles.grid, path, head, kFatal);
    // Head layout: the offset of the vertex data (4 bytes), 12 bytes passed over, then the two
    // height bounds, 24 bytes in all.
    gTerrFiles.gridOffset = r.i32();
    r.skip(12);
    gTerrLowHeight = r.f32();
    gTerrHighHeight = r.f32();
    if (gTerrFiles.gridOffset < kTerrGridHeadBytes) FatalPath(kFatal, path);
}

void TerrQuad_ReadQuadHead(const char* path) {
    constexpr const char* kFatal = "TerrQuad_ReadQuadHead:: Open Error On %s";
    std::vector<uint8_t> head(kTerrQuadHeadBytes);
    ByteReader r = OpenHead(gTerrFiles.quad, path, head, kFatal);
    gTerrFiles.quadOffset = r.i32();
    r.skip(12);
    // The node records of a block must match the in-memory tree exactly.
    if (r.i32() != kTerrBlockNodes || gTerrFiles.quadOffset < kTerrQuadHeadBytes) FatalPath(kFatal, path);
}

void TerrQuad_OpenTerrQuadTreeFile(const char* path) {
    std::vector<uint8_t> head(kTerrObjHeadBytes);
    ByteReader r = OpenHead(gTerrFiles.obj, path, head, "TerrQuad_OpenTerrQuadTreeFile:: Open Error On %s");
    // The head is two tables of 256 int32 values, first the offsets and then the counts: 2 x 256 x
    // 4 = 2,048 bytes.
    for (int b = 0; b < kTerrBlocks; ++b) gTerrFiles.objOffset[b] = r.i32();
    int32_t most = 0;
    for (int b = 0; b < kTerrBlocks; ++b) {
        const int32_t count = r.i32();
        const int64_t end = static_cast<int64_t>(gTerrFiles.objOffset[b]) + int64_t{count} * kTerrObjRecordBytes;
        // Each block's range is checked once here. A block without objects may carry any offset,
        // since LoadBlockObjects returns before using it.
        if (count < 0 || (count > 0 && (gTerrFiles.objOffset[b] < kTerrObjHeadBytes || end > gTerrFiles.obj.length)))
            FatalPath("TerrQuad_OpenTerrQuadTreeFile:: Open Error On %s", path);
        gTerrFiles.objCount[b] = count;
        most = std::max(most, count);
    }
    gTerrFiles.objMost = most;
    if (most > 0) {
        // The buffer and every slot's list are sized for the fullest block, because any block can
        // land in any slot. When no block has objects they stay null and nothing reads them.
        s_objBuffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(most), kTerrObjRecordBytes));
        for (auto& column : gTerrSlots)
            for (TerrSlot& s : column)
                s.objects = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(most), sizeof(uint16_t)));
    }
}

// ------------------------------------------------------------------ nodes

void BuildNodeIndexTable() {
    // Numbers the nodes from the smallest size up, and within a size by z and then x. This must be
    // the order of the records in the quad file, as record i is stored in nodes[i]. Size 2 takes
    // 0..4095, size 4 starts at 4096, and the single 128-cell node is 5460.
    std::fill(std::begin(s_nodeIndex), std::end(s_nodeIndex), -1);
    int number = 0;
    for (int size = 2; size <= kTerrBlockCells; size *= 2) {
        const int per = kTerrBlockCells / size;
        for (int kz = 0; kz < per; ++kz)
            for (int kx = 0; kx < per; ++kx)
                s_nodeIndex[(kx * size + size / 2) * kTerrBlockVerts + kz * size + size / 2] = number++;
    }
}

// Vertices lie in rows along x, one row per z, the way the grid file stores them; s_nodeIndex and
// the node grid put x first.
const TerrainVertex& BlockVertex(const TerrainVertex* v, int x, int z) { return v[z * kTerrBlockVerts + x]; }

// Takes the cross product of two edges from the first corner. On flat ground at height 50 this
// gives the normal (0, 1, 0) and d = 50.
void PlaneOf(const TerrainVertex* v, const int p[3][2], TerrPlane* out) {
    float pts[3][3];
    for (int i = 0; i < 3; ++i) {
        pts[i][0] = static_cast<float>(p[i][0] * kTerrCellUnits);
        pts[i][1] = BlockVertex(v, p[i][0], p[i][1]).height;
        pts[i][2] = static_cast<float>(p[i][1] * kTerrCellUnits);
    }
    const float a[3] = {pts[1][0] - pts[0][0], pts[1][1] - pts[0][1], pts[1][2] - pts[0][2]};
    const float b[3] = {pts[2][0] - pts[0][0], pts[2][1] - pts[0][1], pts[2][2] - pts[0][2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // Turning the normal upwards here means the corner order in the triangle table does not
    // matter.
    if (n[1] < 0) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The length cannot be zero: n[1] depends only on the horizontal positions, and the three
    // corners never lie on one line seen from above.
    for (float& c : n) c /= len;
    std::memcpy(out->n, n, sizeof n);
    out->d = n[0] * pts[0][0] + n[1] * pts[0][1] + n[2] * pts[0][2];
}

// The eight fan triangles of the node of half size h centred at block vertex (cx, cz).
void ComputeNodePlanes(const TerrainVertex* v, int cx, int cz, int h, TerrQuadNode* node) {
    // The order of the triangles is a contract with TerrQuad_CellTriangle, whose result 0..7 names
    // the same triangle. Changing one without the other picks the wrong plane.
    const int lx = cx - h, hx = cx + h, lz = cz - h, hz = cz + h;
    const int tris[8][3][2] = {
        {{cx, cz}, {lx, lz}, {lx, cz}}, {{cx, cz}, {lx, lz}, {cx, lz}},  // low x, low z
        {{cx, cz}, {cx, lz}, {hx, lz}}, {{cx, cz}, {hx, lz}, {hx, cz}},  // high x, low z
        {{cx, cz}, {hx, hz}, {cx, hz}}, {{cx, cz}, {hx, cz}, {hx, hz}},  // high x, high z
        {{cx, cz}, {lx, cz}, {lx, hz}}, {{cx, cz}, {lx, hz}, {cx, hz}},  // low x, high z
    };
    for (int l = 0; l < 8; ++l) PlaneOf(v, tris[l], &node->planes[l]);
}

}  // namespace

void TerrQuad_ReadGridBlock(int block, TerrainVertex* verts) {
    // The blocks lie one after another without gaps, so block 2 starts 332,820 bytes after
    // gridOffset.
    const int64_t at = gTerrFiles.gridOffset + int64_t{block} * kTerrGridBlockBytes;
    if (!ReadAt(gTerrFiles.grid, at, s_gridBuffer, kTerrGridBlockBytes))
        FatalPath("TerrQuad_ReadGridBlock:: Read Error On %s", gTerrFiles.grid.path);
    ByteReader g(s_gridBuffer, kTerrGridBlockBytes);
    for (int i = 0; i < kTerrBlockVertexCount; ++i) {
        TerrainVertex& t = verts[i];
        // The file packs a vertex into 10 bytes while TerrainVertex is padded in memory, so the
        // fields are decoded one by one and not read straight into the struct.
        t.height = g.f32();
        t.water = g.f32();
        t.light = g.u8();
        g.u8();  // dynamic light: 0 at load
        t.dynLight = 0;
        // A height that is not finite would spread through PlaneOf into the planes of every node
        // that touches the vertex.
        if (!std::isfinite(t.height) || !std::isfinite(t.water))
            FatalPath("TerrQuad_ReadGridBlock:: Read Error On %s", gTerrFiles.grid.path);
    }
}

// `buffer` must have room for 5,461 records of 20 bytes, 109,220 bytes. Block 3 starts at three
// times that after quadOffset.
void TerrQuad_ReadQuadBlock(int block, uint8_t* buffer) {
    const int64_t at = gTerrFiles.quadOffset + int64_t{block} * kTerrBlockNodes * kTerrQuadRecordBytes;
    if (!ReadAt(gTerrFiles.quad, at, buffer, size_t{kTerrBlockNodes} * kTerrQuadRecordBytes))
        FatalPath("TerrQuad_ReadQuadBlock:: Read Error On %s", gTerrFiles.quad.path);
}

namespace {

void TerrQuad_LoadBlock(int block, int ox, int oz) {
    TerrSlot& slot = gTerrSlots[ox][oz];
    // The vertices have to be read first, since the planes at the end of this method are computed
    // from them.
    TerrQuad_ReadGridBlock(block, slot.verts);
    TerrQuad_ReadQuadBlock(block, s_quadBuffer);
    ByteReader q(s_quadBuffer, size_t{kTerrBlockNodes} * kTerrQuadRecordBytes);
    for (int i = 0; i < kTerrBlockNodes; ++i) {
        TerrQuadNode& n = slot.nodes[i];
        n.lodError = q.f32();
        n.maxHeight = q.f32();
        q.skip(4);
        n.texWord = q.u32();
        n.flags = q.u16();
        q.skip(2);
        // The slot may have held another block before, so the per-frame state is cleared. The
        // parent fields are left to TerrQuad_BuildGrid, as they depend on where the block sits in
        // the window.
        n.frameStamp = 0;
        n.visibility = 0;
        n.weight = 0;
        TerrQuad_CheckQuadTextureId(n.texWord);
    }
    // The file holds no planes, so they are made here for all seven node sizes.
    for (int size = 2; size <= kTerrBlockCells; size *= 2)
        for (int cz = size / 2; cz < kTerrBlockCells; cz += size)
            for (int cx = size / 2; cx < kTerrBlockCells; cx += size)
                ComputeNodePlanes(slot.verts, cx, cz, size / 2, &slot.nodes[s_nodeIndex[cx * kTerrBlockVerts + cz]]);
    ++gTerrBlocksLoaded;
}

void CreateMasterGroups() {
    // Made once and kept until TerrQuad_CloseFiles, although TerrQuad_BuildGrid calls this on
    // every window move.
    if (s_masters) return;
    s_masters = static_cast<TerrQuadNode*>(std::calloc(5, sizeof(TerrQuadNode)));
    for (int level = 0; level < kMasterLevelsMade; ++level) {
        if (s_masterLevels >= QUAD_MASTERGROUPS_NUMOF) FatalError("QUAD_MASTERGROUPS_NUMOF EXCEEDED!");
        ++s_masterLevels;
    }
    // Four nodes of 256 cells, then the root of 512: half their size in world units.
    for (int i = 0; i < 5; ++i) {
        TerrQuadNode& m = s_masters[i];
        m.lodError = m.maxHeight = i < 4 ? 131072.0f : 262144.0f;
        m.weight = 255;
        // (256, 256) is where EnterMasters puts the root, so the root is its own parent and a walk
        // up the tree has to stop there.
        m.parentX = m.parentZ = 256;
    }
}

void EnterMasters() {
    const int centres[4][2] = {{128, 128}, {384, 128}, {128, 384}, {384, 384}};
    // Multiples of 128 are never centres of block nodes, whose local centre runs from 1 to 127, so
    // these entries overwrite nothing.
    for (int i = 0; i < 4; ++i) s_nodeGrid[centres[i][0] * kTerrGridSide + centres[i][1]] = &s_masters[i];
    s_nodeGrid[256 * kTerrGridSide + 256] = &s_masters[4];
}

void ReleaseBlockObjects(int ox, int oz) {
    TerrSlot& slot = gTerrSlots[ox][oz];
    for (int i = 0; i < slot.objectCount; ++i) {
        // Bit 15 tells the two kinds of index apart: 0x8005 is sprite group 5, while 0x0005 is
        // terrain object 5.
        const uint16_t entry = slot.objects[i];
        if (entry & 0x8000)
            DestroySpriteGroupObj(entry & 0x7FFF);
        else
            DestroyTerrObject(entry);
    }
    // With the count at zero a second release does nothing. The list itself stays with the slot
    // for its next block.
    slot.objectCount = 0;
}

// Tree kinds whose radius follows their scale.
bool ScaledRadiusKind(int kind) {
    static constexpr int kKinds[] = {16, 18, 21, 22, 23, 60, 65, 66, 67, 68, 70, 73, 74};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

// A tree of the terrain file; its object index, or -1.
int PlaceTree(int kind, float* pos, const float* angles, float scale) {
    // Inside this world rectangle, cells 817..825 in x and 1512..1523 in z, the scale from the
    // file is replaced by one half.
    if (pos[0] >= 836608.0f && pos[0] <= 844800.0f && pos[2] >= 1548288.0f && pos[2] <= 1559552.0f) scale = 0.5f;
    const int index = CreateTreeObject(kind, pos, angles);
    if (index < 0 || index >= MAX_WORLDOBJECTS || !gTerrObj[index]) return -1;
    GOBJ* o = gTerrObj[index];
    // The radius can only grow, which needs a scale above about 1.11. A radius of 100 becomes 180
    // at scale 2, but stays 100 at scale 1 because 90 is smaller.
    if (ScaledRadiusKind(kind) && o->radius * scale * 0.9f > o->radius) o->radius = o->radius * scale * 0.9f;
    if (o->model) o->model->scale *= scale;
    PlaceObjectModel(o);
    OLIST_NoteBounds(o);
    // Set after OLIST_NoteBounds so that this value stands for these two kinds, whatever that call
    // leaves in the field.
    if (kind == 11 || kind == 17) o->boundRadius = 2.0f * std::max(o->radius, o->halfHeight);
    o->kindCode |= 0x20;
    return index;
}

void LoadBlockObjects(int block, int ox, int oz) {
    TerrSlot& slot = gTerrSlots[ox][oz];
    slot.objectCount = 0;
    const int32_t count = gTerrFiles.objCount[block];
    // Has to come before the read, because s_objBuffer is null when the whole world has no
    // objects.
    if (count == 0) return;
    if (!ReadAt(gTerrFiles.obj, gTerrFiles.objOffset[block], s_objBuffer, size_t(count) * kTerrObjRecordBytes))
        FatalPath("TerrQuad_OpenTerrQuadTreeFile:: Open Error On %s", gTerrFiles.obj.path);
    ByteReader r(s_objBuffer, size_t(count) * kTerrObjRecordBytes);
    for (int i = 0; i < count; ++i) {
        // A record is kind and flags (2 bytes each), three float coordinates, three angles stored
        // as integers, and the scale: 32 bytes.
        const int16_t kind = r.i16();
        const uint16_t flags = r.u16();
        float pos[3], angles[3];
        for (float& v : pos) v = r.f32();
        for (float& v : angles) v = static_cast<float>(r.i32());
        const float scale = r.f32();
        int entry = -1;
        // Bit 0 wins when both bits are set. A record with neither bit keeps entry -1 and places
        // nothing.
        if (flags & 1) {
            entry = PlaceTree(kind, pos, angles, scale);
        } else if (flags & 2) {
            const int group = CreateSpriteGroupObj(kind, pos, scale, 255);
            if (group >= 0) entry = group | 0x8000;
        }
        // Objects that could not be created are left out, so the list has no gaps and may be
        // shorter than the file's count.
        if (entry >= 0 && slot.objectCount < gTerrFiles.objMost) slot.objects[slot.objectCount++] = static_cast<uint16_t>(entry);
    }
}

void ReloadWindow() {
    bool load[kTerrWindowBlocks][kTerrWindowBlocks] = {};
    auto inNew = [](int b) {
        for (auto& column : gTerrWindow)
            for (int v : column)
                if (v == b) return true;
        return false;
    };
    // The objects of departing blocks go first, while their slots still list them;
    // LoadBlockObjects resets the count, after which the old indexes would be lost. Entries of -1
    // are empty slots.
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z)
            if (gTerrPrevWindow[x][z] >= 0 && !inNew(gTerrPrevWindow[x][z])) ReleaseBlockObjects(x, z);
    gTerrReleaseCount = 0;
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z)
            if (gTerrPrevWindow[x][z] >= 0 && !inNew(gTerrPrevWindow[x][z]))
                TerrQuad_WriteTerrObjFileInfo(gTerrPrevWindow[x][z]);
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z) {
            const int b = gTerrWindow[x][z];
            if (gTerrPrevWindow[x][z] == b) continue;
            bool found = false;
            for (int x2 = 0; x2 < kTerrWindowBlocks && !found; ++x2)
                for (int z2 = 0; z2 < kTerrWindowBlocks && !found; ++z2)
                    if (gTerrPrevWindow[x2][z2] == b) {
                        // Only pointers and the count change places, no vertex or node data. When
                        // the window moves one block up in x, slot column 0 takes column 1, and so
                        // on, until the departed column ends in slot 3 and is overwritten there.
                        std::swap(gTerrSlots[x][z], gTerrSlots[x2][z2]);
                        std::swap(gTerrPrevWindow[x][z], gTerrPrevWindow[x2][z2]);
                        found = true;
                    }
            // Reading is put off until all swaps are done. When the window moves one block down in
            // x, column 0 needs a new block but still holds the one column 1 is about to take;
            // reading at once would destroy it.
            if (!found) load[x][z] = true;
        }
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z)
            if (load[x][z]) TerrQuad_LoadBlock(gTerrWindow[x][z], x, z);
    std::memcpy(gTerrPrevWindow, gTerrWindow, sizeof gTerrWindow);
    // Kept blocks need this as well: their slots have moved, and their parent centres are in
    // window coordinates. Objects are placed only after every block is in memory and the grid is
    // complete.
    TerrQuad_BuildGrid();
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z)
            if (load[x][z]) LoadBlockObjects(gTerrWindow[x][z], x, z);
    gTerrBlockNewObjectCount = 0;
    gTerrBlockNewMonsterCount = 0;
    // List objects and monsters are brought in only for blocks just read; those of kept blocks are
    // not loaded again.
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z)
            if (load[x][z]) LoadTerrListObjectsBlock(gTerrWindow[x][z]);
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z)
            if (load[x][z]) Preload_Terrain_Block_Monsters(gTerrWindow[x][z]);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// ------------------------------------------------------------------ public

int TerrQuad_NodeCount(int blockCells) {
    int count = 0;
    for (int b = blockCells; b >= 2; b /= 2) count += (blockCells / b) * (blockCells / b);
    return count;
}

int TerrQuad_NodeIndex(int x, int z) {
    if (x < 0 || z < 0 || x >= kTerrBlockVerts || z >= kTerrBlockVerts) return -1;
    // The result is also -1 for a vertex inside the block where no node is centred, such as (0,
    // 0). Vertex (64, 64) gives 5460, the block's largest node.
    return s_nodeIndex[x * kTerrBlockVerts + z];
}

TerrQuadNode* TerrQuad_GridNode(int X, int Z) {
    if (!s_nodeGrid || X < 0 || Z < 0 || X >= kTerrGridSide || Z >= kTerrGridSide) return nullptr;
    return s_nodeGrid[X * kTerrGridSide + Z];
}

TerrainVertex* TerrQuad_WindowVertex(int X, int Z) {
    int sx = X / kTerrBlockCells, sz = Z / kTerrBlockCells, lx = X % kTerrBlockCells, lz = Z % kTerrBlockCells;
    // The far edge of the window belongs to no fifth slot, so X = 512 becomes vertex 128 of slot
    // 3. An inner border goes to the next block: X = 128 is vertex 0 of slot 1.
    if (sx == kTerrWindowBlocks) sx = kTerrWindowBlocks - 1, lx = kTerrBlockCells;
    if (sz == kTerrWindowBlocks) sz = kTerrWindowBlocks - 1, lz = kTerrBlockCells;
    TerrainVertex* v = gTerrSlots[sx][sz].verts;
    return v ? &v[lz * kTerrBlockVerts + lx] : nullptr;
}

int TerrQuad_CellTriangle(int cx, int cz, float fx, float fz) {
    // The centres of 2-cell nodes lie at odd vertices, so an even cell is on the low side of its
    // centre and an odd one on the high side. For cell (5, 2) at (700, 400), 700 exceeds 1024 -
    // 400 = 624, which gives triangle 3. A point exactly on the diagonal takes the lower number.
    const bool oddX = cx & 1, oddZ = cz & 1;
    if (!oddX && !oddZ) return fx > fz ? 1 : 0;
    if (oddX && !oddZ) return fx > 1024.0f - fz ? 3 : 2;
    if (oddX && oddZ) return fx > fz ? 5 : 4;
    return fx > 1024.0f - fz ? 7 : 6;
}

CardView* TerrQuad_View() { return &s_terrView; }

void TerrQuad_BuildGrid() {
    if (!s_nodeGrid) return;
    // Wipes the master entries too, which is why they are entered again at the end.
    std::fill(s_nodeGrid, s_nodeGrid + kTerrGridSide * kTerrGridSide, nullptr);
    for (int ox = 0; ox < kTerrWindowBlocks; ++ox)
        for (int oz = 0; oz < kTerrWindowBlocks; ++oz) {
            TerrQuadNode* nodes = gTerrSlots[ox][oz].nodes;
            if (!nodes) continue;
            for (int size = 2; size <= kTerrBlockCells; size *= 2)
                for (int cz = size / 2; cz < kTerrBlockCells; cz += size)
                    for (int cx = size / 2; cx < kTerrBlockCells; cx += size) {
                        TerrQuadNode* n = &nodes[s_nodeIndex[cx * kTerrBlockVerts + cz]];
                        const int X = ox * kTerrBlockCells + cx, Z = oz * kTerrBlockCells + cz;
                        s_nodeGrid[X * kTerrGridSide + Z] = n;
                        // Rounds down to the enclosing node of twice the size and adds half of
                        // that. A size-2 node at X = 133 gets 133 / 4 * 4 + 2 = 134; a size-128
                        // node at X = 192 gets 128, the centre of a master node.
                        n->parentX = static_cast<uint16_t>(X / (2 * size) * (2 * size) + size);
                        n->parentZ = static_cast<uint16_t>(Z / (2 * size) * (2 * size) + size);
                    }
        }
    CreateMasterGroups();
    EnterMasters();
}

void TerrQuad_ResetWindow() {
    gTerrFirstWindow = 1;
    // With every entry at -1 no block counts as present, so the next ReloadWindow reads all
    // sixteen.
    for (auto& column : gTerrPrevWindow)
        for (int32_t& b : column) b = -1;
}

void TerrQuad_OpenFiles() {
    // Starts above 0, so the stamp of a freshly loaded node does not equal the current one.
    gTerrFrameStamp = 10;
    gTerrBlocksLoaded = 0;
    gQuadTexLoads = 0;
    if (!s_nodeGrid)
        s_nodeGrid = static_cast<TerrQuadNode**>(std::calloc(kTerrGridSide * kTerrGridSide, sizeof(void*)));
    for (auto& column : gTerrWindow)
        for (int32_t& b : column) b = -1;
    TerrQuad_ResetWindow();
    s_quadBuffer = static_cast<uint8_t*>(std::calloc(kTerrBlockNodes, kTerrQuadRecordBytes));
    s_gridBuffer = static_cast<uint8_t*>(std::calloc(kTerrBlockVertexCount, kTerrVertexBytes));
    for (auto& column : gTerrSlots)
        for (TerrSlot& s : column) {
            // Clears the object list pointer as well, so this must run before
            // TerrQuad_OpenTerrQuadTreeFile allocates the lists.
            s = TerrSlot{};
            s.nodes = static_cast<TerrQuadNode*>(std::calloc(kTerrBlockNodes, sizeof(TerrQuadNode)));
            s.verts = static_cast<TerrainVertex*>(std::calloc(kTerrBlockVertexCount, sizeof(TerrainVertex)));
            if (!s.nodes || !s.verts) FatalError("TERRQUAD_INITTERRAIN g_TerrMap ALLOC FAILURE");
        }
    // TerrQuad_BuildGrid looks nodes up in this table, so it has to be filled first.
    BuildNodeIndexTable();
    TerrQuad_BuildGrid();
    char path[512];
    SpokePath(path, sizeof path, "TERRDATA.GRD");
    TerrQuad_ReadGridHead(path);
    SpokePath(path, sizeof path, "TERRDATA.QAD");
    TerrQuad_ReadQuadHead(path);
    SpokePath(path, sizeof path, "TERRDATA.TEX");
    TerrQuad_OpenQuadTextures(path);
    SpokePath(path, sizeof path, "TERRDATA.OBJ");
    TerrQuad_OpenTerrQuadTreeFile(path);
    TerrQuad_CreateQuadTexCache();
    TerrQuad_LoadRoadTexture();
    TerrQuad_LoadNoiseMap(kTerrNoiseMapName);
    TerrQuad_OpenTerrObjFiles();
    TerrQuad_InitDynamicLights();
}

void TerrQuad_CloseFiles() {
    TerrQuad_FreeDynamicLights();
    // Needs the slots' object lists, so it comes before they are freed below.
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z) ReleaseBlockObjects(x, z);
    TerrQuad_FreeNoiseMap();
    TerrQuad_FreeRoadTexture();
    TerrQuad_DestroyListObjects();
    TerrQuad_CloseTerrObjFiles();
    TerrQuad_FreeQuadTexCache();
    CloseFile(gTerrFiles.obj);
    std::free(s_objBuffer);
    s_objBuffer = nullptr;
    TerrQuad_CloseQuadTextures();
    CloseFile(gTerrFiles.quad);
    CloseFile(gTerrFiles.grid);
    std::free(s_nodeGrid);
    s_nodeGrid = nullptr;
    std::free(s_quadBuffer);
    std::free(s_gridBuffer);
    s_quadBuffer = s_gridBuffer = nullptr;
    for (auto& column : gTerrSlots)
        for (TerrSlot& s : column) {
            std::free(s.nodes);
            std::free(s.verts);
            std::free(s.objects);
            s = TerrSlot{};
        }
    std::free(s_masters);
    s_masters = nullptr;
    s_masterLevels = 0;
    gTerrFiles = TerrFiles{};
}

void TERRQUAD_INITTERRAIN(CardView* view, const float* position) {
    // Setting up again over an existing terrain releases the old one first, so its buffers and
    // files are not leaked.
    if (g_TerrMap) Terrain_Free();
    // A copy, so later changes to the caller's view do not reach the terrain view.
    s_terrView = *view;
    // With the origin at zero, local and world positions are equal until the first window move
    // shifts the view.
    gTerrOrigin[0] = gTerrOrigin[1] = gTerrOrigin[2] = 0;
    for (int i = 0; i < 3; ++i) s_terrView.position[i] = position[i] - gTerrOrigin[i];
    g_TerrMap = static_cast<TerrMap*>(std::calloc(1, sizeof(TerrMap)));
    if (!g_TerrMap) FatalError("TERRQUAD_INITTERRAIN g_TerrMap ALLOC FAILURE");
    *g_TerrMap = TerrMap{2048, 2048, kTerrBlockCells, kTerrBlockCells};
    gWorldGrid = Terrain_Null(g_TerrMap->width, g_TerrMap->depth);
    if (!gWorldGrid) FatalError("ZORN4: Terrain_Create Error");
    Sky_Load(&s_terrView);
    TerrQuad_OpenFiles();
    // Keeps a host from sending the two window messages during set-up.
    gTerrForceWindow = 1;
    TerrQuad_UpdateWindow(position);
    gTerrForceWindow = 0;
}

void Terrain_Free() {
    if (!g_TerrMap) return;
    TerrQuad_CloseFiles();
    Sky_Free();
    std::free(g_TerrMap);
    // Cleared last: the other entry points test this pointer to see whether there is terrain.
    g_TerrMap = nullptr;
}

void TerrQuad_UpdateWindow(const float* position) {
    if (!g_TerrMap) return;
    const int bx = static_cast<int>(position[0] / kTerrCellUnits) / kTerrBlockCells;
    const int bz = static_cast<int>(position[2] / kTerrCellUnits) / kTerrBlockCells;
    const bool first = gTerrFirstWindow != 0;
    int wx = gTerrWindowX, wz = gTerrWindowZ;
    if (first) {
        gTerrFirstWindow = 0;
        wx = Clamp(bx - 1, 0, kTerrWindowMaxOrigin);
        wz = Clamp(bz - 1, 0, kTerrWindowMaxOrigin);
    }
    // The window moves only when the viewer's block is no longer its second or third. With wx = 3,
    // blocks 4 and 5 change nothing and block 6 gives wx = 4; going back to 5 keeps 4, so pacing
    // across one border does not reload each time. At the world's edges the limits 0 and 12 win.
    if (wx > bx - 1) wx = std::max(bx - 1, 0);
    if (wx < bx - 2) wx = std::min(bx - 2, kTerrWindowMaxOrigin);
    if (wz > bz - 1) wz = std::max(bz - 1, 0);
    if (wz < bz - 2) wz = std::min(bz - 2, kTerrWindowMaxOrigin);
    const bool host = gNetState.running && gNetState.isHost;
    // The host keeps every player inside the window: two players in adjacent blocks share it.
    if (host && !first) TerrQuad_FitWindowToPlayers(bx, bz, &wx, &wz);
    // The first call goes on even when the origin is unchanged, because the slots are still empty.
    if (!first && wx == gTerrWindowX && wz == gTerrWindowZ) return;
    if (host && !first && !TerrQuad_PlayersInWindow(wx, wz)) return;  // the previous origin stays
    // One message goes out before the blocks are reloaded, the other, carrying the new origin,
    // after.
    if (host && !gTerrForceWindow) NetMsg_TMBLOCK();
    TerrQuad_CheckMapBlocking(wx, wz);
    if (host && !gTerrForceWindow) NetMsg_TERRMAPBLOCK(wx, wz);
}

void TerrQuad_CheckMapBlocking(int wx, int wz) {
    if (!g_TerrMap) return;
    // An origin outside the world would name blocks that do not exist: never loaded.
    if (wx < 0 || wz < 0 || wx > kTerrWindowMaxOrigin || wz > kTerrWindowMaxOrigin) {
        char text[128];
        std::snprintf(text, sizeof text, "TerrQuad_CheckMapBlocking()::INVALID BLOCK[%d][%d]=%d", wx, wz,
                      wz * kTerrBlocksPerSide + wx);
        ShowStatusMessage(text, 0);
        return;
    }
    gTerrWindowMoved = 1;
    // Saved before it is overwritten, since the view has to be shifted by the difference.
    const float old[3] = {gTerrOrigin[0], gTerrOrigin[1], gTerrOrigin[2]};
    gTerrWindowX = wx;
    gTerrWindowZ = wz;
    gTerrOrigin[0] = static_cast<float>(wx) * kTerrBlockUnits;
    gTerrOrigin[2] = static_cast<float>(wz) * kTerrBlockUnits;
    // Keeps the camera at the same world point: when the origin goes from block 3 to 4, its local
    // x drops by 131,072. The frustum planes are then computed again from the new position.
    for (int i = 0; i < 3; ++i) s_terrView.position[i] += old[i] - gTerrOrigin[i];
    View_ComputeFrustumPlanesWide(&s_terrView);
    Sky_UpdateView(&s_terrView);
    View_ComputeFrustumPlanesWide(&gSkyView);
    // Blocks are numbered along x first. With origin (3, 5), slot [1][2] holds block (5 + 2) * 16
    // + 3 + 1 = 116.
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z) gTerrWindow[x][z] = (wz + z) * kTerrBlocksPerSide + wx + x;
    ReloadWindow();
}

// The rectangle stays 96 cells inside the window on each side: for bx = 2, x runs from 360,448 to
// 688,128. Where the window touches the edge of the world there is nothing further to load, so the
// margin shrinks to 256 units.
void TerrQuad_GetBlockWindowBounds(int bx, int bz, int* x0, int* z0, int* x1, int* z1) {
    *x0 = bx > 0 ? bx * kTerrBlockUnits + 98304 : 256;
    *x1 = bx + 4 < kTerrBlocksPerSide ? bx * kTerrBlockUnits + 425984 : 2096896;
    *z0 = bz > 0 ? bz * kTerrBlockUnits + 98304 : 256;
    *z1 = bz + 4 < kTerrBlocksPerSide ? bz * kTerrBlockUnits + 425984 : 2096896;
}
