// The scripted areas of the spokes that take hold of a creature (least form until the scene
// work builds them: no area takes a creature).
#pragma once

// Nonzero when an area took the creature this frame.
int SceneArea_CheckCreature(int row);
