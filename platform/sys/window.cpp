// The window, the message queue and the system event translation over SDL2.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/sys/sys.h"
#include "platform/sys/sys_local.h"

namespace plat {
namespace {

// The slot is in use while sdl is set. Calls that take a handle compare it with the one here, and
// closing resets the whole slot, so an old handle no longer matches.
struct WindowSlot {
    SDL_Window* sdl = nullptr;
    WindowHandle handle = 0;
    WindowProc proc = nullptr;
    bool confined = false;  // the pointer is held inside the window
    int pictureW = 0, pictureH = 0;  // the picture shown in it, 0 x 0: the window's own size
};

bool s_started = false;
bool s_offscreen = false;
std::string s_lastError;
WindowSlot s_window;  // the game opens one window
// First in, first out. No lock guards it, so posting and peeking belong on one thread.
std::deque<Message> s_queue;
uint32_t s_passes = 0;

// Windows-style virtual-key code of an SDL key, for the typed-text path of key messages.
uintptr_t VirtualKeyOf(SDL_Keycode key) {
    // SDL names letter keys by their lower-case code, virtual keys by the upper-case one: 'a' (97)
    // becomes 65.
    if (key >= 'a' && key <= 'z') return static_cast<uintptr_t>(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return static_cast<uintptr_t>(key);
    // SDL numbers F1 to F12 in a row, so F3 gives 0x72.
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + static_cast<uintptr_t>(key - SDLK_F1);
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: break;
    }
    // SDL places keypad 0 after keypad 9, so it needs a test of its own; keypad 5 gives 0x65.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + static_cast<uintptr_t>(key - SDLK_KP_1);
    if (key == SDLK_KP_0) return 0x60;
    // A key without a code still produces its key message, with 0 in wParam.
    return 0;
}

// Posts at most one message per SDL event, addressed to the current window, and then hands the
// event to the input layer whether or not a message came of it. Without a window the handle is 0
// and the message ends in DefWindowProc.
void TranslateEvent(const SDL_Event& e) {
    WindowHandle w = s_window.handle;
    switch (e.type) {
    case SDL_QUIT:
        // SDL can send a quit as well as a window close when the last window is closed, so a
        // window procedure must cope with MSG_CLOSE arriving twice.
        PostMessage(w, MSG_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostMessage(w, MSG_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PostMessage(w, MSG_ACTIVATE, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: PostMessage(w, MSG_ACTIVATE, 0, 0); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        // Auto-repeat is dropped: a held key gives one MSG_KEYDOWN until it is released.
        if (!e.key.repeat) PostMessage(w, MSG_KEYDOWN, VirtualKeyOf(e.key.keysym.sym), 0);
        break;
    case SDL_KEYUP:
        PostMessage(w, MSG_KEYUP, VirtualKeyOf(e.key.keysym.sym), 0);
        break;
    // Pointer moves reach the window as MSG_MOUSEMOVE through the input layer, which keeps the
    // game's pointer position while it holds the mouse.
    default:
        break;
    }
    Input_OnSdlEvent(&e);
}

}  // namespace

bool Sys_Init() {
    // A repeated call succeeds without touching SDL; Window_Create relies on this function to
    // start the system on demand.
    if (s_started) return true;
    std::string video = Setting("VORNAK_VIDEO", "window");
    s_offscreen = (video == "offscreen");
    // SDL picks its video driver inside SDL_Init, so this hint has to come first.
    if (s_offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // The final 0 keeps a value already present in the environment.
    setenv("SDL_VIDEO_X11_WMCLASS", "Vornak", 0);  // the window class on X11
    // Otherwise SDL would catch SIGINT and SIGTERM and turn them into SDL_QUIT events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        s_lastError = SDL_GetError();
        return false;
    }
    s_started = true;
    return true;
}

void Sys_Shutdown() {
    if (!s_started) return;
    if (s_window.sdl) {
        // The input layer is told while the SDL window still exists. Unlike Window_Destroy, this
        // path sends no MSG_DESTROY to the window procedure.
        Input_OnWindowClosing();
        SDL_DestroyWindow(s_window.sdl);
    }
    s_window = {};
    SDL_Quit();
    s_started = false;
}

const char* Sys_LastError() { return s_lastError.c_str(); }
bool Sys_IsOffscreen() { return s_offscreen; }

// Takes the first size that works: the VORNAK_DESKTOP setting, the desktop mode of display 0, then
// 1280 x 1024. A setting of "800x600" is accepted, while "800" yields one number and is passed
// over.
void GetDesktopSize(int* width, int* height) {
    int w = 0, h = 0;
    std::string forced = Setting("VORNAK_DESKTOP");
    if (!forced.empty() && std::sscanf(forced.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
        *width = w;
        *height = h;
        return;
    }
    SDL_DisplayMode mode;
    // An offscreen run skips the display query, so its default size does not depend on the
    // machine.
    if (s_started && !s_offscreen && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        w = mode.w;
        h = mode.h;
    } else {
        w = 1280;
        h = 1024;
    }
    *width = w;
    *height = h;
}

WindowHandle Window_Create(const char* title, int width, int height, WindowProc proc) {
    if (!s_started && !Sys_Init()) return 0;
    // A second window is refused until the first has been destroyed.
    if (s_window.sdl) return 0;
    SDL_Window* win = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win) {
        s_lastError = SDL_GetError();
        return 0;
    }
    s_window.sdl = win;
    s_window.handle = SDL_GetWindowID(win);
    // Handle 0 means no window throughout this layer, so a live window must not carry it.
    if (s_window.handle == 0) s_window.handle = 1;
    s_window.proc = proc;
    // Called directly, not through the queue, and after the slot is filled, so the procedure can
    // already use the handle while it handles MSG_CREATE.
    if (proc) proc(s_window.handle, MSG_CREATE, 0, 0);
    return s_window.handle;
}

void Window_Destroy(WindowHandle window) {
    if (!s_window.sdl || window != s_window.handle) return;
    WindowProc proc = s_window.proc;
    // The procedure hears of the end while the window still exists, then the input layer, and then
    // SDL destroys it. Messages still queued for the handle stay there and later fall through to
    // DefWindowProc.
    if (proc) proc(window, MSG_DESTROY, 0, 0);
    Input_OnWindowClosing();
    SDL_DestroyWindow(s_window.sdl);
    s_window = {};
}

void Window_Show(WindowHandle window, bool restore) {
    if (!s_window.sdl || window != s_window.handle) return;
    SDL_ShowWindow(s_window.sdl);
    if (restore) SDL_RestoreWindow(s_window.sdl);
}

void* Window_Native(WindowHandle window) {
    return (s_window.sdl && window == s_window.handle) ? s_window.sdl : nullptr;
}

WindowHandle Window_Current() { return s_window.handle; }

bool Window_ConfinePointer(WindowHandle window, bool on) {
    if (!s_window.sdl || window != s_window.handle) {
        // A wrong or stale handle also clears the flag, so Window_PointerConfined then reports
        // false.
        s_window.confined = false;
        return false;
    }
    SDL_SetWindowGrab(s_window.sdl, on ? SDL_TRUE : SDL_FALSE);
    s_window.confined = on;
    return true;
}

bool Window_PointerConfined() { return s_window.sdl && s_window.confined; }

void Window_SetPictureSize(WindowHandle window, int width, int height) {
    if (!s_window.sdl || window != s_window.handle) return;
    // Both sides must be positive: 640 x 0 is stored as 0 x 0. Window_PictureSize can therefore
    // test the width alone.
    const bool given = width > 0 && height > 0;
    s_window.pictureW = given ? width : 0;
    s_window.pictureH = given ? height : 0;
}

void Window_PictureSize(int* width, int* height) {
    *width = *height = 0;
    if (!s_window.sdl) return;
    if (s_window.pictureW > 0) {
        *width = s_window.pictureW;
        *height = s_window.pictureH;
        return;
    }
    SDL_GetWindowSize(s_window.sdl, width, height);
}

// Fills the queue for one pass: SDL events first, then the replay events of this pass, then due
// timers. Replay and timers run even when SDL has not been started.
void Pump_BeginPass() {
    if (s_started) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) TranslateEvent(e);
    }
    Replay_Deliver(s_passes);
    PumpTimer_PostDue();
    // Raised last, so the first pass delivers replay events as pass 0 and Pump_PassCount gives the
    // current number during delivery.
    ++s_passes;
}

uint32_t Pump_PassCount() { return s_passes; }

bool PeekMessage(Message* out) {
    if (s_queue.empty()) return false;
    *out = s_queue.front();
    s_queue.pop_front();
    return true;
}

void PostMessage(WindowHandle window, uint32_t type, uintptr_t wParam, intptr_t lParam) {
    s_queue.push_back(Message{window, type, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
    // Addressed to no window, with the exit code in wParam. DispatchMessage does nothing with it,
    // so the message loop must recognise MSG_QUIT itself.
    s_queue.push_back(Message{0, MSG_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

intptr_t DispatchMessage(const Message& message) {
    // Pump timers post with window 0; a timer message that names the window goes to its procedure
    // instead.
    if (message.type == MSG_TIMER && message.window == 0) {
        PumpTimer_Dispatch(message);
        return 0;
    }
    if (s_window.proc && message.window == s_window.handle && message.window != 0)
        return s_window.proc(message.window, message.type, message.wParam, message.lParam);
    return DefWindowProc(message.window, message.type, message.wParam, message.lParam);
}

intptr_t DefWindowProc(WindowHandle window, uint32_t type, uintptr_t wParam, intptr_t lParam) {
    // A close that the window procedure passes on, or that finds no window, ends the message loop
    // with exit code 0.
    if (type == MSG_CLOSE) PostQuitMessage(0);
    return 0;
}

}  // namespace plat
