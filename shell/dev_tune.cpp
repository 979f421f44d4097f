/*
 * Turns six held-key words into steps of the map zoom, the camera zoom and the view distance.
 * DevTune_Update walks the table on each call; an entry's latch lets a held key act once until its
 * word returns to 0, except for the two camera entries, which repeat.
 */
#include "shell/dev_tune.h"

#include "screens/hud_pages.h"
#include "screens/screen_services.h"
#include "shell/camera.h"
#include "shell/player_input.h"
#include "shell/spoke.h"

int32_t gDevTuneLatch[kDevTuneKeys];

namespace {
void ViewDistanceIn() {
    if (gViewDistanceCells > kViewCellsMin) gViewDistanceCells -= kViewCellsStep;
    // Catches a last step that overshoots the minimum.
    if (gViewDistanceCells < kViewCellsMin) gViewDistanceCells = kViewCellsMin;
}

void ViewDistanceOut() {
    if (gViewDistanceCells < kViewCellsMax) gViewDistanceCells += kViewCellsStep;
    if (gViewDistanceCells > kViewCellsMax) gViewDistanceCells = kViewCellsMax;
}

// Must be set again while the key is held, because the step word is cleared every input step.
void CameraNearer() { gCameraZoomStep = 1; }
void CameraFarther() { gCameraZoomStep = -1; }

struct TuneKey {
    const int32_t* key;
    void (*step)();
    bool repeats;  // the latch clears again at once: a step every input step while held
};

// An entry's position is also its index in gDevTuneLatch.
const TuneKey kKeys[kDevTuneKeys] = {
    {&gMapZoomInKey, GameMap_ZoomIn, false},  {&gMapZoomOutKey, GameMap_ZoomOut, false},
    {&gCamZoomInKey, CameraNearer, true},     {&gCamZoomOutKey, CameraFarther, true},
    {&gViewDistInKey, ViewDistanceIn, false}, {&gViewDistOutKey, ViewDistanceOut, false},
};
}  // namespace

void DevTune_Update() {
    for (int i = 0; i < kDevTuneKeys; ++i) {
        if (!*kKeys[i].key) {
            gDevTuneLatch[i] = 0;
        } else if (!gDevTuneLatch[i]) {
            gDevTuneLatch[i] = 1;
            kKeys[i].step();
            if (kKeys[i].repeats) gDevTuneLatch[i] = 0;
        }
    }
}
