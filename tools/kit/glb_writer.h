// A writer of binary glTF 2.0 files (GLB) for the game's model and animation files, and a
// small PNG encoder for their images. Scenes are described in the runtime's z-up space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct GlbImage {
    std::string name;          // the texture's file name as the game reads it
    std::vector<uint8_t> png;  // embedded image; empty for an outside image
    std::string uri;           // outside image, relative to the model file (used when png is empty)
};

struct GlbMaterial {
    std::string name;
    int image = -1;  // base-colour image, -1 for none
};

struct GlbPrimitive {
    int material = -1;
    std::vector<uint32_t> indices;  // into the mesh's vertices
};

struct GlbMesh {
    std::string name;
    std::vector<float> positions;  // 3 a vertex
    std::vector<float> normals;    // 3 a vertex, unit length
    std::vector<float> uvs;        // 2 a vertex
    std::vector<uint8_t> joints;   // 4 a vertex, into the skin's joints (skinned meshes only)
    std::vector<float> weights;    // 4 a vertex, adding up to 1
    std::vector<GlbPrimitive> primitives;
};

struct GlbNode {
    std::string name;
    int parent = -1;  // index of an earlier node, -1 for a root
    float translation[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    int mesh = -1;
    bool skinned = false;  // the mesh is skinned to the scene's skin
};

enum GlbPath { GlbTranslation = 0, GlbRotation = 1, GlbScale = 2 };

struct GlbChannel {
    int node = 0;
    GlbPath path = GlbRotation;
    std::vector<float> times;   // ascending seconds
    std::vector<float> values;  // 3 or 4 a key
};

struct GlbAnimation {
    std::string name;
    std::vector<GlbChannel> channels;
};

struct GlbScene {
    std::vector<GlbNode> nodes;
    std::vector<GlbMesh> meshes;
    std::vector<GlbMaterial> materials;
    std::vector<GlbImage> images;
    std::vector<GlbAnimation> animations;
    // The one skin of the scene: joint nodes; inverse bind matrices come from the rest pose.
    std::vector<int> skinJoints;
};

std::vector<uint8_t> GlbBytes(const GlbScene& scene);

// An RGBA image (top row first) as a PNG file.
std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint8_t>& rgba);

// Quaternion (x, y, z, w) for a turn of `radians` about the unit axis (ax, ay, az).
void AxisAngleQuat(float ax, float ay, float az, float radians, float* q);

}  // namespace kit
