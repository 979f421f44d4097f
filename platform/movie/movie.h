// The movie layer: opens a movie file by its content (any container and codecs FFmpeg
// reads, Bink included), decodes its pictures one at a time at the movie's own frame
// rate, copies them into a caller's pixel buffer in a surface format of the graphics
// layer, and plays its sound track through the audio layer.
//
// Frames are numbered from 1 as the player counts them: after an open the current frame
// is 1; each NextFrame moves on by one up to the frame count. Pacing reads the game's
// frame clock: the real clock, or, with the fixed frame time, a clock that moves on with
// every message-pump pass, so a player that pumps once per call always reaches the end
// and a replayed run sees the same frames at the same passes.
//
// Everything here is called from one thread (the game thread).
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

namespace plat {

struct Movie;

// Movies opened from now on play their sound track through the audio layer's driver
// (when it is open). Without this call they play silently.
void Movie_UseSoundOutput();
// Starts loading the decoder libraries on a helper thread, so that the first movie opened
// does not wait for all of them (it waits only for what is still loading). Once per run.
void Movie_LoadLibrariesAhead();
bool Movie_SoundOutputSelected();

// Opens a movie; null when the file is missing, is no movie, or has no picture stream.
// `path` goes through the file-name resolver.
Movie* Movie_Open(const char* path);
void Movie_Close(Movie* movie);

int Movie_Width(const Movie* movie);
int Movie_Height(const Movie* movie);
// The number of frames (0 when the file does not tell).
int Movie_FrameCount(const Movie* movie);
// The current frame, 1 .. frame count.
int Movie_CurrentFrame(const Movie* movie);
// Frames per second of the movie's own timing.
double Movie_FrameRate(const Movie* movie);
bool Movie_HasSound(const Movie* movie);

// True while the current frame is not yet due (and always while paused). Also keeps the
// sound track fed.
bool Movie_Wait(Movie* movie);
// Decodes the current frame. False when the file holds no more pictures: the movie then
// counts as being on its last frame.
bool Movie_DoFrame(Movie* movie);
// Copies the decoded picture into `dest` (rows of `pitch` bytes, `destWidth` x
// `destHeight` pixels of `format`) with its top-left at (x, y); what falls outside the
// destination is cut. Formats: R5G6B5, X1R5G5B5, A1R5G5B5, R8G8B8, X8R8G8B8 (the unused
// byte 0), A8R8G8B8 (alpha 255). False for another format or before any frame decoded.
bool Movie_CopyToBuffer(Movie* movie, void* dest, int pitch, int destWidth, int destHeight, int x, int y,
                        Format format);
// Moves on to the next frame (not past the last one).
void Movie_NextFrame(Movie* movie);
// Pauses or resumes picture timing and sound.
void Movie_Pause(Movie* movie, bool pause);
bool Movie_Paused(const Movie* movie);

// Test hook: the clock pacing reads, in microseconds (null restores the real clock).
void Movie_SetClockForTest(uint64_t (*clock)());

}  // namespace plat
