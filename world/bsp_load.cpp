// Loading a BSP piece: the collision half (models, planes, leafs, nodes, clip nodes,
// entities) and the render half (geometry, texture info, visibility, lighting, the
// lightmap side files, textures and static lights).
//
// Every count, offset and index of the file is checked against the file's size and the
// table it names before anything is used; a damaged file is refused like a missing one.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/files.h"
#include "render/card_bsp_services.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/game_math.h"
#include "shell/spoke_state.h"
#include "shell/str_helpers.h"
#include "world/bsp_local.h"
#include "world/texlist.h"
#include "world/world_memory.h"

namespace {

// Deepest node or clip tree accepted; the trace walks recurse once per level.
constexpr int kMaxTreeDepth = BSP_MAX_TREE_DEPTH;

// Integer division drops a partial record at the end of the lump: 50 bytes of 20-byte records
// count as 2, and the last 10 bytes are ignored.
int32_t LumpCount(const BSPLumpDir& dir, int lump, int recordBytes) { return dir.length[lump] / recordBytes; }

// A reader positioned on a lump's whole records.
ByteReader LumpReader(const uint8_t* data, const BSPLumpDir& dir, int lump) {
    // The directory must have passed BSP_ReadLumpDir, which keeps offset and length inside the
    // file; nothing is checked again here.
    return ByteReader(data + dir.offset[lump], static_cast<size_t>(dir.length[lump]));
}

template <typename T>
T* AllocRecords(int32_t count) {
    return static_cast<T*>(Z4Calloc(count, static_cast<int32_t>(sizeof(T))));
}

// The count comes from the lump's length, so the loop reads exactly the whole records. The indexes
// into this table are checked later, in CheckCollisionHalf and CheckRenderHalf, once the other
// tables are known.
void ReadPlanes(BSPMap* map, const uint8_t* data, const BSPLumpDir& dir) {
    map->numPlanes = LumpCount(dir, LUMP_PLANES, BSP_PLANE_BYTES);
    map->planes = AllocRecords<BSPPlane>(map->numPlanes);
    ByteReader r = LumpReader(data, dir, LUMP_PLANES);
    for (int i = 0; i < map->numPlanes; ++i) {
        BSPPlane& p = map->planes[i];
        for (float& n : p.normal) n = r.f32();
        p.dist = r.f32();
        p.type = r.i32();
    }
}

void ReadModels(BSPMap* map, const uint8_t* data, const BSPLumpDir& dir) {
    map->numModels = LumpCount(dir, LUMP_MODELS, BSP_MODEL_BYTES);
    map->models = AllocRecords<BSPModel>(map->numModels);
    ByteReader r = LumpReader(data, dir, LUMP_MODELS);
    for (int i = 0; i < map->numModels; ++i) {
        BSPModel& m = map->models[i];
        for (float& v : m.mins) v = r.f32();
        for (float& v : m.maxs) v = r.f32();
        for (float& v : m.origin) v = r.f32();
        for (int32_t& h : m.headNode) h = r.i32();
        m.visLeafs = r.i32();
        m.firstFace = r.i32();
        m.numFaces = r.i32();
        // This word is read only to step over it; without the call the next model would start four
        // bytes early.
        r.i32();
        // The file holds no entity index, so -1 marks the model as not yet tied to an entity.
        m.entityIndex = -1;
    }
}

void ReadLeafs(BSPMap* map, const uint8_t* data, const BSPLumpDir& dir) {
    map->numLeafs = LumpCount(dir, LUMP_LEAFS, BSP_LEAF_BYTES);
    map->leafs = AllocRecords<BSPLeaf>(map->numLeafs);
    ByteReader r = LumpReader(data, dir, LUMP_LEAFS);
    for (int i = 0; i < map->numLeafs; ++i) {
        BSPLeaf& l = map->leafs[i];
        l.contents = r.i32();
        l.visOffset = r.i32();
        for (int16_t& v : l.mins) v = r.i16();
        for (int16_t& v : l.maxs) v = r.i16();
        l.firstMarkSurface = r.i32();
        l.numMarkSurfaces = r.i32();
        // The record's last four bytes are not kept, but they must be passed for the next leaf to
        // start at its own first field.
        r.skip(4);
    }
}

void ReadNodes(BSPMap* map, const uint8_t* data, const BSPLumpDir& dir) {
    map->numNodes = LumpCount(dir, LUMP_NODES, BSP_NODE_BYTES);
    map->nodes = AllocRecords<BSPNode>(map->numNodes);
    ByteReader r = LumpReader(data, dir, LUMP_NODES);
    for (int i = 0; i < map->numNodes; ++i) {
        BSPNode& n = map->nodes[i];
        n.planeIndex = r.i32();
        // A child of 0 or more is a node index; a negative one names leaf -1 - child, so -1 is
        // leaf 0 and -3 is leaf 2. The values are stored as read and judged in CheckCollisionHalf.
        n.children[0] = r.i32();
        n.children[1] = r.i32();
        for (int16_t& v : n.mins) v = r.i16();
        for (int16_t& v : n.maxs) v = r.i16();
        n.firstFace = r.i32();
        n.numFaces = r.i32();
    }
}

void ReadClipNodes(BSPMap* map, const uint8_t* data, const BSPLumpDir& dir) {
    map->numClipNodes = LumpCount(dir, LUMP_CLIPNODES, BSP_CLIPNODE_BYTES);
    map->clipNodes = AllocRecords<BSPClipNode>(map->numClipNodes);
    ByteReader r = LumpReader(data, dir, LUMP_CLIPNODES);
    for (int i = 0; i < map->numClipNodes; ++i) {
        BSPClipNode& n = map->clipNodes[i];
        n.planeIndex = r.i32();
        // These children have the same sign rule as in the node tree, except that a negative value
        // is the contents itself and not a leaf number, so no leaf table limits it.
        n.children[0] = r.i32();
        n.children[1] = r.i32();
    }
}

void ReadEntityText(BSPMap* map, const uint8_t* data, const BSPLumpDir& dir) {
    // The block is one byte longer than the lump, which leaves room for a closing zero after the
    // text; the recorded length does not count that byte.
    map->entityText = static_cast<char*>(Z4Calloc(dir.length[LUMP_ENTITIES] + 1, 1));
    map->entityTextLen = BSP_CopyLump(data, dir, LUMP_ENTITIES, map->entityText, 1);
}

// True when a tree whose children always follow their parent is no deeper than the walks allow.
template <typename Node>
bool TreeDepthFits(const Node* nodes, int32_t count) {
    if (count <= 0) return true;
    // One forward pass is enough: a node's parents all have lower indexes, so its depth is final
    // when the loop reaches it. A chain 0, 1, 2 gets depths 0, 1, 2, and a node reached from two
    // parents keeps the larger depth. The child indexes must have been checked first, because they
    // index this array.
    std::vector<int32_t> depth(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        if (depth[i] > kMaxTreeDepth) return false;
        for (int32_t child : nodes[i].children)
            if (child >= 0 && depth[child] < depth[i] + 1) depth[child] = depth[i] + 1;
    }
    return true;
}

// Everything that later walks the trees relies on these checks, so they run before the entities
// are parsed and the trace trees are built. BSP_LogBadFile yields no value; the comma operator
// logs first and then makes the return value false.
bool CheckCollisionHalf(const BSPMap* map) {
    const char* name = map->name;
    if (map->numModels < 1) return BSP_LogBadFile(name, "no models", map->numModels), false;
    if (map->numPlanes < 1) return BSP_LogBadFile(name, "no planes", map->numPlanes), false;
    if (map->numNodes < 1) return BSP_LogBadFile(name, "no nodes", map->numNodes), false;
    if (map->numLeafs < 1) return BSP_LogBadFile(name, "no leafs", map->numLeafs), false;
    // The walked trees address a child node by its byte offset in an int32.
    constexpr int32_t kMaxWalkedNodes = INT32_MAX / static_cast<int32_t>(sizeof(BSPTraceNode));
    if (map->numNodes > kMaxWalkedNodes) return BSP_LogBadFile(name, "too many nodes", map->numNodes), false;
    if (map->numClipNodes > kMaxWalkedNodes)
        return BSP_LogBadFile(name, "too many clip nodes", map->numClipNodes), false;
    // BSP_ChildValid also demands that a child comes after its parent. This rules out loops, and
    // both TreeDepthFits and CutUniformSubtrees depend on that order.
    for (int i = 0; i < map->numNodes; ++i) {
        const BSPNode& n = map->nodes[i];
        if (n.planeIndex < 0 || n.planeIndex >= map->numPlanes) return BSP_LogBadFile(name, "node plane", i), false;
        for (int32_t c : n.children)
            if (!BSP_ChildValid(c, i, map->numNodes, map->numLeafs))
                return BSP_LogBadFile(name, "node child", i), false;
    }
    for (int i = 0; i < map->numClipNodes; ++i) {
        const BSPClipNode& n = map->clipNodes[i];
        if (n.planeIndex < 0 || n.planeIndex >= map->numPlanes)
            return BSP_LogBadFile(name, "clip node plane", i), false;
        // The leaf count of -1 tells BSP_ChildValid to accept any negative child, since here it is
        // contents and not an index.
        for (int32_t c : n.children)
            if (!BSP_ChildValid(c, i, map->numClipNodes, -1)) return BSP_LogBadFile(name, "clip node child", i), false;
    }
    for (int i = 0; i < map->numModels; ++i) {
        const BSPModel& m = map->models[i];
        // A head has no parent, so -1 is passed as the parent and node 0 is accepted too. Head 0
        // points into the node tree, the other heads into the clip node tree.
        if (!BSP_ChildValid(m.headNode[0], -1, map->numNodes, map->numLeafs))
            return BSP_LogBadFile(name, "model head node", i), false;
        for (int h = 1; h < BSP_HULLS; ++h)
            if (!BSP_ChildValid(m.headNode[h], -1, map->numClipNodes, -1))
                return BSP_LogBadFile(name, "model clip head", i), false;
    }
    // The depth checks come last because they use child indexes without testing their upper bound.
    if (!TreeDepthFits(map->nodes, map->numNodes)) return BSP_LogBadFile(name, "node tree too deep", 0), false;
    if (!TreeDepthFits(map->clipNodes, map->numClipNodes)) return BSP_LogBadFile(name, "clip tree too deep", 0), false;
    return true;
}

// The trees as the traces walk them, each node with its plane's tests (planes checked before;
// `planeNodes` holds one node made ready per plane).
template <typename Node>
BSPTraceNode* BuildTraceNodes(const std::vector<BSPTraceNode>& planeNodes, const Node* nodes, int32_t count) {
    BSPTraceNode* out = AllocRecords<BSPTraceNode>(count);
    for (int32_t i = 0; i < count; ++i) {
        BSPTraceNode& t = out[i];
        // The copy brings over the plane's prepared tests along with whatever children the plane's
        // node held, so the children must be set after it. They are still plain indexes at this
        // stage.
        t = planeNodes[static_cast<size_t>(nodes[i].planeIndex)];
        t.children[0] = nodes[i].children[0];
        t.children[1] = nodes[i].children[1];
    }
    return out;
}

// Cuts the subtrees whose leaves all hold the same contents down to one of those leaves: a walk
// stops at such a subtree's first leaf, with the start and plane it entered by, exactly when it
// would stop at the leaf (every mode decides on the contents alone, and contents that do not
// stop it here do not stop it anywhere below), so the traces keep their results and skip the
// subtree's planes. `contents` gives a leaf child's contents. Children always come after their
// parent (checked at load), so one pass from the last node up settles every subtree.
template <typename Contents>
void CutUniformSubtrees(BSPTraceNode* nodes, int32_t count, Contents contents) {
    // Leaf children are negative, so 0 can never be a leaf and is free to mean that the node was
    // not cut.
    std::vector<int32_t> asLeaf(static_cast<size_t>(count), 0);  // the leaf standing for a node, or 0
    for (int32_t i = count - 1; i >= 0; --i) {
        BSPTraceNode& n = nodes[i];
        // Going from the last node up, the child's own result is already known here. If node 5 has
        // leaf children -3 and -7 with equal contents, asLeaf[5] becomes -3, and a parent that
        // pointed to 5 now points to -3. That parent may then become uniform itself.
        for (int32_t& c : n.children)
            if (c >= 0 && asLeaf[static_cast<size_t>(c)] < 0) c = asLeaf[static_cast<size_t>(c)];
        // The node itself is left intact, because a model's head may point straight at it and
        // heads are not rewritten.
        if (n.children[0] < 0 && n.children[1] < 0 && contents(n.children[0]) == contents(n.children[1]))
            asLeaf[static_cast<size_t>(i)] = n.children[0];
    }
}

// The walks step to a child by adding its byte offset to the tree's first node, saving a
// multiply on every step (the node counts were checked to keep every offset in range).
void ChildrenAsOffsets(BSPTraceNode* nodes, int32_t count) {
    // Negative children are leaves and stay as they are. A second run would scale the offsets
    // again, so this must happen once per tree.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t& c : nodes[i].children)
            if (c >= 0) c *= static_cast<int32_t>(sizeof(BSPTraceNode));
}

// The cut has to come before ChildrenAsOffsets, since it uses children as array indexes. Only the
// trace copies are changed: map->nodes and map->clipNodes keep their plain child indexes for other
// code that walks them.
void BuildTraceTrees(BSPMap* map) {
    std::vector<BSPTraceNode> planeNodes(static_cast<size_t>(map->numPlanes));
    for (int32_t i = 0; i < map->numPlanes; ++i) BSP_MakeTraceNode(map->planes[i], i, &planeNodes[static_cast<size_t>(i)]);
    map->traceNodes = BuildTraceNodes(planeNodes, map->nodes, map->numNodes);
    map->traceClipNodes = BuildTraceNodes(planeNodes, map->clipNodes, map->numClipNodes);
    const BSPLeaf* leafs = map->leafs;
    // A leaf child becomes its leaf number by -1 - leaf, so -3 reads the contents of leaf 2. In
    // the clip tree below, the child value is the contents and is compared directly.
    CutUniformSubtrees(map->traceNodes, map->numNodes, [leafs](int32_t leaf) { return leafs[-1 - leaf].contents; });
    CutUniformSubtrees(map->traceClipNodes, map->numClipNodes, [](int32_t leaf) { return leaf; });
    ChildrenAsOffsets(map->traceNodes, map->numNodes);
    ChildrenAsOffsets(map->traceClipNodes, map->numClipNodes);
}

// The counts are not reset, so the map must not be used after this; both callers free it right
// away.
void FreeCollisionHalf(BSPMap* map) {
    FreeBlockAndClear(map->models);
    FreeBlockAndClear(map->planes);
    FreeBlockAndClear(map->traceNodes);
    FreeBlockAndClear(map->traceClipNodes);
    FreeBlockAndClear(map->leafs);
    FreeBlockAndClear(map->nodes);
    FreeBlockAndClear(map->clipNodes);
    FreeBlockAndClear(map->entityText);
    FreeBlockAndClear(map->leafEntities);
    FreeBlockAndClear(map->leafObjects);
    Nav_FreePoints(map);
}

// The pointers are dropped without freeing what they name, so this is for a map that holds no
// lightmaps yet. BSP_FreeLightmaps is the one that releases them.
void ClearLightmapFields(BSPMap* map) {
    map->lightmapsLoaded = 0;
    map->faceLightmaps = nullptr;
    map->lightmapTexelLen = 0;
    map->lightmapTexels = nullptr;
}

// ---- Render half ----

// The records copied as they lie in the file, brought into host order by BSP_SwapLumps.
static_assert(sizeof(BSPVertex) == BSP_VERTEX_BYTES && sizeof(BSPEdge) == BSP_EDGE_BYTES);

// Lump `lump`'s whole records copied into a new array of T.
template <typename T>
T* CopyLumpRecords(const uint8_t* data, const BSPLumpDir& dir, int lump, int32_t* count) {
    // sizeof(T) serves as the file's record size too, so T must have exactly the file's layout.
    // Values stay in file byte order until BSP_SwapLumps runs.
    T* records = AllocRecords<T>(LumpCount(dir, lump, static_cast<int>(sizeof(T))));
    *count = BSP_CopyLump(data, dir, lump, records, static_cast<int>(sizeof(T)));
    return records;
}

void ReadTexInfo(BSPMap* map, const uint8_t* data, const BSPLumpDir& dir) {
    map->numTexInfo = LumpCount(dir, LUMP_TEXINFO, BSP_TEXINFO_BYTES);
    map->texInfo = AllocRecords<BSPTexInfo>(map->numTexInfo);
    ByteReader r = LumpReader(data, dir, LUMP_TEXINFO);
    for (int i = 0; i < map->numTexInfo; ++i) {
        BSPTexInfo& t = map->texInfo[i];
        for (auto& axis : t.vecs)
            for (float& v : axis) v = r.f32();
        for (float& v : t.origin) v = r.f32();
        t.flags = r.i32();
        // The last four bytes of the record are not kept. The flags are stored whole here, and
        // BSP_SwapLumps takes out TEXINFO_CLEARED_BITS later.
        r.skip(4);
    }
}

// Faces are read field by field because a 16-bit field sits among 32-bit ones, so the file's
// record need not match the padding of BSPFace. The four skipped bytes lie between the texinfo
// index and the light offset.
void ReadFaces(BSPMap* map, const uint8_t* data, const BSPLumpDir& dir) {
    map->numFaces = LumpCount(dir, LUMP_FACES, BSP_FACE_BYTES);
    map->faces = AllocRecords<BSPFace>(map->numFaces);
    ByteReader r = LumpReader(data, dir, LUMP_FACES);
    for (int i = 0; i < map->numFaces; ++i) {
        BSPFace& f = map->faces[i];
        f.planeIndex = r.i32();
        f.side = r.i16();
        f.firstSurfEdge = r.i32();
        f.numSurfEdges = r.i32();
        f.texInfo = r.i32();
        r.skip(4);
        f.lightOffset = r.i32();
    }
}

// A lump of bytes (`recordBytes` to a record) into a new block; null when it is empty.
uint8_t* CopyByteLump(const uint8_t* data, const BSPLumpDir& dir, int lump, int recordBytes, int32_t* length) {
    // The length written back covers whole records only: 5 bytes at 2 to a record give a length of
    // 4. An empty lump gives length 0 along with the null result.
    const int32_t count = LumpCount(dir, lump, recordBytes);
    *length = count * recordBytes;
    if (count <= 0) return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(Z4Malloc(*length));
    BSP_CopyLump(data, dir, lump, bytes, recordBytes);
    return bytes;
}

// The sum is made in 64 bits, so two large values from the file cannot wrap round to a small one.
// With size 10, first 8 and count 2 fit, while 8 and 3 do not; an empty range may start at the
// very end.
bool RangeFits(int64_t first, int64_t count, int64_t size) { return first >= 0 && count >= 0 && first + count <= size; }

// This needs both halves in memory and in host byte order, because it tests the render tables
// against the planes, leafs, nodes and models as well. Later loops over faces and edges index
// without further checks.
bool CheckRenderHalf(const BSPMap* map) {
    const char* name = map->name;
    for (int i = 0; i < map->numFaces; ++i) {
        const BSPFace& f = map->faces[i];
        if (f.planeIndex < 0 || f.planeIndex >= map->numPlanes) return BSP_LogBadFile(name, "face plane", i), false;
        // BSP_BuildCornerMasks copies a face's corners into a fixed array of BSP_MAX_FACE_EDGES
        // points, so a longer face would overrun it.
        if (f.numSurfEdges < 0 || f.numSurfEdges > BSP_MAX_FACE_EDGES)
            return BSP_LogBadFile(name, "face edge count", i), false;
        if (!RangeFits(f.firstSurfEdge, f.numSurfEdges, map->numSurfEdges))
            return BSP_LogBadFile(name, "face surf edges", i), false;
        if (f.texInfo < 0 || f.texInfo >= map->numTexInfo) return BSP_LogBadFile(name, "face texinfo", i), false;
        // The light offset is kept but never read (lightmaps come from the side files): an
        // offset into an empty lighting lump is no damage.
    }
    for (int i = 0; i < map->numSurfEdges; ++i) {
        // The sign of a surf edge gives the direction and its absolute value the edge, so -5 needs
        // edge 5 to exist. The 64-bit copy lets even the lowest int32 be negated without overflow.
        int64_t s = map->surfEdges[i];
        if ((s >= 0 ? s : -s) >= map->numEdges) return BSP_LogBadFile(name, "surf edge", i), false;
    }
    for (int i = 0; i < map->numEdges; ++i)
        for (int32_t v : map->edges[i].v)
            if (v < 0 || v >= map->numVertexes) return BSP_LogBadFile(name, "edge vertex", i), false;
    for (int i = 0; i < map->numMarkSurfaces; ++i)
        if (map->markSurfaces[i] < 0 || map->markSurfaces[i] >= map->numFaces)
            return BSP_LogBadFile(name, "mark surface", i), false;
    for (int i = 0; i < map->numLeafs; ++i) {
        const BSPLeaf& l = map->leafs[i];
        if (!RangeFits(l.firstMarkSurface, l.numMarkSurfaces, map->numMarkSurfaces))
            return BSP_LogBadFile(name, "leaf mark surfaces", i), false;
        // An offset of -1 is allowed as the mark of a leaf without visibility data; any other
        // value must fall inside the lump.
        if (l.visOffset != -1 && (l.visOffset < 0 || l.visOffset >= map->visDataLen))
            return BSP_LogBadFile(name, "leaf visibility offset", i), false;
    }
    for (int i = 0; i < map->numNodes; ++i)
        if (!RangeFits(map->nodes[i].firstFace, map->nodes[i].numFaces, map->numFaces))
            return BSP_LogBadFile(name, "node faces", i), false;
    for (int i = 0; i < map->numModels; ++i)
        if (!RangeFits(map->models[i].firstFace, map->models[i].numFaces, map->numFaces))
            return BSP_LogBadFile(name, "model faces", i), false;
    return true;
}

void FreeRenderArrays(BSPMap* map) {
    FreeBlockAndClear(map->vertexes);
    FreeBlockAndClear(map->texInfo);
    FreeBlockAndClear(map->faces);
    FreeBlockAndClear(map->markSurfaces);
    FreeBlockAndClear(map->surfEdges);
    FreeBlockAndClear(map->edges);
    FreeBlockAndClear(map->visData);
    FreeBlockAndClear(map->lightData);
    FreeBlockAndClear(map->cornerMasks);
    BSP_FreeLightmaps(map);
    // With the counts at zero, loops over these tables do nothing instead of following the freed
    // pointers.
    map->numVertexes = map->numTexInfo = map->numFaces = map->numMarkSurfaces = 0;
    map->numSurfEdges = map->numEdges = map->visDataLen = map->lightDataLen = 0;
}

}  // namespace

void BSP_SidePath(const char* name, const char* ext, char* out) {
    // The 16 bytes kept back hold up to 15 characters of extension and the closing zero, so the
    // result fits in BSP_NAME_BYTES, which `out` must provide. A longer name is cut short.
    constexpr size_t kRoom = BSP_NAME_BYTES - 16;
    size_t len = std::strlen(name);
    if (len > kRoom) len = kRoom;
    std::memcpy(out, name, len);
    out[len] = 0;
    Str_StripExtension(out);
    std::strncat(out, ext, 15);
}

uint8_t* BSP_ReadSideFile(const char* name, const char* ext, int32_t* length, char* path) {
    char local[BSP_NAME_BYTES];
    // A caller that passes a buffer gets the full path back in it; null means it is not wanted. On
    // failure the length is -1 and the result null, while an empty file gives length 0 and a
    // block.
    if (!path) path = local;
    BSP_SidePath(name, ext, path);
    uint8_t* data = nullptr;
    *length = BSP_ReadWholeFile(path, &data);
    return *length < 0 ? nullptr : data;
}

void BSP_LogBadFile(const char* name, const char* what, long value) {
    DebugLog("BSP: %s damaged: %s (%ld)", name, what, value);
}

// With 10 nodes and parent 3, child 4 passes, while 3, 2 and 10 are refused. As a leaf, -5 means
// leaf 4 and needs at least 5 leafs. A negative leafCount turns the leaf test off.
bool BSP_ChildValid(int32_t child, int32_t parent, int32_t count, int32_t leafCount) {
    if (child >= 0) return child < count && child > parent;
    if (leafCount < 0) return true;
    return -1 - static_cast<int64_t>(child) < leafCount;
}

FILE* BSP_OpenRead(const char* path) { return plat::OpenFile(path, "rb"); }

long BSP_FileLength(FILE* f) {
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // The position is put back to the start for the read that follows. If that fails, the length
    // is of no use and -1 is returned.
    if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return length;
}

// A short read counts as a failure, and a count of 0 succeeds without touching the file.
bool BSP_ReadBytes(FILE* f, void* out, size_t count) { return count == 0 || std::fread(out, 1, count, f) == count; }

// On success the caller owns the block and must release it with FreeBlock. On failure the result
// is -1 and *out stays null.
int BSP_ReadWholeFile(const char* path, uint8_t** out) {
    *out = nullptr;
    FILE* f = BSP_OpenRead(path);
    if (!f) return -1;
    const long length = BSP_FileLength(f);
    // The upper limit keeps length + 1 within an int32, which the allocation below relies on.
    if (length < 0 || length > 0x7FFFFFF0) {
        std::fclose(f);
        return -1;
    }
    uint8_t* data = static_cast<uint8_t*>(Z4Malloc(static_cast<int32_t>(length) + 1));
    const bool read = BSP_ReadBytes(f, data, static_cast<size_t>(length));
    std::fclose(f);
    if (!read) {
        FreeBlock(data);
        return -1;
    }
    // This zero follows the file's last byte and is not part of the returned length.
    data[length] = 0;
    *out = data;
    return static_cast<int>(length);
}

// `dest` must have room for the whole records of the lump. The number returned is records, not
// bytes; they are the same when recordBytes is 1.
int32_t BSP_CopyLump(const uint8_t* data, const BSPLumpDir& dir, int lump, void* dest, int recordBytes) {
    const int32_t count = LumpCount(dir, lump, recordBytes);
    if (count > 0) std::memcpy(dest, data + dir.offset[lump], static_cast<size_t>(count) * static_cast<size_t>(recordBytes));
    return count;
}

int16_t BSP_SwapShort(int16_t fileValue) {
    if constexpr (std::endian::native == std::endian::little) return fileValue;
    const uint16_t v = static_cast<uint16_t>(fileValue);
    return static_cast<int16_t>(static_cast<uint16_t>((v >> 8) | (v << 8)));
}

int32_t BSP_SwapLong(int32_t fileValue) {
    if constexpr (std::endian::native == std::endian::little) return fileValue;
    const uint32_t v = static_cast<uint32_t>(fileValue);
    // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211. The unsigned copy
    // keeps the right shifts from dragging the sign bit in.
    return static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

float BSP_SwapFloat(float fileValue) {
    // The swap works on the bit pattern through an int32, so the value is never converted as a
    // number.
    return std::bit_cast<float>(BSP_SwapLong(std::bit_cast<int32_t>(fileValue)));
}

bool BSP_ReadLumpDir(const uint8_t* data, int32_t size, BSPLumpDir* dir, const char* name) {
    if (size < BSP_HEADER_BYTES) return BSP_LogBadFile(name, "short header", size), false;
    ByteReader r(data, static_cast<size_t>(size));
    r.i32();  // version
    for (int i = 0; i < BSP_LUMPS; ++i) {
        dir->offset[i] = r.i32();
        dir->length[i] = r.i32();
        // The sum is taken in 64 bits: offset 2000000000 with length 500000000 would overflow an
        // int32 and could slip past the size test.
        if (dir->offset[i] < 0 || dir->length[i] < 0 || static_cast<int64_t>(dir->offset[i]) + dir->length[i] > size)
            return BSP_LogBadFile(name, "lump outside the file", i), false;
    }
    return true;
}

BSPMap* BSP_LoadMap(char* name, int bspIndex, int terrainPiece) {
    (void)terrainPiece;
    // The caller's buffer is changed in place, so it must be writable and have room for the
    // extension.
    Str_StripExtension(name);
    Str_DefaultExtension(name, ".bsp");
    uint8_t* data = nullptr;
    int32_t size = BSP_ReadWholeFile(name, &data);
    if (size < 0) return nullptr;
    BSPLumpDir dir;
    if (!BSP_ReadLumpDir(data, size, &dir, name)) {
        FreeBlock(data);
        return nullptr;
    }
    BSPMap* map = static_cast<BSPMap*>(Z4Calloc(1, sizeof(BSPMap)));
    std::snprintf(map->name, sizeof map->name, "%s", name);
    map->bspIndex = bspIndex;

    ReadModels(map, data, dir);
    ReadPlanes(map, data, dir);
    ReadLeafs(map, data, dir);
    ReadNodes(map, data, dir);
    ReadClipNodes(map, data, dir);
    ReadEntityText(map, data, dir);
    // The readers have copied what they need into the map's own blocks, so nothing points into the
    // file data any more.
    FreeBlock(data);

    ClearLightmapFields(map);
    map->numDynLights = 0;
    map->numModifiedLightmaps = 0;

    if (map->numNodes + 1 > MAX_MAP_NODES) FatalError("ZORN4: BSP NumNodes > MAX_MAP_NODES");
    // Nothing may follow the node, plane or leaf indexes before this passes. A refused map is
    // released whole, and the caller sees the same null as for a missing file.
    if (!CheckCollisionHalf(map)) {
        FreeCollisionHalf(map);
        FreeBlock(map);
        return nullptr;
    }
    BSP_ParseEntities(map);
    // Building the trees indexes planes and leafs straight from node fields, which is why it waits
    // for the checks above.
    BuildTraceTrees(map);

    map->leafEntities = static_cast<GOBJ**>(Z4Calloc(map->numLeafs + 1, sizeof(GOBJ*)));
    map->leafObjects = static_cast<GOBJ**>(Z4Calloc(map->numLeafs + 1, sizeof(GOBJ*)));
    BSP_ClearLeafLinks(map);
    return map;
}

int BSP_LoadRenderData(BSPMap* map) {
    // A second call is harmless and reports success. On a result of 0 the collision half stays as
    // it was.
    if (map->renderDataLoaded) return 1;
    int32_t size = 0;
    uint8_t* data = BSP_ReadSideFile(map->name, ".bsp", &size);
    if (!data) return 0;
    BSPLumpDir dir;
    if (!BSP_ReadLumpDir(data, size, &dir, map->name)) {
        FreeBlock(data);
        return 0;
    }
    map->vertexes = CopyLumpRecords<BSPVertex>(data, dir, LUMP_VERTEXES, &map->numVertexes);
    ReadTexInfo(map, data, dir);
    ReadFaces(map, data, dir);
    map->markSurfaces = CopyLumpRecords<int32_t>(data, dir, LUMP_MARKSURFACES, &map->numMarkSurfaces);
    map->surfEdges = CopyLumpRecords<int32_t>(data, dir, LUMP_SURFEDGES, &map->numSurfEdges);
    map->edges = CopyLumpRecords<BSPEdge>(data, dir, LUMP_EDGES, &map->numEdges);
    map->visData = CopyByteLump(data, dir, LUMP_VISIBILITY, 1, &map->visDataLen);
    map->lightData = CopyByteLump(data, dir, LUMP_LIGHTING, 2, &map->lightDataLen);  // whole 16-bit samples
    FreeBlock(data);
    // The swap must come before CheckRenderHalf, which compares the indexes as host numbers.
    BSP_SwapLumps(map);

    if (!CheckRenderHalf(map)) {
        FreeRenderArrays(map);
        return 0;
    }

    // BSP_LoadLightmaps may return early without touching the map, so the fields need a defined
    // empty state first. A piece without lightmaps still counts as loaded.
    ClearLightmapFields(map);
    BSP_LoadLightmaps(map, map->name);
    map->cornerMasks = static_cast<int32_t*>(Z4Calloc(map->numFaces, sizeof(int32_t)));
    BSP_BuildCornerMasks(map);
    if (map->numFaces + 1 > MAX_MAP_FACES) FatalError("ZORN4: BSP NumFaces > MAX_MAP_FACES");
    map->renderDataLoaded = 1;

    if (!Texlist_LoadTWD(map)) {
        char message[BSP_NAME_BYTES + 64];
        std::snprintf(message, sizeof message, "ZORN4: Unable To Load TWAD %s", map->name);
        FatalError(message);
    }
    gLightMode = -1;
    gForceRelight = 1;
    Card_LoadLights(map);
    if (gD3DActive) {
        BSP_ClearDynamicLights(map);
        Card_FlushLightmapCache();
        Card_FlushWorldCache();
        // These floors equal what BSP_BrightenLightmap makes of a black 565 texel: red 2, green 4,
        // blue 3. In 555 the conversion halves that green to 2, and the floor lifts it to 4.
        if (map->faceLightmaps) BSP_FloorEntityLightmaps(map, 2, 4, 3);
    }
    return 1;
}

// The values are swapped in place, so on a big-endian host a second run would undo the first.
// Visibility data is single bytes and needs no swap. The flag clearing at the end applies on every
// host.
void BSP_SwapLumps(BSPMap* map) {
    // The texinfo and face records were read field by field, already in host order.
    for (int i = 0; i < map->numVertexes; ++i)
        for (float& v : map->vertexes[i].point) v = BSP_SwapFloat(v);
    for (int i = 0; i < map->numEdges; ++i)
        for (int32_t& v : map->edges[i].v) v = BSP_SwapLong(v);
    for (int i = 0; i < map->numMarkSurfaces; ++i) map->markSurfaces[i] = BSP_SwapLong(map->markSurfaces[i]);
    for (int i = 0; i < map->numSurfEdges; ++i) map->surfEdges[i] = BSP_SwapLong(map->surfEdges[i]);
    for (int32_t i = 0; i + 1 < map->lightDataLen; i += 2) {
        int16_t sample;
        // The samples lie in a plain byte block, so they are copied out and back instead of being
        // read through an int16_t pointer.
        std::memcpy(&sample, map->lightData + i, 2);
        sample = BSP_SwapShort(sample);
        std::memcpy(map->lightData + i, &sample, 2);
    }
    for (int i = 0; i < map->numTexInfo; ++i) map->texInfo[i].flags &= ~TEXINFO_CLEARED_BITS;
}

void BSP_LoadLightmaps(BSPMap* map, const char* name) {
    int32_t lsSize = 0;
    uint8_t* ls = BSP_ReadSideFile(name, ".ls", &lsSize);
    if (!ls) return;
    ByteReader head(ls, static_cast<size_t>(lsSize));
    int32_t texelBytes = head.i32();
    // The first four bytes of the file give the texel length, so at most lsSize - 4 bytes can
    // follow. A file too short for that word fails the ok() test.
    if (!head.ok() || texelBytes < 0 || texelBytes > lsSize - 4) {
        BSP_LogBadFile(name, "lightmap texel length", texelBytes);
        FreeBlock(ls);
        return;
    }
    uint8_t* texels = static_cast<uint8_t*>(Z4Malloc(texelBytes + 1));
    if (texelBytes > 0) std::memcpy(texels, ls + 4, texelBytes);
    FreeBlock(ls);
    uint16_t* texel16 = reinterpret_cast<uint16_t*>(texels);
    // The brightening unpacks texels as 565, so it has to run before the change to 555.
    BSP_BrightenLightmap(texel16, texelBytes);
    if (gPixelFormat == 0x555) BSP_LightmapTo555(texel16, texelBytes);

    int32_t lfSize = 0;
    uint8_t* lf = BSP_ReadSideFile(name, ".lf", &lfSize);
    // Without a full record for each face the texels cannot be assigned, so they are freed and the
    // map is left without lightmaps. They are handed to the map only after this test.
    if (!lf || static_cast<int64_t>(lfSize) < static_cast<int64_t>(map->numFaces) * BSP_LIGHTMAPFACE_BYTES) {
        if (lf) BSP_LogBadFile(name, "short lightmap face file", lfSize);
        FreeBlock(lf);
        FreeBlock(texels);
        map->lightmapTexelLen = 0;
        map->lightmapsLoaded = 0;
        return;
    }
    map->lightmapTexels = texels;
    map->lightmapTexelLen = texelBytes;
    map->faceLightmaps = static_cast<BSPFaceLightmap*>(Z4Calloc(map->numFaces, sizeof(BSPFaceLightmap)));
    ByteReader r(lf, static_cast<size_t>(lfSize));
    for (int i = 0; i < map->numFaces; ++i) {
        int32_t sMin = r.i32(), tMin = r.i32(), width = r.i32(), height = r.i32();
        int32_t value = r.i32(), offset = r.i32();
        BSPFaceLightmap& lm = map->faceLightmaps[i];
        lm.value = value;
        lm.sMin = static_cast<int16_t>(sMin);
        lm.tMin = static_cast<int16_t>(tMin);
        // Two bytes per texel: a 16 by 16 face takes 512 bytes. The product is made in 64 bits,
        // and width and height are limited to 0x7FFF because they are stored as 16-bit values. An
        // odd offset is refused since texels are read as uint16_t.
        int64_t bytes = static_cast<int64_t>(width) * height * 2;
        // A face whose texels do not lie inside the ".ls" data gets no lightmap.
        if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF || offset < 0 || (offset & 1) ||
            offset + bytes > texelBytes) {
            BSP_LogBadFile(name, "face lightmap outside the texels", i);
            continue;
        }
        lm.width = static_cast<int16_t>(width);
        lm.height = static_cast<int16_t>(height);
        // The pointer leads into the map's one texel block, so a face owns nothing and its texels
        // die with lightmapTexels.
        lm.texels = reinterpret_cast<uint16_t*>(texels + offset);
    }
    FreeBlock(lf);
    map->lightmapsLoaded = 1;
}

void BSP_FreeLightmaps(BSPMap* map) {
    FreeBlockAndClear(map->faceLightmaps);
    FreeBlockAndClear(map->lightmapTexels);
    map->lightmapTexelLen = 0;
    map->lightmapsLoaded = 0;
}

void BSP_BrightenLightmap(uint16_t* texels, int32_t byteLength) {
    // Each channel is raised and capped on its own, so a full channel cannot spill into its
    // neighbour: 0x0000 becomes 0x1083 and 0xFFFF stays as it is. An odd last byte is left alone.
    for (int32_t i = 0; i < byteLength / 2; ++i) {
        int t = texels[i];
        int red = std::min((t >> 11) + 2, 31), green = std::min(((t >> 5) & 0x3F) + 4, 63);
        int blue = std::min((t & 0x1F) + 3, 31);
        texels[i] = static_cast<uint16_t>((red << 11) | (green << 5) | blue);
    }
}

void BSP_LightmapTo555(uint16_t* texels, int32_t byteLength) {
    for (int32_t i = 0; i < byteLength / 2; ++i) {
        int t = texels[i];
        // Red moves down one bit, green loses its lowest bit and blue stays in place: 0x1083
        // becomes 0x0843, with green going from 4 to 2.
        texels[i] = static_cast<uint16_t>(((t >> 1) & 0x7C00) | (((t >> 6) & 0x1F) << 5) | (t & 0x1F));
    }
}

// Bit k of a face's mask is set when the two edges meeting at corner k are not in line. For the
// corners (0,0), (1,0), (2,0), (2,2), corner 1 lies on a straight edge, so the mask is 1 + 4 + 8 =
// 13.
void BSP_BuildCornerMasks(BSPMap* map) {
    static const float kZero[3] = {0, 0, 0};
    for (int f = 0; f < map->numFaces; ++f) {
        const BSPFace& face = map->faces[f];
        int n = face.numSurfEdges;
        float p[BSP_MAX_FACE_EDGES][3];
        for (int k = 0; k < n; ++k) {
            int32_t s = map->surfEdges[face.firstSurfEdge + k];
            // A negative surf edge walks its edge backwards, so the corner is the edge's second
            // vertex.
            int32_t v = s >= 0 ? map->edges[s].v[0] : map->edges[-s].v[1];
            std::memcpy(p[k], map->vertexes[v].point, sizeof p[k]);
        }
        int32_t mask = 0;
        for (int k = 0; k < n; ++k) {
            float a[3], b[3], c[3];
            Vec3_SubOut(p[(k + 1) % n], p[k], a);
            // Adding n before subtracting 1 makes corner 0 wrap to the last corner instead of
            // giving a negative index.
            Vec3_SubOut(p[(k + n - 1) % n], p[k], b);
            Vec3_Cross(a, b, c);
            if (!Vec3_Equal(c, kZero)) mask |= 1 << k;
        }
        map->cornerMasks[f] = mask;
    }
}

// The floors are in the units of the current pixel format, so green runs to 63 in 565 but to 31 in
// 555. A black texel floored to 2, 4, 3 becomes 0x1083 in 565 and 0x0883 in 555.
void BSP_FloorLightmapTexels(uint16_t* texels, int count, int red, int green, int blue) {
    bool is555 = gPixelFormat == 0x555;
    for (int i = 0; i < count; ++i) {
        int t = texels[i];
        if (is555) {
            int r = std::max((t >> 10) & 0x1F, red), g = std::max((t >> 5) & 0x1F, green), b = std::max(t & 0x1F, blue);
            texels[i] = static_cast<uint16_t>((r << 10) | (g << 5) | b);
        } else {
            int r = std::max(t >> 11, red), g = std::max((t >> 5) & 0x3F, green), b = std::max(t & 0x1F, blue);
            texels[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
        }
    }
}

void BSP_FloorEntityLightmaps(BSPMap* map, int red, int green, int blue) {
    if (!map->faceLightmaps) return;
    for (int e = 0; e < map->numEntities; ++e) {
        const BSPEntity& ent = map->entities[e];
        // Entities of kind 0 and those without a valid model index have no faces to treat here.
        if (ent.kind == 0 || ent.model < 0 || ent.model >= map->numModels) continue;
        const BSPModel& m = map->models[ent.model];
        for (int f = m.firstFace; f < m.firstFace + m.numFaces; ++f) {
            BSPFaceLightmap& lm = map->faceLightmaps[f];
            // Faces whose texels were refused at load have a null pointer and are passed over.
            if (lm.texels) BSP_FloorLightmapTexels(lm.texels, lm.width * lm.height, red, green, blue);
        }
    }
}

// The lights and textures are released while the render arrays and their counts are still in
// place. Clearing renderDataLoaded at the end lets BSP_LoadRenderData load the piece again, and
// makes a second call here return at once.
void BSP_FreeRenderData(BSPMap* map) {
    if (!map || !map->renderDataLoaded) return;
    if (gD3DActive) {
        BSP_ClearDynamicLights(map);
        Card_FlushLightmapCache();
        Card_FlushWorldCache();
    }
    Card_FreeLights(map);
    Texlist_ReleaseMap(map);
    FreeRenderArrays(map);
    FreeBlockAndClear(map->modifiedLightmaps);
    map->numModifiedLightmaps = 0;
    map->renderDataLoaded = 0;
}

void BSP_FreeMap(BSPMap* map) {
    if (!map) return;
    // The render half goes first, while the map and its collision data still exist; if it was
    // never loaded, the call does nothing.
    BSP_FreeRenderData(map);
    FreeCollisionHalf(map);
    FreeBlock(map);
}
