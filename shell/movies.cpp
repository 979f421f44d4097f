// The movie slots and the frame copy into a surface.
#include "shell/movies.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/sys/sys.h"

// Keeps a fixed table of open movies and moves each one forward a frame at a time. A slot is in
// use exactly while its handle is set; bink_Open fills it, and the other calls find it by handle
// or by name. bink_DoFrame asks whether a frame is due, then has bink_CopyToSurface decode it,
// copy it and step on. bink_SystemOpen empties the table without closing anything, so it belongs
// before the first open.
MovieSlot gMovieSlots[kMaxMovieSlots];

namespace {

void ClearSlot(MovieSlot* slot) { *slot = MovieSlot{nullptr, {}, nullptr, plat::FMT_UNKNOWN, 0}; }

}  // namespace

void bink_SystemOpen(int useSound) {
    for (MovieSlot& slot : gMovieSlots) ClearSlot(&slot);
    if (useSound && !plat::Movie_SoundOutputSelected()) plat::Movie_UseSoundOutput();
    plat::Movie_LoadLibrariesAhead();  // the intro follows: its decoder loads meanwhile
}

void bink_SystemClose() {
    for (MovieSlot& slot : gMovieSlots) {
        if (slot.handle) plat::Movie_Close(slot.handle);
        ClearSlot(&slot);
    }
}

// Does not reserve the slot: it counts as free until a handle is stored, so two calls in a row
// return the same one.
MovieSlot* bink_AllocSlot() {
    for (MovieSlot& slot : gMovieSlots) {
        if (slot.handle) continue;
        ClearSlot(&slot);
        return &slot;
    }
    return nullptr;
}

MovieSlot* bink_FindSlot(plat::Movie* handle) {
    if (!handle) return nullptr;
    for (MovieSlot& slot : gMovieSlots)
        if (slot.handle == handle) return &slot;
    return nullptr;
}

int bink_FreeSlot(plat::Movie* handle) {
    MovieSlot* slot = bink_FindSlot(handle);
    if (!slot) return 0;
    ClearSlot(slot);
    return 1;
}

plat::Movie* bink_FindByName(const char* name) {
    if (!name) return nullptr;
    for (MovieSlot& slot : gMovieSlots)
        if (slot.handle && strcasecmp(slot.name, name) == 0) return slot.handle;
    return nullptr;
}

plat::Movie* bink_Open(const char* name, int32_t* width, int32_t* height) {
    MovieSlot* slot = bink_AllocSlot();
    if (!slot) return nullptr;
    // A failed open needs no cleanup, because the slot has no handle yet.
    plat::Movie* movie = plat::Movie_Open(name);
    if (!movie) return nullptr;
    slot->handle = movie;
    // bink_FindByName compares against this copy, so names must be shorter than kMovieNameBytes to
    // be found again.
    std::snprintf(slot->name, sizeof slot->name, "%s", name);
    if (width) *width = plat::Movie_Width(movie);
    if (height) *height = plat::Movie_Height(movie);
    // No timer resolution to raise: the clocks here already count single milliseconds.
    return movie;
}

void bink_Close(plat::Movie* handle) {
    if (!handle) return;
    // The slot is cleared first, so the table never holds a handle that has been closed.
    bink_FreeSlot(handle);
    plat::Movie_Close(handle);
}

void bink_CopyToSurface(MovieSlot* slot, uint32_t, int x, int y) {
    plat::Movie* movie = slot->handle;
    // Decoding comes before the surface check, so a movie keeps its pace even when the picture
    // cannot be copied.
    plat::Movie_DoFrame(movie);
    plat::LockedRect locked;
    if (!slot->surface || plat::Gfx_Failed(slot->surface->LockRect(&locked, nullptr, 0))) {
        std::fputs("BINK: Unable to lock surface.\n", stderr);
    } else {
        plat::Movie_CopyToBuffer(movie, locked.bits, locked.pitch, slot->surface->width(), slot->surface->height(), x,
                                 y, slot->surfaceType);
        slot->surface->UnlockRect();
    }
    // The last frame is not stepped past, so the current frame stays within the count.
    if (plat::Movie_CurrentFrame(movie) < plat::Movie_FrameCount(movie)) plat::Movie_NextFrame(movie);
}

int bink_DoFrame(uint32_t window, plat::Movie* handle, plat::GfxSurface* surface, int x, int y, float* progress) {
    MovieSlot* slot = bink_FindSlot(handle);
    if (!slot) return 0;
    // Leaves `progress` untouched, so the caller must set it beforehand.
    if (plat::Movie_Wait(handle)) return 0;
    slot->surface = surface;
    slot->surfaceType = surface ? surface->format() : plat::FMT_UNKNOWN;
    bink_CopyToSurface(slot, window, x, y);
    // Read after the step to the next frame. A current frame of 50 out of 200 gives 0.25; a count
    // of 0 gives 1, which ends playback instead of dividing by zero.
    int count = plat::Movie_FrameCount(handle);
    if (progress)
        *progress = count > 0 ? static_cast<float>(plat::Movie_CurrentFrame(handle)) / static_cast<float>(count) : 1.0f;
    return 1;
}

void bink_TogglePause(plat::Movie* handle) {
    MovieSlot* slot = bink_FindSlot(handle);
    if (!slot) return;
    slot->paused = !slot->paused;
    plat::Movie_Pause(handle, slot->paused != 0);
}

void bink_FocusHook(uint32_t type, uintptr_t wParam) {
    if (type != plat::MSG_ACTIVATE) return;
    // The low word is 0 when the window is deactivated; the high word only tells whether it is
    // minimised, so it is masked off.
    bool focused = (wParam & 0xFFFF) != 0;
    for (MovieSlot& slot : gMovieSlots)
        if (slot.handle) plat::Movie_Pause(slot.handle, !focused);
}
