#include "objects/label_object_services.h"

#include "shell/service_calls.h"

void LOADPROP(int propRecord) { ServiceCall_Note("LOADPROP(%d)", propRecord); }
const ItemInstance* ObjectExt_ItemInstance(int index) { return nullptr; }
