#include "tools/sample/SampleLineside.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "fixtures/ImageWriter.h"
#include "fixtures/MeshWriter.h"
#include "foundation/FileKey.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleMeshes.h"
#include "tools/sample/SamplePlan.h"

namespace sample {

namespace {

using MeshWriter::Condition;

// Compare codes of mesh conditions.
enum : uint8_t { Equal = 0, LessOrEqual = 3, GreaterOrEqual = 5, Blink = 16, InverseBlink = 17 };

struct Vertex {
    float position[3], normal[3], tangent[3], binormal[3];
    uint32_t colour;
    float uv[2];
    float weight;
};
static_assert(sizeof(Vertex) == 64, "vertex layout of 64 bytes");

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }

uint64_t packTexture(const std::string& name) { return hashPackFile(Pack, ("/Textures/" + name + ".png").c_str()); }
uint64_t packMesh(const std::string& name) { return hashPackFile(Pack, ("/Meshes/" + name + ".msh").c_str()); }

std::string bytes(const MeshWriter::Body& body) {
    const auto b = MeshWriter::write(body, 2);
    return std::string(b.begin(), b.end());
}

uint32_t vertexCount(const MeshWriter::Level& level) { return uint32_t(level.vertexData.size() / sizeof(Vertex)); }
uint32_t indexCount(const MeshWriter::Level& level) { return uint32_t(level.indexData.size() / 2); }

void addIndex(MeshWriter::Level& level, uint32_t index) {
    level.indexData.push_back(uint8_t(index & 0xFF));
    level.indexData.push_back(uint8_t(index >> 8));
}

// A rectangle facing `normal` seen upright (y up) by someone in front of it:
// the texture's u runs to that viewer's right, its v downwards. Wound
// clockwise as seen by that viewer, like the boxes.
void addQuad(MeshWriter::Level& level, V3 centre, float halfWidth, float halfHeight, V3 normal) {
    const V3 up{0, 1, 0};
    // The viewer looks along -normal; right = up x (-normal).
    const V3 look = normal * -1.0f;
    const V3 right{up.y * look.z - up.z * look.y, up.z * look.x - up.x * look.z, up.x * look.y - up.y * look.x};
    const V3 corners[4] = {centre - right * halfWidth + up * halfHeight, centre + right * halfWidth + up * halfHeight,
                           centre + right * halfWidth - up * halfHeight, centre - right * halfWidth - up * halfHeight};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint32_t first = vertexCount(level);
    for (int k = 0; k < 4; ++k) {
        Vertex v{};
        const float p[3] = {corners[k].x, corners[k].y, corners[k].z};
        const float n[3] = {normal.x, normal.y, normal.z};
        const float t[3] = {right.x, right.y, right.z};
        for (int i = 0; i < 3; ++i) {
            v.position[i] = p[i];
            v.normal[i] = n[i];
            v.tangent[i] = t[i];
            v.binormal[i] = i == 1 ? 1.0f : 0.0f;
        }
        v.colour = 0xFFFFFFFF;
        v.uv[0] = uvs[k][0];
        v.uv[1] = uvs[k][1];
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&v);
        level.vertexData.insert(level.vertexData.end(), raw, raw + sizeof(Vertex));
    }
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) addIndex(level, first + k);
}

// A material of the level drawing the rectangles that `draw` adds, with the
// pack's texture and an atlas.
template <typename Draw>
void addDisplay(MeshWriter::Level& level, const std::string& name, const std::string& texture, MeshWriter::Atlas atlas,
                Draw draw) {
    const uint32_t start = indexCount(level);
    draw();
    MeshWriter::Material material;
    material.name = name;
    material.colourTexture = packTexture(texture);
    material.diffuse = material.ambient = 0xFFFFFFFF;
    material.atlas = std::move(atlas);
    material.ranges.push_back({1, vertexCount(level), 0, (indexCount(level) - start) / 3, start});
    level.materials.push_back(material);
}

MeshWriter::Lamp lamp(uint8_t key, uint32_t colour, float x, float y, float z, std::vector<MeshWriter::LampState> states) {
    MeshWriter::Lamp l;
    l.name = "lamp" + std::to_string(key);
    l.key = key;
    l.mesh = packMesh("lamp");
    l.colour = colour;
    l.duration = 0.15f;
    l.position = {x, y, z};
    l.scale = {1, 1, 1};
    l.states = std::move(states);
    return l;
}

// A lamp lit (target 1) while the conditions hold, dark otherwise.
std::vector<MeshWriter::LampState> litWhen(std::vector<Condition> conditions) {
    MeshWriter::LampState on, off;
    on.target = 1.0f;
    on.conditions = std::move(conditions);
    off.target = 0.0f;
    return {on, off};
}

// A 5 x 7 font, one byte per column, bit 0 the top row.
const uint8_t* glyph(char c) {
    static const uint8_t digits[10][5] = {
        {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00}, {0x42, 0x61, 0x51, 0x49, 0x46},
        {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10}, {0x27, 0x45, 0x45, 0x45, 0x39},
        {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03}, {0x36, 0x49, 0x49, 0x49, 0x36},
        {0x06, 0x49, 0x49, 0x29, 0x1E}};
    static const uint8_t letters[26][5] = {
        {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
        {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
        {0x3E, 0x41, 0x49, 0x49, 0x7A}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
        {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
        {0x7F, 0x02, 0x0C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
        {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
        {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
        {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
        {0x07, 0x08, 0x70, 0x08, 0x07}, {0x61, 0x51, 0x49, 0x45, 0x43}};
    static const uint8_t blank[5] = {0, 0, 0, 0, 0};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    const int upper = std::toupper(static_cast<unsigned char>(c));
    if (upper >= 'A' && upper <= 'Z') return letters[upper - 'A'];
    return blank;
}

const uint32_t kBoardBack = 0xFF101418, kBoardText = 0xFFFFB020;

// Text at (x, y) in glyphs scaled by `scale` pixels per dot, 6 dots a character.
void drawText(ImageWriter::Pixels& p, const std::string& text, uint32_t x, uint32_t y, uint32_t scale) {
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t* columns = glyph(text[k]);
        for (uint32_t cx = 0; cx < 5; ++cx)
            for (uint32_t cy = 0; cy < 7; ++cy) {
                if (!(columns[cx] & (1u << cy))) continue;
                for (uint32_t dy = 0; dy < scale; ++dy)
                    for (uint32_t dx = 0; dx < scale; ++dx) {
                        const uint32_t px = x + (uint32_t(k) * 6 + cx) * scale + dx, py = y + cy * scale + dy;
                        if (px < p.width && py < p.height) p.set(px, py, kBoardText);
                    }
            }
    }
}

// Cells of 16 x 32 pixels: blank, then the digits 0 to 9.
std::string digitAtlas() {
    const uint32_t w = 16, h = 32;
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(w * kDigitColumns, h * kDigitRows, kBoardBack);
    for (int d = 0; d < 10; ++d) {
        const int cell = d + 1;
        drawText(p, std::string(1, char('0' + d)), uint32_t(cell % kDigitColumns) * w + 3,
                 uint32_t(cell / kDigitColumns) * h + 9, 2);
    }
    return ImageWriter::png(p);
}

// Rows of 128 x 32 pixels: blank, then the destinations in id order.
std::string destinationAtlas(const std::vector<std::string>& names) {
    const uint32_t w = 128, h = 32;
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(w, h * kDestinationRows, kBoardBack);
    for (size_t k = 0; k < names.size() && int(k) + 1 < kDestinationRows; ++k) {
        const std::string text = names[k].substr(0, 10);
        drawText(p, text, 4, uint32_t(k + 1) * h + 9, 2);
    }
    return ImageWriter::png(p);
}

// Red and white blocks for the barriers' booms.
std::string stripes() {
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(32, 32, 0xFFE8E8E8);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            if (((x / 8) + (y / 8)) % 2 == 0) p.set(x, y, 0xFFC02020);
    return ImageWriter::png(p);
}

// A post with a head of three lamps facing trains that come from -z, each
// lit by the signal code the post's track object publishes in "state":
// red for "Stop" (and while the signal has no aspect), yellow for
// "Caution", green for "Proceed".
MeshWriter::Body signalMesh() {
    const uint32_t black = 0xFF202020;
    MeshWriter::Body body = boxes({{0.08f, 1.6f, 0.08f, 0, 1.6f, 0, "signal", black},
                                   {0.22f, 0.42f, 0.1f, 0, 3.6f, 0, "signal", black},
                                   {0.3f, 0.02f, 0.12f, 0, 3.98f, -0.02f, "signal", black}},
                                  Pack);
    const float front = -0.12f;
    body.lamps.push_back(lamp(RedLamp, 0xFFFF2020, 0, 3.85f, front, litWhen({Condition::ofInt("state", LessOrEqual, 0)})));
    body.lamps.push_back(lamp(YellowLamp, 0xFFFFC020, 0, 3.6f, front, litWhen({Condition::ofInt("state", Equal, 1)})));
    body.lamps.push_back(lamp(GreenLamp, 0xFF20FF50, 0, 3.35f, front, litWhen({Condition::ofInt("state", Equal, 2)})));
    body.radius = std::max(body.radius, 4.2f);
    return body;
}

// A board on a post, 2 m wide, with two lines on both faces: the
// destination of the next trains and their minutes to departure, from the
// system variables "@departdest<n>" and "@departmins<n>" of the board's
// platform. Drawn singly, so every board shows its own platform.
MeshWriter::Body boardMesh() {
    const uint32_t steel = 0xFF3A3A3A;
    MeshWriter::Body body = boxes({{0.05f, 1.2f, 0.05f, 0, 1.2f, 0, "steel", steel},
                                   {1.0f, 0.35f, 0.06f, 0, 2.7f, 0, "board", kBoardBack}},
                                  Pack);
    MeshWriter::Level& level = body.levels.front();
    level.unbatched = 1;
    const float faceZ = 0.08f;
    // Both faces: the front faces -z, the back +z, each read from its own side.
    auto both = [&](float x, float y, float halfWidth) {
        addQuad(level, {x, y, -faceZ}, halfWidth, 0.13f, {0, 0, -1});
        addQuad(level, {-x, y, faceZ}, halfWidth, 0.13f, {0, 0, 1});
    };
    for (int line = 1; line <= kBoardLines; ++line) {
        const std::string n = std::to_string(line);
        const float y = line == 1 ? 2.86f : 2.54f;
        // The destination sign: row = destination id (a one-column atlas).
        MeshWriter::Atlas signs;
        signs.columns = 1;
        signs.rows = kDestinationRows;
        MeshWriter::AtlasState named;
        named.conditions = {Condition::ofInt("@departdest" + n, GreaterOrEqual, 1),
                            Condition::ofInt("@departdest" + n, LessOrEqual, kDestinationRows - 1)};
        named.a = MeshWriter::SourceA{"@departdest" + n, 0, 0, 0, 0, 0};
        signs.states = {named, MeshWriter::AtlasState{}};
        addDisplay(level, "dest" + n, "destinations", signs, [&] { both(-0.38f, y, 0.55f); });
        // Minutes in a right-aligned field of two digits; blank without a time.
        for (int position : {2, 1}) {
            MeshWriter::Atlas digits;
            digits.columns = kDigitColumns;
            digits.rows = kDigitRows;
            MeshWriter::AtlasState timed;
            timed.conditions = {Condition::ofInt("@departmins" + n, GreaterOrEqual, 0)};
            timed.a = MeshWriter::SourceA{"@departmins" + n, int8_t(position), 2, 0, 1, 0};
            digits.states = {timed, MeshWriter::AtlasState{}};
            const float x = position == 2 ? 0.55f : 0.76f;
            addDisplay(level, (position == 2 ? "tens" : "units") + n, "digits", digits,
                       [&] { both(x, y, 0.09f); });
        }
    }
    return body;
}

// The crossing's warning lights on a post: a sign on top and two lamps
// facing the road (+x) that flash in turn while the crossing's track object
// publishes a "state" other than 0 (warning or closed).
MeshWriter::Body crossingLightsMesh() {
    const uint32_t white = 0xFFE8E8E8, black = 0xFF202020;
    MeshWriter::Body body = boxes({{0.07f, 1.6f, 0.07f, 0, 1.6f, 0, "white", white},
                                   {0.05f, 0.18f, 0.6f, 0.08f, 3.1f, 0, "white", white},
                                   {0.08f, 0.16f, 0.5f, 0.06f, 2.5f, 0, "signal", black}},
                                  Pack);
    const Condition warning = Condition::ofInt("state", GreaterOrEqual, 1);
    body.lamps.push_back(lamp(CrossingLampLeft, 0xFFFF2020, 0.16f, 2.5f, -0.3f,
                              litWhen({warning, Condition::ofFloat("", Blink, 0.5f)})));
    body.lamps.push_back(lamp(CrossingLampRight, 0xFFFF2020, 0.16f, 2.5f, 0.3f,
                              litWhen({warning, Condition::ofFloat("", InverseBlink, 0.5f)})));
    body.radius = std::max(body.radius, 3.5f);
    return body;
}

// A barrier: a post (node 0 of its mesh tree) and a boom (node 1) hinged
// 1 m above the ground, lying along +z when lowered. An animated object's
// mesh is drawn with the palette's first matrix, so the boom is a part of
// its own, embedded, whose palette picks node 1; its vertices are given
// about the hinge.
MeshWriter::Body barrierMesh() {
    MeshWriter::Body body = boxes({{0.15f, 0.6f, 0.15f, 0, 0.6f, 0, "white", 0xFFE8E8E8}}, Pack);
    MeshWriter::Body boom = boxes({{0.05f, 0.06f, 2.1f, 0, 0, 2.25f, "stripes", 0xFFFFFFFF},
                                   {0.08f, 0.1f, 0.25f, 0, 0, -0.35f, "steel", 0xFF3A3A3A}},
                                  Pack);
    boom.palette[0] = 1;
    boom.radius = 5.0f;
    MeshWriter::Part part;
    part.flags = 1;  // embedded
    part.embedded.push_back(boom);
    MeshWriter::Variant variant;
    variant.name = "boom";
    variant.parts.push_back(part);
    MeshWriter::SubMesh moving;
    moving.name = "boom";
    moving.key = 1;
    moving.variants.push_back(variant);
    body.subMeshes.push_back(moving);
    body.animationKey = hashPackFile(Pack, "/Meshes/barrier.xml");
    body.radius = 5.0f;
    return body;
}

}  // namespace

std::vector<std::string> destinationNames(const LinePlan& plan) {
    return {plan.stations.back().name, plan.stations.front().name};
}

std::string barrierTree(float seconds) {
    // Keys every 22.5 degrees; raised is -90 about x (the boom's +z turned up).
    const int steps = 4;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", double(float(steps) / seconds));
    auto key = [](float degrees) {
        char text[96];
        std::snprintf(text, sizeof text, "<key><mesh id=\"1\"><rotation x=\"%g\"/></mesh></key>", double(degrees));
        return std::string(text);
    };
    // Turning back part-way: key k of one movement is key steps - k of the other.
    auto turnBack = [&](int state, int into) {
        std::string out;
        for (int k = 0; k < steps; ++k)
            out += "<statechange state=\"" + std::to_string(state) + "\" start=\"" + std::to_string(k) + "\" end=\"" +
                   std::to_string(k + 1) + "\" nextanimation=\"" + std::to_string(into) + "\" nextkey=\"" +
                   std::to_string(steps - k) + "\"/>";
        return out;
    };
    std::string lowering, raising;
    for (int k = 0; k <= steps; ++k) {
        lowering += key(-90.0f + 90.0f * float(k) / float(steps));
        raising += key(-90.0f * float(k) / float(steps));
    }
    return std::string("<?xml version=\"1.0\"?>\n<animating><name>barrier</name>"
                       "<description>A road barrier: raised (0) and lowered (1)</description>"
                       "<meshtree><mesh pop=\"0\" push=\"0\"/><mesh pop=\"0\" push=\"0\" py=\"1\"/></meshtree>"
                       "<state id=\"0\" name=\"raised\" animation=\"0\"/><state id=\"1\" name=\"lowered\" animation=\"1\"/>"
                       "<animation id=\"0\" name=\"up\" state=\"0\" framerate=\"1\" nextanimation=\"0\" nextkey=\"0\">"
                       "<statechange state=\"1\" start=\"0\" end=\"65535\" nextanimation=\"2\" nextkey=\"0\"/>") +
           key(-90.0f) +
           "</animation><animation id=\"1\" name=\"down\" state=\"1\" framerate=\"1\" nextanimation=\"1\" nextkey=\"0\">"
           "<statechange state=\"0\" start=\"0\" end=\"65535\" nextanimation=\"3\" nextkey=\"0\"/>" +
           key(0.0f) + "</animation><animation id=\"2\" name=\"lowering\" state=\"1\" framerate=\"" + rate +
           "\" nextanimation=\"1\" nextkey=\"0\">" + turnBack(0, 3) + lowering +
           "</animation><animation id=\"3\" name=\"raising\" state=\"0\" framerate=\"" + rate +
           "\" nextanimation=\"0\" nextkey=\"0\">" + turnBack(1, 2) + raising + "</animation></animating>\n";
}

void writeLinesideMeshes(Files& files, const LinePlan& plan) {
    files.save("Meshes/lamp.msh", bytes(box(0.08f, 0.08f, 0.08f, 0.0f, "lampglass", 0xFFFFFFFF)));
    files.save("Meshes/signal.msh", bytes(signalMesh()));
    files.save("Meshes/board.msh", bytes(boardMesh()));
    files.save("Meshes/crossinglights.msh", bytes(crossingLightsMesh()));
    files.save("Meshes/barrier.msh", bytes(barrierMesh()));
    files.save("Meshes/barrier.xml", barrierTree(kBarrierSeconds));
    files.save("Textures/lampglass.png", texture(0xFFFFFFFF));
    files.save("Textures/digits.png", digitAtlas());
    files.save("Textures/destinations.png", destinationAtlas(destinationNames(plan)));
    files.save("Textures/stripes.png", stripes());
}

}  // namespace sample
