// The mouse cursor.
#pragma once

void SetupMouseTimer();
void KillMouseTimer();
void Cursor_Hide();
void Cursor_Show(int on);
void Cursor_Clip(bool on);
void Cursor_SetPosition(int x, int y, bool hardwareMove);
// Once per presented frame: advances the pointer's animation.
void Cursor_Animate();
// Create and free the pointer images (default-pool surfaces, freed around a reset).
void LoadPointers();
void FreePointers();
