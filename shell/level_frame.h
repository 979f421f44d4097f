// One frame of the stay in the world: the idle service, the player's movement, the world's
// tick and drawing, the HUD and the open pages, tooltips, and the input dispatch that turns
// clicks, drags and request keys into game actions.
#pragma once

#include <cstdint>

// Runs one in-world frame in its fixed order.
void Level_Frame();
// Redraws stale party portraits and the target's preview.
void Level_RefreshPortraits();

// The HUD and the open pages of party row `row`, in the frame's order, each page registering
// its mouse fields after those already registered; the frame calls it with the field list
// just emptied.
void HUD_DrawPages(int row);
// Told the name of each step of HUD_DrawPages as it begins (a page, the boxes drawn again,
// the message windows), so that a test can follow the frame's own order; null in the game.
using HudStepObserver = void (*)(const char* step);
extern HudStepObserver gHudStepObserver;
// The boxes whose fields come with their pages, ahead of the inventory tabs and the cards
// (the talk panel, the loot bag, the quantity popup), drawn once more over everything and
// draw-only: their fields and plates take the clicks where they meet the later pages, so the
// player sees them whole there. The frame calls it after the cards; the trait choice or the
// quest popup comes after it, on top, and takes the clicks on it from every page.
void HUD_DrawBoxesOnTop(int row);
// The HUD dispatch of one field code for party row `row` (the free pointer is up): a press
// (left button pressed over the field this frame) or a hover.
void HUD_PressField(int row, uint32_t code);
void HUD_HoverField(int row, uint32_t code);
// The highlight code a hovered page button sets, -1 when it sets none.
int32_t HUD_ButtonHighlight(uint32_t code);
// The tooltip of the first hover word that is set (last frame's hover).
void HUD_ShowTooltip(int row);
// The item or bar pick held by the pointer, or the repair or identify pointer, at the pointer.
void HUD_DrawDragImage(int row);
// The request words of the console commands (each cleared when taken).
void HUD_TakeRequests(int row);
// The hot key of this frame (a captured slot character, 0 none) chooses the slot to use.
void HUD_TakeHotKey(int row, int character);
// Uses the slot chosen by a hot key or a bar press, when it holds an item.
void HUD_UseChosenSlot(int row);
