// Keyboard and mouse devices and the system accessibility keys.
#pragma once

void SetGameMouseParams();
void RestoreMouse();
// Adjusts the typed-character table for the language letter.
void Input_SetLanguageKeys(char language);
bool DI_Init();
bool DI_InitKeyboard();
bool DI_InitMouse();
void DI_Kill();

// The key's state byte (bit 7 down, bit 0 pressed since the last read); the pressed bit is
// consumed by the read.
int DI_KeyPressed(int code);
