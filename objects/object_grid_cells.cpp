// The arrays each object-grid cell keeps beside its list. A cell's objects stand in the
// reverse of their list order (the head last), each with the box the entity sweeps test it
// by, the boxes in rows of one coordinate each so that a query compares four at a time, and
// every group of 16 slots with a box around its boxes (widened as they change, made tight
// again when the cell is compacted), so that a query passes over a group
// apart from it at once (objects that are near each other in a cell's array mostly came
// there together: loaded side by side, or moved in one pass). An object that leaves its
// cell leaves a gap (no object, an empty box) until gaps outnumber the objects and the cell
// is compacted; the order of the others never changes.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "objects/gobj.h"
#include "objects/object_grid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kLanes = 4;          // boxes compared at once; the capacity is a multiple of it
constexpr int kGroup = 16;         // slots under one group box; the capacity is a multiple of it
constexpr int kFirstCapacity = kGroup;
constexpr int kGapsBeforeCompact = 8;
constexpr float kBodyBoxScale = 0.70710677f;  // horizontal half size of a body box per unit radius
constexpr float kInf = std::numeric_limits<float>::infinity();

// Rows of `bounds`: min x, y, z, then max x, y, z, each `capacity` long.
struct CellArray {
    int count = 0;  // slots in use, gaps included
    int gaps = 0;
    int capacity = 0;
    std::vector<GOBJ*> objects;  // null in gaps and past count
    std::vector<float> bounds;   // an empty box (+inf .. -inf) in gaps and past count
    std::vector<float> groups;   // per group of kGroup slots: min xyz, max xyz of its boxes
};

std::unique_ptr<CellArray> s_cells[OLIST_CELLS * OLIST_CELLS];
std::vector<GOBJ*> s_found;  // the answer of the last query

bool CellIndexValid(int cell) { return cell >= 0 && cell < OLIST_CELLS * OLIST_CELLS; }

// The box the sweeps test an object by: a prop's model box, otherwise the body box around
// its centre.
void KeptBox(const GOBJ* o, float* out) {
    if (ObjTag_IsProp(o->tag)) {
        std::copy(o->box, o->box + 6, out);
        return;
    }
    const float r = kBodyBoxScale * o->radius, h = o->halfHeight;
    const float half[3] = {r, h, r};
    for (int i = 0; i < 3; ++i) {
        out[i] = o->centre[i] - half[i];
        out[i + 3] = o->centre[i] + half[i];
    }
}

void WriteBox(CellArray& c, int slot, const float* box) {
    for (int k = 0; k < 6; ++k) c.bounds[static_cast<size_t>(k * c.capacity + slot)] = box[k];
}

// Widens a group box to hold `box`; a NaN in it makes the group box hold everything, since
// a box test against a NaN never separates.
void AddToGroup(float* group, const float* box) {
    for (int i = 0; i < 3; ++i) {
        const float lo = box[i], hi = box[i + 3];
        group[i] = lo != lo ? -kInf : std::min(group[i], lo);
        group[i + 3] = hi != hi ? kInf : std::max(group[i + 3], hi);
    }
}

void ResetGroup(CellArray& c, int group) {
    float* g = c.groups.data() + 6 * group;
    for (int i = 0; i < 3; ++i) g[i] = kInf, g[i + 3] = -kInf;
    for (int slot = group * kGroup; slot < (group + 1) * kGroup && slot < c.count; ++slot) {
        if (!c.objects[static_cast<size_t>(slot)]) continue;
        float box[6];
        for (int k = 0; k < 6; ++k) box[k] = c.bounds[static_cast<size_t>(k * c.capacity + slot)];
        AddToGroup(g, box);
    }
}

void ClearSlot(CellArray& c, int slot) {
    static constexpr float kEmpty[6] = {kInf, kInf, kInf, -kInf, -kInf, -kInf};
    c.objects[static_cast<size_t>(slot)] = nullptr;
    WriteBox(c, slot, kEmpty);
}

// Moves the objects down over the gaps, in order.
void Compact(CellArray& c) {
    int to = 0;
    for (int from = 0; from < c.count; ++from) {
        GOBJ* o = c.objects[static_cast<size_t>(from)];
        if (!o) continue;
        if (to != from) {
            c.objects[static_cast<size_t>(to)] = o;
            for (int k = 0; k < 6; ++k)
                c.bounds[static_cast<size_t>(k * c.capacity + to)] = c.bounds[static_cast<size_t>(k * c.capacity + from)];
            o->gridSlot = to;
        }
        ++to;
    }
    for (int slot = to; slot < c.count; ++slot) ClearSlot(c, slot);
    c.count = to;
    c.gaps = 0;
    for (int group = 0; group < c.capacity / kGroup; ++group) ResetGroup(c, group);
}

void Grow(CellArray& c) {
    const int capacity = c.capacity ? 2 * c.capacity : kFirstCapacity;
    std::vector<float> bounds(static_cast<size_t>(6 * capacity));
    for (int k = 0; k < 6; ++k) {
        const float empty = k < 3 ? kInf : -kInf;
        std::fill(bounds.begin() + k * capacity, bounds.begin() + (k + 1) * capacity, empty);
        std::copy(c.bounds.begin() + k * c.capacity, c.bounds.begin() + k * c.capacity + c.count,
                  bounds.begin() + k * capacity);
    }
    c.bounds.swap(bounds);
    c.objects.resize(static_cast<size_t>(capacity), nullptr);
    for (int group = c.capacity / kGroup; group < capacity / kGroup; ++group)
        c.groups.insert(c.groups.end(), {kInf, kInf, kInf, -kInf, -kInf, -kInf});
    c.capacity = capacity;
}

// The slot of an object in its cell's array, -1 when it is not there.
int SlotOf(const CellArray& c, const GOBJ* o) {
    if (o->gridSlot >= 0 && o->gridSlot < c.count && c.objects[static_cast<size_t>(o->gridSlot)] == o)
        return o->gridSlot;
    for (int slot = c.count - 1; slot >= 0; --slot)
        if (c.objects[static_cast<size_t>(slot)] == o) return slot;
    return -1;
}

bool GroupApart(const CellArray& c, int group, const float* near) {
    const float* g = c.groups.data() + 6 * group;
    return near[0] > g[3] || near[1] > g[4] || near[2] > g[5] || near[3] < g[0] || near[4] < g[1] || near[5] < g[2];
}

// Appends to `out`, from the last slot to the first, the objects whose box may touch
// `near` (min xyz, max xyz). A box apart from it on some axis is left out; comparisons with
// a NaN never leave one out.
void CollectNear(const CellArray& c, const float* near, std::vector<GOBJ*>& out) {
    if (c.count <= 0) return;
    const size_t cap = static_cast<size_t>(c.capacity);
    const float* lo[3] = {c.bounds.data(), c.bounds.data() + cap, c.bounds.data() + 2 * cap};
    const float* hi[3] = {c.bounds.data() + 3 * cap, c.bounds.data() + 4 * cap, c.bounds.data() + 5 * cap};
    GOBJ* const* objects = c.objects.data();
#if defined(__SSE2__)
    const __m128 nlx = _mm_set1_ps(near[0]), nly = _mm_set1_ps(near[1]), nlz = _mm_set1_ps(near[2]);
    const __m128 nhx = _mm_set1_ps(near[3]), nhy = _mm_set1_ps(near[4]), nhz = _mm_set1_ps(near[5]);
    for (int group = (c.count - 1) / kGroup; group >= 0; --group) {
        if (GroupApart(c, group, near)) continue;
        for (int first = group * kGroup + kGroup - kLanes; first >= group * kGroup; first -= kLanes) {
            __m128 apart = _mm_cmpgt_ps(nlx, _mm_loadu_ps(hi[0] + first));
            apart = _mm_or_ps(apart, _mm_cmpgt_ps(nly, _mm_loadu_ps(hi[1] + first)));
            apart = _mm_or_ps(apart, _mm_cmpgt_ps(nlz, _mm_loadu_ps(hi[2] + first)));
            apart = _mm_or_ps(apart, _mm_cmplt_ps(nhx, _mm_loadu_ps(lo[0] + first)));
            apart = _mm_or_ps(apart, _mm_cmplt_ps(nhy, _mm_loadu_ps(lo[1] + first)));
            apart = _mm_or_ps(apart, _mm_cmplt_ps(nhz, _mm_loadu_ps(lo[2] + first)));
            const unsigned bits = ~static_cast<unsigned>(_mm_movemask_ps(apart)) & 0xFu;
            if (!bits) continue;
            for (int j = kLanes - 1; j >= 0; --j)
                if ((bits & (1u << j)) && objects[first + j]) out.push_back(objects[first + j]);
        }
    }
#else
    for (int slot = c.count - 1; slot >= 0; --slot) {
        if (slot % kGroup == kGroup - 1 && GroupApart(c, slot / kGroup, near)) {
            slot -= kGroup - 1;
            continue;
        }
        bool apart = false;
        for (int i = 0; i < 3; ++i) apart |= near[i] > hi[i][slot] || near[i + 3] < lo[i][slot];
        if (!apart && objects[slot]) out.push_back(objects[slot]);
    }
#endif
}

}  // namespace

void OLIST_CellsAdd(int cell, GOBJ* obj) {
    std::unique_ptr<CellArray>& at = s_cells[cell];
    if (!at) at = std::make_unique<CellArray>();
    CellArray& c = *at;
    if (c.count == c.capacity) {
        if (c.gaps > 0) Compact(c);
        if (c.count == c.capacity) Grow(c);
    }
    const int slot = c.count++;
    c.objects[static_cast<size_t>(slot)] = obj;
    obj->gridSlot = slot;
    float box[6];
    KeptBox(obj, box);
    WriteBox(c, slot, box);
    AddToGroup(c.groups.data() + 6 * (slot / kGroup), box);
}

void OLIST_CellsRemove(int cell, GOBJ* obj) {
    if (!CellIndexValid(cell) || !s_cells[cell]) return;
    CellArray& c = *s_cells[cell];
    const int slot = SlotOf(c, obj);
    if (slot < 0) return;
    ClearSlot(c, slot);  // its group box stays as wide until the cell is compacted
    if (slot == c.count - 1) {
        --c.count;
        while (c.count > 0 && !c.objects[static_cast<size_t>(c.count - 1)]) --c.count, --c.gaps;
    } else {
        ++c.gaps;
    }
    if (c.gaps >= kGapsBeforeCompact && 2 * c.gaps > c.count) Compact(c);
}

void OLIST_CellsClear() {
    for (std::unique_ptr<CellArray>& c : s_cells) c.reset();
}

void OLIST_NoteBounds(GOBJ* obj) {
    if (!obj || !CellIndexValid(obj->gridCell) || !s_cells[obj->gridCell]) return;
    CellArray& c = *s_cells[obj->gridCell];
    const int slot = SlotOf(c, obj);
    if (slot < 0) return;
    obj->gridSlot = slot;
    float box[6];
    KeptBox(obj, box);
    WriteBox(c, slot, box);
    AddToGroup(c.groups.data() + 6 * (slot / kGroup), box);  // narrowed again at compaction
}

const std::vector<GOBJ*>& OLIST_CellObjects(int cell) {
    s_found.clear();
    if (CellIndexValid(cell) && s_cells[cell])
        for (int slot = 0; slot < s_cells[cell]->count; ++slot)
            if (GOBJ* o = s_cells[cell]->objects[static_cast<size_t>(slot)]) s_found.push_back(o);
    return s_found;
}

const std::vector<GOBJ*>& OLIST_CellObjectsNear(int cell, const float* near) {
    s_found.clear();
    if (CellIndexValid(cell) && s_cells[cell]) CollectNear(*s_cells[cell], near, s_found);
    return s_found;
}
