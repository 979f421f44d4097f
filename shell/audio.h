// The digital audio driver.
#pragma once

// Opens audio for the window; 0 or a negative error code.
int Audio_Open(unsigned window);
void Audio_Close();
