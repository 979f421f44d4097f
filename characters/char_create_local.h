// Character creation's own state, shared by its logic, drawing, name entry and preview files.
#pragma once

#include <cstdint>

#include "characters/char_create.h"
#include "characters/pc_record.h"

struct GOBJ;

constexpr int kCharCreateAttributes = 6;
constexpr int kCharCreateTraitBits = 104;  // trait bits 0..103 cleared before the creation trait is set

struct CharCreateState {
    int32_t step = CCSTEP_SHOW;
    int32_t mode = 0;
    int32_t fromNetworkPage = 0;
    int32_t raceChoice = 0;  // 0..8
    int32_t classIndex = 0;  // 0..3 into the class list
    int32_t trait = -1;      // the selected creation trait, -1 for none
    int32_t increments[kCharCreateAttributes] = {};
    int32_t pool = 0;
    int32_t showNewHero = 1;
    int32_t showUseHero = 1;
    int32_t litButton = 0;      // hovered menu button 1..5, 0 none
    int32_t litAttribute = -1;  // hovered attribute, -1 none
    int32_t litArrow = 0;       // hovered appearance arrow field code, 0 none
};
extern CharCreateState gCharCreate;

struct CharCreatePreview {
    GOBJ* body = nullptr;
    GOBJ* hair = nullptr;
    int32_t kind = -1;  // the model kind loaded
    int32_t infoIndex = 0;
    int32_t hairModel = 0;
    int32_t hairFlags = 0;
    float position[3] = {675.0f, -1008.0f, 2972.0f};
    float yaw = 567.0f;
    float lightOffset[3] = {-1024.0f, 1552.0f, 1440.0f};
};
extern CharCreatePreview gCharCreatePreview;

// The record the screen works on: pending hero 0.
PCRecord& CharCreate_Working();

// The class of class choice index 0..3.
inline int CharCreate_ClassOfIndex(int index) { return index >= 0 && index < kCharCreateClasses ? index + 1 : 1; }
// Count of values of appearance row 0..3 for a race and sex (0 for an unknown row).
int CharCreate_AppearanceCount(int row, int race, int sex);
// True when appearance row 0..3 is shown and usable for the race.
bool CharCreate_AppearanceRowShown(int row, int race);
// The record byte behind an appearance row.
uint8_t* CharCreate_AppearanceByte(PCRecord* pc, int row);
// The extra attribute points of a new hero: (1d4 + 2) twice, and once in twenty one more.
int CharCreate_RollPool();
// The screen's state at entry for `mode`: the mode's roster hero (a multiplayer mode falls
// back to slots 1 and 0) or the default hero in the working record.
void CharCreate_Begin(int mode, int fromNetworkPage);
// What a clicked menu button asked for: the roster slot to leave with, -1 to back out, -2 to
// stay; taking it resets it to -2.
int CharCreate_TakeLeaveResult();
// The click or hover of one mouse field code (a hover with `click` false).
void CharCreate_HandleField(int32_t code, bool click);
// Rebuilds the working record as the default or chosen hero: PC_InitNewHero for the race
// choice and class with an empty name, then the skill flags cleared.
void CharCreate_BuildHero(int raceChoice, int heroClass);
// Sets the selected creation trait as the record's only trait of bits 0..103.
void CharCreate_ApplyTrait();
// The end of the name step with a name: the choices made final and the hero written to its
// roster slot. Returns 0 when the roster took it.
int CharCreate_FinishHero(const char* name);
// Takes one typed character into `name`; true when the entry ends (Enter or Escape).
bool CharCreate_TypeChar(char* name, int character, int font, int width, int maxLength);
