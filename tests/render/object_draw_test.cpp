// Object model drawing on the recording card: fades, the draw decision, shadows, lighting
// cases and the deferred queues.
#include <gtest/gtest.h>

#include <string>

#include "creatures/monster_data.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "objects/particles.h"
#include "objects/player_object_services.h"
#include "render/frame_lights.h"
#include "render/model_collision.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/object_draw.h"
#include "render/object_draw_queue.h"
#include "render/shadow_volumes.h"
#include "render/view.h"
#include "screens/screen_services.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/efx_files.h"
#include "tools/kit/model_files.h"
#include "world/sky.h"
#include "world/terrain_services.h"

using namespace cardtest;

namespace {

// MakeObject gives this index load flags of 0; another index, such as kChest, is loaded with
// ZEMLOAD_NOANIM.
constexpr int kBody = 1;
constexpr int kChest = 172;

// The recording backend keeps a list of the device calls, so these tests count draws instead of
// reading pixels. The queues are cleared because they outlive a test, and leftover entries would
// add to the next test's counts.
void OpenManager() {
    OpenModelManager(Backend::Recording);
    Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
    ClearObjectDrawQueues();
}

// An object with a model, `distance` units in front of the camera.
GOBJ* MakeObject(int32_t tag, int modelIndex, float distance) {
    GOBJ* obj = GOBJ_New();
    obj->tag = tag;
    obj->base[2] = distance;
    // The centre offset and radius are fixed here by hand, and the lighting test depends on both:
    // an object at z 1000 has its centre at (0, 100, 1000), and its light radius is worked out
    // from 200.
    obj->centreOffset[1] = 100;
    obj->boundRadius = 200;
    obj->model = LoadGrannyModel(modelIndex, tag, modelIndex == kBody ? 0 : ZEMLOAD_NOANIM);
    const float angles[3] = {0, 0, 0};
    SetZEMModelPlacement(obj->model, obj->base, angles);
    return obj;
}

void FreeObject(GOBJ* obj) {
    // The model goes first and its pointer is cleared, so the object is never handed to GOBJ_Free
    // with a stale instance in it.
    FreeZEMModelInstance(obj->model);
    obj->model = nullptr;
    GOBJ_Free(obj);
}

// Counts the recorded lines that begin with the call's name and leaves the record as it is, so a
// caller must clear the record before the step it wants to measure.
int Draws() {
    int n = 0;
    for (const std::string& l : plat::Gfx_RecordedCalls()) n += l.rfind("DrawIndexedPrimitive", 0) == 0;
    return n;
}

}  // namespace

TEST(ObjectDraw, DistanceFadeRunsOverTheLastBandOfTheView) {
    OpenManager();
    GOBJ* obj = MakeObject(OBJTAG_PROP + 1, kChest, 100);
    // At 1024 units a cell this puts the view limit at 20000 units. The fade is still 0 at 11000,
    // half way (127) at 14880 and already full at 19000, short of the limit.
    gViewDistanceCells = 20000.0f / 1024.0f;
    struct Case {
        float d;
        int fade;
    };
    for (Case c : {Case{11000, 0}, Case{14880, 127}, Case{19000, 255}, Case{40000, 255}}) {
        const float at[3] = {0, 0, c.d};
        SetObjectDistanceFade(obj, &gMainView, at);
        EXPECT_EQ(obj->model->fadeB, c.fade) << c.d;
    }
    // The view distance is a global that later tests draw with, so it is put back.
    gViewDistanceCells = 64.0f;
    FreeObject(obj);
}

TEST(ObjectDraw, FullyFadedModelIsNotDrawnButAKind227PropKeepsItsEmitter) {
    OpenManager();
    GOBJ* prop = MakeObject(OBJTAG_PROP + 5, kChest, 1000);
    InitEmitterPresets();
    InitSPELL_PROPEFX();
    gFrameSec = 0.1f;
    // Switched off, the emitter only gathers time: each update adds one frame to it.
    prop->emitter = CreateObjectEmitter(3, prop->base, prop->base, 95, -1, -1, 1.0f, 0);
    // Has to stop the test on failure, because the next line uses the value as an index.
    ASSERT_GE(prop->emitter, 0);
    const Emitter* emitter = gObjectEmitters[prop->emitter].emitter;
    float seen = emitter->emitAccum;
    // Compares the gathered time with the value from the last call and then remembers the new one,
    // so each call answers only for the draw since the one before.
    auto updated = [&] {
        const bool moved = emitter->emitAccum != seen;
        seen = emitter->emitAccum;
        return moved;
    };
    Card_BeginFrame();
    plat::Gfx_ClearRecordedCalls();
    DrawObjectModel(&gMainView, prop);
    EXPECT_GT(Draws(), 0) << "a near prop is drawn";
    EXPECT_TRUE(updated());

    gViewDistanceCells = 1.0f;  // everything lies past the view limit
    for (int kind : {0, 227}) {
        // The prop's tag is OBJTAG_PROP + 5, so entry 5 is the one that holds its kind. Both kinds
        // draw no model here; only 227 still has its emitter updated.
        gTerrObjRecNo[5] = kind;
        plat::Gfx_ClearRecordedCalls();
        DrawObjectModel(&gMainView, prop);
        EXPECT_EQ(Draws(), 0) << kind;
        EXPECT_EQ(updated(), kind == 227) << kind;
    }
    gTerrObjRecNo[5] = 0;
    gViewDistanceCells = 64.0f;
    // Outside the view nothing at all happens.
    prop->base[2] = -5000;
    // The limit is 64 cells (65536 units) again, so 5000 units would not fade the prop out. Its
    // place behind the camera is what stops the emitter.
    DrawObjectModel(&gMainView, prop);
    EXPECT_FALSE(updated());
    Card_EndFrame();
    FreeObject(prop);
}

TEST(ObjectDraw, PlayerCharactersGetAShadowRectangleAndKind26DoesNot) {
    OpenManager();
    GOBJ* pc = MakeObject(OBJTAG_MONSTER + 0, kBody, 1500);
    GOBJ* creature = MakeObject(OBJTAG_MONSTER + 20, kBody, 1500);
    // Monster[] is indexed by the tag's offset from OBJTAG_MONSTER, and its position is set to
    // match the z the object was given.
    Monster[0].position[2] = 1500;
    Monster[20].position[2] = 1500;
    Monster[20].modelKind = 26;
    UpdateObjectModelBounds(pc);  // the rectangle is the posed box on the screen
    UpdateObjectModelBounds(creature);
    Card_BeginFrame();
    // The rectangle counts below add up over the whole test, so they have to start from zero.
    Shadow_ClearQueue();
    DrawObjectModel(&gMainView, pc);
    EXPECT_EQ(ShadowRect_Count(), 1);
    DrawObjectModel(&gMainView, creature);
    EXPECT_EQ(ShadowRect_Count(), 1);
    // The same creature in the same place now gets a rectangle, so the kind alone held it back
    // before.
    Monster[20].modelKind = 25;
    DrawObjectModel(&gMainView, creature);
    EXPECT_EQ(ShadowRect_Count(), 2);
    Card_EndFrame();
    FreeObject(pc);
    FreeObject(creature);
}

namespace {

// Sprite quads drawn on the recording device since the last clear.
int SpriteDraws() {
    // Unlike Draws, this clears the record after counting, so back-to-back calls each report only
    // what was drawn in between.
    int n = 0;
    for (const std::string& l : plat::Gfx_RecordedCalls()) n += l.rfind("DrawPrimitiveUP", 0) == 0;
    plat::Gfx_ClearRecordedCalls();
    return n;
}

}  // namespace

TEST(ObjectDraw, EffectSpriteQueueHolds255) {
    OpenManager();
    std::string error;
    ASSERT_TRUE(kit::WriteEfxTextures(".", &error)) << error;
    InitSPELL_EFXLIST();
    const float p[3] = {0, 0, 2000};  // ahead of the camera
    plat::Gfx_ClearRecordedCalls();
    EffectSprite_Add(100, p, 640, 255);
    FlushEffectSpriteQueue();
    // One sprite is measured first, so the full queue can be checked without assuming how many
    // draw calls a sprite takes.
    const int perSprite = SpriteDraws();
    ASSERT_GT(perSprite, 0);
    // One more than the queue holds, spread over effects 100 to 102. The count of 255 sprites
    // below shows that the extra one is dropped.
    for (int i = 0; i < 256; ++i) EffectSprite_Add(100 + i % 3, p, 640, 255);
    FlushEffectSpriteQueue();
    EXPECT_EQ(SpriteDraws(), 255 * perSprite);
    FlushEffectSpriteQueue();
    EXPECT_EQ(SpriteDraws(), 0) << "the flush empties the queue";
    EFXCACHE_Flush();
}

TEST(ObjectDraw, PortraitAndCameraLightsArePushedIntoSlotZero) {
    OpenManager();
    GOBJ* obj = MakeObject(OBJTAG_PROP + 2, kChest, 1000);
    const float centre[3] = {0, 100, 1000};
    gPortraitLight.on = 1;
    gPortraitLight.position[0] = 10;
    ObjectModel_Light(obj);
    ASSERT_EQ(gModelLightCount, 1);
    EXPECT_EQ(gModelLights[0].kind, MODEL_LIGHT_PRIMARY);
    // The light's radius is 32 times the object's bounding radius: 32 * 200 = 6400.
    EXPECT_FLOAT_EQ(gModelLights[0].radius, 32 * 200.0f);
    EXPECT_FLOAT_EQ(gModelLights[0].colour[1], 240.0f);
    // The slot's position is relative to the object's centre: x is 10 - 0 = 10 and z is 0 - 1000 =
    // -1000.
    EXPECT_FLOAT_EQ(gModelLights[0].position[0], 10 - centre[0]);
    EXPECT_FLOAT_EQ(gModelLights[0].position[2], 0 - centre[2]);
    EXPECT_FLOAT_EQ(gModelAmbientAdd, 0.075098f);
    gPortraitLight.on = 0;
    // Sky models are lit from the camera with the squared sky colour, as an ordinary light.
    gSkyDomeDrawing = 1;
    gSkyCloudColour[0] = 128;
    gSkyCloudColour[1] = 64;
    ObjectModel_Light(obj);
    ASSERT_EQ(gModelLightCount, 1);
    EXPECT_EQ(gModelLights[0].kind, MODEL_LIGHT_ORDINARY);
    // Squared and divided by 256: 128 * 128 / 256 = 64, and 64 * 64 / 256 = 16 for the green
    // below.
    EXPECT_FLOAT_EQ(gModelLights[0].colour[0], 64.0f);
    EXPECT_FLOAT_EQ(gModelLights[0].colour[1], 16.0f);
    // This array holds the light's world position, here the camera's own, not one relative to the
    // object.
    EXPECT_FLOAT_EQ(gModelLightPositions[0][2], gMainView.position[2]);
    gSkyDomeDrawing = 0;
    gSkyCloudColour[0] = gSkyCloudColour[1] = 255;
    // Indoors with no light near: nothing gathered, no slot, the ambient add cleared.
    ObjectModel_Light(obj);
    // The count was 1 after the sky case, so a call that finds no light must reset it and not just
    // leave it alone.
    EXPECT_EQ(gModelLightCount, 0);
    EXPECT_FLOAT_EQ(gModelAmbientAdd, 0.0f);
    FreeObject(obj);
}

TEST(ObjectDraw, DeferredAttachmentsWaitForTheLateQueue) {
    OpenManager();
    GOBJ* pc = MakeObject(OBJTAG_MONSTER + 1, kBody, 1500);
    Monster[1].position[2] = 1500;
    GOBJ* sword = MakeObject(OBJTAG_ATTACH + 752, 752, 1500);
    ASSERT_NE(sword->model, nullptr);
    sword->flags |= GOBJF_DEFERRED;
    pc->attach[0]->flags = ATTACHSLOT_INUSE;
    pc->attach[0]->object = sword;
    pc->attach[0]->code = 0x20000;
    // Mirrors the body so that the check after the draw means something: the global mirror state
    // must be back at 0, or the next model would inherit it.
    pc->model->flags |= ZEMF_MIRRORED;
    Card_BeginFrame();
    plat::Gfx_ClearRecordedCalls();
    DrawObjectModel(&gMainView, pc);
    // The body's own draws, kept as the baseline for the last case, where the sword has to add to
    // them.
    const int bodyDraws = Draws();
    EXPECT_GT(bodyDraws, 0);
    EXPECT_EQ(gModelMirror, 0);
    plat::Gfx_ClearRecordedCalls();
    FlushObjectModelQueue();
    EXPECT_GT(Draws(), 0) << "the sword comes with the late models";
    plat::Gfx_ClearRecordedCalls();
    // A second flush draws nothing, so the first one emptied the queue.
    FlushObjectModelQueue();
    EXPECT_EQ(Draws(), 0);
    // Without the late flag the sword is drawn with its owner.
    sword->flags &= ~GOBJF_DEFERRED;
    plat::Gfx_ClearRecordedCalls();
    DrawObjectModel(&gMainView, pc);
    EXPECT_GT(Draws(), bodyDraws);
    Card_EndFrame();
    // The sword is freed before its owner, so the slot is given up first and does not stay marked
    // in use with a freed object in it.
    pc->attach[0]->flags = 0;
    FreeObject(sword);
    FreeObject(pc);
}
