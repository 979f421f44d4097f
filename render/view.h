// Views: a camera with its rotation, a viewport on a canvas and the projection values, and
// the software transforms that move world points into camera space and onto the screen.
#pragma once

#include <cstdint>

struct Canvas;

// One frustum plane: camera-space normal and offset, world normal and distance, slope.
struct ViewPlane {
    float normal[3];
    float offset;
    float worldNormal[3];
    float worldDistance;
    float slope;
};

struct CardView {
    float position[3] = {0.0f, 0.0f, 0.0f};         // camera position (world units)
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // camera rotation, row-major: rows are the camera axes
    float transposed[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float angles[3] = {0.0f, 0.0f, 0.0f};  // about x, y and z, 1024ths of a turn
    Canvas* canvas = nullptr;
    Canvas* privateCanvas = nullptr;  // always null with the 3D card
    ViewPlane planes[6] = {};         // near, far, left, right, top, bottom
    float zoom = 1.3f;
    float focal = 0.0f;  // screen pixels per unit of x / z
    float heightScale = 0.0f;
    float widthScale = 0.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float halfWidth = 0.0f;   // w / 2 - 0.5
    float halfHeight = 0.0f;  // h / 2 - 0.5
    float recipFocal = 0.0f;
    int32_t w = 0, h = 0, x = 0, y = 0;  // viewport, screen pixels
    int32_t flags = 0;
};

extern CardView gMainView;
extern float gUIScale;  // screen pixels per virtual pixel of the viewport arguments

// The current transform of the inner-loop routines, set by the renderers that use them.
struct AsmTransform {
    float centreY;
    const float* matrix;
    const float* position;
    float centreX;
    float focal;
};
extern AsmTransform gAsmTransform;
extern float gAsmLastRecipZ;  // 1 / z of the last point ASM_TRANSFORM_PROJ_VEC projected

void Card_InitView(CardView* view, Canvas* canvas, const float* position, int w, int h, int x, int y);
void Card_InitViewNoCanvas(CardView* view, Canvas* canvas, const float* position, int w, int h, int x, int y);
// Nothing to free: the 3D card keeps the depth buffer.
void Card_FreeViewDepthBuffer(CardView* view);
// Camera matrix from the angles (y, then z, then x) and its transpose.
void Card_ViewBuildMatrix(CardView* view);
// Rebuilds the view's projection for a zoom and hands it to the model renderer.
void Card_ViewSetZoom(CardView* view, float zoom);
void Card_WorldToCamera(const CardView* view, const float* world, float* out);
// Points at z = 0 are not guarded: the renderers clip before projecting.
void Card_ProjectPoint(const CardView* view, const float* camera, float* outX, float* outY);
void Card_ProjectVertex(const CardView* view, const float* camera, float* outX, float* outY, float* outZ);

void ASM_TRANSFORM_VEC(const float* point, float* out);
void ASM_ROTATE_VEC(const float* vector, float* out, const float* matrix);
void ASM_TRANSFORM_PROJ_VEC(const float* point, float* out);
