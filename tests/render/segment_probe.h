// A segment against the triangles of a posed instance, built from the collision primitives
// alone: what the collision tests and the collision benchmark probe models with.
#pragma once

#include <algorithm>

#include "render/model_collision.h"
#include "render/model_manager.h"

namespace colltest {

// The nearest point where the segment a-b meets a collision triangle of the posed instance
// ("NOCOLL_" meshes skipped); false without one. Mesh and triangle boxes are tested first.
inline bool SegmentHitsInstance(ZEMModel* m, const float* a, const float* b, float* hit) {
    ModelInfo* info = GranModelIndex(m);
    ModelColl_FillScratch(m);
    if (!ModelColl_ScratchHolds(m)) return false;
    const float* v = ModelColl_ScratchVertices(ModelColl_MeshVertexTotal(info));
    ModelCollSegment seg;
    ModelColl_SetSegment(&seg, a, b);
    ModelCollBox reach;
    ModelColl_TriangleBox(&reach, a, b, b);
    bool any = false;
    for (int p = 0; p < info->partCount && p < m->partCount; ++p)
        for (int k = 0; k < info->parts[p].meshCount; ++k) {
            int n = ModelColl_MeshScratchCount(m, info, p, k);
            const float* mv = v;
            v += 3 * n;
            const ZEMCollisionRec& col = info->parts[p].collision[k];
            const ZEMMeshBounds& mb = m->parts[p].meshBounds[k];
            ModelCollBox meshBox = {{mb.min[0], mb.min[1], mb.min[2]}, {mb.max[0], mb.max[1], mb.max[2]}};
            if (n == 0 || !ModelColl_BoxesOverlap(&meshBox, &reach)) continue;
            if (ModelColl_MeshClass(info->parts[p].meshes[k].mesh->name.c_str()) == MODELCOLL_NOCOLL) continue;
            for (int t = 0; t + 2 < col.indexCount; t += 3) {
                const float *P = mv + 3 * col.indices[t], *Q = mv + 3 * col.indices[t + 1],
                            *S = mv + 3 * col.indices[t + 2];
                ModelCollBox tb;
                ModelColl_TriangleBox(&tb, P, Q, S);
                if (!ModelColl_BoxesOverlap(&tb, &reach)) continue;
                ModelCollTriangle tri;
                ModelColl_SetTriangle(&tri, P, Q, S);
                float p3[3];
                if (ModelColl_SegmentHitsPlane(&tri, &seg, p3) && ModelColl_PointInTriangle(&tri, p3)) {
                    any = true;
                    if (hit) std::copy(p3, p3 + 3, hit);
                    ModelColl_SetSegment(&seg, a, p3);  // keep the nearest
                    ModelColl_TriangleBox(&reach, a, p3, p3);
                }
            }
        }
    return any;
}

}  // namespace colltest
