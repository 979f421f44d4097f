/*
 * Checks how a vertex array lays out its vertices in 32-bit words, how it keeps or drops them, and
 * how it builds a quad. SetFormat comes first: it derives the offsets and the stride by which the
 * vertices are then sized and found. The expected values are worked out by hand from those word
 * counts.
 */
#include "engine/dx_fvf_array.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DxFvfArray, LayoutOfTheLightningVertex) {
    CDxFVFArray a;
    EXPECT_EQ(a.primitiveType, kPrimTriangleList);
    // Three words of position, one of diffuse and two for a texture coordinate pair make 6. The
    // call also turns the primitive type from list to strip.
    EXPECT_EQ(a.SetFormat(false, true, false, 1), 6u);
    EXPECT_EQ(a.primitiveType, kPrimTriangleStrip);
    EXPECT_EQ(a.format, kFvfXyz | kFvfDiffuse | (1u << kFvfTexCountShift));
    EXPECT_EQ(a.diffuseOffset, 3u);
    EXPECT_EQ(a.texCoords[0].offset, 4u);

    a.SetFormat(true, false, true, 0);  // a transformed position never takes a normal
    EXPECT_EQ(a.format & kFvfNormal, 0u);
    EXPECT_EQ(a.stride, 4u);
    a.SetFormat(false, false, true, 2);
    EXPECT_EQ(a.normalOffset, 3u);
    EXPECT_EQ(a.stride, 3u + 3u + 4u);
}

TEST(DxFvfArray, FormatChangeDiscardsVerticesSameFormatKeepsThem) {
    CDxFVFArray a;
    a.SetFormat(false, true, false, 1);
    EXPECT_EQ(a.Resize(3, false), 0u);
    // With true, Resize adds to what is there and returns the index of the first new vertex: 3
    // after three vertices. Adding 0 just reads the count, 5.
    EXPECT_EQ(a.Resize(2, true), 3u);
    EXPECT_EQ(a.Resize(0, true), 5u);
    a.SetFormat(false, true, false, 1);
    EXPECT_EQ(a.VertexCount(), 5u);
    a.SetFormat(false, false, false, 1);
    EXPECT_EQ(a.VertexCount(), 0u);

    a.Resize(2, false);
    uint32_t before[16];
    ASSERT_LE(a.vertexData.count, 16u);
    std::memcpy(before, a.vertexData.buffer, sizeof(uint32_t) * a.vertexData.count);
    a.FillDiffuse(0, 2, 0xFFFFFFFFu);  // no diffuse in this format: nothing changes
    EXPECT_EQ(std::memcmp(before, a.vertexData.buffer, sizeof(uint32_t) * a.vertexData.count), 0);
}

TEST(DxFvfArray, QuadFacesItsNormal) {
    CDxFVFArray a;
    const uint8_t colour[4] = {255, 0, 0, 180};
    a.BuildQuad(colour, CGeVector3{1, 2, 3}, CGeVector3{0, 0, 1}, 4, 2, 1);
    ASSERT_EQ(a.VertexCount(), 4u);
    // The colour bytes come as red, green, blue, alpha and are packed with alpha on top: 180 is
    // 0xB4.
    EXPECT_EQ(a.vertexData[a.diffuseOffset], 0xB4FF0000u);
    float* v0 = a.VertexWords(0);
    float* v3 = a.VertexWords(3);
    // Axes of (0,0,1) are y and x: width along y, height along x.
    EXPECT_FLOAT_EQ(v0[0], 0);
    EXPECT_FLOAT_EQ(v0[1], 0);
    EXPECT_FLOAT_EQ(v0[2], 3);
    // The corners lie half a side from the centre (1, 2): x = 1 + 2/2 = 2 and y = 2 + 4/2 = 4.
    EXPECT_FLOAT_EQ(v3[0], 2);
    EXPECT_FLOAT_EQ(v3[1], 4);
    EXPECT_FLOAT_EQ(v0[a.texCoords[0].offset + 1], 1.0f);

    CGeVector3 p, q;
    EXPECT_EQ(GxPerpendicularAxes(CGeVector3{0, 3, 4}, &p, &q), 1);
    EXPECT_FLOAT_EQ(p.y, 0.8f);
    EXPECT_FLOAT_EQ(p.z, -0.6f);
}
