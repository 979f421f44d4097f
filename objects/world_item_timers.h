// The timers of the items lying in the world.
#pragma once

// Counts every world-item timer down and examines the next `slots` item slots in turn.
void UpdateWorldItemList(int slots);
