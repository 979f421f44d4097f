// World polygon drawing: single pre-transformed triangles of clipped view-space polygons.
// Points are screen x, y and camera depth; uvs are texture coordinates 0..1.
#pragma once

struct VideoTexture;

void Card_DrawClippedTriangle(const float points[3][3], const float uvs[3][2], VideoTexture* texture);
// With the texture already bound, in an opaque colour (0..255).
void Card_DrawColouredTriangle(const float points[3][3], const float uvs[3][2], float r, float g, float b);
// Untextured, in an opaque colour (0..255).
void Card_DrawFlatTriangle(const float points[3][3], float r, float g, float b);
