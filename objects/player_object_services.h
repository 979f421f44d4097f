// Object services the player's targeting, actions and the follow camera call whose full
// forms come with the world objects. Least forms until then.
#pragma once

#include <cstdint>

struct GOBJ;
struct CardView;

constexpr int kPropRecords = 640;
// Prop record flags (PROPF_...) by prop record number.
extern uint32_t gPropFlags[kPropRecords];
constexpr uint32_t PROPF_SWITCH = 0x1;
constexpr uint32_t PROPF_INSPECT = 0x10;
constexpr uint32_t PROPF_LADDER = 0x1000;
constexpr uint32_t PROPF_BASHABLE = 0x4000;
constexpr uint32_t PROPF_FOUNTAIN = 0x8000;
constexpr uint32_t PROPF_MOONBRIDGE = 0x1000000;
constexpr uint32_t PROPF_CAMP = 0x4000000;

// Fall value of each prop record (0: the prop never falls).
extern float gPropFallValue[kPropRecords];

// The flags of prop record `record`; 0 outside the table.
uint32_t PropRec_Flags(int record);
// The fall value of prop record `record`; 0 outside the table.
float PropRec_FallValue(int record);
void DrawTargetMarker(int row, CardView* view);
