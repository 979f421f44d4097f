// The world texture cache: what the card set-up touches of it.
#pragma once

// Puts the three size-class cursors back at the first slot of each class.
void WorldCache_ResetCursors();
