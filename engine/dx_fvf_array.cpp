/*
 * Turns a vertex format word into a packed layout and writes positions, texture coordinates and
 * colours into the raw words by that layout. SetFormat builds the word bit by bit and ends in
 * ComputeLayout, which sets the offsets and stride the writers index with. Resize has to come
 * after it, because a changed format empties the vertices. BuildQuad runs the whole sequence for a
 * four-corner strip.
 */
#include "engine/dx_fvf_array.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t SizeCode(uint32_t dimension) {
    switch (dimension) {
        case 1: return 3;
        case 2: return 0;
        case 3: return 1;
        case 4: return 2;
        default: return 0;
    }
}

}  // namespace

CDxFVFArray::CDxFVFArray() {
    DxTexCoordDesc initial[8];
    for (auto& d : initial) d = DxTexCoordDesc{0, 2, 2};
    texCoords.Append(8, initial);
}

uint32_t CDxFVFArray::SetFormat(bool transformed, bool diffuse, bool normal, uint32_t textureSets) {
    primitiveType = kPrimTriangleStrip;
    format = transformed ? kFvfXyzRhw : kFvfXyz;
    SetDiffuse(diffuse);
    SetNormal(normal);
    // Must come last: SetDiffuse and SetNormal change only the format word, and this call
    // recomputes the layout from it.
    SetTexCoordCount(textureSets);
    return stride;
}

void CDxFVFArray::SetDiffuse(bool on) {
    if (on) format |= kFvfDiffuse;
    else format &= ~kFvfDiffuse;
}

void CDxFVFArray::SetNormal(bool on) {
    if (on && !(format & kFvfXyzRhw)) format |= kFvfNormal;
    else format &= ~kFvfNormal;
}

void CDxFVFArray::SetTexCoordCount(uint32_t n) {
    if (n > 8) n = 8;  // the format word has room for eight sets
    while (texCoords.count < n) {
        DxTexCoordDesc d{0, 2, 2};
        texCoords.Append(1, &d);
    }
    format &= ~(kFvfTexCountMask | 0xFFFF0000u);
    format |= n << kFvfTexCountShift;
    // Each set owns two bits from bit 16 up: set 1 with dimension 3 has code 1, shifted by 18,
    // which is 0x40000.
    for (uint32_t i = 0; i < n; ++i) format |= SizeCode(texCoords[i].dimension) << (16 + 2 * i);
    texCoordCount = n;
    ComputeLayout();
}

uint32_t CDxFVFArray::ComputeLayout() {
    if (format == appliedFormat) return stride;
    vertexData.Empty();
    // Untransformed vertices with diffuse and one two-float set give diffuseOffset 3, texOffset 4
    // and a stride of 6 words.
    uint32_t bytes = (format & kFvfXyzRhw) ? 16 : 12;
    normalOffset = diffuseOffset = specularOffset = 0;
    if (format & kFvfNormal) {
        normalOffset = bytes / 4;
        bytes += 12;
    }
    if (format & kFvfDiffuse) {
        diffuseOffset = bytes / 4;
        bytes += 4;
    }
    if (format & kFvfSpecular) {
        specularOffset = bytes / 4;
        bytes += 4;
    }
    texOffset = bytes / 4;
    uint32_t texStart = bytes;
    for (uint32_t i = 0; i < texCoordCount && i < texCoords.count; ++i) {
        texCoords[i].offset = bytes / 4;
        bytes += 4 * texCoords[i].floats;
    }
    texSize = (bytes - texStart) / 4;
    stride = bytes / 4;
    appliedFormat = format;
    return stride;
}

uint32_t CDxFVFArray::Resize(uint32_t n, bool keep) {
    if (!keep) vertexData.Empty();
    if (n == 0 || stride == 0) return VertexCount();
    // The array counts words, so the division turns a word index into a vertex index: word 24 at
    // stride 6 is vertex 4.
    return vertexData.Append(n * stride, nullptr) / stride;
}

void CDxFVFArray::SetPosition(uint32_t vertex, float x, float y, float z) {
    if (vertex >= VertexCount()) return;
    float* w = VertexWords(vertex);
    w[0] = x;
    w[1] = y;
    w[2] = z;
}

void CDxFVFArray::SetTexCoord(uint32_t vertex, uint32_t set, float u, float v) {
    if (vertex >= VertexCount() || set >= texCoordCount) return;
    float* w = VertexWords(vertex) + texCoords[set].offset;
    w[0] = u;
    w[1] = v;
}

void CDxFVFArray::FillDiffuse(uint32_t first, uint32_t count, uint32_t colour) {
    if (!(format & kFvfDiffuse)) return;
    uint32_t total = VertexCount();
    for (uint32_t i = first; i < first + count && i < total; ++i) vertexData[i * stride + diffuseOffset] = colour;
}

void CDxFVFArray::FillDiffuseAll(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Packed as alpha, red, green, blue from the top byte: r 255, g 128, b 0, a 255 becomes
    // 0xFFFF8000.
    uint32_t colour = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
                      static_cast<uint32_t>(g) << 8 | b;
    FillDiffuse(0, VertexCount(), colour);
}

void CDxFVFArray::BuildQuad(const uint8_t colour[4], const CGeVector3& centre, const CGeVector3& normal, float width,
                            float height, uint32_t textureSets) {
    SetFormat(false, true, false, textureSets);
    Resize(4, false);
    FillDiffuseAll(colour[0], colour[1], colour[2], colour[3]);
    CGeVector3 r, u;
    GxPerpendicularAxes(normal, &r, &u);
    // The second axis comes back as long as the normal, so both are made unit length before the
    // half sizes scale them.
    if (r.LengthSquared() > 0) r.Normalize();
    if (u.LengthSquared() > 0) u.Normalize();
    r.Scale(width / 2);
    u.Scale(height / 2);
    // Corners run left-bottom, left-top, right-bottom, right-top along r and u, the order a strip
    // needs to cover the rectangle.
    const float sr[4] = {-1, -1, 1, 1};
    const float su[4] = {-1, 1, -1, 1};
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (uint32_t v = 0; v < 4; ++v) {
        SetPosition(v, centre.x + sr[v] * r.x + su[v] * u.x, centre.y + sr[v] * r.y + su[v] * u.y,
                    centre.z + sr[v] * r.z + su[v] * u.z);
        for (uint32_t s = 0; s < texCoordCount; ++s) SetTexCoord(v, s, uv[v][0], uv[v][1]);
    }
}

int GxPerpendicularAxes(const CGeVector3& d, CGeVector3* a, CGeVector3* b) {
    int nonzero = (d.x != 0) + (d.y != 0) + (d.z != 0);
    if (nonzero >= 2) {
        // Two nonzero components mean y or z is nonzero, so s is never 0. For d = (1, 3, 4), s is
        // 5 and a is (0, 0.8, -0.6).
        float s = std::sqrt(d.y * d.y + d.z * d.z);
        a->Set(0, d.z / s, -d.y / s);
        CGeVector3::Cross(b, *a, d);
        return 1;
    }
    if (d.x != 0) {
        a->Set(0, 1, 0);
        b->Set(0, 0, 1);
    } else if (d.y != 0) {
        a->Set(0, 0, 1);
        b->Set(1, 0, 0);
    } else {
        // A zero vector also lands here, so the axes are usable even without a direction.
        a->Set(0, 1, 0);
        b->Set(1, 0, 0);
    }
    return 0;
}
