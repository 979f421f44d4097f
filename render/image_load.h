// Image loaders: Windows BMP files into small in-memory image records (8-bit palette
// images, 16-bit images in the canvas layout, 32-bit images for textures) and the
// animated-texture files " 4LA" / " 8LA" turned into video textures at once. Missing or
// damaged files are fatal.
#pragma once

#include <cstdint>

struct VideoTexture;

// Rows top-down, no padding.
struct Bitmap {
    int32_t width, height;
    uint8_t* pixels;          // palette indexes
    const uint16_t* shades;   // gPal16 at load time
    int32_t spare;
};
struct Bmp16 {
    int32_t width, height;
    uint16_t* pixels;  // gPixelFormat layout; 0 is transparent for the keyed canvas copies
};
struct Bmp8888 {
    int32_t width, height;
    uint32_t* pixels;  // 0xAARRGGBB
};

struct AnimFrame {
    int32_t width, height;
    uint8_t* pixels;  // 2 or 4 bytes per pixel, rows top-down
};
struct AnimTex {
    int32_t count;
    AnimFrame* frames;
    VideoTexture* textures;  // one per frame
};

constexpr int kAnimTexMaxFrames = 63;       // frames of one animated-texture file
constexpr int32_t kImageMaxSide = 8192;     // widest or tallest image a loader accepts
constexpr uint32_t kImageMaskKey = 0x00FF00; // the key colour callers pass to the mask loaders

Bitmap* Bitmap_Load(const char* file);
Bmp16* Bmp16_Load(const char* file);
Bmp16* Bmp16_MaskLoad(const char* file, uint32_t key);
Bmp8888* Bmp8888_Load(const char* file);
Bmp8888* Bmp8888_MaskLoad(const char* file, uint32_t key);
Bmp8888* Bmp8888_AlphaLoad(const char* file);
// Frees pixels and record; null is allowed. Returns 0.
int Bitmap_Free(Bitmap* image);
int Bitmap_Free(Bmp16* image);
int Bitmap_Free(Bmp8888* image);

// Null when the 3D renderer is off (the file is not opened).
AnimTex* AnimTex_Load_Alpha4444(const char* file, float scale);
AnimTex* AnimTex_Load_Alpha8888(const char* file, float scale);
void AnimTex_Free(AnimTex* anim);
void Anim_Free(void* anim);

// A whole BMP file in one buffer with pointers to its parts; all null when the file is
// missing or not a usable BMP.
struct DibFile {
    uint8_t* buffer;
    uint32_t size;                // bytes in buffer
    const uint8_t* fileHeader;    // 14 bytes
    const uint8_t* infoHeader;    // at +14
    const uint8_t* palette;       // at +54 for 8-bit files, else null
    const uint8_t* bits;          // at the pixel-data offset
};
void DibFile_Read(DibFile* reader, const char* file);
void DibFile_Free(DibFile* reader);

// Packs 8-bit channels into the 16-bit layout of gPixelFormat.
uint16_t Image_Pack16(int r, int g, int b);
