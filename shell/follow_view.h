// The follow view: places the main view at the creature it follows, in first or third
// person, and lets every party member carry a short-lived light.
#pragma once

#include <cstdint>

struct CardView;

extern int32_t gFollowedCreature;  // creature row, -1 none
extern int32_t gThirdPerson;       // 1: the camera handlers place the view
extern int32_t gViewFollow;        // 1: the view follows a creature
// Per party row: look pitch, heading and roll (1024ths of a turn).
extern float gPCLookAngles[8][3];
// The look pitch a hero enters the world with: the camera looks down on it.
constexpr float kEntryLookPitch = 60.0f;
// Light strength per party row (384 while its light is being added).
extern int32_t gPartyLightStrength[8];

void View_SetFollowedCreature(int row);
void View_FollowCreature(CardView* view, int row);
// The follow word and the third-person switch.
void View_SetFollowFlags(int follow, int thirdPerson);
void PC_SetLookAngles(int row, float pitch, float heading, float roll);
