// Player-style body textures, head textures and hair items.
#include "creatures/pc_body_textures.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/creature_appearance.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "render/image_load.h"
#include "render/model_texture.h"

// Builds the texture names for a hero's body and head and picks the matching hair item. RaceOf
// maps a model kind to a row of kRaces, which supplies the name, the folder and the skin words
// from which the names are put together. Body textures are only named here, while head textures
// are also loaded and painted, with gPCHeadTextureKeys remembering per party row what was painted
// last. Hair is chosen as an item id and attached to the creature.
int32_t gPCHeadTextureKeys[8][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
                                    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};

namespace {

// The values index kRaces, so both lists must keep the same order.
enum Race { kPCHM, kPCHF, kPCUM, kPCDM, kPCWM, kPCEM, kPCEF, kPCDT, kPCZM };

struct RaceInfo {
    const char* name;
    const char* folder;
    // Words for skins 1 and 2, found at skin - 1; any other skin uses no word or DEFAULT.
    const char* skins[2];
};
const RaceInfo kRaces[] = {
    {"PCHM", "grn_texture/pchm/", {"BLACK", "ASIAN"}},   {"PCHF", "grn_texture/pchf/", {"BLACK", "ASIAN"}},
    {"PCUM", "grn_texture/pcum/", {"DARK", "GREY"}},     {"PCDM", "grn_texture/pcdm/", {"BLACK", "ASIAN"}},
    {"PCWM", "grn_texture/pcwm/", {"DARK", "ORANGE"}},   {"PCEM", "grn_texture/pcem/", {"FATHIEN", "ASIAN"}},
    {"PCEF", "grn_texture/pcef/", {"FATHIEN", "ASIAN"}}, {"PCDT", "grn_texture/pcdt/", {"BROWN", "GREEN"}},
    {"PCZM", "grn_texture/pczm/", {"BROWN", "GREY"}},
};

// Indexed by part number, so the constants below and the literal 4 for the belt depend on this
// order.
const char* const kPartNames[kPCBodyParts] = {"TORSO", "PANTS", "GLOVES", "BOOTS", "BELT"};
const char* const kSetNames[kPCArmourSets] = {"DEFAULT",   "CHAINA",     "DOUBLETA",   "LEATHERA",     "PLATESILV",
                                              "PLATEDK",   "SAMURAIA",   "DYNASTYA",   "LEATHERSTUDA", "CHAINB",
                                              "NINJAA",    "ASSASIN",    "BLADEWITCH", "B&G",          "GOLDPLATE",
                                              "PLATECRIM", "PLATEBLACK", "DRAEDOTHA",  "DRAEDOTHB"};
const char* const kHairSuffix[4] = {"_HEADHAIRBLACK", "_HEADHAIRBLONDE", "_HEADHAIRBROWN", "_HEADHAIRRED"};

constexpr int kTorso = 0, kLeggings = 1, kGloves = 2, kBoots = 3;

bool In(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (v == x) return true;
    return false;
}

// The texture race of a kind, and whether the kind has it as its own (skin words apply).
Race RaceOf(int kind, bool* own) {
    *own = true;
    // Unlisted kinds borrow the PCHM textures, but own stays false for them, which keeps skin
    // words out of their armour names.
    switch (kind) {
        case 30:
            return kPCHM;
        case 32:
            return kPCHF;
        case 33:
        case 80:
            return kPCUM;
        case 49:
            return kPCDM;
        case 64:
        case 81:
            return kPCWM;
        case 65:
            return kPCEM;
        case 66:
            return kPCEF;
        case 75:
        case 78:
            return kPCDT;
        case 76:
        case 82:
            return kPCZM;
        default:
            *own = false;
            return kPCHM;
    }
}

// The torso and gloves pairs most races paint in their skin.
bool CommonSkinPair(int set, int part) {
    return (part == kTorso && In(set, {1, 3, 5, 9, 11})) || (part == kGloves && In(set, {3, 6}));
}

// Whether (set, part) takes the skin word on race `race`; for the male elf also where the
// name goes (own race, or the human textures).
bool SkinPair(Race race, int skin, int set, int part, bool* human) {
    *human = false;
    // Most races show skin in every part of the default outfit but the belt; PCHF, PCEF and PCZM
    // include the belt as well.
    const bool set0NoBelt = set == 0 && part != 4;
    switch (race) {
        case kPCHM:
        case kPCDM:
        case kPCWM:
            return set0NoBelt || CommonSkinPair(set, part);
        case kPCHF:
        case kPCEF:
            return set == 0 || (part == kTorso && In(set, {2, 5, 11, 12})) || (part == kGloves && In(set, {3, 6}));
        case kPCUM:
            return set0NoBelt || (part == kGloves && In(set, {3, 6}));
        case kPCDT:
            return (set == 0 && (part == kTorso || part == kGloves)) || CommonSkinPair(set, part);
        case kPCZM:
            return set == 0 || CommonSkinPair(set, part) ||
                   (part == kLeggings && In(set, {1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 14, 15, 17, 18}));
        case kPCEM:
            if (set0NoBelt) return true;
            // Skin 1 has elf pictures of its own, with set 6 torsos added. Skin 2 takes its word
            // into the human names, which is what `human` reports.
            if (skin == 1)
                return (part == kTorso && In(set, {1, 3, 5, 6, 9, 11})) || (part == kGloves && In(set, {3, 6}));
            *human = true;
            return CommonSkinPair(set, part);
    }
    return false;
}

void Copy(char* out, const char* text) { std::snprintf(out, kPCTextureNameBytes, "%s", text); }

// Loads the 16-bit picture "<folder><name>.bmp" into the model texture `into`.
void PaintFace(GOBJ* obj, const char* folder, const char* name, const char* into) {
    char path[2 * kPCTextureNameBytes + 8];
    std::snprintf(path, sizeof path, "%s%s.bmp", folder, name);
    Bmp16* image = Bmp16_Load(path);
    // A picture that cannot be loaded leaves the model's texture as it was.
    if (!image) return;
    SetZEMModelFaceTexture(obj->model, image, into);
    Bitmap_Free(image);
}

// Loads the 32-bit picture "<folder><name>.bmp" into every texture starting with `prefix`.
void PaintByName(GOBJ* obj, const char* folder, const char* name, const char* prefix) {
    char path[2 * kPCTextureNameBytes + 8];
    std::snprintf(path, sizeof path, "%s%s.bmp", folder, name);
    Bmp8888* image = Bmp8888_Load(path);
    if (!image) return;
    SetZEMModelTextureByName(obj->model, image, prefix);
    Bitmap_Free(image);
}

// The hair item with `base` for the full hair, base + 1 under an open helm (code 1) and,
// for the dwarf, base + 2 under code 2; 0 for every other helmet.
int ByHelmet(int base, int code, bool dwarf) {
    // Codes 0, 3 and 5 keep the full hair, so colour and style offsets must already be in `base`.
    if (code == 0 || code == 3 || code == 5) return base;
    if (code == 1) return base + 1;
    if (code == 2 && dwarf) return base + 2;
    return 0;
}

}  // namespace

const char* PCTextureRace(int kind) {
    bool own = false;
    return kRaces[RaceOf(kind, &own)].name;
}

// Fills three buffers of kPCTextureNameBytes each: the texture to replace on the model, and the
// folder and name of the picture to put there. `set` and `part` index the name tables unchecked,
// so they must be in range.
void GetPCArmourTextureName(int kind, int skin, int set, int part, char* modelTexture, char* folder, char* substitute) {
    bool own = false;
    const Race race = RaceOf(kind, &own);
    char text[kPCTextureNameBytes];
    std::snprintf(text, sizeof text, "%s_DEFAULT_%s", kRaces[race].name, kPartNames[part]);
    Copy(modelTexture, text);

    // The elves wear the human pictures, except their own default outfit and doublet torso.
    Race named = race;
    // Elf armour without a skin word uses the human name: kind 66 with skin 0, set 4 and part 1
    // gives PCHF_PLATESILV_PANTS.
    if ((race == kPCEM || race == kPCEF) && set != 0 && !(set == 2 && part == kTorso))
        named = race == kPCEM ? kPCHM : kPCHF;
    bool human = false;
    const bool skinned = own && (skin == 1 || skin == 2) && SkinPair(race, skin, set, part, &human);
    if (skinned && race == kPCEF) named = kPCEF;
    // Must follow the rule above, since it overrides it. Kind 65 with set 1 and the torso gives
    // PCEM_FATHIEN_CHAINA_TORSO for skin 1 but PCHM_ASIAN_CHAINA_TORSO for skin 2.
    if (skinned && race == kPCEM) named = human ? kPCHM : kPCEM;

    // The gloves of set 2 have a set name of their own.
    const char* setName = set == 2 && part == kGloves ? "DOUBLETAB" : kSetNames[set];
    if (skinned)
        std::snprintf(text, sizeof text, "%s_%s_%s_%s", kRaces[named].name, kRaces[race].skins[skin - 1], setName,
                      kPartNames[part]);
    else
        std::snprintf(text, sizeof text, "%s_%s_%s", kRaces[named].name, setName, kPartNames[part]);
    Copy(substitute, text);
    Copy(folder, kRaces[named].folder);
}

void SetPCHeadTextures(int row, GOBJ* obj, int kind, int skin, int hairColour) {
    if (row < 0 || row >= kPartyRows || !obj || !obj->model) return;
    bool own = false;
    const Race race = RaceOf(kind, &own);
    const RaceInfo& r = kRaces[race];
    int32_t* keys = gPCHeadTextureKeys[row];
    // Skin and hair colour packed into one key, so a change of either repaints the head: skin 2
    // with colour 3 gives 50. It is unambiguous while skin stays below 16.
    const int head = skin + 16 * hairColour;
    // What to paint is decided before the keys are overwritten below. The starting -1 matches no
    // ordinary skin, so the first call paints everything the race has.
    const bool face = keys[0] != skin;
    const bool eyes = keys[1] != skin && !In(race, {kPCDM, kPCWM, kPCDT, kPCZM});
    const bool headPart = keys[2] != head && race != kPCUM;
    if (keys[0] != skin) keys[0] = skin;
    if (keys[1] != skin) keys[1] = skin;
    if (keys[2] != head) keys[2] = head;

    const char* w = skin >= 1 && skin <= 2 ? r.skins[skin - 1] : "DEFAULT";
    char name[kPCTextureNameBytes], into[kPCTextureNameBytes];
    // Builds both names at once: the picture carries the skin word, the target on the model always
    // says DEFAULT.
    auto names = [&](const char* what, const char* target) {
        std::snprintf(name, sizeof name, "%s_%s%s", r.name, w, what);
        std::snprintf(into, sizeof into, "%s_DEFAULT%s", r.name, target);
    };
    if (face) {
        names("_FACE", "_FACE");
        PaintFace(obj, r.folder, name, into);
    }
    if (eyes) {
        names("_EYES_O", "_EYES_O");
        PaintFace(obj, r.folder, name, into);
    }
    if (headPart) {
        const bool plainHead = In(race, {kPCWM, kPCDT, kPCZM});
        // Three races have one head picture whatever the hair colour. For the others the colour
        // picks the suffix, so kind 32 with skin 0 and colour 2 loads PCHF_DEFAULT_HEADHAIRBROWN.
        names(plainHead ? "_HEAD" : hairColour >= 0 && hairColour <= 3 ? kHairSuffix[hairColour] : "", "_HEAD");
        PaintFace(obj, r.folder, name, into);
    }
    // Beard, tail and mane depend on the skin alone, so they follow the face and not the hair
    // colour.
    if (!face) return;
    if (race == kPCUM) {
        names("_BEARDTEETH", "");
        // Painted by prefix, so `into` is not used and its target text is left empty.
        PaintByName(obj, r.folder, name, "MASK_PCUM_DEFAULT_BEARDTEETHA");
    } else if (race == kPCWM || race == kPCZM) {
        names("_TAIL", "_TAIL");
        PaintFace(obj, r.folder, name, into);
        if (race == kPCWM) {
            names("_WYLVANMANE", "");
            PaintByName(obj, r.folder, name, "MASK_WYLVANMANEB");
        }
    }
}

// Returns 0 when no hair is to be shown. Ids run by style, then colour, then helmet form; the
// early returns catch the items that lie outside that pattern.
int GetPCHairItem(int kind, int helmetCode, int skin, int style, int colour) {
    const int code = helmetCode;
    switch (kind) {
        case 30:
        case 65: {
            if (style == 0) return 0;
            static const int kHuman[6] = {857, 865, 873, 881, 889, 897};
            static const int kElf[6] = {787, 795, 803, 811, 819, 827};
            const int* bases = kind == 30 ? kHuman : kElf;
            // Each style spans eight ids, four colours with two helmet forms each. Kind 30 with
            // style 2, colour 3 and code 1 gives 865 + 6 + 1 = 872. An unknown style falls back to
            // the first.
            const int base = style >= 1 && style <= 6 ? bases[style - 1] : bases[0];
            return ByHelmet(base + 2 * colour, code, false);
        }
        case 32: {
            // For style 0 only colour 0 gets past these lines unless the colour is out of range,
            // and it then uses base 835.
            if (style == 0) {
                if (code == 5) return 909 + colour;
                if (colour == 1) return code == 0 ? 203 : (code == 1 || code == 3) ? 285 : 0;
                if (colour == 2) return ByHelmet(837, code, false);
                if (colour == 3) return ByHelmet(839, code, false);
            }
            const int base = style == 1 ? 841 : style == 2 ? 849 : 835;
            return ByHelmet(base + 2 * colour, code, false);
        }
        case 66: {
            // Colours 0 and 1 fall through to base 765, giving 765 and 767.
            if (style == 0) {
                if (colour == 2) return code == 0 ? 291 : code == 1 ? 292 : 0;
                if (colour == 3) return ByHelmet(769, code, false);
            }
            const int base = style == 1 ? 771 : style == 2 ? 779 : 765;
            return ByHelmet(base + 2 * colour, code, false);
        }
        case 49: {
            if (style == 0) {
                if (colour == 2) return code == 0 ? 283 : code == 1 ? 286 : code == 2 ? 287 : 0;
                if (colour == 3) return ByHelmet(738, code, true);
            }
            const int base = style == 1 ? 741 : style == 2 ? 753 : 732;
            // This kind has three helmet forms, so colours lie three ids apart: style 1, colour 2
            // and code 2 give 741 + 6 + 2 = 749.
            return ByHelmet(base + 3 * colour, code, true);
        }
        case 64:
        case 81: {
            const int base = skin == 1 ? 905 : skin == 2 ? 907 : 284;
            // Code 1 is answered before ByHelmet because the default skin breaks the base + 1
            // rule: its item is 284, but 288 under the helm.
            if (code == 1) return skin == 1 ? 906 : skin == 2 ? 908 : 288;
            return ByHelmet(base, code, false);
        }
        case 75:
        case 78:
            return ByHelmet(317, code, false);
        default:
            return 0;
    }
}

void AttachPCHairModel(int row, int helmetCode) {
    if (!Monster_RowInTable(row)) return;
    // Rows outside the party have no hero record, so they use the creature's own kind with skin,
    // style and colour 0.
    int kind = Monster[row].modelKind, skin = 0, style = 0, colour = 0;
    if (row < kPartyRows) {
        const PCRecord& pc = gPCData[row];
        kind = pc.modelKind;
        skin = pc.skinVariant;
        style = pc.hairStyle;
        colour = pc.hairColour;
    }
    const int item = GetPCHairItem(kind, helmetCode, skin, style, colour);
    // This also stops the 0 that means no hair, before gItemData is indexed.
    if (item < 1 || item > kMaxItemId) return;
    ZEMAttachItem(row, item, gItemData[item].flags & ITEM_HAIR ? ATTACH_ANIMATED : kAttachHair);
}
