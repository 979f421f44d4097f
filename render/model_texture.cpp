// Model textures: one card texture per image of a model file, classified by name, with the
// colour pass; the texture-class formats; material texture look-up.
#include "render/model_texture.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/card_device.h"
#include "render/model_local.h"
#include "render/model_manager.h"
#include "render/model_pending.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

namespace {
// Alpha kinds shared by the name list and ClassifyModelTexture. In a list row kNone means that the
// row has no say: a match leaves the alpha kind found so far as it is.
constexpr uint8_t kNone = 0, kMask = 1, kBlend = 2;
}  // namespace

// ClassifyModelTexture searches this from the top and stops at the first hit. The whole stem has
// to match, so "BANGS.tga" finds "BANGS" but "BANGS2.tga" does not. The number of rows must equal
// kModelNamedTextures: with fewer, the remaining rows would have null names, which the search
// would hand to strcasecmp.
const ModelNamedTexture kModelNamedTextureList[kModelNamedTextures] = {
    // Cloth and banners: two-sided.
    {"PCCAPELEATHER", MATF_TWOSIDED, kNone},
    {"PCCAPECLOTH", MATF_TWOSIDED, kNone},
    {"PCCAPESILK", MATF_TWOSIDED, kNone},
    {"PCCAPEFUR", MATF_TWOSIDED, kNone},
    {"PCROBEHEM", MATF_TWOSIDED, kNone},
    {"PCSKIRTCLOTH", MATF_TWOSIDED, kNone},
    {"PCSASHRED", MATF_TWOSIDED, kNone},
    {"PCSASHBLUE", MATF_TWOSIDED, kNone},
    {"BANNERCLOTHRED", MATF_TWOSIDED, kNone},
    {"BANNERCLOTHBLUE", MATF_TWOSIDED, kNone},
    {"BANNERCLOTHGOLD", MATF_TWOSIDED, kNone},
    {"TAPESTRYHUNT", MATF_TWOSIDED, kNone},
    {"TAPESTRYKINGS", MATF_TWOSIDED, kNone},
    {"SAILCANVAS", MATF_TWOSIDED, kNone},
    {"TENTCANVAS", MATF_TWOSIDED, kNone},
    {"AWNINGSTRIPED", MATF_TWOSIDED, kNone},
    {"FLAGPENNANT", MATF_TWOSIDED, kNone},
    {"CURTAINVELVET", MATF_TWOSIDED, kNone},
    {"ROPELADDER", MATF_TWOSIDED, kNone},
    // Hair, fences, grass, canopy planes: masked and two-sided.
    {"BANGS", MATF_TWOSIDED, kMask},
    {"CANOPYPLANEPINE", MATF_TWOSIDED, kMask},
    {"CANOPYPLANEOAK", MATF_TWOSIDED, kMask},
    {"CANOPYPLANEBIRCH", MATF_TWOSIDED, kMask},
    {"CANOPYPLANEWILLOW", MATF_TWOSIDED, kMask},
    {"HAIRFRINGE", MATF_TWOSIDED, kMask},
    {"HAIRBRAID", MATF_TWOSIDED, kMask},
    {"HAIRPONYTAIL", MATF_TWOSIDED, kMask},
    {"BEARDSHORT", MATF_TWOSIDED, kMask},
    {"BEARDLONG", MATF_TWOSIDED, kMask},
    {"MANEFUR", MATF_TWOSIDED, kMask},
    {"FEATHERPLUME", MATF_TWOSIDED, kMask},
    {"FENCEWICKER", MATF_TWOSIDED, kMask},
    {"CHAINLINKS", MATF_TWOSIDED, kMask},
    {"GRATEIRON", MATF_TWOSIDED, kMask},
    {"NETFISHING", MATF_TWOSIDED, kMask},
    {"LATTICEWOOD", MATF_TWOSIDED, kMask},
    {"VINEIVY", MATF_TWOSIDED, kMask},
    {"VINEHANGING", MATF_TWOSIDED, kMask},
    {"GRASSTUFT", MATF_TWOSIDED, kMask},
    {"FERNFROND", MATF_TWOSIDED, kMask},
    {"REEDSMARSH", MATF_TWOSIDED, kMask},
    // Tree branches and shrubs: foliage, masked.
    {"TreewideAbranch", MATF_FOLIAGE, kMask},
    {"TreewideBbranch", MATF_FOLIAGE, kMask},
    {"TreewideCbranch", MATF_FOLIAGE, kMask},
    {"TreetallAbranch", MATF_FOLIAGE, kMask},
    {"TreetallBbranch", MATF_FOLIAGE, kMask},
    {"PineAbranch", MATF_FOLIAGE, kMask},
    {"PineBbranch", MATF_FOLIAGE, kMask},
    {"BirchAbranch", MATF_FOLIAGE, kMask},
    {"WillowAbranch", MATF_FOLIAGE, kMask},
    {"OakAbranch", MATF_FOLIAGE, kMask},
    {"ShrubAleaves", MATF_FOLIAGE, kMask},
    {"ShrubBleaves", MATF_FOLIAGE, kMask},
    {"BushBerryleaves", MATF_FOLIAGE, kMask},
    {"DeadtreeAbranch", MATF_FOLIAGE, kMask},
    {"PalmAfrond", MATF_FOLIAGE, kMask},
    // Hedges and vine canopies: foliage, masked and two-sided.
    {"HedgeAleaves", MATF_FOLIAGE | MATF_TWOSIDED, kMask},
    {"VineCanopyA", MATF_FOLIAGE | MATF_TWOSIDED, kMask},
    // Cobwebs, smoke, glass, flames: 8-bit alpha.
    {"SKELHAIRTEX1ALPHA", 0, kBlend},
    {"SKELHAIRTEX2ALPHA", 0, kBlend},
    {"SKELHAIRTEX3ALPHA", 0, kBlend},
    {"COBWEBATIF", 0, kBlend},
    {"COBWEBCORNER", 0, kBlend},
    {"COBWEBSTRAND", 0, kBlend},
    {"SMOKEPLUME", 0, kBlend},
    {"STEAMVENT", 0, kBlend},
    {"WINDOWGLASSLEADED", 0, kBlend},
    {"WINDOWGLASSSTAINED", 0, kBlend},
    {"ICECRYSTAL", 0, kBlend},
    {"GHOSTSHROUD", 0, kBlend},
    {"WATERFALLSHEET", 0, kBlend},
    {"MISTBANK", 0, kBlend},
    {"GLASSBOTTLE", 0, kBlend},
    {"CANDLEFLAME", 0, kBlend},
    {"TORCHFLAME", 0, kBlend},
    {"SHADOWBLOB", 0, kBlend},
    {"LANTERNGLASS", 0, kBlend},
    // Veils and wings: 8-bit alpha and two-sided.
    {"VEILSILK", MATF_TWOSIDED, kBlend},
    {"WINGMEMBRANE", MATF_TWOSIDED, kBlend},
    {"DRAGONFLYWING", MATF_TWOSIDED, kBlend},
    {"BUTTERFLYWING", MATF_TWOSIDED, kBlend},
    {"JELLYFISHBELL", MATF_TWOSIDED, kBlend},
};

// Indexed by texture class: alpha, mask, opaque. These are starting values, and
// SearchModelTextureFormats overwrites a row when the card offers a format it knows for it. The
// two halves of a row must describe the same texels, because images are converted with the first
// and the card texture is created with the second.
ModelTexFormat gModelTexFormats[3] = {
    {plat::PixelFormat_BGRA8888, plat::FMT_A8R8G8B8},
    {plat::PixelFormat_BGRA5551, plat::FMT_A1R5G5B5},
    {plat::PixelFormat_BGR565, plat::FMT_R5G6B5},
};
// These three values together are the neutral setting, at which AdjustTextureColour returns at
// once. ColourPass ends by writing them back, so a setting made elsewhere lasts only until the
// next pass.
float gTexSaturation = 1.0f;
float gTexContrast = 1.0f;
float gTexBrightness = 0.0f;

namespace {

// A name shorter than the prefix does not match, because the comparison then meets the name's
// terminator.
bool StartsWith(const char* name, const char* prefix) { return strncasecmp(name, prefix, std::strlen(prefix)) == 0; }

double Clamp255(double v) { return std::clamp(v, 0.0, 255.0); }

// Cuts at the last separator of either kind, so "a/b\c.tga" gives "c.tga". The result points into
// the string passed in and is valid only while that string lives unchanged.
const char* BaseName(const std::string& full) {
    size_t slash = full.find_last_of("\\/");
    return full.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// The colour pass over a freshly filled texture level, in the level's own layout: each
// texel's colour is adjusted and its alpha kept.
void ColourPass(uint8_t* bits, int pitch, int width, int height, plat::PixelFormat format) {
    const plat::PixelLayout& layout = *plat::GetPixelLayout(format);
    // The settings reach AdjustTextureColour through the globals, so two passes must not run at
    // the same time. With these values (200, 100, 50) first becomes (201, 101, 51); its luma is
    // about 135.5, and stretching each channel's distance from it by 1.55 gives (237, 82, 4).
    gTexSaturation = 1.55f;
    gTexContrast = 1.0f;
    gTexBrightness = 1.0f;
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the pitch, which can be larger than the width times the texel size.
        // The product is widened first so that it is not computed as an int.
        uint8_t* p = bits + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x, p += layout.bytesPerPixel) {
            int argb[4];
            ModelTexel_Unpack(layout, ModelTexel_Read(p, layout.bytesPerPixel), argb);
            // Only entries 1 to 3 are handed over; argb[0], the alpha, goes back into the texel as
            // it was read.
            AdjustTextureColour(&argb[1], &argb[2], &argb[3]);
            ModelTexel_Write(p, layout.bytesPerPixel, ModelTexel_Pack(layout, argb));
        }
    }
    // Back to neutral, so that later callers of AdjustTextureColour get their colours unchanged.
    gTexSaturation = 1.0f;
    gTexContrast = 1.0f;
    gTexBrightness = 0.0f;
}

}  // namespace

// Spreads a texel into alpha, red, green and blue, in that order, each on a 0..255 scale.
// ModelTexel_Pack is the inverse, and an unpack followed by a pack returns the same channel bits.
void ModelTexel_Unpack(const plat::PixelLayout& layout, uint32_t texel, int argb[4]) {
    for (int c = 0; c < 4; ++c) {
        int bits = layout.bits[c];
        // A narrow channel is shifted up with its low bits left zero, so a full 5-bit channel (31)
        // reads as 248 and a set 1-bit alpha as 128. A channel the layout lacks reads as 255,
        // which makes texels without alpha opaque.
        argb[c] = bits ? static_cast<int>((texel >> layout.shift[c]) & ((1u << bits) - 1)) << (8 - bits) : 255;
    }
}

// Clamps each channel and keeps its top bits: 237 in a 5-bit channel is stored as 29 and reads
// back as 232. Channels with no bits in the layout are dropped.
uint32_t ModelTexel_Pack(const plat::PixelLayout& layout, const int argb[4]) {
    uint32_t texel = 0;
    for (int c = 0; c < 4; ++c)
        if (int bits = layout.bits[c])
            texel |= (static_cast<uint32_t>(std::clamp(argb[c], 0, 255)) >> (8 - bits)) << layout.shift[c];
    return texel;
}

// Puts the texel together byte by byte, lowest first, so 34 12 in memory gives 0x1234. This works
// for 2, 3 and 4 byte texels and needs no alignment.
uint32_t ModelTexel_Read(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
    return v;
}

// Mirrors ModelTexel_Read and touches exactly `bytes` bytes, so a 3-byte texel does not spill into
// its neighbour.
void ModelTexel_Write(uint8_t* p, int bytes, uint32_t texel) {
    for (int k = 0; k < bytes; ++k) p[k] = static_cast<uint8_t>(texel >> (8 * k));
}

// On false `out` is left unset, so callers must test the result before using it.
bool ModelTexture_Layout(plat::Format format, plat::PixelFormat* out) {
    switch (format) {
        case plat::FMT_A8R8G8B8:
        // Shares the layout with alpha; the unused top byte is then read and written as if it were
        // alpha.
        case plat::FMT_X8R8G8B8:
            *out = plat::PixelFormat_BGRA8888;
            return true;
        case plat::FMT_A4R4G4B4:
            *out = plat::PixelFormat_BGRA4444;
            return true;
        case plat::FMT_A1R5G5B5:
            *out = plat::PixelFormat_BGRA5551;
            return true;
        case plat::FMT_R5G6B5:
            *out = plat::PixelFormat_BGR565;
            return true;
        case plat::FMT_X1R5G5B5:
            *out = plat::PixelFormat_BGR555;
            return true;
        case plat::FMT_R8G8B8:
            *out = plat::PixelFormat_BGR888;
            return true;
        default:
            return false;
    }
}

// The order matters: brightness is added first, contrast then scales around 127, and saturation
// comes last. The clamp after each step means that a later step cannot bring back what an earlier
// one cut off.
void AdjustTextureColour(int* red, int* green, int* blue) {
    if (gTexSaturation == 1.0f && gTexBrightness == 0.0f && gTexContrast == 1.0f) return;
    double c[3] = {static_cast<double>(*red), static_cast<double>(*green), static_cast<double>(*blue)};
    for (double& v : c) v = Clamp255(v + gTexBrightness);
    for (double& v : c) v = Clamp255((v - 127.0) * gTexContrast + 127.0);
    // A weighted root mean square of the channels. For a grey all three are equal and the weights
    // add up to 1, so luma equals the channel and saturation has practically no effect.
    double luma = std::sqrt(0.299 * c[0] * c[0] + 0.587 * c[1] * c[1] + 0.114 * c[2] * c[2]);
    // Moves each channel away from luma for a saturation above 1 and towards it below 1; 0 would
    // give a plain grey.
    for (double& v : c) v = Clamp255(luma + (v - luma) * gTexSaturation);
    *red = static_cast<int>(c[0]);
    *green = static_cast<int>(c[1]);
    *blue = static_cast<int>(c[2]);
}

// Works in three steps: a scrolling prefix, then the unlit prefixes, then one chain that picks the
// alpha kind and further flags. Only names that no prefix in the chain claims are looked up in
// kModelNamedTextureList. All outputs are written on every path.
void ClassifyModelTexture(const char* name, uint16_t* flags, int32_t* format, int32_t* scrollU, int32_t* scrollV) {
    uint16_t f = 0;
    uint8_t alpha = kNone;
    *scrollU = *scrollV = 0;
    if (StartsWith(name, "SCR")) {
        // "SCR", the alpha kind, then sign letter and digit for u and for v. Characters
        // past the name's end or that are not digits give no speed.
        size_t len = std::strlen(name);
        // Reads past the end as a terminator, so a short name such as "SCRA" is handled without
        // touching memory beyond it. Letters come back in upper case.
        auto at = [&](size_t i) {
            return i < len ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[i]))) : '\0';
        };
        if (at(3) == 'A') alpha = kBlend;
        if (at(3) == 'G') alpha = kBlend, f |= MATF_UNLIT;
        // Only 'N' makes the speed negative; any other sign character counts as plus.
        // "SCRAP2N3.tga" therefore gives alpha blending, u = 2 and v = -3.
        auto speed = [&](size_t sign, size_t digit) {
            char d = at(digit);
            if (d < '0' || d > '9') return 0;
            return at(sign) == 'N' ? -(d - '0') : d - '0';
        };
        *scrollU = speed(4, 5);
        *scrollV = speed(6, 7);
    }
    // Kept apart from the chain below because these prefixes can carry a second meaning: "GSRT" is
    // also sorted and "GLOW" also blended. "LITE" only sets the flag, so such a name still goes on
    // to the list.
    if (StartsWith(name, "GSRT") || StartsWith(name, "LITE") || StartsWith(name, "GLOW")) f |= MATF_UNLIT;
    if (StartsWith(name, "ALPH") || StartsWith(name, "GLOW")) {
        alpha = kBlend;
    } else if (StartsWith(name, "ALPD")) {
        alpha = kBlend, f |= MATF_TWOSIDED;
    } else if (StartsWith(name, "SORT") || StartsWith(name, "GSRT")) {
        alpha = kBlend, f |= MATF_SORTED;
    } else if (StartsWith(name, "SORD")) {
        alpha = kBlend, f |= MATF_SORTED | MATF_TWOSIDED;
    } else if (StartsWith(name, "MASK")) {
        alpha = kMask;
    } else if (StartsWith(name, "MASD")) {
        alpha = kMask, f |= MATF_TWOSIDED;
    } else {
        std::string stem = name;
        // Only the last extension is removed: "A.B.tga" is looked up as "A.B".
        size_t dot = stem.rfind('.');
        if (dot != std::string::npos) stem.resize(dot);
        for (const ModelNamedTexture& n : kModelNamedTextureList)
            if (strcasecmp(stem.c_str(), n.name) == 0) {
                f |= n.flags;
                // A row that only adds flags must not wipe out an alpha kind set by an "SCRA" or
                // "SCRG" name.
                if (n.alpha != kNone) alpha = n.alpha;
                break;
            }
    }
    if (alpha == kBlend) {
        *format = kModelTexAlpha;
        f |= MATF_ALPHA;
    } else if (alpha == kMask) {
        *format = kModelTexAlpha;
        f |= MATF_MASK;
    } else {
        *format = kModelTexOpaque;
    }
    *flags = f;
}

// Copies the card's chosen formats into gModelTexFormats, one class at a time. A class whose
// format is not recognised gets a status message and keeps the row it had. Run it before textures
// are created, since each is made with the row in force at that moment.
int SearchModelTextureFormats() {
    const CardDevice* card = API.card;
    // Without a card every slot reads as unknown, so all three classes are reported and none is
    // changed.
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

// Fills the record's texture array in the order of the file's images, so index t means the same
// image in both.
void LoadZEMGrannyModelTextures(ModelInfo* record) {
    if (!record->fileInfo) {
        std::snprintf(gMessageBuffer, kMessageBufferBytes,
                      "LoadZEMGrannyModelTextures: GrannyGetFileInfo() Error on %s", record->name);
        ShowStatusMessage(gMessageBuffer);
        return;
    }
    const auto& textures = record->fileInfo->textures;
    record->textureCount = static_cast<int32_t>(textures.size());
    // The trailing parentheses zero every entry. An image that fails to load thus keeps a null
    // texture, which is how other code recognises it; the array never gets shorter.
    record->textures = textures.empty() ? nullptr : new ModelTexture[textures.size()]();
    for (size_t t = 0; t < textures.size(); ++t) ZEMGranny_CreateCardTexture(&record->textures[t], &textures[t]);
}

// Names the entry, classifies it by that name, creates a one-level card texture in the format of
// its class and fills it. The entry gets its texture pointer only at the end, so after a failure
// it still holds null.
void ZEMGranny_CreateCardTexture(ModelTexture* entry, const plat::ModelTexture* texture) {
    std::snprintf(entry->name, sizeof entry->name, "%s", BaseName(texture->fileName));
    // An image without a size clears the whole entry, its name included, so no later search by
    // name can find it.
    if (texture->width <= 0 || texture->height <= 0) {
        *entry = ModelTexture{};
        return;
    }
    uint16_t flags;
    int32_t format;
    ClassifyModelTexture(entry->name, &flags, &format, &entry->scrollU, &entry->scrollV);
    // The classifier returns one of the class constants, so the index is within the table.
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
        // The colour pass needs real texels, so it runs only when the image was converted. It has
        // to happen before the unlock, while the bits can still be reached.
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

// Looks among the model's own textures first and then in the shared cache. Only the second way
// allocates, and it does so on each call; the caller can tell the two apart by `cache`, which is
// set only on a new record.
ModelTexture* ZEMGranny_MaterialTexture(ModelInfo* record, const plat::ModelMaterial* material) {
    const plat::ModelTexture* diffuse = plat::GetMaterialTextureByType(material, plat::MaterialTexture_Diffuse);
    if (!diffuse) return nullptr;
    const char* name = BaseName(diffuse->fileName);
    // Entries whose card texture could not be made are passed over, so such a name falls through
    // to the cache. The comparison is case-sensitive.
    for (int t = 0; t < record->textureCount; ++t)
        if (record->textures[t].texture && std::strcmp(record->textures[t].name, name) == 0)
            return &record->textures[t];
    CacheTex* cached = loadCacheTexture(name);
    if (!cached) return nullptr;
    auto* wrapper = new ModelTexture{};
    std::snprintf(wrapper->name, sizeof wrapper->name, "%s", cached->name);
    // The pointer is copied without taking a reference here; the record stands for the cache
    // entry's texture.
    wrapper->texture = cached->texture;
    wrapper->flags = cached->flags;
    wrapper->format = cached->formatSlot;
    wrapper->scrollU = cached->tune[0];
    wrapper->scrollV = cached->tune[1];
    // A cache entry without a card texture still gives a record, with width and height left at 0.
    if (cached->texture) {
        wrapper->width = cached->texture->width();
        wrapper->height = cached->texture->height();
    }
    wrapper->pixelFormat = *plat::GetPixelLayout(gModelTexFormats[cached->formatSlot].pixel);
    wrapper->cache = cached;
    return wrapper;
}

// Clearing the pointer makes a second call harmless. The record itself is not freed; that stays
// with its owner.
void ZEMGranny_ReleaseTexture(ModelTexture* entry) {
    if (entry->texture) entry->texture->Release();
    entry->texture = nullptr;
}
