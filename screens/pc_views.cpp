// The interface's 3D creature views: the live view beside the character sheet and the
// portraits kept as textures. Both borrow the main view for the draw, light the model from
// the portrait light and turn it toward the camera, then put everything back.
#include "screens/pc_views.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/object_draw.h"
#include "render/object_draw_queue.h"
#include "render/screen.h"
#include "render/shadow_volumes.h"
#include "render/translucent_queue.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "screens/screen_services.h"
#include "shell/game_math.h"
#include "shell/view_projection.h"

namespace {

constexpr float kViewZoom = 1.3f;          // both views: the standard lens
constexpr float kHudNear = 8.0f;           // the HUD plane: near offset
constexpr float kHudFar = 65536.0f;        // and far distance of the views
constexpr float kBehind = 512.0f;          // the camera looks back at the creature
constexpr float kSideTurn = 768.0f;        // the second move goes to the creature's side
// Live view: the distances back along the heading and to the side, with their widescreen
// growth per unit of q, and the camera's height.
constexpr float kLiveBack = 6144.0f, kLiveBackPerQ = 2152.0f;
constexpr float kLiveSide = 2336.0f, kLiveSidePerQ = 640.0f, kLiveSideGrowthMax = 160.0f;
constexpr float kLiveRaise = 864.0f;
constexpr float kLiveAspectBase = 0.8f, kLiveAspectFactor = 5.0f;
// Portrait: back, side and height of the camera, its first pitch, and the model's turn.
constexpr float kPortraitBack = 3360.0f, kPortraitSideMove = 132.0f;
constexpr float kPortraitRaise = 336.0f + 1088.0f;
constexpr float kPortraitPitch = 69.0f;
constexpr float kPortraitModelTurn = -60.0f;
constexpr float kHeadHeightShare = 0.925f;  // where the head is when no head bone is found
const char* const kHeadBones[] = {"ArrowHead", "HelmBase"};

uint32_t* gViewBuffer = nullptr;                      // the 64 KB read-back buffer
VideoTexture* gPortraitTex[kPortraitSlots] = {};      // the portrait textures
uint32_t* gPortraitCopy[kPortraitSlots] = {};         // and their pixels, kept for staging
uint32_t* gStaged[kStagedPortraits] = {};             // portraits staged with the picks
bool gPortraitStale[kPortraitSlots] = {};             // drawn before the look changed
int32_t gPortraitOf[kPortraitSlots] = {};             // whose picture each slot holds (PortraitKey)

// A creature as its portrait shows it: its model kind and its row.
int32_t PortraitKey(int row) { return Monster[row].modelKind * 65536 + row; }

bool SlotInRange(int slot) { return slot >= 0 && slot < kPortraitSlots; }

GOBJ* DrawnBody(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return nullptr;
    GOBJ* obj = Monster[row].obj;
    return obj && obj->model ? obj : nullptr;
}

void InitView(CardView* view, const float* point, const float* angles) {
    Card_InitViewNoCanvas(view, nullptr, point, 0, 0, 0, 0);
    view->w = gScreenWidth;
    view->h = gScreenHeight;
    std::memcpy(view->angles, angles, sizeof view->angles);
    Card_ViewBuildMatrix(view);
    View_SetFOV(view, kViewZoom);
    View_BuildProjection(view);
    View_SetHudPlane(view, kHudNear, kHudFar);
    View_ComputeFrustumPlanesUI(view, kHudNear, kHudFar);
}

// Draws row `row`'s body through `view` with the model turned to `heading`: the main view
// and the portrait light are borrowed and every borrowed word is put back.
void DrawBody(int row, GOBJ* obj, const CardView& view, float heading) {
    MonsterData& m = Monster[row];
    const CardView savedView = gMainView;
    const PortraitLight savedLight = gPortraitLight;
    float savedAngles[3];
    std::memcpy(savedAngles, m.angles, sizeof savedAngles);
    const uint8_t savedVisible = obj->visible;

    gMainView = view;
    gPortraitLight.on = 1;
    std::memcpy(gPortraitLight.position, view.position, sizeof gPortraitLight.position);
    ZEMGranny_SetViewTransform();
    m.angles[1] = AngleNormalize(heading);
    obj->visible = 1;
    PlaceCreatureModel(obj);
    Card_EnableFog(0);
    DrawObjectModel(&gMainView, obj);
    FlushObjectModelQueue();
    Shadow_DrawVolumes();
    FlushTranslucentQueue();
    Card_EnableFog(1);

    obj->visible = savedVisible;
    std::memcpy(m.angles, savedAngles, sizeof savedAngles);
    PlaceCreatureModel(obj);
    gMainView = savedView;
    gPortraitLight = savedLight;
    SetZEMModelProjection(gMainView.zoom);
    ZEMGranny_SetViewTransform();
}

// The model projection of a square viewport of `side` pixels that shows what the full
// screen's projection shows there: the same pixels per unit of x / z.
void SetSquareProjection(float side) {
    plat::GfxDevice* d = Card_Device();
    if (!d || side <= 0) return;
    plat::Matrix4 p;
    const float scale = 2.0f * static_cast<float>(gScreenWidth) / (side * kViewZoom);
    p.m[0][0] = scale;
    p.m[1][1] = scale;
    p.m[2][2] = 0;
    p.m[2][3] = 1;
    p.m[3][2] = 1;
    p.m[3][3] = 0;
    d->SetTransform(plat::TS_PROJECTION, p);
}

void StorePortrait(int slot, int row) {
    for (int i = 0; i < kPortraitPixels; ++i) gViewBuffer[i] |= 0xFF000000u;  // the back buffer has no alpha
    if (!gPortraitCopy[slot]) gPortraitCopy[slot] = new uint32_t[kPortraitPixels];
    std::memcpy(gPortraitCopy[slot], gViewBuffer, kViewBufferBytes);
    if (!gPortraitTex[slot]) gPortraitTex[slot] = CC_CreateARGB8888Texture(kPortraitSide, kPortraitSide);
    if (!gPortraitTex[slot]) return;
    Bmp8888 image{kPortraitSide, kPortraitSide, gPortraitCopy[slot]};
    CC_CopyBMP8888ToVideoTexture(&image, gPortraitTex[slot]);
    gPortraitStale[slot] = false;
    gPortraitOf[slot] = PortraitKey(row);
}

void FreeSlot(uint32_t*& pixels) {
    delete[] pixels;
    pixels = nullptr;
}

}  // namespace

void PCView_LiveCamera(const float* position, float heading, int screenW, int screenH, float* point, float* angles) {
    const float h = heading + kBehind;
    const float aspect = screenW > 0 ? static_cast<float>(screenH) / static_cast<float>(screenW) : kLiveAspectBase;
    const float q = (kLiveAspectBase - aspect) * kLiveAspectFactor;
    float back[3];
    PointAtHeading(position, back, h, -(kLiveBack + kLiveBackPerQ * q), 0.0f);
    PointAtHeading(back, point, h, -(kLiveSide + std::min(kLiveSidePerQ * q, kLiveSideGrowthMax)), kSideTurn);
    point[1] = position[1] + kLiveRaise;
    angles[0] = 0.0f;
    angles[1] = AngleNormalize(h);
    angles[2] = 0.0f;
}

void PCView_PortraitCamera(const float* position, float heading, float* point, float* angles) {
    const float h = heading + kBehind;
    float back[3];
    PointAtHeading(position, back, h, -kPortraitBack, 0.0f);
    PointAtHeading(back, point, h, -kPortraitSideMove, kSideTurn);
    point[1] = position[1] + kPortraitRaise;
    angles[0] = kPortraitPitch;
    angles[1] = AngleNormalize(h);
    angles[2] = 0.0f;
}

void UI_AllocViewBuffers() {
    UI_FreeViewBuffers();
    gViewBuffer = new uint32_t[kPortraitPixels]();
}

void UI_FreeViewBuffers() {
    delete[] gViewBuffer;
    gViewBuffer = nullptr;
    for (int s = 0; s < kPortraitSlots; ++s) {
        if (gPortraitTex[s]) CC_FreeVideoTexture(gPortraitTex[s]);
        gPortraitTex[s] = nullptr;
        FreeSlot(gPortraitCopy[s]);
        gPortraitStale[s] = false;
    }
    for (uint32_t*& staged : gStaged) FreeSlot(staged);
}

void UI_DrawPCViewLive(int row) {
    GOBJ* obj = DrawnBody(row);
    if (!obj || !Card_Device()) return;
    const MonsterData& m = Monster[row];
    float point[3], angles[3];
    PCView_LiveCamera(m.position, m.angles[1], gScreenWidth, gScreenHeight, point, angles);
    CardView view;
    InitView(&view, point, angles);
    Card_Clear(kClearDepthStencil, 0, 0, gScreenWidth, gScreenHeight, 0, 0, 0, 0.0f);
    SetZEMModelProjection(kViewZoom);  // the main view's lens may be zoomed
    DrawBody(row, obj, view, HeadingTo(m.position, point));
}

void UI_UpdatePCView(int row, int slot, int store) {
    GOBJ* obj = DrawnBody(row);
    plat::GfxDevice* d = Card_Device();
    if (!obj || !d || gScreenWidth < kPortraitSide || gScreenHeight < kPortraitSide) return;
    // Frames played without drawing would read back whatever was drawn last: the portrait
    // waits, stale, for the first frame that draws.
    if (!d->Drawing()) {
        if (store) UI_MarkPortraitStale(slot);
        return;
    }
    const MonsterData& m = Monster[row];
    float point[3], angles[3];
    PCView_PortraitCamera(m.position, m.angles[1], point, angles);
    const float heading = HeadingTo(m.position, point) + kPortraitModelTurn;

    // The camera looks at the head: the model is placed as it will be drawn to find it.
    const float savedHeading = Monster[row].angles[1];
    Monster[row].angles[1] = AngleNormalize(heading);
    PlaceCreatureModel(obj);
    float target[3], matrix[9];
    bool found = false;
    for (const char* bone : kHeadBones)
        if (!found) found = GetZEMModelBonePositionByName(obj->model, bone, target, matrix) != 0;
    if (!found) {
        std::memcpy(target, m.position, sizeof target);
        target[1] += kHeadHeightShare * m.height;
    }
    Monster[row].angles[1] = savedHeading;
    PlaceCreatureModel(obj);
    AnglesTo(point, target, angles);

    CardView view;
    InitView(&view, point, angles);
    const int x0 = gScreenWidth / 2 - kPortraitSide / 2, y0 = gScreenHeight / 2 - kPortraitSide / 2;
    // Outside a frame the render opens a scene of its own; opening one pauses the frame
    // timer, which is set running again afterwards when it ran before.
    const bool openScene = !gCardInScene;
    const bool timerRan = Card_TimerIsActive() != 0;
    if (openScene) Card_BeginSceneOnly();
    plat::Viewport saved;
    d->GetViewport(&saved);
    plat::Viewport square = saved;
    square.x = x0;
    square.y = y0;
    square.width = square.height = kPortraitSide;
    Card_ClearRect(kClearAll, x0, y0, kPortraitSide, kPortraitSide, 0, 0, 0, 0.0f);
    d->SetViewport(square);
    SetSquareProjection(static_cast<float>(kPortraitSide));
    DrawBody(row, obj, view, heading);
    d->SetViewport(saved);
    SetZEMModelProjection(gMainView.zoom);
    if (store && SlotInRange(slot)) {
        if (!gViewBuffer) gViewBuffer = new uint32_t[kPortraitPixels]();
        Card_ReadBackBuffer(gViewBuffer, x0, y0, kPortraitSide, kPortraitSide);
        StorePortrait(slot, row);
    }
    if (openScene) {
        Card_EndScene();
        if (timerRan) Card_SetTimerActive(1);
    }
}

VideoTexture* UI_PortraitTexture(int slot) { return SlotInRange(slot) ? gPortraitTex[slot] : nullptr; }
bool UI_PortraitWanted(int slot) { return SlotInRange(slot) && (!gPortraitTex[slot] || gPortraitStale[slot]); }
bool UI_PortraitShows(int slot, int row) {
    return SlotInRange(slot) && gPortraitTex[slot] && Monster_RowInTable(row) && gPortraitOf[slot] == PortraitKey(row);
}
void UI_MarkPortraitStale(int slot) {
    if (SlotInRange(slot)) gPortraitStale[slot] = true;
}
const uint32_t* UI_PortraitPixels(int slot) { return SlotInRange(slot) ? gPortraitCopy[slot] : nullptr; }
const uint32_t* UI_StagedPortrait(int pick) {
    return pick >= 0 && pick < kStagedPortraits ? gStaged[pick] : nullptr;
}

// The staged member's portrait goes with its record: a copy of its slot's pixels, or none.
void PC_CopyPortrait(int pick, int row) {
    if (pick < 0 || pick >= kStagedPortraits) return;
    const uint32_t* pixels = UI_PortraitPixels(row);
    if (!pixels) {
        FreeSlot(gStaged[pick]);
        return;
    }
    if (!gStaged[pick]) gStaged[pick] = new uint32_t[kPortraitPixels];
    std::memcpy(gStaged[pick], pixels, kViewBufferBytes);
}
