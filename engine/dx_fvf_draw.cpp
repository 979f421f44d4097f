// Drawing a vertex-format array, and turning a strip into a plain triangle list.
#include <cstring>

#include "engine/dx_error_text.h"
#include "engine/dx_fvf_array.h"
#include "platform/gfx/gfx.h"

namespace {

// The module and line a failed draw names in its log line.
constexpr const char* kDrawModule = "qo_DxFVF";
constexpr int32_t kDrawLine = 1643;

}  // namespace

int32_t DxPrimitiveCount(uint32_t primitiveType, uint32_t n) {
    // Counting in signed 64 bits lets a short strip go below zero instead of wrapping: one vertex
    // gives 1 - 2 = -1.
    const int64_t count = n;
    int64_t primitives = 0;
    switch (primitiveType) {
        case kPrimPointList:
            primitives = count;
            break;
        case kPrimLineList:
            primitives = count / 2;
            break;
        case kPrimLineStrip:
            primitives = count - 1;
            break;
        case kPrimTriangleList:
            primitives = count / 3;
            break;
        case kPrimTriangleStrip:
            primitives = count - 2;
            break;
        case kPrimTriangleFan:
            primitives = count - 1;
            break;
        default:
            primitives = 0;
            break;
    }
    return static_cast<int32_t>(primitives);
}

void CDxFVFArray::Draw(plat::GfxDevice* device) {
    if (!device) return;
    // Only whole vertices count, so leftover words at the end of vertexData are not drawn.
    const uint32_t vertices = VertexCount();
    if (stride == 0 || vertices == 0) return;
    const auto type = static_cast<plat::PrimitiveType>(primitiveType);
    // The layout counts 4-byte words but the device takes bytes: a stride of 6 becomes 24.
    const uint32_t byteStride = stride * 4;
    int32_t result;
    if (indexData.count != 0) {
        // An index past the vertices would make the device read outside this array.
        for (uint32_t i = 0; i < indexData.count; ++i) {
            // All indices are checked before SetFVF, so a rejected array leaves the device's
            // format as it was.
            if (indexData[i] >= vertices) {
                DxTraceError(plat::GFXERR_INVALIDCALL, "(Error) FVF DrawPrimitive failed.", kDrawModule, kDrawLine);
                return;
            }
        }
        // With indices, the primitive count follows from their number, not from the vertices; a
        // negative count is passed to the device as 0.
        const int32_t primitives = DxPrimitiveCount(primitiveType, indexData.count);
        device->SetFVF(format);
        result =
            device->DrawIndexedPrimitiveUP(type, 0, vertices, primitives > 0 ? static_cast<uint32_t>(primitives) : 0,
                                           indexData.buffer, plat::FMT_INDEX16, vertexData.buffer, byteStride);
    } else {
        const int32_t primitives = DxPrimitiveCount(primitiveType, vertices);
        device->SetFVF(format);
        result = device->DrawPrimitiveUP(type, primitives > 0 ? static_cast<uint32_t>(primitives) : 0,
                                         vertexData.buffer, byteStride);
    }
    if (result != 0) DxTraceError(result, "(Error) FVF DrawPrimitive failed.", kDrawModule, kDrawLine);
}

int32_t CDxFVFArray::GetTriangleList(uint32_t* destination, uint32_t* outWords, uint32_t* outStride) const {
    const uint32_t vertices = VertexCount();
    // An indexed array is refused because the expansion below walks vertices in storage order and
    // would ignore the indices.
    if (indexData.count != 0 || vertices == 0 || !outWords || !outStride) return 0;
    const int32_t count = DxPrimitiveCount(primitiveType, vertices);
    *outWords = count > 0 ? stride * static_cast<uint32_t>(count) * 3 : 0;
    *outStride = stride;
    // A first call without a destination fetches the sizes, and a second one fills the buffer.
    // Four strip vertices at stride 6 make 2 triangles, so the buffer needs 6 x 2 x 3 = 36 words.
    if (!destination || primitiveType != kPrimTriangleStrip) return 0;
    if (count < 1) return 0;  // a strip of one vertex has no triangle (never a negative count)
    const size_t vertexBytes = sizeof(uint32_t) * stride;
    uint32_t* out = destination;
    // Triangle 0 takes vertices 0, 1, 2 and triangle 1 takes 1, 3, 2, so four strip vertices
    // become six list vertices.
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t a = static_cast<uint32_t>(k);
        // Odd triangles swap their last two vertices so every triangle keeps one winding.
        const uint32_t order[3] = {a, (k & 1) ? a + 2 : a + 1, (k & 1) ? a + 1 : a + 2};
        for (uint32_t v : order) {
            // Copying whole vertices as raw bytes keeps colours and floats bit for bit, whatever
            // the format.
            std::memcpy(out, &vertexData[v * stride], vertexBytes);
            out += stride;
        }
    }
    return count;
}
