// Views and the software projection.
#include "render/view.h"

#include <cmath>

#include "render/model_draw.h"
#include "shell/game_math.h"
#include "shell/view_projection.h"
#include "world/texlist.h"

// Turns world points into camera space and then into screen pixels by two parallel routes. The
// Card_ functions take the camera and projection values from the view passed in, which has to be
// initialised first. The ASM_ functions, except the plain rotation, read them from gAsmTransform,
// whose matrix and position pointers start null and must be set before use.
CardView gMainView;
float gUIScale = 1.0f;
AsmTransform gAsmTransform = {};
float gAsmLastRecipZ = 0.0f;

namespace {
constexpr float kDefaultZoom = 1.3f;

// Rounds to the nearest pixel, halves upward: 101 at a scale of 1.5 is 151.5 and gives 152.
int32_t Scaled(int v) { return static_cast<int32_t>(std::floor(static_cast<float>(v) * gUIScale + 0.5f)); }

// Row vector times row-major matrix.
void Rotate(const float* v, const float* m, float* out) {
    // Copied first, so that out may be the same array as v. Going down the columns makes this the
    // inverse of ToCamera for a rotation matrix.
    const float x = v[0], y = v[1], z = v[2];
    out[0] = x * m[0] + y * m[3] + z * m[6];
    out[1] = x * m[1] + y * m[4] + z * m[7];
    out[2] = x * m[2] + y * m[5] + z * m[8];
}

// Camera space from a world offset: the offset along each of the camera's axes, which are the
// rows of the camera matrix.
void ToCamera(const float* d, const float* m, float* out) {
    const float x = d[0], y = d[1], z = d[2];
    out[0] = x * m[0] + y * m[1] + z * m[2];
    out[1] = x * m[3] + y * m[4] + z * m[5];
    out[2] = x * m[6] + y * m[7] + z * m[8];
}
}  // namespace

void Card_InitView(CardView* view, Canvas* canvas, const float* position, int w, int h, int x, int y) {
    *view = CardView{};
    view->canvas = canvas;
    // position must not point into the view itself, since the reset above has already cleared it;
    // null leaves the camera at the origin.
    if (position)
        for (int i = 0; i < 3; ++i) view->position[i] = position[i];
    Mat3_Identity(view->matrix);
    Mat3_Identity(view->transposed);
    view->w = Scaled(w);
    view->h = Scaled(h);
    view->x = Scaled(x);
    view->y = Scaled(y);
    View_SetFOV(view, kDefaultZoom);
    View_BuildProjection(view);
    SetLODRanges();
}

void Card_InitViewNoCanvas(CardView* view, Canvas* canvas, const float* position, int w, int h, int x, int y) {
    Card_InitView(view, canvas, position, w, h, x, y);
}

void Card_FreeViewDepthBuffer(CardView* view) {}

void Card_ViewBuildMatrix(CardView* view) {
    // Starting from identity makes the angles absolute instead of adding up over calls.
    Mat3_Identity(view->matrix);
    Mat3_RotateY(view->matrix, view->angles[1]);
    Mat3_RotateZ(view->matrix, view->angles[2]);
    Mat3_RotateX(view->matrix, view->angles[0]);
    Mat3_Transpose(view->matrix, view->transposed);
}

void Card_ViewSetZoom(CardView* view, float zoom) {
    if (!view) return;
    View_SetFOV(view, zoom);
    View_BuildProjection(view);
    SetZEMModelProjection(view->zoom);
}

void Card_WorldToCamera(const CardView* view, const float* world, float* out) {
    const float d[3] = {world[0] - view->position[0], world[1] - view->position[1], world[2] - view->position[2]};
    ToCamera(d, view->matrix, out);
}

// With focal 500 and centre (320, 240), the camera point (1, 2, 10) lands on (370, 140); y is
// subtracted because screen y grows downward.
void Card_ProjectPoint(const CardView* view, const float* camera, float* outX, float* outY) {
    *outX = camera[0] / camera[2] * view->focal + view->centreX;
    *outY = view->centreY - camera[1] / camera[2] * view->focal;
}

void Card_ProjectVertex(const CardView* view, const float* camera, float* outX, float* outY, float* outZ) {
    Card_ProjectPoint(view, camera, outX, outY);
    *outZ = camera[2];
}

void ASM_TRANSFORM_VEC(const float* point, float* out) {
    const float* p = gAsmTransform.position;
    const float d[3] = {point[0] - p[0], point[1] - p[1], point[2] - p[2]};
    ToCamera(d, gAsmTransform.matrix, out);
}

void ASM_ROTATE_VEC(const float* vector, float* out, const float* matrix) { Rotate(vector, matrix, out); }

void ASM_TRANSFORM_PROJ_VEC(const float* point, float* out) {
    float c[3];
    ASM_TRANSFORM_VEC(point, c);
    // One division serves both axes, and the reciprocal is kept for the caller until the next call
    // overwrites it.
    const float recip = 1.0f / c[2];
    out[2] = c[2];
    out[0] = c[0] * gAsmTransform.focal * recip + gAsmTransform.centreX;
    out[1] = gAsmTransform.centreY - gAsmTransform.focal * c[1] * recip;
    gAsmLastRecipZ = recip;
}
