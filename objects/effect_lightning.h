// The lightning effects (types 92, 93 and 137): an effect record that drives one lightning
// object of the engine library through the cpp_fx bridge, with two particle bursts at the
// struck end once the bolt has stood for 350 ms.
#pragma once

#include <cstdint>

struct CardView;
struct EffectRecord;

// 1 once a lightning has handed this frame's view to the engine; UpdateEffects clears it.
extern int32_t gLightningViewSet;

void Lightning_Update(EffectRecord* effect);
void Lightning_Draw(EffectRecord* effect, const CardView* view);
