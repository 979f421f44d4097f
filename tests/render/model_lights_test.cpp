// Model lights on the device and the model shaders: the light values of the slots, the
// shader choice and constant registers, the caps that choose the path, and a lit quad drawn
// through both paths whose lit side is brighter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_lights.h"
#include "render/model_manager.h"
#include "render/model_shaders.h"
#include "shell/control_pc.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/shader_files.h"

using namespace cardtest;

namespace {

// Checks how model light slots become fixed-function device lights and shader constants, when the
// shader path gives way to the fixed-function one, and that both paths light a quad. SetSlot fills
// a slot and its entry in the separate position table but not gModelLightCount, which callers set
// themselves. Caps overrides must be set before OpenCard, and the shader files written before
// ModelShaders_Load. After that, SetZEMModelLights and ModelShader_Begin read the slots, the count
// and the instance, and the tests inspect the device's registers or the presented pixels.
void SetSlot(int i, float x, float y, float z, float grey, float radius, int kind) {
    ModelLightSlot& s = gModelLights[i];
    // Resets the whole slot first, so fields not set below do not carry over from an earlier use.
    s = ModelLightSlot{};
    for (int c = 0; c < 3; ++c) {
        s.colour[c] = grey;
        // Half the colour, so the ambient checks can tell the two apart: grey 255 gives 127.5
        // here.
        s.weighted[c] = grey / 2;
    }
    s.radius = radius;
    s.kind = kind;
    gModelLightPositions[i][0] = x;
    gModelLightPositions[i][1] = y;
    gModelLightPositions[i][2] = z;
    for (int c = 0; c < 3; ++c) s.position[c] = gModelLightPositions[i][c];
}

// Writes under the working folder, where the load step finds them. A failed assertion returns from
// this helper only, not from the calling test.
void WriteShaderFiles() {
    std::string error;
    ASSERT_TRUE(kit::WriteModelShaders(".", &error)) << error;
}

// Points into the device's register array rather than copying, so a call after another
// ModelShader_Begin sees the new values.
const float* VsConst(int r) { return Card_Device()->vsConst[r]; }
const float* PsConst(int r) { return Card_Device()->psConst[r]; }

}  // namespace

TEST(ModelLights, SlotsBecomePointLightsWithTheirFactors) {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    gControlPC = 2;
    ZEMModel own{}, other{};
    // The low part of the tag equals gControlPC, which makes this the controlled character's
    // model; tag 5 below makes the other one somebody else's.
    own.ownerTag = 0x20000000 + 2;
    other.ownerTag = 0x20000000 + 5;
    own.position[0] = 10;  // model space: world (10, 30, -20)
    own.position[1] = 20;
    own.position[2] = 30;
    gModelAmbientAdd = 0.2f;
    SetSlot(0, 100, 200, 300, 255, 1000, MODEL_LIGHT_RECENT);
    SetSlot(1, 0, 0, 0, 100, 50, MODEL_LIGHT_PRIMARY);
    gModelLightCount = 2;
    plat::GfxDevice* d = Card_Device();

    SetZEMModelLights(&own);
    EXPECT_EQ(d->rs[plat::RS_LIGHTING], 1u);
    const plat::Light& a = d->lights[0];
    EXPECT_TRUE(d->lightOn[0]);
    EXPECT_EQ(a.type, plat::LIGHT_POINT);
    EXPECT_FLOAT_EQ(a.diffuse.r, 12.0f);
    // The 0.2 of gModelAmbientAdd reaches this light, giving 0.497, but not the primary light in
    // slot 1, whose expected ambient has no such term.
    EXPECT_FLOAT_EQ(a.ambient.g, 0.33f * 0.9f + 0.2f);
    EXPECT_FLOAT_EQ(a.specular.b, 30.0f);
    EXPECT_FLOAT_EQ(a.position.y, 200);
    // The direction runs from the light to the model in world space. The model's (10, 20, 30)
    // becomes (10, 30, -20), that is x, z and minus y, so the result is (-90, -170, -320).
    EXPECT_FLOAT_EQ(a.direction.x, 10 - 100);
    EXPECT_FLOAT_EQ(a.direction.y, 30 - 200);
    EXPECT_FLOAT_EQ(a.direction.z, -20 - 300);
    // The range is one and a half times the slot's radius of 1000.
    EXPECT_FLOAT_EQ(a.range, 1500);
    EXPECT_FLOAT_EQ(a.attenuation0, 1);
    EXPECT_FLOAT_EQ(a.attenuation1, 1 / 700.0f);
    EXPECT_FLOAT_EQ(a.attenuation2, 1 / 70000.0f);
    // The primary light of the controlled character: 0.7 of the diffuse, full ambient.
    EXPECT_FLOAT_EQ(d->lights[1].diffuse.r, 12.0f * 100 / 255 * 0.7f);
    EXPECT_FLOAT_EQ(d->lights[1].ambient.r, 100 / 255.0f * 0.33f * 0.9f);
    // Any other model: full diffuse, 0.7 of the ambient.
    SetZEMModelLights(&other);
    EXPECT_FLOAT_EQ(d->lights[1].diffuse.r, 12.0f * 100 / 255);
    EXPECT_FLOAT_EQ(d->lights[1].ambient.r, 100 / 255.0f * 0.33f * 0.9f * 0.7f);
    // An ordinary light has no ambient part; without an instance the falloff is 100 / r.
    gModelLights[1].kind = MODEL_LIGHT_ORDINARY;
    SetZEMModelLights(nullptr);
    EXPECT_FLOAT_EQ(d->lights[1].ambient.r, 0);
    // The radius is 50, so 100 / 50 = 2.
    EXPECT_FLOAT_EQ(d->lights[1].attenuation1, 2.0f);
    EXPECT_FLOAT_EQ(d->lights[1].attenuation2, 0.0f);

    DisableZEMModelLights();
    EXPECT_FALSE(d->lightOn[0]);
    EXPECT_FALSE(d->lightOn[1]);
    EXPECT_EQ(d->rs[plat::RS_LIGHTING], 0u);
}

TEST(ModelShaders, ACardWithoutPixelShaders11KeepsTheFixedFunctionPath) {
    // Set before the card is opened, so that the device starts with these caps. Vertex shaders are
    // sufficient here; pixel shader 1.0 alone rules the path out.
    plat::Gfx_SetCapsOverridesForTest("vs=1.1,ps=1.0");
    ASSERT_TRUE(OpenCard(Backend::Recording));
    // The programs are present on disk, so the caps are the only reason left for the shaders not
    // being ready.
    WriteShaderFiles();
    ModelShaders_Load();
    EXPECT_FALSE(ModelShaders_Ready());
    gModelLightCount = 0;
    // A return of 0 tells the caller to draw with the fixed-function pipeline, and no shader is
    // left bound.
    EXPECT_EQ(ModelShader_Begin(nullptr), 0);
    EXPECT_EQ(Card_Device()->vertexShader, nullptr);
}

TEST(ModelShaders, TheLightCountChoosesThePairAndFillsTheRegisters) {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    WriteShaderFiles();
    ModelShaders_Load();
    ASSERT_TRUE(ModelShaders_Ready());
    plat::GfxDevice* d = Card_Device();
    plat::Matrix4 world;
    world.m[3][0] = 5;  // a translation
    d->SetTransform(plat::TS_WORLD, world);
    plat::Matrix4 view;
    view.m[3][0] = -100;  // camera at x = 100
    d->SetTransform(plat::TS_VIEW, view);
    gCardState.fogStart = 1000;
    gCardState.fogEnd = 5000;
    ZEMModel m{};
    m.ownerTag = 0x20000000 + 7;
    m.fadeA = 51;
    m.fadeB = 10;

    struct Case {
        int lights;
        const char* vs;
        const char* ps;
    };
    // The vertex program differs for each light count, while two and three lights share one pixel
    // program.
    const Case cases[] = {{0, "BasicVertex0.vso", "BasicShader0.pso"},
                          {1, "BasicShader.vso", "BasicShader.pso"},
                          {2, "BasicShader2.vso", "BasicShaderM.pso"},
                          {3, "BasicShader3.vso", "BasicShaderM.pso"}};
    SetSlot(0, 1, 2, 3, 255, 300, MODEL_LIGHT_RECENT);
    SetSlot(1, 4, 5, 6, 100, 400, MODEL_LIGHT_ORDINARY);
    SetSlot(2, 7, 8, 9, 50, 500, MODEL_LIGHT_ORDINARY);
    for (const Case& c : cases) {
        gModelLightCount = c.lights;
        EXPECT_EQ(ModelShader_Begin(&m), 1);
        ASSERT_NE(d->vertexShader, nullptr);
        EXPECT_EQ(d->vertexShader->source(), kit::ModelShaderText(c.vs)) << c.lights;
        EXPECT_EQ(d->pixelShader->source(), kit::ModelShaderText(c.ps)) << c.lights;
        EXPECT_NE(d->decl, nullptr);
        // The alpha comes from fadeA: 1 - 51 / 255 = 0.8, the same for every light count.
        EXPECT_FLOAT_EQ(PsConst(0)[3], 1.0f - 51 / 255.0f);
    }
    // Two lights: the main light in c8-c10, the second in c17-c19.
    gModelLightCount = 2;
    gModelAmbientAdd = 0.25f;
    ModelShader_Begin(&m);
    EXPECT_FLOAT_EQ(VsConst(8)[0], 1);
    EXPECT_FLOAT_EQ(VsConst(8)[3], 1);
    // Half the colour, 127.5 / 255 = 0.5, times 0.33 * 0.5 plus the added 0.25 gives 0.3325.
    EXPECT_FLOAT_EQ(VsConst(9)[0], 127.5f / 255 * 0.33f * 0.5f + 0.25f);  // kind 1 ambient
    EXPECT_FLOAT_EQ(VsConst(10)[1], 1.33f);
    // The fourth component of the colour register carries the light's radius.
    EXPECT_FLOAT_EQ(VsConst(10)[3], 300);
    EXPECT_FLOAT_EQ(VsConst(17)[2], 6);
    EXPECT_FLOAT_EQ(VsConst(18)[0], 0);  // an ordinary light has no ambient
    EXPECT_FLOAT_EQ(VsConst(19)[0], 1.33f * 100 / 255);
    EXPECT_FLOAT_EQ(VsConst(19)[3], 400);
    // The pixel program gets the main light's ambient in the colour part of the register whose
    // fourth component holds the fade alpha.
    EXPECT_FLOAT_EQ(PsConst(0)[0], VsConst(9)[0]);
    // There is no highlight, because the main light here is not a primary one.
    EXPECT_FLOAT_EQ(PsConst(1)[0], 0);
    // Fixed registers: world transposed, camera, fog.
    EXPECT_FLOAT_EQ(VsConst(0)[3], 5);
    EXPECT_FLOAT_EQ(VsConst(12)[2], 1);
    EXPECT_FLOAT_EQ(VsConst(13)[1], 0.5f);
    // The view matrix moves the world by -100, so the camera position derived from it is +100.
    EXPECT_FLOAT_EQ(VsConst(14)[0], 100);
    EXPECT_FLOAT_EQ(VsConst(14)[3], 1);
    EXPECT_FLOAT_EQ(VsConst(15)[0], 1000);
    EXPECT_FLOAT_EQ(VsConst(15)[1], 5000);
    // The reciprocal of the fog span, 5000 - 1000 = 4000.
    EXPECT_FLOAT_EQ(VsConst(15)[2], 1 / 4000.0f);
    EXPECT_FLOAT_EQ(VsConst(16)[0], 0);

    // Three lights, the last primary: it is the main light and highlights.
    gModelLights[2].kind = MODEL_LIGHT_PRIMARY;
    gModelLightCount = 3;
    ModelShader_Begin(&m);
    // Slot 2 moves to the main registers, and the remaining slots follow in their own order, three
    // registers apart: slot 0 at c17 and slot 1 at c20.
    EXPECT_FLOAT_EQ(VsConst(8)[0], 7);
    EXPECT_FLOAT_EQ(VsConst(17)[0], 1);
    EXPECT_FLOAT_EQ(VsConst(20)[0], 4);
    EXPECT_FLOAT_EQ(VsConst(10)[0], 1.33f * 50 / 255);  // another model's primary: full diffuse
    // The extra 0.7 applies because the light is primary for a model other than the controlled
    // one. gModelAmbientAdd is still 0.25, yet it does not appear in this light's ambient.
    EXPECT_FLOAT_EQ(VsConst(9)[0], 25 / 255.0f * 0.33f * 0.5f * 0.7f);
    EXPECT_FLOAT_EQ(PsConst(1)[0], 25 / 255.0f * 0.5f);

    ModelShader_End();
    EXPECT_EQ(d->vertexShader, nullptr);
    EXPECT_EQ(d->pixelShader, nullptr);
    EXPECT_EQ(d->rs[plat::RS_FOGTABLEMODE], plat::FOG_NONE);
}

TEST(ModelShaders, MadeOnceAndUsedOnlyWhenEveryProgramLoaded) {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    WriteShaderFiles();
    ModelShaders_Load();
    ASSERT_TRUE(ModelShaders_Ready());
    gModelLightCount = 1;
    ModelShader_Begin(nullptr);
    plat::GfxShader* first = Card_Device()->vertexShader;
    // The device's running shader id serves as a creation count: if it stands still across the
    // second load, nothing was created.
    int before = static_cast<int>(Card_Device()->shaderIds);
    ModelShaders_Load();  // a second start-up (after a reset) makes nothing new
    EXPECT_EQ(static_cast<int>(Card_Device()->shaderIds), before);
    ModelShader_Begin(nullptr);
    EXPECT_EQ(Card_Device()->vertexShader, first);
    ModelShader_End();
    // Released before the file is removed, because a load with the programs still in place would
    // keep them and never notice the gap.
    ModelShaders_Release();
    EXPECT_FALSE(ModelShaders_Ready());

    // A missing program: the fixed-function path serves.
    std::remove("Shaders/BasicShader2.vso");
    ModelShaders_Load();
    EXPECT_FALSE(ModelShaders_Ready());
    gModelLightCount = 1;
    // One light does not use the missing two-light program, yet the shader path is refused as a
    // whole. This keeps the path from changing in the middle of a scene as the light count
    // changes.
    EXPECT_EQ(ModelShader_Begin(nullptr), 0);
    EXPECT_EQ(Card_Device()->vertexShader, nullptr);
}

// ---- A lit quad through both paths ----

namespace {

// The member order and the 32-byte size must match the vertex format set in DrawLitQuad: position,
// normal, then one pair of texture coordinates.
struct QuadVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// A 400 x 400 quad facing the camera 500 units ahead, lit from the right by one light; the
// picture's brightness left and right of the centre.
void DrawLitQuad(bool shaders, uint32_t* left, uint32_t* right, int lights = 1) {
    plat::GfxDevice* d = Card_Device();
    Card_BeginFrame();
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
    plat::Matrix4 identity, proj;
    // With w equal to z, x = 100 at depth 500 projects to 2 * 100 / 500 = 0.4. The y scale is
    // larger by 640 / 480, so that squares stay square on screen.
    proj.m[0][0] = 2.0f;
    proj.m[1][1] = 2.0f * 640 / 480;
    proj.m[2][2] = 0;
    proj.m[2][3] = 1;
    proj.m[3][2] = 1;
    proj.m[3][3] = 0;
    d->SetTransform(plat::TS_WORLD, identity);
    d->SetTransform(plat::TS_VIEW, identity);
    d->SetTransform(plat::TS_PROJECTION, proj);
    // With depth testing and culling off, neither the clear depth nor the winding of the triangles
    // can hide the quad.
    d->SetRenderState(plat::RS_ZENABLE, 0);
    d->SetRenderState(plat::RS_CULLMODE, plat::CULL_NONE);
    d->SetRenderState(plat::RS_FOGENABLE, 0);
    d->SetRenderState(plat::RS_ALPHABLENDENABLE, 0);
    d->SetRenderState(plat::RS_ALPHATESTENABLE, 0);
    d->SetTextureStageState(0, plat::TSS_COLOROP, plat::TOP_MODULATE);
    d->SetTextureStageState(0, plat::TSS_COLORARG1, plat::TA_TEXTURE);
    d->SetTextureStageState(0, plat::TSS_COLORARG2, plat::TA_DIFFUSE);
    d->SetTexture(0, nullptr);
    plat::Material white;
    white.diffuse = white.ambient = {1, 1, 1, 1};
    d->SetMaterial(white);

    float model[3] = {0, 0, 500}, light[3] = {150, 0, 400}, colour[3] = {200, 200, 200};
    if (lights == 1) {
        // The count is zeroed first, so that the pushed light is the only one.
        gModelLightCount = 0;
        Card_PushModelLight(model, light, 300, colour, 0.0f);
    } else {
        // The lights stand at x = -100, 0 and 100, 200 units in front of the quad, with kinds 1, 0
        // and 2. With zero lights the loop does nothing and the count stays 0.
        for (int i = 0; i < lights; ++i) SetSlot(i, -100.0f + 100 * i, 0, 300, 200, 400, i == 2 ? 2 : i == 0 ? 1 : 0);
        gModelLightCount = lights;
    }
    ZEMModel instance{};
    // World z is minus the model's y, so -500 here puts the instance at the quad's depth.
    instance.position[1] = -500;  // model space of the world point (0, 0, 500)
    SetZEMModelLights(&instance);
    int used = ModelShader_Begin(&instance);
    // Confirms which path is active, so a silent fallback cannot pass as a shader test.
    EXPECT_EQ(used, shaders ? 1 : 0);
    d->SetFVF(plat::FVF_XYZ | plat::FVF_NORMAL | plat::FVF_TEX1);
    // Lit per vertex: a grid of 20 x 20 cells of 20 units.
    std::vector<QuadVertex> tris;
    // Fixed-function lighting is computed at the vertices and blended between them, so a single
    // pair of triangles would be lit from its four corners only and would miss the light's falloff
    // across the middle.
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i) {
            float x0 = -200.0f + 20 * i, y0 = -200.0f + 20 * j, x1 = x0 + 20, y1 = y0 + 20;
            const float corners[6][2] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y1}, {x1, y0}, {x0, y0}};
            for (const auto& c : corners) tris.push_back({c[0], c[1], 500, 0, 0, -1, 0, 0});
        }
    // The count is in triangles: 20 * 20 cells of two each make 800, from 2400 vertices.
    EXPECT_EQ(d->DrawPrimitiveUP(plat::PT_TRIANGLELIST, 800, tris.data(), sizeof(QuadVertex)), plat::GFX_OK);
    ModelShader_End();
    DisableZEMModelLights();
    Card_EndFrame();
    // Quad x = -100 and x = +100 at depth 500: screen x = (1 +- 0.4) x 320.
    *left = PresentedPixel(192, 240);
    *right = PresentedPixel(448, 240);
}

// A sum of the channels from 0 to 765, not an average; the margin of 60 used below is about 20 per
// channel.
int Grey(uint32_t rgb) { return static_cast<int>(((rgb >> 16) & 255) + ((rgb >> 8) & 255) + (rgb & 255)); }

}  // namespace

TEST(ModelShaders, TheLitSideIsBrighterOnTheFixedFunctionPath) {
    plat::Gfx_SetCapsOverridesForTest("vs=1.1,ps=1.0");
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    WriteShaderFiles();
    ModelShaders_Load();
    uint32_t left = 0, right = 0;
    DrawLitQuad(false, &left, &right);
    EXPECT_GT(Grey(right), Grey(left) + 60) << std::hex << left << " " << right;
    EXPECT_GT(Grey(left), 0) << "the far side still gets the light's ambient";
}

TEST(ModelShaders, TheLitSideIsBrighterOnTheShaderPath) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    WriteShaderFiles();
    ModelShaders_Load();
    // Without this check a failed load would let the quad draw through the fixed-function path.
    ASSERT_TRUE(ModelShaders_Ready());
    uint32_t left = 0, right = 0;
    DrawLitQuad(true, &left, &right);
    EXPECT_GT(Grey(right), Grey(left) + 60) << std::hex << left << " " << right;
    EXPECT_GT(Grey(left), 0);
}

TEST(ModelShaders, EveryProgramPairDraws) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    WriteShaderFiles();
    ModelShaders_Load();
    ASSERT_TRUE(ModelShaders_Ready());
    // Covers each light count that selects its own vertex program. Only the single light goes
    // through Card_PushModelLight; the other counts fill the slots directly.
    for (int lights = 0; lights <= 3; ++lights) {
        uint32_t left = 0, right = 0;
        DrawLitQuad(true, &left, &right, lights);
        EXPECT_GT(Grey(left), 0) << lights << " lights";
        EXPECT_GT(Grey(right), 0) << lights << " lights";
    }
}
