// Views: the main view's zoom, as the device recovery sets it again.
#pragma once

struct CardView {
    float zoom = 1.3f;  // the zoom the view's projection was built with
};

extern CardView gMainView;

// Rebuilds the view's projection for a zoom.
void Card_ViewSetZoom(CardView* view, float zoom);
