/*
 * Checks the way from a filled vertex array to the device: counting primitives, unrolling a strip
 * into a list, drawing, and logging a refused draw by its error name. Most array tests start from
 * FillNumbered, whose words tell where they came from. A recording device keeps the draw calls for
 * comparison, and a log hook collects the error lines in g_lines, which the logging tests share. A
 * test that sets the hook takes it off again at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dx_error_text.h"
#include "engine/dx_fvf_array.h"
#include "engine/ge_log.h"
#include "tests/engine/recording_device.h"

namespace {

// A strip of n vertices whose words are (vertex number, word number) so copies can be traced.
void FillNumbered(CDxFVFArray* a, uint32_t n) {
    // The format is set before the size, as a change of format discards the vertices. It also
    // makes the array a strip, so a test that wants a list sets primitiveType after this call.
    // Word 2 of vertex 3 holds 302; the numbers stay distinct while the stride is at most 100.
    a->SetFormat(false, true, false, 1);
    a->Resize(n, false);
    for (uint32_t v = 0; v < n; ++v)
        for (uint32_t w = 0; w < a->stride; ++w) a->vertexData[v * a->stride + w] = v * 100 + w;
}

std::vector<std::string> g_lines;
// Drops the line's closing newline so that tests can compare the end of the text directly.
void KeepLine(const char* line) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    g_lines.push_back(text);
}

}  // namespace

TEST(DxFvfDraw, PrimitiveCountsByType) {
    struct Case {
        uint32_t type, n;
        int32_t expected;
    } cases[] = {{kPrimPointList, 7, 7},
                 {kPrimLineList, 7, 3},
                 {kPrimLineStrip, 7, 6},
                 {kPrimTriangleList, 9, 3},
                 {kPrimTriangleList, 8, 2},
                 {kPrimTriangleStrip, 5, 3},
                 {kPrimTriangleFan, 5, 4},
                 {kPrimTriangleStrip, 1, -1},
                 {0, 9, 0},
                 {7, 9, 0}};
    // Lists divide and drop the remainder: 7 line-list vertices give 3 lines, 8 triangle-list
    // vertices give 2 triangles. A triangle strip gives n - 2 without clamping, so one vertex
    // yields -1 and the result has to be signed. The types 0 and 7 give 0.
    for (const Case& c : cases) EXPECT_EQ(DxPrimitiveCount(c.type, c.n), c.expected) << c.type << " " << c.n;
}

TEST(DxFvfDraw, StripBecomesListWithOneWinding) {
    CDxFVFArray a;
    FillNumbered(&a, 6);
    uint32_t words = 0, stride = 0;
    EXPECT_EQ(a.GetTriangleList(nullptr, &words, &stride), 0);  // size only
    EXPECT_EQ(stride, 6u);
    EXPECT_EQ(words, 12u * 6u);
    // Six spare words, one vertex's worth, stand behind the list to show a write past its end.
    std::vector<uint32_t> list(words + 6, 0xDEADBEEFu);
    EXPECT_EQ(a.GetTriangleList(list.data(), &words, &stride), 4);
    // Every second triangle of a strip is wound the other way, so its last two vertices are
    // swapped: strip triangle 1, 2, 3 comes out as 1, 3, 2. Six vertices give four triangles, 12
    // list vertices in all.
    const uint32_t expectedOrder[12] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
    for (uint32_t i = 0; i < 12; ++i)
        for (uint32_t w = 0; w < 6; ++w) EXPECT_EQ(list[i * 6 + w], expectedOrder[i] * 100 + w) << i << " " << w;
    EXPECT_EQ(list[words], 0xDEADBEEFu);  // nothing past the list
}

TEST(DxFvfDraw, TriangleListsReportTheirSizeOnly) {
    CDxFVFArray a;
    FillNumbered(&a, 7);
    a.primitiveType = kPrimTriangleList;
    uint32_t words = 0, stride = 0;
    std::vector<uint32_t> list(64, 7u);
    EXPECT_EQ(a.GetTriangleList(list.data(), &words, &stride), 0);
    // Seven vertices hold two whole triangles, so the size is 2 * 3 vertices of 6 words, 36; the
    // seventh is left out. The return is 0 and the buffer keeps its 7s, since nothing is copied.
    EXPECT_EQ(words, 6u * 2u * 3u);
    EXPECT_EQ(list[0], 7u);

    // A strip of two vertices has no triangle.
    FillNumbered(&a, 2);
    EXPECT_EQ(a.GetTriangleList(list.data(), &words, &stride), 0);
    EXPECT_EQ(words, 0u);
    EXPECT_EQ(list[0], 7u);

    // Indexed and empty arrays leave the outputs alone.
    FillNumbered(&a, 6);
    uint16_t idx[3] = {0, 1, 2};
    a.indexData.Append(3, idx);
    // The value 99 is a marker: it is still there afterwards if the call returned without writing
    // its outputs.
    words = stride = 99;
    EXPECT_EQ(a.GetTriangleList(list.data(), &words, &stride), 0);
    EXPECT_EQ(words, 99u);
    CDxFVFArray empty;
    EXPECT_EQ(empty.GetTriangleList(list.data(), &words, &stride), 0);
    EXPECT_EQ(stride, 99u);
}

TEST(DxFvfDraw, DrawsWithTwoDeviceCalls) {
    RecordingDevice dev;
    CDxFVFArray a;
    FillNumbered(&a, 5);
    a.Draw(dev.get());
    // The recorded text gives the primitive type, then the primitive count: 5 is the strip, and
    // five vertices make 5 - 2 = 3 triangles.
    EXPECT_EQ(dev.Draws(), std::vector<std::string>{"DrawPrimitiveUP 5 3"});
    EXPECT_EQ(dev->fvf, a.format);
    EXPECT_EQ(dev->stats().drawCalls, 1u);
    EXPECT_EQ(plat::Gfx_RecordedVertices().size(), 5u * 24u);  // stride 6 words = 24 bytes

    // Nine indices as a triangle list: three primitives over the five vertices.
    plat::Gfx_ClearRecordedCalls();
    // Left as a strip, the nine indices would count as seven triangles instead of three.
    a.primitiveType = kPrimTriangleList;
    const uint16_t idx[9] = {0, 1, 2, 2, 1, 3, 2, 3, 4};
    a.indexData.Append(9, idx);
    a.Draw(dev.get());
    EXPECT_EQ(dev.Draws(), std::vector<std::string>{"DrawIndexedPrimitiveUP 4 3"});
}

TEST(DxFvfDraw, EmptyArraysAndNoDeviceMakeNoCall) {
    RecordingDevice dev;
    CDxFVFArray empty;
    empty.SetFormat(false, true, false, 1);
    empty.Draw(dev.get());
    CDxFVFArray noStride;  // format never set: stride 0
    noStride.Draw(dev.get());
    EXPECT_TRUE(dev.Draws().empty());
    EXPECT_EQ(dev->stats().drawCalls, 0u);
    CDxFVFArray a;
    FillNumbered(&a, 4);
    a.Draw(nullptr);  // nothing to crash on
}

TEST(DxFvfDraw, FailedDrawsAreLoggedByName) {
    RecordingDevice dev;
    g_GeLog.SetLineHook(KeepLine);
    CDxFVFArray a;
    // The draw does reach the device here, with a count of 2 - 2 = 0 primitives, and the log line
    // comes from the result it returns.
    FillNumbered(&a, 2);  // a strip of two vertices: no primitive, refused by the device
    a.Draw(dev.get());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("(Error) FVF DrawPrimitive failed. Err(D3DERR_INVALIDCALL) (File:qo_DxFVF,1643)"),
              std::string::npos)
        << g_lines[0];

    // An index past the vertices is refused before the device sees it.
    g_lines.clear();
    FillNumbered(&a, 3);
    // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
    const uint16_t idx[3] = {0, 1, 3};
    a.indexData.Append(3, idx);
    a.primitiveType = kPrimTriangleList;
    a.Draw(dev.get());
    EXPECT_TRUE(dev.Draws().empty());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("Err(D3DERR_INVALIDCALL)"), std::string::npos);
    // The log is global and outlives the test, so the hook would go on collecting lines from later
    // tests.
    g_GeLog.SetLineHook(nullptr);
}

TEST(DxErrorText, NamesTheResultsTheLayersReturn) {
    struct Case {
        int32_t code;
        const char* name;
    } cases[] = {{0, "S_OK"},
                 {1, "S_FALSE"},
                 {plat::GFXERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
                 {plat::GFXERR_DEVICELOST, "D3DERR_DEVICELOST"},
                 {plat::GFXERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
                 {static_cast<int32_t>(0x8007000Eu), "E_OUTOFMEMORY"},
                 {static_cast<int32_t>(0x80004005u), "E_FAIL"},
                 {-7, "Unknown"},
                 {12345, "Unknown"}};
    for (const Case& c : cases) EXPECT_STREQ(DxErrorText(c.code), c.name) << c.code;
}

TEST(DxErrorText, TraceLineFormsFollowTheArguments) {
    g_GeLog.SetLineHook(KeepLine);
    // A null file drops the whole location even when a line number is given, and a line of -1
    // drops just the number. Null text leaves the space before Err. Result 0 writes nothing.
    struct Case {
        int32_t result;
        const char* text;
        const char* file;
        int32_t line;
        const char* expected;  // null: no line
    } cases[] = {
        {0, "Draw", "x.cpp", 5, nullptr},
        {plat::GFXERR_INVALIDCALL, "Draw", nullptr, 5, "Draw Err(D3DERR_INVALIDCALL)"},
        {plat::GFXERR_INVALIDCALL, "Draw", "x.cpp", -1, "Draw Err(D3DERR_INVALIDCALL) (File:x.cpp)"},
        {plat::GFXERR_DEVICELOST, "Draw", "x.cpp", 12, "Draw Err(D3DERR_DEVICELOST) (File:x.cpp,12)"},
        {1, nullptr, nullptr, 0, " Err(S_FALSE)"},  // success codes other than 0 are written too
    };
    for (const Case& c : cases) {
        g_lines.clear();
        DxTraceError(c.result, c.text, c.file, c.line);
        if (!c.expected) {
            EXPECT_TRUE(g_lines.empty());
            continue;
        }
        ASSERT_EQ(g_lines.size(), 1u);
        const std::string& line = g_lines[0];
        // Must hold before the subtraction below: on a shorter line the unsigned difference would
        // wrap and substr would throw. Only the end is compared, so the log may put text of its
        // own in front.
        ASSERT_GE(line.size(), std::string(c.expected).size());
        EXPECT_EQ(line.substr(line.size() - std::string(c.expected).size()), c.expected) << line;
    }
    g_GeLog.SetLineHook(nullptr);
}
