// Console commands and key bindings: one executor runs console lines ("+forward",
// "bind K_F2 quest_log", "exec default"), the binding list maps keys and mouse buttons to
// command texts, and the dispatcher runs them once per input step.
#pragma once

#include <cstdint>

// ---- Console ----
constexpr int kCmdNameBytes = 32;
constexpr int kConsoleArgSlots = 16;  // slot 0 the command name, 1..15 its arguments
constexpr int kConsoleArgBytes = 64;
constexpr int kConsoleArgMaxChars = 48;  // a longer token refuses its whole line
constexpr int kConsoleLineBytes = 1024;  // a longer line is cut at 1023 characters
constexpr int kScriptPieceChars = 254;   // script lines are read in pieces of this size
constexpr int kExecMaxDepth = 8;         // scripts that exec scripts nest at most this deep
constexpr int kExecMaxScripts = 256;     // scripts one exec may run in all, nested ones included

struct ConsoleCommand {
    char name[kCmdNameBytes];
    void (*press)();
    void (*release)();  // null for commands that act on the press only
};

extern int32_t gConArgc;  // 1 = the command name alone
extern char gConArgv[kConsoleArgSlots][kConsoleArgBytes];

// Runs one console line: the press handler, or with `release` nonzero the release handler.
// Unknown commands are ignored.
void ConLex_Process(const char* line, int release = 0);
// The first row whose name equals `name` exactly, or null.
const ConsoleCommand* Cmd_Find(const char* name);
// Takes the line's first word into slot 0; when it names a command copies the command's
// name into out (kCmdNameBytes) and returns 1.
int Cmd_NameOf(const char* line, char* out);
// Runs the ".kbd" script of `name` (any extension is replaced); a missing file does nothing.
void Console_ExecScript(const char* name);

// ---- Key names ----
constexpr int kKeyNameBytes = 16;
constexpr int kKeyNameRows = 140;
constexpr int kKeyMouse1 = 240;  // left, right and middle mouse buttons in bindings
constexpr int kKeyMouse2 = 241;
constexpr int kKeyMouse3 = 242;
struct KeyName {
    char name[kKeyNameBytes];
    uint8_t code;
};
extern const KeyName gKeyNames[kKeyNameRows];

// The code of the first row named exactly `name`, 0 when none.
int KeyName_ToCode(const char* name);
// The name of the first row with the code into out (kKeyNameBytes); 0 when none.
int KeyCode_ToName(int code, char* out);
// As KeyCode_ToName, else the key's unshifted typed character, else "".
void KeyCode_ToText(int code, char* out);

// ---- Bindings ----
constexpr int kBindingPoolSize = 128;
constexpr int kBindingTextBytes = 129;
constexpr int kBindingTextMaxChars = 127;  // longer texts are refused
constexpr int kBindingMaxCommands = 8;     // ';' commands in one binding

struct KeyBinding {
    KeyBinding* next;
    uint8_t key;
    uint8_t down;     // 1 while held and its press has run
    uint8_t release;  // the text begins with '+'
    char text[kBindingTextBytes];
};
extern KeyBinding gBindingPool[kBindingPoolSize];
extern KeyBinding* gBindingList;  // most recently made first

void InitBindings();
void Bindings_Clear();
// Binds or rebinds (in place) a key. An empty text, a text over 127 characters or over 8
// ';' commands, and a full pool leave the bindings unchanged.
void Binding_Set(int key, const char* text, int release);
void Binding_Remove(int key);
// Copies the key's command text into out (kBindingTextBytes); 0 when unbound.
int Binding_GetCommand(int key, char* out);

// Page hotkeys shown on the HUD's page buttons: equipment page, magic display, statistics
// page, quest log, automap, game menu. 0 = none.
constexpr int kPageHotkeys = 6;
extern int32_t gPageHotkeys[kPageHotkeys];

// Slot-key capture: while on, the digit row (and '-', '=') is captured as a character.
extern int32_t gSlotKeyCapture;
extern int32_t gSlotKeyChar;

// The input context of the running dispatch: 0 in play, 2 in menus and modal screens.
extern int32_t gInputContext;
constexpr int kInputPlay = 0;
constexpr int kInputMenu = 2;

// Runs the command texts of the keys that went down and the releases of those that came up.
void Bindings_Update(int context);

// Writes "default.kbd" (a debug line when it cannot be written) and sets the page hotkeys.
void WriteDefaultKbd();

// Waits for a press and release of Enter, keeping the window serviced.
void WaitForEnterKey();
