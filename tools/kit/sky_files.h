// The sky of the demo tree: one dome model for every file of the sky's dome table (under
// "grn_model/"), the cloud textures ("sky/cloud-lg.al8", "sky/cloud-sm.al8" and the fire
// clouds of the realm region) and the moon ("sky/moon.al4", eight phases, full at frame 4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/glb_writer.h"

namespace kit {

// Dome radius in model units; the game draws domes at scale 512 or 1024.
constexpr float kSkyDomeModelRadius = 160.0f;
constexpr int kSkyDomeImageWidth = 128, kSkyDomeImageHeight = 256;
constexpr int kCloudLargeSide = 256, kCloudSmallSide = 128;
constexpr int kMoonSide = 32, kMoonFrames = 8;

// What a dome looks like: zenith and horizon colours and how much cloud its picture carries.
struct SkyDomeLook {
    std::string file;  // the dome table's file name
    uint8_t zenith[3];
    uint8_t horizon[3];
    uint8_t cloud[3];
    float cloudCover;  // 0 clear .. 1 overcast
    float streaks;     // 0 round clouds .. 1 long thin streaks
};
// Every distinct file of the dome table with its look.
const std::vector<SkyDomeLook>& SkyDomeLooks();

// The dome: a sphere cap from 30 degrees below the equator to the zenith, seen from inside,
// with its picture (u around, v from zenith to the lowest ring) embedded. The picture is an
// unlit one ("LITE_" name): it carries the time of day itself, and a dome drawn 512 or 1024
// times its size would take almost nothing from a light through its scaled normals.
GlbScene SkyDomeScene(const SkyDomeLook& look);
// The dome picture, RGBA rows from the zenith down.
std::vector<uint8_t> SkyDomeImage(const SkyDomeLook& look);

// A cloud picture: `side` x `side` 0xAARRGGBB pixels of soft puffs fading to clear edges.
std::vector<uint32_t> CloudPixels(int side, const uint8_t* colour, uint32_t seed);
// The moon frames: 0xARGB 4444 pixels, phase by frame (frame 4 the full moon).
std::vector<std::vector<uint16_t>> MoonFrames();

// An animated texture file of 32-bit frames (0xAARRGGBB) or of 16-bit frames.
std::vector<uint8_t> AnimTex8888Bytes(int w, int h, const std::vector<std::vector<uint32_t>>& frames);
std::vector<uint8_t> AnimTex4444Bytes(int w, int h, const std::vector<std::vector<uint16_t>>& frames);

// Writes the cloud and moon textures below `root`.
bool WriteSkyTextures(const std::string& root, std::string* error);
// Writes the domes, clouds and moon below `root`.
bool WriteSkyFiles(const std::string& root, std::string* error);

}  // namespace kit
