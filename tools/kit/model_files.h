// Procedural models of the demo tree: a jointed humanoid body with its animation set for the
// player-character and generic creature models, a prop and an item, their ".LOD" side files
// and textures. Files go to "grn_model/" (and "CacheTex/") under the names the game asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/glb_writer.h"

namespace kit {

// What a humanoid body looks like: height in model units, girth factor, skin colour.
struct HumanoidLook {
    std::string prefix;  // names its textures: "<prefix>_BODY.png", the face texture
    float height = 250;
    float girth = 1;
    uint8_t colour[3] = {180, 140, 110};
    std::string faceTexture;  // the head's texture name; empty for the race's default face
    // Player bodies wear their outfit as textures: "<prefix>_DEFAULT_TORSO.png", "_PANTS",
    // "_GLOVES", "_BOOTS" and "_BELT" in place of the one body texture.
    bool outfit = false;
};

// A humanoid's hands hold a weapon's grip raised before them, a little outwards: each hand's
// base bone ("HandRBase") is turned at rest so that its -y points that way, towards its grip
// bone ("HandR"). Held weapons are modelled along their -y from the grip.

// The outfit's body parts in texture order, and which part each body segment shows.
extern const char* const kOutfitParts[5];

constexpr int kHumanoidFaceSize = 16;    // texels a side of the head's texture
constexpr int kHumanoidBodySize = 32;    // texels a side of the body's texture
constexpr int kHumanoidOutfitSize = 16;  // texels a side of each outfit part's texture

enum class Motion { Idle, Walk, Run, AttackUpper, AttackFull, Hit, Death, Dead };

// The humanoid skeleton's bone names, parents before children.
const std::vector<std::string>& HumanoidBoneNames();
// Bones an upper-body motion moves (the spine from "Bip01 Spine1" up, arms and head).
bool HumanoidBoneIsUpper(const std::string& name);

// The skinned body (meshes "BODY" and "HEAD") with embedded textures.
GlbScene HumanoidBody(const HumanoidLook& look);
// A helmet on the same skeleton, sharing the body texture's name.
GlbScene HumanoidHelmet(const HumanoidLook& look);
// Hair on the same skeleton (an animated attachment): a cap over the head and a tail down
// the back, in one colour.
GlbScene HumanoidHair(const HumanoidLook& look, const std::string& name, const uint8_t* colour);
// One animation on the humanoid skeleton (no meshes).
GlbScene HumanoidAnimation(const HumanoidLook& look, Motion motion, const std::string& name);
// Which motion an animation file of the game shows, from words in its name.
Motion MotionForFileName(const std::string& fileName);

// The demo chest (prop model 0): a base, a lid that opens, an emitter point.
GlbScene ChestProp();
// The demo bridge (prop model 1): a deck ("FLOOR0_DECK") on piers, railings, a gatehouse.
GlbScene BridgeProp();

// A ".LOD" side file for the first model of `scene`: per mesh the runtime's own vertices,
// the indices and one group per primitive.
std::vector<uint8_t> LodBytes(const GlbScene& scene);

// A texture image: a checker of the colour and a darker shade.
std::vector<uint8_t> CheckerPng(int size, const uint8_t* colour);
// The same checker as 0xRRGGBB values, top row first (for the BMP pictures).
std::vector<uint32_t> CheckerPixels(int size, const uint8_t* colour);

// Pictures model textures are repainted with, for every player race and skin word
// ("grn_texture/<race>/<RACE>_<SKIN>..."): face, eyes, head or hair colours and race
// features at the head texture's size, the default outfit's body parts at the body
// texture's size; and the substitute monster textures ("grn_texture/monster/"). `names`
// as for WriteDemoModels.
bool WriteDemoModelTextures(const std::string& root, std::string* error, std::vector<std::string>* names = nullptr);

// A model kind of the demo tree: its model-info index, its file under "grn_model/", the
// index of the kind it is an alternative model of (0 for none) and its animation slots.
struct DemoModelKind {
    int index;
    std::string file;
    int parent;
    std::vector<std::pair<int, std::string>> animations;  // slot, file under "grn_model/"
};
// Every model the demo tree holds, at the index its owner gives it.
const std::vector<DemoModelKind>& DemoModelKinds();

// Writes every demo model; `names` (may be null) receives the paths written below root.
bool WriteDemoModels(const std::string& root, std::string* error, std::vector<std::string>* names = nullptr);

}  // namespace kit
