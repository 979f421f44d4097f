// One digest of the hull traces over the demo building: every trace kind in 2,048 settings
// (hull, trace mode, slope and wall switches, hit normals, the skipped model and four poses of
// the two brush models), each result, end point and trace global it leaves folded into a
// 64-bit hash. Two builds of the traces agree bit for bit when their digests match.
//
//   bsp_trace_digest                 prints the digest and the number of trace calls
//   bsp_trace_digest box|point N     runs N traces of bsp_trace_bench's sequence instead (for
//                                    counting instructions, e.g. under callgrind)
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_bsp_demo.h"
#include "world/bsp.h"

namespace {

struct Digest {
    uint64_t h = 1469598103934665603ull;
    uint64_t calls = 0;

    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Int(int32_t v) { Bytes(&v, sizeof v); }
    void Floats(const float* v, int n) { Bytes(v, sizeof(float) * static_cast<size_t>(n)); }
};

// A small generator of its own, so that the inputs do not depend on the game's.
struct Gen {
    uint64_t s;
    uint64_t Next() {
        s += 0x9E3779B97F4A7C15ull;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) / 16777216.0f; }
};

// Points of several sorts: anywhere around the building, on whole units (where its planes
// lie), just off whole units, and open points inside.
void MakePoint(Gen& g, const BSPMap* map, float* p) {
    const int sort = g.Below(4);
    for (int i = 0; i < 3; ++i) {
        static const float lo[3] = {-700, -120, -600}, hi[3] = {700, 260, 900};
        float v = g.Range(lo[i], hi[i]);
        if (sort == 1) v = std::floor(v / 4) * 4;
        if (sort == 2) {
            static const float offsets[] = {0.0001f, -0.0001f, 0.00005f, 1.0f / 32, -1.0f / 32, 0.04f, -0.05f, 0.5f};
            v = std::floor(v) + offsets[g.Below(8)];
        }
        p[i] = v;
    }
    if (sort == 3) {
        for (int tries = 0; tries < 64 && !BSP_PointInEmpty(map, p, 0, 0); ++tries)
            for (int i = 0; i < 3; ++i) p[i] = std::floor(g.Range(-620, 620)) + 0.25f * static_cast<float>(g.Below(4));
    }
}

// The end of a segment from `a`: another point, a short or one-axis move, a fall or nothing.
void MakeEnd(Gen& g, const BSPMap* map, const float* a, float* b) {
    std::memcpy(b, a, 3 * sizeof(float));
    switch (g.Below(6)) {
        case 0:
        case 1:
            MakePoint(g, map, b);
            break;
        case 2:
            for (int i = 0; i < 3; ++i) b[i] += g.Range(-0.06f, 0.06f);
            break;
        case 3:
            b[g.Below(3)] += g.Range(-300, 300);
            break;
        case 4:
            b[1] -= g.Range(0, 200);
            for (int i = 0; i < 3; i += 2) b[i] += g.Range(-20, 20);
            break;
        default:
            if (g.Below(2)) b[0] += 0.05f;
            break;
    }
}

struct Setting {
    int hull, mode, steep, vertical, record, skip, pose;
};

// The two brush models in one of four poses: as loaded; the door shut and the lift raised part
// way; the door turning about its hinge; the lift tilted about a pivot beside it.
void SetPose(BSPMap* map, const BSPMap& loaded, int pose) {
    std::memcpy(map->models, loaded.models, sizeof(BSPModel) * static_cast<size_t>(loaded.numModels));
    std::memcpy(map->entities, loaded.entities, sizeof loaded.entities);
    auto entityOf = [&](int model) { return &map->entities[map->models[model].entityIndex]; };
    if (pose == 1) {
        map->models[1].origin[1] = 0;
        map->models[2].origin[1] = 40.5f;
    } else if (pose >= 2) {
        const int model = pose == 2 ? 1 : 2;
        BSPEntity* e = entityOf(model);
        e->kind = 2;
        const float ang = pose == 2 ? 0.61f : 0.23f, c = std::cos(ang), s = std::sin(ang);
        const float pivot[2][3] = {{-20, 0, -200}, {470, 4, -430}};
        std::memcpy(e->pivot, pivot[pose - 2], sizeof e->pivot);
        const float turnY[9] = {c, 0, -s, 0, 1, 0, s, 0, c}, turnX[9] = {1, 0, 0, 0, c, s, 0, -s, c};
        std::memcpy(e->rotation, pose == 2 ? turnY : turnX, sizeof e->rotation);
        for (int i = 0; i < 3; ++i) {
            map->models[model].mins[i] = e->pivot[i] - 200;
            map->models[model].maxs[i] = e->pivot[i] + 200;
        }
    }
}

void Globals(Digest& d) {
    d.Int(gBSPTraceMode);
    d.Floats(gBSPHitNormal, 3);
    d.Int(gBSPFloorHit);
    d.Bytes(&gBSPFloorPlane, sizeof gBSPFloorPlane);
    d.Int(gBSPHitBehind);
    d.Int(gBSPHitModel);
    d.Floats(gBSPLastMoveDelta, 3);
}

void Apply(const Setting& s) {
    gBSPTraceMode = s.mode;
    gBSPSteepSlopeCheck = s.steep;
    gBSPVerticalWalls = s.vertical;
    gBSPRecordHitNormal = s.record;
    gTraceSkipModel = s.skip;
    gBSPFloorHit = 0;
}

void RunSetting(Digest& d, BSPMap* map, const Setting& s, uint64_t seed, int segments) {
    Gen g{seed};
    using TraceFn = int (*)(BSPMap*, const float*, float*, int);
    static const TraceFn traces[] = {BSP_TracePoint, BSP_TraceBox, BSP_TraceBoxStop};
    for (int k = 0; k < segments; ++k) {
        float a[3], b[3];
        MakePoint(g, map, a);
        MakeEnd(g, map, a, b);
        for (TraceFn trace : traces) {
            float end[3] = {b[0], b[1], b[2]};
            Apply(s);
            d.Int(trace(map, a, end, s.hull));
            d.Floats(end, 3);
            Globals(d);
            ++d.calls;
        }
        {
            float end[3] = {b[0], b[1], b[2]};
            Apply(s);
            gBSPTraceMap = map;
            d.Int(BSP_TraceModels(a, end, s.hull));
            d.Floats(end, 3);
            Globals(d);
            ++d.calls;
        }
        for (int model = 1; model <= 2; ++model) {
            float point[3] = {a[0], a[1], a[2]}, delta[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            Apply(s);
            d.Int(BSP_TraceMoveEntity(map, model, point, delta, 56.0f, s.hull, s.mode));
            d.Floats(point, 3);
            Globals(d);
            ++d.calls;
        }
    }
}

int RunDigest() {
    BSPMap* map = benchbsp::LoadDemoBuilding("vornak-bsp-digest");
    if (!map) {
        std::fprintf(stderr, "demo building did not load\n");
        return 1;
    }
    BSPMap* loaded = static_cast<BSPMap*>(std::malloc(sizeof(BSPMap)));
    std::memcpy(loaded, map, sizeof(BSPMap));
    std::vector<BSPModel> models(map->models, map->models + map->numModels);
    loaded->models = models.data();
    Digest d;
    int settings = 0;
    for (int pose = 0; pose < 4; ++pose) {
        SetPose(map, *loaded, pose);
        for (int hull = 0; hull < 4; ++hull)
            for (int mode = 0; mode < 4; ++mode)
                for (int flags = 0; flags < 8; ++flags)
                    for (int skip = -1; skip < 3; ++skip) {
                        const Setting s{hull, mode, flags & 1, (flags >> 1) & 1, (flags >> 2) & 1, skip, pose};
                        RunSetting(d, map, s, static_cast<uint64_t>(settings) * 7919u + 17u, 1200);
                        ++settings;
                    }
    }
    SetPose(map, *loaded, 0);
    std::printf("digest %016llx over %llu trace calls in %d settings\n", static_cast<unsigned long long>(d.h),
                static_cast<unsigned long long>(d.calls), settings);
    std::free(loaded);
    return 0;
}

// bsp_trace_bench's sequence: box traces in hull 1 or point traces in hull 0 between its open
// points.
int RunLoop(bool box, long count) {
    BSPMap* map = benchbsp::LoadDemoBuilding("vornak-bsp-digest");
    if (!map) return 1;
    const std::vector<std::array<float, 3>> points = benchbsp::OpenPoints(map);
    gBSPTraceMode = BSPMODE_SOLID;
    gTraceSkipModel = -1;
    const size_t n = points.size();
    int sum = 0;
    for (long i = 0; i < count; ++i) {
        const auto& a = points[static_cast<size_t>(i) % n];
        const auto& b = points[(static_cast<size_t>(i) * 7 + 3) % n];
        float end[3] = {b[0], b[1], b[2]};
        sum += box ? BSP_TraceBox(map, a.data(), end, 1) : BSP_TracePoint(map, a.data(), end, 0);
    }
    std::printf("%ld %s traces, bits sum %d\n", count, box ? "box" : "point", sum);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) return RunLoop(std::strcmp(argv[1], "box") == 0, std::atol(argv[2]));
    return RunDigest();
}
