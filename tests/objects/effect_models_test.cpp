// The shared effect models over the data kit's model files: every number loads with its
// animation, auras of one model share it, and shut-down unloads what was set up.
#include <gtest/gtest.h>

#include <string>

#include "objects/effect_factory.h"
#include "objects/effects.h"
#include "objects/gobj.h"
#include "platform/sys/files.h"
#include "render/model_manager.h"
#include "shell/game_math.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/efx_files.h"

namespace {

// Sets up in dependency order: the recording card, whose log the tests read back, then the model
// files on disk, then the model records and the effects that use them. There is no TearDown, so
// each test that loads models calls DoneEFX itself.
class EffectModels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
        TrigTables();
        std::string error;
        ASSERT_TRUE(kit::WriteEfxModels(".", &error)) << error;
        ASSERT_EQ(ZEMGranny_Init(), 0);
        InitEffects();
    }
};

TEST_F(EffectModels, EveryModelLoadsWithItsAnimationAndShutDownUnloadsIt) {
    ASSERT_EQ(kit::EfxModelFiles().size(), static_cast<size_t>(kEffectModels));
    for (int n = 0; n < kEffectModels; ++n) {
        EFXModel* m = EFXModel_Create(n);
        ASSERT_NE(m->object, nullptr) << n;
        ASSERT_NE(m->object->model, nullptr) << EFXModel_FileName(n);
        EXPECT_EQ(m->object->kindCode, 8);
        EXPECT_EQ(m->object->tag, OBJTAG_MISSILE);
        EXPECT_GE(m->object->model->baseSlot, 0) << EFXModel_FileName(n) << " runs its animation";
        EXPECT_FLOAT_EQ(ModelInfoTable[ZEMGRANNY_EFXMODEL_BASE + n].scale, EFXModel_Scale(n));
        // Filling the shared table puts the model where the check after DoneEFX expects to find a
        // null.
        gEffectModels[n] = m;
    }
    DoneEFX();
    for (EFXModel* m : gEffectModels) EXPECT_EQ(m, nullptr);
    // The log numbers a model by its record in ModelInfoTable, so effect model 0 appears as
    // ZEMGRANNY_EFXMODEL_BASE, not as 0.
    for (int n = 0; n < kEffectModels; ++n)
        EXPECT_TRUE(
            cardtest::LogHas("DoneEFX() UNLOAD GRANNY MODEL[" + std::to_string(ZEMGRANNY_EFXMODEL_BASE + n) + "]"));
}

TEST_F(EffectModels, AurasOfOneModelShareItAtTheirOwnScales) {
    const float at[3] = {0, 0, 0};
    // Effect types 1 and 10 both resolve to model 1 but want scales 20 and 5, so the scale has to
    // live in each effect's record; kept on the shared model, the second start would overwrite the
    // first.
    const int a = SPELLEFF_Start(nullptr, 1, at, nullptr, at, 0, 0, -1, 0, 0);
    const int b = SPELLEFF_Start(nullptr, 10, at, nullptr, at, 0, 0, -1, 0, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(gEffectSlots[a]->model, gEffectModels[1]);
    EXPECT_EQ(gEffectSlots[b]->model, gEffectModels[1]);
    EXPECT_EQ(gEffectSlots[a]->scale, 20.0f);
    EXPECT_EQ(gEffectSlots[b]->scale, 5.0f);
    FreeEffects();
    EXPECT_NE(gEffectModels[1], nullptr) << "shared models outlive their effects";
    DoneEFX();
}

// The gripping vines, whose first load failed for a motion file missing, load with their
// motions once the file is there: their record keeps the motions it was set up with.
TEST_F(EffectModels, AModelWhoseFirstLoadFailedLoadsItsMotionsOnceItsFilesAreThere) {
    constexpr int kVines = 22;
    // A reference, not a copy, so the checks below see the table's record change across both load
    // attempts.
    const ModelInfo& r = ModelInfoTable[ZEMGRANNY_EFXMODEL_BASE + kVines];
    // Only one motion file is moved away, which is enough to make the whole load fail.
    ASSERT_TRUE(plat::RenameFile("grn_model/GrippingVines_Activate.GR2", "grn_model/away.GR2"));
    EXPECT_EQ(EFXModel_LoadInfo(kVines), nullptr);
    EXPECT_EQ(r.file, nullptr) << "the record read for the try is let go";
    EXPECT_EQ(r.animFile[100], nullptr);
    ASSERT_TRUE(plat::RenameFile("grn_model/away.GR2", "grn_model/GrippingVines_Activate.GR2"));
    ZEMModel* model = EFXModel_LoadInfo(kVines);
    ASSERT_NE(model, nullptr);
    for (int slot : {0, 100, 101, 102, 103}) EXPECT_NE(r.anim[slot], nullptr) << "motion slot " << slot;
    ASSERT_GE(model->baseSlot, 0);
    // baseSlot indexes the instance's own anim array, and the entry there holds the motion number,
    // here 100; hence the check for a negative index first.
    EXPECT_EQ(model->anim[model->baseSlot], 100) << "standing in its idle";
    // This instance came straight from EFXModel_LoadInfo and the test never puts it in
    // gEffectModels, so it is freed here, before DoneEFX.
    FreeZEMModelInstance(model);
    DoneEFX();
}

TEST(EffectModelsLimit, ANumberPastTheReservedRecordsIsFatal) {
    gFatalErrorThrows = 1;
    // The limit itself is the first number refused; valid ones run from 0 to
    // ZEMGRANNY_MAX_EFXMODELS - 1.
    EXPECT_THROW(EFXModel_LoadInfo(ZEMGRANNY_MAX_EFXMODELS), FatalErrorThrown);
    EXPECT_TRUE(cardtest::LogHas("KORVEX ERROR: ZEMGRANNY_MAX_EFXMODELS EXCEEDED"));
}

}  // namespace
