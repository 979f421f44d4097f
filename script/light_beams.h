// Scripted light beams.
#pragma once

void LightBeams_Draw();
