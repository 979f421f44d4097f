// The spell-effect files of the demo tree: the animated effect textures of "efxgfx/" (glows,
// stars, rings, smoke, flames, bolts, shards, shields; 32-bit " 8LA" files, the shields and
// the gas explosion as 16-bit " 4LA" files) and the effect models of "grn_model/" (aura arcs,
// radiance cones, magic spheres, vines, ice shards, shields, the target pointer and the model
// missile), each turning slowly in its own animation, with the radiance and vines animations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/glb_writer.h"

namespace kit {

enum class EfxShape { Glow, Star, Ring, Nova, Smoke, Flame, Bolt, Shard, Bubble, Beam, Shield, Spot };

struct EfxTextureLook {
    std::string file;  // below the data root, e.g. "efxgfx/torchglow.al8"
    EfxShape shape;
    uint8_t colour[3];
};

constexpr int kEfxTextureSide = 32;   // texels a side of the demo effect textures
constexpr int kEfxTextureFrames = 4;  // frames of each

// Every effect texture the demo tree holds; the torch glow (drawn in place of any texture that
// fails to load) comes first.
const std::vector<EfxTextureLook>& EfxTextureLooks();
// One frame of a look as 0xAARRGGBB texels, top row first.
std::vector<uint32_t> EfxTexturePixels(const EfxTextureLook& look, int side, int frame, int frames);
// The whole file of a look: " 4LA" for ".al4" names, " 8LA" otherwise.
std::vector<uint8_t> EfxTextureBytes(const EfxTextureLook& look, int side, int frames);
bool WriteEfxTextures(const std::string& root, std::string* error);

// The effect model file names by effect model number 0..29.
const std::vector<std::string>& EfxModelFiles();
// The animation files the effect models name besides their own files.
const std::vector<std::string>& EfxModelAnimationFiles();
// The model of a number: a solid of revolution about the up axis, turning in its animation.
GlbScene EfxModelScene(int number);
// An animation file: the model root node growing (radiance) or swaying (vines).
GlbScene EfxAnimationScene(const std::string& file);
bool WriteEfxModels(const std::string& root, std::string* error);

}  // namespace kit
