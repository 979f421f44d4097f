// The keyboard and mouse devices, read in buffered mode, and the system's accessibility
// shortcuts and mouse acceleration, which are kept out of the way while the game runs.
#pragma once

#include <cstdint>

constexpr int kKeyCount = 256;        // key state bytes, indexed by key code
constexpr int kMouseButtonCount = 3;  // left, right, middle
constexpr int kInputBufferEvents = 256;

// Bit 7: held. Bit 0: went down since this bit was last read.
extern uint8_t gKeyState[kKeyCount];
extern uint8_t gMouseButtons[kMouseButtonCount];
// Relative movement read this frame: x, y and wheel (120 a notch).
extern int32_t gMouseDelta[3];

// Saves the system mouse parameters and sets the game's (thresholds 0, acceleration 1).
void SetGameMouseParams();
void RestoreMouse();
// Sets the typed characters of the numeric-pad minus key for the language letter.
void Input_SetLanguageKeys(char language);

// Start-up; each returns 1 or 0 (on failure everything made so far is released).
int DI_Init();
int DI_InitKeyboard();
int DI_InitMouse();
// Restores the accessibility keys and releases the devices and the input object.
void DI_Kill();

void DI_SaveAccessibilityKeys();
void DI_DisableStickyKeys();
void DI_RestoreAccessibilityKeys();

// Per frame: drain the buffered events into the key and button bytes. 0 when there is no
// device or it cannot be acquired again after a loss (the states keep their values).
int DI_ReadKeyboard();
int DI_ReadMouse();
// Drains the keyboard and clears every key byte.
void DI_FlushKeyboard();
// The key's state byte as it was; clears its bit 0. 0 for a code outside 0..255.
int DI_KeyPressed(int code);
// Button 0, 1 or 2: full screen, its byte (bit 0 cleared by the read); windowed, the
// system's asynchronous state (negative while held). 0 for any other n.
int DI_MouseButton(int n);
