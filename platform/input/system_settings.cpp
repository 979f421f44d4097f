// The system's accessibility shortcuts and mouse parameters. This platform has no
// system-wide equivalent the game should touch, so they are kept as values: the game
// reads, changes and restores them exactly as it would on a desktop that has them.
#include "platform/input/input.h"

namespace plat {
namespace {

// What a desktop reports out of the box: each feature off, its shortcut available and on.
StickyKeysSetting s_sticky{8, 0x1FE};
ToggleKeysSetting s_toggle{8, 0x1E};
FilterKeysSetting s_filter{24, 0x7E, 1000, 500, 500, 0};
int32_t s_mouse[3] = {6, 10, 1};
uint32_t s_writes = 0;

}  // namespace

void System_GetStickyKeys(StickyKeysSetting* out) { *out = s_sticky; }
void System_SetStickyKeys(const StickyKeysSetting& in) {
    s_sticky = in;
    ++s_writes;
}
void System_GetToggleKeys(ToggleKeysSetting* out) { *out = s_toggle; }
void System_SetToggleKeys(const ToggleKeysSetting& in) {
    s_toggle = in;
    ++s_writes;
}
void System_GetFilterKeys(FilterKeysSetting* out) { *out = s_filter; }
void System_SetFilterKeys(const FilterKeysSetting& in) {
    s_filter = in;
    ++s_writes;
}

void System_GetMouseParams(int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = s_mouse[i];
}
void System_SetMouseParams(const int32_t in[3]) {
    for (int i = 0; i < 3; ++i) s_mouse[i] = in[i];
    ++s_writes;
}

uint32_t System_SettingWrites() { return s_writes; }

}  // namespace plat
