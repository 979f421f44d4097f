// Foliage of the demo tree: the tree model with its leaf bones and leaf pictures
// ("grn_model/PROP_TREE.gr2"), and the ground sprite pictures of the sprite kinds
// ("sprites/GRASS01.al8", ...), which the terrain file's sprite records place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/glb_writer.h"

namespace kit {

constexpr int kTreePropModel = 5;  // prop model number of "PROP_TREE.gr2"
// The tree stands nearly four heroes tall, a wide crown over a bare trunk, as trees grow at a
// forest's edge. Behind a walking hero the follow camera rides up to about 3400 units above
// the hero's feet (its eye height 1580, and the rise of the pitch a hero walks with over the
// camera's range while walking on, 5120): the crown's lowest leaf cards hang above that, with
// room for the hills to lift the hero higher than the tree's foot within the camera's reach.
// Leaves are drawn, not collided, so nothing else would keep them from between the camera
// and the hero.
constexpr float kTreeTrunkHeight = 4700;  // model units (world units at scale 1)
constexpr float kTreeCrownHeight = 5600;  // centre of the crown above the ground
constexpr float kTreeCrownRadius = 1200;  // across, from the trunk
constexpr float kTreeCrownDepth = 0.6f;   // the crown's half height over its radius
constexpr int kTreeLeafBones = 40;        // "LeafBase01".. round the crown
constexpr int kTreeInnerLeafBones = 16;   // "BLeafBase01".. inside it
constexpr int kLeafPictureSide = 64;

// Sprite kinds of the demo (rows of the sprite-kind table) and their pictures.
constexpr int kSpriteGrass = 1;    // 64 x 64, green blades
constexpr int kSpriteFlowers = 2;  // 64 x 64, blades with yellow and white flowers
constexpr int kSpriteReeds = 3;    // 32 x 64, tall reeds by the river
constexpr int kSpritePictureSide = 64;

// The tree: a bark trunk with three boughs, leaf bones round and inside the crown, and the two
// leaf pictures ("MASKLEAFOAK.png", "MASKLEAFOAKB.png") the game draws its leaf cards with.
GlbScene TreeScene();
// A leaf-cluster picture, RGBA rows top first; alpha 0 between the leaves.
std::vector<uint8_t> LeafPicture(const uint8_t* colour, uint32_t seed);
// The picture of a sprite kind as 0xAARRGGBB pixels with its width and height.
std::vector<uint32_t> SpritePicture(int kind, int* width, int* height);

// Writes the tree model and the sprite pictures below `root` (with the other object models).
bool WriteFoliageFiles(const std::string& root, std::string* error);

}  // namespace kit
