#include "objects/player_object_services.h"

#include "objects/object_defs.h"
#include "shell/service_calls.h"

uint32_t gPropFlags[kPropRecords];
float gPropFallValue[kPropRecords];

uint32_t PropRec_Flags(int record) {
    if (record < 0 || record >= kPropRecords) return 0u;
    // A loaded prop record answers; gPropFlags stands in for records not loaded.
    return gPropRec[record] ? gPropRec[record]->flags : gPropFlags[record];
}

float PropRec_FallValue(int record) {
    if (record < 0 || record >= kPropRecords) return 0.0f;
    return gPropRec[record] ? gPropRec[record]->fall : gPropFallValue[record];
}
