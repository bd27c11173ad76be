#include <algorithm>
#include <cmath>
#include <cstring>
#include "tools/sample/SampleMeshes.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SamplePlan.h"
#include "fixtures/ImageWriter.h"
#include "foundation/FileKey.h"

namespace sample {

namespace {

struct Vertex {
    float position[3], normal[3], tangent[3], binormal[3];
    uint32_t colour;
    float uv[2];
    float weight;
};
static_assert(sizeof(Vertex) == 64, "vertex layout of 64 bytes");

// Appends the 24 vertices and 36 indices of a box, and its 12 triangles to
// the pick triangles (the mouse ray is tested against those).
void addBox(const BoxPart& part, std::vector<uint8_t>& vertices, std::vector<uint16_t>& indices,
            std::vector<MeshWriter::Triangle>& pick) {
    // Each face: normal, and two axes spanning it (u, v).
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const float half[3] = {part.hx, part.hy, part.hz};
    const float centre[3] = {part.cx, part.cy, part.cz};
    for (const Face& f : faces) {
        const uint16_t first = uint16_t(vertices.size() / sizeof(Vertex));
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        MeshWriter::Vec3 at[4];
        for (int n = 0; n < 4; ++n) {
            const float* c = corners[n];
            Vertex v{};
            for (int i = 0; i < 3; ++i) {
                v.position[i] = (f.n[i] + c[0] * f.u[i] + c[1] * f.v[i]) * half[i] + centre[i];
                v.normal[i] = f.n[i];
                v.tangent[i] = f.u[i];
                v.binormal[i] = f.v[i];
            }
            at[n] = {v.position[0], v.position[1], v.position[2]};
            v.colour = 0xFFFFFFFF;
            v.uv[0] = (c[0] + 1) / 2;
            v.uv[1] = (1 - c[1]) / 2;
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
            vertices.insert(vertices.end(), p, p + sizeof(Vertex));
        }
        // Two triangles, wound clockwise seen from outside (u x v is the normal).
        const uint16_t order[6] = {0, 2, 1, 0, 3, 2};
        for (uint16_t k : order) indices.push_back(uint16_t(first + k));
        for (int t = 0; t < 2; ++t) {
            MeshWriter::Triangle triangle;
            for (int i = 0; i < 3; ++i) triangle.v[i] = at[order[3 * t + i]];
            pick.push_back(triangle);
        }
    }
}

}  // namespace

MeshWriter::Body boxes(const std::vector<BoxPart>& parts, const std::string& pack) {
    MeshWriter::Level level;
    std::vector<MeshWriter::Triangle> pick;
    level.vertexSize = sizeof(Vertex);
    std::vector<uint16_t> indices;
    // One material per texture, its boxes drawn as one range of triangles.
    std::vector<std::string> textures;
    for (const BoxPart& part : parts)
        if (std::find(textures.begin(), textures.end(), part.texture) == textures.end()) textures.push_back(part.texture);
    float radius = 0;
    for (const std::string& texture : textures) {
        const uint32_t startIndex = uint32_t(indices.size());
        uint32_t colour = 0xFFFFFFFF;
        for (const BoxPart& part : parts) {
            if (part.texture != texture) continue;
            addBox(part, level.vertexData, indices, pick);
            colour = part.colour;
            const float r = std::sqrt((std::fabs(part.cx) + part.hx) * (std::fabs(part.cx) + part.hx) +
                                      (std::fabs(part.cy) + part.hy) * (std::fabs(part.cy) + part.hy) +
                                      (std::fabs(part.cz) + part.hz) * (std::fabs(part.cz) + part.hz));
            radius = std::max(radius, r);
        }
        MeshWriter::Material material;
        material.name = texture;
        material.colourTexture = hashPackFile(pack.c_str(), ("/Textures/" + texture + ".png").c_str());
        material.diffuse = material.ambient = colour;
        material.ranges.push_back({1, uint32_t(level.vertexData.size() / sizeof(Vertex)), 0,
                                   uint32_t(indices.size() - startIndex) / 3, startIndex});
        level.materials.push_back(material);
    }
    level.indexSize = 2;
    level.indexData = MeshWriter::makeIndices16(indices);
    level.maxDistance = 2000.0f;
    MeshWriter::Body body;
    body.centre = {0, 0, 0};
    body.radius = radius;
    body.levels.push_back(level);
    body.pick = std::move(pick);
    return body;
}

MeshWriter::Body box(float hx, float hy, float hz, float cy, const std::string& texture, uint32_t colour) {
    MeshWriter::Body body = boxes({{hx, hy, hz, 0, cy, 0, texture, colour}}, Pack);
    body.centre = {0, cy, 0};
    body.radius = std::sqrt(hx * hx + hy * hy + hz * hz);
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

// Top view of the map for the menu: grass, the tracks, the platforms and the
// stations' names as blocks, scaled to fit the line.
std::string preview(const LinePlan& plan) {
    const uint32_t size = 128;
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(size, size, 0xFF5E8C3A);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (float s = plan.rows[RowA].from; s <= plan.length; s += 10.0f) {
        const Vector3D a = plan.rowPoint(RowA, s);
        minX = std::min(minX, a.x), maxX = std::max(maxX, a.x), minZ = std::min(minZ, a.z), maxZ = std::max(maxZ, a.z);
    }
    const float scale = float(size - 16) / std::max(maxX - minX, maxZ - minZ);
    auto dot = [&](const Vector3D& at, uint32_t argb, int radius) {
        const int cx = 8 + int((at.x - minX) * scale), cz = 8 + int((at.z - minZ) * scale);
        for (int z = cz - radius; z <= cz + radius; ++z)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if (x >= 0 && x < int(size) && z >= 0 && z < int(size)) p.set(uint32_t(x), uint32_t(size - 1 - z), argb);
    };
    for (size_t r = 0; r < plan.rows.size(); ++r)
        for (float s = plan.rows[r].from; s <= plan.rows[r].to; s += 2.0f)
            dot(plan.rowPoint(int(r), s), 0xFF6B5A48, 0);
    for (const StationPlan& st : plan.stations)
        for (float s = st.start; s <= st.end; s += 4.0f) dot(plan.rowPoint(RowA, s), 0xFFB4B4AA, 1);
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

namespace sample {

namespace {

MeshWriter::Body sampleBoxes(const std::vector<BoxPart>& parts) { return boxes(parts, Pack); }

std::string bytes(const MeshWriter::Body& body) {
    const auto b = MeshWriter::write(body, 2);
    return std::string(b.begin(), b.end());
}

// The editor's track piece: the track bed's boxes raised to stand on the
// origin and spanning z from 0 to the piece's length, each vertex weighted
// by how far along it lies, so a curve laid with it bends the bed between
// the copies' start and end poses.
MeshWriter::Body trackPiece(const std::vector<BoxPart>& bed) {
    std::vector<BoxPart> parts = bed;
    for (BoxPart& part : parts) {
        part.cy += kPieceRailHeight;
        part.hz = 0.5f * kPieceLength;
        part.cz = 0.5f * kPieceLength;
    }
    MeshWriter::Body body = sampleBoxes(parts);
    for (MeshWriter::Level& level : body.levels)
        for (size_t at = 0; at + sizeof(Vertex) <= level.vertexData.size(); at += sizeof(Vertex)) {
            Vertex v;
            std::memcpy(&v, &level.vertexData[at], sizeof v);
            v.weight = v.position[2] / kPieceLength;
            std::memcpy(&level.vertexData[at], &v, sizeof v);
        }
    for (MeshWriter::Triangle& triangle : body.pick)
        for (int i = 0; i < 3; ++i) triangle.weights[i] = triangle.v[i].z / kPieceLength;
    body.length = kPieceLength;
    body.centre = {0, kPieceRailHeight, 0.5f * kPieceLength};
    return body;
}

// Meshes that the map stretches along z (track beds up to 50 m, platforms
// up to 80 m): the view test takes the mesh's radius unscaled, so it covers
// the longest stretch.
MeshWriter::Body stretched(MeshWriter::Body body, float length) {
    body.radius = std::max(body.radius, 0.5f * length + 5.0f);
    return body;
}

}  // namespace

// Heights are in metres above the rail top for the track's objects, above
// the ground for buildings. Colours name the textures' colours.
void writeMeshes(Files& files) {
    const uint32_t ballast = 0xFF6B5A48, steel = 0xFF3A3A3A, rail = 0xFF8C8C8C, concrete = 0xFFD8D4C4,
                   brick = 0xFFA04632, plaster = 0xFFD8CDB0, roof = 0xFF5A3A32, earth = 0xFF76644A,
                   asphalt = 0xFF404040, white = 0xFFE8E8E8, red = 0xFFC02020, yellow = 0xFFE0C020,
                   black = 0xFF202020, blue = 0xFF2F6FB0, green = 0xFF2F8F4F;
    // The bed (from 0.75 m under the rail top) with two rails on top; its
    // length is the carrier's scale along z.
    const std::vector<BoxPart> bed = {{1.6f, 0.275f, 0.5f, 0, -0.475f, 0, "ballast", ballast},
                                      {1.2f, 0.04f, 0.5f, 0, -0.16f, 0, "sleepers", steel},
                                      {0.035f, 0.08f, 0.5f, -0.75f, -0.08f, 0, "rail", rail},
                                      {0.035f, 0.08f, 0.5f, 0.75f, -0.08f, 0, "rail", rail}};
    files.save("Meshes/trackbed.msh", bytes(stretched(sampleBoxes(bed), 50.0f)));
    files.save("Meshes/trackpiece.msh", bytes(trackPiece(bed)));
    // Earth from the ground up, scaled to the height of the bed.
    files.save("Meshes/embankment.msh", bytes(stretched(sampleBoxes({{2.6f, 0.5f, 0.5f, 0, 0.5f, 0, "earth", earth}}), 50.0f)));
    // A platform 4 m wide and 10 m long (scaled along z), 1 m high.
    // A light platform 4 m wide and 10 m long (scaled along z), 1 m high
    // (scaled to reach the ground), a broad yellow line along its edge.
    files.save("Meshes/platform.msh", bytes(stretched(sampleBoxes({{2.0f, 0.5f, 5.0f, 0, 0.5f, 0, "concrete", concrete},
                                                             {0.2f, 0.01f, 5.0f, -1.7f, 1.0f, 0, "marker", yellow}}),
                                                      80.0f)));
    // A platform shelter: a red roof on two posts, a white back wall away
    // from the track (which is on the -x side).
    files.save("Meshes/shelter.msh", bytes(sampleBoxes({{0.06f, 1.2f, 0.06f, -0.6f, 1.2f, -3.0f, "steel", steel},
                                                  {0.06f, 1.2f, 0.06f, -0.6f, 1.2f, 3.0f, "steel", steel},
                                                  {0.05f, 1.2f, 3.3f, 1.2f, 1.2f, 0, "white", white},
                                                  {1.1f, 0.08f, 3.6f, 0.3f, 2.48f, 0, "red", red}})));
    files.save("Meshes/building.msh", bytes(sampleBoxes({{6.0f, 5.0f, 6.0f, 0, 5.0f, 0, "brick", brick},
                                                   {6.3f, 0.3f, 6.3f, 0, 10.3f, 0, "roof", roof}})));
    files.save("Meshes/house.msh", bytes(sampleBoxes({{4.0f, 3.0f, 5.0f, 0, 3.0f, 0, "plaster", plaster},
                                                {4.3f, 0.6f, 5.3f, 0, 6.6f, 0, "roof", roof}})));
    files.save("Meshes/station.msh", bytes(sampleBoxes({{4.0f, 2.5f, 10.0f, 0, 2.5f, 0, "brick", brick},
                                                  {4.5f, 0.3f, 10.5f, 0, 5.3f, 0, "roof", roof}})));
    files.save("Meshes/shed.msh", bytes(sampleBoxes({{6.0f, 3.5f, 15.0f, 0, 3.5f, 0, "plaster", plaster},
                                               {6.5f, 0.4f, 15.5f, 0, 7.4f, 0, "roof", roof}})));
    files.save("Meshes/car.msh", bytes(sampleBoxes({{1.3f, 1.6f, 8.0f, 0, 2.5f, 0, "carbody", blue},
                                              {1.31f, 0.35f, 7.0f, 0, 2.9f, 0, "window", black}})));
    files.save("Meshes/wheelset.msh", bytes(box(0.75f, 0.4f, 0.4f, 0.4f, "steel", steel)));
    // Line-side objects (signals, boards and the crossings' lights and
    // barriers: writeLinesideMeshes).
    files.save("Meshes/marker.msh", bytes(box(0.08f, 0.6f, 0.08f, 0.6f, "marker", yellow)));
    files.save("Meshes/axlecounter.msh", bytes(box(0.25f, 0.1f, 0.2f, 0.1f, "steel", steel)));
    files.save("Meshes/blockjoint.msh", bytes(box(0.15f, 0.06f, 0.1f, -0.1f, "steel", steel)));
    files.save("Meshes/stopmarker.msh", bytes(sampleBoxes({{0.04f, 1.0f, 0.04f, 2.3f, 0.0f, 0, "steel", steel},
                                                     {0.3f, 0.3f, 0.03f, 2.3f, 1.2f, 0, "white", white}})));
    files.save("Meshes/aimarker.msh", bytes(box(0.05f, 0.05f, 0.05f, -0.3f, "steel", steel)));
    // A buffer stop's face (the fronts of its two buffers) lies at its origin,
    // where a coupler that runs into it comes to a stand; the stop itself
    // stands behind, towards the end of the track (+z).
    files.save("Meshes/buffer.msh", bytes(sampleBoxes({{1.2f, 0.5f, 0.3f, 0, 0.4f, 0.7f, "red", red},
                                                 {0.2f, 0.2f, 0.2f, -0.75f, 0.7f, 0.2f, "steel", steel},
                                                 {0.2f, 0.2f, 0.2f, 0.75f, 0.7f, 0.2f, "steel", steel}})));
    files.save("Meshes/mast.msh", bytes(sampleBoxes({{0.12f, 3.6f, 0.12f, 0, 3.6f, 0, "steel", steel},
                                               {1.6f, 0.06f, 0.06f, -1.5f, 6.6f, 0, "steel", steel}})));
    files.save("Meshes/road.msh", bytes(sampleBoxes({{4.0f, 0.25f, 20.0f, 0, 0.23f, 0, "asphalt", asphalt},
                                               {0.1f, 0.005f, 20.0f, 0, 0.485f, 0, "white", white}})));
    const std::pair<const char*, uint32_t> textures[] = {
        {"ballast", ballast}, {"sleepers", 0xFF4A3C30}, {"rail", rail},   {"steel", steel},   {"concrete", concrete},
        {"brick", brick},     {"plaster", plaster},     {"roof", roof},   {"earth", earth},   {"asphalt", asphalt},
        {"white", white},     {"red", red},             {"green", green}, {"marker", yellow}, {"signal", black},
        {"board", 0xFF101820}, {"carbody", blue},       {"window", 0xFF203040}};
    for (const auto& t : textures) files.save(std::string("Textures/") + t.first + ".png", texture(t.second));
}

// The editor's markers, at the origin of the pose they are drawn at: a cube
// at the wire height of each track end, a bar on the side of the third rail
// (none: a flat plate) at the middle of a piece, and a post with a nose
// pointing forwards where a selected track object stands.
void writeMarkerMeshes(Files& files) {
    const uint32_t wire = 0xFFFF8000, rail = 0xFF00C0FF, none = 0xFF909090, object = 0xFFFF00FF;
    const std::string& pack = files.pack;
    files.save("Meshes/System/DummyWire.msh", bytes(boxes({{0.3f, 0.3f, 0.3f, 0, 0, 0, "MarkerWire", wire}}, pack)));
    files.save("Meshes/System/DummyTR0.msh", bytes(boxes({{0.6f, 0.05f, 0.6f, 0, 0.05f, 0, "MarkerNone", none}}, pack)));
    files.save("Meshes/System/DummyTRL.msh",
               bytes(boxes({{0.1f, 0.15f, 2.0f, -0.95f, 0.15f, 0, "MarkerRail", rail}}, pack)));
    files.save("Meshes/System/DummyTRR.msh",
               bytes(boxes({{0.1f, 0.15f, 2.0f, 0.95f, 0.15f, 0, "MarkerRail", rail}}, pack)));
    files.save("Meshes/System/DummyTC.msh", bytes(boxes({{0.15f, 2.0f, 0.15f, 0, 2.0f, 0, "MarkerObject", object},
                                                         {0.35f, 0.35f, 0.8f, 0, 4.0f, 0.6f, "MarkerObject", object}},
                                                        pack)));
    const std::pair<const char*, uint32_t> textures[] = {
        {"MarkerWire", wire}, {"MarkerRail", rail}, {"MarkerNone", none}, {"MarkerObject", object}};
    for (const auto& t : textures) files.save(std::string("Textures/") + t.first + ".png", texture(t.second));
}

}  // namespace sample
