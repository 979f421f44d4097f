// Character creation: the screen's loop, its choices and the hero it makes.
#include "characters/char_create.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "characters/char_create_local.h"
#include "characters/pc_skills.h"
#include "characters/pc_stats.h"
#include "characters/pc_traits.h"
#include "characters/roster.h"
#include "net/net_state.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/view.h"
#include "screens/hud_pages.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/level_services.h"
#include "shell/random.h"

// Runs a modal screen as a small state machine: gCharCreate.step goes from showing a hero to
// choosing, to naming, and back to showing once the hero is written. The hero being edited is
// gPendingHeroes[0], reached through CharCreate_Working, while added attribute points wait in
// gCharCreate.increments until CharCreate_FinishHero folds them in. CharCreate_Run draws each
// frame and passes the mouse field that was hit to CharCreate_HandleField, which edits the choices
// or leaves a result in gLeaveResult for the loop to take. CharCreate_Begin has to reset all this
// state before the first frame.
CharCreateState gCharCreate;

namespace {

constexpr int kCreatePage = 12;
constexpr int kBackdropPage = 36;
constexpr int kBackdropPageWide = 37;
constexpr int kTipTexts = 3;
constexpr int kTipTextFirst = 5160;
constexpr int kTipTextBytes = 256;
constexpr int kNameFont = 35;
constexpr int kNameBoxX = 640;
constexpr int kNameBoxY = 512;
constexpr int kNameBoxWidth = 240;
constexpr int kPoolExtraChance = 20;  // one in twenty pools gets the extra roll
constexpr int kPoolExtraValue = 18;

struct RaceSex {
    int race, sex;
};
constexpr RaceSex kRaceChoices[kCharCreateRaceChoices] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0},
                                                          {4, 0}, {3, 0}, {6, 0}, {5, 0}};

// The tooltips' copies of the screen texts, taken at entry.
char gTipTexts[kTipTexts][kTipTextBytes];

// Also empties the pool, so a caller that wants points has to roll them after this call. The
// attribute highlight rests at -1 because 0 is a real attribute.
void ClearChoices() {
    for (int32_t& v : gCharCreate.increments) v = 0;
    gCharCreate.pool = 0;
    gCharCreate.litButton = 0;
    gCharCreate.litAttribute = -1;
    gCharCreate.litArrow = 0;
}

// The hero the mode names (multiplayer falls back to the single-player hero, then to the
// hero being made), or the default one when the slot holds no hero.
void ReadModeHero() {
    // Each fallback rewrites gCharCreate.mode, so the slot later returned by the Use button is the
    // one actually read. Mode 2 with no hero anywhere ends as mode 0 with the default hero, which
    // cannot be used because showUseHero is cleared; mode 1 goes straight to the default hero.
    PCRecord& pc = CharCreate_Working();
    int found = Roster_ReadHero(&pc, gCharCreate.mode);
    if (found < 0 && gCharCreate.mode == 2) {
        gCharCreate.mode = 1;
        found = Roster_ReadHero(&pc, 1);
        if (found < 0) {
            gCharCreate.mode = 0;
            found = Roster_ReadHero(&pc, 0);
        }
    }
    if (found >= 0) return;
    CharCreate_BuildHero(0, 1);  // its skin variant and hair colour are the rows' values
    gCharCreate.showUseHero = 0;
}

void LoadPreviewFor(const PCRecord& pc) {
    int flags = 0;
    const int hair = CharCreate_PreviewHair(pc.modelKind, pc.skinVariant, pc.hairStyle, pc.hairColour, &flags);
    CharCreate_LoadPreview(pc.modelKind, kCharCreatePreviewInfo, hair, flags, pc.skinVariant, pc.hairColour);
}

void ReloadHair(const PCRecord& pc) {
    CharCreate_FreePreviewHair();
    int flags = 0;
    const int hair = CharCreate_PreviewHair(pc.modelKind, pc.skinVariant, pc.hairStyle, pc.hairColour, &flags);
    CharCreate_LoadPreviewHair(hair, flags);
}

// Mode 0 sends the finished hero to roster slot 0. A trait of -1 makes CharCreate_ApplyTrait pick
// the first offered one, and the pool is rolled after ClearChoices, which would otherwise wipe it.
void StartNewHero() {
    gCharCreate.mode = 0;
    if (gCharCreate.fromNetworkPage) Roster_ClearSlotMarks();
    gCharCreate.raceChoice = 0;
    gCharCreate.classIndex = 0;
    CharCreate_BuildHero(0, 1);
    gCharCreate.trait = -1;
    PC_ListOpenTraits(CharCreate_Working(), 0);
    ClearChoices();
    gCharCreate.pool = CharCreate_RollPool();
    CharCreate_UpdateSkillList(CharCreate_Working());
    gCharCreate.step = CCSTEP_CREATE;
}

void ChangeAppearance(int row, int direction) {
    PCRecord& pc = CharCreate_Working();
    if (!CharCreate_AppearanceRowShown(row, pc.race)) return;
    const int count = CharCreate_AppearanceCount(row, pc.race, pc.sex);
    // The stored byte is reduced first in case it lies beyond this row's count, and adding count
    // keeps a step back from going negative: value 0 of 4 with direction -1 gives (0 + 4 - 1) % 4
    // = 3. The check above admits rows 0 to 3 only, so count is never zero here.
    uint8_t* value = CharCreate_AppearanceByte(&pc, row);
    *value = static_cast<uint8_t>(((*value % count) + count + direction) % count);
    switch (row) {
        case 1:
            CharCreate_SetPreviewSkin(pc.modelKind, pc.skinVariant, pc.hairColour);
            if (pc.race == 3) ReloadHair(pc);
            break;
        case 2:
            ReloadHair(pc);
            break;
        case 3:
            CharCreate_SetPreviewSkin(pc.modelKind, pc.skinVariant, pc.hairColour);
            ReloadHair(pc);
            break;
        default:
            break;
    }
}

// Points only move between the pool and the increments, so their sum stays constant. An increment
// stops at 0, so the hero's starting score cannot be traded for points.
void ChangeAttribute(int attribute, bool plus) {
    int32_t& inc = gCharCreate.increments[attribute];
    if (plus && gCharCreate.pool > 0) {
        ++inc;
        --gCharCreate.pool;
    } else if (!plus && inc > 0) {
        --inc;
        ++gCharCreate.pool;
    }
}

// A click on menu button `button`: the result to leave with, or -2 to stay.
int PressButton(int button) {
    const int step = gCharCreate.step;
    switch (button) {
        case CCBUTTON_NEXT:
            if (step == CCSTEP_CREATE) gCharCreate.step = CCSTEP_NAME;
            break;
        case CCBUTTON_USE:
            if (step == CCSTEP_SHOW && gCharCreate.showUseHero) return gCharCreate.mode;
            break;
        case CCBUTTON_NEW:
            if (step == CCSTEP_SHOW && gCharCreate.showNewHero) StartNewHero();
            break;
        case CCBUTTON_BACK:
            return -1;
        default:
            break;
    }
    return -2;
}

// Carries a button's result out of CharCreate_HandleField, which returns nothing: -2 means stay,
// -1 back out, and any other value is a roster slot.
int gLeaveResult = -2;

}  // namespace

int32_t gCharCreateNameButton = -1;

PCRecord& CharCreate_Working() { return gPendingHeroes[0]; }

int CharCreate_RaceChoice(int choice, int* sex) {
    const RaceSex rs = choice >= 0 && choice < kCharCreateRaceChoices ? kRaceChoices[choice] : RaceSex{0, 0};
    if (sex) *sex = rs.sex;
    return rs.race;
}

int CharCreate_AppearanceCount(int row, int race, int sex) {
    switch (row) {
        case 0:
            return 2;
        case 1:
            return 3;
        case 2:
            return (race == 0 || race == 1) && sex == 0 ? 7 : 3;
        case 3:
            return 4;
        default:
            return 0;
    }
}

bool CharCreate_AppearanceRowShown(int row, int race) {
    if (row == 0 || row == 1) return true;
    return (row == 2 || row == 3) && race >= 0 && race <= 2;
}

// Any row outside 0 to 2 yields the hair colour, so callers have to check the row first, as
// ChangeAppearance does.
uint8_t* CharCreate_AppearanceByte(PCRecord* pc, int row) {
    switch (row) {
        case 0:
            return &pc->mirrored;
        case 1:
            return &pc->skinVariant;
        case 2:
            return &pc->hairStyle;
        default:
            return &pc->hairColour;
    }
}

int CharCreate_RollPool() {
    int pool = RollDice2(1, 4, 2) + RollDice2(1, 4, 2);
    if (Rand_Below(kPoolExtraChance) == kPoolExtraValue) pool += RollDice2(1, 4, 2);
    return pool;
}

void CharCreate_BuildHero(int raceChoice, int heroClass) {
    int sex = 0;
    const int race = CharCreate_RaceChoice(raceChoice, &sex);
    PC_InitNewHero(&CharCreate_Working(), "", race, sex, heroClass);
    CharCreate_ClearSkillFlags();
}

// Clears the creation trait bits before setting one, so changing the choice cannot leave two set.
// With nothing offered the trait stays -1 and none is set. The loop calls this on every choosing
// frame, which also reapplies the trait after a race change has initialised the hero anew.
void CharCreate_ApplyTrait() {
    PCRecord& pc = CharCreate_Working();
    if (gCharCreate.trait < 0) {
        for (int t = 0; t < kTraitOffers; ++t)
            if (gTraitOffers[t]) {
                gCharCreate.trait = t;
                break;
            }
    }
    for (int t = 0; t < kCharCreateTraitBits; ++t) PC_ClearTrait(&pc, t);
    if (gCharCreate.trait >= 0) PC_SetTrait(&pc, gCharCreate.trait);
}

// A high bit in the code picks the group and the low byte the entry; without a click the field is
// only hovered. For example, 0x8000202 is appearance row 2 with CCFIELD_PREV, so a click steps the
// hair style back by one. Buttons work in any step, the other groups only while choosing.
void CharCreate_HandleField(int32_t code, bool click) {
    const bool creating = gCharCreate.step == CCSTEP_CREATE;
    if (code & CCFIELD_BUTTON) {
        const int button = code & 0xFF;
        if (!click) {
            gCharCreate.litButton = button;
        } else {
            gLeaveResult = PressButton(button);
        }
        return;
    }
    if (!creating) return;
    PCRecord& pc = CharCreate_Working();
    if (code & CCFIELD_TRAIT) {
        const int trait = code & 0xFF;
        if (trait >= kTraitOffers) return;
        if (!click) {
            Tooltip_TextEntry(trait, kTooltipX, kTooltipY);
            return;
        }
        gCharCreate.trait = trait;
        CharCreate_ApplyTrait();
    } else if (code & CCFIELD_APPEARANCE) {
        const int row = code & 0xFF;
        if (row >= kCharCreateAppearanceRows) return;
        if (!click)
            gCharCreate.litArrow = code;
        else
            ChangeAppearance(row, (code & CCFIELD_PREV) ? -1 : 1);
    } else if (code & CCFIELD_ATTRIBUTE) {
        const int attribute = code & 0xFF;
        if (attribute >= kCharCreateAttributes) return;
        if (!click) {
            gCharCreate.litAttribute = attribute;
            CharCreate_TipAttribute(attribute, kTooltipX, kTooltipY);
            return;
        }
        ChangeAttribute(attribute, (code & CCFIELD_NEXT) != 0);
    } else if (code & CCFIELD_RACE) {
        const int choice = code & 0xFF;
        if (choice >= kCharCreateRaceChoices) return;
        if (!click) {
            CharCreate_TipRace(choice, kTooltipX, kTooltipY);
            return;
        }
        gCharCreate.raceChoice = choice;
        // The hero is initialised again for the new race but keeps the chosen class; the pool and
        // the increments are not touched.
        CharCreate_BuildHero(choice, CharCreate_ClassOfIndex(gCharCreate.classIndex));
        CharCreate_UpdateSkillList(pc);
    } else if (code & CCFIELD_CLASS) {
        const int heroClass = code & 0xFF;
        // Classes count from 1, unlike the other entries, so 0 has to be refused too.
        if (heroClass < 1 || heroClass > kCharCreateClasses) return;
        if (!click) {
            CharCreate_TipClass(heroClass, kTooltipX, kTooltipY);
            return;
        }
        gCharCreate.classIndex = heroClass - 1;
        pc.classBytes[0] = static_cast<uint8_t>(heroClass);
        CharCreate_ClearSkillFlags();
        CharCreate_UpdateSkillList(pc);
    }
}

int CharCreate_FinishHero(const char* name) {
    // The hero is finished on a copy: a failed write leaves the choices as they were for
    // another try.
    const auto finished = std::make_unique<PCRecord>(CharCreate_Working());
    PCRecord& pc = *finished;
    std::snprintf(pc.name, sizeof pc.name, "%s", name);
    // The increments go into both values of each attribute, before health and mana are worked out
    // from the record.
    for (int a = 0; a < kCharCreateAttributes; ++a) {
        pc.attributes[a][0] = static_cast<int16_t>(pc.attributes[a][0] + gCharCreate.increments[a]);
        pc.attributes[a][1] = static_cast<int16_t>(pc.attributes[a][1] + gCharCreate.increments[a]);
    }
    pc.attributePoints = gCharCreate.pool;
    pc.maxHitPoints = pc.hitPoints = static_cast<int16_t>(PC_CalcMaxHealth(pc));
    pc.maxMana = pc.mana = static_cast<int16_t>(PC_CalcMaxMana(pc));
    CharCreate_GrantListSkills(&pc);
    PC_GiveFullKit(&pc);
    pc.rosterSlot = gCharCreate.mode;
    pc.owner = gNetState.localPlayerId;
    if (Roster_WriteHero(gCharCreate.mode, pc, ROSTER_FREE) != 0) return -1;
    // Reached only after a successful write. The increments are now part of the record, so
    // ClearChoices has to drop them or another finish would add them twice.
    CharCreate_Working() = pc;
    gCharCreate.step = CCSTEP_SHOW;
    gCharCreate.showNewHero = gCharCreate.showUseHero = 1;
    ClearChoices();
    return 0;
}

// The mode is stored before ReadModeHero, which may change it, and the slot marks use the mode
// that results. Resetting gLeaveResult keeps an old button press from closing the new screen.
void CharCreate_Begin(int mode, int fromNetworkPage) {
    std::memset(&CharCreate_Working(), 0, sizeof(PCRecord));
    gCharCreate = CharCreateState{};
    gCharCreate.mode = mode;
    gCharCreate.fromNetworkPage = fromNetworkPage;
    gLeaveResult = -2;
    ReadModeHero();
    if (fromNetworkPage) Roster_MarkSlots(gCharCreate.mode);
    CharCreate_UpdateSkillList(CharCreate_Working());
}

int CharCreate_TakeLeaveResult() {
    const int result = gLeaveResult;
    gLeaveResult = -2;
    return result;
}

int CharCreate_Run(int mode, int fromNetworkPage) {
    DebugLog("CharCreate_Run( %d, %d )", mode, fromNetworkPage);
    const bool wide = UI_IsWideScreen() != 0;
    const int backdropPage = wide ? kBackdropPageWide : kBackdropPage;
    VX5150_LoadGUIPage(kCreatePage);
    VX5150_LoadGUIPage(backdropPage);
    for (int i = 0; i < kTipTexts; ++i)
        std::snprintf(gTipTexts[i], sizeof gTipTexts[i], "%s", SysString_Text(kTipTextFirst + i));
    Card_ClearOverlays();

    CharCreate_Begin(mode, fromNetworkPage);
    // The preview takes over gMainView, so the caller's view is kept here and put back on the way
    // out.
    const CardView savedView = gMainView;
    CharCreate_InitPreviewView(&gMainView);
    LoadPreviewFor(CharCreate_Working());
    ModalFrame_Begin(0);
    if (!fromNetworkPage) {
        Cursor_SetPosition(gScreenWidth / 2, gScreenHeight / 2, true);
        Cursor_Set(MPNTR_PNTR);
    }
    Mouse_ResetButtons();

    int result = -2;
    while (result == -2 && !gQuitGame) {
        PCRecord& pc = CharCreate_Working();
        // A race change only edits the record; the preview body is swapped here, before the next
        // draw, when the model kind differs.
        if (pc.modelKind != gCharCreatePreview.kind) {
            CharCreate_FreePreview(kCharCreatePreviewInfo);
            LoadPreviewFor(pc);
        }
        if (gCharCreate.step == CCSTEP_NAME) {
            char name[kCharCreateNameBytes + 1] = {};
            // An empty name opens the entry again; only the Back button or quitting gets out
            // without one.
            do {
                CharCreate_NameEntry(&pc, name, kNameFont, kNameBoxX, kNameBoxY, kNameBoxWidth, kCharCreateNameBytes,
                                     fromNetworkPage);
            } while (name[0] == 0 && gCharCreateNameButton != CCBUTTON_BACK && !gQuitGame);
            // The entry may hold up to 32 characters in its 33 bytes; this cuts the name to 31.
            name[kCharCreateNameBytes - 1] = 0;
            if (gCharCreateNameButton == CCBUTTON_BACK || gQuitGame) {
                result = -1;
                break;
            }
            if (CharCreate_FinishHero(name) != 0) gCharCreate.step = CCSTEP_CREATE;  // the choices stay for another try
            continue;
        }
        UIFrame_Begin(fromNetworkPage);
        if (gCharCreate.step == CCSTEP_CREATE) CharCreate_ApplyTrait();
        // Drawing registers this frame's mouse fields, so the old ones go first and Mouse_Update
        // tests the new ones afterwards.
        Mouse_ClearFields();
        CharCreate_Draw(&pc, gCharCreate.step, 0);
        CharCreate_DrawPreview();
        const int r = Mouse_Update(2);
        Input_UpdateFrame(2);
        const int command = Input_ReadMenuCommand();
        // Highlights are cleared after drawing and set again by a hover below, so they show in the
        // next frame and fade once the mouse leaves.
        gCharCreate.litButton = 0;
        gCharCreate.litAttribute = -1;
        gCharCreate.litArrow = 0;
        // The sign tells a click from a hover: 5 is a click on field 5, -5 the mouse resting on
        // it.
        if (r != 0) CharCreate_HandleField(MouseButton_Id(r > 0 ? r : -r), r > 0);
        const int leave = CharCreate_TakeLeaveResult();
        if (leave != -2) result = leave;
        // Checked after the button result, so Escape wins when both come in one frame.
        if (command == MENUCMD_ESCAPE || command == MENUCMD_JUMP) result = -1;
        UIFrame_End();
    }
    // Quitting the game ends the loop with -2 still set; the caller sees it as backing out.
    if (result == -2) result = -1;

    CharCreate_FreePreview(kCharCreatePreviewInfo);
    for (int i = 0; i < 2; ++i) {
        UIFrame_Begin(fromNetworkPage);
        UIFrame_End();
    }
    gMainView = savedView;
    VX5150_ReleaseGUI(backdropPage);
    VX5150_ReleaseGUI(kCreatePage);
    DebugLog("CharCreate_Run(): result %d", result);
    return result;
}
