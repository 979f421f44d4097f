// Repainting model textures from images at run time: faces and body parts from 16-bit
// images, dyed equipment from 32-bit images, and the empty textures substitutions are
// painted into. Every copy writes texels in the layout of the texture it paints.
#include <strings.h>
#include <cstdio>
#include <cstring>

#include "render/card_device.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/model_local.h"
#include "render/model_texture.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

namespace {

// A locked level 0 of a record's texture with the layout of its texels.
struct PaintLock {
    // Filled by BeginPaint only when it succeeds. The row addresses are good until the texture is
    // unlocked, which is the job of the copy that asked for the lock.
    plat::GfxTexture* texture = nullptr;
    plat::LockedRect rect{};
    const plat::PixelLayout* layout = nullptr;
    uint8_t* Row(int y) const { return static_cast<uint8_t*>(rect.bits) + static_cast<ptrdiff_t>(y) * rect.pitch; }
};

// The size check and lock shared by the copies: false (with the caller's lines) when the
// image does not fit the record or the texture cannot be locked.
bool BeginPaint(const char* what, int imageWidth, int imageHeight, ModelTexture* entry, uint32_t flags,
                PaintLock* lock) {
    // The copies loop over the image's size without further checks, so this test is what keeps
    // them inside the texture. Nothing is scaled or cropped.
    if (imageWidth != entry->width || imageHeight != entry->height) {
        std::snprintf(gMessageBuffer, kMessageBufferBytes, "%s: Size Mismatch %s", what, entry->name);
        ShowStatusMessage(gMessageBuffer, 1);
        return false;
    }
    plat::PixelFormat format;
    // The layout comes from the card texture itself rather than from the record's class. A missing
    // texture or a format without a known layout ends the paint without a message.
    if (!entry->texture || !ModelTexture_Layout(entry->texture->format(), &format)) return false;
    plat::Result r = entry->texture->LockRect(0, &lock->rect, nullptr, flags);
    if (r != plat::GFX_OK) {
        DebugLog("%s::LOCK TEXTURE FAILURE = %d", what, static_cast<int>(r));
        return false;
    }
    // From here the texture is locked, so each true result must be followed by exactly one
    // UnlockRect(0).
    lock->texture = entry->texture;
    lock->layout = plat::GetPixelLayout(format);
    return true;
}

// Channels of a 16-bit image texel in the gPixelFormat layout (alpha 255).
void UnpackImage16(uint16_t p, int argb[4]) {
    // gPixelFormat holds the channel widths as hex digits: 0x565 means 5, 6 and 5 bits. With it
    // the texel 0xF81F gives red 31 << 3 = 248, green 0 and blue 248.
    const int R = (gPixelFormat >> 8) & 15, G = (gPixelFormat >> 4) & 15, B = gPixelFormat & 15;
    argb[0] = 255;
    argb[1] = ((p >> (G + B)) & ((1 << R) - 1)) << (8 - R);
    argb[2] = ((p >> B) & ((1 << G) - 1)) << (8 - G);
    argb[3] = (p & ((1 << B) - 1)) << (8 - B);
}

// True when the record's name starts with the first `count` characters of `text` (any case).
bool NameStarts(const char* name, const char* text, size_t count) { return strncasecmp(name, text, count) == 0; }
bool NameStarts(const char* name, const char* text) { return NameStarts(name, text, std::strlen(text)); }

// True when the name without its extension is `text` (any case).
bool StemIs(const char* name, const char* text) {
    // The first n characters are known to be equal when name[n] is read, so the read stays inside
    // the name. Only one extension is allowed: "FACE.tga" has the stem "FACE", but "FACE.old.tga"
    // does not.
    size_t n = std::strlen(text);
    return strncasecmp(name, text, n) == 0 && (name[n] == '\0' || (name[n] == '.' && !std::strchr(name + n + 1, '.')));
}

}  // namespace

// Does nothing for a null image or entry. An image that does not fit leaves the texture untouched.
void CopyBMP16ToGrannyTexture(const Bmp16* image, ModelTexture* entry, uint16_t key) {
    if (!image || !image->pixels || !entry) return;
    PaintLock lock;
    // Every texel is written below and none is read back, so the old contents can be discarded.
    if (!BeginPaint("CopyBMP16ToGrannyTexture", image->width, image->height, entry, plat::LOCK_DISCARD, &lock)) return;
    const bool masked = (entry->flags & MATF_MASK) != 0;
    const int bytes = lock.layout->bytesPerPixel;
    for (int y = 0; y < image->height; ++y) {
        // Image rows follow each other without padding, unlike the rows of the locked texture.
        const uint16_t* in = image->pixels + static_cast<size_t>(y) * static_cast<size_t>(image->width);
        uint8_t* out = lock.Row(y);
        for (int x = 0; x < image->width; ++x, out += bytes) {
            int argb[4] = {0, 0, 0, 0};
            // A texel equal to the key in a masked texture keeps the four zeros and becomes
            // transparent black. In other textures the key plays no part, and UnpackImage16 makes
            // each texel opaque.
            if (!masked || in[x] != key) UnpackImage16(in[x], argb);
            ModelTexel_Write(out, bytes, ModelTexel_Pack(*lock.layout, argb));
        }
    }
    lock.texture->UnlockRect(0);
}

void CopyBMP8888ToGrannyTexture(const Bmp8888* image, ModelTexture* entry) {
    if (!image || !image->pixels || !entry) return;
    PaintLock lock;
    // Locked without the discard flag, because the loop reads the old texels to keep their alpha.
    if (!BeginPaint("CopyBMP8888ToGrannyTexture", image->width, image->height, entry, 0, &lock)) return;
    const int bytes = lock.layout->bytesPerPixel;
    for (int y = 0; y < image->height; ++y) {
        const uint32_t* in = image->pixels + static_cast<size_t>(y) * static_cast<size_t>(image->width);
        uint8_t* out = lock.Row(y);
        for (int x = 0; x < image->width; ++x, out += bytes) {
            int argb[4];
            // Unpacking first brings in the present alpha; the three colours are then replaced
            // from the image, whose top byte is ignored.
            ModelTexel_Unpack(*lock.layout, ModelTexel_Read(out, bytes), argb);
            argb[1] = (in[x] >> 16) & 0xFF;
            argb[2] = (in[x] >> 8) & 0xFF;
            argb[3] = in[x] & 0xFF;
            ModelTexel_Write(out, bytes, ModelTexel_Pack(*lock.layout, argb));
        }
    }
    lock.texture->UnlockRect(0);
}

// Textures belong to the ModelInfo, not to the instance, so the repaint shows wherever that
// record's textures are drawn. The rules in the loop separate faces from eyes, since an eye
// texture's name begins like a face's; what they leave over is painted by plain prefix.
void SetZEMModelFaceTexture(ZEMModel* instance, const Bmp16* image, const char* faceName) {
    ModelInfo* info = instance ? GranModelIndex(instance) : nullptr;
    if (!info || !faceName) return;
    const size_t faceLength = std::strlen(faceName);
    // faceName names `text` when it is a leading part of it.
    auto names = [&](const char* text) { return faceLength <= std::strlen(text) && NameStarts(text, faceName); };
    for (int t = 0; t < info->textureCount; ++t) {
        ModelTexture* e = &info->textures[t];
        if (!e->texture) continue;
        const char* name = e->name;
        // Without this skip, a request for "PCHF_DEFAULT_FACE" would also paint the eyes, because
        // "PCHF_DEFAULT_FACE_EYES_O" starts with it.
        if (names("PCHF_DEFAULT_FACE") && NameStarts(name, "PCHF_DEFAULT_FACE_EYES_O")) continue;
        // Eyes are asked for by a name that lacks "FACE_", so the plain prefix test at the end of
        // the loop could not find them. The first such texture ends the search.
        if (names("PCHF_DEFAULT_EYES_O") && NameStarts(name, "PCHF_DEFAULT_FACE_EYES_O")) {
            CopyBMP16ToGrannyTexture(image, e, 0);
            return;
        }
        if (names("PCUM_DEFAULT_FACE")) {
            if (NameStarts(name, "PCUM_DEFAULT_FACEA_EYES_O", 24)) continue;
            // The whole stem is compared, so only the texture with exactly this name ends the
            // search here; longer names go on to the tests below.
            if (StemIs(name, "PCUM_DEFAULT_FACEA")) {
                CopyBMP16ToGrannyTexture(image, e, 0);
                return;
            }
        }
        if (names("PCUM_DEFAULT_EYES_O") && NameStarts(name, "PCUM_DEFAULT_FACEA_EYES_O", 24)) {
            CopyBMP16ToGrannyTexture(image, e, 0);
            return;
        }
        // The general rule does not return, so several textures with the same beginning are all
        // painted. Key 0 makes texels of value 0 transparent in masked textures.
        if (NameStarts(name, faceName)) CopyBMP16ToGrannyTexture(image, e, 0);
    }
}

// Does not stop at the first match, so each matching texture must have the image's size; those
// that differ are reported by the copy and left as they are.
void SetZEMModelTextureByName(ZEMModel* instance, const Bmp8888* image, const char* prefix) {
    ModelInfo* info = instance ? GranModelIndex(instance) : nullptr;
    if (!info || !prefix) return;
    for (int t = 0; t < info->textureCount; ++t)
        if (info->textures[t].texture && NameStarts(info->textures[t].name, prefix))
            CopyBMP8888ToGrannyTexture(image, &info->textures[t]);
}

// Makes the blank texture that a substitution is painted into. Its texels are not filled here, so
// the caller should paint it before it is drawn.
ModelTexture* CreateGrannyALTTexture(const ModelTexture* entry) {
    if (!entry) return nullptr;
    // A class outside 0..2 would index past gModelTexFormats, so it is treated as opaque. The new
    // record stores the corrected class.
    const int cls = entry->format >= 0 && entry->format < 3 ? entry->format : kModelTexOpaque;
    const ModelTexFormat& format = gModelTexFormats[cls];
    plat::GfxDevice* device = Card_Device();
    plat::GfxTexture* t = nullptr;
    if (!device || entry->width <= 0 || entry->height <= 0 ||
        device->CreateTexture(entry->width, entry->height, 1, 0, format.card, plat::POOL_MANAGED, &t) != plat::GFX_OK) {
        DebugLog("ZEMGRANNY CREATE ALT-TEX SURFACE FAILURE: %s", entry->name);
        ShowStatusMessage("CreateGrannyALTTexture::CreateSurface() Failure");
        return nullptr;
    }
    auto* alt = new ModelTexture{};
    alt->texture = t;
    alt->width = entry->width;
    alt->height = entry->height;
    // The flags carry over so that the copy is drawn like the texture it replaces, and so that
    // CopyBMP16ToGrannyTexture sees MATF_MASK and applies the key.
    alt->flags = entry->flags;
    alt->format = cls;
    alt->pixelFormat = *plat::GetPixelLayout(format.pixel);
    std::snprintf(alt->name, sizeof alt->name, "%.62s", entry->name);
    return alt;
}
