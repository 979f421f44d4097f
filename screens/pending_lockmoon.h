// Least forms of the modal frame's world step and end, which the saved-games work builds
// (the save and load screen's helper owns them); deleted at its merge.
#pragma once

// Keeps the frame going behind a modal screen: a least form that begins the frame, runs the
// idle service and empties the frame's mouse fields (the world is not drawn behind).
void ModalFrame_DrawWorld(int row, int flag);
// Ends the frame; 1 when the level loop must stop.
int ModalFrame_End();
