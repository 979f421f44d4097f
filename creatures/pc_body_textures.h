// Player-style bodies: the armour textures painted over the body parts, the face, eyes,
// head and race-feature textures chosen by skin and hair colour, and the hair or mane item
// hung on the head. Everything is named from the model kind (race and sex), the skin
// variant, the armour set of a body part, the hair style and the hair colour.
#pragma once

#include <cstdint>

struct GOBJ;

constexpr int kPCBodyParts = 5;    // torso, leggings, gloves, boots, belt
constexpr int kPCArmourSets = 19;  // armour texture sets 0..18 (0 the default outfit)
constexpr int kPCTextureNameBytes = 256;

// Per party row the keys last applied to the head: face, eyes (the skin variant) and head
// (skin variant + 16 x hair colour); -1 before the first application.
extern int32_t gPCHeadTextureKeys[8][3];

// The texture race of a model kind ("PCHM", "PCHF", ...); kinds of no race of their own
// give "PCHM".
const char* PCTextureRace(int kind);

// Names the texture a body part of armour set `set` paints: the model texture it replaces,
// the folder and the substitute picture ("%s%s.bmp" of folder and substitute). Each buffer
// holds kPCTextureNameBytes. `set` must be 0..18 and `part` 0..4.
void GetPCArmourTextureName(int kind, int skin, int set, int part, char* modelTexture, char* folder, char* substitute);

// Repaints the head of a party row's model for its skin and hair colour; a part whose key
// did not change is left alone.
void SetPCHeadTextures(int row, GOBJ* obj, int kind, int skin, int hairColour);

// The hair or mane item a head shows under the helmet of `helmetCode` (the worn helmet's
// grip style, 0 without one); 0 for no hair.
int GetPCHairItem(int kind, int helmetCode, int skin, int style, int colour);

// Hangs the row's hair item on its body (party rows use their hero's look, other rows only
// their model kind).
void AttachPCHairModel(int row, int helmetCode);
