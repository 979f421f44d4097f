/*
 * Drives a lightning bolt effect through its public calls and compares the results with values
 * worked out by hand or by a second copy of the formula. The usual path sets endpoints and timing
 * through SetParams, then calls Update with a view holding a clock in milliseconds and a camera
 * position, and reads the two ribbons back as raw vertex words. Update builds with the time
 * reached before its own step and adds the step afterwards, and the first Update has a step of
 * zero, so expected values lag the clock by one frame. Random strikes are made repeatable by
 * seeding the effect's generator.
 */
#include "engine/ge_lightning_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/recording_device.h"

namespace {

// Row 3 is the translation row of the camera matrix, so the default camera sits at the origin. The
// clock counts milliseconds: a difference of 500 moves the effect's elapsed time by 0.5.
GeEffectView ViewAt(uint32_t clock, CGeVector3 camera = {0, 0, 0}) {
    GeEffectView view;
    view.clock = clock;
    view.camera.SetRow(3, camera);
    return view;
}

void SetEndpoints(CGeLightningFx* fx, CGeVector3 a, CGeVector3 b) {
    LightningEndpoints p = {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
    fx->SetParams(kLightningParamEndpoints, &p);
}

void SetTiming(CGeLightningFx* fx, float fadeIn, float hold, float fadeOut) {
    LightningTiming t = {fadeIn, hold, fadeOut};
    fx->SetParams(kLightningParamTiming, &t);
}

// The vertex data is an array of 32-bit words and the stride counts words, not bytes. With a
// stride of 6, words 0 to 2 are the position and 4 and 5 the texture pair; word 3 is a packed
// colour and has no meaning as a float.
const float* Vertex(const CDxFVFArray& a, uint32_t v) {
    return reinterpret_cast<const float*>(&a.vertexData[v * a.stride]);
}
// The colour is read as an integer with alpha in the top byte, followed by red, green and blue.
uint32_t Colour(const CDxFVFArray& a, uint32_t v) { return a.vertexData[v * a.stride + a.diffuseOffset]; }

}  // namespace

TEST(LightningFx, ConstructionDefaults) {
    CGeLightningFx fx;
    const EffectSettings* s = fx.GetSettings();
    EXPECT_EQ(s->count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s->slots[i].slot, i);
        EXPECT_STREQ(s->slots[i].name, "Lightning_A.tga");
    }
    EXPECT_FLOAT_EQ(fx.fadeIn, 0.3f);
    EXPECT_FLOAT_EQ(fx.hold, 5.0f);
    EXPECT_FLOAT_EQ(fx.fadeOut, 2.0f);
    // The total is the sum of the three phases: 0.3 + 5 + 2 = 7.3. Envelope keys are fractions of
    // it, so it has to follow each change of timing.
    EXPECT_FLOAT_EQ(fx.totalDuration, 7.3f);
    EXPECT_FLOAT_EQ(fx.jitterScale, 0.2f);
    EXPECT_FLOAT_EQ(fx.restrikeInterval, 0.19f);
    ASSERT_EQ(fx.gradient.count, 2u);
    // Gradient bytes are stored in red, green, blue, alpha order. Both keys share green and blue;
    // red rises from 43 to 154 while alpha falls from 255 to 0 along the bolt.
    EXPECT_EQ(std::memcmp(fx.gradient[0].rgba, "\x2B\x02\xB1\xFF", 4), 0);
    EXPECT_EQ(std::memcmp(fx.gradient[1].rgba, "\x9A\x02\xB1\x00", 4), 0);
    EXPECT_EQ(fx.curve.points.count, 24u);
    for (const CDxFVFArray& r : fx.ribbons) {
        EXPECT_EQ(r.stride, 6u);
        EXPECT_EQ(r.primitiveType, kPrimTriangleStrip);
        EXPECT_EQ(r.format, 0x142u);  // position, diffuse, one 2-float set
    }
    // Envelope: full until the fade-out, falling to 0 at the end.
    ASSERT_EQ(fx.envelope.count, 4u);
    EXPECT_FLOAT_EQ(fx.envelope[1].key, 0.3f / 7.3f);
    EXPECT_FLOAT_EQ(fx.envelope[2].key, 5.3f / 7.3f);
    EXPECT_FLOAT_EQ(fx.IntensityAt(0.5f), 1.0f);
    // One second into the two-second fade-out leaves 1 - 1/2 = 0.5.
    EXPECT_NEAR(fx.IntensityAt((5.3f + 1.0f) / 7.3f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(fx.IntensityAt(1.0f), 0.0f);
    EXPECT_EQ(fx.IsDone(), 0u);
}

TEST(LightningFx, TimingKeepsPastPhasesAndStretchesTheCurrentOne) {
    // A phase that is already over keeps its length. In the hold case 0.7 s of the hold has passed
    // (1.0 - 0.3), so asking for 1 more gives 1.7; in the fade-out case 6.0 - 5.3 = 0.7 has passed
    // and 0.5 more gives 1.2. The fade-in works differently: a request of 0.05 after 0.1 s is
    // raised to 0.1. Negative fades count as 0.
    struct Case {
        const char* what;
        float elapsed;
        float a, b, c;  // requested fade-in, hold, fade-out
        float fadeIn, hold, fadeOut;
    } cases[] = {
        {"before anything ran", 0.0f, 1, 2, 3, 1, 2, 3},
        {"during the fade-in", 0.1f, 0.05f, 1, 1, 0.1f, 1, 1},
        {"during the hold", 1.0f, 0.5f, 1, 1, 0.3f, 1.7f, 1},
        {"during the fade-out", 6.0f, 1, 1, 0.5f, 0.3f, 5.0f, 1.2f},
        {"negative values", 0.0f, -1, 2, -1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        CGeLightningFx fx;  // 0.3, 5, 2
        // Writing elapsed directly puts the effect inside a chosen phase without running updates,
        // which would also draw random numbers.
        fx.elapsed = c.elapsed;
        fx.SetTiming(c.a, c.b, c.c);
        EXPECT_FLOAT_EQ(fx.fadeIn, c.fadeIn) << c.what;
        EXPECT_FLOAT_EQ(fx.hold, c.hold) << c.what;
        EXPECT_FLOAT_EQ(fx.fadeOut, c.fadeOut) << c.what;
        EXPECT_FLOAT_EQ(fx.totalDuration, c.fadeIn + c.hold + c.fadeOut) << c.what;
    }
    // A negative hold lasts until timing is set again: no envelope key for the empty phases.
    CGeLightningFx endless;
    endless.SetTiming(0, -1, 0);
    // The negative hold is stored as a number above 1e38, so even a million seconds falls short of
    // the end.
    EXPECT_GT(endless.hold, 1e38f);
    ASSERT_EQ(endless.envelope.count, 2u);
    EXPECT_FLOAT_EQ(endless.envelope[1].key, 1.0f);
    EXPECT_FLOAT_EQ(endless.IntensityAt(1.0f), 1.0f);
    endless.elapsed = 1e6f;
    EXPECT_EQ(endless.IsDone(), 0u);
}

TEST(LightningFx, WidthAndColourProfiles) {
    CGeLightningFx fx;
    // Half-widths run linearly between keys: 0.1 lies midway between 0 and 0.2, giving (61.44 +
    // 307.2) / 2 = 184.32, and 0.65 midway between 0.5 and 0.8 gives (204.8 + 614.4) / 2 = 409.6.
    // Positions outside 0 to 1 take the value of the nearer end.
    struct Width {
        float t, halfWidth;
    } widths[] = {{-1, 61.44f},    {0, 61.44f},    {0.1f, 184.32f}, {0.2f, 307.2f}, {0.5f, 204.8f},
                  {0.65f, 409.6f}, {0.8f, 614.4f}, {1.0f, 122.88f}, {2.0f, 122.88f}};
    for (const Width& w : widths) EXPECT_NEAR(fx.WidthAt(w.t), w.halfWidth, 1e-3f) << w.t;
    uint8_t c[4];
    fx.GradientAt(0.5f, c);
    EXPECT_EQ(c[0], 99);  // (43 + 154) / 2, rounded
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(c[2], 177);
    // Alpha is (255 + 0) / 2 = 127.5, rounded up to 128, just as red goes from 98.5 to 99.
    EXPECT_EQ(c[3], 128);
    // Outside 0 to 1 the nearer key's colour holds instead of being extrapolated, which could
    // leave the byte range.
    fx.GradientAt(-0.5f, c);
    EXPECT_EQ(c[0], 43);
    fx.GradientAt(1.5f, c);
    EXPECT_EQ(c[3], 0);
    // With no keys there is nothing to interpolate, and the result is 0.
    CGeArray<GeFloatKey> none;
    EXPECT_EQ(GeEvaluateFloatKeys(none, 0.5f), 0.0f);

    // The first two groups become the gradient's start and end; the third is the core's own
    // colour, which the gradient does not touch.
    LightningColours colours = {{10, 20, 30, 40}, {50, 60, 70, 80}, {1, 2, 3, 4}};
    fx.SetParams(kLightningParamColours, &colours);
    fx.GradientAt(0.25f, c);
    EXPECT_EQ(c[0], 20);  // 10 x 0.75 + 50 x 0.25
    EXPECT_EQ(fx.coreColour[3], 4);
}

TEST(LightningFx, StraightBoltRibbonsFollowTheFormulas) {
    CGeLightningFx fx;
    fx.jitterScale = 0.0f;  // strikes aim straight along the bolt
    SetEndpoints(&fx, {-1000, 0, 5000}, {1000, 0, 5000});
    SetTiming(&fx, 0, 5, 2);  // no growing
    fx.Update(ViewAt(1000));
    const CDxFVFArray& core = fx.ribbons[0];
    const CDxFVFArray& glow = fx.ribbons[1];
    // 24 curve points with two sides each make 48 vertices, and one tip at either end makes 50.
    ASSERT_EQ(core.VertexCount(), 50u);
    ASSERT_EQ(glow.VertexCount(), 50u);

    // Texture u is the distance along the bolt divided by repeat, and repeat grows linearly with
    // the bolt's length, here 2000.
    const float u = 839.895020f * 2000.0f * 0.01312336f;
    const float repeat = (0.6279f * u + 2.3031f) * 1.4f;
    // The tapered tips: colour 0, a quarter of the bolt's length per thousand beyond the ends.
    EXPECT_FLOAT_EQ(Vertex(core, 0)[0], -1005.0f);
    EXPECT_FLOAT_EQ(Vertex(core, 49)[0], 1005.0f);
    EXPECT_EQ(Colour(core, 0), 0u);
    EXPECT_EQ(Colour(glow, 49), 0u);
    EXPECT_FLOAT_EQ(Vertex(core, 0)[4], -0.01f / repeat);
    // The two ribbons share one picture: the core spans v from 0 to 0.5 and the glow from 0.5 to
    // 1. A tip sits in the middle of its own band, at 0.25 or 0.75.
    EXPECT_FLOAT_EQ(Vertex(core, 0)[5], 0.25f);
    EXPECT_FLOAT_EQ(Vertex(glow, 0)[5], 0.75f);
    // The last curve point, at x = 1000, has u = (1000 + 1005) / repeat. The tip adds just 0.01 to
    // that 2005, not the 5 units by which it stands out.
    EXPECT_NEAR(Vertex(core, 49)[4], (2005.0f + 0.01f) / repeat, 1e-5f);

    for (uint32_t i = 0; i < 24; ++i) {
        // Dividing by 23 makes the 24 points cover 0 to 1 with both ends included. Vertex 0 is a
        // tip, so point i owns vertices 1 + 2i and 2 + 2i; the last pair is 47 and 48.
        const float t = i / 23.0f;
        const float* a = Vertex(core, 1 + 2 * i);
        const float* b = Vertex(core, 2 + 2 * i);
        // Seen from the origin the bolt runs along x: the ribbon spreads along y.
        EXPECT_NEAR(a[1], fx.WidthAt(t), 1e-2f) << i;
        EXPECT_NEAR(b[1], -fx.WidthAt(t), 1e-2f) << i;
        EXPECT_FLOAT_EQ(a[0], b[0]);
        EXPECT_NEAR(a[4], (a[0] + 1005.0f) / repeat, 1e-4f) << i;
        EXPECT_FLOAT_EQ(a[5], 0.0f);
        EXPECT_FLOAT_EQ(b[5], 0.5f);
        EXPECT_FLOAT_EQ(Vertex(glow, 1 + 2 * i)[5], 0.5f);
        EXPECT_FLOAT_EQ(Vertex(glow, 2 + 2 * i)[5], 1.0f);
        // The core stays opaque white along its whole length, while the glow takes its colour and
        // alpha from the gradient.
        EXPECT_EQ(Colour(core, 1 + 2 * i), 0xFFFFFFFFu);
    }
    EXPECT_EQ(Colour(glow, 1), 0xFF2B02B1u);   // the start colour
    EXPECT_EQ(Colour(glow, 48), 0x009A02B1u);  // the end colour, clear

    uint32_t words = 0, stride = 0, format = 0;
    // A null buffer asks for the sizes alone. The strip is counted as a triangle list: 50 vertices
    // give 50 - 2 = 48 triangles.
    EXPECT_EQ(fx.GetTriangleGeometry(1, nullptr, &words, &stride, &format), 0);
    EXPECT_EQ(words, 864u);  // 48 triangles of 3 vertices of 6 words
    EXPECT_EQ(format, 0x142u);
    // Index 2 is past the two ribbons; the call still returns 0 and reports no words.
    EXPECT_EQ(fx.GetTriangleGeometry(2, nullptr, &words, &stride, &format), 0);
    EXPECT_EQ(words, 0u);
}

TEST(LightningFx, GrowsFromAFifthOfTheWayOut) {
    CGeLightningFx fx;  // fade-in 0.3 s
    fx.jitterScale = 0.0f;
    fx.restrikeInterval = 100.0f;  // no strike: a striking update keeps the last curve
    const CGeVector3 a{0, 0, 1000}, b{3000, 0, 1000};
    SetEndpoints(&fx, a, b);
    // Each update builds with the time reached before its own step.
    const uint32_t clocks[] = {1000, 1100, 1200, 1300, 1400};
    // The first update has no earlier clock to measure from, so its step is 0. The second
    // therefore also builds at time 0 and moves on to 0.1 afterwards.
    const float before[] = {0.0f, 0.0f, 0.1f, 0.2f, 0.3f};
    for (int k = 0; k < 5; ++k) {
        fx.Update(ViewAt(clocks[k]));
        float g = before[k] / 0.3f;
        // The tip starts at a fifth of the way, 3000 / 5 = 600, and the other 2400 grow with the
        // square of the fade-in fraction. At 0.1 s g is 1/3, so the tip is at 600 + 2400 / 9,
        // about 866.7; from 0.3 s on it stays at the end point.
        float tipX = g < 1 ? 600.0f + 2400.0f * g * g : 3000.0f;
        EXPECT_NEAR(fx.curve.points[23].x, tipX, 0.05f) << k;
        EXPECT_FLOAT_EQ(fx.curve.points[0].x, 0.0f);
    }
}

TEST(LightningFx, RestrikesFollowTheSeededDraws) {
    CGeLightningFx fx;
    SetEndpoints(&fx, {0, 0, 2000}, {4000, 1000, 2000});
    SetTiming(&fx, 0, 5, 2);
    // Seeding after the set-up calls makes the stream begin at the first Update. From here r must
    // draw the same count of numbers in the same order as the effect, or the later comparisons
    // drift apart.
    fx.random.Seed(777);
    CGeRandom r;
    r.Seed(777);

    const CGeVector3 d{4000, 1000, 0};
    // A draw less 0.5 lies within half a unit of zero, so the factor 2 lets each axis stray by up
    // to the bolt's length times 0.2. The length is about 4123, so k is about 1649 and the largest
    // offset about 825.
    const float k = 2.0f * std::sqrt(d.LengthSquared()) * 0.2f;
    float timer = r.Draw() * 0.19f;  // the first update's one draw
    CGeVector3 previous, current, endT;
    int strikes = 0;
    uint32_t clock = 1000;
    fx.Update(ViewAt(clock));
    EXPECT_FLOAT_EQ(fx.restrikeTimer, timer);
    for (int frame = 1; frame < 40; ++frame) {
        clock += 50;
        // Taken before the step is added, because the curve is built with the timer as it stood
        // when the update began.
        float f = timer / 0.19f;
        bool strike = !(timer < 0.19f);
        if (strike) {
            previous = current;
            // The first draw goes to z and the third to x. Named variables fix that order; draws
            // written as arguments of Set could be evaluated in any order under C++ rules.
            float r1 = r.Draw(), r2 = r.Draw(), r3 = r.Draw();
            current.Set(d.x + k * (r3 - 0.5f), d.y + k * (r2 - 0.5f), d.z + k * (r1 - 0.5f));
            float r4 = r.Draw(), r5 = r.Draw(), r6 = r.Draw();
            // The end tangent aims at nine tenths of the bolt vector, with its own three draws and
            // the same spread.
            endT.Set(d.x * 0.9f + k * (r6 - 0.5f), d.y * 0.9f + k * (r5 - 0.5f), d.z * 0.9f + k * (r4 - 0.5f));
            // The timer restarts from zero and the overshoot is dropped. It then reads 0.05, 0.10,
            // 0.15 and 0.20 at the following frames, and the last of these passes 0.19 and strikes
            // again.
            timer = 0;
            ++strikes;
        }
        fx.Update(ViewAt(clock));
        timer += 0.05f;
        EXPECT_FLOAT_EQ(fx.startTarget.x, current.x) << frame;
        EXPECT_FLOAT_EQ(fx.startTarget.z, current.z) << frame;
        EXPECT_FLOAT_EQ(fx.previousStartTarget.y, previous.y) << frame;
        EXPECT_FLOAT_EQ(fx.endTarget.z, endT.z) << frame;
        EXPECT_NEAR(fx.restrikeTimer, timer, 1e-5f) << frame;
        // A striking update leaves the curve as it was, so the tangents are compared on the other
        // frames.
        if (!strike) {
            // Between strikes the start tangent slides from the last target to the new one.
            EXPECT_NEAR(fx.curve.t0.x, previous.x + (current.x - previous.x) * f, 0.05f) << frame;
            EXPECT_FLOAT_EQ(fx.curve.t1.y, endT.y) << frame;
        }
    }
    EXPECT_GE(strikes, 8);  // a strike every fourth 50 ms frame

    // The same seed and frame times give the same bolt, word for word.
    CGeLightningFx twin;
    SetEndpoints(&twin, {0, 0, 2000}, {4000, 1000, 2000});
    SetTiming(&twin, 0, 5, 2);
    twin.random.Seed(777);
    // The twin replays the same clocks from 1000 up to and including the last one, so its
    // generator makes the same draws.
    for (uint32_t c = 1000; c <= clock; c += 50) twin.Update(ViewAt(c));
    ASSERT_EQ(twin.ribbons[0].vertexData.count, fx.ribbons[0].vertexData.count);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(twin.ribbons[i].vertexData.buffer, fx.ribbons[i].vertexData.buffer,
                              sizeof(uint32_t) * fx.ribbons[i].vertexData.count),
                  0);
}

TEST(LightningFx, FadesOutThenReportsDoneWithEmptyGeometry) {
    CGeLightningFx fx;
    SetEndpoints(&fx, {0, 0, 2000}, {1000, 0, 2000});
    SetTiming(&fx, 0, 1, 2);  // 3 s in all
    uint32_t clock = 1000;
    fx.Update(ViewAt(clock));
    // The core's alpha is intensity times 255, cut off rather than rounded: half a second into the
    // fade-out gives 0.75 x 255 = 191.25, stored as 191, and halfway gives 127. Gradient colours
    // round instead.
    struct Step {
        float elapsedBefore;
        uint32_t coreAlpha;
    } steps[] = {{0.0f, 255}, {0.5f, 255}, {1.0f, 255}, {1.5f, 191}, {2.0f, 127}, {2.5f, 63}, {3.0f, 0}};
    for (const Step& s : steps) {
        clock += 500;
        EXPECT_FLOAT_EQ(fx.elapsed, s.elapsedBefore);
        // At exactly 3.0 s the effect is not done yet: it builds one more time with alpha 0 and
        // reports done after the step to 3.5.
        EXPECT_EQ(fx.IsDone(), 0u);
        fx.Update(ViewAt(clock));
        EXPECT_EQ(Colour(fx.ribbons[0], 1) >> 24, s.coreAlpha) << s.elapsedBefore;
        EXPECT_EQ(Colour(fx.ribbons[0], 1) & 0xFFFFFFu, 0xFFFFFFu);
    }
    EXPECT_EQ(fx.IsDone(), 1u);
    // An update after the end empties the ribbons and adds no time, although the clock has moved
    // on by 500.
    fx.Update(ViewAt(clock + 500));
    EXPECT_EQ(fx.ribbons[0].VertexCount(), 0u);
    // The starting value of 99 shows that the call really writes the 0.
    uint32_t words = 99, stride = 0, format = 0;
    std::vector<uint32_t> buffer(864);
    EXPECT_EQ(fx.GetTriangleGeometry(0, buffer.data(), &words, &stride, &format), 0);
    EXPECT_EQ(words, 0u);
    EXPECT_FLOAT_EQ(fx.elapsed, 3.5f);  // a finished effect keeps its clock
}

TEST(LightningFx, ZeroRestrikeIntervalStrikesEveryUpdate) {
    CGeLightningFx fx;
    SetEndpoints(&fx, {0, 0, 2000}, {1000, 0, 2000});
    SetTiming(&fx, 0, 5, 2);
    fx.restrikeInterval = 0.0f;
    const CGeVector3 shape = fx.curve.t0;  // from the set-up, the only build left
    CGeVector3 last = fx.startTarget;
    for (uint32_t clock = 1000; clock < 1500; clock += 100) {
        fx.Update(ViewAt(clock));
        // With an interval of 0 the timer is never below it, so each update picks a new target.
        // Striking updates do not rebuild the curve, which is why its tangent stays as the set-up
        // left it.
        EXPECT_NE(fx.startTarget.x, last.x);
        last = fx.startTarget;
        EXPECT_FLOAT_EQ(fx.curve.t0.x, shape.x);
        // The first update strikes with a step of zero and leaves 0; the later ones reset the
        // timer and then add their 0.1 s.
        EXPECT_FLOAT_EQ(fx.restrikeTimer, (clock - 1000) == 0 ? 0.0f : 0.1f);
    }
}

TEST(LightningFx, DegenerateBoltsStayFinite) {
    // These bolts have no length, or no sideways direction as seen from the camera. Normalising
    // such a vector without a guard divides by zero and puts NaN or infinity into the vertices.
    struct Case {
        CGeVector3 start, end, camera;
    } cases[] = {
        {{100, 0, 100}, {100, 0, 100}, {0, 0, 0}},      // start on the end
        {{0, 0, 1000}, {0, 0, 3000}, {0, 0, 0}},        // seen straight along the bolt
        {{100, 0, 100}, {100, 0, 100}, {100, 0, 100}},  // the camera on a point bolt
    };
    for (const Case& c : cases) {
        CGeLightningFx fx;
        SetEndpoints(&fx, c.start, c.end);
        fx.jitterScale = 0.0f;
        for (uint32_t clock = 1000; clock < 2000; clock += 100) fx.Update(ViewAt(clock, c.camera));
        // Word 3 is left out because it is a packed colour: the core's opaque white, 0xFFFFFFFF,
        // reads as NaN when taken as a float.
        for (const CDxFVFArray& r : fx.ribbons)
            for (uint32_t v = 0; v < r.VertexCount(); ++v)
                for (int w : {0, 1, 2, 4, 5}) ASSERT_TRUE(std::isfinite(Vertex(r, v)[w])) << v << " " << w;
    }
}

TEST(LightningFx, RenderSetsItsStatesAndDrawsTheChosenRibbons) {
    RecordingDevice dev;
    CGeLightningFx fx;
    fx.Render(dev.get(), -1);  // nothing built yet
    EXPECT_TRUE(plat::Gfx_RecordedCalls().empty());

    SetEndpoints(&fx, {0, 0, 2000}, {1000, 0, 2000});
    fx.Update(ViewAt(1000));
    fx.Render(dev.get(), -1);
    // The list is compared as a whole, so order counts. The shared states are set once, a single
    // texture stage state changes between the core's draw and the glow's, and blending is switched
    // off at the end. A strip of 50 vertices is drawn as 48 triangles.
    const std::vector<std::string> expected = {"SetRenderState ALPHABLENDENABLE 1",
                                               "SetRenderState ALPHATESTENABLE 1",
                                               "SetRenderState ALPHAFUNC 7",
                                               "SetRenderState ALPHAREF 25",
                                               "SetRenderState SRCBLEND 5",
                                               "SetRenderState DESTBLEND 2",
                                               "SetRenderState ZENABLE 1",
                                               "SetRenderState ZWRITEENABLE 0",
                                               "SetTextureStageState 0 0 13",
                                               "SetTextureStageState 0 1 2",
                                               "SetTextureStageState 0 2 0",
                                               "SetTextureStageState 0 3 4",
                                               "SetTextureStageState 0 4 2",
                                               "SetTextureStageState 0 5 0",
                                               "SetTextureStageState 1 0 1",
                                               "SetTextureStageState 1 3 1",
                                               "SetSamplerState 0 0 1",
                                               "SetSamplerState 0 1 1",
                                               "SetSamplerState 0 2 2",
                                               "SetSamplerState 0 3 2",
                                               "DrawPrimitiveUP 5 48",
                                               "SetTextureStageState 0 0 4",
                                               "DrawPrimitiveUP 5 48",
                                               "SetRenderState ALPHABLENDENABLE 0"};
    EXPECT_EQ(plat::Gfx_RecordedCalls(), expected);
    EXPECT_EQ(dev->fvf, 0x142u);

    // 0 draws the core only, 1 the glow only.
    for (int which : {0, 1}) {
        plat::Gfx_ClearRecordedCalls();
        fx.Render(dev.get(), which);
        EXPECT_EQ(dev.Draws().size(), 1u);
        std::vector<uint8_t> drawn = plat::Gfx_RecordedVertices();
        // A vertex of 6 words takes 24 bytes, so one ribbon is 1200 bytes, sent exactly as stored.
        ASSERT_EQ(drawn.size(), 50u * 24u);
        EXPECT_EQ(std::memcmp(drawn.data(), fx.ribbons[which].vertexData.buffer, drawn.size()), 0) << which;
    }
    // A null device must be accepted; the test passes if the call simply returns.
    fx.Render(nullptr, -1);
}
