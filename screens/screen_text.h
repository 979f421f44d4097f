// Small text helpers of the modal screens: system strings cased for a label and text centred
// on a virtual x.
#pragma once

constexpr int kScreenTextBytes = 256;

// System string `id` into `out` (kScreenTextBytes), title-cased or upper-cased.
void ScreenText_Title(int id, char* out);
void ScreenText_Upper(int id, char* out);
// Draws `text` white in `font` with its middle at virtual x `centreX`.
void ScreenText_Centred(int font, const char* text, int centreX, int y);
