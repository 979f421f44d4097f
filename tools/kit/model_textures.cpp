// Pictures the model manager repaints model textures with: faces of the player races in
// their texture folders and the substitute monster textures.
#include <cctype>
#include <string>
#include <vector>

#include "tools/kit/datakit.h"
#include "tools/kit/model_files.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {

// A texture race, its two skin words and the face tint of each skin (default first).
struct RaceFaces {
    // Used as written in file names and in lower case as the folder name.
    const char* race;
    // Words for skins 1 and 2, read as skins[skin - 1]; skin 0 has no word of its own here.
    const char* skins[2];
    uint8_t tint[3][3];
};
// A new row alone is not enough for a race with special features: WriteDemoModelTextures picks
// eyes, head, hair, tail and the like by comparing race names, and a race it does not mention gets
// eyes and the hair set.
const RaceFaces kRaceFaces[] = {
    {"PCHM", {"BLACK", "ASIAN"}, {{190, 150, 120}, {110, 75, 55}, {215, 180, 140}}},
    {"PCHF", {"BLACK", "ASIAN"}, {{200, 160, 135}, {115, 80, 60}, {220, 185, 150}}},
    {"PCDM", {"BLACK", "ASIAN"}, {{180, 130, 100}, {100, 70, 50}, {205, 165, 125}}},
    {"PCEM", {"FATHIEN", "ASIAN"}, {{210, 190, 160}, {170, 200, 210}, {225, 195, 150}}},
    {"PCEF", {"FATHIEN", "ASIAN"}, {{215, 195, 170}, {175, 205, 215}, {230, 200, 160}}},
    {"PCWM", {"DARK", "ORANGE"}, {{150, 140, 130}, {80, 70, 65}, {210, 130, 60}}},
    {"PCUM", {"DARK", "GREY"}, {{120, 150, 100}, {70, 95, 60}, {140, 140, 140}}},
    {"PCZM", {"BROWN", "GREY"}, {{110, 160, 140}, {120, 90, 60}, {130, 135, 135}}},
    {"PCDT", {"BROWN", "GREEN"}, {{140, 120, 160}, {115, 85, 60}, {90, 150, 80}}},
};

// The armour texture sets by number, and the colour each paints.
constexpr int kArmourSets = 19;
// Runs parallel to kArmourColours below; both must keep the same order.
const char* const kArmourSetNames[kArmourSets] = {"DEFAULT",   "CHAINA",     "DOUBLETA",   "LEATHERA",     "PLATESILV",
                                                  "PLATEDK",   "SAMURAIA",   "DYNASTYA",   "LEATHERSTUDA", "CHAINB",
                                                  "NINJAA",    "ASSASIN",    "BLADEWITCH", "B&G",          "GOLDPLATE",
                                                  "PLATECRIM", "PLATEBLACK", "DRAEDOTHA",  "DRAEDOTHB"};
// The first row is never shown, as the DEFAULT set is painted in the bare skin tint.
const uint8_t kArmourColours[kArmourSets][3] = {
    {0, 0, 0},      {150, 155, 165}, {120, 40, 40},   {110, 75, 40}, {200, 200, 210}, {60, 60, 70},  {170, 30, 30},
    {200, 160, 40}, {90, 60, 30},    {130, 135, 140}, {20, 20, 25},  {50, 30, 60},    {40, 120, 60}, {30, 60, 140},
    {230, 190, 50}, {150, 20, 20},   {15, 15, 15},    {80, 20, 90},  {100, 30, 110}};

// Substitute monster textures: the picture's name and the size of the texture it replaces.
struct MonsterPicture {
    const char* name;
    // Used for both width and height, so the pictures are square.
    int size;
    uint8_t colour[3];
};
const MonsterPicture kMonsterPictures[] = {
    {"ogreheadhairtex", kHumanoidFaceSize, {70, 50, 35}},  // hair over the ogre's "ogreheadtex"
};

std::string Lower(std::string s) {
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, which a signed char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Write(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes,
           std::vector<std::string>* names, std::string* error) {
    // The name is recorded before the write, so after a failure the list ends with the file that
    // could not be written. A null list is allowed.
    if (names) names->push_back(relative);
    return WriteFileBytes(root, relative, bytes, error);
}

bool WriteModelTexturesStep(const std::string& root, std::string* error) { return WriteDemoModelTextures(root, error); }

}  // namespace

// Stops at the first failed write and returns false; files written before that stay on disk. The
// armour loop alone makes 19 sets of 5 parts, 95 pictures for each skin of a race.
bool WriteDemoModelTextures(const std::string& root, std::string* error, std::vector<std::string>* names) {
    // The empty suffix is deliberate in effect: it writes the bare stem, such as
    // "PCHM_DEFAULT.bmp", in the hair colour.
    const char* const kHairSuffixes[] = {"_HEADHAIRBLACK", "_HEADHAIRBLONDE", "_HEADHAIRBROWN", "_HEADHAIRRED", ""};
    for (const RaceFaces& r : kRaceFaces) {
        const std::string race = r.race;
        const std::string folder = "grn_texture/" + Lower(race) + "/";
        // Eyes and head are separate choices: PCDM goes without eyes but still gets the hair
        // pictures, while PCUM has eyes and neither a head nor hair.
        const bool eyes = race != "PCDM" && race != "PCWM" && race != "PCDT" && race != "PCZM";
        const bool plainHead = race == "PCWM" || race == "PCDT" || race == "PCZM";
        for (int skin = 0; skin < 3; ++skin) {
            const std::string stem = folder + race + "_" + (skin == 0 ? "DEFAULT" : r.skins[skin - 1]);
            const uint8_t* tint = r.tint[skin];
            // A third of the tint, for hair, eyes and the like: {190, 150, 120} becomes {63, 50,
            // 40}.
            const uint8_t dark[3] = {static_cast<uint8_t>(tint[0] / 3), static_cast<uint8_t>(tint[1] / 3),
                                     static_cast<uint8_t>(tint[2] / 3)};
            // Pictures of the head's size: face, eyes, head or hair, race features.
            std::vector<std::pair<std::string, const uint8_t*>> small = {{"_FACE", tint}};
            if (eyes) small.push_back({"_EYES_O", dark});
            if (plainHead)
                small.push_back({"_HEAD", tint});
            else if (race != "PCUM")
                for (const char* hair : kHairSuffixes) small.push_back({hair, dark});
            if (race == "PCUM") small.push_back({"_BEARDTEETH", dark});
            if (race == "PCWM") small.push_back({"_WYLVANMANE", dark});
            if (race == "PCWM" || race == "PCZM") small.push_back({"_TAIL", tint});
            for (const auto& [suffix, colour] : small) {
                auto pixels = CheckerPixels(kHumanoidFaceSize, colour);
                if (!Write(root, stem + suffix + ".bmp", Bmp24Bytes(kHumanoidFaceSize, kHumanoidFaceSize, pixels),
                           names, error))
                    return false;
            }
            // Every armour set's body parts, each set its own colour over the skin; with a skin
            // word the set's name follows it ("PCHM_BLACK_DEFAULT_TORSO").
            const std::string skinStem = folder + race + (skin == 0 ? "" : std::string("_") + r.skins[skin - 1]);
            for (int set = 0; set < kArmourSets; ++set) {
                const uint8_t* a = kArmourColours[set];
                // The average of armour and skin, rounded down: CHAINA {150, 155, 165} over PCHM's
                // default tint {190, 150, 120} gives {170, 152, 142}. The sums are computed as
                // int, so they do not wrap at 255.
                const uint8_t colour[3] = {static_cast<uint8_t>((a[0] + tint[0]) / 2),
                                           static_cast<uint8_t>((a[1] + tint[1]) / 2),
                                           static_cast<uint8_t>((a[2] + tint[2]) / 2)};
                // Averaging with the black first row would halve the skin tint, so set 0 bypasses
                // the mix.
                const uint8_t* shown = set == 0 ? tint : colour;
                for (int part = 0; part < 5; ++part) {
                    // Set 2 is DOUBLETA and part 2 the gloves: that one picture is named with
                    // DOUBLETAB, as in "PCHM_DOUBLETAB_GLOVES", but keeps DOUBLETA's colour.
                    const char* setName = set == 2 && part == 2 ? "DOUBLETAB" : kArmourSetNames[set];
                    auto pixels = CheckerPixels(kHumanoidOutfitSize, shown);
                    if (!Write(root, skinStem + "_" + setName + "_" + kOutfitParts[part] + ".bmp",
                               Bmp24Bytes(kHumanoidOutfitSize, kHumanoidOutfitSize, pixels), names, error))
                        return false;
                }
            }
        }
    }
    // Monster pictures do not depend on race or skin, so they are written once, after the races.
    for (const MonsterPicture& m : kMonsterPictures) {
        std::string file = std::string("grn_texture/monster/") + m.name + ".bmp";
        if (!Write(root, file, Bmp24Bytes(m.size, m.size, CheckerPixels(m.size, m.colour)), names, error)) return false;
    }
    return true;
}

VX_DEMO_STEP(model_textures, 41, WriteModelTexturesStep);

}  // namespace kit
