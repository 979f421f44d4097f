// The two wind animators of the foliage (ground sprites and tree leaves), and the view tests
// both drawings share: a sphere against the view and the fade near the far distance.
#include <algorithm>
#include <cmath>

#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/view_projection.h"
#include "world/foliage_buffers.h"

FoliageWind gGrassWind = {};
FoliageWind gLeafWind = {};

namespace {

constexpr float kTurn = 1024.0f;
constexpr float kGrassBase = 128.0f;
constexpr float kLeafBase = 32.0f;
constexpr float kNearDepth = 8.0f;
constexpr float kFadeStart = 0.66f;  // of the far distance: opaque up to here
constexpr float kFadeSpan = 0.19f;   // then fading out over this much

float Sin1024(float a) { return std::sin(a * 6.28318530718f / kTurn); }

// Angles wrap into one turn; a phase only ever grows.
float Wrap(float a) { return a >= kTurn ? std::fmod(a, kTurn) : a; }

}  // namespace

void Foliage_UpdateGrassWind() {
    FoliageWind& w = gGrassWind;
    w.phase = Wrap(w.phase + static_cast<float>(Rand_Below(128) + 128) * gFrameSec / 2.0f);
    const float s = Sin1024(w.phase);
    w.amplitude = kGrassBase + s * kGrassBase * 0.125f;
    w.swaySpeed = 1.25f - 0.35f * s;
    w.swayPhase = Wrap(w.swayPhase + gFrameSec * 256.0f / w.swaySpeed);
}

void Foliage_UpdateLeafWind() {
    FoliageWind& w = gLeafWind;
    w.phase = Wrap(w.phase + static_cast<float>(Rand_Below(192) + 64) * gFrameSec / 6.0f);
    const float s = Sin1024(w.phase);
    w.amplitude = s * kLeafBase;
    w.swaySpeed = 1.8f - s;
    w.swayPhase = Wrap(w.swayPhase + gFrameSec * 256.0f / w.swaySpeed);
}

int Foliage_SphereInView(const float* point, const CardView* view, float radius) {
    float c[3];
    Card_WorldToCamera(view, point, c);
    if (c[2] + radius < kNearDepth || c[2] - radius > gViewFarDistance) return 0;
    for (int i = 2; i < 6; ++i) {
        const ViewPlane& p = view->planes[i];
        if (c[0] * p.normal[0] + c[1] * p.normal[1] + c[2] * p.normal[2] - p.offset + radius < 0) return 0;
    }
    return 1;
}

int Foliage_DistanceFade(const float* point, const CardView* view) {
    const float far = gViewFarDistance;
    const float dx = point[0] - view->position[0], dy = point[1] - view->position[1], dz = point[2] - view->position[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d <= kFadeStart * far || far <= 0) return 0;
    const float span = kFadeSpan * far;
    const int fade = static_cast<int>(std::min(d - kFadeStart * far, span) * 255.0f / span);
    return std::clamp(fade, 0, 255);
}
