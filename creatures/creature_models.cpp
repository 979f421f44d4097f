// Creature model kinds: base model files, animation slots, draw scales and weapon styles.
#include "creatures/creature_models.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "creatures/model_sound_cues.h"
#include "objects/object_defs.h"
#include "shell/entry.h"
#include "shell/spoke.h"

// Zero means the row of ModelInfoTable with the same index still has to be filled.
// LoadMonsterModel sets 1 and LoadMonsterALTModel sets kModelDefinedAlt, both after their load
// call. A nonzero mark makes both skip the filling, whatever kind is passed, so a row takes a new
// kind only once its mark is back at zero.
int32_t gModelInfoDefined[MAX_MODELINFO];
// While nonzero, a player kind gets only animation slot 0. The row is still marked as defined
// afterwards, so a later load on the same index keeps the single slot until the mark is cleared.
int32_t gLoadingPreviewModel;
// Multiplied into a row's scale at the moment the row is filled. Changing it later leaves rows
// that are already defined at their old size.
float gModelScaleFactor = 1.0f;

namespace {

constexpr int kBillboardKind = 79;    // the one creature kind drawn with a billboard sprite too
constexpr int kBillboardSprite = 29;  // its sprite kind

// Ties an animation slot to the file that plays in it. Several slots may name the same file, and
// the tables need no slot order, except that the style sets keep slot 9 first.
struct SlotFile {
    int16_t slot;
    const char* file;
};

// Base model file of every kind 0..161 (null: no base model).
const char* const kBaseModel[kCreatureKindLast + 1] = {
    "GZEM_basemodel.grn",
    "GZEM_basemodel.grn",
    nullptr,
    "WOTAI_basemodel.grn",
    "BOT_basemodel.grn",
    "MINIBOT_basemodel.grn",
    "GZEM_basemodel.grn",
    "MAGE_basemodel.grn",
    "BRUTE_basemodel.grn",
    "BAT_basemodel.grn",
    "MUMMY_basemodel.grn",
    "EVZEM_basemodel.grn",
    nullptr,
    nullptr,
    "ELFZadozava_basemodel.grn",
    "TOWNGUARD_basemodel.grn",
    "DEVILDOG_basemodel.grn",
    "GUILDMASTER_basemodel.grn",
    "TOWNFEMALEA_basemodel.grn",
    "SKELETON_basemodel.grn",
    "GOBLIN_basemodel.grn",
    "RAT_basemodel.grn",
    "THIEF_basemodel.grn",
    "INNKEEPER_basemodel.grn",
    "CW_basemodel.grn",
    "OGRE_basemodel.grn",
    "DGHOUL_basemodel_palerot.grn",
    "KNIGHTTEMPLAR_UD_basemodel.grn",
    "BARROWGUARD_basemodel.grn",
    "SLIME_green_basemodel.grn",
    "PCHM_basemodel.gr2",
    "GOBLIN_MAGE_basemodel.grn",
    "PCHF_basemodel.gr2",
    "PCUM_basemodel_pants.gr2",
    "MOONBEAST_basemodel.grn",
    "FEMALE_STATUE_basemodel.grn",
    "DRAKE_FIRE_basemodel.grn",
    "NAGA_QUEEN_basemodel.grn",
    "NAGA_basemodel.grn",
    "SCORAB_basemodel.grn",
    "SWAMPC_basemodel.grn",
    "WOLF_basemodel.grn",
    "SPIDERA_basemodel.grn",
    "FUNGUS_basemodel.grn",
    "CHUNNELER_basemodel.grn",
    "WRAITH_basemodel.grn",
    "DUNGEON_CRAWLER_basemodel.grn",
    "KNIGHTTEMPLAR_reg_basemodel.grn",
    "MINOTAUR_basemodel.grn",
    "PCDM_basemodel_pants.gr2",
    "SLIME_violet_basemodel.grn",
    "GIANTSNAKE_basemodel.grn",
    "DEAMONLESSER_basemodel.grn",
    "KTELFSPIRIT_basemodel.grn",
    "ELFFATHIEN_basemodel.grn",
    "ELFDRAE_basemodel.grn",
    "ELFSPIRITA_basemodel.grn",
    "NAGA_basemodel_fire.grn",
    "SMALLSNAKE_basemodelBgreen.grn",
    "MONSTERFISH_basemodelA.grn",
    "GIANTHORNET_basemodel_red.grn",
    "GOBLIN_BALLISTA_basemodel.grn",
    "PCHM_LORD_GALDRYN.grn",
    "watcherA_basemodel.grn",
    "PCWM_basemodel_pants.gr2",
    "PCEM_basemodel.gr2",
    "PCEF_basemodel.gr2",
    "swamphag_basemodel.grn",
    "PCHF_ELLOWYN_basemodel.grn",
    "CACODEMON_basemodel.grn",
    "SUCCUBUS_basemodel.grn",
    "PCHM_DRAEDOTH_GUARD_basemodel.grn",
    "CACODEMON_basemodel_STATUE.grn",
    "BORLOTH_basemodel.grn",
    "CACODEMON_basemodel.grn",
    "PCDT_basemodel_pants.gr2",
    "PCZM_basemodel_pants.gr2",
    "VARTUGG_basemodel.grn",
    "THRALL_GUARD.grn",
    "TREEANT_basemodel.grn",
    "PCUM_basemodel_pants.grn",
    "PCWM_basemodel_pants.grn",
    "PCZM_basemodel_pants.grn",
    "SOULDEVOURER_basemodel.gr2",
    "PCHM_Volgar.gr2",
    "GHOST_basemodel.grn",
    "PIRANHA_basemodelA.grn",
    "mimic_basemodel.GR2",
    "mimic_basemodel_keep.GR2",
    "mimic_basemodel_SR.GR2",
    "mimic_basemodel_moors.GR2",
    "PCHM_Ahn_Po.GR2",
    "PCDM_Aliester.GR2",
    "PCDM_Augustus.GR2",
    "PCHM_Black_Knight.GR2",
    "PCHF_Celestine.GR2",
    "PCHM_Corwen_Dray.GR2",
    "PCHF_Deliah_Irons.GR2",
    "PCEF_Elvithra.GR2",
    "PCEM_Emindor.GR2",
    "PCEF_Fathien_Bladewitch.GR2",
    "PCEM_FathienLords.GR2",
    "PCWM_Feras_Dhuul.GR2",
    "PCHF_Gilea.GR2",
    "PCDM_Grimlok.GR2",
    "PCDM_Grunmeir.GR2",
    "PCHF_Hetta.GR2",
    "KHAD_basemodel.GR2",
    "PCHF_LadyLoria.GR2",
    "PCDM_Lord_Barrowgrim.GR2",
    "PCEM_Lord_Galebriand.GR2",
    "PCHM_Lord_Graemare.GR2",
    "PCEM_MageSpirit.GR2",
    "PCHF_Mara.GR2",
    "PCWM_Minas_Tau.GR2",
    "PCEF_Narako.GR2",
    "PCEM_Nausolaum.GR2",
    "PCEM_Nivial.GR2",
    "PCHM_Okatta.GR2",
    "PCEM_Orlan_Dray.GR2",
    "PCHM_Paulus.GR2",
    "PCHF_Rianne.GR2",
    "PCHF_Sharia.GR2",
    "SIMON_basemodel.GR2",
    "PCEF_SirenSpirit_basemodel.GR2",
    "PCHF_Sister_Dara.GR2",
    "PCHF_Staroxia.GR2",
    nullptr,
    "PCUM_Turvang_Hammer.GR2",
    "PCHM_UndeadWarrior_basemodel.GR2",
    "PCHM_Valdane.GR2",
    "PCEM_Yoshi_Tamaka.GR2",
    "PCEM_Vetrion.GR2",
    "PCDT_Primitive.GR2",
    "PCHM_EvilSamurai.GR2",
    "PCHM_Master_Thief.GR2",
    "PCHM_Ninja_Red.GR2",
    "PCHM_Rothn_Soldier.GR2",
    "PCZM_Larok_Ma.GR2",
    "PCHF_WitchEvil.GR2",
    "PCHM_NinjaMaster.GR2",
    "PCHM_Shugenja_Evil.GR2",
    "PCHM_Warlock_Evil.GR2",
    "PCHM_Warlock_EvilB.GR2",
    "PCUM_Urgoth_Evil.GR2",
    "bat_undead_basemodel.GR2",
    "drake_lich_basemodel.GR2",
    "dungeon_crawler_basemodel_blue.GR2",
    "dungeon_crawler_basemodel_palegreen.GR2",
    "watcher_soulsphere_basemodel.GR2",
    "watcher_shadow_basemodel.GR2",
    "moonbeast_basemodel_hellcat.GR2",
    "ogre_war_basemodel.GR2",
    "scorab_basemodel_giant.GR2",
    "wraith_basemodel_blood.GR2",
    "goblin_mage_flame_basemodel.GR2",
    "ghost_basemodel_fire.GR2",
    "ghost_basemodel_shadow.GR2",
    "PCEM_ElderB_Basemodel.GR2",
    "SPIDERA_basemodel.grn",
    "PCHF_DeliahStreet.GR2",
    "PCHM_Taluk.GR2",
};

// Draw scales other than 7.2, before the scale factor.
struct KindScale {
    float scale;
    // Unused places are zero, and the zero ends the scan, so kind 0 could only be listed as the
    // first entry. The longest list, the one for 8.0, has 15 kinds, which leaves one place free.
    int16_t kinds[16];  // ends at 0 after the first entry
};
// KindScale takes the first row that lists the kind, so a kind belongs in one row only. A kind
// that is left out gets 7.2.
const KindScale kScales[] = {
    {8.5f, {3, 6, 25, 38, 40, 57}},
    {7.5f, {4, 7, 9, 43, 59, 60, 145}},
    {4.0f, {5, 39}},
    {12.0f, {8}},
    {8.0f, {10, 19, 27, 35, 45, 47, 51, 53, 74, 83, 85, 116, 154, 156, 157}},
    {7.45f, {15, 17, 18, 20, 22, 23, 24, 28, 61}},
    {9.5f, {16, 34}},
    {3.5f, {21}},
    {9.0f, {26, 37, 46, 70, 146, 147, 148}},
    {14.5f, {29, 50}},
    {8.65f, {31, 155}},
    {6.0f, {36, 58}},
    {7.6f, {41}},
    {7.0f, {42, 73}},
    {5.0f, {44, 75, 78, 133}},
    {11.0f, {48}},
    {8.75f, {67}},
    {10.0f, {69, 79, 153}},
    {14.0f, {72}},
    {6.9f, {76, 82, 138}},
    {6.5f, {77, 123, 132}},
    {2.5f, {86}},
    {7.34f, {87, 88, 89, 90}},
    {13.0f, {151}},
    {15.0f, {152}},
    {2.25f, {159}},
};

// Needs the true element count, since no end mark is looked for; a count of 0 gives false.
bool InList(int kind, const int16_t* list, int n) {
    for (int i = 0; i < n; ++i)
        if (list[i] == kind) return true;
    return false;
}

// Gives the scale before gModelScaleFactor is applied. Kinds 2, 12 and 13 have no base model and
// get 0. Kind 45 is found in the fifth row and gives 8.0; kind 30 is in no row and gives 7.2.
float KindScale(int kind) {
    if (kind == 2 || kind == 12 || kind == 13) return 0.0f;
    // The test on i lets the first entry be compared whatever its value, while a zero from the
    // second place on ends the list. For {8.5f, {3, 6, 25, ...}} kind 25 matches at i = 2; for
    // {12.0f, {8}} the scan stops at i = 1.
    for (const auto& s : kScales)
        for (int i = 0; i < 16 && (i == 0 || s.kinds[i]); ++i)
            if (s.kinds[i] == kind) return s.scale;
    return 7.2f;
}

// These kinds get the whole of kPlayerSet when loaded. Their weapon-style slots are not part of
// that and come from SetPCWeaponStyleAnims.
const int16_t kPlayerKinds[] = {30, 32, 33, 49, 64, 65, 66, 75, 76};

// Kinds that move with the player animation files but get a chosen part of them, through
// StoreNPCKind. The block 91 to 144 counts as a whole; outside it only the listed kinds do, so 84
// is one and 83 falls through to the monster sets.
bool IsNPCKind(int kind) {
    static const int16_t kList[] = {62, 68, 71, 78, 80, 81, 82, 84, 158, 160, 161};
    return (kind >= 91 && kind <= 144) || InList(kind, kList, static_cast<int>(std::size(kList)));
}

// Slot 80 is left out here because its file depends on the kind; StoreGenericSet adds it.
const SlotFile kGenericSet[] = {
    {0, "GZEM_readyA.grn"},         {1, "GZEM_walkloop.grn"},        {2, "GZEM_runloop.grn"},
    {3, "GZEM_siderunlooprt.grn"},  {4, "GZEM_siderunlooplft.grn"},  {5, "GZEM_backwalkloop.grn"},
    {7, "GZEM_jumping.grn"},        {8, "GZEM_jumpland.grn"},        {9, "GZEM_readycombat.grn"},
    {10, "GZEM_swordslice.grn"},    {11, "GZEM_swordchop_to.grn"},   {13, "GZEM_swordlunge_to.grn"},
    {15, "GZEM_swordslice.grn"},  // the bite of the kinds that bite
    {16, "GZEM_lungecomboA.grn"},   {17, "GZEM_lungecomboB.grn"},    {18, "GZEM_lungecomboC.grn"},
    {21, "GZEM_blocking.grn"},      {22, "GZEM_blockstop.grn"},      {25, "GZEM_blocking_to.grn"},
    {26, "GZEM_blockstop_to.grn"},  {40, "GZEM_takehit.grn"},        {45, "GZEM_walkloop.grn"},
    {46, "GZEM_walkloop.grn"},      {50, "GZEM_death01.grn"},        {51, "GZEM_death02.grn"},
    {55, "GZEM_dead01.grn"},        {56, "GZEM_dead02.grn"},         {60, "GZEM_holdpistol_to.grn"},
    {61, "GZEM_firepistol_to.grn"}, {63, "GZEM_firebow.grn"},        {66, "GZEM_dragonstaff.grn"},
    {67, "GZEM_spellcastA_to.grn"}, {68, "GZEM_spellcastB_to.grn"},  {70, "GZEM_lookaroundA.grn"},
    {71, "GZEM_lookback.grn"},      {72, "GZEM_lookaroundB_ho.grn"}, {73, "GZEM_checkoutweapon.grn"},
    {74, "GZEM_checksword.grn"},    {75, "GZEM_wipeforehead.grn"},   {81, "GZEM_choking_to.grn"},
    {85, "GZEM_turnleft.grn"},      {86, "GZEM_turnright.grn"},
};

// Used in place of the generic set, not on top of it, so a slot missing here, such as 80, stays
// empty for kind 25. The blows in slots 10 and 11 are repeated in 121 and 122.
const SlotFile kOgreSet[] = {
    {0, "OGRE_combatready.grn"},   {9, "OGRE_combatready.grn"},    {1, "OGRE_walkloop.grn"},
    {2, "OGRE_walkloop.grn"},      {45, "OGRE_walkloop.grn"},      {46, "OGRE_walkloop.grn"},
    {3, "OGRE_siderunlooprt.grn"}, {4, "OGRE_siderunlooplft.grn"}, {5, "OGRE_backwalkloop.grn"},
    {7, "OGRE_jumping.grn"},       {8, "OGRE_jumpland.grn"},       {10, "OGRE_comboA.grn"},
    {121, "OGRE_comboA.grn"},      {11, "OGRE_comboB.grn"},        {122, "OGRE_comboB.grn"},
    {14, "OGRE_crushattack.grn"},  {21, "OGRE_blocking.grn"},      {22, "OGRE_blockstop.grn"},
    {40, "OGRE_takehit.grn"},      {50, "OGRE_deathA.grn"},        {51, "OGRE_deathA.grn"},
    {55, "OGRE_deadA.grn"},        {56, "OGRE_deadA.grn"},         {130, "OGRE_readychains.grn"},
    {131, "OGRE_breakchains.grn"},
};

// Stands alone like the ogre's set. Ground and flight motions have separate slots, for example the
// bite in 15 and in 161, while the hit in 40 and 156 and the death in 50, 51 and 157 share one
// file each.
const SlotFile kDrakeSet[] = {
    {0, "DRAKE_idle.grn"},
    {9, "DRAKE_combat_ready.grn"},
    {21, "DRAKE_combat_ready.grn"},
    {22, "DRAKE_combat_ready.grn"},
    {1, "DRAKE_move_walkloop.grn"},
    {2, "DRAKE_move_walkloop.grn"},
    {3, "DRAKE_move_sidestepright.grn"},
    {4, "DRAKE_move_sidestepleft.grn"},
    {5, "DRAKE_move_backstep.grn"},
    {7, "DRAKE_flying_hover.grn"},
    {152, "DRAKE_flying_hover.grn"},
    {8, "DRAKE_flying_landing.grn"},
    {151, "DRAKE_flying_landing.grn"},
    {14, "DRAKE_attack_deathstrike.grn"},
    {15, "DRAKE_attack_fullbite.grn"},
    {19, "DRAKE_attack_fulltail.grn"},
    {40, "DRAKE_injury_front.grn"},
    {156, "DRAKE_injury_front.grn"},
    {45, "DRAKE_move_combatadvance.grn"},
    {46, "DRAKE_move_combatadvance.grn"},
    {50, "DRAKE_deathA.grn"},
    {51, "DRAKE_deathA.grn"},
    {157, "DRAKE_deathA.grn"},
    {55, "DRAKE_deadA.grn"},
    {56, "DRAKE_deadA.grn"},
    {158, "DRAKE_deadA.grn"},
    {64, "DRAKE_attack_breathweapon.grn"},
    {150, "DRAKE_flying_takeoff.grn"},
    {153, "DRAKE_flying_move_forward.grn"},
    {154, "DRAKE_flying_gesture_roar.grn"},
    {159, "DRAKE_flying_attack_breathweapon.grn"},
    {161, "DRAKE_flying_attack_fullbite.grn"},
};

// The bat flies: the generic set with a hovering idle (152) and a flight forward (153), shown
// on its body with the generic creature's motions.
constexpr int kBatKind = 9;
// Neither slot occurs in the generic set, so storing these afterwards adds to it and replaces
// nothing.
const SlotFile kBatFlight[] = {
    {152, "GZEM_readyA.grn"},
    {153, "GZEM_walkloop.grn"},
};

// The player animation set without its weapon-style slots, in human-male names.
const SlotFile kPlayerSet[] = {
    {0, "PCHM_Idle_DEFAULT.grn"},
    {1, "PCHM_move_walkloop.grn"},
    {2, "PCHM_move_runloop.grn"},
    {3, "PCHM_move_strafe_right.grn"},
    {4, "PCHM_move_strafe_left.grn"},
    {5, "PCHM_move_backwalkloop.grn"},
    {7, "PCHM_move_jumping.grn"},
    {8, "PCHM_move_jumpland.grn"},
    {21, "PCHM_evade_full_blocking.grn"},
    {22, "PCHM_evade_full_blockstop.grn"},
    {23, "PCHM_move_fallcycle.grn"},
    {27, "PCHM_move_sidestepright.grn"},
    {28, "PCHM_move_sidestepleft.grn"},
    {29, "PCHM_move_combat_backwalkloop.grn"},
    {30, "PCHM_evade_dodge_right.grn"},
    {31, "PCHM_evade_dodge_left.grn"},
    {32, "PCHM_evade_forwardroll.grn"},
    {33, "PCHM_evade_sideroll_right.grn"},
    {34, "PCHM_evade_sideroll_left.grn"},
    {35, "PCHM_evade_backflip.grn"},
    {40, "PCHM_injury_front_reg.grn"},
    {42, "PCHM_injury_UTP_front_quick.grn"},
    {43, "PCHM_injury_full_front_severe.grn"},
    {45, "PCHM_move_combat_advance.grn"},
    {46, "PCHM_move_combat_advance.grn"},
    {50, "PCHM_injury_death_forward.grn"},
    {51, "PCHM_injury_death_backward.grn"},
    {54, "PCHM_injury_full_sleep_paralyze.grn"},
    {55, "PCHM_injury_dead_forward.grn"},
    {56, "PCHM_injury_dead_backward.grn"},
    {59, "PCHM_attack_UTP_throw_dagger.grn"},
    {62, "PCHM_idle_full_combat_bow.grn"},
    {63, "PCHM_attack_UTP_firebow.grn"},
    {65, "PCHM_attack_UTP_throw_weapon.grn"},
    {66, "PCHM_attack_UTP_firestaff.grn"},
    {67, "PCHM_cast_UTP_quickside.grn"},
    {68, "PCHM_cast_UTP_2handed.grn"},
    {70, "PCHM_idle_DEFAULT_lookleftright.grn"},
    {71, "PCHM_idle_DEFAULT_lookback.grn"},
    {72, "PCHM_idle_DEFAULT_lookback.grn"},
    {73, "PCHM_idle_DEFAULT_lookback.grn"},
    {74, "PCHM_idle_DEFAULT_lookback.grn"},
    {75, "PCHM_idle_DEFAULT_lookback.grn"},
    {76, "PCHM_cast_UTP_doublefire.grn"},
    {77, "PCHM_cast_full_onweapon.grn"},
    {78, "PCHM_cast_full_summoninglesser.grn"},
    {79, "PCHM_cast_full_summoning.grn"},
    {80, "PCHM_move_climbing.grn"},
    {81, "PCHM_injury_UTP_choking.grn"},
    {82, "PCHM_move_climbladder.grn"},
    {83, "PCHM_cast_UTP_fingertips.grn"},
    {84, "PCHM_cast_UTP_fingertipslong.grn"},
    {85, "PCHM_idle_DEFAULT.grn"},
    {86, "PCHM_idle_DEFAULT.grn"},
    {87, "PCHM_cast_UTP_flamepalm.grn"},
    {88, "PCHM_cast_UTP_enchant.grn"},
    {89, "PCHM_cast_full_greatpower.grn"},
    {110, "PCHM_idle_DrinkPotionLeft_New.grn"},
    {115, "PCHM_idle_disarm_trap.grn"},
    {152, "PCHM_idle_full_hover.grn"},
    {153, "PCHM_move_hover_forward.grn"},
    {163, "PCHM_move_hover_right.grn"},
    {164, "PCHM_move_hover_left.grn"},
    {165, "PCHM_move_hover_backwards.grn"},
    {170, "PCHM_move_swim_hover.grn"},
    {171, "PCHM_move_swim_forward.grn"},
    {172, "PCHM_move_wadewaterloop.grn"},
    {230, "PCHM_injury_kneeling_hittokneel.grn"},
    {231, "PCHM_injury_kneeling_loop.grn"},
    {232, "PCHM_injury_kneeling_getup.grn"},
    {236, "PCHM_injury_fall_backward.grn"},
    {237, "PCHM_injury_fall_backward_on_ground_loop.grn"},
    {238, "PCHM_injury_fall_backward_getup.grn"},
    {239, "PCHM_injury_fall_backward_kickup.grn"},
    {240, "PCHM_move_jumpdownlanding2.grn"},
    {241, "PCHM_move_fall_land_agile.grn"},
};

// The weapon-style sets (slots 9, 13, 10, 11 and the combo slots).
const SlotFile kStyleBrawl[] = {
    {9, "PCHM_idle_full_combat_brawl.grn"},   {11, "PCHM_attack_UTP_swordchop.grn"},
    {175, "PCHM_attack_UTP_brawlpunchA.grn"}, {180, "PCHM_attack_UTP_brawlpunchA.grn"},
    {176, "PCHM_attack_UTP_brawlpunchB.grn"}, {181, "PCHM_attack_UTP_brawlpunchB.grn"},
};
// Two attack chains: 175, 176, 177 closed by 195, and 180, 181, 182 closed by 196. The single
// attacks in slots 13 and 10 reuse the opening file of each chain.
const SlotFile kStyleOneHanded[] = {
    {9, "PCHM_combat_idle_standard.grn"},
    {13, "PCHM_attack_UTP_standard_combo_FA.grn"},
    {10, "PCHM_attack_UTP_standard_combo_LRA.grn"},
    {11, "PCHM_attack_UTP_swordchop.grn"},
    {175, "PCHM_attack_UTP_standard_combo_FA.grn"},
    {176, "PCHM_attack_UTP_standard_combo_FB.grn"},
    {177, "PCHM_attack_UTP_standard_combo_FC.grn"},
    {195, "PCHM_attack_full_standard_combo_FD.grn"},
    {180, "PCHM_attack_UTP_standard_combo_LRA.grn"},
    {181, "PCHM_attack_UTP_standard_combo_LRB.grn"},
    {182, "PCHM_attack_UTP_standard_combo_LRC.grn"},
    {196, "PCHM_attack_full_standard_combo_LRD.grn"},
};
// One step longer than the one-handed set in both chains: 178 comes before the closing 195, and
// 183 before the closing 196.
const SlotFile kStyleTwoHanded[] = {
    {9, "PCHM_idle_full_combat_longswordA.grn"}, {13, "PCHM_attack_UTP_2H_combo_FA.grn"},
    {10, "PCHM_attack_UTP_2H_combo_LRA.grn"},    {11, "PCHM_attack_UTP_2Handed_chop.grn"},
    {175, "PCHM_attack_UTP_2H_combo_FA.grn"},    {176, "PCHM_attack_UTP_2H_combo_FB.grn"},
    {177, "PCHM_attack_UTP_2H_combo_FC.grn"},    {178, "PCHM_attack_UTP_2H_combo_FD.grn"},
    {195, "PCHM_attack_full_2H_combo_FE.grn"},   {180, "PCHM_attack_UTP_2H_combo_LRA.grn"},
    {181, "PCHM_attack_UTP_2H_combo_LRB.grn"},   {182, "PCHM_attack_UTP_2H_combo_LRC.grn"},
    {183, "PCHM_attack_UTP_2H_combo_LRD.grn"},   {196, "PCHM_attack_full_2H_combo_LRE.grn"},
};
// Daggers and two swords differ only in slot 9 (the first entry).
const SlotFile kStyleDoubleWeapon[] = {
    {9, "PCHM_idle_full_combat_daggers.grn"},          {13, "PCHM_attack_UTP_doubleweapon_new_FA.grn"},
    {10, "PCHM_attack_UTP_doubleweapon_new_LRA.grn"},  {11, "PCHM_attack_UTP_doubleweapon_chop_all.grn"},
    {175, "PCHM_attack_UTP_doubleweapon_new_FA.grn"},  {176, "PCHM_attack_UTP_doubleweapon_new_FB.grn"},
    {177, "PCHM_attack_UTP_doubleweapon_new_FC.grn"},  {195, "PCHM_attack_full_doubleweapon_new_FD.grn"},
    {180, "PCHM_attack_UTP_doubleweapon_new_LRA.grn"}, {181, "PCHM_attack_UTP_doubleweapon_new_LRB.grn"},
    {182, "PCHM_attack_UTP_doubleweapon_new_LRC.grn"}, {196, "PCHM_attack_full_doubleweapon_new_LRD.grn"},
};
// The chains differ in length here: the one from 175 has the extra step 178, while the one from
// 180 goes from 182 to its closing 196 with no 183.
const SlotFile kStyleStaff[] = {
    {9, "PCHM_idle_full_combat_staff.grn"},          {13, "PCHM_attack_UTP_polearm_combo_FA.grn"},
    {10, "PCHM_attack_UTP_polearm_combo_LRA.grn"},   {11, "PCHM_attack_UTP_polearm_chop.grn"},
    {175, "PCHM_attack_UTP_polearm_combo_FA.grn"},   {176, "PCHM_attack_UTP_polearm_combo_FB.grn"},
    {177, "PCHM_attack_UTP_polearm_combo_FC.grn"},   {178, "PCHM_attack_UTP_polearm_combo_FD.grn"},
    {195, "PCHM_attack_full_polearm_combo_FE.grn"},  {180, "PCHM_attack_UTP_polearm_combo_LRA.grn"},
    {181, "PCHM_attack_UTP_polearm_combo_LRB.grn"},  {182, "PCHM_attack_UTP_polearm_combo_LRC.grn"},
    {196, "PCHM_attack_full_polearm_combo_LRD.grn"},
};
// Uses none of the chain slots 175 to 183 of the other styles; its moves sit in 185 to 189 and 200
// to 202. It is also the one style that brings jump slots of its own, 36 and 37.
const SlotFile kStyleMartialArts[] = {
    {9, "PCHM_idle_full_combat_martialarts.grn"},
    {13, "PCHM_attack_UTP_kungfu_doublepunch.grn"},
    {10, "PCHM_attack_UTP_kungfu_doublepunch.grn"},
    {11, "PCHM_attack_UTP_kungfu_doublepunch.grn"},
    {185, "PCHM_attack_full_kick_brawl.grn"},
    {186, "PCHM_attack_full_kungfu_FC.grn"},
    {187, "PCHM_attack_full_doublekick_martialarts.grn"},
    {188, "PCHM_attack_full_kungfu_sideleftA.grn"},
    {189, "PCHM_attack_full_kungfu_siderightA.grn"},
    {200, "PCHM_attack_full_kungfu_FD.grn"},
    {201, "PCHM_attack_full_kungfu_sideleftB.grn"},
    {202, "PCHM_attack_full_kungfu_siderightB.grn"},
    {36, "PCHM_move_jumping_martialarts.grn"},
    {37, "PCHM_attack_full_jumpingkick_martialarts.grn"},
};

// A view of one of the constant style tables, which live as long as the program, so it can be
// passed by value and nothing is freed. A null pointer with count 0 stands for no such style.
struct StyleSet {
    const SlotFile* files;
    int count;
};
// Maps the style numbers 0 to 6 to their tables. Callers have to test the pointer, because any
// other number, -1 included, gives the empty set.
StyleSet Style(int style) {
    switch (style) {
        case 0:
            return {kStyleBrawl, static_cast<int>(std::size(kStyleBrawl))};
        case 1:
            return {kStyleOneHanded, static_cast<int>(std::size(kStyleOneHanded))};
        case 2:
            return {kStyleTwoHanded, static_cast<int>(std::size(kStyleTwoHanded))};
        // Both styles share one table; SetPCWeaponStyleAnims swaps the file of the first entry for
        // style 4.
        case 3:
        case 4:
            return {kStyleDoubleWeapon, static_cast<int>(std::size(kStyleDoubleWeapon))};
        case 5:
            return {kStyleStaff, static_cast<int>(std::size(kStyleStaff))};
        case 6:
            return {kStyleMartialArts, static_cast<int>(std::size(kStyleMartialArts))};
        default:
            return {nullptr, 0};
    }
}

// Finds the human-male file name of a slot. Slots that belong to the weapon styles, such as 9, 10,
// 11 and 13, are not in the table and give null, which SetPCHMModelAnimInfo treats as a fatal
// error.
const char* PlayerFile(int slot) {
    for (const SlotFile& f : kPlayerSet)
        if (f.slot == slot) return f.file;
    return nullptr;
}

// Stores the names as written, with no race prefix put in, so it suits the monster sets and not
// the tables with PCHM names.
void StoreSet(ModelInfo* r, const SlotFile* files, size_t count) {
    for (size_t i = 0; i < count; ++i) SetZEMModelAnimInfo(r, files[i].slot, files[i].file);
}

// Each slot asked for must be in kPlayerSet, otherwise PlayerFile gives null and the store ends in
// FatalError. Adding a slot to a caller's list therefore means checking that table first.
void StorePlayerSlots(ModelInfo* r, const char* prefix, std::initializer_list<int> slots) {
    for (int slot : slots) SetPCHMModelAnimInfo(r, slot, PlayerFile(slot), prefix);
}

void StoreGenericSet(ModelInfo* r, int kind) {
    StoreSet(r, kGenericSet, std::size(kGenericSet));
    // Only kind 1 has a climbing motion; the others that use this set hold the standing pose in
    // slot 80.
    SetZEMModelAnimInfo(r, 80, kind == 1 ? "GZEM_climbing.grn" : "GZEM_readyA.grn");
}

// Fills a player row with kPlayerSet under the kind's race prefix. Slots 9, 10, 11, 13 and the
// combos stay empty here until a weapon style is set on the row.
void StorePlayerKind(ModelInfo* r, int kind) {
    char prefix[8];
    GetPCAnimRacePrefix(kind, prefix);
    if (gLoadingPreviewModel) {
        SetPCHMModelAnimInfo(r, 0, PlayerFile(0), prefix);
        return;
    }
    for (const SlotFile& f : kPlayerSet) SetPCHMModelAnimInfo(r, f.slot, f.file, prefix);
}

// Fills an NPC row piece by piece. Both the row and its index are needed, since the weapon-style
// functions look the row up again by index; `r` must be the row at `index`.
void StoreNPCKind(ModelInfo* r, int index, int kind) {
    char prefix[8];
    GetPCAnimRacePrefix(kind, prefix);
    if (kind == 84 || kind == 107 || kind == 116) SetPCHMModelAnimInfo(r, 66, PlayerFile(66), prefix);
    // Kinds 112 and 124 hover everywhere, kind 84 only while gSpokeNumber is 6 or 12. The choice
    // is made when the row is filled and stays with it as long as the row is defined.
    const bool hovers = kind == 112 || kind == 124 || (kind == 84 && (gSpokeNumber == 6 || gSpokeNumber == 12));
    if (hovers) {
        // Covers the same ten slots as the walking list in the other branch, so a slot added to
        // one belongs in the other too.
        static const SlotFile kHover[] = {
            {0, "PCHM_Idle_FULL_HOVER.grn"},     {1, "PCHM_move_HOVER_FORWARD.grn"},
            {2, "PCHM_move_HOVER_FORWARD.grn"},  {45, "PCHM_move_HOVER_FORWARD.grn"},
            {46, "PCHM_move_HOVER_FORWARD.grn"}, {3, "PCHM_move_HOVER_right.grn"},
            {4, "PCHM_move_HOVER_left.grn"},     {5, "PCHM_move_HOVER_BACKWARDS.grn"},
            {27, "PCHM_move_HOVER_RIGHT.grn"},   {28, "PCHM_move_HOVER_LEFT.grn"},
        };
        for (const SlotFile& f : kHover) SetPCHMModelAnimInfo(r, f.slot, f.file, prefix);
    } else {
        StorePlayerSlots(r, prefix, {0, 1, 2, 3, 4, 5, 45, 46, 27, 28});
    }
    // -1 means the kind has no weapon style and takes the short fallback below.
    const int style = NPCInitialWeaponStyle(kind);
    // Style 6 jumps with its own file in the ordinary jump slot 7, besides the copy its style set
    // puts in slot 36.
    SetPCHMModelAnimInfo(r, 7, style == 6 ? "PCHM_move_jumping_martialarts.grn" : PlayerFile(7), prefix);
    StorePlayerSlots(r, prefix, {8, 21, 22});
    if (style >= 0) {
        // The old style is -1 because a fresh row has nothing to drop. This call also runs
        // LoadZEMModelAnimations while the row is still being filled, so the base name must be
        // stored before it; the slots set further down follow after that load.
        ChangePCWeaponStyleAnims(index, kind, -1, style);
        StorePlayerSlots(r, prefix, {63, 65, 67, 68, 76, 78, 84});
    } else {
        // Without a style only the ready pose and one swing are stored, both files from the
        // one-handed set. Slots 11 and 13, the combos, and the throwing, bow and casting slots of
        // the branch above stay empty.
        SetPCHMModelAnimInfo(r, 9, "PCHM_combat_idle_standard.grn", prefix);
        SetPCHMModelAnimInfo(r, 10, "PCHM_attack_UTP_standard_combo_LRA.grn", prefix);
    }
    StorePlayerSlots(r, prefix, {40, 50, 51, 55, 56, 70, 71});
    // Slots 130 and 131 hold the chain motions in the ogre's set; NPC kinds show the hover file in
    // both.
    SetPCHMModelAnimInfo(r, 130, "PCHM_idle_full_hover.grn", prefix);
    SetPCHMModelAnimInfo(r, 131, "PCHM_idle_full_hover.grn", prefix);
    // Extra motions for single kinds: 99 gets the three kneeling slots, and 135 gets a one-handed
    // swing in slot 245.
    if (kind == 99) StorePlayerSlots(r, prefix, {230, 231, 232});
    if (kind == 135) SetPCHMModelAnimInfo(r, 245, "PCHM_attack_UTP_standard_combo_FA.grn", prefix);
}

// Kinds 25 and 36 get only their own set, kind 9 the generic set plus two slots. A kind with a new
// full set needs a case here, or it falls to the generic motions.
void StoreMonsterKind(ModelInfo* r, int kind) {
    switch (kind) {
        case 25:
            StoreSet(r, kOgreSet, std::size(kOgreSet));
            return;
        case 36:
            StoreSet(r, kDrakeSet, std::size(kDrakeSet));
            return;
        case kBatKind:
            StoreGenericSet(r, kind);
            StoreSet(r, kBatFlight, std::size(kBatFlight));
            return;
        default:
            // Kinds without a set of their own show the generic creature's motions on
            // their own body.
            StoreGenericSet(r, kind);
            return;
    }
}

// Row 0 is refused as well as anything above kModelInfoLast. The public functions that take an
// index and touch ModelInfoTable directly call this before they use it.
void CheckIndex(int index) {
    if (index < 1 || index > kModelInfoLast) FatalError("ZEMGRANNY_MAX_MODELINFO EXCEEDED");
}

}  // namespace

// Kinds 80, 81 and 82 have player-style base models too but are not on this list; they count as
// NPC kinds.
bool IsPlayerModelKind(int kind) { return InList(kind, kPlayerKinds, static_cast<int>(std::size(kPlayerKinds))); }

// Gives each kind a fixed row of its own, counted from kModelInfoMonsterFirst: kind 25 lands 25
// rows after it. A kind outside the range shares the row of kind 0, matching the fallback in
// GetCreatureBaseModelName.
int CreatureModelIndex(int kind) {
    if (kind < 0 || kind > kCreatureKindLast) kind = 0;
    return kind + kModelInfoMonsterFirst;
}

// Returns the style number that Style understands, or -1 for a kind in none of the lists, such as
// 68. Styles 0 and 4 are never given. No kind is in two lists, so the order of the tests does not
// matter.
int NPCInitialWeaponStyle(int kind) {
    static const int16_t k1[] = {62,  78,  81,  84,  98,  99,  100, 102, 108, 110, 112, 113, 116, 117,
                                 123, 124, 129, 130, 132, 135, 137, 138, 139, 142, 143, 158, 161};
    static const int16_t k2[] = {80, 94, 107, 109, 118, 144};
    static const int16_t k3[] = {101, 114, 134};
    static const int16_t k5[] = {71, 82, 133};
    static const int16_t k6[] = {136, 140, 141};
    if (InList(kind, k1, static_cast<int>(std::size(k1)))) return 1;
    if (InList(kind, k2, static_cast<int>(std::size(k2)))) return 2;
    if (InList(kind, k3, static_cast<int>(std::size(k3)))) return 3;
    if (InList(kind, k5, static_cast<int>(std::size(k5)))) return 5;
    if (InList(kind, k6, static_cast<int>(std::size(k6)))) return 6;
    return -1;
}

// `out` must have room for 5 bytes. The prefix selects the animation files and need not match the
// base model's name: kind 65 has a PCEM model but is in no list, so it moves with the PCHM files,
// and kind 66 has a PCEF model and uses PCHF.
void GetPCAnimRacePrefix(int kind, char* out) {
    static const int16_t kHF[] = {32,  66,  68,  95,  97,  98,  100, 103, 106, 108,
                                  113, 115, 121, 122, 124, 125, 126, 139, 160};
    static const int16_t kUM[] = {33, 80, 128, 144};
    static const int16_t kDM[] = {49, 92, 93, 104, 105, 109};
    static const int16_t kWM[] = {64, 81, 102, 114};
    static const int16_t kDT[] = {75, 78, 133};
    static const int16_t kZM[] = {76, 82, 138};
    const char* prefix = "PCHM";
    if (InList(kind, kHF, static_cast<int>(std::size(kHF))))
        prefix = "PCHF";
    else if (InList(kind, kUM, static_cast<int>(std::size(kUM))))
        prefix = "PCUM";
    else if (InList(kind, kDM, static_cast<int>(std::size(kDM))))
        prefix = "PCDM";
    else if (InList(kind, kWM, static_cast<int>(std::size(kWM))))
        prefix = "PCWM";
    else if (InList(kind, kDT, static_cast<int>(std::size(kDT))))
        prefix = "PCDT";
    else if (InList(kind, kZM, static_cast<int>(std::size(kZM))))
        prefix = "PCZM";
    // Four letters and the closing zero, so the result can be used as a string.
    std::memcpy(out, prefix, 5);
}

// A kind out of range takes the name of kind 0. A kind with a null entry gets an empty name, and a
// name too long for the field is cut but still terminated.
void GetCreatureBaseModelName(int kind, ModelInfo* record) {
    if (kind < 0 || kind > kCreatureKindLast) kind = 0;
    const char* name = kBaseModel[kind];
    std::snprintf(record->name, sizeof record->name, "%s", name ? name : "");
}

void GetPCBaseModelName(int kind, ModelInfo* record) { GetCreatureBaseModelName(kind, record); }

// Stores a player animation under another race by replacing the first four letters:
// "PCHM_move_runloop.grn" with prefix "PCHF" becomes "PCHF_move_runloop.grn". The rest of the
// name, its case included, is kept.
void SetPCHMModelAnimInfo(ModelInfo* record, int slot, const char* fileName, const char* prefix) {
    // Four letters are copied from the prefix over the first four of the name, so both must be at
    // least that long. A null name from PlayerFile is caught here too.
    if (!fileName || !prefix || std::strlen(fileName) < 4 || std::strlen(prefix) < 4) {
        char text[512];
        std::snprintf(text, sizeof text, "SetPCHMModelAnimInfo() BAD FILE: %s %s", fileName ? fileName : "",
                      prefix ? prefix : "");
        FatalError(text);
    }
    // The tables hold string literals, which must not be written to, so the change is made in a
    // local copy.
    char buffer[kModelNameBytes];
    std::snprintf(buffer, sizeof buffer, "%s", fileName);
    // Copies 4 bytes and not 5: the prefix's closing zero would otherwise cut the name off after
    // the race letters.
    std::memcpy(buffer, prefix, 4);
    SetZEMModelAnimInfo(record, slot, buffer);
}

// Fills the row on the first load of an index, then makes an instance on every call. The kind
// matters only for that first filling; on a defined row just the index, owner tag and load flags
// have an effect.
ZEMModel* LoadMonsterModel(int index, int kind, int32_t ownerTag, int loadFlags) {
    CheckIndex(index);
    if (!gModelInfoDefined[index]) {
        SetupModelSoundCues(index, kind);
        ModelInfo* r = &ModelInfoTable[index];
        // Clearing the row first leaves each slot that the kind's set does not name at zero, with
        // nothing kept from an earlier user of the row.
        std::memset(r, 0, sizeof *r);
        GetCreatureBaseModelName(kind, r);
        float scale = KindScale(kind);
        // Kinds out of range are handled like 0 and 1, in line with the base name chosen just
        // before. The 7.2 set here equals what KindScale returns for them.
        if (kind < 0 || kind > kCreatureKindLast || kind <= 1) {
            StoreGenericSet(r, kind);
            scale = 7.2f;
        } else if (IsPlayerModelKind(kind)) {
            StorePlayerKind(r, kind);
        } else if (IsNPCKind(kind)) {
            StoreNPCKind(r, index, kind);
        } else if (kind != 2 && kind != 12 && kind != 13) {
            StoreMonsterKind(r, kind);
        }
        // With the factor at 1.0, kind 25 gets 8.5; with 2.0 it would get 17.0.
        r->scale = scale * gModelScaleFactor;
        // Clears the sprite entry for every kind, so a row that is filled again does not keep an
        // old billboard. The setup that follows reads the finished row scale, 10.0 times the
        // factor for kind 79, and so has to come after both lines.
        gSpriteModels[index] = {};
        if (kind == kBillboardKind) SetupSpriteModel(index, kBillboardSprite, 0, r->scale);
    }
    ZEMModel* instance = LoadGrannyModel(index, ownerTag, loadFlags);
    // Set after the load, so during LoadGrannyModel a first-time row still counts as undefined.
    gModelInfoDefined[index] = 1;
    return instance;
}

// Loads a second model that depends on a parent instance. The file name is the same for every
// kind; the kind only selects the sound cues. No animation slots are stored in the row.
ZEMModel* LoadMonsterALTModel(int index, int kind, int32_t ownerTag, ZEMModel* parent, int loadFlags) {
    CheckIndex(index);
    if (!gModelInfoDefined[index]) {
        SetupModelSoundCues(index, kind);
        ModelInfo* r = &ModelInfoTable[index];
        std::memset(r, 0, sizeof *r);
        std::snprintf(r->name, sizeof r->name, "%s", "GZEM_basemodel_helm.grn");
        const ModelInfo* parentInfo = parent ? GranModelIndex(parent) : nullptr;
        // Takes over the parent's finished scale, with the scale factor already in it, so it must
        // not be multiplied again. Without a parent, or without a table row for it, the scale is
        // 0.
        r->scale = parentInfo ? parentInfo->scale : 0.0f;
    }
    ZEMModel* instance = LoadGrannyALTModel(index, ownerTag, parent, loadFlags);
    gModelInfoDefined[index] = kModelDefinedAlt;
    return instance;
}

// Adds one weapon style's slots to a row, or takes them away when `load` is 0. Adding returns the
// result of LoadZEMModelAnimations; dropping, or a style with no set, returns 0. The kind is
// needed for the race prefix of the files.
int SetPCWeaponStyleAnims(int index, int kind, int style, int load) {
    CheckIndex(index);
    const StyleSet set = Style(style);
    if (!set.files) return 0;
    ModelInfo* r = &ModelInfoTable[index];
    char prefix[8];
    GetPCAnimRacePrefix(kind, prefix);
    for (int i = 0; i < set.count; ++i) {
        if (!load) {
            // Only marks the slot; the unload after the loop then handles all marked slots in one
            // call.
            ModelInfo_SetAnimDropFlag(r, set.files[i].slot);
            continue;
        }
        const char* file = set.files[i].file;
        // Relies on slot 9 being the first entry of the shared table. Reordering
        // kStyleDoubleWeapon would put the two-sword pose into another slot.
        if (i == 0 && style == 4) file = "PCHM_idle_full_combat_doubleswords.grn";
        SetPCHMModelAnimInfo(r, set.files[i].slot, file, prefix);
    }
    if (!load) {
        UnloadZEMModelDroppedAnimations(index);
        return 0;
    }
    return LoadZEMModelAnimations(index);
}

// Either style may be -1 for none; with both at -1 nothing happens and 0 is returned. Otherwise
// the result is that of the last step done, so a change to a valid new style reports the load.
int ChangePCWeaponStyleAnims(int index, int kind, int oldStyle, int newStyle) {
    int result = 0;
    // The drop must come first because the sets share slots. From style 1 to 0, twelve slots are
    // dropped, then 9, 11, 175, 176, 180 and 181 are filled again and 10 and 13 stay without a
    // style file. In the reverse order the drop would hit the slots just loaded.
    if (oldStyle != -1) result = SetPCWeaponStyleAnims(index, kind, oldStyle, 0);
    if (newStyle != -1) result = SetPCWeaponStyleAnims(index, kind, newStyle, 1);
    return result;
}

// Hands the kind back unchanged, with no range check, so a value out of range passes through.
int PassMonsterKind(int kind) { return kind; }
