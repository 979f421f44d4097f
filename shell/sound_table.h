// The sound table and the speech queue.
#pragma once

// Stops every playing sound.
void Sound_StopAll();
