// The status frames at the top left of the HUD: the controlled character's (portrait,
// health, mana and experience bars, name and level, status markers) and, beside it, the
// frame of its current target. Each takes the clicks on it: nothing under or behind it answers.
#pragma once

// Draws the frame of creature row `row`: the controlled character's frame when it is
// `gControlPC`, else a target frame. The frame's box takes every click on it from the fields
// registered before it (those of its layer or below) and, as field `nextField`, from the world
// behind it: a plate that does nothing (kHudBoxPlate). Returns the next field; -1 draws only.
int UI_DrawStatusFrame(int row, int nextField);

// The screen box a target frame may cover, whichever kind of target it shows: left, top,
// right and bottom edges (right and bottom exclusive).
struct StatusFrameBox {
    int x0, y0, x1, y1;
};
StatusFrameBox StatusFrame_TargetReach();

// The drawn width of a bar `fullWidth` wide for `current` of `maximum`: the current value is
// capped at the maximum, and nothing shows at 0 or less (or without a maximum).
int StatusFrame_BarWidth(int fullWidth, int current, int maximum);
// The experience bar's width: the share of the way from this level's threshold to the next.
int StatusFrame_ExperienceWidth(int fullWidth, long long experience, int level);
// The font of a target's level: 20 for a friendly NPC, 25 for a target below the
// controlled character's level - 1, 43 above its level + 2, else 50.
int StatusFrame_LevelFont(int controlLevel, int targetLevel, bool friendlyNPC);
