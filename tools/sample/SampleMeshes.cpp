#include <algorithm>
#include <cmath>
#include "tools/sample/SampleMeshes.h"
#include "tools/sample/SampleData.h"
#include "fixtures/ImageWriter.h"
#include "foundation/FileKey.h"

namespace sample {

// A box of the given half extents around (0, cy, 0), 4 vertices per face,
// drawn with one material whose texture is the pack's "/Textures/<texture>.png".
MeshWriter::Body box(float hx, float hy, float hz, float cy, const std::string& texture, uint32_t colour) {
    struct Vertex {
        float position[3], normal[3], tangent[3], binormal[3];
        uint32_t colour;
        float uv[2];
        float weight;
    };
    static_assert(sizeof(Vertex) == 64, "vertex layout of 64 bytes");
    // Each face: normal, and two axes spanning it (u, v) with their half sizes.
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const float half[3] = {hx, hy, hz};
    MeshWriter::Level level;
    level.vertexSize = sizeof(Vertex);
    std::vector<uint16_t> indices;
    for (const Face& f : faces) {
        const uint16_t first = uint16_t(level.vertexData.size() / sizeof(Vertex));
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            Vertex v{};
            for (int i = 0; i < 3; ++i) {
                v.position[i] = (f.n[i] + c[0] * f.u[i] + c[1] * f.v[i]) * half[i];
                v.normal[i] = f.n[i];
                v.tangent[i] = f.u[i];
                v.binormal[i] = f.v[i];
            }
            v.position[1] += cy;
            v.colour = 0xFFFFFFFF;
            v.uv[0] = (c[0] + 1) / 2;
            v.uv[1] = (1 - c[1]) / 2;
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
            level.vertexData.insert(level.vertexData.end(), p, p + sizeof(Vertex));
        }
        // Two triangles, wound clockwise seen from outside (u x v is the normal).
        for (uint16_t k : {0, 2, 1, 0, 3, 2}) indices.push_back(uint16_t(first + k));
    }
    level.indexSize = 2;
    level.indexData = MeshWriter::makeIndices16(indices);
    level.maxDistance = 2000.0f;
    MeshWriter::Material material;
    material.name = texture;
    material.colourTexture = hashPackFile(Pack, ("/Textures/" + texture + ".png").c_str());
    material.diffuse = material.ambient = colour;
    material.ranges.push_back({1, 24, 0, 12, 0});
    level.materials.push_back(material);

    MeshWriter::Body body;
    body.centre = {0, cy, 0};
    body.radius = std::sqrt(hx * hx + hy * hy + hz * hz);
    body.levels.push_back(level);
    return body;
}

// A texture of one colour with a darker one-pixel rim, so box edges show.
std::string texture(uint32_t argb) {
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(16, 16, argb);
    const uint32_t dark = 0xFF000000 | ((argb >> 1) & 0x7F7F7F);
    for (uint32_t i = 0; i < 16; ++i) {
        p.set(i, 0, dark);
        p.set(i, 15, dark);
        p.set(0, i, dark);
        p.set(15, i, dark);
    }
    return ImageWriter::png(p);
}

// The consist list's state icons: four by two cells of 16 pixels, each its
// own colour with a dark frame.
std::string stateIcons() {
    const uint32_t colours[8] = {0xFFD03030, 0xFFE0A020, 0xFF30A050, 0xFF2F6FB0,
                                 0xFF8040B0, 0xFF40B0B0, 0xFF909090, 0xFFE0E0E0};
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(64, 32, 0xFF000000);
    for (uint32_t cell = 0; cell < 8; ++cell) {
        const uint32_t x0 = (cell % 4) * 16, y0 = (cell / 4) * 16;
        for (uint32_t y = 1; y < 15; ++y)
            for (uint32_t x = 1; x < 15; ++x) p.set(x0 + x, y0 + y, colours[cell]);
    }
    return ImageWriter::png(p);
}

// Top view of the map for the menu: grass, the track and the buildings.
std::string preview() {
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(128, 128, 0xFF5E8C3A);
    auto fill = [&p](int x0, int z0, int x1, int z1, uint32_t argb) {
        for (int z = z0; z < z1; ++z)
            for (int x = x0; x < x1; ++x)
                if (x >= 0 && x < 128 && z >= 0 && z < 128) p.set(uint32_t(x), uint32_t(127 - z), argb);
    };
    // Half a metre per pixel over the tiles' 256 m square.
    fill(31, 10, 33, 75, 0xFF6B5A48);                                 // the line
    for (int z = 50; z < 75; ++z) fill(31 + (z - 50) / 10, z, 33 + (z - 50) / 10, z + 1, 0xFF6B5A48);
    fill(33, 12, 35, 28, 0xFFB4B4AA);                                 // platform
    fill(37, 17, 43, 23, 0xFFA04632);                                 // building
    return ImageWriter::png(p);
}

// A ground texture: the colour with a fixed speckle of lighter and darker pixels.
std::string ground(uint32_t argb, uint32_t seed) {
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(64, 64, argb);
    uint32_t state = seed;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            state = state * 1664525u + 1013904223u;
            const int shift = int((state >> 24) % 41) - 20;
            uint32_t out = 0xFF000000;
            for (int c = 0; c < 3; ++c) {
                const int v = std::min(255, std::max(0, int((argb >> (8 * c)) & 0xFF) + shift));
                out |= uint32_t(v) << (8 * c);
            }
            p.set(x, y, out);
        }
    return ImageWriter::png(p);
}

}  // namespace sample
