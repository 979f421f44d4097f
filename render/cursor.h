// The mouse cursor.
#pragma once

void SetupMouseTimer();
void Cursor_Hide();
void Cursor_Clip(bool on);
void Cursor_SetPosition(int x, int y, bool hardwareMove);
