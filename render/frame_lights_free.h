// Returns the frame's temporary lights at the end of the world drawing.
#pragma once

void FreeTempLights();
