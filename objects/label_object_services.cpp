#include "objects/label_object_services.h"

#include <map>

#include "shell/service_calls.h"

namespace {
std::map<int, uint32_t>& PropFlags() {
    static std::map<int, uint32_t> flags;
    return flags;
}
}  // namespace

uint32_t PropRec_Flags(int propRecord) {
    auto it = PropFlags().find(propRecord);
    return it == PropFlags().end() ? 0u : it->second;
}
void PropRec_SetFlagsForTest(int propRecord, uint32_t flags) { PropFlags()[propRecord] = flags; }
void LOADPROP(int propRecord) { ServiceCall_Note("LOADPROP(%d)", propRecord); }
const ItemInstance* ObjectExt_ItemInstance(int index) { return nullptr; }
