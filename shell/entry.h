// The process frame: entry, command line, window, system start-up and shut-down, and the
// fatal-error routine.
#pragma once

#include <cstdint>

#include "platform/sys/sys.h"

extern plat::WindowHandle gHWnd;  // 0 until the window procedure has seen the creation message
extern int32_t gQuitGame;
extern int32_t gCloseRequested;   // the quit message has arrived (survives the start-up resets)
extern int32_t gExitStatus;
extern int32_t gTextEntryMode;
extern uint8_t gFullScreen;        // 3 = full screen (default), 0 = windowed ("GDI")
extern char gLanguage;             // 'E', 'F', 'G', 'I', 'R' or 'S'
extern int32_t gSoundSwitches;     // 1 = no music, 2 = no 3D listener update, 4 = ambient off
extern int32_t gAmbientSoundsOff;
extern int32_t gWindowedMode;      // set by "GDI"
extern int32_t gWindowedWidth;
extern int32_t gWindowedHeight;
extern int32_t gWorldTimeStart;    // 1000: day 0, 10:00
extern int32_t gAudioError;        // 0, or the negative result of opening audio

constexpr int kMaxCommandLineArgs = 31;     // words accepted on the command line
constexpr int kCommandLineBytes = 512;      // private copy of the command line
extern int gArgCount;
extern char* gArgs[kMaxCommandLineArgs];

// Runs the whole process and returns its exit status.
int WinMain(const char* commandLine, int showMode);

// Splits and upper-cases the command line, reads "language.txt" and applies the switches.
void ParseCommandLine(const char* commandLine);

// 1 on success, 0 on any failure (already logged).
int InitInstance(int showMode);
bool InitSystem();
void DoneSystem();

intptr_t WndProc(plat::WindowHandle window, uint32_t type, uintptr_t wParam, intptr_t lParam);

// Logs "KORVEX ERROR: <message>", shows the message and waits for Enter when the display
// is up, and ends the process with a nonzero status. Never returns. While
// gFatalErrorThrows is set it logs the line and throws FatalErrorThrown instead.
[[noreturn]] void FatalError(const char* message);

// The fuzz targets run a loader on thousands of damaged inputs in one process: with this
// set, FatalError throws (the target catches it and resets the loader) and the waits for
// Enter under the status message and the fatal box return at once.
extern int32_t gFatalErrorThrows;
struct FatalErrorThrown {
    char message[256];
};

// Sleeps in whole milliseconds once the requested microseconds add up past 1 ms, paying
// back oversleeps on later calls.
void FramePacing_Sleep(int32_t microseconds);
// Test hook: forgets the accumulator and overshoot of FramePacing_Sleep.
void FramePacing_Reset();
