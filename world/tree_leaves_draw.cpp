// Tree leaf cards: a camera-facing quad at every leaf bone of a tree model's part, turned and
// shifted by the leaf wind. The cards are placed in world space here and drawn with an
// identity world transform, one draw per leaf texture and part instead of one per card.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/model/model.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/model_shaders.h"
#include "render/model_texture.h"
#include "render/view.h"
#include "world/foliage_buffers.h"
#include "world/foliage_local.h"

using namespace plat;

namespace {

constexpr float kTurn = 1024.0f;
constexpr float kTwoPi = 6.28318530718f;

std::vector<PNT332Vertex> s_cards[2];  // per texture: first leaves, second leaves

void Normalise(float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0)
        for (int k = 0; k < 3; ++k) v[k] /= l;
}

// The card's four corners: the leaf quad turned by `sway` (1024ths of a turn) about its normal
// and shifted by (0.05, 0.033) x `shift`, then laid on the right and up axes round `pos`,
// facing the camera along `d`.
void AddCard(std::vector<PNT332Vertex>& out, const float* pos, float size, float sway, float shift,
             const float* camera) {
    float d[3] = {pos[0] - camera[0], pos[1] - camera[1], pos[2] - camera[2]};
    Normalise(d);
    float right[3] = {d[2], 0.0f, -d[0]};
    if (right[0] * right[0] + right[2] * right[2] < 0.1f) {
        // Seen from straight above or below: any level axis will do.
        right[0] = 1.0f;
        right[1] = right[2] = 0.0f;
    }
    Normalise(right);
    float up[3] = {d[1] * right[2] - d[2] * right[1], d[2] * right[0] - d[0] * right[2],
                   d[0] * right[1] - d[1] * right[0]};
    Normalise(up);
    const float a = sway * kTwoPi / kTurn, c = std::cos(a), s = std::sin(a);
    const float tx = 0.05f * shift, ty = 0.033f * shift;
    for (const FoliageQuadCorner& q : kFoliageLeafQuad) {
        const float x = (q.x * c - q.y * s + tx) * size, y = (q.x * s + q.y * c + ty) * size;
        PNT332Vertex v;
        for (int k = 0; k < 3; ++k) {
            v.position[k] = pos[k] + x * right[k] + y * up[k];
            v.normal[k] = -d[k];
        }
        v.uv[0] = q.u;
        v.uv[1] = q.v;
        out.push_back(v);
    }
}

bool NameStarts(const std::string& name, const char* prefix) {
    return strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0;
}

void DrawCards(GfxDevice* d, ::ModelTexture* tex, const std::vector<PNT332Vertex>& cards) {
    if (!tex || cards.empty()) return;
    Card_BindStage0(tex->texture);
    const uint16_t* indices = Foliage_QuadPattern();
    for (size_t first = 0; first < cards.size(); first += kFoliageQuadVertices) {
        const size_t n = std::min<size_t>(kFoliageQuadVertices, cards.size() - first);
        d->DrawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, static_cast<uint32_t>(n), static_cast<uint32_t>(n / 2), indices,
                                  FMT_INDEX16, cards.data() + first, sizeof(PNT332Vertex));
    }
}

}  // namespace

void DrawTreeLeaves(ZEMModel* inst, int part, void* foliage) {
    auto* f = static_cast<FoliageData*>(foliage);
    GfxDevice* d = Card_Device();
    if (!f || !d || !inst || part < 0 || part >= inst->partCount || f->referenceScale == 0) return;
    const ZEMModelPart& p = inst->parts[part];
    const ModelSkeleton* skeleton = p.instance ? GetSourceSkeleton(p.instance) : nullptr;
    if (!skeleton || !p.worldPose) return;
    const int n = std::min(static_cast<int>(skeleton->bones.size()), GetWorldPoseBoneCount(p.worldPose));
    Matrix4 saved, world;
    d->GetTransform(TS_WORLD, &saved);
    ZEMModel_WorldMatrix(inst, nullptr, &world);
    const float b = inst->scale / f->referenceScale;
    const float sizes[2] = {b * f->leafSize, f->second ? b * f->secondSize : 0.0f};
    for (auto& cards : s_cards) cards.clear();
    for (int i = 0; i < n; ++i) {
        const std::string& name = skeleton->bones[static_cast<size_t>(i)].name;
        const int which = NameStarts(name, "LeafBase") ? 0 : (f->second && NameStarts(name, "BLeafBase") ? 1 : -1);
        if (which < 0) continue;
        const float wave = std::sin((static_cast<float>(i) * 512.0f / static_cast<float>(n) +
                                     static_cast<float>(i) * 96.0f + gLeafWind.swayPhase) *
                                    kTwoPi / kTurn);
        const float* t = GetWorldPose4x4(p.worldPose, i) + 12;
        float pos[3];
        for (int k = 0; k < 3; ++k)
            pos[k] = t[0] * world.m[0][k] + t[1] * world.m[1][k] + t[2] * world.m[2][k] + world.m[3][k];
        if (!Foliage_SphereInView(pos, &gMainView, sizes[which] / 2)) continue;
        // The shift is the sway over the amplitude: the wave itself, defined in a calm too.
        AddCard(s_cards[which], pos, sizes[which], wave * gLeafWind.amplitude, wave, gMainView.position);
    }
    if (s_cards[0].empty() && s_cards[1].empty()) return;
    d->SetTransform(TS_WORLD, Matrix4{});
    Card_SetMirroredState(RS_LIGHTING, 1);
    ModelShader_Begin(inst);  // the shader path takes the identity world from the transform
    Card_SetTwoSided(1);
    DrawCards(d, f->leaf, s_cards[0]);
    DrawCards(d, f->second, s_cards[1]);
    const bool mirrored = (gModelMirror & 3) || (inst->flags & ZEMF_MIRRORED);
    Card_SetMirroredState(RS_CULLMODE, mirrored ? CULL_CW : CULL_CCW);
    d->SetTransform(TS_WORLD, saved);
}
