// Video textures: a card texture with the size its texture coordinates are measured in.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

struct VideoTexture {
    plat::GfxTexture* texture = nullptr;
    int32_t width = 0;   // texels
    int32_t height = 0;  // texels
};
