// The simulation tick of an in-world frame and the fixed order in which the world is drawn.
#pragma once

#include <cstdint>

// Advances the whole simulation by one frame for the controlled creature row `row`. Steps
// that hold the world's authority run only in single player or on the host.
void Level_Tick(int row);
// Begins the frame, runs the tick, places the camera, keeps the environment in step with
// the camera and draws the world, then the on-screen texts. The caller ends the frame.
void Level_UpdateAndRender(int row);
// Ends and presents the frame.
void Frame_End();

// The zone environments of the spokes that have them, by the camera's place.
void Level_UpdateZoneEnvironment(const float* camera, int extraPiece);
// Switches the fog when the camera goes under water or comes up.
void Level_UpdateUnderWater(const float* camera);
