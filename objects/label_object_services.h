// Object and prop-record services the mouse-over labels read. Least forms until the prop
// table and the object extensions exist.
#pragma once

#include <cstdint>

#include "objects/player_object_services.h"  // prop record flags

struct ItemInstance;

constexpr uint32_t PROPF_LABELLED = 0x4;  // the prop shows a mouse-over label
// Loads prop record `propRecord` (its name and flags) when it is not loaded yet.
void LOADPROP(int propRecord);
// The item instance kept in the extension of world object `index`, or null when it has none.
const ItemInstance* ObjectExt_ItemInstance(int index);
