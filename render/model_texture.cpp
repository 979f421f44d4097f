// Model textures: one card texture per image of a model file, classified by name, with the
// colour pass; the texture-class formats; material texture look-up.
#include "render/model_texture.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/card_device.h"
#include "render/model_manager.h"
#include "render/model_pending.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

ModelTexFormat gModelTexFormats[3] = {
    {plat::PixelFormat_BGRA8888, plat::FMT_A8R8G8B8},
    {plat::PixelFormat_BGRA5551, plat::FMT_A1R5G5B5},
    {plat::PixelFormat_BGR565, plat::FMT_R5G6B5},
};
float gTexSaturation = 1.0f;
float gTexContrast = 1.0f;
float gTexBrightness = 0.0f;

namespace {

enum AlphaKind { kAlphaNone, kAlphaMask, kAlphaBlend };

// Texture names of our art that are drawn specially without a prefix saying so.
struct NamedTexture {
    const char* name;
    uint16_t flags;
    AlphaKind alpha;
};
const NamedTexture kNamedTextures[] = {
    {"PCCAPELEATHER", MATF_TWOSIDED, kAlphaNone},  {"BANGS", MATF_TWOSIDED, kAlphaMask},
    {"SKELHAIRTEX3ALPHA", 0, kAlphaBlend},         {"COBWEBATIF", 0, kAlphaBlend},
    {"TreewideAbranch", MATF_FOLIAGE, kAlphaMask}, {"CANOPYPLANEPINE", MATF_TWOSIDED, kAlphaMask},
};

bool StartsWith(const char* name, const char* prefix) { return strncasecmp(name, prefix, std::strlen(prefix)) == 0; }

double Clamp255(double v) { return std::clamp(v, 0.0, 255.0); }

const char* BaseName(const std::string& full) {
    size_t slash = full.find_last_of("\\/");
    return full.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// The colour pass over a freshly filled texture level.
void ColourPass(uint8_t* bits, int pitch, int width, int height, plat::PixelFormat format) {
    gTexSaturation = 1.55f;
    gTexContrast = 1.0f;
    gTexBrightness = 1.0f;
    int bytes = plat::GetPixelLayout(format)->bytesPerPixel;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            if (bytes == 2 && format == plat::PixelFormat_BGR565) {
                uint16_t t;
                std::memcpy(&t, row + 2 * x, 2);
                int r = (t >> 8) & 0xF8, g = (t >> 3) & 0xFC, b = (t & 0x1F) << 3;
                AdjustTextureColour(&r, &g, &b);
                t = static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
                std::memcpy(row + 2 * x, &t, 2);
            } else if (bytes == 4) {
                uint8_t* p = row + 4 * x;  // b, g, r, a
                int r = p[2], g = p[1], b = p[0];
                AdjustTextureColour(&r, &g, &b);
                p[2] = static_cast<uint8_t>(r);
                p[1] = static_cast<uint8_t>(g);
                p[0] = static_cast<uint8_t>(b);
            }
        }
    }
    gTexSaturation = 1.0f;
    gTexContrast = 1.0f;
    gTexBrightness = 0.0f;
}

}  // namespace

void AdjustTextureColour(int* red, int* green, int* blue) {
    if (gTexSaturation == 1.0f && gTexBrightness == 0.0f && gTexContrast == 1.0f) return;
    double c[3] = {static_cast<double>(*red), static_cast<double>(*green), static_cast<double>(*blue)};
    for (double& v : c) v = Clamp255(v + gTexBrightness);
    for (double& v : c) v = Clamp255((v - 127.0) * gTexContrast + 127.0);
    double luma = std::sqrt(0.299 * c[0] * c[0] + 0.587 * c[1] * c[1] + 0.114 * c[2] * c[2]);
    for (double& v : c) v = Clamp255(luma + (v - luma) * gTexSaturation);
    *red = static_cast<int>(c[0]);
    *green = static_cast<int>(c[1]);
    *blue = static_cast<int>(c[2]);
}

void ClassifyModelTexture(const char* name, uint16_t* flags, int32_t* format, int32_t* scrollU, int32_t* scrollV) {
    uint16_t f = 0;
    AlphaKind alpha = kAlphaNone;
    *scrollU = *scrollV = 0;
    if (StartsWith(name, "SCR") && std::strlen(name) >= 8) {
        char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(name[3])));
        if (kind == 'A') alpha = kAlphaBlend;
        if (kind == 'G') alpha = kAlphaBlend, f |= MATF_UNLIT;
        auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
        *scrollU = digit(name[5]);
        *scrollV = digit(name[7]);
        if (std::toupper(static_cast<unsigned char>(name[4])) == 'N') *scrollU = -*scrollU;
        if (std::toupper(static_cast<unsigned char>(name[6])) == 'N') *scrollV = -*scrollV;
    }
    if (StartsWith(name, "GSRT") || StartsWith(name, "LITE") || StartsWith(name, "GLOW")) f |= MATF_UNLIT;
    if (StartsWith(name, "ALPH") || StartsWith(name, "GLOW")) {
        alpha = kAlphaBlend;
    } else if (StartsWith(name, "ALPD")) {
        alpha = kAlphaBlend, f |= MATF_TWOSIDED;
    } else if (StartsWith(name, "SORT") || StartsWith(name, "GSRT")) {
        alpha = kAlphaBlend, f |= MATF_SORTED;
    } else if (StartsWith(name, "SORD")) {
        alpha = kAlphaBlend, f |= MATF_SORTED | MATF_TWOSIDED;
    } else if (StartsWith(name, "MASK")) {
        alpha = kAlphaMask;
    } else if (StartsWith(name, "MASD")) {
        alpha = kAlphaMask, f |= MATF_TWOSIDED;
    } else {
        std::string stem = name;
        size_t dot = stem.rfind('.');
        if (dot != std::string::npos) stem.resize(dot);
        for (const NamedTexture& n : kNamedTextures)
            if (strcasecmp(stem.c_str(), n.name) == 0) {
                f |= n.flags;
                if (n.alpha != kAlphaNone) alpha = n.alpha;
                break;
            }
    }
    if (alpha == kAlphaBlend) {
        *format = kModelTexAlpha;
        f |= MATF_ALPHA;
    } else if (alpha == kAlphaMask) {
        *format = kModelTexAlpha;
        f |= MATF_MASK;
    } else {
        *format = kModelTexOpaque;
    }
    *flags = f;
}

int SearchModelTextureFormats() {
    const CardDevice* card = API.card;
    auto slot = [&](int s) { return card ? static_cast<plat::Format>(card->texFormats[s].format) : plat::FMT_UNKNOWN; };
    int found = 3;
    plat::Format alpha = slot(kCardTexAlpha);
    if (alpha == plat::FMT_A8R8G8B8) {
        gModelTexFormats[kModelTexAlpha] = {plat::PixelFormat_BGRA8888, alpha};
    } else if (alpha == plat::FMT_A4R4G4B4) {
        gModelTexFormats[kModelTexAlpha] = {plat::PixelFormat_BGRA4444, alpha};
    } else {
        ShowStatusMessage("SEARCH TEXFORMATS: NO ALPHA FORMAT DETECTED!");
        found = 2;
    }
    plat::Format mask = slot(kCardTexMask);
    if (mask == plat::FMT_A1R5G5B5) {
        gModelTexFormats[kModelTexMask] = {plat::PixelFormat_BGRA5551, mask};
    } else {
        ShowStatusMessage("SEARCH TEXFORMATS: NO 16 bit MASK FORMAT DETECTED!");
        --found;
    }
    plat::Format opaque = slot(kCardTexOther);
    if (opaque == plat::FMT_R5G6B5) {
        gModelTexFormats[kModelTexOpaque] = {plat::PixelFormat_BGR565, opaque};
    } else if (opaque == plat::FMT_X1R5G5B5) {
        gModelTexFormats[kModelTexOpaque] = {plat::PixelFormat_BGR555, opaque};
    } else if (opaque == plat::FMT_R8G8B8) {
        gModelTexFormats[kModelTexOpaque] = {plat::PixelFormat_BGR888, opaque};
    } else {
        ShowStatusMessage("SEARCH TEXFORMATS: NO 16-bit or 24-bit FORMAT DETECTED!");
        --found;
    }
    return found > 0;
}

void LoadZEMGrannyModelTextures(ModelInfo* record) {
    if (!record->fileInfo) {
        std::snprintf(gMessageBuffer, kMessageBufferBytes,
                      "LoadZEMGrannyModelTextures: GrannyGetFileInfo() Error on %s", record->name);
        ShowStatusMessage(gMessageBuffer);
        return;
    }
    const auto& textures = record->fileInfo->textures;
    record->textureCount = static_cast<int32_t>(textures.size());
    record->textures = textures.empty() ? nullptr : new ModelTexture[textures.size()]();
    for (size_t t = 0; t < textures.size(); ++t) ZEMGranny_CreateCardTexture(&record->textures[t], &textures[t]);
}

void ZEMGranny_CreateCardTexture(ModelTexture* entry, const plat::ModelTexture* texture) {
    std::snprintf(entry->name, sizeof entry->name, "%s", BaseName(texture->fileName));
    if (texture->width <= 0 || texture->height <= 0) {
        *entry = ModelTexture{};
        return;
    }
    uint16_t flags;
    int32_t format;
    ClassifyModelTexture(entry->name, &flags, &format, &entry->scrollU, &entry->scrollV);
    const ModelTexFormat& cls = gModelTexFormats[format];
    plat::GfxDevice* device = Card_Device();
    plat::GfxTexture* t = nullptr;
    if (!device || device->CreateTexture(texture->width, texture->height, 1, 0, cls.card, plat::POOL_MANAGED, &t) !=
                       plat::GFX_OK) {
        DebugLog("ZEMGRANNY CREATE SURFACE FAILURE: %s", texture->fileName.c_str());
        ShowStatusMessage("ZEMGranny_CreateCardTexture::CreateTexture() Failure");
        return;
    }
    plat::LockedRect lr;
    if (t->LockRect(0, &lr, nullptr, plat::LOCK_DISCARD) == plat::GFX_OK) {
        if (plat::CopyTextureImage(texture, 0, 0, cls.pixel, texture->width, texture->height, lr.pitch, lr.bits))
            ColourPass(static_cast<uint8_t*>(lr.bits), lr.pitch, texture->width, texture->height, cls.pixel);
        t->UnlockRect(0);
    }
    entry->texture = t;
    entry->width = texture->width;
    entry->height = texture->height;
    entry->format = format;
    entry->flags = flags;
    entry->pixelFormat = *plat::GetPixelLayout(cls.pixel);
}

ModelTexture* ZEMGranny_MaterialTexture(ModelInfo* record, const plat::ModelMaterial* material) {
    const plat::ModelTexture* diffuse = plat::GetMaterialTextureByType(material, plat::MaterialTexture_Diffuse);
    if (!diffuse) return nullptr;
    const char* name = BaseName(diffuse->fileName);
    for (int t = 0; t < record->textureCount; ++t)
        if (record->textures[t].texture && std::strcmp(record->textures[t].name, name) == 0)
            return &record->textures[t];
    CacheTex* cached = loadCacheTexture(name);
    if (!cached) return nullptr;
    auto* wrapper = new ModelTexture{};
    std::snprintf(wrapper->name, sizeof wrapper->name, "%s", cached->name);
    wrapper->texture = cached->texture;
    wrapper->flags = cached->flags;
    wrapper->format = cached->formatSlot;
    wrapper->scrollU = cached->tune[0];
    wrapper->scrollV = cached->tune[1];
    if (cached->texture) {
        wrapper->width = cached->texture->width();
        wrapper->height = cached->texture->height();
    }
    wrapper->pixelFormat = *plat::GetPixelLayout(gModelTexFormats[cached->formatSlot].pixel);
    wrapper->cache = cached;
    return wrapper;
}

void ZEMGranny_ReleaseTexture(ModelTexture* entry) {
    if (entry->texture) entry->texture->Release();
    entry->texture = nullptr;
}
