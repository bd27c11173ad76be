#include "tools/sample/SampleVehicleMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/FileKey.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleMeshes.h"

namespace sample {

namespace {

std::string bytes(const MeshWriter::Body& body) {
    const auto b = MeshWriter::write(body, 2);
    return std::string(b.begin(), b.end());
}

// Keys of the opening and closing animations: an eased slide.
constexpr int kKeys = 10;
float slide(float f) { return car::DoorOpening * f * f * (3.0f - 2.0f * f); }

// A key: the first leaf slid by z towards +z, the second as far towards -z.
std::string key(float z) {
    char text[192];
    std::snprintf(text, sizeof text,
                  "<key><mesh id=\"0\"><position x=\"0\" y=\"0\" z=\"%.4f\"/></mesh>"
                  "<mesh id=\"1\"><position x=\"0\" y=\"0\" z=\"%.4f\"/></mesh></key>",
                  z, -z);
    return text;
}

// The state changes that leave a moving animation for the other one at the
// same leaf position: key k of one is key kKeys - k of the other.
std::string reversals(int state, int other) {
    std::string text;
    for (int k = 0; k <= kKeys; ++k)
        text += "<statechange state=\"" + std::to_string(state) + "\" start=\"" + std::to_string(k) + "\" end=\"" +
                std::to_string(k) + "\" nextanimation=\"" + std::to_string(other) + "\" nextkey=\"" +
                std::to_string(kKeys - k) + "\"/>";
    return text;
}

}  // namespace

// Two sibling nodes, the leaves, sliding apart along the door's z axis.
// Animations: 1 closed (state 1), 2 opening and 3 open (state 2), 4 closing
// (state 3), which runs into 1, so a door counts as closed only once its
// leaves are home.
std::string doorAnimation() {
    std::string opening, closing;
    for (int k = 0; k <= kKeys; ++k) {
        opening += key(slide(float(k) / kKeys));
        closing += key(slide(1.0f - float(k) / kKeys));
    }
    return "<animating><name>Door leaf</name><description>A sliding door leaf</description>"
           "<meshtree><mesh push=\"1\"/><mesh pop=\"1\"/></meshtree>"
           "<state id=\"1\" name=\"closed\" animation=\"1\"/>"
           "<state id=\"2\" name=\"open\" animation=\"3\"/>"
           "<state id=\"3\" name=\"closing\" animation=\"4\"/>"
           "<animation id=\"1\" name=\"closed\" state=\"1\" framerate=\"1\" nextanimation=\"1\" nextkey=\"0\">"
           "<statechange state=\"2\" start=\"0\" end=\"0\" nextanimation=\"2\" nextkey=\"0\"/>" +
           key(0.0f) +
           "</animation>"
           "<animation id=\"2\" name=\"opening\" state=\"2\" framerate=\"5\" nextanimation=\"3\" nextkey=\"0\">" +
           reversals(1, 4) + opening +
           "</animation>"
           "<animation id=\"3\" name=\"open\" state=\"2\" framerate=\"1\" nextanimation=\"3\" nextkey=\"0\">"
           "<statechange state=\"1\" start=\"0\" end=\"0\" nextanimation=\"4\" nextkey=\"0\"/>" +
           key(car::DoorOpening) +
           "</animation>"
           "<animation id=\"4\" name=\"closing\" state=\"3\" framerate=\"4\" nextanimation=\"1\" nextkey=\"0\">" +
           reversals(2, 2) + closing + "</animation></animating>\n";
}

// Heights are above the rail top; the car body's frame has its origin over
// the front bogie, z running along the car (the body spans -3 to 13 m), x to
// the right.
void writeVehicleMeshes(Files& files) {
    const uint32_t door = 0xFFD8B830, doorway = 0xFF1A1E24, frame = 0xFF505860, pantograph = 0xFF2A2A2A,
                   strip = 0xFFB06A30, shoe = 0xFF404040, third = 0xFF9A9488;
    const float leafHeight = 1.0f, leafMiddle = 2.0f;  // half height; the floor is at 1 m
    std::vector<BoxPart> fittings;
    for (float z : {1.0f, 9.0f})
        for (float side : {-1.0f, 1.0f})
            fittings.push_back({0.006f, leafHeight, car::LeafWidth, side * 1.316f, leafMiddle, z, "doorway", doorway});
    // The pantograph's frame on the roof under its folded arms.
    fittings.push_back({0.7f, 0.025f, 0.9f, 0, car::PantographRest - 0.025f, 1.25f, "pantoframe", frame});
    files.save("Meshes/carfittings.msh", bytes(boxes(fittings, Pack)));

    // A doorway's two leaves, each with its window, either side of its
    // middle: the first (towards +z) drawn with the first node's matrix, the
    // second, a sub-mesh of its own, with the second node's.
    auto leaf = [&](float side) {
        const float z = side * car::LeafWidth / 2;
        MeshWriter::Body body = boxes({{0.015f, leafHeight, car::LeafWidth / 2, 0, leafMiddle, z, "door", door},
                                       {0.017f, 0.35f, 0.2f, 0, 2.55f, z, "doorway", doorway}},
                                      Pack);
        const uint8_t node = side > 0 ? 0 : 1;
        for (uint8_t& p : body.palette) p = node;
        return body;
    };
    MeshWriter::Body leaves = leaf(1.0f);
    MeshWriter::Part second;
    second.flags = 1;  // embedded
    second.embedded.push_back(leaf(-1.0f));
    MeshWriter::SubMesh other;
    other.name = "second leaf";
    other.variants.push_back({0, "leaf", {second}});
    leaves.subMeshes.push_back(other);
    leaves.radius = 1.5f;
    leaves.animationKey = hashPackFile(Pack, "/Animations/doorleaf.xml");
    files.save("Meshes/doorleaf.msh", bytes(leaves));
    files.save("Animations/doorleaf.xml", doorAnimation());

    // The pantograph's arms leave their hinge along +z; the head stands on
    // its hinge with the contact strip on top.
    files.save("Meshes/pantoarm.msh",
               bytes(boxes({{0.035f, 0.035f, car::PantographArm / 2, 0, 0, car::PantographArm / 2, "pantograph", pantograph}},
                           Pack)));
    files.save("Meshes/pantohead.msh",
               bytes(boxes({{0.03f, car::PantographHead / 2, 0.03f, 0, car::PantographHead / 2, 0, "pantograph", pantograph},
                            {0.85f, 0.025f, 0.1f, 0, car::PantographHead - 0.025f, 0, "contactstrip", strip}},
                           Pack)));
    // A shoe on its bracket; the paddle's underside slides on the rail.
    files.save("Meshes/shoe.msh", bytes(boxes({{0.12f, 0.02f, 0.18f, 0, 0.02f, 0, "shoe", shoe},
                                               {0.03f, 0.12f, 0.04f, 0, 0.16f, 0, "shoe", shoe}},
                                              Pack)));
    // The third rail on the left of a piece (towards decreasing x), its top
    // 5 cm over the running rails; stretched along z like the track bed.
    MeshWriter::Body rail = boxes({{0.04f, 0.1f, 0.5f, -car::ShoeSide, -0.05f, 0, "thirdrail", third}}, Pack);
    rail.radius = std::max(rail.radius, 30.0f);
    files.save("Meshes/thirdrail.msh", bytes(rail));

    const std::pair<const char*, uint32_t> textures[] = {
        {"door", door},         {"doorway", doorway}, {"pantoframe", frame}, {"pantograph", pantograph},
        {"contactstrip", strip}, {"shoe", shoe},      {"thirdrail", third}};
    for (const auto& t : textures) files.save(std::string("Textures/") + t.first + ".png", texture(t.second));
}

}  // namespace sample
