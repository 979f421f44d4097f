// Movies: the table of open movies, the one-frame-per-call player that stretches each
// picture onto the back buffer, and the blocking call that plays a movie by number.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/movie/movie.h"

constexpr int kMaxMovieSlots = 10;       // movies open at once
constexpr int kMovieNameBytes = 136;     // file name kept per slot
constexpr int kMovieCount = 7;           // movies playable by number
constexpr int kMovieDefaultNumber = 4;   // what a number outside the table plays

struct MovieSlot {
    plat::Movie* handle;            // null = free
    char name[kMovieNameBytes];     // as given to the open
    plat::GfxSurface* surface;      // target of the frame copies
    plat::Format surfaceType;       // its pixel format
    int32_t paused;
};

extern MovieSlot gMovieSlots[kMaxMovieSlots];
extern const char* const gMovieNames[kMovieCount];
extern int32_t gMovieInterrupted;  // set when the user stopped a movie with Escape
// The player's two video objects: the back buffer held during a call and the off-screen
// surface the movie is decoded into (made on the first frame, released at the end).
extern plat::GfxSurface* gMovieBackBuffer;
extern plat::GfxSurface* gMovieSurface;

// Clears the slots; with `useSound`, movies play their sound through the audio layer
// (selected once per run).
void bink_SystemOpen(int useSound);
// Closes every open movie.
void bink_SystemClose();
// The first free slot, cleared; null when all are in use.
MovieSlot* bink_AllocSlot();
MovieSlot* bink_FindSlot(plat::Movie* handle);
// 1 when the handle's slot was cleared.
int bink_FreeSlot(plat::Movie* handle);
// The open movie of this file name (compared without regard to case), or null.
plat::Movie* bink_FindByName(const char* name);
// Opens a movie into a free slot and reports its size; null when no slot is free or the
// file cannot be opened.
plat::Movie* bink_Open(const char* name, int32_t* width, int32_t* height);
void bink_Close(plat::Movie* handle);
// 0 while the next frame is not yet due; else decodes it into `surface` at (x, y) and
// returns 1 with progress = current frame / frame count (1 when the count is 0).
int bink_DoFrame(uint32_t window, plat::Movie* handle, plat::GfxSurface* surface, int x, int y, float* progress);
void bink_CopyToSurface(MovieSlot* slot, uint32_t window, int x, int y);
void bink_TogglePause(plat::Movie* handle);
// Sees every window message first: focus loss pauses open movies, focus gain resumes them.
void bink_FocusHook(uint32_t type, uintptr_t wParam);
// Releases the player's two video objects; returns the reference counts left on them.
int32_t bink_ReleaseVideoObjects();

// Shows at most one frame of the movie at `path`; 1 while it should go on, 0 when it has
// ended (Escape, its last frame, a window close) or failed.
int qo_BinkPlayVideo(const char* path);
// The fitted, centred rectangle of a movie on the screen.
void Movie_FitRect(int movieW, int movieH, int screenW, int screenH, int* x, int* y, int* w, int* h);
// Fills the surface with zeros.
void Movie_ClearSurface(plat::GfxSurface* surface);
// The path of movie `number` (0 .. kMovieCount - 1) for the current language.
void Movie_BuildPath(int number, char* out, int outBytes);

// Plays movie `number` to its end; with `always` 0 it honours and then writes the marker
// "INTROOFF.DAT".
void VX5150_HandleIntro(int always, int number);
struct VX5150 {
    static void HandleIntro(int always, int number) { VX5150_HandleIntro(always, number); }
};
