// Renderer services the shell calls whose full forms arrive with the GUI part of the
// renderer: GUI pages.
#pragma once

void VX5150_LoadGUIPage(int page);
void VX5150_ReleaseGUI(int page);
