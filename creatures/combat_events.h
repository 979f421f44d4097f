// The timed combat-event queue: hits, launches and effects fired when their delay runs out.
#pragma once

// Counts the delays down and fires every due event (single player or host).
void ZEMEvent_ProcessQueue();
