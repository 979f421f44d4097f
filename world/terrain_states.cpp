#include "world/terrain_states.h"

#include "platform/gfx/gfx.h"
#include "render/card_device.h"

using namespace plat;

// Stage 1 takes the previous stage's colour with its texture, stage 2 modulates that by the
// vertex colour; neither touches alpha. Stage 0 stays as the fan drawing sets it.
void Terrain_SetTextureStages() {
    GfxDevice* d = Card_Device();
    if (!d) return;
    d->SetTextureStageState(1, TSS_COLORARG1, TA_CURRENT);
    d->SetTextureStageState(1, TSS_COLORARG2, TA_TEXTURE);
    d->SetTextureStageState(1, TSS_ALPHAOP, TOP_DISABLE);
    d->SetTextureStageState(1, TSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(2, TSS_COLOROP, TOP_MODULATE);
    d->SetTextureStageState(2, TSS_COLORARG1, TA_CURRENT);
    d->SetTextureStageState(2, TSS_COLORARG2, TA_DIFFUSE);
    d->SetTextureStageState(2, TSS_ALPHAOP, TOP_DISABLE);
}
