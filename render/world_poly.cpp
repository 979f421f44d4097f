// Least form until the world polygon drawing is built: every triangle is noted.
#include "render/world_poly.h"

#include "shell/service_calls.h"

void Card_DrawClippedTriangle(const float points[3][3], const float uvs[3][2], VideoTexture* texture) {
    ServiceCall_Note("Card_DrawClippedTriangle(%.2f, %.2f, %.2f)", points[0][2], points[1][2], points[2][2]);
    (void)uvs;
    (void)texture;
}

void Card_DrawColouredTriangle(const float points[3][3], const float uvs[3][2], float r, float g, float b) {
    ServiceCall_Note("Card_DrawColouredTriangle(%.0f, %.0f, %.0f)", r, g, b);
    (void)points;
    (void)uvs;
}

void Card_DrawFlatTriangle(const float points[3][3], float r, float g, float b) {
    ServiceCall_Note("Card_DrawFlatTriangle(%.0f, %.0f, %.0f)", r, g, b);
    (void)points;
}
