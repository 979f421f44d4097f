// The input layer: a keyboard and a mouse device with buffered data and immediate state,
// the per-key asynchronous state, and the system's accessibility and mouse settings.
// Backed by SDL2 events (through the system layer's event hook) and by the input replay.
//
// Key codes are the keyboard scan codes of the classic PC numbering (Escape 1, Enter 28,
// F4 0x3E, numeric-pad Enter 156, right Ctrl 157, right Alt 184, arrows 200/203/205/208);
// every key of SDL has its code here. Virtual-key codes (the asynchronous state and the
// window's key messages) follow the classic Windows numbering.
//
// Devices work as the game expects of them: they collect input only while acquired; a
// foreground device loses its acquisition when the window loses the focus and cannot be
// acquired again until the focus returns. The events buffered before a loss are kept
// (the releases of the keys and buttons held at that moment included), so no key stays
// down; the first read after a loss reports kInputLost. Key repeats are dropped. The wheel
// moves by 120 units a notch.
#pragma once

#include <cstdint>

#include "platform/sys/sys.h"

namespace plat {

// ---- Results ----
using InputResult = int32_t;
constexpr InputResult kInputOk = 0;
constexpr InputResult kInputBufferOverflow = 1;  // success, but events were lost to a full buffer
constexpr InputResult kInputOtherAppHasPrio = static_cast<int32_t>(0x80070005);
constexpr InputResult kInputNotAcquired = static_cast<int32_t>(0x8007000C);
constexpr InputResult kInputNotInitialized = static_cast<int32_t>(0x80070015);
constexpr InputResult kInputLost = static_cast<int32_t>(0x8007001E);
constexpr InputResult kInputInvalidParam = static_cast<int32_t>(0x80070057);
constexpr InputResult kInputOldVersion = static_cast<int32_t>(0x8007047E);
constexpr InputResult kInputOutOfMemory = static_cast<int32_t>(0x8007000E);
inline bool InputFailed(InputResult r) { return r < 0; }
// The classic name of a result, for log lines ("DIERR_INPUTLOST" ...).
const char* InputResult_Name(InputResult r);

constexpr uint32_t kInputVersion = 0x0800;  // the interface version the layer speaks

enum class InputDeviceKind { Keyboard, Mouse };
enum InputDataFormat : int { kDataFormatKeyboard = 1, kDataFormatMouse = 2 };

// Cooperative-level flags.
constexpr uint32_t kCoopExclusive = 0x01;
constexpr uint32_t kCoopNonExclusive = 0x02;
constexpr uint32_t kCoopForeground = 0x04;
constexpr uint32_t kCoopBackground = 0x08;
constexpr uint32_t kCoopNoWinKey = 0x10;

// Object offsets of mouse events (keyboard events carry the key code as the offset).
constexpr uint32_t kMouseOffsetX = 0;
constexpr uint32_t kMouseOffsetY = 4;
constexpr uint32_t kMouseOffsetWheel = 8;
constexpr uint32_t kMouseOffsetButton0 = 12;  // buttons 0..3 at 12..15

// One buffered event. Keys and buttons: data bit 7 set on a press, clear on a release.
// Axes: data is the signed movement.
struct InputEvent {
    uint32_t offset = 0;
    uint32_t data = 0;
    uint32_t timeStamp = 0;  // millisecond clock
    uint32_t sequence = 0;   // rises by one per event, across devices
};

struct MouseState {
    int32_t x = 0, y = 0, wheel = 0;  // movement since the last state read
    uint8_t buttons[4] = {};          // bit 7 while held
};

constexpr uint32_t kMaxInputBuffer = 1024;  // largest buffer size a device accepts

class InputDevice {
public:
    InputResult SetDataFormat(int format);
    InputResult SetCooperativeLevel(WindowHandle window, uint32_t flags);
    // Number of events the device keeps between reads (0 = unbuffered).
    InputResult SetBufferSize(uint32_t events);
    InputResult Acquire();
    InputResult Unacquire();
    // Takes up to *count buffered events, oldest first, into `out` (null discards them);
    // *count becomes the number taken. kInputBufferOverflow when events were lost since
    // the last read.
    InputResult GetDeviceData(InputEvent* out, uint32_t* count);
    // The keyboard: 256 bytes, bit 7 for a held key. The mouse: a MouseState.
    InputResult GetDeviceState(void* out, uint32_t size);
    // Frees the device (it is unacquired first).
    void Release();

    InputDeviceKind Kind() const { return kind_; }

private:
    friend struct InputLayer;
    InputDevice() = default;
    InputDeviceKind kind_ = InputDeviceKind::Keyboard;
    int format_ = 0;
    uint32_t coop_ = 0;
    uint32_t bufferSize_ = 0;
    bool acquired_ = false;
    bool lostPending_ = false;  // the next read reports kInputLost
    bool overflow_ = false;
    uint32_t head_ = 0, count_ = 0;
    InputEvent events_[kMaxInputBuffer];
    uint8_t keys_[256] = {};
    MouseState mouse_;
};

class DirectInput {
public:
    InputResult CreateDevice(InputDeviceKind kind, InputDevice** out);
    void Release();

private:
    friend struct InputLayer;
    DirectInput() = default;
};

// Creates the input object for interface version `version` (kInputVersion).
InputResult DirectInput_Create(uint32_t version, DirectInput** out);

// ---- Asynchronous key state ----
// Bit 15 (negative value) while the key or button is held, bit 0 when it went down since
// the last query of this key; the query clears bit 0. Virtual-key codes: 1 left, 2 right,
// 4 middle mouse button, 0x0D Enter, 0x10 either Shift, 0x1B Escape, 0x20 Space ...
int16_t GetAsyncKeyState(int virtualKey);

// ---- Key codes ----
// The key code of an SDL scan code (0 for a key without one).
int KeyCode_FromScancode(int sdlScancode);
// The virtual-key code of a key code (0 when none): the left and right Shift, Ctrl and Alt
// give their own codes (0xA0..0xA5); key messages use MessageKey_FromKeyCode.
int VirtualKey_FromKeyCode(int keyCode);
// The virtual-key code the window's key messages carry: Shift, Ctrl and Alt as 0x10..0x12.
int MessageKey_FromKeyCode(int keyCode);

// The window message of a typed character (wParam: the character, one byte). Real typing
// and the replay's `text` events arrive this way.
constexpr uint32_t MSG_CHAR = 0x0102;

// ---- System settings, kept as values ----
struct StickyKeysSetting {
    uint32_t size = 8;
    uint32_t flags = 0;
};
struct ToggleKeysSetting {
    uint32_t size = 8;
    uint32_t flags = 0;
};
struct FilterKeysSetting {
    uint32_t size = 24;
    uint32_t flags = 0;
    uint32_t waitMs = 0, delayMs = 0, repeatMs = 0, bounceMs = 0;
};
static_assert(sizeof(StickyKeysSetting) == 8 && sizeof(ToggleKeysSetting) == 8 && sizeof(FilterKeysSetting) == 24);
constexpr uint32_t kAccessOn = 0x01;             // the feature itself is switched on
constexpr uint32_t kAccessHotkeyActive = 0x04;   // the keyboard shortcut switches it
constexpr uint32_t kAccessConfirmHotkey = 0x08;  // the shortcut asks first

void System_GetStickyKeys(StickyKeysSetting* out);
void System_SetStickyKeys(const StickyKeysSetting& in);
void System_GetToggleKeys(ToggleKeysSetting* out);
void System_SetToggleKeys(const ToggleKeysSetting& in);
void System_GetFilterKeys(FilterKeysSetting* out);
void System_SetFilterKeys(const FilterKeysSetting& in);
// The mouse thresholds and acceleration (three values).
void System_GetMouseParams(int32_t out[3]);
void System_SetMouseParams(const int32_t in[3]);
// How many times a setting was written (tests check that untouched settings stay so).
uint32_t System_SettingWrites();

// ---- Holding the mouse ----
// While the game holds the mouse (Mouse_Hold(true)) and its window is open and has the focus,
// the layer reads relative motion: the driver's relative mode, or, where the driver refuses
// it, a warp of the system pointer back to the window's centre after every move. The system
// pointer then stays hidden inside the window, every movement reaches the mouse device whole
// (turning never stops at an edge), and the game's own pointer moves by the same amounts over
// the window, clamped to it. Losing the focus, Mouse_Hold(false) and closing the window let
// the mouse go: relative motion ends and, on Mouse_Hold(false), the system pointer is put
// where the game's pointer was. While the mouse is free, positions follow the system pointer.
// The pointer position the game reads (Mouse_Pointer and the window's MSG_MOUSEMOVE) is in the
// pixels of the picture the window shows (Window_PictureSize): where the picture is stretched
// over a larger window (a full-screen mode other than the desktop's), it is the picture's
// pixel under the system pointer, and the window's edges are the picture's.
enum class MouseHold { Free, Relative, Warp };
void Mouse_Hold(bool on);
MouseHold Mouse_HoldState();
// Whether the game draws a pointer of its own. The system pointer is shown over the window
// only while the mouse is free and the game draws none.
void Mouse_SetGamePointerDrawn(bool drawn);
bool Mouse_SystemPointerShown();
// The pointer position the game reads.
void Mouse_Pointer(int* x, int* y);
// Puts the game's pointer at x, y (picture pixels, clamped to the picture) without a move
// message; while the mouse is free and the window has the focus the system pointer goes there
// too.
void Mouse_MovePointer(int x, int y);

// The calls the layer makes to the system's pointer (a test hook can stand in for SDL).
struct MouseDriver {
    bool (*setRelative)(void* window, bool on);  // false when the driver refuses relative mode
    void (*warp)(void* window, int x, int y);
    void (*show)(bool on);
};
// Null restores SDL.
void Mouse_SetDriverForTest(const MouseDriver* driver);

// ---- Feeding and test hooks ----
// Plays one replay event (key, button, move, moveto, wheel, text) into the devices, the
// asynchronous state and the window's messages, exactly as the real input would.
void Input_Feed(const ReplayEvent& event);
// Makes the window lose (false) or regain (true) the input focus, as the system would.
void Input_SetFocusForTest(bool focused);
// Forgets all key, button and pointer state and gives the window the focus (between tests).
void Input_ResetForTest();

}  // namespace plat
