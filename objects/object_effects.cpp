// Least form until effect sprites exist: the draws are noted.
#include "objects/object_effects.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void DrawEffectSprite(int texture, const float* position, const CardView* view, float width, float height, int alpha) {
    ServiceCall_Note("DrawEffectSprite(%d, %.0f, %d)", texture, width, alpha);
    (void)position;
    (void)view;
    (void)height;
}
