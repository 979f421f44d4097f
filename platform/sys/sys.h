// The system layer: the process window and its messages, clocks, sleeping, the named
// mutex, the desktop size and the layer's test settings. Backed by SDL2 and POSIX.
//
// The window speaks a small message set of its own, shaped after what the game's window
// procedure expects: messages are queued, pumped by the game thread and dispatched to
// the window procedure given at creation. Creation and destruction reach the procedure
// synchronously, before Window_Create / Window_Destroy return.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using WindowHandle = uint32_t;  // 0 = no window

// Message numbers. Private messages start at MSG_PRIVATE (0x400 upward).
enum : uint32_t {
    MSG_NONE = 0,
    MSG_CREATE = 0x0001,
    MSG_DESTROY = 0x0002,
    MSG_ACTIVATE = 0x0006,
    MSG_CLOSE = 0x0010,
    MSG_QUIT = 0x0012,
    MSG_ACTIVATEAPP = 0x001C,
    MSG_SETCURSOR = 0x0020,
    MSG_KEYDOWN = 0x0100,
    MSG_KEYUP = 0x0101,
    MSG_TIMER = 0x0113,
    MSG_MOUSEMOVE = 0x0200,
    MSG_DEVICECHANGE = 0x0219,
    MSG_PRIVATE = 0x0400,
};

struct Message {
    WindowHandle window = 0;
    uint32_t type = MSG_NONE;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t type, uintptr_t wParam, intptr_t lParam);

// Starts the layer (SDL video and events) as the layer's settings say. False when no
// display can be had; the error text is in Sys_LastError.
bool Sys_Init();
void Sys_Shutdown();
const char* Sys_LastError();
bool Sys_IsOffscreen();
// In sanitizer builds, keeps every shared library loaded so far mapped until the process
// ends (a later dlclose leaves it in place). The display drivers are otherwise unloaded
// before the leak check at exit runs, which then neither sees what they still hold in their
// own data nor can name them in its reports. Does nothing in other builds.
void Sys_KeepLibrariesLoaded();

// Desktop size; the offscreen driver reports none, so the layer answers 1280 x 1024 there
// (VORNAK_DESKTOP=WxH changes it).
void GetDesktopSize(int* width, int* height);

// Creates a borderless window of class and title `title`. The procedure receives
// MSG_CREATE before this returns. Returns 0 on failure.
WindowHandle Window_Create(const char* title, int width, int height, WindowProc proc);
// Destroys the window; the procedure receives MSG_DESTROY before this returns.
void Window_Destroy(WindowHandle window);
void Window_Show(WindowHandle window, bool restore);
// The SDL window behind a handle, for the graphics and input layers (null when none).
void* Window_Native(WindowHandle window);
WindowHandle Window_Current();
// Holds the pointer inside the window (on) or lets it go; false when `window` is not the open
// window. Window_PointerConfined tells whether it is held.
bool Window_ConfinePointer(WindowHandle window, bool on);
bool Window_PointerConfined();
// The size of the picture the window shows, stretched over the whole window when the two
// differ (a full-screen mode other than the desktop's). The graphics layer gives its back
// buffer's size and 0 x 0 when its device goes; the input layer reports the pointer in the
// picture's pixels. Without a size given it is the window's own (0 x 0 without a window).
void Window_SetPictureSize(WindowHandle window, int width, int height);
void Window_PictureSize(int* width, int* height);

// Polls the system's events, delivers the replay events due at this pass and posts the
// ticks of the pump timers that are due (pump_timer.h), then counts one pass. Called once at the start of each pump of the game's message loop.
void Pump_BeginPass();
uint32_t Pump_PassCount();

// Takes the next queued message; false when the queue is empty.
bool PeekMessage(Message* out);
void PostMessage(WindowHandle window, uint32_t type, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);
// Hands a message to the window's procedure; a timer message of no window (a pump timer's
// tick) goes to that timer's procedure instead.
intptr_t DispatchMessage(const Message& message);
// What the system does with a message the procedure does not handle. A close request
// keeps the window and posts the quit message with code 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t type, uintptr_t wParam, intptr_t lParam);

// The 32-bit millisecond clock (wraps; subtract as unsigned).
uint32_t GetMilliseconds();
// The clock the game's frame timing reads: the real millisecond clock, or, with
// VORNAK_FIXED_FRAME_MS set, exactly that many milliseconds per pump pass.
uint32_t GetFrameClockMs();
// Test hook: while set, GetFrameClockMs answers *clock (null restores the real clock).
void FrameClock_SetSourceForTest(const uint32_t* clock);
uint64_t GetPerformanceCounter();
uint64_t GetPerformanceFrequency();
void SleepMs(uint32_t milliseconds);

// The periodic timer's capabilities: periods from 1 ms to 1,000,000 ms (see timer.h).
void TimerCaps(uint32_t* minPeriod, uint32_t* maxPeriod);

// Creates (or opens) a named, process-wide advisory mutex. Returns 0 on failure.
intptr_t NamedMutex_Create(const char* name);
// This process's id.
uint32_t ProcessId();

// The layer's test settings.
// VORNAK_RAND_SEED as a number; false when unset.
bool Setting_RandSeed(uint32_t* seed);
// With VORNAK_STARTUP_MARK naming a file, the first call writes to it the monotonic clock
// (CLOCK_MONOTONIC, nanoseconds) and the pump's pass count, "<ns> <pass>\n"; later calls and
// runs without the setting do nothing. The game calls it when its first menu frame has been
// shown, so a start-up benchmark can read the time from outside.
void StartupMark_Write();
// An environment setting, or `fallback` when unset.
std::string Setting(const char* name, const char* fallback = "");

// ---- Input replay (VORNAK_INPUT_REPLAY) ----
enum class ReplayKind { Key, Button, Move, MoveTo, Wheel, Text, Snap, Draw, Dump, Wait, Clock, Quit };
struct ReplayEvent {
    uint32_t frame = 0;
    ReplayKind kind = ReplayKind::Quit;
    int a = 0;         // key code, button, dx, x, wheel units, drawing on (1) / off (0), awaited value, clock ms
    int b = 0;         // down (1) / up (0), dy, y, most passes waited
    std::string text;  // typed characters, the snapshot file, the world-table file (dump), the condition
};
// Parses the bytes of a replay file; on a bad line returns false with the line number and
// reason (`out` then holds the events before that line). A wait is checked against the
// conditions registered so far.
bool Replay_Parse(std::string_view text, std::vector<ReplayEvent>* out, std::string* error);
// Reads the VORNAK_INPUT_REPLAY file, if the setting names one, for the message pump to
// deliver. False with the reason when the file cannot be read or parsed: the program then
// has no input to run on and ends.
bool Replay_Load(std::string* error);
// Receives replay events other than quit (the input and graphics layers install it).
using ReplaySink = std::function<void(const ReplayEvent&)>;
void Replay_AddSink(ReplaySink sink);
// True while replay events remain to be delivered.
bool Replay_Active();
// "wait <condition> <value> <passes>": the replay goes no further until the named condition
// (a game state the program registers) gives `value`, or `passes` passes have gone by. The
// passes waited are not counted: the next event's frame counts on from the wait's.
// A program registers its conditions before it reads the replay: a wait that could never be
// met (a name no one registered, a value outside the condition's values, an argument it
// does not take or outside its arguments) is a bad line of the replay (Replay_Parse).
struct ReplayRange {  // from `lowest` to `highest`, both included
    int lowest = INT32_MIN;
    int highest = INT32_MAX;
};
void Replay_AddCondition(const std::string& name, ReplayRange values, std::function<int()> value);
// A condition about one thing: "wait <name>:<argument> <value> <passes>" gives it the
// argument, a whole number within `arguments`.
void Replay_AddCondition(const std::string& name, ReplayRange values, ReplayRange arguments,
                         std::function<int(int)> value);
// The game waits on other processes (a network game's loads, spoke changes and transfers)
// from Replay_WaitOnPeers(true) to the matching Replay_WaitOnPeers(false); such waits nest.
// While any runs, passes of the pump deliver nothing and are not counted: the replay's frames
// go on from where they stood, whatever the other processes take. Without a replay nothing
// changes.
void Replay_WaitOnPeers(bool waiting);
// Holds the replay for the scope of one wait on other processes.
class ReplayPeerWait {
public:
    ReplayPeerWait() { Replay_WaitOnPeers(true); }
    ~ReplayPeerWait() { Replay_WaitOnPeers(false); }
    ReplayPeerWait(const ReplayPeerWait&) = delete;
    ReplayPeerWait& operator=(const ReplayPeerWait&) = delete;
};
// "clock <ms>": the replay stops counting passes (the game plays on) until `ms` milliseconds
// of the wall clock have passed since its first counted pass, then goes on with its next
// events; a replay that runs longer than that passes it at once. Long replays (the soak
// runs) pace themselves on it, since a pass takes as long as the machine makes it.
// The wall clock it reads, for tests (null: the system's).
void Replay_SetWallClockForTest(const uint32_t* clock);

}  // namespace plat
