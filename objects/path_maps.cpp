/*
 * Notes a request for a prop's path map and always returns null.
 */
#include "objects/path_maps.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

ModelHeightGrid* LoadPathMap(GOBJ* obj, int propRecord, float scale) {
    ServiceCall_Note("LoadPathMap(%d, %d, %g)", obj->tag, propRecord, scale);
    return nullptr;
}
