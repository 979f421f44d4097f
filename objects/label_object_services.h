// Object and prop-record services the mouse-over labels read: the labelled-prop flag and the
// item instance a world object's extension keeps.
#pragma once

#include <cstdint>

#include "objects/object_defs.h"             // LOADPROP
#include "objects/player_object_services.h"  // prop record flags

struct ItemInstance;

constexpr uint32_t PROPF_LABELLED = 0x4;  // the prop shows a mouse-over label
// The item instance kept in the extension of world object `index`, or null when it has none.
const ItemInstance* ObjectExt_ItemInstance(int index);
