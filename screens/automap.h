// The automap: per spoke a fixed list of map areas (a drawn image each, placed over a box of
// the world), loaded into at most eight slots when the spoke loads; each area keeps an
// explored mask (one bit per image pixel) that the party uncovers as it moves and that is
// kept in the spoke's mask file "maps/spoke%03d.map" between visits and inside savegames.
// The compass panel and the map card draw the automap around a PC every frame.
#pragma once

#include <cstdint>

constexpr int GAMEMAPS_NUMOF = 8;  // load slots of one spoke

// Builds the reveal rays, loads the images of the spoke's areas and reads its mask file.
// A ninth area or an image that cannot be loaded or made into a texture is fatal.
void GameMap_Load(int spoke);
// Writes the mask file, then releases every slot and the reveal rays.
void GameMap_Free();
// Forgets every slot (start-up); nothing is released.
void GameMap_ResetAreas();
// Deletes every "maps/*.map" (a new game).
void GameMap_DeleteMaskFiles();
// Writes the mask file of the current map number; 0, or -1 (with a warning) when it cannot be
// written (the previous file then stays as it was). Nothing is written without loaded slots.
int GameMap_WriteMaskFile();
// Reads the current map number's mask file into the slots' masks; a missing file leaves them
// zero. A damaged file or a block that does not fit its slot is reported and skipped.
void GameMap_ReadMaskFile();
// Marks every marker row of the map number and marker number as revealed (0x30000).
void GameMap_RevealMarker(int mapNumber, int marker);
// The slot whose area holds the world point and the point's image pixel; -1 (pixels 0) when
// none does.
int GameMap_FindArea(const float* point, int* pixelX, int* pixelY);
// Uncovers the explored mask around the point and draws the automap window (virtual pixels)
// around it; `plain` draws the map square instead of through the round mask. Once per frame
// per window.
void GameMap_Update(int row, const float* position, int x, int y, int w, int h, float zoom, int plain);
// The number that names a spoke's mask file.
int GameMap_MapNumber(int spoke);

struct VideoTexture;
// Draws the image area at (sx, sy) of the window's size times `zoom` into the window.
void QRTZ_GameMap_DrawMapArea(VideoTexture* texture, int x, int y, int sx, int sy, int w, int h, float zoom,
                              int plain);
