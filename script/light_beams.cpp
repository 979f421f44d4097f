// Light beams.
#include "script/light_beams.h"

#include <cstring>

#include "objects/effect_missiles.h"
#include "objects/effects_frame.h"

LightBeam gLightBeam[kMaxLightBeams];
int32_t gLightBeamCount;

namespace {

struct BeamStyle {
    float width;
    int red, green, blue;
    int alpha;
};
constexpr BeamStyle kBeamStyles[] = {
    {32.0f, 80, 80, 255, 145},
    {52.0f, 255, 224, 0, 145},
};
constexpr int kBeamStyleCount = static_cast<int>(sizeof kBeamStyles / sizeof kBeamStyles[0]);

}  // namespace

void LightBeam_Add(const float* start, const float* end, int style, int key) {
    if (gLightBeamCount >= kMaxLightBeams) return;
    LightBeam& b = gLightBeam[gLightBeamCount++];
    b.style = style;
    b.key = key;
    std::memcpy(b.start, start, sizeof b.start);
    std::memcpy(b.end, end, sizeof b.end);
}

// Each later beam moves down one place, so the live beams stay at 0 to count - 1 in the order they
// were added. With a repeated key only the earliest goes; another call takes the next.
void LightBeam_Remove(int key) {
    for (int i = 0; i < gLightBeamCount; ++i) {
        if (gLightBeam[i].key != key) continue;
        for (int k = i + 1; k < gLightBeamCount; ++k) gLightBeam[k - 1] = gLightBeam[k];
        --gLightBeamCount;
        return;
    }
}

void LightBeams_Draw() {
    for (int i = 0; i < gLightBeamCount; ++i) {
        const LightBeam& b = gLightBeam[i];
        // LightBeam_Add stores the style unchecked, so the range test has to stand here, before
        // the table is indexed.
        if (b.style < 0 || b.style >= kBeamStyleCount) continue;
        const BeamStyle& s = kBeamStyles[b.style];
        DrawBeam(gEffectView, b.start, b.end, s.width, s.red, s.green, s.blue, s.alpha);
    }
}

// The old entries keep their bytes; the count alone decides what the loops reach and where the
// next beam goes.
void LightBeams_Reset() { gLightBeamCount = 0; }
