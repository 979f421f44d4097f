// The input layer: key codes, buffered devices, focus loss, the asynchronous key state.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/input/input.h"
#include "platform/sys/sys.h"

namespace {

struct Devices {
    plat::DirectInput* di = nullptr;
    plat::InputDevice* keyboard = nullptr;
    plat::InputDevice* mouse = nullptr;
    Devices() {
        EXPECT_EQ(plat::DirectInput_Create(plat::kInputVersion, &di), plat::kInputOk);
        EXPECT_EQ(di->CreateDevice(plat::InputDeviceKind::Keyboard, &keyboard), plat::kInputOk);
        EXPECT_EQ(di->CreateDevice(plat::InputDeviceKind::Mouse, &mouse), plat::kInputOk);
        Setup(keyboard, plat::kDataFormatKeyboard);
        Setup(mouse, plat::kDataFormatMouse);
    }
    static void Setup(plat::InputDevice* d, int format) {
        EXPECT_EQ(d->SetDataFormat(format), plat::kInputOk);
        EXPECT_EQ(d->SetCooperativeLevel(0, plat::kCoopNonExclusive | plat::kCoopForeground), plat::kInputOk);
        EXPECT_EQ(d->SetBufferSize(256), plat::kInputOk);
        EXPECT_EQ(d->Acquire(), plat::kInputOk);
    }
};

std::vector<plat::InputEvent> Drain(plat::InputDevice* d, plat::InputResult* last = nullptr) {
    std::vector<plat::InputEvent> out;
    for (;;) {
        plat::InputEvent e;
        uint32_t count = 1;
        plat::InputResult r = d->GetDeviceData(&e, &count);
        if (last) *last = r;
        if (plat::InputFailed(r) || count == 0) return out;
        out.push_back(e);
    }
}

plat::ReplayEvent Ev(plat::ReplayKind kind, int a, int b = 0) {
    plat::ReplayEvent e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    return e;
}

void PushKey(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(InputKeyCodes, ScancodesGiveTheClassicKeyCodes) {
    struct Case {
        SDL_Scancode scancode;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_MINUS, 12},   {SDL_SCANCODE_EQUALS, 13},    {SDL_SCANCODE_BACKSPACE, 14},
        {SDL_SCANCODE_TAB, 15},     {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_W, 17},
        {SDL_SCANCODE_RETURN, 28},  {SDL_SCANCODE_LCTRL, 29},     {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_GRAVE, 41},   {SDL_SCANCODE_LSHIFT, 42},    {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_SLASH, 53},   {SDL_SCANCODE_RSHIFT, 54},    {SDL_SCANCODE_KP_MULTIPLY, 55},
        {SDL_SCANCODE_LALT, 56},    {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_CAPSLOCK, 58},
        {SDL_SCANCODE_F1, 59},      {SDL_SCANCODE_F3, 61},        {SDL_SCANCODE_F4, 0x3E},
        {SDL_SCANCODE_F10, 68},     {SDL_SCANCODE_KP_7, 71},      {SDL_SCANCODE_KP_MINUS, 74},
        {SDL_SCANCODE_KP_PLUS, 78}, {SDL_SCANCODE_KP_0, 82},      {SDL_SCANCODE_KP_PERIOD, 83},
        {SDL_SCANCODE_F11, 87},     {SDL_SCANCODE_F12, 88},       {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RCTRL, 157},  {SDL_SCANCODE_KP_COMMA, 179}, {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_RALT, 184},   {SDL_SCANCODE_HOME, 199},     {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_PAGEUP, 201}, {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_END, 207},    {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_PAGEDOWN, 209},
        {SDL_SCANCODE_INSERT, 210}, {SDL_SCANCODE_DELETE, 211},   {SDL_SCANCODE_F24, 0},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::KeyCode_FromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(plat::KeyCode_FromScancode(-1), 0);
    EXPECT_EQ(plat::KeyCode_FromScancode(SDL_NUM_SCANCODES), 0);

    EXPECT_EQ(plat::VirtualKey_FromKeyCode(28), 0x0D);
    EXPECT_EQ(plat::VirtualKey_FromKeyCode(30), 'A');
    EXPECT_EQ(plat::VirtualKey_FromKeyCode(42), 0xA0);
    EXPECT_EQ(plat::MessageKey_FromKeyCode(42), 0x10);
    EXPECT_EQ(plat::MessageKey_FromKeyCode(184), 0x12);
    EXPECT_EQ(plat::MessageKey_FromKeyCode(156), 0x0D);
}

TEST(InputDevices, SdlKeyEventsReachTheKeyboardWithoutRepeats) {
    ASSERT_TRUE(plat::Sys_Init());
    Devices d;
    PushKey(SDL_SCANCODE_F4, true);
    PushKey(SDL_SCANCODE_F4, true, true);  // a repeat
    PushKey(SDL_SCANCODE_KP_ENTER, true);
    PushKey(SDL_SCANCODE_F4, false);
    plat::Pump_BeginPass();
    auto events = Drain(d.keyboard);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].offset, 0x3Eu);
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[1].offset, 156u);
    EXPECT_EQ(events[2].offset, 0x3Eu);
    EXPECT_EQ(events[2].data, 0u);
    EXPECT_LT(events[0].sequence, events[1].sequence);

    uint8_t keys[256];
    ASSERT_EQ(d.keyboard->GetDeviceState(keys, sizeof keys), plat::kInputOk);
    EXPECT_EQ(keys[156], 0x80);
    EXPECT_EQ(keys[0x3E], 0);

    // The key messages carry the virtual key (numeric-pad Enter as Enter).
    std::vector<uint32_t> downs;
    plat::Message m;
    while (plat::PeekMessage(&m))
        if (m.type == plat::MSG_KEYDOWN) downs.push_back(static_cast<uint32_t>(m.wParam));
    EXPECT_EQ(downs, (std::vector<uint32_t>{0x73, 0x0D}));
}

TEST(InputDevices, BufferKeepsTheOldest256AndReportsTheOverflow) {
    Devices d;
    for (int i = 0; i < 150; ++i) {
        plat::Input_Feed(Ev(plat::ReplayKind::Key, 30, 1));
        plat::Input_Feed(Ev(plat::ReplayKind::Key, 30, 0));
    }
    plat::InputEvent events[300];
    uint32_t count = 300;
    EXPECT_EQ(d.keyboard->GetDeviceData(events, &count), plat::kInputBufferOverflow);
    ASSERT_EQ(count, 256u);
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[255].data, 0u);
    count = 300;
    EXPECT_EQ(d.keyboard->GetDeviceData(events, &count), plat::kInputOk);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(d.keyboard->SetBufferSize(10), plat::kInputInvalidParam);  // not while acquired
}

TEST(InputDevices, MouseAxesWheelAndButtons) {
    ASSERT_TRUE(plat::Sys_Init());
    Devices d;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    SDL_PushEvent(&wheel);
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&button);
    plat::Pump_BeginPass();
    plat::Input_Feed(Ev(plat::ReplayKind::Wheel, 120));  // replayed wheel units are taken as they are
    plat::Input_Feed(Ev(plat::ReplayKind::Move, 5, -3));
    plat::Input_Feed(Ev(plat::ReplayKind::MoveTo, 100, 50));
    plat::Input_Feed(Ev(plat::ReplayKind::Button, 0, 1));

    auto events = Drain(d.mouse);
    std::vector<std::pair<uint32_t, int32_t>> got;
    for (auto& e : events) got.push_back({e.offset, static_cast<int32_t>(e.data)});
    std::vector<std::pair<uint32_t, int32_t>> want = {
        {plat::kMouseOffsetWheel, -240}, {plat::kMouseOffsetWheel, -120}, {plat::kMouseOffsetButton0 + 1, 0x80},
        {plat::kMouseOffsetWheel, 120},  {plat::kMouseOffsetX, 5},        {plat::kMouseOffsetY, -3},
        {plat::kMouseOffsetX, 95},       {plat::kMouseOffsetY, 53},       {plat::kMouseOffsetButton0, 0x80},
    };
    EXPECT_EQ(got, want);
    plat::MouseState state;
    ASSERT_EQ(d.mouse->GetDeviceState(&state, sizeof state), plat::kInputOk);
    EXPECT_EQ(state.x, 100);
    EXPECT_EQ(state.wheel, -240);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0x80);
    EXPECT_LT(plat::GetAsyncKeyState(0x02), 0);  // right button held
}

TEST(InputDevices, FocusLossKeepsTheReleasesAndBlocksAcquisition) {
    Devices d;
    plat::Input_Feed(Ev(plat::ReplayKind::Key, 17, 1));  // W held
    plat::Input_Feed(Ev(plat::ReplayKind::Button, 1, 1));
    plat::Input_SetFocusForTest(false);

    plat::InputEvent e;
    uint32_t count = 1;
    EXPECT_EQ(d.keyboard->GetDeviceData(&e, &count), plat::kInputLost);
    EXPECT_EQ(d.keyboard->Acquire(), plat::kInputOtherAppHasPrio);
    plat::InputResult last = 0;
    auto events = Drain(d.keyboard, &last);
    ASSERT_EQ(events.size(), 2u);  // what was buffered before the loss: W down, W up
    EXPECT_EQ(events[1].offset, 17u);
    EXPECT_EQ(events[1].data, 0u);
    EXPECT_EQ(last, plat::kInputNotAcquired);
    EXPECT_TRUE(Drain(d.mouse, &last).empty());  // the first read reports the loss
    EXPECT_EQ(last, plat::kInputLost);
    EXPECT_EQ(Drain(d.mouse).size(), 2u);
    EXPECT_EQ(plat::GetAsyncKeyState(0x02) & 0x8000, 0);

    // Keys pressed while the focus is away never reach the device.
    plat::Input_Feed(Ev(plat::ReplayKind::Key, 30, 1));
    plat::Input_SetFocusForTest(true);
    EXPECT_EQ(d.keyboard->Acquire(), plat::kInputOk);
    EXPECT_TRUE(Drain(d.keyboard).empty());
    uint8_t keys[256];
    ASSERT_EQ(d.keyboard->GetDeviceState(keys, sizeof keys), plat::kInputOk);
    EXPECT_EQ(keys[30], 0x80);  // the immediate state is the true one again
    EXPECT_EQ(keys[17], 0);
}

TEST(InputAsyncKeys, HeldAndPressedSinceTheLastQuery) {
    plat::Input_Feed(Ev(plat::ReplayKind::Key, 28, 1));
    plat::Input_Feed(Ev(plat::ReplayKind::Key, 28, 0));
    EXPECT_EQ(plat::GetAsyncKeyState(0x0D), 1);  // pressed and released since the last look
    EXPECT_EQ(plat::GetAsyncKeyState(0x0D), 0);
    plat::Input_Feed(Ev(plat::ReplayKind::Key, 54, 1));  // right Shift
    EXPECT_EQ(static_cast<uint16_t>(plat::GetAsyncKeyState(0x10)), 0x8001u);
    EXPECT_EQ(static_cast<uint16_t>(plat::GetAsyncKeyState(0x10)), 0x8000u);
    EXPECT_LT(plat::GetAsyncKeyState(0xA1), 0);
    EXPECT_EQ(plat::GetAsyncKeyState(0xA0), 0);
    plat::Input_Feed(Ev(plat::ReplayKind::Key, 54, 0));
    EXPECT_EQ(plat::GetAsyncKeyState(0x10), 0);
    EXPECT_EQ(plat::GetAsyncKeyState(300), 0);
}

TEST(InputReplay, TextArrivesAsCharacterMessages) {
    plat::ReplayEvent e;
    e.kind = plat::ReplayKind::Text;
    e.text = "Hi 5";
    plat::Input_Feed(e);
    std::string typed;
    plat::Message m;
    while (plat::PeekMessage(&m))
        if (m.type == plat::MSG_CHAR) typed += static_cast<char>(m.wParam);
    EXPECT_EQ(typed, "Hi 5");
}

TEST(InputSystemSettings, KeptAsValues) {
    plat::StickyKeysSetting sticky;
    plat::System_GetStickyKeys(&sticky);
    EXPECT_EQ(sticky.flags & plat::kAccessOn, 0u);
    EXPECT_NE(sticky.flags & plat::kAccessHotkeyActive, 0u);
    int32_t mouse[3] = {0, 0, 1};
    plat::System_SetMouseParams(mouse);
    int32_t back[3] = {};
    plat::System_GetMouseParams(back);
    EXPECT_EQ(back[2], 1);
    EXPECT_EQ(plat::DirectInput_Create(0x0700, nullptr), plat::kInputInvalidParam);
    plat::DirectInput* di = nullptr;
    EXPECT_EQ(plat::DirectInput_Create(0x0700, &di), plat::kInputOldVersion);
    EXPECT_EQ(di, nullptr);
}

namespace {

// The system's pointer as the layer drives it, recorded; relative mode can be refused.
struct PointerRecord {
    bool refuseRelative = false;
    bool relative = false;
    std::vector<std::pair<int, int>> warps;
    int shown = -1;
};
PointerRecord g_pointer;
const plat::MouseDriver kRecordingDriver = {
    [](void*, bool on) {
        if (on && g_pointer.refuseRelative) return false;
        g_pointer.relative = on;
        return true;
    },
    [](void*, int x, int y) { g_pointer.warps.push_back({x, y}); },
    [](bool on) { g_pointer.shown = on ? 1 : 0; },
};

constexpr int kWindowW = 640, kWindowH = 480;

// The last pointer position the window was told of (-1, -1 when none), emptying the queue.
std::pair<int, int> LastMoveMessage() {
    std::pair<int, int> last{-1, -1};
    plat::Message m;
    while (plat::PeekMessage(&m))
        if (m.type == plat::MSG_MOUSEMOVE)
            last = {static_cast<int>(m.lParam & 0xFFFF), static_cast<int>((m.lParam >> 16) & 0xFFFF)};
    return last;
}

// One move of the physical mouse by dx, dy as the system reports it in each state: relative
// motion, a move away from the centre the layer warps to, or the free pointer's new place.
void MoveMouse(int dx, int dy, int freeX = 0, int freeY = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(plat::Window_Native(plat::Window_Current())), &w, &h);
    switch (plat::Mouse_HoldState()) {
        case plat::MouseHold::Warp:
            e.motion.x = w / 2 + dx;
            e.motion.y = h / 2 + dy;
            break;
        case plat::MouseHold::Relative:
            e.motion.x = 7;  // the system's own idea of the place means nothing here
            e.motion.y = 7;
            break;
        case plat::MouseHold::Free:
            e.motion.x = freeX;
            e.motion.y = freeY;
            break;
    }
    SDL_PushEvent(&e);
    plat::Pump_BeginPass();
}

// LeakSanitizer's interface, when the program has it.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

class InputMouseHold : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The offscreen display library keeps a record of a window it made and unloads
        // itself before the leak check, where no suppression can name it: its allocations
        // while this window lives are not counted.
        if (__lsan_disable) __lsan_disable();
        ASSERT_TRUE(plat::Sys_Init());
        window_ = plat::Window_Create("Vornak", kWindowW, kWindowH, nullptr);
        ASSERT_NE(window_, 0u);
        g_pointer = PointerRecord{};
        g_pointer.refuseRelative = GetParam();
        plat::Mouse_SetDriverForTest(&kRecordingDriver);
    }
    void TearDown() override {
        plat::Mouse_SetDriverForTest(nullptr);
        if (__lsan_enable) __lsan_enable();
    }
    plat::MouseHold HeldState() const { return GetParam() ? plat::MouseHold::Warp : plat::MouseHold::Relative; }
    plat::WindowHandle window_ = 0;
};

}  // namespace

// With relative mode, or with warps to the centre where the driver refuses it: every move
// reaches the device whole, and the game's pointer follows it, clamped to the window.
TEST_P(InputMouseHold, HeldMouseTurnsPastTheEdgeAndLetsGoOnFocusLossReleaseAndClose) {
    Devices d;
    plat::Mouse_MovePointer(600, 240);  // free: the system pointer is put there too
    ASSERT_EQ(g_pointer.warps.size(), 1u);
    EXPECT_EQ(g_pointer.warps[0], std::make_pair(600, 240));

    plat::Mouse_Hold(true);
    EXPECT_EQ(plat::Mouse_HoldState(), HeldState());
    EXPECT_EQ(g_pointer.relative, !GetParam());
    EXPECT_TRUE(plat::Window_PointerConfined());
    EXPECT_EQ(g_pointer.shown, 0);
    if (GetParam()) {
        EXPECT_EQ(g_pointer.warps.back(), std::make_pair(kWindowW / 2, kWindowH / 2));
    }
    const size_t warpsBefore = g_pointer.warps.size();
    for (int i = 0; i < 3; ++i) MoveMouse(100, -30);
    if (GetParam()) {
        EXPECT_EQ(g_pointer.warps.size(), warpsBefore + 3) << "a warp back to the centre after each move";
        MoveMouse(0, 0);  // the warp's own arrival at the centre is no move
    }
    plat::MouseState state;
    ASSERT_EQ(d.mouse->GetDeviceState(&state, sizeof state), plat::kInputOk);
    EXPECT_EQ(state.x, 300) << "the device gets every move, also past the window's edge";
    EXPECT_EQ(state.y, -90);
    int x = 0, y = 0;
    plat::Mouse_Pointer(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(kWindowW - 1, 150));
    EXPECT_EQ(LastMoveMessage(), std::make_pair(kWindowW - 1, 150));
    MoveMouse(-40, 500);
    EXPECT_EQ(LastMoveMessage(), std::make_pair(kWindowW - 41, kWindowH - 1));

    // Losing the focus lets go, without moving the system pointer; the focus back holds again.
    const size_t warpsAtLoss = g_pointer.warps.size();
    plat::Input_SetFocusForTest(false);
    EXPECT_EQ(plat::Mouse_HoldState(), plat::MouseHold::Free);
    EXPECT_FALSE(g_pointer.relative);
    EXPECT_FALSE(plat::Window_PointerConfined());
    EXPECT_EQ(g_pointer.shown, 1);
    EXPECT_EQ(g_pointer.warps.size(), warpsAtLoss);
    plat::Input_SetFocusForTest(true);
    EXPECT_EQ(plat::Mouse_HoldState(), HeldState());
    EXPECT_EQ(g_pointer.shown, 0);

    // The game letting go puts the system pointer where the game's pointer was; from then on
    // the pointer is the system's.
    plat::Mouse_Hold(false);
    EXPECT_EQ(plat::Mouse_HoldState(), plat::MouseHold::Free);
    EXPECT_FALSE(g_pointer.relative);
    EXPECT_EQ(g_pointer.warps.back(), std::make_pair(kWindowW - 41, kWindowH - 1));
    EXPECT_EQ(g_pointer.shown, 1);
    MoveMouse(5, 5, 100, 50);
    EXPECT_EQ(LastMoveMessage(), std::make_pair(100, 50));

    // Closing the window lets go.
    plat::Mouse_Hold(true);
    EXPECT_EQ(plat::Mouse_HoldState(), HeldState());
    plat::Window_Destroy(window_);
    EXPECT_EQ(plat::Mouse_HoldState(), plat::MouseHold::Free);
    EXPECT_FALSE(g_pointer.relative);
    EXPECT_EQ(g_pointer.shown, 1);
}

TEST_P(InputMouseHold, SystemPointerHiddenWhileTheGameDrawsItsOwnOrHoldsTheMouse) {
    const struct {
        bool hold, gameDraws;
        int shown;
    } kCases[] = {{false, false, 1}, {false, true, 0}, {true, false, 0}, {true, true, 0}, {false, false, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "hold " << c.hold << ", game draws " << c.gameDraws);
        plat::Mouse_Hold(c.hold);
        plat::Mouse_SetGamePointerDrawn(c.gameDraws);
        EXPECT_EQ(g_pointer.shown, c.shown);
        EXPECT_EQ(plat::Mouse_SystemPointerShown(), c.shown == 1);
    }
}

// Full screen in a mode smaller than the desktop: the window covers the desktop and shows the
// picture stretched over it. Wherever the hand puts the system pointer, free or held, the game
// reads the picture's pixel under it, and the desktop's edges are the picture's.
TEST_P(InputMouseHold, InAModeSmallerThanTheDesktopThePointerIsThePicturesPixelUnderTheHand) {
    plat::GfxDevice* device = nullptr;
    // The desktop, the full-screen window and its device go when the test ends, however it
    // ends: a check that stops it early leaves none of them to the tests after it.
    struct Restore {
        plat::WindowHandle* window;
        plat::GfxDevice** device;
        ~Restore() {
            plat::Mouse_Hold(false);
            if (*device) (*device)->Release();
            plat::Window_Destroy(*window);
            *window = 0;
            unsetenv("VORNAK_DESKTOP");
        }
    } restore{&window_, &device};
    setenv("VORNAK_DESKTOP", "1280x1024", 1);
    plat::Window_Destroy(window_);
    window_ = plat::Window_Create("Vornak", 1024, 768, nullptr);  // as the game opens it
    ASSERT_NE(window_, 0u);
    plat::GfxSystem system(plat::GfxSystem::OpenGL);
    plat::PresentParams params;
    params.backBufferWidth = 1024;
    params.backBufferHeight = 768;
    params.windowed = false;
    ASSERT_EQ(system.CreateDevice(0, window_, params, &device), plat::GFX_OK);
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(plat::Window_Native(window_)), &w, &h);
    ASSERT_EQ(std::make_pair(w, h), std::make_pair(1280, 1024)) << "the window covers the desktop";
    Devices d;
    LastMoveMessage();
    const struct {
        int x, y;            // the hand on the desktop
        int pictureX, pictureY;
    } kFree[] = {{0, 0, 0, 0}, {1279, 1023, 1023, 767}, {640, 512, 512, 384}, {1, 2, 0, 1}, {5000, -20, 1023, 0}};
    for (const auto& c : kFree) {
        SCOPED_TRACE(testing::Message() << "free at " << c.x << ", " << c.y);
        MoveMouse(0, 0, c.x, c.y);
        EXPECT_EQ(LastMoveMessage(), std::make_pair(c.pictureX, c.pictureY));
        plat::Input_Feed(Ev(plat::ReplayKind::MoveTo, c.x, c.y));
        EXPECT_EQ(LastMoveMessage(), std::make_pair(c.pictureX, c.pictureY)) << "a replayed hand";
    }

    // Held: the game's pointer goes where the hand takes it, at the hand's pace over the
    // desktop, and stops at the picture's edges.
    plat::Mouse_MovePointer(512, 384);
    EXPECT_EQ(g_pointer.warps.back(), std::make_pair(640, 512)) << "the system pointer over that pixel";
    plat::Mouse_Hold(true);
    const struct {
        int dx, dy;
        int pictureX, pictureY;
    } kHeld[] = {{5, 4, 516, 387}, {3000, 3000, 1023, 767}, {-1279, -1023, 0, 0}, {-50, -50, 0, 0}, {640, 512, 512, 384}};
    for (const auto& c : kHeld) {
        SCOPED_TRACE(testing::Message() << "held by " << c.dx << ", " << c.dy);
        MoveMouse(c.dx, c.dy);
        EXPECT_EQ(LastMoveMessage(), std::make_pair(c.pictureX, c.pictureY));
    }
    plat::Mouse_MovePointer(1023, 767);
    plat::Mouse_Hold(false);
    EXPECT_EQ(g_pointer.warps.back(), std::make_pair(1279, 1023)) << "let go over the pixel the game put it on";
    int x = 0, y = 0;
    plat::Mouse_Pointer(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1023, 767));
    device->Release();
    device = nullptr;
    plat::Window_PictureSize(&w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1280, 1024)) << "without a device the window shows its own size";
    d.mouse->Release();
    d.keyboard->Release();
    d.di->Release();
}

INSTANTIATE_TEST_SUITE_P(RelativeOrWarp, InputMouseHold, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Warp" : "Relative"; });
