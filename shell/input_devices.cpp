// The keyboard and mouse devices and the accessibility keys.
#include "shell/input_devices.h"

#include <cstring>
#include <initializer_list>

#include "platform/input/input.h"
#include "render/typed_text.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

uint8_t gKeyState[kKeyCount] = {};
uint8_t gMouseButtons[kMouseButtonCount] = {};
int32_t gMouseDelta[3] = {};

namespace {

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kPressed = 0x01;
constexpr int kVirtualKeySubtract = 0x6D;  // the numeric-pad minus key

plat::DirectInput* s_di = nullptr;
plat::InputDevice* s_keyboard = nullptr;
plat::InputDevice* s_mouse = nullptr;

// Flags of 0 mark a setting as not yet saved: saving fills only such entries, and restoring skips
// them.
plat::StickyKeysSetting s_savedSticky{8, 0};
plat::ToggleKeysSetting s_savedToggle{8, 0};
plat::FilterKeysSetting s_savedFilter{24, 0, 0, 0, 0, 0};
int32_t s_savedMouse[3] = {};
const int32_t kGameMouse[3] = {0, 0, 1};

// Applies one buffered key or button event to its state byte.
void ApplyPress(uint8_t* state, uint32_t data) {
    // A release clears only the held bit and leaves the press bit, so a tap that begins and ends
    // between two reads is not lost: 0x00 becomes 0x81 on the press and 0x01 on the release.
    if (data & 0x80)
        *state |= kDown | kPressed;
    else
        *state = static_cast<uint8_t>(*state & ~kDown);
}

// Reads the device's events one at a time until its buffer is empty, re-acquiring it
// after a loss. Returns 0 when a needed re-acquisition fails.
template <typename Apply>
int DrainDevice(plat::InputDevice* device, Apply apply) {
    // The count goes in as the room for one event and comes back as the number read, so 0 means
    // the buffer is empty. Failures other than a lost or unacquired device also end the drain,
    // with result 1.
    for (;;) {
        plat::InputEvent event;
        uint32_t count = 1;
        plat::InputResult r = device->GetDeviceData(&event, &count);
        if (r == plat::kInputLost || r == plat::kInputNotAcquired) {
            if (plat::InputFailed(device->Acquire())) return 0;
            continue;
        }
        if (plat::InputFailed(r) || count == 0) return 1;
        apply(event);
    }
}

// Clears only the hotkey and its confirmation flag and writes every other part of the setting back
// as it was read. The get and set functions are parameters, so one body serves all three setting
// types.
template <typename Setting>
void DisableShortcut(void (*get)(Setting*), void (*set)(const Setting&)) {
    Setting current;
    get(&current);
    if (current.flags & plat::kAccessOn) return;  // the user wants the feature: leave it
    current.flags &= ~(plat::kAccessHotkeyActive | plat::kAccessConfirmHotkey);
    set(current);
}

// The caller owns the returned device; each failure after creation releases it and returns null.
// Format, cooperative level and buffer size all come before Acquire, because DirectInput refuses
// to change them on an acquired device.
plat::InputDevice* CreateDevice(plat::InputDeviceKind kind, int format, uint32_t coop, bool keyboard) {
    plat::InputDevice* device = nullptr;
    if (plat::InputFailed(s_di->CreateDevice(kind, &device))) return nullptr;
    if (keyboard) DebugLog("DI_InitKeyboard::CreateDevice(g_DI) DONE");
    device->SetDataFormat(format);  // the result is not needed: the format always fits
    if (plat::InputFailed(device->SetCooperativeLevel(gHWnd, coop))) {
        device->Release();
        return nullptr;
    }
    if (keyboard) {
        DebugLog("SetCooperativeLevel() DONE");
        DI_DisableStickyKeys();
        DebugLog("DI_DisableStickyKeys() DONE");
    }
    // A DirectInput device starts with no event buffer, and without one the buffered reads in
    // DrainDevice would have nothing to return.
    if (plat::InputFailed(device->SetBufferSize(kInputBufferEvents))) {
        device->Release();
        return nullptr;
    }
    device->Acquire();  // a window without the focus acquires on the first read
    return device;
}

// Creates one device into *slot; on failure releases everything and returns 0.
int InitDevice(plat::InputDevice** slot, plat::InputDeviceKind kind, int format, uint32_t coop) {
    if (!s_di) return 0;
    *slot = CreateDevice(kind, format, coop, kind == plat::InputDeviceKind::Keyboard);
    if (*slot) return 1;
    // Releases the other device and the input object too, so a mouse failure also takes away a
    // keyboard that was already working.
    DI_Kill();
    return 0;
}

}  // namespace

// Call once before each RestoreMouse. A second call in a row would save the game's own values as
// the system's, and a restore with no save would write zeros.
void SetGameMouseParams() {
    plat::System_GetMouseParams(s_savedMouse);
    plat::System_SetMouseParams(kGameMouse);
}

void RestoreMouse() { plat::System_SetMouseParams(s_savedMouse); }

void Input_SetLanguageKeys(char language) {
    char c = language == 'F' ? '-' : 0;
    gTypedChars[kVirtualKeySubtract][0] = static_cast<uint8_t>(c);
    gTypedChars[kVirtualKeySubtract][1] = static_cast<uint8_t>(c);
}

int DI_Init() {
    if (plat::InputFailed(plat::DirectInput_Create(plat::kInputVersion, &s_di))) {
        DI_Kill();
        return 0;
    }
    return 1;
}

// Foreground access is lost with the window's focus, which is why DrainDevice acquires the device
// again. The Windows key is disabled while the keyboard is acquired.
int DI_InitKeyboard() {
    return InitDevice(&s_keyboard, plat::InputDeviceKind::Keyboard, plat::kDataFormatKeyboard,
                      plat::kCoopNonExclusive | plat::kCoopForeground | plat::kCoopNoWinKey);
}

int DI_InitMouse() {
    return InitDevice(&s_mouse, plat::InputDeviceKind::Mouse, plat::kDataFormatMouse,
                      plat::kCoopNonExclusive | plat::kCoopForeground);
}

// The accessibility keys are restored before the test for the input object, so this also happens
// when that object was never made. Devices are released before the object that created them.
void DI_Kill() {
    DI_RestoreAccessibilityKeys();
    if (!s_di) return;
    for (plat::InputDevice** device : {&s_keyboard, &s_mouse}) {
        if (!*device) continue;
        (*device)->Unacquire();
        (*device)->Release();
        *device = nullptr;
    }
    s_di->Release();
    s_di = nullptr;
}

// Saves each setting once; a later call must not replace the user's values with the already
// altered ones. Flags that really are 0 are never restored, but clearing bits in them changes
// nothing either.
void DI_SaveAccessibilityKeys() {
    if (s_savedSticky.flags == 0) plat::System_GetStickyKeys(&s_savedSticky);
    if (s_savedToggle.flags == 0) plat::System_GetToggleKeys(&s_savedToggle);
    if (s_savedFilter.flags == 0) plat::System_GetFilterKeys(&s_savedFilter);
}

void DI_DisableStickyKeys() {
    DI_SaveAccessibilityKeys();
    DisableShortcut(plat::System_GetStickyKeys, plat::System_SetStickyKeys);
    DisableShortcut(plat::System_GetToggleKeys, plat::System_SetToggleKeys);
    DisableShortcut(plat::System_GetFilterKeys, plat::System_SetFilterKeys);
}

void DI_RestoreAccessibilityKeys() {
    if (s_savedSticky.flags) plat::System_SetStickyKeys(s_savedSticky);
    if (s_savedToggle.flags) plat::System_SetToggleKeys(s_savedToggle);
    if (s_savedFilter.flags) plat::System_SetFilterKeys(s_savedFilter);
}

int DI_ReadKeyboard() {
    if (!s_keyboard) return 0;
    return DrainDevice(s_keyboard, [](const plat::InputEvent& e) {
        if (e.offset < kKeyCount) ApplyPress(&gKeyState[e.offset], e.data);
    });
}

void DI_FlushKeyboard() {
    if (!s_keyboard) return;
    // Draining comes first, since events left in the buffer would set the bytes again on the next
    // read. If the device cannot be acquired, the bytes keep their values.
    if (!DrainDevice(s_keyboard, [](const plat::InputEvent&) {})) return;
    std::memset(gKeyState, 0, sizeof gKeyState);
}

// The result is nonzero for as long as the key is held, so a caller that wants only new presses
// tests bit 0: a held key gives 0x81 on the first read and 0x80 on the next.
int DI_KeyPressed(int code) {
    if (code < 0 || code >= kKeyCount) return 0;
    int state = gKeyState[code];
    gKeyState[code] = static_cast<uint8_t>(state & ~kPressed);
    return state;
}

int DI_ReadMouse() {
    // Cleared even without a device, so old movement is not applied again. Events of one read add
    // up: 3, 5 and -2 along x give 6.
    gMouseDelta[0] = gMouseDelta[1] = gMouseDelta[2] = 0;
    if (!s_mouse) return 0;
    return DrainDevice(s_mouse, [](const plat::InputEvent& e) {
        // Movement arrives as an unsigned word; the cast makes 0xFFFFFFFE a step of -2.
        int32_t value = static_cast<int32_t>(e.data);
        switch (e.offset) {
            case plat::kMouseOffsetX:
                gMouseDelta[0] += value;
                break;
            case plat::kMouseOffsetY:
                gMouseDelta[1] += value;
                break;
            case plat::kMouseOffsetWheel:
                gMouseDelta[2] += value;
                break;
            default:
                // Buttons have consecutive offsets; those past the third are ignored.
                if (e.offset >= plat::kMouseOffsetButton0 && e.offset < plat::kMouseOffsetButton0 + kMouseButtonCount)
                    ApplyPress(&gMouseButtons[e.offset - plat::kMouseOffsetButton0], e.data);
                break;
        }
    });
}

int DI_MouseButton(int n) {
    if (n < 0 || n >= kMouseButtonCount) return 0;
    if (gFullScreen) {
        int state = gMouseButtons[n];
        gMouseButtons[n] = static_cast<uint8_t>(state & ~kPressed);
        return state;
    }
    // Windows virtual keys for left, right and middle; 0x03 is the cancel key, hence the gap.
    static const int kButtonVirtualKey[kMouseButtonCount] = {0x01, 0x02, 0x04};
    return plat::GetAsyncKeyState(kButtonVirtualKey[n]);
}
