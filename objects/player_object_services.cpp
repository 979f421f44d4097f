/*
 * Looks up flags and fall values in the prop records already loaded, giving zero rather than
 * loading one.
 */
#include "objects/player_object_services.h"

#include "objects/object_defs.h"

uint32_t PropRec_Flags(int record) {
    if (record < 0 || record >= MAX_PROPS || !gPropRec[record]) return 0u;
    return gPropRec[record]->flags;
}

float PropRec_FallValue(int record) {
    if (record < 0 || record >= MAX_PROPS || !gPropRec[record]) return 0.0f;
    return gPropRec[record]->fall;
}
