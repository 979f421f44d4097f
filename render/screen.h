// Opening and closing the screen (full screen or the windowed "GDI" mode), the screen
// globals, the back-buffer lock and the screenshots "scrn%04d.bmp".
#pragma once

#include <cstdint>

extern int32_t gScreenWidth;    // display size in pixels
extern int32_t gScreenHeight;
extern int32_t gScreenRefresh;  // configured refresh rate (Hz)
extern int32_t gScreenBits;     // configured colour depth (32)
extern uint8_t gScreenOpen;     // 1 from Screen_Open until Screen_Close
// The name the process entry tests before drawing its fatal box.
inline uint8_t& gScreenDisplayUp = gScreenOpen;
extern uint32_t* gScreenshotBuffer;  // gScreenWidth x gScreenHeight 32-bit pixels, or null

// The windowed canvas's bitmap header (a bitmap information header with three masks).
struct ScreenDIBHeader {
    int32_t size, width, height;
    int16_t planes, bitCount;
    int32_t compression, sizeImage, xPelsPerMeter, yPelsPerMeter, clrUsed, clrImportant;
    uint32_t masks[3];
};

constexpr int kScreenModeWindowed = 0;
constexpr int kScreenModeFull = 3;

// Opens the screen in `mode` (3 full screen, 1 full screen, 0 windowed). 1 or 0.
int Screen_Open(int mode, int width, int height);
void Screen_Close();
int InitGDI();
void Screen_InitDIBHeader(ScreenDIBHeader* header);
int32_t Screen_GetPixelFormat();
bool Screen_IsFullScreen();
int Screen_RequestedWidth();
int Screen_RequestedHeight();
const ScreenDIBHeader& Screen_DIBHeader();

void Screen_MarkAllDirty();
void Screen_MarkDirty(int x, int y, int w, int h);

uint32_t* Screenshot_AllocBuffer();
void Screenshot_FreeBuffer();
void Screenshot_Save(int n);
// The number the next screenshot takes: `from`, or one past the highest "scrn<digits>.bmp"
// already in the working folder when that is higher, so no earlier screenshot is
// overwritten. Reads the folder's names on every call (one call per screenshot).
int32_t Screenshot_NextFreeNumber(int32_t from);
// Writes a gScreenWidth x gScreenHeight 32-bit image as a 24-bit bottom-up BMP.
void Screenshot_WriteBMP(const uint32_t* image, const char* name);

// The back buffer's pixels (the rendered picture with `readOnly`, else a page whose
// written pixels are laid over the picture at unlock), or null.
void* Card_LockBackBuffer(int32_t* pitch, bool readOnly = false);
void Card_UnlockBackBuffer();
void Card_ReadBackBuffer(uint32_t* buffer, int x, int y, int w, int h);
void Card_ReadBackBufferFull(uint32_t* buffer);
