// The keyboard and mouse devices, the asynchronous key state and the feeding of both from
// SDL events and from the input replay.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/input/input.h"
#include "platform/sys/sys_local.h"

namespace plat {

// Turns SDL events and replay events into one shared state of keys, buttons and pointer, and
// passes changes on to the acquired devices. Events enter through OnSdlEvent or Input_Feed, go
// through Key, Button, Axis and HandTo, and end in a device's ring buffer and immediate state, the
// asynchronous key table or a window message. The public functions further down are thin entries
// onto this state. Install must have run before SDL or replay events arrive here;
// DirectInput_Create and Mouse_Hold both call it. The state is plain static data without locks.
struct InputLayer {
    static constexpr int kMaxDevices = 8;  // devices alive at once (the game opens two)
    static constexpr uint16_t kHeld = 0x8000;
    static constexpr uint16_t kLatch = 0x0001;

    // Kept apart from the devices, so a key or button pressed while no device is acquired is still
    // known when Acquire copies the state over.
    struct State {
        DirectInput* object = nullptr;
        InputDevice* devices[kMaxDevices] = {};
        bool focused = true;  // the window has the input focus until the system says otherwise
        bool installed = false;
        uint8_t keyDown[256] = {};
        uint8_t buttonDown[3] = {};
        uint16_t async[256] = {};
        // The hand is the master position while the mouse moves; the pointer is derived from it by
        // Scale. Both are kept because a stretched picture has fewer pixels than the window, so
        // the hand cannot be recovered exactly from the pointer.
        int handX = 0, handY = 0;        // where the system puts the pointer, in window pixels
        int pointerX = 0, pointerY = 0;  // the same place in the pixels of the picture shown
        uint32_t sequence = 0;
        bool holdWanted = false;     // the game holds the mouse
        MouseHold hold = MouseHold::Free;
        bool gamePointerDrawn = false;
        // Starting at -1 matches neither 0 nor 1, so the first ApplySystemPointer reaches the
        // driver whichever state it wants.
        int systemShown = -1;        // what the driver was last told (-1: nothing yet)
    };
    static State s;
    static const MouseDriver kSdlDriver;
    static const MouseDriver* driver;

    // The flag keeps the hooks and the replay sink registered once, however often
    // DirectInput_Create and Mouse_Hold come here.
    static void Install() {
        if (s.installed) return;
        s.installed = true;
        Input_SetSdlEventHook(&OnSdlEvent);
        // No warp on closing: the pointer is not placed in a window that is going away. The game's
        // wish in holdWanted stays set, so a later UpdateHold can take the mouse again.
        Input_SetWindowClosingHook([] { LetGo(false); });
        Replay_AddSink([](const ReplayEvent& e) { Input_Feed(e); });
    }

    static SDL_Window* Window() { return static_cast<SDL_Window*>(Window_Native(Window_Current())); }

    // Without a window both sizes are 0, which Clamp and Scale read as unknown and then leave the
    // value alone.
    static void WindowSize(int* w, int* h) {
        *w = *h = 0;
        if (SDL_Window* win = Window()) SDL_GetWindowSize(win, w, h);
    }

    static void ApplySystemPointer() {
        int shown = s.hold == MouseHold::Free && !s.gamePointerDrawn ? 1 : 0;
        if (shown == s.systemShown) return;
        s.systemShown = shown;
        driver->show(shown != 0);
    }

    static void WarpToCentre() {
        int w = 0, h = 0;
        WindowSize(&w, &h);
        driver->warp(Window(), w / 2, h / 2);
    }

    // Ends relative motion; `placeSystemPointer` puts the system pointer where the game's was.
    static void LetGo(bool placeSystemPointer) {
        // The order matters: relative mode is ended while s.hold still tells that it was on, the
        // confinement is lifted next, and only then is the free pointer warped to the hand's
        // position.
        if (s.hold != MouseHold::Free) {
            if (s.hold == MouseHold::Relative) driver->setRelative(Window(), false);
            s.hold = MouseHold::Free;
            Window_ConfinePointer(Window_Current(), false);
            if (placeSystemPointer && Window()) driver->warp(Window(), s.handX, s.handY);
        }
        ApplySystemPointer();
    }

    // Holds or lets go of the mouse as the game's wish, the focus and the window say.
    static void UpdateHold() {
        // All three conditions are needed, so this runs again whenever the wish or the focus
        // changes. Repeated calls with nothing changed do no harm, since both branches below also
        // test the current hold.
        const bool hold = s.holdWanted && s.focused && Window();
        if (hold && s.hold == MouseHold::Free) {
            Window_ConfinePointer(Window_Current(), true);
            if (driver->setRelative(Window(), true)) {
                s.hold = MouseHold::Relative;
            } else {
                s.hold = MouseHold::Warp;
                WarpToCentre();
            }
        } else if (!hold && s.hold != MouseHold::Free) {
            // On a focus loss s.focused is already false here, so the pointer is left where it is
            // instead of being pulled back into the window.
            LetGo(s.focused && Window());
        }
        ApplySystemPointer();
    }

    // One move of the system pointer: (x, y) where the system puts it, (dx, dy) the motion.
    static void Motion(int x, int y, int dx, int dy) {
        // In warp mode the pointer starts every move from the centre, so the motion is its
        // distance from there and SDL's own dx and dy are dropped. In an 800 by 600 window an
        // event at (410, 295) gives dx = 10, dy = -5.
        if (s.hold == MouseHold::Warp) {
            int w = 0, h = 0;
            WindowSize(&w, &h);
            dx = x - w / 2;
            dy = y - h / 2;
            if (dx == 0 && dy == 0) return;  // the warp back to the centre itself
            WarpToCentre();
        }
        Axis(kMouseOffsetX, dx);
        Axis(kMouseOffsetY, dy);
        // While the mouse is held, x and y do not tell where the game's pointer is, so the hand is
        // advanced by the motion instead.
        if (s.hold == MouseHold::Free)
            HandTo(x, y);
        else
            HandTo(s.handX + dx, s.handY + dy);
    }

    static void Push(InputDevice* d, uint32_t offset, uint32_t data) {
        // Size 0 means unbuffered: nothing is stored and no overflow is flagged, while the
        // immediate state still changes in the caller.
        if (d->bufferSize_ == 0) return;
        if (d->count_ >= d->bufferSize_) {
            d->overflow_ = true;  // the newest events are the ones lost
            return;
        }
        // The ring wraps at kMaxInputBuffer, not at bufferSize_, which only limits how many events
        // wait. With head_ 1020 and count_ 10 the slot is 1030 % 1024 = 6. GetDeviceData must wrap
        // by the same number.
        InputEvent& e = d->events_[(d->head_ + d->count_) % kMaxInputBuffer];
        e.offset = offset;
        e.data = data;
        e.timeStamp = GetMilliseconds();
        // Counted only for stored events, so an event lost to a full buffer leaves no gap in the
        // sequence.
        e.sequence = ++s.sequence;
        ++d->count_;
    }

    static void SetAsync(int vk, bool down) {
        if (vk <= 0 || vk > 255) return;
        // A press sets both bits; a release clears only the held bit. A tap that begins and ends
        // between two queries therefore still shows in the latch.
        if (down)
            s.async[vk] |= kHeld | kLatch;
        else
            s.async[vk] &= static_cast<uint16_t>(~kHeld);
        if (vk >= 0xA0 && vk <= 0xA5) {  // the generic Shift, Ctrl or Alt follows either side
            // Left codes are even and right ones odd, so clearing the lowest bit finds the left
            // one. Right Ctrl 0xA3 gives left 0xA2 and generic 0x10 + 3 / 2 = 0x11. Releasing one
            // side keeps the generic key held while the other side is down.
            int left = vk & ~1, generic = 0x10 + (vk - 0xA0) / 2;
            bool either = (s.async[left] & kHeld) || (s.async[left + 1] & kHeld);
            s.async[generic] =
                static_cast<uint16_t>((either ? kHeld : 0) | (s.async[generic] & kLatch) | (down ? kLatch : 0));
        }
    }

    static void Key(int code, bool down) {
        // Code 0 stands for a key without a code and is dropped here, so callers need not check
        // the result of KeyCode_FromScancode.
        if (code <= 0 || code > 255) return;
        if (down && s.keyDown[code]) return;  // a repeat
        // After a focus loss has released the held keys, the real release may still arrive later;
        // it is ignored here and not buffered twice.
        if (!down && !s.keyDown[code]) return;
        s.keyDown[code] = down;
        SetAsync(VirtualKey_FromKeyCode(code), down);
        for (InputDevice* d : s.devices) {
            if (!d || d->kind_ != InputDeviceKind::Keyboard || !d->acquired_) continue;
            d->keys_[code] = down ? 0x80 : 0;
            Push(d, static_cast<uint32_t>(code), down ? 0x80 : 0);
        }
    }

    static void Button(int n, bool down) {
        // Turns away the -1 that OnSdlEvent passes for buttons other than left, right and middle.
        if (n < 0 || n > 2) return;
        if (static_cast<bool>(s.buttonDown[n]) == down) return;
        s.buttonDown[n] = down;
        static const int kButtonVk[3] = {0x01, 0x02, 0x04};
        SetAsync(kButtonVk[n], down);
        for (InputDevice* d : s.devices) {
            if (!d || d->kind_ != InputDeviceKind::Mouse || !d->acquired_) continue;
            d->mouse_.buttons[n] = down ? 0x80 : 0;
            Push(d, kMouseOffsetButton0 + static_cast<uint32_t>(n), down ? 0x80 : 0);
        }
    }

    static void Axis(uint32_t offset, int value) {
        if (value == 0) return;
        for (InputDevice* d : s.devices) {
            if (!d || d->kind_ != InputDeviceKind::Mouse || !d->acquired_) continue;
            // The immediate state adds movements up until GetDeviceState reads them, while the
            // buffer gets each movement as an event of its own.
            int32_t* sum = offset == kMouseOffsetX   ? &d->mouse_.x
                           : offset == kMouseOffsetY ? &d->mouse_.y
                                                     : &d->mouse_.wheel;
            *sum += value;
            // The signed movement is stored in an unsigned field: -5 becomes 0xFFFFFFFB, and the
            // reader casts it back.
            Push(d, offset, static_cast<uint32_t>(value));
        }
    }

    // An unknown size (0) leaves its axis unclamped; this also keeps std::clamp from getting an
    // upper bound below its lower one.
    static void Clamp(int* x, int* y, int w, int h) {
        if (w > 0) *x = std::clamp(*x, 0, w - 1);
        if (h > 0) *y = std::clamp(*y, 0, h - 1);
    }

    // A pixel of an axis `from` pixels long on an axis `to` pixels long (unchanged when either
    // is unknown), rounded down, or up to the first pixel that maps back onto it.
    static int Scale(int v, int from, int to, bool up = false) {
        if (from <= 0 || to <= 0 || from == to) return v;
        // With a 640 pixel picture on an 800 pixel window, picture pixel 1 rounded down gives
        // window pixel 1, which maps back to 0. Rounded up it is (800 + 639) / 640 = 2, and 2 *
        // 640 / 800 = 1 again. The 64-bit product avoids overflow.
        return static_cast<int>((static_cast<int64_t>(v) * to + (up ? from - 1 : 0)) / from);
    }

    // The window (the desktop in full screen) shows the picture stretched over it: the hand
    // moves the system pointer over the window, the game reads the picture's pixel under it.
    static void HandTo(int x, int y) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        WindowSize(&ww, &wh);
        Window_PictureSize(&pw, &ph);
        // Clamped before it is stored, so pushing on against an edge builds up no hidden distance:
        // the first move back shows at once.
        Clamp(&x, &y, ww, wh);
        s.handX = x;
        s.handY = y;
        s.pointerX = Scale(x, ww, pw);
        s.pointerY = Scale(y, wh, ph);
        // Needed when the window's size is unknown: Scale then returns the value unchanged, and it
        // could lie outside the picture.
        Clamp(&s.pointerX, &s.pointerY, pw, ph);
        // The position is packed with x in the low 16 bits and y in the next 16. The message is
        // posted even when clamping left the pointer where it was.
        PostMessage(Window_Current(), MSG_MOUSEMOVE, 0,
                    static_cast<intptr_t>((s.pointerX & 0xFFFF) | ((s.pointerY & 0xFFFF) << 16)));
    }

    // Puts the game's pointer on a picture pixel and the hand on the first window pixel that
    // shows it.
    static void PointTo(int x, int y) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        WindowSize(&ww, &wh);
        Window_PictureSize(&pw, &ph);
        Clamp(&x, &y, pw, ph);
        s.pointerX = x;
        s.pointerY = y;
        s.handX = Scale(x, pw, ww, true);
        s.handY = Scale(y, ph, wh, true);
        // Rounding up can pass the end when the window is smaller than the picture: pixel 639 of
        // 640 on 320 window pixels gives (204480 + 639) / 640 = 320, which is brought back to 319.
        Clamp(&s.handX, &s.handY, ww, wh);
    }

    static void SetFocus(bool focused) {
        if (focused == s.focused) return;
        if (!focused) {
            // Everything held is released first, so the devices buffer the releases before
            // they are lost and no key stays down.
            for (int code = 1; code < 256; ++code)
                if (s.keyDown[code]) Key(code, false);
            for (int n = 0; n < 3; ++n) Button(n, false);
            for (InputDevice* d : s.devices) {
                if (!d || !d->acquired_ || !(d->coop_ & kCoopForeground)) continue;
                // Done after the releases above, because Key and Button skip devices that are not
                // acquired. Background devices stay acquired and get the same releases.
                d->acquired_ = false;
                d->lostPending_ = true;
            }
        }
        s.focused = focused;
        // Must follow the change of s.focused, which UpdateHold reads to decide whether to hold
        // the mouse.
        UpdateHold();
    }

    static void OnSdlEvent(const SDL_Event* e) {
        switch (e->type) {
            case SDL_KEYDOWN:
                // Repeats are filtered here as well as in Key: a focus loss clears keyDown, so a
                // repeat of a key still physically held would otherwise pass as a new press.
                if (!e->key.repeat) Key(KeyCode_FromScancode(e->key.keysym.scancode), true);
                break;
            case SDL_KEYUP:
                Key(KeyCode_FromScancode(e->key.keysym.scancode), false);
                break;
            case SDL_MOUSEMOTION:
                Motion(e->motion.x, e->motion.y, e->motion.xrel, e->motion.yrel);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int n = e->button.button == SDL_BUTTON_LEFT     ? 0
                        : e->button.button == SDL_BUTTON_RIGHT  ? 1
                        : e->button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
                Button(n, e->type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // SDL marks a reversed scroll direction as flipped; negating undoes it. One notch
                // gives 120, or -120 when flipped.
                int notches = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
                Axis(kMouseOffsetWheel, notches * 120);
                break;
            }
            case SDL_TEXTINPUT:
                for (const char* p = e->text.text; *p; ++p)
                    PostMessage(Window_Current(), MSG_CHAR, static_cast<unsigned char>(*p), 0);
                break;
            case SDL_WINDOWEVENT:
                if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
                if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
                break;
            default:
                break;
        }
    }

    static InputDevice* NewDevice(InputDeviceKind kind) {
        InputDevice* d = new InputDevice();
        d->kind_ = kind;
        return d;
    }
    static DirectInput* NewObject() { return new DirectInput(); }

    // Reports a loss once and plain non-acquisition after that. Both read functions share the
    // flag, so whichever is called first consumes the report.
    static InputResult NotAcquired(InputDevice* d) {
        if (d->lostPending_) {
            d->lostPending_ = false;
            return kInputLost;
        }
        return kInputNotAcquired;
    }
};

InputLayer::State InputLayer::s;
const MouseDriver InputLayer::kSdlDriver = {
    [](void* window, bool on) {
        // SDL's call returns 0 on success. It takes no window, so the pointer serves only to
        // refuse the mode when there is none, which sends UpdateHold to warp mode.
        return window && SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
    },
    [](void* window, int x, int y) {
        if (window) SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), x, y);
    },
    [](bool on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); },
};
const MouseDriver* InputLayer::driver = &InputLayer::kSdlDriver;

// ---- Devices ----

InputResult InputDevice::SetDataFormat(int format) {
    if (acquired_) return kInputInvalidParam;
    // Format 0 fits neither kind, so a non-zero format_ proves that a valid format was set;
    // Acquire relies on this.
    if ((kind_ == InputDeviceKind::Keyboard && format != kDataFormatKeyboard) ||
        (kind_ == InputDeviceKind::Mouse && format != kDataFormatMouse))
        return kInputInvalidParam;
    format_ = format;
    return kInputOk;
}

InputResult InputDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
    bool exclusive = flags & kCoopExclusive, nonExclusive = flags & kCoopNonExclusive;
    bool foreground = flags & kCoopForeground, background = flags & kCoopBackground;
    // Exactly one flag of each pair must be given: exclusive with foreground (0x05) passes,
    // exclusive alone (0x01) fails because foreground and background are both false. Of the stored
    // flags, only the foreground bit is read later.
    if (exclusive == nonExclusive || foreground == background) return kInputInvalidParam;
    coop_ = flags;
    return kInputOk;
}

InputResult InputDevice::SetBufferSize(uint32_t events) {
    if (acquired_ || events > kMaxInputBuffer) return kInputInvalidParam;
    bufferSize_ = events;
    // Resizing discards whatever was still buffered.
    head_ = count_ = 0;
    return kInputOk;
}

InputResult InputDevice::Acquire() {
    if (!format_) return kInputInvalidParam;
    if (acquired_) return kInputOk;
    if ((coop_ & kCoopForeground) && !InputLayer::s.focused) return kInputOtherAppHasPrio;
    acquired_ = true;
    // Acquiring again before any read drops the pending loss report. The buffer is left alone, so
    // events from before the loss can still be read.
    lostPending_ = false;
    // Keys already held show in the immediate state at once, but no press events are buffered for
    // them.
    for (int code = 0; code < 256; ++code) keys_[code] = InputLayer::s.keyDown[code] ? 0x80 : 0;
    mouse_ = MouseState{};
    for (int n = 0; n < 3; ++n) mouse_.buttons[n] = InputLayer::s.buttonDown[n] ? 0x80 : 0;
    return kInputOk;
}

// Giving the device up on purpose empties the buffer and forgets a pending loss, unlike a focus
// loss, which keeps the events and sets lostPending_.
InputResult InputDevice::Unacquire() {
    acquired_ = false;
    lostPending_ = false;
    head_ = count_ = 0;
    overflow_ = false;
    return kInputOk;
}

InputResult InputDevice::GetDeviceData(InputEvent* out, uint32_t* count) {
    if (!count) return kInputInvalidParam;
    // A lost device still hands out what it buffered before the loss, after reporting it.
    if (!acquired_ && (lostPending_ || count_ == 0)) {
        *count = 0;
        return InputLayer::NotAcquired(this);
    }
    // Must be taken before *count is overwritten, since that is the caller's capacity on entry and
    // the number taken on return.
    uint32_t n = std::min(*count, count_);
    for (uint32_t i = 0; i < n; ++i) {
        if (out) out[i] = events_[head_];
        head_ = (head_ + 1) % kMaxInputBuffer;
    }
    count_ -= n;
    *count = n;
    // The overflow is reported together with the events that were kept and is then cleared, even
    // by a read that took nothing.
    InputResult r = overflow_ ? kInputBufferOverflow : kInputOk;
    overflow_ = false;
    return r;
}

InputResult InputDevice::GetDeviceState(void* out, uint32_t size) {
    if (!out) return kInputInvalidParam;
    if (!acquired_) return InputLayer::NotAcquired(this);
    if (kind_ == InputDeviceKind::Keyboard) {
        if (size != sizeof keys_) return kInputInvalidParam;
        std::memcpy(out, keys_, sizeof keys_);
        return kInputOk;
    }
    if (size != sizeof(MouseState)) return kInputInvalidParam;
    std::memcpy(out, &mouse_, sizeof mouse_);
    // Only the movement starts over; the buttons stay as they are, since they are states and not
    // sums. Buffered events are not touched.
    mouse_.x = mouse_.y = mouse_.wheel = 0;
    return kInputOk;
}

void InputDevice::Release() {
    Unacquire();
    // The slot must be emptied before the delete, or Key, Button and Axis would go on writing to
    // the freed device. The loop variable is a reference so that the slot itself is cleared.
    for (InputDevice*& d : InputLayer::s.devices)
        if (d == this) d = nullptr;
    delete this;
}

InputResult DirectInput::CreateDevice(InputDeviceKind kind, InputDevice** out) {
    if (!out) return kInputInvalidParam;
    *out = nullptr;
    // Slots freed by Release are used again; with all kMaxDevices taken, creation fails and *out
    // stays null.
    for (InputDevice*& slot : InputLayer::s.devices) {
        if (slot) continue;
        slot = InputLayer::NewDevice(kind);
        *out = slot;
        return kInputOk;
    }
    return kInputOutOfMemory;
}

void DirectInput::Release() {
    // Compared first, so releasing an older object does not clear the entry of a newer one.
    // Devices are not freed here; they live until their own Release.
    if (InputLayer::s.object == this) InputLayer::s.object = nullptr;
    delete this;
}

InputResult DirectInput_Create(uint32_t version, DirectInput** out) {
    if (!out) return kInputInvalidParam;
    *out = nullptr;
    // Only the exact version passes: 0x0700 is reported as old, 0x0900 as not initialised.
    if (version < kInputVersion) return kInputOldVersion;
    if (version > kInputVersion) return kInputNotInitialized;
    InputLayer::Install();
    *out = InputLayer::NewObject();
    InputLayer::s.object = *out;
    return kInputOk;
}

int16_t GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    uint16_t v = InputLayer::s.async[virtualKey];
    // Clears the latch of this code alone: asking for the generic Shift 0x10 leaves the latch of
    // left Shift 0xA0 set. The value returned is the one from before the clearing, so 0x8001 comes
    // back as -32767.
    InputLayer::s.async[virtualKey] = static_cast<uint16_t>(v & ~InputLayer::kLatch);
    return static_cast<int16_t>(v);
}

// ---- Feeding ----

void Input_Feed(const ReplayEvent& e) {
    switch (e.kind) {
        case ReplayKind::Key: {
            InputLayer::Key(e.a, e.b != 0);
            // Posted even when Key ignored the event as a repeat. The key code goes into bits 16
            // to 23 of the last argument: right Ctrl, 157 or 0x9D, gives 0x9D0000.
            PostMessage(Window_Current(), e.b ? MSG_KEYDOWN : MSG_KEYUP,
                        static_cast<uintptr_t>(MessageKey_FromKeyCode(e.a)), static_cast<intptr_t>((e.a & 0xFF) << 16));
            break;
        }
        case ReplayKind::Button:
            InputLayer::Button(e.a, e.b != 0);
            break;
        case ReplayKind::Move:
            InputLayer::Axis(kMouseOffsetX, e.a);
            InputLayer::Axis(kMouseOffsetY, e.b);
            // Goes to HandTo directly and not through Motion, which in warp mode would take the
            // coordinates as a distance from the window's centre.
            InputLayer::HandTo(InputLayer::s.handX + e.a, InputLayer::s.handY + e.b);
            break;
        case ReplayKind::MoveTo:
            // The movement is the distance from the current hand position, so both Axis calls must
            // come before HandTo changes it: from x = 100 to 130 the device gets 30.
            InputLayer::Axis(kMouseOffsetX, e.a - InputLayer::s.handX);
            InputLayer::Axis(kMouseOffsetY, e.b - InputLayer::s.handY);
            InputLayer::HandTo(e.a, e.b);
            break;
        case ReplayKind::Wheel:
            InputLayer::Axis(kMouseOffsetWheel, e.a);
            break;  // already in wheel units
        case ReplayKind::Text:
            // The cast keeps bytes from 0x80 up positive: 0xE9 is sent as 233, not as a
            // sign-extended negative number.
            for (char c : e.text) PostMessage(Window_Current(), MSG_CHAR, static_cast<unsigned char>(c), 0);
            break;
        case ReplayKind::Snap:
        case ReplayKind::Draw:
        case ReplayKind::Dump:
        case ReplayKind::Wait:
        case ReplayKind::Clock:
        case ReplayKind::Quit:
            break;
    }
}

// ---- Holding the mouse ----

void Mouse_Hold(bool on) {
    // Installing here makes sure the window-closing hook is in place before the mouse is held,
    // even if no input object was ever created.
    InputLayer::Install();
    InputLayer::s.holdWanted = on;
    InputLayer::UpdateHold();
}

MouseHold Mouse_HoldState() { return InputLayer::s.hold; }

void Mouse_SetGamePointerDrawn(bool drawn) {
    InputLayer::s.gamePointerDrawn = drawn;
    InputLayer::ApplySystemPointer();
}

// Before the driver has been told anything the value is -1, which counts as shown.
bool Mouse_SystemPointerShown() { return InputLayer::s.systemShown != 0; }

void Mouse_Pointer(int* x, int* y) {
    *x = InputLayer::s.pointerX;
    *y = InputLayer::s.pointerY;
}

void Mouse_MovePointer(int x, int y) {
    // Also moves the hand, so while the mouse is held the new place is where later motion
    // continues from and where LetGo puts the system pointer.
    InputLayer::PointTo(x, y);
    if (InputLayer::s.hold == MouseHold::Free && InputLayer::s.focused && InputLayer::Window())
        InputLayer::driver->warp(InputLayer::Window(), InputLayer::s.handX, InputLayer::s.handY);
}

void Mouse_SetDriverForTest(const MouseDriver* driver) { InputLayer::driver = driver ? driver : &InputLayer::kSdlDriver; }

void Input_SetFocusForTest(bool focused) { InputLayer::SetFocus(focused); }

void Input_ResetForTest() {
    InputLayer::State& s = InputLayer::s;
    std::memset(s.keyDown, 0, sizeof s.keyDown);
    std::memset(s.buttonDown, 0, sizeof s.buttonDown);
    std::memset(s.async, 0, sizeof s.async);
    s.focused = true;
    s.handX = s.handY = s.pointerX = s.pointerY = 0;
    s.holdWanted = false;
    // Comes last, so that the pointer's visibility is settled from the cleared state; with false,
    // the system pointer is not warped.
    InputLayer::LetGo(false);
}

}  // namespace plat
