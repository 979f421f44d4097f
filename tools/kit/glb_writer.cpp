// GLB and PNG writing for the data kit.
#include "tools/kit/glb_writer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace kit {

using nlohmann::json;

namespace {

// ---- Matrices (row vectors, row-major: the same bytes as glTF's column-major) ---------------

void Compose(const GlbNode& n, double* m) {
    // Rows are where each axis goes, so a point is row vector times matrix. A quarter turn about
    // z, (0, 0, 0.7071, 0.7071), gives row 0 = (0, 1, 0): x turns to y. The formula expects a unit
    // quaternion and doesn't normalise it.
    double x = n.rotation[0], y = n.rotation[1], z = n.rotation[2], w = n.rotation[3];
    double r[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    for (int i = 0; i < 3; ++i) {
        // The scale multiplies whole rows, so it acts before the rotation, the order glTF sets for
        // a node.
        for (int j = 0; j < 3; ++j) m[i * 4 + j] = r[i][j] * n.scale[i];
        m[i * 4 + 3] = 0;
    }
    for (int k = 0; k < 3; ++k) m[12 + k] = n.translation[k];
    m[15] = 1;
}

// With row vectors the product applies a first, then b. out must not overlap a or b, since its
// entries are written while both are still being read.
void Multiply(const double* a, const double* b, double* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] =
                a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
}

// Inverts the 3x3 part as adjugate over determinant and takes the last column to be 0, 0, 0, 1.
// The determinant must not be zero, so neither a joint nor its ancestors may have a zero scale.
void InverseAffine(const double* m, double* out) {
    double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    double inv[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                     (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                     (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) out[r * 4 + k] = inv[r * 3 + k];
        out[r * 4 + 3] = 0;
    }
    // As p' = p * A + t, the way back is (p' - t) * inv, which makes the new translation -t * inv.
    // A scale of 2 with a translation of 4 along x gives -(4 * 0.5) = -2.
    for (int k = 0; k < 3; ++k) out[12 + k] = -(m[12] * inv[k] + m[13] * inv[3 + k] + m[14] * inv[6 + k]);
    out[15] = 1;
}

// ---- Buffer building ------------------------------------------------------------------------

class Builder {
public:
    json views = json::array();
    json accessors = json::array();
    std::vector<uint8_t> bin;

    // Appends data to the one binary buffer and returns the new view's index. Padding first keeps
    // each view on a 4-byte boundary: after 6 bytes of 16-bit indices the next view starts at 8. A
    // target of 0 is left out, for data that is neither vertices nor indices.
    int view(const void* data, size_t bytes, int target) {
        while (bin.size() % 4) bin.push_back(0);
        // The offset has to be read after the padding and before the insert below.
        json v = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
        if (target) v["target"] = target;
        const auto* p = static_cast<const uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        views.push_back(v);
        return static_cast<int>(views.size() - 1);
    }

    // Stores a flat array and returns the accessor's index, not the view's. width must agree with
    // type, as it turns the number of floats into the element count: 12 floats of width 3 are 4
    // elements.
    int floats(const std::vector<float>& values, int width, const char* type, int target, bool minMax) {
        int v = view(values.data(), values.size() * 4, target);
        size_t count = values.size() / width;
        json a = {{"bufferView", v}, {"componentType", 5126}, {"count", count}, {"type", type}};
        // glTF demands the bounds for vertex positions and for animation key times, so those
        // callers ask for them.
        if (minMax) {
            json mn = json::array(), mx = json::array();
            for (int c = 0; c < width; ++c) {
                float lo = FLT_MAX, hi = -FLT_MAX;
                for (size_t i = 0; i < count; ++i) {
                    lo = std::min(lo, values[i * width + c]);
                    hi = std::max(hi, values[i * width + c]);
                }
                mn.push_back(lo);
                mx.push_back(hi);
            }
            a["min"] = mn;
            a["max"] = mx;
        }
        accessors.push_back(a);
        return static_cast<int>(accessors.size() - 1);
    }

    // Four joint numbers a vertex, one byte each, so a skinned vertex can only name joints 0 to
    // 255.
    int bytes4(const std::vector<uint8_t>& values) {
        int v = view(values.data(), values.size(), 34962);
        accessors.push_back(
            {{"bufferView", v}, {"componentType", 5121}, {"count", values.size() / 4}, {"type", "VEC4"}});
        return static_cast<int>(accessors.size() - 1);
    }

    int indices(const std::vector<uint32_t>& values) {
        uint32_t top = 0;
        for (uint32_t i : values) top = std::max(top, i);
        int v;
        int type;
        // glTF keeps the highest value of an index type out of use, as it can mean a primitive
        // restart. A top index of 65534 still fits the 16-bit form, while 65535 moves the whole
        // list to 32 bits.
        if (top < 65535) {
            std::vector<uint16_t> shorts(values.begin(), values.end());
            v = view(shorts.data(), shorts.size() * 2, 34963);
            type = 5123;
        } else {
            v = view(values.data(), values.size() * 4, 34963);
            type = 5125;
        }
        accessors.push_back({{"bufferView", v}, {"componentType", type}, {"count", values.size()}, {"type", "SCALAR"}});
        return static_cast<int>(accessors.size() - 1);
    }
};

// Low byte first, as GLB wants: 0x46546C67 goes out as 67 6C 54 46, which reads "glTF".
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

}  // namespace

void AxisAngleQuat(float ax, float ay, float az, float radians, float* q) {
    double s = std::sin(radians / 2.0), c = std::cos(radians / 2.0);
    double x = ax * s, y = ay * s, z = az * s, w = c;
    // The division only takes out rounding when the axis has unit length. Another axis length
    // would still give a unit quaternion, but for a different angle.
    double len = std::sqrt(x * x + y * y + z * z + w * w);
    q[0] = static_cast<float>(x / len);
    q[1] = static_cast<float>(y / len);
    q[2] = static_cast<float>(z / len);
    q[3] = static_cast<float>(w / len);
}

// Builds the JSON document and the binary buffer side by side, then joins them as chunks. Each
// array is written in the scene's own order, so the node, mesh, material and image numbers of the
// scene serve as glTF indices unchanged.
std::vector<uint8_t> GlbBytes(const GlbScene& scene) {
    Builder b;
    json doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "vornak data kit"}};

    // Nodes with their children; roots form the scene.
    json nodes = json::array();
    json roots = json::array();
    // The scene stores parents but glTF stores children, so the lists are gathered in a pass of
    // their own before any node is written.
    std::vector<json> children(scene.nodes.size(), json::array());
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        if (scene.nodes[i].parent >= 0)
            children[scene.nodes[i].parent].push_back(i);
        else
            roots.push_back(i);
    }
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const GlbNode& n = scene.nodes[i];
        json j = {{"name", n.name}};
        // Translation, rotation and scale are written only where they differ from glTF's defaults,
        // which a reader fills in.
        if (n.translation[0] || n.translation[1] || n.translation[2])
            j["translation"] = {n.translation[0], n.translation[1], n.translation[2]};
        if (n.rotation[0] || n.rotation[1] || n.rotation[2] || n.rotation[3] != 1)
            j["rotation"] = {n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]};
        if (n.scale[0] != 1 || n.scale[1] != 1 || n.scale[2] != 1) j["scale"] = {n.scale[0], n.scale[1], n.scale[2]};
        if (n.mesh >= 0) j["mesh"] = n.mesh;
        // Skin 0 is the scene's only skin, and it is written only when skinJoints has entries, so
        // a skinned node needs them.
        if (n.skinned) j["skin"] = 0;
        if (!children[i].empty()) j["children"] = children[i];
        nodes.push_back(j);
    }
    doc["nodes"] = nodes;
    doc["scenes"] = json::array({{{"nodes", roots}}});
    doc["scene"] = 0;

    if (!scene.skinJoints.empty()) {
        std::vector<double> world(16 * scene.nodes.size());
        // One pass is enough because a parent comes before its children: its world matrix is
        // finished when the child multiplies by it. A later parent would still be all zeros here.
        for (size_t i = 0; i < scene.nodes.size(); ++i) {
            double local[16];
            Compose(scene.nodes[i], local);
            if (scene.nodes[i].parent >= 0)
                Multiply(local, &world[16 * scene.nodes[i].parent], &world[16 * i]);
            else
                std::memcpy(&world[16 * i], local, sizeof local);
        }
        std::vector<float> ibm;
        for (int j : scene.skinJoints) {
            double inv[16];
            // The inverse rest matrix takes a vertex from scene space into the joint's space. In
            // the rest pose it cancels the joint's world matrix, so the mesh stays as modelled.
            InverseAffine(&world[16 * j], inv);
            for (double v : inv) ibm.push_back(static_cast<float>(v));
        }
        int acc = b.floats(ibm, 16, "MAT4", 0, false);
        doc["skins"] = json::array({{{"joints", scene.skinJoints}, {"inverseBindMatrices", acc}}});
    }

    if (!scene.meshes.empty()) {
        json meshes = json::array();
        for (const GlbMesh& m : scene.meshes) {
            json attributes;
            attributes["POSITION"] = b.floats(m.positions, 3, "VEC3", 34962, true);
            if (!m.normals.empty()) attributes["NORMAL"] = b.floats(m.normals, 3, "VEC3", 34962, false);
            if (!m.uvs.empty()) attributes["TEXCOORD_0"] = b.floats(m.uvs, 2, "VEC2", 34962, false);
            // glTF needs joints and weights as a pair with equal vertex counts, so the joints
            // alone decide whether both are written.
            if (!m.joints.empty()) {
                attributes["JOINTS_0"] = b.bytes4(m.joints);
                attributes["WEIGHTS_0"] = b.floats(m.weights, 4, "VEC4", 34962, false);
            }
            json prims = json::array();
            for (const GlbPrimitive& p : m.primitives) {
                // All primitives of a mesh share the same attribute accessors. A mesh with three
                // materials stores its vertices once and adds three index lists.
                json jp = {{"attributes", attributes}, {"indices", b.indices(p.indices)}};
                if (p.material >= 0) jp["material"] = p.material;
                prims.push_back(jp);
            }
            meshes.push_back({{"name", m.name}, {"primitives", prims}});
        }
        doc["meshes"] = meshes;
    }

    if (!scene.images.empty()) {
        json images = json::array(), textures = json::array();
        for (size_t i = 0; i < scene.images.size(); ++i) {
            const GlbImage& im = scene.images[i];
            json j = {{"name", im.name}};
            if (!im.png.empty()) {
                j["bufferView"] = b.view(im.png.data(), im.png.size(), 0);
                j["mimeType"] = "image/png";
            } else {
                j["uri"] = im.uri;
            }
            images.push_back(j);
            // One texture per image, in the same order, lets a material use its image number
            // directly as the texture index.
            textures.push_back({{"source", i}, {"sampler", 0}});
        }
        doc["images"] = images;
        doc["textures"] = textures;
        doc["samplers"] = json::array({{{"magFilter", 9729}, {"minFilter", 9729}}});
    }
    if (!scene.materials.empty()) {
        json materials = json::array();
        for (const GlbMaterial& m : scene.materials) {
            // Written out because glTF's default is 1, which would render the surface as metal.
            json pbr = {{"metallicFactor", 0.0}};
            if (m.image >= 0) pbr["baseColorTexture"] = {{"index", m.image}};
            materials.push_back({{"name", m.name}, {"pbrMetallicRoughness", pbr}});
        }
        doc["materials"] = materials;
    }

    if (!scene.animations.empty()) {
        json animations = json::array();
        for (const GlbAnimation& a : scene.animations) {
            json samplers = json::array(), channels = json::array();
            for (const GlbChannel& c : a.channels) {
                // values must hold times.size() * width floats: 5 rotation keys need 20, 5
                // translation keys 15.
                int width = c.path == GlbRotation ? 4 : 3;
                int in = b.floats(c.times, 1, "SCALAR", 0, true);
                int out = b.floats(c.values, width, width == 4 ? "VEC4" : "VEC3", 0, false);
                samplers.push_back({{"input", in}, {"output", out}, {"interpolation", "LINEAR"}});
                const char* path = c.path == GlbRotation ? "rotation" : c.path == GlbScale ? "scale" : "translation";
                // Sampler numbers are local to the animation, and this one refers to the sampler
                // just pushed, so the push must come first.
                channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", c.node}, {"path", path}}}});
            }
            animations.push_back({{"name", a.name}, {"samplers", samplers}, {"channels", channels}});
        }
        doc["animations"] = animations;
    }

    while (b.bin.size() % 4) b.bin.push_back(0);
    if (!b.bin.empty()) {
        // A buffer without a uri means the file's own BIN chunk. Its length is taken after the
        // final padding and so equals the chunk's.
        doc["buffers"] = json::array({{{"byteLength", b.bin.size()}}});
        doc["bufferViews"] = b.views;
        doc["accessors"] = b.accessors;
    }

    // The text is fixed only once every member is set, as its length goes into the header. It is
    // padded with spaces, which JSON allows, where the binary part uses zeros.
    std::string text = doc.dump();
    while (text.size() % 4) text.push_back(' ');
    std::vector<uint8_t> out;
    // 12 bytes of file header and 8 for each chunk's header. With 200 bytes of JSON and 100 of
    // binary data the total is 12 + 8 + 200 + 8 + 100 = 328.
    uint32_t total = 12 + 8 + static_cast<uint32_t>(text.size()) + (b.bin.empty() ? 0 : 8 + b.bin.size());
    PutU32(out, 0x46546C67);  // "glTF"
    PutU32(out, 2);
    PutU32(out, total);
    PutU32(out, static_cast<uint32_t>(text.size()));
    PutU32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    if (!b.bin.empty()) {
        PutU32(out, static_cast<uint32_t>(b.bin.size()));
        PutU32(out, 0x004E4942);  // "BIN"
        out.insert(out.end(), b.bin.begin(), b.bin.end());
    }
    return out;
}

// ---- PNG ------------------------------------------------------------------------------------

namespace {

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shifts per entry, lowest bit first, so that the main loop can take a whole
            // byte at a time.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    // This undoes the inversion at the return, so passing an earlier result as crc carries on the
    // same checksum.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// PNG and zlib numbers go high byte first, the reverse of PutU32: 300 becomes 00 00 01 2C.
void PutBE(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBE(out, static_cast<uint32_t>(data.size()));
    // Taken after the length, because the checksum covers the type and the data but not the length
    // field.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBE(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

// Encodes without compressing: rows, zlib wrapper, then chunks. rgba must hold width * height * 4
// bytes. Each row gains a filter byte, so a 2 by 2 image makes 2 * (1 + 8) = 18 raw bytes.
std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
        raw.insert(raw.end(), row, row + static_cast<size_t>(width) * 4);
    }
    // zlib stream of stored blocks.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // The body runs at least once, so even empty data gets the final block that a zlib stream must
    // have.
    do {
        // A stored block's length field has 16 bits. 70000 raw bytes become a block of 65535 with
        // flag 0 and one of 4465 with flag 1, marking the last.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(n & 0xFF);
        z.push_back((n >> 8) & 0xFF);
        // The length is repeated with its bits inverted, as a check for the decoder: 18 is written
        // 12 00 ED FF.
        z.push_back(~n & 0xFF);
        z.push_back((~n >> 8) & 0xFF);
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the raw rows, not of the blocks around them. It closes the stream, so it goes in
    // after the last block.
    uint32_t a = 1, b2 = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b2 = (b2 + a) % 65521;
    }
    PutBE(z, (b2 << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE(ihdr, static_cast<uint32_t>(width));
    PutBE(ihdr, static_cast<uint32_t>(height));
    // 8 bits a channel, colour type 6 for RGBA, then the standard compression and filter methods
    // and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace kit
