// Player-style body textures, head textures and hair items.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/creature_appearance.h"
#include "creatures/pc_body_textures.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/model_files.h"

// The model name keeps the prefix of the kind itself, while folder and substitute may come from
// another race. Kind 65 with skin 0 in set 3 yields PCEM_DEFAULT_TORSO but PCHM_LEATHERA_TORSO
// from grn_texture/pchm/. With skin 1 in set 6 all three stay with PCEM.
TEST(PCBodyTextures, ArmourNamesByRaceSkinSetAndPart) {
    struct Case {
        int kind, skin, set, part;
        const char *model, *folder, *substitute;
    };
    // Rows are chosen where a rule changes: kind 200, which has no names of its own, falls back to
    // the PCHM ones, and some belts (part 4) have a substitute equal to the model's own name, as
    // for kind 30 with skin 1.
    const Case cases[] = {
        {49, 1, 3, 2, "PCDM_DEFAULT_GLOVES", "grn_texture/pcdm/", "PCDM_BLACK_LEATHERA_GLOVES"},
        {49, 1, 3, 1, "PCDM_DEFAULT_PANTS", "grn_texture/pcdm/", "PCDM_LEATHERA_PANTS"},
        {65, 0, 3, 0, "PCEM_DEFAULT_TORSO", "grn_texture/pchm/", "PCHM_LEATHERA_TORSO"},
        {30, 1, 0, 0, "PCHM_DEFAULT_TORSO", "grn_texture/pchm/", "PCHM_BLACK_DEFAULT_TORSO"},
        {30, 1, 0, 4, "PCHM_DEFAULT_BELT", "grn_texture/pchm/", "PCHM_DEFAULT_BELT"},
        {32, 2, 0, 4, "PCHF_DEFAULT_BELT", "grn_texture/pchf/", "PCHF_ASIAN_DEFAULT_BELT"},
        {66, 0, 2, 2, "PCEF_DEFAULT_GLOVES", "grn_texture/pchf/", "PCHF_DOUBLETAB_GLOVES"},
        {66, 1, 2, 0, "PCEF_DEFAULT_TORSO", "grn_texture/pcef/", "PCEF_FATHIEN_DOUBLETA_TORSO"},
        {65, 1, 6, 0, "PCEM_DEFAULT_TORSO", "grn_texture/pcem/", "PCEM_FATHIEN_SAMURAIA_TORSO"},
        {65, 2, 6, 0, "PCEM_DEFAULT_TORSO", "grn_texture/pchm/", "PCHM_SAMURAIA_TORSO"},
        {65, 2, 1, 0, "PCEM_DEFAULT_TORSO", "grn_texture/pchm/", "PCHM_ASIAN_CHAINA_TORSO"},
        {65, 1, 0, 4, "PCEM_DEFAULT_BELT", "grn_texture/pcem/", "PCEM_DEFAULT_BELT"},
        {33, 1, 1, 0, "PCUM_DEFAULT_TORSO", "grn_texture/pcum/", "PCUM_CHAINA_TORSO"},
        {80, 2, 6, 2, "PCUM_DEFAULT_GLOVES", "grn_texture/pcum/", "PCUM_GREY_SAMURAIA_GLOVES"},
        {75, 1, 0, 1, "PCDT_DEFAULT_PANTS", "grn_texture/pcdt/", "PCDT_DEFAULT_PANTS"},
        {76, 2, 7, 1, "PCZM_DEFAULT_PANTS", "grn_texture/pczm/", "PCZM_GREY_DYNASTYA_PANTS"},
        {81, 2, 11, 0, "PCWM_DEFAULT_TORSO", "grn_texture/pcwm/", "PCWM_ORANGE_ASSASIN_TORSO"},
        {200, 1, 1, 0, "PCHM_DEFAULT_TORSO", "grn_texture/pchm/", "PCHM_CHAINA_TORSO"},
    };
    for (const Case& c : cases) {
        // The call fills three buffers owned by the caller, each of kPCTextureNameBytes, so
        // nothing has to be freed.
        char model[kPCTextureNameBytes], folder[kPCTextureNameBytes], sub[kPCTextureNameBytes];
        GetPCArmourTextureName(c.kind, c.skin, c.set, c.part, model, folder, sub);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " skin " << c.skin << " set " << c.set << " part "
                                        << c.part);
        // EXPECT_STREQ compares the characters; EXPECT_EQ on these arrays would compare addresses.
        EXPECT_STREQ(model, c.model);
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(sub, c.substitute);
    }
}

TEST(PCBodyTextures, HairItemByKindHelmetStyleAndColour) {
    struct Case {
        int kind, helmet, skin, style, colour, item;
    };
    // Helmet values have different effects by kind. For kind 49 with style 0 and colour 2, helmets
    // 0 to 3 give 283, 286, 287 and 0, whereas kind 30 already reaches 0 at helmet 2.
    const Case cases[] = {
        {30, 0, 0, 2, 3, 871}, {30, 1, 0, 2, 3, 872}, {30, 2, 0, 2, 3, 0},   {30, 5, 0, 7, 0, 857},
        {30, 0, 0, 0, 1, 0},   {65, 3, 0, 6, 1, 829}, {49, 0, 0, 0, 2, 283}, {49, 1, 0, 0, 2, 286},
        {49, 2, 0, 0, 2, 287}, {49, 3, 0, 0, 2, 0},   {49, 2, 0, 1, 1, 746}, {32, 0, 0, 0, 1, 203},
        {32, 3, 0, 0, 1, 285}, {32, 2, 0, 0, 1, 0},   {32, 5, 0, 0, 2, 911}, {32, 1, 0, 0, 3, 840},
        {66, 1, 0, 0, 2, 292}, {66, 4, 0, 0, 2, 0},   {66, 0, 0, 2, 1, 781}, {81, 0, 0, 4, 2, 284},
        {64, 1, 2, 3, 1, 908}, {64, 2, 1, 0, 0, 0},   {75, 1, 0, 0, 0, 318}, {33, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPCHairItem(c.kind, c.helmet, c.skin, c.style, c.colour), c.item)
            << "kind " << c.kind << " helmet " << c.helmet << " skin " << c.skin << " style " << c.style << " colour "
            << c.colour;
}

TEST(PCBodyTextures, ANewHairColourReloadsOnlyTheHead) {
    cardtest::OpenModelManager(cardtest::Backend::Recording);
    std::string error;
    // The pictures are written below the working directory, which is why the removals further down
    // use relative paths.
    ASSERT_TRUE(kit::WriteDemoModelTextures(".", &error)) << error;
    GOBJ* obj = GOBJ_New();
    obj->model = LoadGrannyModel(kModelInfoPCFirst, OBJTAG_MONSTER, 0);
    ASSERT_NE(obj->model, nullptr);
    // The first call has to load face, eyes and head while their pictures still exist. The third
    // key fits 16 * colour + skin: 16 * 1 + 1 = 17 here, and 33 after the change to colour 2.
    SetPCHeadTextures(0, obj, 30, 1, 1);
    EXPECT_EQ(gPCHeadTextureKeys[0][0], 1);
    EXPECT_EQ(gPCHeadTextureKeys[0][1], 1);
    EXPECT_EQ(gPCHeadTextureKeys[0][2], 17);
    // Without the face and eye pictures only a head load can succeed: a face or eye load
    // would be the image loader's fatal error.
    std::filesystem::remove("grn_texture/pchm/PCHM_BLACK_FACE.bmp");
    std::filesystem::remove("grn_texture/pchm/PCHM_BLACK_EYES_O.bmp");
    // Kind and skin stay as they were, so the first two keys still match and the removed pictures
    // are not asked for.
    SetPCHeadTextures(0, obj, 30, 1, 2);
    EXPECT_EQ(gPCHeadTextureKeys[0][2], 33);
    // Taking the head picture away as well makes the repeated call below prove that equal keys
    // cause no read.
    std::filesystem::remove("grn_texture/pchm/PCHM_BLACK_HEADHAIRBROWN.bmp");
    SetPCHeadTextures(0, obj, 30, 1, 2);  // nothing changed: nothing is read
    // The model is freed and its pointer cleared before the object goes, so GOBJ_Free does not
    // meet a pointer to freed memory.
    FreeZEMModelInstance(obj->model);
    obj->model = nullptr;
    GOBJ_Free(obj);
}
