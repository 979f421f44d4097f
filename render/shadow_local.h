// Internals shared by the shadow files: the shared dynamic buffers.
#pragma once

#include "platform/gfx/gfx.h"

plat::GfxBuffer* Shadow_IndexBuffer();   // 16-bit indices, Shadow_IndexCapacity() of them
plat::GfxBuffer* Shadow_VertexBuffer();  // 12-byte positions, Shadow_VertexCapacity() bytes
