// The footstep and other animation sound cues of each creature model, filled when a model
// kind is defined (table storage and playback are the model manager's).
#pragma once

// Clears the index's 12 entries and fills them by model kind; indexes outside 0..171 are
// skipped (the model has no cues).
void SetupModelSoundCues(int index, int kind);
// Sets cue 0..7 of an entry; cue 8 or more is fatal.
void SetModelSoundCue(int index, int entry, int cue, int sound, int effect, int frame);
// The entry with cue 0 = sound A at frame A and cue 1 = sound B at frame B.
void SetModelSoundCuePair(int index, int entry, int cycle, int soundA, int frameA, int soundB, int frameB);
