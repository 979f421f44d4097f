// Least form until the item and prop record tables are loaded.
#include "objects/object_names.h"

const char* ObjectName_Item(int itemRecord) { return ""; }
const char* ObjectName_Prop(int propRecord) { return ""; }
