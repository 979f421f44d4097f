// Where the HUD buttons of the action bar lie on GUI page 5: each button's lit image, with
// its unlit image 246 pixels to the right. Header-only so that the data kit paints the page
// by the very rows the game draws from.
#pragma once

constexpr int kHudButtonPage = 5;
constexpr int kHudButtonSide = 36;         // every button image is square
constexpr int kHudButtonUnlitShift = 246;  // unlit image = lit image + this many pixels in x
constexpr int kHudButtonsPerRow = 6;       // the card buttons, then the tab buttons

struct HudButtonArt {
    int srcX, srcY;  // the lit image's corner on page 5
};
// Card buttons 0..5 (character, spellbook, skills, quest log, map, game menu), then the tab
// buttons by their position on the bar (tabs 0..5).
inline constexpr HudButtonArt kHudCardButtonArt[kHudButtonsPerRow] = {
    {2, 220}, {40, 220}, {78, 220}, {116, 220}, {154, 220}, {192, 220},
};
inline constexpr HudButtonArt kHudTabButtonArt[kHudButtonsPerRow] = {
    {2, 258}, {40, 258}, {78, 258}, {116, 258}, {154, 258}, {192, 258},
};
