// The full-screen movie player: one frame per call, fitted and centred on the back
// buffer; and the blocking call that plays a movie by number.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/idle.h"
#include "shell/movies.h"
#include "shell/music.h"

// Plays full-screen movies a frame at a time. VX5150_HandleIntro turns a number into a path and
// calls qo_BinkPlayVideo until it returns 0. Between calls the open movie is found again by its
// path, and the decoded picture stays in gMovieSurface, while the back buffer is fetched and
// released within each call. Each decoded frame goes into that surface, is scaled onto the back
// buffer by StretchPoint and then presented. The device must exist first, otherwise playback ends
// at once.
const char* const gMovieNames[kMovieCount] = {
    "KX_Intro1.bik", "Korvex_narrative1.bik", "pub_logo.bik", "zr_logo.bik", "vornakcredits.bik", "endgame.bik",
    "VX5150_tutorial.bik",
};
int32_t gMovieInterrupted = 0;
plat::GfxSurface* gMovieBackBuffer = nullptr;
plat::GfxSurface* gMovieSurface = nullptr;

namespace {

constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;
constexpr int32_t kNoFrameSleepUs = 500;
constexpr const char* kIntroOffMarker = "INTROOFF.DAT";

// Movies that exist once per language: the language letter goes before the name.
bool IsLanguageMovie(int number) { return number == 1 || number == 5 || number == 6; }

void ReleaseBackBuffer() {
    if (gMovieBackBuffer) gMovieBackBuffer->Release();
    gMovieBackBuffer = nullptr;
}

// Runs twice so that, where two buffers take turns on screen, neither keeps an old picture.
void ClearAndPresentTwice() {
    for (int i = 0; i < 2; ++i) {
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        Card_RenderScene();
    }
}

// Copies `src` onto `dst` in the rectangle (x, y, w, h), nearest pixel, no filtering.
// Both surfaces have the same pixel format.
void StretchPoint(plat::GfxSurface* src, plat::GfxSurface* dst, int x, int y, int w, int h) {
    int bpp = plat::Gfx_FormatBytes(src->format());
    // Pixels are copied byte for byte, so surfaces with different pixel sizes are refused, as are
    // empty rectangles, which would also divide by zero below.
    if (w <= 0 || h <= 0 || bpp == 0 || bpp != plat::Gfx_FormatBytes(dst->format())) return;
    plat::Rect rect{x, y, x + w, y + h};
    plat::LockedRect from, to;
    if (plat::Gfx_Failed(src->LockRect(&from, nullptr, plat::LOCK_READONLY))) return;
    if (plat::Gfx_Failed(dst->LockRect(&to, &rect, 0))) {
        src->UnlockRect();
        return;
    }
    // On a 32-bit target the unused byte stays 0: that is what marks a pixel written.
    const bool maskTop = bpp == 4 && dst->format() == plat::FMT_X8R8G8B8;
    const int sw = src->width(), sh = src->height();
    for (int row = 0; row < h; ++row) {
        // Scales down from the row index, so the result stays below sh: with sh 480 and h 960, row
        // 959 reads source row 479. The 64-bit product cannot overflow.
        int sy = static_cast<int>(static_cast<int64_t>(row) * sh / h);
        const auto* in = static_cast<const uint8_t*>(from.bits) + static_cast<size_t>(sy) * static_cast<size_t>(from.pitch);
        auto* out = static_cast<uint8_t*>(to.bits) + static_cast<size_t>(row) * static_cast<size_t>(to.pitch);
        for (int col = 0; col < w; ++col) {
            int sx = static_cast<int>(static_cast<int64_t>(col) * sw / w);
            const uint8_t* p = in + static_cast<size_t>(sx) * static_cast<size_t>(bpp);
            uint8_t* q = out + static_cast<size_t>(col) * static_cast<size_t>(bpp);
            for (int b = 0; b < bpp; ++b) q[b] = p[b];
            if (maskTop) q[3] = 0;
        }
    }
    dst->UnlockRect();
    src->UnlockRect();
}

}  // namespace

// Shrinks a movie to fit and keeps its proportions, but never enlarges it: 640x480 on a 1024x768
// screen stays that size at (192, 144).
void Movie_FitRect(int movieW, int movieH, int screenW, int screenH, int* x, int* y, int* w, int* h) {
    int64_t width = movieW, height = movieH;
    if (width > screenW && width > 0) {
        height = height * screenW / width;
        width = screenW;
    }
    // Tests the height already reduced by the width step, so both limits hold. 1280x1024 on
    // 1024x768 first becomes 1024x819, then 960x768 at (32, 0).
    if (height > screenH && height > 0) {
        width = width * screenH / height;
        height = screenH;
    }
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    *x = (screenW - *w) / 2;
    *y = (screenH - *h) / 2;
}

void Movie_ClearSurface(plat::GfxSurface* surface) {
    plat::LockedRect locked;
    if (!surface || plat::Gfx_Failed(surface->LockRect(&locked, nullptr, 0))) return;
    auto* bits = static_cast<uint8_t*>(locked.bits);
    size_t rowBytes = static_cast<size_t>(surface->width()) * static_cast<size_t>(plat::Gfx_FormatBytes(surface->format()));
    // Goes row by row because the pitch may be larger than the bytes of one row of pixels.
    for (int row = 0; row < surface->height(); ++row)
        std::fill_n(bits + static_cast<size_t>(row) * static_cast<size_t>(locked.pitch), rowBytes, uint8_t{0});
    surface->UnlockRect();
}

void Movie_BuildPath(int number, char* out, int outBytes) {
    // The same number and language must give the same path, since the player finds its open movie
    // by that text. Numbers outside the table fall back to entry 4.
    if (number < 0 || number >= kMovieCount) number = kMovieDefaultNumber;
    if (IsLanguageMovie(number))
        std::snprintf(out, static_cast<size_t>(outBytes), "bink_video/%c%s", gLanguage, gMovieNames[number]);
    else
        std::snprintf(out, static_cast<size_t>(outBytes), "bink_video/%s", gMovieNames[number]);
}

// Release returns the references still held, so a result of 0 means that nothing but the device
// holds on to either object. Both pointers are nulled, so a second call returns 0.
int32_t bink_ReleaseVideoObjects() {
    int32_t remaining = 0;
    if (gMovieBackBuffer) {
        // The device keeps its own hold on its back buffer; only ours is counted.
        remaining += static_cast<int32_t>(gMovieBackBuffer->Release()) - 1;
        gMovieBackBuffer = nullptr;
    }
    if (gMovieSurface) {
        remaining += static_cast<int32_t>(gMovieSurface->Release());
        gMovieSurface = nullptr;
    }
    return remaining;
}

int qo_BinkPlayVideo(const char* path) {
    plat::GfxDevice* device = Card_Device();
    if (!device) return 0;
    PumpMessages();

    // Success hands over a reference that this call must give back, so every later return goes
    // through ReleaseBackBuffer first.
    if (plat::Gfx_Failed(device->GetRenderTarget(0, &gMovieBackBuffer))) {
        gMovieBackBuffer = nullptr;
        DebugLog("BinkPlayVideo:: GetRenderTarget FAILURE");
        return 0;
    }
    // Only the first call for a path opens the file; later calls find the movie in its slot and
    // carry on from its current frame.
    plat::Movie* movie = bink_FindByName(path);
    int32_t movieW = 0, movieH = 0;
    if (movie) {
        movieW = plat::Movie_Width(movie);
        movieH = plat::Movie_Height(movie);
    } else {
        movie = bink_Open(path, &movieW, &movieH);
        if (!movie) {
            DebugLog("BinkPlayVideo:: BINK FILE NOT FOUND: %s", path);
            ReleaseBackBuffer();
            return 0;
        }
    }
    // Made once per movie, in the movie's own size and the back buffer's format, because
    // StretchPoint does not convert pixels.
    if (!gMovieSurface) {
        if (plat::Gfx_Failed(device->CreateOffscreenPlainSurface(movieW, movieH, gMovieBackBuffer->format(),
                                                                  plat::POOL_DEFAULT, &gMovieSurface))) {
            gMovieSurface = nullptr;
            DebugLog("BinkPlayVideo:: CreateOffscreenPlainSurface FAILURE");
            ReleaseBackBuffer();
            return 0;
        }
        Movie_ClearSurface(gMovieSurface);
    }

    int x = 0, y = 0, w = 0, h = 0;
    Movie_FitRect(movieW, movieH, gScreenWidth, gScreenHeight, &x, &y, &w, &h);
    // Stays 0 when no frame is due, so a call that shows nothing still returns 1 and the caller
    // keeps going.
    float progress = 0.0f;
    if (bink_DoFrame(gHWnd, movie, gMovieSurface, 0, 0, &progress)) {
        StretchPoint(gMovieSurface, gMovieBackBuffer, x, y, w, h);
        Card_RenderScene();
    } else {
        // Gives up the processor briefly, as the caller's loop would otherwise spin until the next
        // frame is due.
        FramePacing_Sleep(kNoFrameSleepUs);
    }

    // The low bit reports a press since the previous query, so a short tap between two calls still
    // counts.
    if (plat::GetAsyncKeyState(kVkSpace) & 1) bink_TogglePause(movie);
    if (plat::GetAsyncKeyState(kVkEscape) & 1) {
        gMovieInterrupted = 1;
        // Full progress sends Escape through the same closing steps as the last frame.
        progress = 1.0f;
        FramePacing_Sleep(kNoFrameSleepUs);
    }
    // A close request ends the movie like its last frame, so no loop waits on it.
    if (gQuitGame) progress = 1.0f;

    ReleaseBackBuffer();
    if (progress < 1.0f) return 1;
    // The movie goes before its surface: closing it clears the slot, which still points at
    // gMovieSurface.
    bink_Close(movie);
    if (gMovieSurface) gMovieSurface->Release();
    gMovieSurface = nullptr;
    IdleService();
    ClearAndPresentTwice();
    return 0;
}

// With `always` 0 the movie is skipped if the marker file exists. The music is stopped first and
// the menu theme started afterwards whether or not a movie was shown, provided music is on.
void VX5150_HandleIntro(int always, int number) {
    DebugLog("VX5150::HandleIntro() BEGIN");
    // Reset here, so after the call the flag speaks only of this movie.
    gMovieInterrupted = 0;
    if (number < 0 || number >= kMovieCount) number = kMovieDefaultNumber;
    if (gMusicOn) Music_Stop(0);

    if (always || !plat::FileExists(kIntroOffMarker)) {
        ClearAndPresentTwice();
        char path[kMovieNameBytes + 16];
        Movie_BuildPath(number, path, sizeof path);
        DebugLog("VX5150::HandleIntro() qo_BinkPlayVideo( %s )", path);
        while (qo_BinkPlayVideo(path)) {
        }
    }

    DebugLog("VX5150::HandleIntro() qo_BinkPlayVideo DONE");
    // Only the existence of the marker counts, so it is created empty. It is written even when the
    // movie was interrupted or could not be opened.
    if (!always)
        if (FILE* marker = plat::OpenFile(kIntroOffMarker, "wb")) std::fclose(marker);
    if (gMusicOn) Music_PlayMenuTheme();
}
