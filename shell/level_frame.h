// One frame of the world: input, simulation, render and the HUD.
#pragma once

// Runs one frame; the game menu's request becomes the leave screen code.
void Level_Frame();
