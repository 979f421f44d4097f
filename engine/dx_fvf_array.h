// Vertices in a flexible vertex format: the format word, the layout derived from it, the
// raw vertex words and optional 16-bit indices. Filled by the lightning effect and the
// gizmo; drawn straight from this memory (no device buffer) or handed out as a plain
// triangle list.
#pragma once

#include <cstdint>

#include "engine/ge_math.h"
#include "engine/ge_string.h"

namespace plat {
class GfxDevice;
}

// Format word bits.
constexpr uint32_t kFvfXyz = 0x002;       // position, 3 floats
constexpr uint32_t kFvfXyzRhw = 0x004;    // transformed position, 4 floats
constexpr uint32_t kFvfNormal = 0x010;    // 3 floats
constexpr uint32_t kFvfDiffuse = 0x040;   // 32-bit colour
constexpr uint32_t kFvfSpecular = 0x080;  // 32-bit colour
constexpr uint32_t kFvfTexCountMask = 0xF00;
constexpr int kFvfTexCountShift = 8;

// Primitive types.
constexpr uint32_t kPrimPointList = 1;
constexpr uint32_t kPrimLineList = 2;
constexpr uint32_t kPrimLineStrip = 3;
constexpr uint32_t kPrimTriangleList = 4;
constexpr uint32_t kPrimTriangleStrip = 5;
constexpr uint32_t kPrimTriangleFan = 6;

// Primitives that n elements (indices, or vertices when unindexed) make: n for points,
// n / 2 line list, n - 1 line strip, n / 3 triangle list, n - 2 strip, n - 1 fan, 0 for
// any other type. Negative when n is too small for a strip or fan.
int32_t DxPrimitiveCount(uint32_t primitiveType, uint32_t n);

struct DxTexCoordDesc {
    uint32_t offset;     // words from the vertex start
    uint32_t floats;     // floats in the set
    uint32_t dimension;  // 1 to 4: the size code in the format word comes from it
};

class CDxFVFArray {
public:
    uint32_t appliedFormat = 0;  // the format the layout was computed for
    CGeArray<uint32_t> vertexData{128};
    CGeArray<uint16_t> indexData{128};
    uint32_t format = 0;
    uint32_t stride = 0;  // words per vertex
    uint32_t normalOffset = 0, diffuseOffset = 0, specularOffset = 0, texOffset = 0, texSize = 0;
    uint32_t texCoordCount = 0;
    CGeArray<DxTexCoordDesc> texCoords{2};
    uint32_t primitiveType = kPrimTriangleList;

    CDxFVFArray();

    // Primitive type strip; XYZRHW or XYZ, then the diffuse, normal and texture-set bits.
    uint32_t SetFormat(bool transformed, bool diffuse, bool normal, uint32_t textureSets);
    void SetDiffuse(bool on);
    // The normal goes on only for untransformed positions.
    void SetNormal(bool on);
    void SetTexCoordCount(uint32_t n);
    // Recomputes offsets and stride when the format changed (the vertices are then discarded).
    uint32_t ComputeLayout();
    // Appends n uninitialised vertices (after discarding the old ones unless keep); returns
    // the first new index, or the vertex count for n = 0.
    uint32_t Resize(uint32_t n, bool keep);
    uint32_t VertexCount() const { return stride ? vertexData.count / stride : 0; }

    void SetPosition(uint32_t vertex, float x, float y, float z);
    void SetPosition(uint32_t vertex, const CGeVector3& v) { SetPosition(vertex, v.x, v.y, v.z); }
    void SetTexCoord(uint32_t vertex, uint32_t set, float u, float v);
    void FillDiffuse(uint32_t first, uint32_t count, uint32_t colour);
    void FillDiffuseAll(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // A camera-independent rectangle facing along `normal`, as a 4-vertex strip.
    void BuildQuad(const uint8_t colour[4], const CGeVector3& centre, const CGeVector3& normal, float width,
                   float height, uint32_t textureSets);

    // Draws the array from client memory: the format, then one user-pointer draw (indexed
    // when there are indices). Two device calls; nothing for an empty array, a zero stride
    // or a null device. A failed draw is written to the engine log, nothing more.
    void Draw(plat::GfxDevice* device);
    // The triangles of an unindexed strip as a triangle list, whole vertices copied, each
    // triangle with the winding of the strip's first. Sets *outWords to the words a full
    // list needs (stride x triangles x 3) and *outStride; writes into `destination` only
    // when it is given and the array is a strip. Returns the triangles written, or 0 (an
    // indexed or empty array leaves the outputs untouched).
    int32_t GetTriangleList(uint32_t* destination, uint32_t* outWords, uint32_t* outStride) const;

    float* VertexWords(uint32_t vertex) { return reinterpret_cast<float*>(&vertexData[vertex * stride]); }
};

// Two axes perpendicular to d; 1 when d has at least two nonzero components.
int GxPerpendicularAxes(const CGeVector3& d, CGeVector3* a, CGeVector3* b);
