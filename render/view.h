// Views: the main view's zoom, as the device recovery sets it again.
#pragma once

struct CardView {
    float position[3] = {0.0f, 0.0f, 0.0f};         // camera position (world units)
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // world-to-camera rotation, row-major
    float zoom = 1.3f;                              // the zoom the view's projection was built with
};

extern CardView gMainView;

// Rebuilds the view's projection for a zoom.
void Card_ViewSetZoom(CardView* view, float zoom);
