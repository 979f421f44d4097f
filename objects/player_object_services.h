// The prop record flags and fall values that the player's targeting and actions, the object
// motion and the follow camera read from the loaded prop records, and the target marker.
#pragma once

#include <cstdint>

struct GOBJ;
struct CardView;

// Prop record flags (PROPF_...), as the prop record's flags word holds them.
constexpr uint32_t PROPF_SWITCH = 0x1;
constexpr uint32_t PROPF_INSPECT = 0x10;
constexpr uint32_t PROPF_LADDER = 0x1000;
constexpr uint32_t PROPF_BASHABLE = 0x4000;
constexpr uint32_t PROPF_FOUNTAIN = 0x8000;
constexpr uint32_t PROPF_MOONBRIDGE = 0x1000000;
constexpr uint32_t PROPF_CAMP = 0x4000000;

// The flags of prop record `record`; 0 outside the table or when the record is not loaded.
uint32_t PropRec_Flags(int record);
// The fall value of prop record `record` (0: the prop never falls); 0 outside the table or
// when the record is not loaded.
float PropRec_FallValue(int record);
void DrawTargetMarker(int row, CardView* view);
