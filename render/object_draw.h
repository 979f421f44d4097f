// Object model drawing: every world object that shows a model (creatures, props, items,
// attachments, sky models) is culled, lit from the lights around it and the time-of-day
// ambient colour, faded near the view limit, given or denied a shadow, decorated with
// glow and emitter sprites by its kind, drawn, and followed by its attachments. The
// deferred queues are in render/object_draw_queue.h. Game thread only.
#pragma once

#include <cstdint>

struct CardView;
struct GOBJ;

extern int32_t gSceneNoFog;         // the scene's no-fog switch: every object drawn without fog
extern int32_t gModelAttachDraw;    // the attachment flag of the model being drawn
extern int32_t gObjectModelsDrawn;  // models drawn this frame

constexpr float kPortraitLightColour[3] = {255.0f, 240.0f, 224.0f};
constexpr float kPortraitLightValue = 0.075098f;

void DrawObjectModel(const CardView* view, GOBJ* obj);
// Fills the model light slots for one object.
void ObjectModel_Light(GOBJ* obj);
// Stores the object's distance fade (0..255) in its model's second fade word.
void SetObjectDistanceFade(GOBJ* obj, const CardView* view, const float* position);
// Places and draws the attachments; with `late`, trail and deferred ones are queued instead.
void DrawObjectAttachments(GOBJ* obj, int late);
// The shading values back to their defaults.
void ObjectModel_ResetShading();
