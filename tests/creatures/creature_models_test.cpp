/*
 * Checks how a creature kind becomes a model record, how weapon styles change the record's motion
 * slots, and how sound cues are set up and copied to a model instance. CreatureModelIndex turns a
 * kind into the index shared by the record table, the defined flags and the sprite table, and
 * LoadMonsterModel fills the record there and tries to read its files. Some tests look only at the
 * names and flags stored without files; the two that write demo models also check that the motions
 * load. These tables and the spoke settings are globals, so what one step leaves in them is seen
 * by the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "creatures/creature_anims.h"
#include "creatures/creature_models.h"
#include "creatures/model_sound_cues.h"
#include "objects/object_defs.h"
#include "platform/sys/files.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_models.h"
#include "tools/kit/model_files.h"

namespace {

// Clearing the flag makes LoadMonsterModel fill the record again, even for a kind already defined.
// The result refers to the live table entry, so later changes to that entry show through it.
const ModelInfo& Defined(int kind) {
    const int index = CreatureModelIndex(kind);
    gModelInfoDefined[index] = 0;
    LoadMonsterModel(index, kind, 0x20000000 + 8, 0);  // no files here: the record is still defined
    return ModelInfoTable[index];
}

// A name counts only while its slot has the wanted bit, so text left in a dropped slot is not
// reported.
std::string Slot(const ModelInfo& r, int slot) { return r.animFlags[slot] & ANIMF_WANTED ? r.animName[slot] : ""; }

int WantedSlots(const ModelInfo& r) {
    int n = 0;
    for (uint8_t f : r.animFlags) n += (f & ANIMF_WANTED) != 0;
    return n;
}

}  // namespace

// Several kinds can share one base model and still differ in a slot: 200, -3 and 1 all use the
// GZEM base, but slot 80 is the ready motion for 200 and the climbing motion for 1.
TEST(CreatureModels, KindsGetTheirBaseModelSlotsAndScale) {
    struct Case {
        int kind, spoke;
        const char* base;
        float scale;
        int slot;
        const char* file;
        float sprite;  // the billboard sprite's draw scale, 0 without one
    };
    // Kind 84 appears twice because its idle depends on the spoke: slot 0 hovers in spoke 6 and is
    // the default idle in spoke 5. Kinds 65 and 66 pair a PCEM or PCEF body with PCHM or PCHF
    // motions, so the base name does not give the motion prefix.
    const Case cases[] = {
        {200, 1, "GZEM_basemodel.grn", 7.2f, 80, "GZEM_readyA.grn", 0},
        {-3, 1, "GZEM_basemodel.grn", 7.2f, 0, "GZEM_readyA.grn", 0},
        {1, 1, "GZEM_basemodel.grn", 7.2f, 80, "GZEM_climbing.grn", 0},
        {49, 1, "PCDM_basemodel_pants.gr2", 7.2f, 40, "PCDM_injury_front_reg.grn", 0},
        {65, 1, "PCEM_basemodel.gr2", 7.2f, 40, "PCHM_injury_front_reg.grn", 0},
        {66, 1, "PCEF_basemodel.gr2", 7.2f, 40, "PCHF_injury_front_reg.grn", 0},
        {75, 1, "PCDT_basemodel_pants.gr2", 5.0f, 0, "PCDT_Idle_DEFAULT.grn", 0},
        {25, 1, "OGRE_basemodel.grn", 8.5f, 130, "OGRE_readychains.grn", 0},
        {36, 1, "DRAKE_FIRE_basemodel.grn", 6.0f, 161, "DRAKE_flying_attack_fullbite.grn", 0},
        {84, 6, "PCHM_Volgar.gr2", 7.2f, 0, "PCHM_Idle_FULL_HOVER.grn", 0},
        {84, 5, "PCHM_Volgar.gr2", 7.2f, 0, "PCHM_Idle_DEFAULT.grn", 0},
        {136, 1, "PCHM_Ninja_Red.GR2", 7.2f, 7, "PCHM_move_jumping_martialarts.grn", 0},
        {92, 1, "PCDM_Aliester.GR2", 7.2f, 9, "PCDM_combat_idle_standard.grn", 0},
        {80, 1, "PCUM_basemodel_pants.grn", 7.2f, 9, "PCUM_idle_full_combat_longswordA.grn", 0},
        {99, 1, "PCEM_Emindor.GR2", 7.2f, 231, "PCHM_injury_kneeling_loop.grn", 0},
        {79, 1, "TREEANT_basemodel.grn", 10.0f, 0, "GZEM_readyA.grn", 10.0f},  // and a billboard sprite
        {12, 1, "", 0.0f, 0, "", 0},
    };
    for (const Case& c : cases) {
        // The spoke must be set before the record is defined, since the motion names are chosen
        // during that call.
        gSpokeNumber = c.spoke;
        const ModelInfo& r = Defined(c.kind);
        EXPECT_STREQ(r.name, c.base) << c.kind;
        EXPECT_FLOAT_EQ(r.scale, c.scale) << c.kind;
        EXPECT_EQ(Slot(r, c.slot), c.file) << c.kind << " slot " << c.slot;
        EXPECT_FLOAT_EQ(gSpriteModels[CreatureModelIndex(c.kind)].value, c.sprite) << c.kind;
    }
    EXPECT_EQ(WantedSlots(Defined(30)), 76) << "the style slots come with the equipment";
}

TEST(CreatureModels, ARecordIsDefinedOnceAndThePreviewGetsItsIdleOnly) {
    const ModelInfo& r = Defined(25);
    // Marks the live record without clearing its defined flag; if the next load filled the record
    // again, the mark would be overwritten.
    std::strcpy(ModelInfoTable[CreatureModelIndex(25)].animName[0], "kept");
    LoadMonsterModel(CreatureModelIndex(25), 25, 0x20000008, 0);
    EXPECT_STREQ(r.animName[0], "kept");

    // The preview switch is read while the record is being defined, so it is on just around that
    // call. Kind 30, which otherwise wants 76 slots, then wants one.
    gLoadingPreviewModel = 1;
    const ModelInfo& preview = Defined(30);
    gLoadingPreviewModel = 0;
    EXPECT_EQ(WantedSlots(preview), 1);
    EXPECT_EQ(Slot(preview, 0), "PCHM_Idle_DEFAULT.grn");
    EXPECT_FLOAT_EQ(preview.scale, 7.2f);
}

TEST(CreatureModels, WeaponStylesSwapTheirSlots) {
    const int index = kModelInfoPCFirst;
    ModelInfo& r = ModelInfoTable[index];
    std::memset(&r, 0, sizeof r);
    // With -1 for both style arguments no slot becomes wanted; the next call passes 1 last and
    // brings in the standard set.
    ChangePCWeaponStyleAnims(index, 49, -1, -1);
    EXPECT_EQ(WantedSlots(r), 0);
    ChangePCWeaponStyleAnims(index, 49, -1, 1);  // nothing to read here: the names are stored
    EXPECT_EQ(Slot(r, 9), "PCDM_combat_idle_standard.grn");
    EXPECT_EQ(Slot(r, 196), "PCDM_attack_full_standard_combo_LRD.grn");
    // Styles share slots: style 4 puts its own idle in slot 9, over the standard one. Style 7 then
    // leaves that name alone.
    SetPCWeaponStyleAnims(index, 49, 4, 1);
    EXPECT_EQ(Slot(r, 9), "PCDM_idle_full_combat_doubleswords.grn");
    SetPCWeaponStyleAnims(index, 49, 7, 1);  // no set
    EXPECT_EQ(Slot(r, 9), "PCDM_idle_full_combat_doubleswords.grn");
    // Every slot is marked loaded, wanted or not, so a zero afterwards shows that the drop cleared
    // it. Slot 9 still holds style 4's name when style 6 is dropped, so clearing goes by slot
    // number and not by which style filled it.
    for (uint8_t& f : r.animFlags) f |= ANIMF_LOADED;
    SetPCWeaponStyleAnims(index, 49, 6, 0);  // dropping frees exactly the style's slots
    EXPECT_EQ(r.animFlags[36], 0);
    EXPECT_EQ(r.animFlags[9], 0);
    EXPECT_NE(r.animFlags[40], 0) << "slots outside the style stay";
}

TEST(CreatureModels, RacePrefixesAndBadNamesAreFatal) {
    // Kind 65 gives PCHM, not the PCEM of its base model, which agrees with the motion names
    // expected for it above.
    const std::pair<int, const char*> prefixes[] = {{30, "PCHM"},  {66, "PCHF"},  {144, "PCUM"}, {109, "PCDM"},
                                                    {114, "PCWM"}, {133, "PCDT"}, {138, "PCZM"}, {65, "PCHM"}};
    for (const auto& [kind, prefix] : prefixes) {
        char out[8];
        GetPCAnimRacePrefix(kind, out);
        EXPECT_STREQ(out, prefix) << kind;
    }
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run; the
    // empty pattern accepts any error output.
    EXPECT_EXIT(SetPCHMModelAnimInfo(&ModelInfoTable[3], 0, "PCHM_x.grn", "PC"), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(LoadMonsterModel(MAX_MODELINFO, 0, 0, 0), ::testing::ExitedWithCode(1), "");
}

TEST(CreatureModels, EveryDemoCreatureKindLoadsAndFindsEachSlot) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    std::string error;
    ASSERT_TRUE(vxtest::WriteDemoModels(".", &error)) << error;
    ASSERT_EQ(ZEMGranny_Init(), 0);
    for (int kind : {0, 1, 25, 30, 32, 33, 49, 64, 65, 66, 75, 76}) {
        const int index = CreatureModelIndex(kind);
        ZEMModel* model = LoadMonsterModel(index, kind, 0x20000008, 0);
        ASSERT_NE(model, nullptr) << kind;
        // Player kinds get their weapon slots from this separate call, so it has to come before
        // the check that every wanted slot is loaded.
        if (IsPlayerModelKind(kind)) {
            ASSERT_EQ(ChangePCWeaponStyleAnims(index, kind, -1, 1), 0) << kind;
        }
        const ModelInfo& r = ModelInfoTable[index];
        for (int slot = 0; slot < kModelAnimSlots; ++slot) {
            if (r.animFlags[slot] & ANIMF_WANTED) {
                EXPECT_TRUE(r.animFlags[slot] & ANIMF_LOADED) << kind << " slot " << slot << " " << r.animName[slot];
            }
        }
        FreeZEMModelInstance(model);
    }
}

// A kind whose first load failed (one of its motion files missing) keeps the motions it is to
// load: once the file is there, the next load finds every one of them.
TEST(CreatureModels, AKindWhoseFirstLoadFailedLoadsItsMotionsOnceItsFilesAreThere) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    std::string error;
    ASSERT_TRUE(vxtest::WriteDemoModels(".", &error)) << error;
    ASSERT_EQ(ZEMGranny_Init(), 0);
    constexpr int kOgre = 25;
    const int index = CreatureModelIndex(kOgre);
    const ModelInfo& r = ModelInfoTable[index];
    // Unloading and clearing the flag make the next load a true first try, whatever ran earlier.
    UnloadGrannyModel(index);
    gModelInfoDefined[index] = 0;
    // The record names the motion with .grn while the file on disk ends in .gr2, so the rename has
    // to use the disk name.
    ASSERT_TRUE(plat::RenameFile("grn_model/OGRE_readychains.gr2", "grn_model/away.gr2"));
    EXPECT_EQ(LoadMonsterModel(index, kOgre, 0x20000008, 0), nullptr);
    EXPECT_EQ(r.file, nullptr) << "the record read for the try is let go";
    for (int slot = 0; slot < kModelAnimSlots; ++slot) EXPECT_EQ(r.animFile[slot], nullptr) << slot;
    EXPECT_EQ(Slot(r, 130), "OGRE_readychains.grn") << "the motions to load stay";

    ASSERT_TRUE(plat::RenameFile("grn_model/away.gr2", "grn_model/OGRE_readychains.gr2"));
    // The defined flag is not cleared between the tries, so this load has to succeed with the
    // record as the failed one left it.
    ZEMModel* model = LoadMonsterModel(index, kOgre, 0x20000008, 0);
    ASSERT_NE(model, nullptr);
    // Guards the loop below, which would pass without checking anything if no slot were wanted.
    EXPECT_GT(WantedSlots(r), 1);
    for (int slot = 0; slot < kModelAnimSlots; ++slot) {
        if (r.animFlags[slot] & ANIMF_WANTED) {
            EXPECT_NE(r.anim[slot], nullptr) << "slot " << slot << " " << r.animName[slot];
        }
    }
    EXPECT_EQ(GetBaseAnimSlot(model), 0) << "standing in its idle";
    // The instance goes before the model it was made from, and the cleared flag lets a later load
    // define the kind afresh.
    FreeZEMModelInstance(model);
    UnloadGrannyModel(index);
    gModelInfoDefined[index] = 0;
}

TEST(ModelSoundCues, TheTableByKindAndSurface) {
    struct Case {
        int index, kind, terrain, entry, cycle, cue, sound, effect, frame;
    };
    // The same index takes different cues by kind and terrain: index 1 is set up for kind 30 with
    // and without terrain, and for kind 32 without it. Kind 25's entry 6 has a cue with sound -1
    // and frame 999, past its cycle of 198.
    const Case cases[] = {
        {1, 30, 1, 0, 68, 0, 370, 1, 3},   {1, 30, 1, 0, 68, 3, 371, 1, 56},   {1, 30, 1, 2, 28, 1, 375, 1, 24},
        {1, 32, 0, 0, 68, 1, 609, 1, 20},  {1, 32, 0, 4, 25, 0, 612, 1, 1},    {1, 30, 0, 1, 96, 7, 609, 1, 89},
        {1, 32, 0, 11, 38, 1, 395, 0, 18}, {42, 25, 0, 6, 198, 1, -1, 0, 999}, {42, 25, 0, 10, 137, 4, 420, 0, 61},
        {171, 20, 0, 0, 81, 1, 85, 0, 23}, {60, 35, 0, 7, 79, 3, 183, 2, 63},  {30, 7, 0, 1, 24, 0, 151, 0, 4},
    };
    for (const Case& c : cases) {
        // Set before the set-up call, which picks the cues by it.
        gSpokeHasTerrain = c.terrain;
        SetupModelSoundCues(c.index, c.kind);
        const ModelSoundCue& e = gModelSoundCues[c.index][c.entry];
        EXPECT_EQ(e.cycle, c.cycle) << c.kind << "/" << c.entry;
        EXPECT_EQ(e.sound[c.cue], c.sound) << c.kind << "/" << c.entry;
        EXPECT_EQ(e.extra[c.cue], c.effect) << c.kind << "/" << c.entry;
        EXPECT_EQ(e.frame[c.cue], c.frame) << c.kind << "/" << c.entry;
    }
    // A second set-up clears the earlier kind; indexes past the table get nothing.
    SetupModelSoundCues(42, 3);
    // Index 42 last held kind 25's cues. Kind 3 brings none of its own, so a cycle other than 0
    // would be a leftover.
    for (const ModelSoundCue& e : gModelSoundCues[42]) EXPECT_EQ(e.cycle, 0);
    // Index 171 is used in the cases above; 172 and -1 lie just outside and must simply return,
    // unlike the bad cue call below, which ends the process.
    SetupModelSoundCues(172, 20);
    SetupModelSoundCues(-1, 20);
    EXPECT_EXIT(SetModelSoundCue(1, 0, 8, 1, 0, 0), ::testing::ExitedWithCode(1), "");
}

TEST(ModelSoundCues, CuesKeepTheirTimeAndCarryTheCycle) {
    ZEMModel inst{};
    ModelSoundCue entry{};
    entry.cycle = 24;
    entry.sound[0] = 370, entry.frame[0] = 5;
    entry.extra[1] = 1, entry.frame[1] = 17;
    AddModelSoundCues(&inst, 2, &entry);
    // Frames become milliseconds at 30 per second: frame 5 is about 166.7, and the cycle of 24
    // frames is 800. Each cue carries the cycle length, including the second one, which has an
    // extra but no sound.
    EXPECT_FLOAT_EQ(inst.cues[2][0].time, 5 * 1000.0f / 30.0f);
    EXPECT_FLOAT_EQ(inst.cues[2][0].value, 800.0f);
    EXPECT_EQ(inst.cues[2][0].sound, 370);
    EXPECT_EQ(inst.cues[2][1].extra, 1);
    EXPECT_FLOAT_EQ(inst.cues[2][1].value, 800.0f);
    entry.cycle = 0;  // an empty entry adds nothing
    AddModelSoundCues(&inst, 3, &entry);
    // The instance began zeroed, so flags still at 0 show that the cue was not written, although
    // the entry still holds sounds and frames.
    EXPECT_EQ(inst.cues[3][0].flags, 0);
}
