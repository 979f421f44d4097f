// The sky of one frame: its movement, the viewer's outside test and its drawing.
#pragma once

void UpdateSky();
void Sky_UpdateViewerOutside();
void Sky_Draw();
// Loads the spoke's cloud textures again (the clouds change with a zone's weather).
void Sky_ReloadClouds();
