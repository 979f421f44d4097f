// Views and their zoom.
#include "render/view.h"

CardView gMainView;

void Card_ViewSetZoom(CardView* view, float zoom) {
    if (view) view->zoom = zoom;
}
