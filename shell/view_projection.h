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
