/*
 * Hands a zoom factor to the view that TerrQuad_View returns.
 */
#include "world/terrain_services.h"

#include "render/view.h"

void TerrainView_SetZoom(float zoom) { Card_ViewSetZoom(TerrQuad_View(), zoom); }
