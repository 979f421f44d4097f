#include "objects/player_object_services.h"

#include "shell/service_calls.h"

int32_t gObjectContent[4096];
uint32_t gPropFlags[kPropRecords];

uint32_t PropRec_Flags(int record) { return (record >= 0 && record < kPropRecords) ? gPropFlags[record] : 0u; }

int32_t PickObjectAlongRay(const float* start, const float* end, const GOBJ* ignored) { return 0; }

int ClipCameraToObjects(const float* eye, float* camera, float margin) { return 0; }

void DrawTargetMarker(int row, CardView* view) { ServiceCall_Note("DrawTargetMarker(%d)", row); }
