// A view's projection values and camera-space frustum planes from its zoom and viewport,
// and the far distance of the main view.
#pragma once

struct CardView;

extern float gViewFarDistance;  // world units
extern float gViewZoom;         // the zoom value of the main view (nothing in play changes it)

void View_SetFOV(CardView* view, float zoom);
void View_BuildProjection(CardView* view);
// Stores the far distance and rebuilds the view's projection with its own zoom.
void View_SetFarDistance(CardView* view, float distance);

struct BSPMap;

// Plane 0's camera-space offset = near, plane 1's = -far (the HUD's 3D previews).
void View_SetHudPlane(CardView* view, float nearOffset, float farDistance);
// World planes of the view: normals turned by the camera matrix, distances for the BSP
// renderer (map-local units), the sky and terrain (wide), and the HUD previews.
void View_ComputeFrustumPlanes(const BSPMap* map, CardView* view);
void View_ComputeFrustumPlanesWide(CardView* view);
void View_ComputeFrustumPlanesUI(CardView* view, float nearOffset, float farDistance);
// Distance in the horizontal plane.
float Vec3_DistXZ(const float* a, const float* b);
