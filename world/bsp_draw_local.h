// Shared steps of the world-face and brush-entity drawing of a BSP piece.
#pragma once

#include <cstdint>

struct BSPMap;
struct BSPTexInfo;
struct BSPFaceLightmap;
struct BSPClipPoly;
struct CardView;
struct TexlistTexture;

// False when the box lies wholly behind one of the view's six planes (map-local planes).
bool BSP_BoxInFrustum(const int16_t* mins, const int16_t* maxs, const CardView* view);
// The node's place in this frame's world node list, -1 when the walk did not list it.
int BSP_NodeListPosition(int node);
// The map-local camera position of the piece being drawn.
const float* BSP_DrawCamera();
// The texture of a texinfo (null when the list has none there), and its coordinate scale.
TexlistTexture* BSP_FaceTexture(const BSPMap* map, const BSPTexInfo& ti);
float BSP_TextureScale(const TexlistTexture* texture);
// Lightmap coordinates of a vertex by the face's lightmap axes (s then t); 0 without a lightmap.
void BSP_LightmapCoordinates(const BSPFaceLightmap* lightmap, const float* axes, const float* v, float* uv);
// Projects a clipped polygon and hands it to the card with its coordinates: in one pass while
// the multitexture states are on, else in two.
void BSP_DrawFacePolygon(const BSPMap* map, const CardView* view, const BSPClipPoly* p, const float (*baseUV)[2],
                         const float (*lightmapUV)[2], TexlistTexture* texture, BSPFaceLightmap* lightmap);
