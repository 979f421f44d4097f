#include "objects/player_object_services.h"

#include "shell/service_calls.h"

int32_t gObjectContent[4096];
uint32_t gPropFlags[kPropRecords];
float gPropFallValue[kPropRecords];

uint32_t PropRec_Flags(int record) { return (record >= 0 && record < kPropRecords) ? gPropFlags[record] : 0u; }
float PropRec_FallValue(int record) { return (record >= 0 && record < kPropRecords) ? gPropFallValue[record] : 0.0f; }

void DrawTargetMarker(int row, CardView* view) { ServiceCall_Note("DrawTargetMarker(%d)", row); }
