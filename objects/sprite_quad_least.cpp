// Least form of the camera-facing sprite quad until the missile and beam effect work brings
// the shared effect routines: it draws nothing. That work replaces this file.
#include "objects/effect_missiles.h"

void DrawSpriteQuad(const float* centre, const float* frameSize, const void* frameTexture, float halfWidth,
                    float halfHeight, const CardView* view, int alpha) {
    (void)centre;
    (void)frameSize;
    (void)frameTexture;
    (void)halfWidth;
    (void)halfHeight;
    (void)view;
    (void)alpha;
}
