// Props and world items that fall until they come to rest.
#pragma once

void UpdateFallingProps();
void UpdateFallingItems();
