// Process entry, command line, the window procedure, system start-up and shut-down, and
// the fatal-error routine.
#include "shell/entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/net_state.h"
#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/cursor.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "render/screen_effects.h"
#include "render/typed_text.h"
#include "shell/audio.h"
#include "shell/bindings.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/game_loop.h"
#include "shell/game_math.h"
#include "shell/input_devices.h"
#include "shell/movies.h"
#include "shell/sfx_cache.h"
#include "shell/status_message.h"

plat::WindowHandle gHWnd = 0;
int32_t gQuitGame = 0;
int32_t gCloseRequested = 0;
int32_t gExitStatus = 0;
int32_t gTextEntryMode = 0;
uint8_t gFullScreen = 3;
char gLanguage = 'E';
int32_t gSoundSwitches = 0;
int32_t gAmbientSoundsOff = 0;
int32_t gWindowedMode = 0;
int32_t gWindowedWidth = 1280;
int32_t gWindowedHeight = 1024;
int32_t gWorldTimeStart = 1000;
int32_t gAudioError = 0;
int32_t gFatalErrorThrows = 0;

int gArgCount = 0;
char* gArgs[kMaxCommandLineArgs] = {};

namespace {

constexpr int kStatusFailure = 1;           // exit status of a failed start or a fatal error
constexpr uint32_t kWindowWaitMs = 15000;   // how long InitInstance waits for the creation message
constexpr uint32_t kPrivateWakeMouse = 0x414;
constexpr int kLanguageLineChars = 31;

char s_commandLine[kCommandLineBytes];

struct Switch {
    const char* text;
    size_t comparedLength;  // 0: the whole word
};

void InjectMouseWake() {
    // A cosmetic nudge of the cursor after creation and device changes; the pointer is
    // drawn by the game, so nothing needs to move here.
}

}  // namespace

// The line is logged before anything else, so the cause is on record even if showing the box
// fails. The throw comes ahead of the display and exit steps, so a caller that catches
// FatalErrorThrown finds the display and the game state untouched by this routine. A null message
// is treated as empty.
[[noreturn]] void FatalError(const char* message) {
    char line[256];
    std::snprintf(line, sizeof line, "KORVEX ERROR: %s", message ? message : "");
    DebugLog("%s", line);
    if (gFatalErrorThrows) {
        FatalErrorThrown thrown;
        std::snprintf(thrown.message, sizeof thrown.message, "%s", message ? message : "");
        throw thrown;
    }
    if (gScreenDisplayUp) {
        gOverlayPersist = 1;
        ShowStatusMessageColor(message ? message : "", 0, 37);
        Screen_MarkAllDirty();
        WaitForEnterKey();
        // The box logged its text after the fatal line: the log ends with the fatal line.
        DebugLog("%s", line);
    }
    gGameState = GS_EXIT;
    gQuitGame = 1;
    // _Exit runs no exit handlers or destructors and need not flush streams, so the open files are
    // flushed by hand first.
    std::fflush(nullptr);
    std::_Exit(kStatusFailure);
}

// Works in place on the private copy: the space after a word becomes its terminator and gArgs
// collects the word starts, so "-gdi  -qs" gives "-GDI" and "-QS". Defaults come next, then the
// language file, then the switches, which must follow the defaults or be overwritten by them.
void ParseCommandLine(const char* commandLine) {
    // Bounded copy: a longer command line is cut at 511 characters.
    std::snprintf(s_commandLine, sizeof s_commandLine, "%s", commandLine ? commandLine : "");
    gArgCount = 0;
    char* p = s_commandLine;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        if (gArgCount == kMaxCommandLineArgs) FatalError("ZORN4: Too Many Command Line Args!");
        gArgs[gArgCount++] = p;
        for (; *p && *p != ' '; ++p)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        // At the end of the string p stays on the terminator, which ends the outer loop; stepping
        // over it would read beyond the text.
        if (*p) *p++ = 0;
    }

    gFullScreen = 3;
    gPixelFormat = 0x565;
    gCardPixelFormat = 0x565;
    gNetState.running = 0;
    gNetState.isHost = 0;
    gNetState.controlSlot = 0;
    gSoundSwitches = 0;
    gAntialias = 0;
    gOverlayRepeatCount = 2;
    gWorldTimeStart = 1000;

    if (FILE* f = plat::OpenFile("language.txt", "r")) {
        char line[kLanguageLineChars + 1] = {};
        if (std::fgets(line, sizeof line, f)) {
            line[std::strcspn(line, "\r\n")] = 0;
            DebugLog("PARSE LANGAUGE.TXT FOUND: %s", line);
            // strchr also finds the terminating zero, so an empty line has to be ruled out first.
            // Only the first character counts and case matters: "French" selects F, while "french"
            // leaves the language as it was.
            if (line[0] && std::strchr("EFGIRS", line[0])) gLanguage = line[0];
        }
        std::fclose(f);
    }
    DebugLog("GAME LANGUAGE TOKEN: %c", gLanguage);

    // Order matters, as the first match wins: "Q" matches any word that begins with Q and must
    // stand behind QA, QS and QM. The positions are the case numbers of the switch below, so a
    // moved or inserted entry needs its case changed too.
    static const Switch kSwitches[] = {
        {"GDI", 3}, {"QA", 2}, {"QS", 2}, {"QM", 2}, {"Q", 1}, {"555", 3}, {"TOONOFF", 0},
    };
    for (int i = 0; i < gArgCount; ++i) {
        const char* word = gArgs[i];
        if (word[0] != '-') continue;
        const char* text = word + 1;
        int matched = -1;
        for (int s = 0; s < static_cast<int>(std::size(kSwitches)) && matched < 0; ++s) {
            const Switch& sw = kSwitches[s];
            bool hit = sw.comparedLength ? std::strncmp(text, sw.text, sw.comparedLength) == 0
                                         : std::strcmp(text, sw.text) == 0;
            if (hit) matched = s;
        }
        switch (matched) {
        case 0:
            gFullScreen = 0;
            gWindowedMode = 1;
            gWindowedWidth = 1280;
            gWindowedHeight = 1024;
            break;
        case 1: gSoundSwitches |= 4; gAmbientSoundsOff = 1; break;
        case 2: gSoundSwitches |= 2; break;
        case 3: gSoundSwitches |= 1; break;
        case 4: gSoundSwitches |= 1 | 2 | 4; gAmbientSoundsOff = 1; break;
        case 5: gPixelFormat = 0x555; gCardPixelFormat = 0x555; break;
        case 6: gToonEffectSwitch = 0; break;
        default: break;
        }
    }
}

intptr_t WndProc(plat::WindowHandle window, uint32_t type, uintptr_t wParam, intptr_t lParam) {
    bink_FocusHook(type, wParam);
    switch (type) {
    case plat::MSG_CREATE:
        // InitInstance polls gHWnd after creating the window, so this store is what ends its wait.
        gHWnd = window;
        DebugLog("WndProc(): Got gHWnd");
        if (gFullScreen) {
            Cursor_Hide();
            plat::PostMessage(window, kPrivateWakeMouse, 0, 0);
        }
        return 0;
    case plat::MSG_DESTROY:
        plat::PostQuitMessage(0);
        DebugLog("WndProc(): WINDOW DESTROY");
        return 0;
    case plat::MSG_ACTIVATE:
        // The low word carries the activation state and is zero when the window loses activation;
        // the high word, the minimized flag, is masked off.
        if (wParam & 0xFFFF) {
            plat::Window_Show(window, true);
            Cursor_Clip(true);
        } else {
            Cursor_Clip(false);
        }
        return 0;
    case plat::MSG_ACTIVATEAPP:
        return 0;
    case plat::MSG_SETCURSOR:
        Cursor_Hide();
        // A nonzero result stops further processing, so the default handler does not put its own
        // cursor back.
        return 1;
    case plat::MSG_KEYDOWN:
        if (gTextEntryMode) Input_QueueTypedChar(static_cast<int>(wParam));
        return 0;
    case plat::MSG_CHAR:
        if (gTextEntryMode) Input_QueueCharMessage(static_cast<int>(wParam));
        return 0;
    case plat::MSG_KEYUP:
        return 0;
    case plat::MSG_MOUSEMOVE:
        // x is in the low 16 bits and y in the next 16: 0x00640032 gives x = 50, y = 100.
        Cursor_SetPosition(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF), false);
        return 0;
    case plat::MSG_DEVICECHANGE:
    case kPrivateWakeMouse:
        if (gFullScreen) InjectMouseWake();
        return 0;
    default:
        return plat::DefWindowProc(window, type, wParam, lParam);
    }
}

int InitInstance(int showMode) {
    gHWnd = 0;
    plat::Sys_Init();  // the desktop size needs the display system; a failure shows below
    int w = 0, h = 0;
    plat::GetDesktopSize(&w, &h);
    gDesktopWidth = w;
    gDesktopHeight = h;
    DebugLog("NATIVE DESKTOP RESOLUTION: %dx%d", w, h);

    if (!CC_CheckForD3D()) {
        DebugLog("NO 3D HARDWARE DETECTED - CheckForD3D(): ***FAIL***");
        return 0;
    }
    if (!ConfigGamma_Load()) {
        DebugLog("CONFIGGAMMA_LOAD() FAILURE");
        return 0;
    }
    DebugLog("ConfigGamma_Load(): Done");
    DebugLog("Direct3D is %s", gD3DActive ? "ON" : "OFF");

    DebugLog("CreateWindow( Vornak, %dx%d )", gScreenWidth, gScreenHeight);
    plat::WindowHandle window = plat::Window_Create("Vornak", gScreenWidth, gScreenHeight, WndProc);
    if (!window) return 0;
    plat::Window_Show(window, showMode != 0);
    DebugLog("CreateWindow(): Done");
    DebugLog("Waiting For: gHWnd");
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps. On
    // timeout, start-up carries on with gHWnd still 0.
    uint32_t start = plat::GetMilliseconds();
    while (!gHWnd && plat::GetMilliseconds() - start < kWindowWaitMs) plat::SleepMs(1);
    DebugLog("Have gHWnd = %d", static_cast<int>(gHWnd));

    if (InitSystem()) {
        DebugLog("InitSystem(): Done");
        return 1;
    }
    DebugLog("InitSystem(): ***FAIL***");
    return 0;
}

// Runs in a fixed order and returns false at the first required step that fails. ParseCommandLine
// must have set gLanguage and gFullScreen before this, and the window must exist, because
// Audio_Open is given gHWnd.
bool InitSystem() {
    DebugLog("InitSystem(): Begin");
    DebugLog("CoInitialize: Done");
    Z4ClearAlloc();
    DebugLog("Z4ClearAlloc: Done");
    TrigTables();
    DebugLog("TrigTables: Done");
    SetGameMouseParams();
    DebugLog("SetGameMouseParams: Done");
    Input_SetLanguageKeys(gLanguage);
    if (!DI_Init()) {
        DebugLog("DI_Init() FAILED");
        return false;
    }
    DebugLog("DI_Init(): Done");
    if (!DI_InitKeyboard()) {
        DebugLog("DI_InitKeyboard() FAILED");
        return false;
    }
    DebugLog("DI_InitKeyboard(): Done");
    if (gFullScreen) {
        if (!DI_InitMouse()) {
            DebugLog("DI_InitMouse() FAILED");
            return false;
        }
        DebugLog("DI_InitMouse: DONE");
    }
    InitBindings();
    DebugLog("InitBindings() DONE");
    ConLex_Process("exec default.kbd");
    DebugLog("ConLex_Process() DONE");
    DebugLog("CALL SCREENOPEN( %dx%d, %d )", gScreenWidth, gScreenHeight, gFullScreen);
    if (!Screen_Open(gFullScreen, gScreenWidth, gScreenHeight)) {
        DebugLog("Screen_Open(): ***FAIL***");
        return false;
    }
    DebugLog("Screen_Open(): Done");
    SetupMouseTimer();
    DebugLog("SetupMouseTimer(): Done");
    gAudioError = 0;
    int audio = Audio_Open(gHWnd);
    // An audio failure does not stop start-up; the negative code is kept in gAudioError and the
    // run goes on. A result of 0 or more leaves it at 0.
    if (audio < 0) gAudioError = audio;
    SFXCache_Init();
    if (gD3DActive) {
        Card_Initialize();
        DebugLog("Card_Initialize(): Done");
    }
    bink_SystemOpen(1);
    return true;
}

// Takes things down roughly in the reverse order of InitSystem: the sound cache goes before the
// audio it was set up after, and the screen before DirectInput.
void DoneSystem() {
    DebugLog("DoneSystem(): Begin");
    SFXCache_Shutdown();
    DebugLog("SFXCache(): Done");
    bink_SystemClose();
    DebugLog("bink_SystemClose(): Done");
    Audio_Close();
    DebugLog("Audio(): Done");
    Screen_Close();
    DebugLog("Screen_Close(): Done");
    DI_Kill();
    DebugLog("DirectInput Kill(): Done");
    RestoreMouse();
    DebugLog("RestoreMouse(): Done");
    DebugLog("CoUninitialize(): Done");
}

int WinMain(const char* commandLine, int showMode) {
    plat::NamedMutex_Create("Vornak_AppMutex");
    DebugLog_Clear();
    DebugLog("WinMain(): Begin");
    FrameClock_ResetTimeScale();
    gNetState.running = 0;
    gNetState.isHost = 0;
    gNetState.controlSlot = 0;
    gNetState.location = 0;
    gSoundSwitches = 0;
    gWindowedMode = 0;
    gWorldTimeStart = 1000;
    gWindowedWidth = 1280;
    gWindowedHeight = 1024;
    // Parsing follows the resets above, since -GDI sets gWindowedMode and the window size, and it
    // precedes InitInstance, whose start-up steps depend on gFullScreen and gLanguage.
    ParseCommandLine(commandLine);
    if (!InitInstance(showMode)) return kStatusFailure;
    DebugLog("InitInstance: OK");
    gExitStatus = 0;
    gTextEntryMode = 0;
    gQuitGame = gCloseRequested;  // a close request during start-up still ends the run
    DebugLog("Call: PlayTheGame()");
    PlayTheGame();
    DoneSystem();
    DebugLog("DoneSystem(): Done");
    plat::Window_Destroy(gHWnd);
    DebugLog("End of VORNAK (Status = %d)", gExitStatus);
    return gExitStatus;
}

namespace {
// Requested time not yet slept, in microseconds, including the part below 1 ms left by the last
// sleep.
int64_t s_paceAccumUs = 0;
// Measured length of the last sleep less the time then due; negative if it was shorter.
int64_t s_paceOvershootUs = 0;
uint64_t s_paceFrequency = 0;
}  // namespace

void FramePacing_Reset() {
    s_paceAccumUs = 0;
    s_paceOvershootUs = 0;
}

// The last overshoot is subtracted before a new sleep is decided. For example, a request of 3000
// sleeps 3 ms; if 3400 was measured, the overshoot is 400. A request of 1200 then leaves 800 due
// and returns, and another 1200 makes 2400 - 400 = 2000, so it sleeps 2 ms.
void FramePacing_Sleep(int32_t microseconds) {
    if (!s_paceFrequency) s_paceFrequency = plat::GetPerformanceFrequency();
    s_paceAccumUs += microseconds;
    if (s_paceAccumUs - s_paceOvershootUs <= 1000) return;
    s_paceAccumUs -= s_paceOvershootUs;
    uint64_t before = plat::GetPerformanceCounter();
    // The test above leaves more than 1000 here, so the unsigned cast never sees a negative value
    // and the sleep is at least 1 ms.
    plat::SleepMs(static_cast<uint32_t>(s_paceAccumUs / 1000));
    uint64_t after = plat::GetPerformanceCounter();
    int64_t measuredUs = static_cast<int64_t>((after - before) * 1000000ull / s_paceFrequency);
    s_paceOvershootUs = measuredUs - s_paceAccumUs;
    s_paceAccumUs %= 1000;
}
