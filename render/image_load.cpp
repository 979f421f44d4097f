// BMP and animated-texture loading.
#include "render/image_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/palette.h"
#include "render/video_texture.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"

namespace {

// Reads image files into heap records that the caller releases with the matching free function.
// The still-image loaders go through OpenBmp, which checks header and size, then NewImage, and
// then copy or convert row by row into top-down, unpadded pixels. LoadAnim instead reads a tagged
// file with a table of frame offsets, copies each frame and has the textures made at the end.
// Failures in these loaders end in FatalError, so their callers get no error value; DibFile_Read
// alone leaves an empty record instead.
[[noreturn]] void FailOn(const char* format, const char* file) {
    char message[256];
    std::snprintf(message, sizeof message, format, file);
    FatalError(message);
}

// A BMP file checked for the depth its loader expects; rows are read bottom row first.
struct BmpFile {
    // The record owns the file's bytes, so a pointer from Row is valid only while the BmpFile
    // lives.
    std::vector<unsigned char> bytes;
    int32_t width = 0, height = 0;
    uint32_t dataOffset = 0;
    size_t rowBytes = 0;
    // Row y of the image (0 = top).
    const uint8_t* Row(int y) const {
        // The top row is stored last: in an image 4 high, row 0 starts 3 * rowBytes after
        // dataOffset.
        return bytes.data() + dataOffset + static_cast<size_t>(height - 1 - y) * rowBytes;
    }
};

// BMP rows are padded to a multiple of 4 bytes. At 24 bits the padding equals w & 3, because 3w +
// w is divisible by 4: a width of 5 gives 15 + 1 = 16 bytes. At 8 bits the same width rounds up to
// 8, and 32-bit rows need no padding.
size_t RowBytes(int bits, int32_t width) {
    size_t w = static_cast<size_t>(width);
    switch (bits) {
    case 8: return (w + 3) & ~static_cast<size_t>(3);
    case 24: return w * 3 + (w & 3);
    default: return w * 4;
    }
}

// Reads and checks `file`; any problem ends with the loader's message.
BmpFile OpenBmp(const char* file, int bits, const char* failure) {
    BmpFile f;
    if (!plat::ReadWholeFile(file, &f.bytes)) FailOn(failure, file);
    ByteReader r(f.bytes);
    // Fixed header positions: the pixel offset is at 10, width at 18, height at 22, then a 16-bit
    // field that is skipped, then the bit depth at 28.
    r.seek(10);
    f.dataOffset = r.u32();
    r.seek(18);
    f.width = r.i32();
    f.height = r.i32();
    r.u16();
    int fileBits = r.u16();
    // A BMP with a negative height, meaning rows stored top-down, is refused, which lets Row
    // assume bottom-up order. The side limit also keeps the int32 size in NewImage in range: 8192
    // * 8192 * 4 is 268,435,456.
    if (!r.ok() || f.bytes.size() < 2 || f.bytes[0] != 'B' || f.bytes[1] != 'M' || fileBits != bits || f.width <= 0 ||
        f.height <= 0 || f.width > kImageMaxSide || f.height > kImageMaxSide)
        FailOn(failure, file);
    f.rowBytes = RowBytes(bits, f.width);
    // The offset is checked first, so the subtraction on the right cannot wrap below zero.
    if (f.dataOffset > f.bytes.size() || f.rowBytes * static_cast<size_t>(f.height) > f.bytes.size() - f.dataOffset)
        FailOn(failure, file);
    return f;
}

template <typename Record, typename Pixel>
Record* NewImage(int32_t w, int32_t h) {
    // The record is cleared so fields that a loader does not set read zero; the pixels get no such
    // clearing here, and each loader must write all of them.
    auto* image = static_cast<Record*>(Z4Calloc(1, sizeof(Record)));
    image->width = w;
    image->height = h;
    image->pixels = static_cast<Pixel*>(Z4Malloc(static_cast<int32_t>(sizeof(Pixel)) * w * h));
    return image;
}

// 24-bit BMP to 16-bit; with `keyed`, the key colour becomes 0 and other pixels never 0.
Bmp16* Load16(const char* file, bool keyed, uint32_t key, const char* failure) {
    BmpFile f = OpenBmp(file, 24, failure);
    auto* image = NewImage<Bmp16, uint16_t>(f.width, f.height);
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* in = f.Row(y);
        uint16_t* out = image->pixels + static_cast<size_t>(y) * static_cast<size_t>(f.width);
        for (int x = 0; x < f.width; ++x, in += 3) {
            // BMP stores blue first, so in[2] is red.
            uint32_t rgb = static_cast<uint32_t>(in[2]) << 16 | in[1] << 8 | in[0];
            uint16_t p = Image_Pack16(in[2], in[1], in[0]);
            // The key is compared at full 24-bit precision, before packing, so a near shade that
            // packs to the same 16-bit value stays visible. A pixel that packs to 0, such as
            // black, is moved to 1 because 0 means transparent.
            if (keyed) p = rgb == key ? 0 : (p == 0 ? 1 : p);
            out[x] = p;
        }
    }
    return image;
}

enum class Key32 { None, Mask, Alpha };

Bmp8888* Load32(const char* file, Key32 mode, uint32_t key, const char* failure) {
    // Only Alpha mode wants a 32-bit file; the other modes accept 24-bit files alone, and any
    // other depth is fatal.
    BmpFile f = OpenBmp(file, mode == Key32::Alpha ? 32 : 24, failure);
    auto* image = NewImage<Bmp8888, uint32_t>(f.width, f.height);
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* in = f.Row(y);
        uint32_t* out = image->pixels + static_cast<size_t>(y) * static_cast<size_t>(f.width);
        for (int x = 0; x < f.width; ++x) {
            uint32_t rgb = static_cast<uint32_t>(in[2]) << 16 | in[1] << 8 | in[0];
            if (mode == Key32::Alpha) {
                out[x] = static_cast<uint32_t>(in[3]) << 24 | rgb;
                in += 4;
            } else {
                // Mask gives the key colour 0 and everything else full alpha, so black becomes
                // 0xFF000000 and stays distinct from the key. None leaves the top byte 0.
                out[x] = mode == Key32::Mask ? (rgb == key ? 0 : 0xFF000000u | rgb) : rgb;
                in += 3;
            }
        }
    }
    return image;
}

AnimTex* LoadAnim(const char* file, float scale, bool wide) {
    if (!gD3DActive) return nullptr;
    const char* name = wide ? "Alpha8888" : "Alpha4444";
    char message[256];
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(file, &bytes)) FailOn("ZEM: AnimTex Load Error On %s", file);
    ByteReader r(bytes);
    uint8_t tag[4] = {};
    r.bytes(tag, 4);
    // The tag must match the pixel size the caller asked for; a 16-bit file passed to the 32-bit
    // loader stops here.
    if (!r.ok() || std::memcmp(tag, wide ? " 8LA" : " 4LA", 4) != 0) {
        std::snprintf(message, sizeof message, "ZEM: AnimTex %s %s Invalid ID Tag", name, file);
        FatalError(message);
    }
    auto* anim = static_cast<AnimTex*>(Z4Calloc(1, sizeof(AnimTex)));
    int32_t count = r.i32();
    // Checked before the frame array is allocated, so a damaged count cannot ask for a huge block.
    if (count > kAnimTexMaxFrames) {
        std::snprintf(message, sizeof message, "ZEM: AnimTex_Load_%s Too Many Frames", name);
        FatalError(message);
    }
    // An empty (or negative) frame array counts as a failed allocation.
    if (count <= 0) {
        std::snprintf(message, sizeof message, "ZEM: AnimTex_Load_%s Malloc Error", name);
        FatalError(message);
    }
    anim->count = count;
    anim->frames = static_cast<AnimFrame*>(Z4Calloc(count, sizeof(AnimFrame)));
    // One width and height serve every frame. They follow the tag and count, and the table of
    // frame offsets comes right after them.
    int32_t w = r.i32(), h = r.i32();
    const size_t bpp = wide ? 4 : 2;
    if (!r.ok() || w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide)
        FailOn("ZEM: AnimTex Load Error On %s", file);
    // For example, a 64 by 32 frame takes 4096 bytes at 2 bytes a pixel and 8192 at 4.
    const size_t frameBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * bpp;
    for (int i = 0; i < count; ++i) {
        uint32_t offset = r.u32();
        // Offsets count from the start of the file, and each frame must fit whole between its
        // offset and the end.
        if (!r.ok() || offset > bytes.size() || frameBytes > bytes.size() - offset)
            FailOn("ZEM: AnimTex Load Error On %s", file);
        AnimFrame& frame = anim->frames[i];
        frame.width = w;
        frame.height = h;
        frame.pixels = static_cast<uint8_t*>(Z4Malloc(static_cast<int32_t>(frameBytes)));
        // Each frame gets its own copy because the file buffer is gone once this function returns.
        std::memcpy(frame.pixels, bytes.data() + offset, frameBytes);
    }
    // Comes last, when every frame has its size and pixels.
    if (wide) AnimTex_CreateTextures32(anim, scale);
    else AnimTex_CreateTextures16(anim, scale);
    return anim;
}

}  // namespace

uint16_t Image_Pack16(int r, int g, int b) {
    // Each hex digit of gPixelFormat is a channel's width in bits. With 0x565, the colour (255,
    // 128, 8) becomes 31 << 11 | 32 << 5 | 1 = 0xFC01. Low bits are cut off, not rounded. Channels
    // must be 0 to 255, since a larger value would spill into its neighbour.
    const int R = (gPixelFormat >> 8) & 15, G = (gPixelFormat >> 4) & 15, B = gPixelFormat & 15;
    return static_cast<uint16_t>((r >> (8 - R)) << (G + B) | (g >> (8 - G)) << B | (b >> (8 - B)));
}

Bitmap* Bitmap_Load(const char* file) {
    BmpFile f = OpenBmp(file, 8, "ZORN4: Bitmap_Load Error On %s");
    auto* image = NewImage<Bitmap, uint8_t>(f.width, f.height);
    // The shades are borrowed: Bitmap_Free releases the pixels and the record but leaves this
    // table alone.
    image->shades = gPal16;
    for (int y = 0; y < f.height; ++y)
        std::memcpy(image->pixels + static_cast<size_t>(y) * static_cast<size_t>(f.width), f.Row(y),
                    static_cast<size_t>(f.width));
    return image;
}

Bmp16* Bmp16_Load(const char* file) { return Load16(file, false, 0, "ZORN4: Bmp16_Load Error On %s"); }

Bmp16* Bmp16_MaskLoad(const char* file, uint32_t key) {
    return Load16(file, true, key, "ZORN4: Bmp16_MaskLoad Error On %s");
}

Bmp8888* Bmp8888_Load(const char* file) { return Load32(file, Key32::None, 0, "ZORN4: Bmp8888_Load Error On %s"); }

Bmp8888* Bmp8888_MaskLoad(const char* file, uint32_t key) {
    return Load32(file, Key32::Mask, key, "ZORN4: Bmp8888_Load Error On %s");
}

Bmp8888* Bmp8888_AlphaLoad(const char* file) {
    return Load32(file, Key32::Alpha, 0, "ZORN4: Bmp8888_AlphaLoad Error On %s");
}

template <typename Record>
static int FreeImage(Record* image) {
    if (!image) return 0;
    // Pixels go first, as their pointer lives in the record. The caller's own pointer is not
    // cleared and must not be used again.
    std::free(image->pixels);
    std::free(image);
    return 0;
}
int Bitmap_Free(Bitmap* image) { return FreeImage(image); }
int Bitmap_Free(Bmp16* image) { return FreeImage(image); }
int Bitmap_Free(Bmp8888* image) { return FreeImage(image); }

AnimTex* AnimTex_Load_Alpha4444(const char* file, float scale) { return LoadAnim(file, scale, false); }
AnimTex* AnimTex_Load_Alpha8888(const char* file, float scale) { return LoadAnim(file, scale, true); }

void AnimTex_Free(AnimTex* anim) {
    if (!anim) return;
    // The sheet is released while the frames and textures it is called with still exist.
    AnimTex_ReleaseSheet(anim);
    for (int i = 0; i < anim->count; ++i) {
        // Either array may be null, so a partly filled record can be freed too. Each video texture
        // is released before the array holding it.
        if (anim->frames) std::free(anim->frames[i].pixels);
        if (anim->textures) CC_ReleaseVideoTexture(&anim->textures[i]);
    }
    std::free(anim->frames);
    std::free(anim->textures);
    std::free(anim);
}

// Frees nothing and ignores its argument; animated textures are released with AnimTex_Free.
void Anim_Free(void*) { ShowStatusMessage("WARNING: Anim_Free() NOT SUPPORTED!", 1); }

// The record is overwritten without freeing what it held, so a reader in use must go through
// DibFile_Free first.
void DibFile_Read(DibFile* reader, const char* file) {
    *reader = DibFile{};
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(file, &bytes) || bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return;
    ByteReader r(bytes);
    r.seek(2);
    uint32_t stated = r.u32();
    r.seek(10);
    uint32_t bitsOffset = r.u32();
    // The buffer has the size the header states; a file shorter than that, or a header
    // that places the pixels outside it, is refused.
    if (!r.ok() || stated < 54 || stated > bytes.size() || bitsOffset >= stated) return;
    reader->buffer = static_cast<uint8_t*>(Z4Malloc(static_cast<int32_t>(stated)));
    // Only the stated size is copied; bytes after it in the file are dropped.
    std::memcpy(reader->buffer, bytes.data(), stated);
    reader->size = stated;
    reader->fileHeader = reader->buffer;
    reader->infoHeader = reader->buffer + 14;
    // Little-endian bit depth at offset 28, within the buffer because the stated size is at least
    // 54.
    int bitCount = reader->buffer[28] | reader->buffer[29] << 8;
    reader->palette = bitCount == 8 ? reader->buffer + 54 : nullptr;
    // All these pointers lead into the one buffer, so they become invalid together when it is
    // freed.
    reader->bits = reader->buffer + bitsOffset;
}

void DibFile_Free(DibFile* reader) {
    // Resetting the record afterwards makes a second call harmless, and a reader whose load failed
    // holds null, which free accepts.
    std::free(reader->buffer);
    *reader = DibFile{};
}
