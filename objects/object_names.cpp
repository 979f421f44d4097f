// Record names for the reports: item names from the item table, prop names from the loaded
// prop records.
#include "objects/object_names.h"

#include "characters/item_def.h"
#include "objects/object_defs.h"

const char* ObjectName_Item(int itemRecord) { return Item_IdInTable(itemRecord) ? gItemData[itemRecord].name : ""; }
const char* ObjectName_Prop(int propRecord) {
    return propRecord >= 0 && propRecord < MAX_PROPS && gPropRec[propRecord] ? gPropRec[propRecord]->name : "";
}
