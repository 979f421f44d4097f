// Builds BSP pieces from box descriptions. The trees split space only along the faces of the
// boxes (an axis-aligned BSP), so every leaf is a box of uniform contents; the clip hulls are
// the same trees over boxes widened (solid) or narrowed (open space) by the hull's box.
#include "tools/kit/bsp_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"

namespace kit {

// Turns axis-aligned boxes into the files of a BSP piece. BuildBsp wraps the world and the brush
// models as Spaces, and one Builder splits them into node trees for drawing and clip trees for
// bodies, appending to arrays that all the models share. Faces come from the open leaves, are
// sorted by model and node, then get vertices, edges and lightmap texels before everything is
// written as lumps. The order matters: the world tree and its faces come before any model, so that
// world leaves are numbered from 1 without gaps. WriteBspPiece puts the finished byte arrays on
// disk.
const float kBspHullBoxes[4][6] = {
    {0, 0, 0, 0, 0, 0},
    {-32, -4, -32, 32, 2, 32},
    {-6, -6, -6, 6, 6, 6},
    {-8, -8, -8, 8, 8, 8},
};

namespace {

// Must be above zero: ChooseSplit takes only box faces strictly inside a region, so the outermost
// faces need room around them to become cuts.
constexpr float kRootMargin = 64.0f;
constexpr int kLumps = 15;
constexpr int kMaxLightmapTexels = 16;

struct Region {
    float lo[3], hi[3];
};

// Contents of a point: the last box holding it wins over the base.
struct Space {
    std::vector<BspBox> boxes;
    int32_t base;
    // The comparisons are strict, so a point lying exactly on a face is outside that box. Callers
    // therefore ask about region centres or points moved off a plane, not points on it.
    int32_t At(const float* p) const {
        int32_t c = base;
        for (const BspBox& b : boxes)
            if (p[0] > b.mins[0] && p[0] < b.maxs[0] && p[1] > b.mins[1] && p[1] < b.maxs[1] && p[2] > b.mins[2] &&
                p[2] < b.maxs[2])
                c = b.contents;
        return c;
    }
    // With no boxes the result stays inside out, lo at 1e9 and hi at -1e9.
    Region Bounds() const {
        Region r;
        for (int a = 0; a < 3; ++a) {
            r.lo[a] = 1e9f;
            r.hi[a] = -1e9f;
        }
        for (const BspBox& b : boxes)
            for (int a = 0; a < 3; ++a) {
                r.lo[a] = std::min(r.lo[a], b.mins[a]);
                r.hi[a] = std::max(r.hi[a], b.maxs[a]);
            }
        return r;
    }
};

struct Plane {
    float normal[3];
    float dist;
    int32_t type;
};
// A child of zero or more is a node index; a negative child is -1 minus a leaf index, so -1 is
// leaf 0 and -2 is leaf 1.
struct Node {
    int32_t plane, children[2];
    int16_t mins[3], maxs[3];
    int32_t firstFace = 0, numFaces = 0;
};
// Unlike a Node's, a child that ends the tree holds the contents value itself, so clip trees add
// no leaves.
struct ClipNode {
    int32_t plane, children[2];
};
struct Leaf {
    int32_t contents, visOffset;
    Region region;
    int32_t sideNode[6];  // node whose plane bounds each side (lo x, hi x, lo y, ...), -1 at the root
    int32_t firstMark = 0, numMarks = 0;
    // Borrowed pointer: the Space must stay alive and unmoved until BuildFaces has run over this
    // leaf. It is null in leaf 0.
    const Space* space;
};
// `leaf` is the open leaf that sees the face, `node` the node whose plane it lies on. Both are
// indexes into the Builder's arrays.
struct Face {
    int32_t plane, node, leaf;
    int16_t side;
    int32_t texInfo;
    float corners[4][3];
};

// Clamps before the cast, because converting a float that does not fit an int16_t is undefined.
int16_t ToShort(float v) { return static_cast<int16_t>(std::clamp(v, -32767.0f, 32767.0f)); }

class Builder {
public:
    std::vector<Plane> planes;
    std::vector<Node> nodes;
    std::vector<ClipNode> clipNodes;
    std::vector<Leaf> leafs;
    std::vector<Face> faces;

    // Leaf 0 is the one solid leaf that all solid regions share, which makes -1 the child value
    // for solid. It has to be pushed before any tree is built.
    Builder() {
        Leaf solid{};
        solid.contents = kBspSolid;
        solid.visOffset = -1;
        leafs.push_back(solid);
    }

    // Planes are shared between all trees and faces when axis and distance match exactly. The
    // normal always points along the positive axis, so a face looking the other way is told apart
    // by Face::side, not by a second plane.
    int PlaneIndex(int axis, float dist) {
        auto key = std::make_pair(axis, dist);
        auto it = m_planes.find(key);
        if (it != m_planes.end()) return it->second;
        Plane p{};
        p.normal[axis] = 1;
        p.dist = dist;
        p.type = axis;
        planes.push_back(p);
        return m_planes[key] = static_cast<int>(planes.size()) - 1;
    }

    // Node tree (hull 0): returns the child value of the subtree.
    int32_t BuildNodes(const Space& space, const Region& r, const int32_t* sideNode) {
        int axis = 0;
        float cut = 0;
        // No box face crosses the region when no split is found, so its contents are uniform and
        // its centre speaks for all of it.
        if (!ChooseSplit(space, r, &axis, &cut)) {
            float c[3];
            for (int a = 0; a < 3; ++a) c[a] = (r.lo[a] + r.hi[a]) / 2;
            int32_t contents = space.At(c);
            if (contents == kBspSolid) return -1;
            Leaf leaf{};
            leaf.contents = contents;
            leaf.visOffset = -1;
            leaf.region = r;
            std::copy(sideNode, sideNode + 6, leaf.sideNode);
            leaf.space = &space;
            leafs.push_back(leaf);
            // The first open leaf is at index 1 and returns -2.
            return -1 - static_cast<int32_t>(leafs.size() - 1);
        }
        int index = static_cast<int>(nodes.size());
        // The slot is taken before the recursion, so a parent's index is lower than its children's
        // and the root comes first. The node is filled in a local and stored at the end, as the
        // recursion may reallocate `nodes` and would leave a reference dangling.
        nodes.push_back(Node{});
        Node n{};
        n.plane = PlaneIndex(axis, cut);
        for (int a = 0; a < 3; ++a) {
            n.mins[a] = ToShort(std::floor(r.lo[a]));
            n.maxs[a] = ToShort(std::ceil(r.hi[a]));
        }
        // Front, child 0, is the side with the larger coordinates: cutting 0..20 at 5 gives front
        // 5..20 and back 0..5.
        Region front = r, back = r;
        front.lo[axis] = cut;
        back.hi[axis] = cut;
        int32_t frontSides[6], backSides[6];
        std::copy(sideNode, sideNode + 6, frontSides);
        std::copy(sideNode, sideNode + 6, backSides);
        // The new plane is the low side of the front half and the high side of the back half.
        // Deeper cuts overwrite the entry, so a leaf ends up with the node whose plane really
        // touches it on that side.
        frontSides[axis * 2] = index;
        backSides[axis * 2 + 1] = index;
        n.children[0] = BuildNodes(space, front, frontSides);
        n.children[1] = BuildNodes(space, back, backSides);
        nodes[index] = n;
        return index;
    }

    // Clip tree: returns the child value (a node index or the contents).
    int32_t BuildClip(const Space& space, const Region& r) {
        int axis = 0;
        float cut = 0;
        if (!ChooseSplit(space, r, &axis, &cut)) {
            float c[3];
            for (int a = 0; a < 3; ++a) c[a] = (r.lo[a] + r.hi[a]) / 2;
            return space.At(c);
        }
        // Reserved first and stored last for the same reason as in BuildNodes.
        int index = static_cast<int>(clipNodes.size());
        clipNodes.push_back(ClipNode{});
        ClipNode n{};
        n.plane = PlaneIndex(axis, cut);
        Region front = r, back = r;
        front.lo[axis] = cut;
        back.hi[axis] = cut;
        n.children[0] = BuildClip(space, front);
        n.children[1] = BuildClip(space, back);
        clipNodes[index] = n;
        return index;
    }

    // Faces of the leaves from `firstLeaf` on, where open space meets solid (or a liquid).
    void BuildFaces(int firstLeaf, float maxFaceSize, std::map<std::pair<int, int>, int>* texInfos) {
        for (int li = firstLeaf; li < static_cast<int>(leafs.size()); ++li) {
            const Leaf leaf = leafs[li];
            for (int a = 0; a < 3; ++a)
                for (int hiSide = 0; hiSide < 2; ++hiSide) {
                    int node = leaf.sideNode[a * 2 + hiSide];
                    // This side is the root's outer limit; no node holds a plane there, so no face
                    // could be reached through it.
                    if (node < 0) continue;
                    float coord = hiSide ? leaf.region.hi[a] : leaf.region.lo[a];
                    int u = (a + 1) % 3, v = (a + 2) % 3;
                    // One side of a leaf can border several boxes. Cutting it at their faces makes
                    // the contents across uniform for a piece, so one probe at its middle is
                    // enough.
                    std::vector<float> us = Cuts(*leaf.space, leaf.region, u, maxFaceSize);
                    std::vector<float> vs = Cuts(*leaf.space, leaf.region, v, maxFaceSize);
                    for (size_t i = 0; i + 1 < us.size(); ++i)
                        for (size_t j = 0; j + 1 < vs.size(); ++j) {
                            float p[3];
                            // Steps half a unit out of the leaf, since a point on the plane itself
                            // would belong to neither neighbour. A low side at 100 is probed at
                            // 99.5, a high side at 100.5.
                            p[a] = coord + (hiSide ? 0.5f : -0.5f);
                            p[u] = (us[i] + us[i + 1]) / 2;
                            p[v] = (vs[j] + vs[j + 1]) / 2;
                            int32_t across = leaf.space->At(p);
                            int texture;
                            bool water = false;
                            if (across == kBspSolid) {
                                // Axis 1 is up, so the high side of a leaf there is its ceiling
                                // and the low side its floor.
                                texture = a != 1 ? kTexWall : hiSide ? kTexCeiling : kTexFloor;
                            } else if (leaf.contents == kBspEmpty && (across == kBspWater || across == kBspLiquid2)) {
                                texture = kTexWater;
                                water = true;
                            } else {
                                continue;
                            }
                            Face f{};
                            f.plane = PlaneIndex(a, coord);
                            f.node = node;
                            f.leaf = li;
                            f.side = static_cast<int16_t>(hiSide);  // a face on the high side looks along -axis
                            // The high bit keeps water apart from a solid texture with the same
                            // number. The axis is part of the map key too, because the texture
                            // axes depend on it.
                            int key = texture | (water ? 0x8000 : 0);
                            auto it = texInfos->find({key, a});
                            // The right side of the assignment is evaluated before the left one
                            // inserts, so the first entry gets 0, the next 1, and so on. The
                            // gapless numbering is what lets BuildBsp use the values as list
                            // indexes.
                            f.texInfo = it != texInfos->end()
                                            ? it->second
                                            : ((*texInfos)[{key, a}] = static_cast<int>(texInfos->size()));
                            float quad[4][2] = {
                                {us[i], vs[j]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j + 1]}, {us[i + 1], vs[j]}};
                            for (int k = 0; k < 4; ++k) {
                                // Reads the corners backwards on a high side, so that in both
                                // cases the cross product of the first two edges points out of the
                                // leaf.
                                int src = hiSide ? 3 - k : k;
                                f.corners[k][a] = coord;
                                f.corners[k][u] = quad[src][0];
                                f.corners[k][v] = quad[src][1];
                            }
                            faces.push_back(f);
                        }
                }
        }
    }

private:
    std::map<std::pair<int, float>, int> m_planes;

    // Picks the axis with the most distinct box faces inside the region, the lower axis on a tie,
    // and cuts at the middle one to keep the tree shallow: faces 10, 20, 30, 40 cut at 30. A cut
    // is strictly inside, so both halves are smaller and the recursion ends.
    static bool ChooseSplit(const Space& space, const Region& r, int* axis, float* cut) {
        std::set<float> cand[3];
        for (const BspBox& b : space.boxes) {
            bool overlaps = true;
            for (int a = 0; a < 3; ++a)
                if (!(b.mins[a] < r.hi[a] && b.maxs[a] > r.lo[a])) overlaps = false;
            if (!overlaps) continue;
            for (int a = 0; a < 3; ++a)
                for (float c : {b.mins[a], b.maxs[a]})
                    if (c > r.lo[a] && c < r.hi[a]) cand[a].insert(c);
        }
        int best = -1;
        for (int a = 0; a < 3; ++a)
            if (!cand[a].empty() && (best < 0 || cand[a].size() > cand[best].size())) best = a;
        if (best < 0) return false;
        auto it = cand[best].begin();
        std::advance(it, cand[best].size() / 2);
        *axis = best;
        *cut = *it;
        return true;
    }

    // Returns the sorted edges of the pieces, both ends included. The size cuts lie on multiples
    // of maxSize in space, not counted from the region's start: 10..100 with a size of 32 gives
    // 10, 32, 64, 96, 100. maxSize must be above zero or the loop would not advance.
    static std::vector<float> Cuts(const Space& space, const Region& r, int axis, float maxSize) {
        std::set<float> cuts = {r.lo[axis], r.hi[axis]};
        for (const BspBox& b : space.boxes)
            for (float c : {b.mins[axis], b.maxs[axis]})
                if (c > r.lo[axis] && c < r.hi[axis]) cuts.insert(c);
        for (float c = std::ceil(r.lo[axis] / maxSize) * maxSize; c < r.hi[axis]; c += maxSize)
            if (c > r.lo[axis]) cuts.insert(c);
        return std::vector<float>(cuts.begin(), cuts.end());
    }
};

// A box narrowed (open space) or widened (solid) by a hull's box.
BspBox HullBox(const BspBox& b, int hull) {
    // The first three values are the body's low offsets from its origin, the last three its high
    // ones. With hull 1 (-4 to 2 in height), a solid from 0 to 64 grows to -2..68, as an origin at
    // 68 has its feet at 64. An open room from 0 to 100 shrinks to 4..98.
    const float* h = kBspHullBoxes[hull];
    BspBox out = b;
    for (int a = 0; a < 3; ++a) {
        if (b.contents == kBspSolid) {
            out.mins[a] = b.mins[a] - h[a + 3];
            out.maxs[a] = b.maxs[a] - h[a];
        } else {
            out.mins[a] = b.mins[a] - h[a];
            out.maxs[a] = b.maxs[a] - h[a + 3];
        }
    }
    return out;
}

// The space a clip hull sees: liquids do not block bodies, so the hulls know only solid and
// empty space. A liquid's top reaches up by the hull's height, so that a body passes from the
// liquid into the open space above it (narrowed on its own, each would stop short of the other).
Space HullSpace(const Space& s, int hull) {
    Space out{{}, s.base};
    for (const BspBox& b : s.boxes) {
        BspBox lifted = b;
        // With hull 1 the lift is 6: a liquid topped at 50 goes to 56 and narrows to 54, exactly
        // where the open space above, starting at 50, narrows to.
        if (b.contents == kBspWater || b.contents == kBspLiquid2)
            lifted.maxs[1] += kBspHullBoxes[hull][4] - kBspHullBoxes[hull][1];
        BspBox hb = HullBox(lifted, hull);
        // Liquids become empty after HullBox has narrowed them. Boxes keep their order, since At
        // lets the last one win.
        if (hb.contents != kBspSolid) hb.contents = kBspEmpty;
        // Drops openings too small for the body: 60 wide minus hull 1's 64 leaves nothing, and the
        // base contents remain there.
        if (hb.mins[0] < hb.maxs[0] && hb.mins[1] < hb.maxs[1] && hb.mins[2] < hb.maxs[2]) out.boxes.push_back(hb);
    }
    return out;
}

Region RootRegion(const Space& s) {
    Region r = s.Bounds();
    for (int a = 0; a < 3; ++a) {
        r.lo[a] -= kRootMargin;
        r.hi[a] += kRootMargin;
    }
    return r;
}

// Lightmap axes by plane type.
void LightmapAxes(int type, float* s, float* t) {
    for (int i = 0; i < 3; ++i) s[i] = t[i] = 0;
    // Both axes lie in the plane, and height is always t on upright planes. BuildBsp places its
    // sample points by the same choice.
    if (type == 0) {
        s[2] = 1;
        t[1] = 1;
    } else if (type == 1) {
        s[0] = 1;
        t[2] = 1;
    } else {
        s[0] = 1;
        t[1] = 1;
    }
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Starts from a base level of 0.3 and adds up to 0.8 per light, fading evenly to nothing at its
// radius. Halfway out from one light the level is 0.7, which gives 20, 39 and 16 for red, green
// and blue.
uint16_t LitTexel(const std::vector<BspLight>& lights, const float* p, int texture) {
    float level = 0.3f;
    for (const BspLight& l : lights) {
        float d = std::sqrt((p[0] - l.pos[0]) * (p[0] - l.pos[0]) + (p[1] - l.pos[1]) * (p[1] - l.pos[1]) +
                            (p[2] - l.pos[2]) * (p[2] - l.pos[2]));
        level += std::max(0.0f, 1.0f - d / l.radius) * 0.8f;
    }
    if (texture == kTexCeiling) level *= 0.8f;
    // The cap keeps the parts within 29, 57 and 24, so they fit their 5, 6 and 5 bits without
    // spilling into each other.
    level = std::min(level, 1.0f);
    int r = static_cast<int>(level * 29), g = static_cast<int>(level * 57), b = static_cast<int>(level * 24);
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

}  // namespace

BspFiles BuildBsp(const BspDescription& d) {
    Builder b;
    // The world starts solid and its boxes carve space out of it; brush models start empty and
    // their boxes add matter.
    Space world{d.world, kBspSolid};
    std::vector<Space> modelSpaces;
    // The vector is filled completely before a tree is built, because leaves keep pointers to its
    // elements.
    for (const BspBrushModel& m : d.models) modelSpaces.push_back(Space{m.boxes, kBspEmpty});

    // Hull 0 of the world first, so that its open leaves are 1..n (the visibility bits).
    int32_t noSides[6] = {-1, -1, -1, -1, -1, -1};
    std::vector<std::array<int32_t, 4>> heads(1 + d.models.size());
    heads[0][0] = b.BuildNodes(world, RootRegion(world), noSides);
    int worldLeafs = static_cast<int>(b.leafs.size()) - 1;
    std::map<std::pair<int, int>, int> texInfos;
    // BuildFaces runs to the end of the leaf array, so it must be called before the next model's
    // leaves are added.
    b.BuildFaces(1, d.maxFaceSize, &texInfos);
    std::vector<int> modelFirstLeaf;
    for (size_t m = 0; m < modelSpaces.size(); ++m) {
        int first = static_cast<int>(b.leafs.size());
        heads[m + 1][0] = b.BuildNodes(modelSpaces[m], RootRegion(modelSpaces[m]), noSides);
        b.BuildFaces(first, d.maxFaceSize, &texInfos);
        modelFirstLeaf.push_back(first);
    }
    for (int hull = 1; hull < 4; ++hull) {
        Space hw = HullSpace(world, hull);
        heads[0][hull] = b.BuildClip(hw, RootRegion(hw));
        for (size_t m = 0; m < modelSpaces.size(); ++m) {
            Space hm = HullSpace(modelSpaces[m], hull);
            // A model with no boxes left for this hull blocks nothing, and there would be no
            // bounds to build a root region from.
            heads[m + 1][hull] = hm.boxes.empty() ? kBspEmpty : b.BuildClip(hm, RootRegion(hm));
        }
    }

    // Group each model's faces by node (the drawer reaches faces through the nodes).
    std::vector<int> modelOfFace(b.faces.size(), 0);
    // Leaf numbers rise from model to model, so the last model starting at or before the leaf owns
    // it. With first leaves 10 and 14, leaf 4 is the world's, 12 is model 1's and 15 model 2's.
    for (size_t f = 0; f < b.faces.size(); ++f) {
        int leaf = b.faces[f].leaf;
        int model = 0;
        for (size_t m = 0; m < modelFirstLeaf.size(); ++m)
            if (leaf >= modelFirstLeaf[m]) model = static_cast<int>(m) + 1;
        modelOfFace[f] = model;
    }
    std::vector<int> order(b.faces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Nodes and models store just a first face and a count, so their faces must lie side by side.
    // The stable sort keeps the building order within a node.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return std::tie(modelOfFace[x], b.faces[x].node) < std::tie(modelOfFace[y], b.faces[y].node);
    });
    std::vector<Face> faces;
    std::vector<int> newIndex(b.faces.size());
    for (size_t i = 0; i < order.size(); ++i) {
        faces.push_back(b.faces[order[i]]);
        newIndex[order[i]] = static_cast<int>(i);
    }
    std::vector<int> modelFirstFace(heads.size(), 0), modelNumFaces(heads.size(), 0);
    for (size_t i = 0; i < faces.size(); ++i) {
        int m = modelOfFace[order[i]];
        if (modelNumFaces[m]++ == 0) modelFirstFace[m] = static_cast<int>(i);
        Node& n = b.nodes[faces[i].node];
        if (n.numFaces++ == 0) n.firstFace = static_cast<int>(i);
    }
    // Mark surfaces: each leaf lists the faces that bound it.
    std::vector<int32_t> marks;
    std::vector<std::vector<int>> leafFaces(b.leafs.size());
    // Uses the sorted face indexes, so this has to come after the sort.
    for (size_t i = 0; i < faces.size(); ++i) leafFaces[faces[i].leaf].push_back(static_cast<int>(i));
    for (size_t l = 0; l < b.leafs.size(); ++l) {
        b.leafs[l].firstMark = static_cast<int32_t>(marks.size());
        b.leafs[l].numMarks = static_cast<int32_t>(leafFaces[l].size());
        marks.insert(marks.end(), leafFaces[l].begin(), leafFaces[l].end());
    }

    // Vertices, edges (edge 0 unused), surf edges; lightmaps.
    std::vector<std::array<float, 3>> vertexes;
    std::map<std::array<float, 3>, int> vertexIndex;
    std::vector<std::array<int32_t, 2>> edges = {{0, 0}};
    std::vector<int32_t> surfEdges;
    ByteWriter texels, lf;
    std::vector<std::array<int32_t, 2>> faceEdges;
    for (const Face& f : faces) {
        int first = static_cast<int>(surfEdges.size());
        int idx[4];
        for (int k = 0; k < 4; ++k) {
            std::array<float, 3> v = {f.corners[k][0], f.corners[k][1], f.corners[k][2]};
            // Corners are shared when their coordinates match exactly.
            auto it = vertexIndex.find(v);
            if (it == vertexIndex.end()) {
                it = vertexIndex.emplace(v, static_cast<int>(vertexes.size())).first;
                vertexes.push_back(v);
            }
            idx[k] = it->second;
        }
        for (int k = 0; k < 4; ++k) {
            surfEdges.push_back(static_cast<int32_t>(edges.size()));
            // Edges run around the face in corner order and the last closes it. They are not
            // shared between faces, so surf edges are all positive.
            edges.push_back({idx[k], idx[(k + 1) % 4]});
        }
        faceEdges.push_back({first, 4});

        int type = b.planes[f.plane].type;
        float sAxis[3], tAxis[3];
        LightmapAxes(type, sAxis, tAxis);
        float sLo = 1e9f, sHi = -1e9f, tLo = 1e9f, tHi = -1e9f;
        for (const auto& c : f.corners) {
            sLo = std::min(sLo, Dot(sAxis, c));
            sHi = std::max(sHi, Dot(sAxis, c));
            tLo = std::min(tLo, Dot(tAxis, c));
            tHi = std::max(tHi, Dot(tAxis, c));
        }
        // The start is rounded down to the step, so samples of neighbouring faces fall on one
        // grid. With a step of 16, a face from 20 to 70 starts at 16 and takes ceil(54 / 16) + 1 =
        // 5 samples, the last at 80, past its edge.
        int32_t sMin = static_cast<int32_t>(std::floor(sLo / d.lightmapStep) * d.lightmapStep);
        int32_t tMin = static_cast<int32_t>(std::floor(tLo / d.lightmapStep) * d.lightmapStep);
        int32_t w = static_cast<int32_t>(std::ceil((sHi - sMin) / d.lightmapStep)) + 1;
        int32_t h = static_cast<int32_t>(std::ceil((tHi - tMin) / d.lightmapStep)) + 1;
        // Sixteen samples span fifteen steps; a longer face is sampled over its first fifteen.
        w = std::min(w, kMaxLightmapTexels);
        h = std::min(h, kMaxLightmapTexels);
        int32_t offset = static_cast<int32_t>(texels.size());
        int texture = -1;
        // Finds the texture number back from the index; the mask strips the water bit.
        for (const auto& [key, value] : texInfos)
            if (value == f.texInfo) texture = key.first & 0xFFF;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                float p[3];
                p[type] = f.corners[0][type];
                int sa = type == 0 ? 2 : 0, ta = type == 1 ? 2 : 1;
                p[sa] = static_cast<float>(sMin) + static_cast<float>(i) * d.lightmapStep;
                p[ta] = static_cast<float>(tMin) + static_cast<float>(j) * d.lightmapStep;
                texels.u16(LitTexel(d.lights, p, texture));
            }
        // Six 32-bit values make a 24-byte record, with the texel offset at byte 20; the face lump
        // reads it back from there.
        lf.i32(sMin);
        lf.i32(tMin);
        lf.i32(w);
        lf.i32(h);
        lf.i32(0);
        lf.i32(offset);
    }

    // Visibility: every open world leaf sees every other (one shared row).
    int rowBytes = (worldLeafs + 7) / 8;
    std::vector<uint8_t> vis(static_cast<size_t>(rowBytes), 0xFF);
    // Clears the bits beyond the last leaf: 10 leaves take 2 bytes, the second being 0x03. With no
    // leaves the row is empty, and the remainder of 0 keeps back() from being called.
    if (worldLeafs % 8) vis.back() = static_cast<uint8_t>((1 << (worldLeafs % 8)) - 1);
    // Leaf 0 and the brush models' leaves keep -1, no visibility row.
    for (int l = 1; l <= worldLeafs; ++l) b.leafs[l].visOffset = 0;

    // Entity text.
    std::string entities = "{\n\"classname\" \"worldspawn\"\n}\n";
    for (size_t m = 0; m < d.models.size(); ++m)
        entities += "{\n\"model\" \"*" + std::to_string(m + 1) + "\"\n" + d.models[m].entityKeys + "\n}\n";

    // The lumps.
    std::vector<ByteWriter> lump(kLumps);
    lump[0].bytes(entities.data(), entities.size());
    for (const Plane& p : b.planes) {
        for (float n : p.normal) lump[1].f32(n);
        lump[1].f32(p.dist);
        lump[1].i32(p.type);
    }
    for (const auto& v : vertexes)
        for (float c : v) lump[3].f32(c);
    lump[4].bytes(vis.data(), vis.size());
    for (const Node& n : b.nodes) {
        lump[5].i32(n.plane);
        lump[5].i32(n.children[0]);
        lump[5].i32(n.children[1]);
        for (int16_t v : n.mins) lump[5].i16(v);
        for (int16_t v : n.maxs) lump[5].i16(v);
        lump[5].i32(n.firstFace);
        lump[5].i32(n.numFaces);
    }
    std::vector<std::pair<int, int>> texList(texInfos.size());
    // Turns the map around, so that entries are written in the order of the indexes the faces
    // hold.
    for (const auto& [key, value] : texInfos) texList[value] = key;
    for (const auto& [key, axisType] : texList) {
        float sAxis[3], tAxis[3];
        LightmapAxes(axisType, sAxis, tAxis);
        for (float c : sAxis) lump[6].f32(c);
        lump[6].f32(0);
        for (float c : tAxis) lump[6].f32(c);
        lump[6].f32(0);
        for (int i = 0; i < 3; ++i) lump[6].f32(0);
        lump[6].i32(key);
        lump[6].i32(0);
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face& f = faces[i];
        lump[7].i32(f.plane);
        lump[7].i16(f.side);
        lump[7].i32(faceEdges[i][0]);
        lump[7].i32(faceEdges[i][1]);
        lump[7].i32(f.texInfo);
        lump[7].zeros(4);
        lump[7].i32(ByteReader(lf.data().data() + i * 24 + 20, 4).i32());
    }
    lump[8].bytes(texels.data().data(), texels.size());
    for (const ClipNode& c : b.clipNodes) {
        lump[9].i32(c.plane);
        lump[9].i32(c.children[0]);
        lump[9].i32(c.children[1]);
    }
    const Region worldBox = world.Bounds();
    for (const Leaf& l : b.leafs) {
        lump[10].i32(l.contents);
        lump[10].i32(l.visOffset);
        // Space around a brush model's boxes is open, so its leaves reach out into the root
        // margin. The stored box is held to one unit beyond the world's bounds.
        for (int a = 0; a < 3; ++a) lump[10].i16(ToShort(std::floor(std::max(l.region.lo[a], worldBox.lo[a] - 1))));
        for (int a = 0; a < 3; ++a) lump[10].i16(ToShort(std::ceil(std::min(l.region.hi[a], worldBox.hi[a] + 1))));
        lump[10].i32(l.firstMark);
        lump[10].i32(l.numMarks);
        lump[10].zeros(4);
    }
    for (int32_t m : marks) lump[11].i32(m);
    for (const auto& e : edges) {
        lump[12].i32(e[0]);
        lump[12].i32(e[1]);
    }
    for (int32_t s : surfEdges) lump[13].i32(s);
    for (size_t m = 0; m < heads.size(); ++m) {
        Region box = m == 0 ? worldBox : modelSpaces[m - 1].Bounds();
        const float* origin = m == 0 ? nullptr : d.models[m - 1].origin;
        for (float v : box.lo) lump[14].f32(v);
        for (float v : box.hi) lump[14].f32(v);
        for (int a = 0; a < 3; ++a) lump[14].f32(origin ? origin[a] : 0);
        // The drawing tree's root comes first, then the three clip roots.
        for (int32_t h : heads[m]) lump[14].i32(h);
        lump[14].i32(m == 0 ? worldLeafs : 0);
        lump[14].i32(modelFirstFace[m]);
        lump[14].i32(modelNumFaces[m]);
        lump[14].i32(-1);
    }

    BspFiles out;
    ByteWriter bsp;
    bsp.i32(30);
    // The directory ends at 4 + 8 * 15 = 124, where the first lump starts; the others follow
    // without padding.
    size_t offset = 4 + 8 * kLumps;
    for (int i = 0; i < kLumps; ++i) {
        bsp.i32(static_cast<int32_t>(offset));
        bsp.i32(static_cast<int32_t>(lump[i].size()));
        offset += lump[i].size();
    }
    for (int i = 0; i < kLumps; ++i) bsp.bytes(lump[i].data().data(), lump[i].size());
    out.bsp = bsp.data();

    ByteWriter ls;
    // The same texels as in lump 8, with their byte count in front.
    ls.i32(static_cast<int32_t>(texels.size()));
    ls.bytes(texels.data().data(), texels.size());
    out.ls = ls.data();
    out.lf = lf.data();

    ByteWriter nvs;
    nvs.i32(0);
    nvs.i32(0);
    nvs.i32(static_cast<int32_t>(d.navPoints.size()));
    for (const BspNavPoint& p : d.navPoints) {
        for (float c : p.pos) nvs.f32(c);
        nvs.f32(p.sizeLimit);
        // A nav point has exactly six link slots: unused ones hold 0xFFFF, and links past the
        // sixth are left out.
        for (int k = 0; k < 6; ++k)
            nvs.u16(k < static_cast<int>(p.links.size()) ? static_cast<uint16_t>(p.links[k]) : 0xFFFF);
        nvs.u16(p.flags);
        nvs.u16(p.navId);
    }
    out.nvs = nvs.data();
    ByteWriter l2n;
    // Gives the nav point nearest to the leaf's centre, the lower index on a tie. Squared
    // distances are enough for comparing. Leaf 0, the brush models' leaves and a piece without nav
    // points get -1, so the table still has one entry per leaf.
    for (size_t l = 0; l < b.leafs.size(); ++l) {
        int best = -1;
        float bestDist = 0;
        if (l >= 1 && static_cast<int>(l) <= worldLeafs) {
            const Region& r = b.leafs[l].region;
            float c[3];
            for (int a = 0; a < 3; ++a) c[a] = (r.lo[a] + r.hi[a]) / 2;
            for (size_t p = 0; p < d.navPoints.size(); ++p) {
                float dist = 0;
                for (int a = 0; a < 3; ++a) dist += (c[a] - d.navPoints[p].pos[a]) * (c[a] - d.navPoints[p].pos[a]);
                if (best < 0 || dist < bestDist) {
                    best = static_cast<int>(p);
                    bestDist = dist;
                }
            }
        }
        l2n.i32(best);
    }
    out.l2n = l2n.data();
    BspLightFiles lights = BuildBspLightFiles(d.lights);
    out.lgt = std::move(lights.lgt);
    out.rgb = std::move(lights.rgb);
    out.intensities = std::move(lights.intensities);
    return out;
}

// The three files list the lights in the same order. A radius of 100 is stored as 100 * 16 / 20 =
// 80, which the loader's factor of 20 turns into 1600 world units.
BspLightFiles BuildBspLightFiles(const std::vector<BspLight>& lights) {
    constexpr float kWorldUnitsPerLocal = 16.0f;
    constexpr float kLgtRadiusUnit = 20.0f;  // the loader multiplies the stored radius by this
    ByteWriter lgt, rgb, in;
    in.i32(0);
    for (const BspLight& l : lights) {
        for (float v : l.pos) lgt.f32(v);
        lgt.f32(l.radius * kWorldUnitsPerLocal / kLgtRadiusUnit);
        for (uint8_t c : l.colour) rgb.u8(c);
        rgb.u8(0);
        in.i32(l.intensity);
        in.i32(l.extra);
        in.i32(l.spare);
    }
    BspLightFiles f;
    // Leaves all three arrays empty, dropping even the leading count word, which is how
    // WriteBspPiece knows to write no light files.
    if (lights.empty()) return f;
    f.lgt = lgt.data();
    f.rgb = rgb.data();
    f.intensities = in.data();
    return f;
}

// Stops at the first file that fails and returns false; files written before it stay on disk. The
// light files go first, and `lgt` alone decides whether the three are written.
bool WriteBspPiece(const std::string& root, const std::string& name, const BspFiles& files,
                   const std::vector<uint8_t>& twd, std::string* error) {
    if (!files.lgt.empty() && !(WriteFileBytes(root, name + ".lgt", files.lgt, error) &&
                                WriteFileBytes(root, name + ".rgb", files.rgb, error) &&
                                WriteFileBytes(root, name + ".int", files.intensities, error)))
        return false;
    return WriteFileBytes(root, name + ".bsp", files.bsp, error) &&
           WriteFileBytes(root, name + ".ls", files.ls, error) && WriteFileBytes(root, name + ".lf", files.lf, error) &&
           WriteFileBytes(root, name + ".twd", twd, error) && WriteFileBytes(root, name + ".nvs", files.nvs, error) &&
           WriteFileBytes(root, name + ".l2n", files.l2n, error);
}

}  // namespace kit
