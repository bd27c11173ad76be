// Writes the sample pack "Sample" under <out>/Data/Sample/: box meshes of a
// track bed, a platform and a building with their textures, the map
// "Maps/Sample Line.map" (four terrain tiles, a short line of track with a
// joint and a switch, a platform and a building), its preview and the
// pack's "files.dat", the line's traffic-control system "Control/Sample
// Line.ctd" (blocks, points and signals, bound to axle counters and signal
// posts along the track), the drivable electric car "Trains/car.xml" with
// its series, and the activity "Activities/Sample Run.act" (two cars
// standing at the platform, the player in the first one's cab) and the
// route editor's catalogue "editor.dat" (the track bed as a straight piece,
// the platform, building and line-side items as objects). The key
// bindings go to "<out>/Config/" (the cab's in "Train.control"). A missing
// pack "Global" gets the two ground textures of the terrain and the menu
// layouts (the editor's with the frames of its tools and dialogs), a missing
// pack "KVO" the signalman's panel style.
//
//   make_sample_data <output folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/ActivityWriter.h"
#include "fixtures/FilesDatWriter.h"
#include "fixtures/ImageWriter.h"
#include "fixtures/MeshWriter.h"
#include "editor/EditorCatalog.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "foundation/Stream.h"
#include "foundation/VariableValue.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackJoint.h"
#include "traffic/TrackObjectControl.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/GridPoint.h"
#include "traffic/JunctionGroup.h"
#include "traffic/Signal.h"

namespace sample {

namespace fs = std::filesystem;

const char* const Pack = "Sample";
const char* const MapBase = "Sample Line";
const char* const ControlName = "Sample Line.ctd";
const char* const ActivityName = "Sample Run";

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

struct Files {
    std::string pack;
    std::string root;  // <out>/Data/<pack>/
    FilesDatWriter list;
    bool ok = true;

    void save(const std::string& path, const std::string& bytes) {
        const std::string full = root + path;
        fs::create_directories(fs::path(full).parent_path());
        FILE* f = std::fopen(full.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "Cannot write %s\n", full.c_str());
            ok = false;
        }
        if (f) std::fclose(f);
        add(path);
    }
    void add(const std::string& path) { list.add(("/" + path).c_str(), pack + "/" + path); }
};

// A 16 m electric car on two bogies (3 m and 13 m from its end 0) of two
// wheelsets each, drivable from a cab at either end. It draws its power from
// the overhead wire through a pantograph over the front bogie, brakes
// electrically above walking pace and with air below (blended), and couples
// electrically to its own kind so that one cab drives the whole consist.
// Cab 0 (camera 1) faces its end 0, cab 1 (camera 2) its end 1.
std::string cabDefinition(int dir) {
    const char* const end = dir == 1 ? "1" : "0";
    return std::string("<cab dir=\"") + (dir == 1 ? "1" : "-1") + "\" autocoupler=\"" + end + "\">"
           // The reverser: neutral gives no traction; forward takes power up to
           // 25 km/h (the sample line ends 95 m beyond the platform), reverse up
           // to 15 km/h.
           "<lever id=\"0\" name=\"Direction\" default=\"1\">"
           "<option name=\"Reverse\"><dir>-1</dir><maxspeed>4.2</maxspeed></option>"
           "<option name=\"Neutral\"><dir>0</dir></option>"
           "<option name=\"Forward\"><dir>1</dir><maxspeed>7</maxspeed></option></lever>"
           // One handle: four power notches, four brake notches, emergency below.
           "<throttle combined=\"true\" type=\"1\" max=\"4\" min=\"-4\" speed=\"0.3\" delay=\"0.5\""
           " emergency=\"true\" emergencydelay=\"0.6\"/>"
           "<pantograph protection=\"unlocked\"/>"
           "</cab>";
}

std::string vehicleDefinition() {
    const std::string wheelset = "<mesh>Sample/Meshes/wheelset.msh</mesh>";
    const std::string coupler =
        "<mechanic type=\"sample\" mode=\"auto\"/>"
        "<electric type=\"sample\" compatible=\"sample\" mode=\"auto\" signals=\"shoes,pantographs,doors,power,brakes\""
        " atp=\"all\"/>";
    return "<train name=\"Sample car\" icon=\"carbody.png\" iconsize=\"48,16\">"
           "<vehicle length=\"16\" weight=\"25000\" maxload=\"12000\">"
           "<friction static=\"0.3\" dynamic=\"0.2\" rain=\"0.7\" snow=\"0.5\" sand=\"1.3\"/>"
           "<resistance roll=\"0.002\" airfront=\"0.8\" airback=\"0.3\" surfacefront=\"9\" surfaceback=\"9\"/>"
           "</vehicle>"
           "<power type=\"electric\" voltagemin=\"500\" voltagemax=\"900\" power=\"1\" pantograhps=\"all\"/>"
           "<engine type=\"electric\" power=\"480000\" timer=\"1.5\" maxaccel=\"1.1\"/>"
           "<air><brakereservoir volume=\"100\" speed=\"2\"/><brakecylinder volume=\"20\" pressure=\"3.8\"/>"
           "<brakepipe volume=\"40\" speed=\"2\" pressure=\"5\"/>"
           "<mainreservoir volume=\"250\" pressuremin=\"7.5\" pressuremax=\"9\" speed=\"2\"/>"
           "<compressor speed=\"0.25\"/></air>"
           "<braking primary=\"blended\" blendspeed=\"2\" blenddecel=\"1\">"
           "<airbrake type=\"electric\" force=\"32000\" timer=\"1.2\" maxforce=\"40000\" stopforce=\"0.7\""
           " stopspeed=\"0.3\"/>"
           "<dynbrake power=\"480000\" timer=\"1\" maxforce=\"32000\" maxdecel=\"1.2\"/>"
           "<trackbrake force=\"25000\" timer=\"0.5\"/></braking>"
           "<bogie name=\"front\" powered=\"true\"><position x=\"0\" y=\"0\" z=\"3\"/>"
           "<wheel name=\"1\"><position x=\"0\" y=\"0\" z=\"-1\"/>" + wheelset + "</wheel>"
           "<wheel name=\"2\"><position x=\"0\" y=\"0\" z=\"1\"/>" + wheelset + "</wheel>"
           "</bogie>"
           "<bogie name=\"rear\" powered=\"true\"><position x=\"0\" y=\"0\" z=\"13\"/>"
           "<wheel name=\"3\"><position x=\"0\" y=\"0\" z=\"-1\"/>" + wheelset + "</wheel>"
           "<wheel name=\"4\"><position x=\"0\" y=\"0\" z=\"1\"/>" + wheelset + "</wheel>"
           "</bogie>"
           "<car name=\"body\" start=\"0\" end=\"16\">"
           "<mesh mesh=\"Sample/Meshes/car.msh\" position=\"0,0,5\"/>"
           "<joint1 type=\"bogie\" id=\"0\"/><joint2 type=\"bogie\" id=\"1\"/>"
           "<coupler id=\"0\" minforce=\"20000\" maxforce=\"400000\" distance=\"0.3\">" + coupler + "</coupler>"
           "<coupler id=\"1\" minforce=\"20000\" maxforce=\"400000\" distance=\"0.3\">" + coupler + "</coupler>"
           // On the roof over the front bogie; it reaches wires up to 6.5 m.
           "<pantograph bogie=\"0\" wheel=\"0\" position=\"0,4.1,0\" rotation=\"0,0,0\" range=\"4.1,6.5\""
           " speed=\"1\"/>" +
           cabDefinition(-1) + cabDefinition(1) +
           "</car>"
           "<camera id=\"1\" name=\"Cab 1\" car=\"0\" cab=\"0\" cabview=\"true\" type=\"fixed\">"
           "<position px=\"0\" py=\"3\" pz=\"-2.4\" rx=\"0\" ry=\"180\" rz=\"0\"/>"
           "<look xmin=\"-20\" ymin=\"-80\" xmax=\"20\" ymax=\"80\"/></camera>"
           "<camera id=\"2\" name=\"Cab 2\" car=\"0\" cab=\"1\" cabview=\"true\" type=\"fixed\">"
           "<position px=\"0\" py=\"3\" pz=\"12.4\" rx=\"0\" ry=\"0\" rz=\"0\"/>"
           "<look xmin=\"-20\" ymin=\"-80\" xmax=\"20\" ymax=\"80\"/></camera>"
           "<camera id=\"3\" name=\"Outside\" car=\"0\" type=\"fixed\">"
           "<position px=\"-6\" py=\"4\" pz=\"-14\" rx=\"10\" ry=\"20\" rz=\"0\"/></camera>"
           "</train>\n";
}

std::string vehicleSeries() {
    return "<fleet><serie name=\"Sample car\" low=\"1\" high=\"20\" number=\"20\">"
           "<default pack=\"Sample\" xml=\"/Trains/car.xml\"/></serie></fleet>\n";
}

// Pieces of the HUD layouts: a control at (left, top) of its frame.
std::string control(const char* kind, const char* name, int left, int top, int width, int height,
                    const char* title = "", const char* extra = "") {
    std::string text = std::string("<") + kind;
    if (*name) text += std::string(" name=\"") + name + "\"";
    text += " left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" width=\"" +
            std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    if (*title) text += std::string(" title=\"") + title + "\"";
    if (*extra) text += std::string(" ") + extra;
    return text + "/>";
}
std::string label(int left, int top, int width, const char* title) {
    return control("label", "", left, top, width, 16, title);
}
// A hidden frame; the tools and dialogs show it.
std::string frame(const char* name, const char* title, int left, int top, int width, int height,
                  const std::string& body) {
    return std::string("<frame name=\"") + name + "\" left=\"" + std::to_string(left) + "\" top=\"" +
           std::to_string(top) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" title=\"" + title + "\" visible=\"false\">" + body + "</frame>";
}
// Labelled one-line fields in two columns, from the given row down.
std::string fields(const std::vector<std::pair<const char*, const char*>>& list, int top) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        const int left = 5 + int(i % 2) * 150, y = top + int(i / 2) * 24;
        text += label(left, y + 2, 70, list[i].second) + control("text", list[i].first, left + 72, y, 70, 20);
    }
    return text;
}

// Adding vehicles: packs, their series, the consist being built and the
// start markers, with the number to use (empty: a free one).
std::string addVehicleFrame() {
    return frame("addveh", "Add vehicles", 200, 120, 570, 290,
                 label(5, 22, 130, "Packs") + label(145, 22, 130, "Series") + label(285, 22, 135, "Consist") +
                     label(430, 22, 135, "Start at") + control("list", "addveh_packlist", 5, 40, 130, 200) +
                     control("list", "addveh_vehlist", 145, 40, 130, 200) +
                     control("list", "addveh_conlist", 285, 40, 135, 200) +
                     control("list", "addveh_spawnlist", 430, 40, 135, 200) + label(5, 252, 55, "Number") +
                     control("text", "addveh_number", 60, 250, 70, 20) +
                     control("button", "addveh_addcon", 145, 250, 60, 20, "Add") +
                     control("button", "addveh_addconrev", 210, 250, 90, 20, "Add reversed") +
                     control("button", "addveh_remcon", 305, 250, 70, 20, "Remove") +
                     control("button", "addveh_ok", 430, 250, 135, 20, "Place"));
}

// Loading a traffic-control overlay (".ctd" in a pack's "Activities").
std::string loadOverlayFrame() {
    return frame("loadctd", "Load traffic-control overlay", 250, 150, 330, 260,
                 control("list", "loadctd_pack", 5, 25, 150, 200) + control("list", "loadctd_file", 170, 25, 150, 200) +
                     control("button", "loadctd_load", 170, 232, 150, 20, "Load"));
}

// The menu bars of the explore mode and of the editor.
std::string exploreMenu() {
    return "<control><menubar name=\"menu\">"
           "<menu title=\"Game\"><item id=\"501\" title=\"Add vehicle\"/>"
           "<item id=\"606\" title=\"Load overlay\"/><item id=\"106\" title=\"Quit\"/></menu>"
           "<menu title=\"Traffic control\"><item id=\"602\" title=\"Show panel\"/>"
           "<item id=\"603\" title=\"Commands\"/><item id=\"604\" title=\"Set route\"/>"
           "<item id=\"605\" title=\"Cancel route\"/></menu></menubar>" +
           addVehicleFrame() + loadOverlayFrame() + "</control>\n";
}

// The editor's tool panels stand at the right of a 1000 x 950 window, below
// the menu bar; the map dialogs in the middle. A menu is 100 pixels wide:
// item titles stay within about twelve letters.
std::string editorMenu() {
    const int x = 680, y = 30, w = 310;
    std::string layout =
        "<control><menubar name=\"menu\">"
        "<menu title=\"Map\"><item id=\"101\" title=\"New map\"/><item id=\"102\" title=\"Load\"/>"
        "<item id=\"103\" title=\"Save\"/><item id=\"104\" title=\"Save as\"/>"
        "<item id=\"105\" title=\"Settings\"/><item id=\"107\" title=\"Export files\"/>"
        "<item id=\"106\" title=\"Quit\"/></menu>"
        "<menu title=\"Terrain\"><item id=\"201\" title=\"Edit terrain\"/>"
        "<item id=\"203\" title=\"Add tile\"/><item id=\"204\" title=\"Remove tile\"/>"
        "<item id=\"206\" title=\"Cut hole\"/><item id=\"205\" title=\"Sort objects\"/></menu>"
        "<menu title=\"Objects\"><item id=\"301\" title=\"Add object\"/>"
        "<item id=\"302\" title=\"Edit object\"/></menu>"
        "<menu title=\"Track\"><item id=\"401\" title=\"Track\"/><item id=\"403\" title=\"Wire\"/></menu>"
        "<menu title=\"Vehicles\"><item id=\"501\" title=\"Add vehicle\"/></menu>"
        "<menu title=\"Traffic control\"><item id=\"602\" title=\"Show panel\"/>"
        "<item id=\"603\" title=\"Commands\"/><item id=\"604\" title=\"Set route\"/>"
        "<item id=\"605\" title=\"Cancel route\"/><item id=\"606\" title=\"Load overlay\"/>"
        "<item id=\"601\" title=\"Control files\"/><item id=\"608\" title=\"Communicator\"/></menu>"
        "</menubar>";

    // Editing terrain shows this frame with the terrain cursor.
    layout += frame("terrain", "Edit terrain", x, y, w, 70,
                    label(5, 25, 300, "The cursor marks the ground point") +
                        label(5, 45, 300, "Close this frame to end the tool"));

    // Track: packs, pieces, the piece's parts, and the geometry of the piece laid.
    layout += frame("addtrk", "Track", x, y, w, 500,
                    label(5, 22, 145, "Packs") + label(155, 22, 150, "Track pieces") +
                        control("list", "addtrk_packlist", 5, 40, 145, 150) +
                        control("list", "addtrk_objlist", 155, 40, 150, 150) + label(5, 196, 145, "Parts") +
                        label(155, 196, 150, "Variant") + control("list", "addtrk_submesh", 5, 214, 145, 100) +
                        control("list", "addtrk_submeshpart", 155, 214, 150, 100) +
                        label(5, 320, 300, "Parts switched together") +
                        control("list", "addtrk_submeshmult", 5, 338, 300, 80, "", "multiselect=\"yes\"") +
                        fields({{"addtrk_len", "Length"},
                                {"addtrk_cur", "Radius"},
                                {"addtrk_hgt", "Height"},
                                {"addtrk_dir", "Direction"},
                                {"addtrk_slp", "Slope"}},
                               426));

    // Adding objects: packs, categories, objects, parts, variables, position.
    layout += frame("addobj", "Add object", x, y, w, 640,
                    label(5, 22, 95, "Packs") + label(105, 22, 95, "Categories") + label(205, 22, 100, "Objects") +
                        control("list", "addobj_packlist", 5, 40, 95, 150) +
                        control("list", "addobj_catlist", 105, 40, 95, 150) +
                        control("list", "addobj_objlist", 205, 40, 100, 150) + label(5, 196, 145, "Parts") +
                        label(155, 196, 150, "Variant") + control("list", "addobj_submesh", 5, 214, 145, 100) +
                        control("list", "addobj_submeshpart", 155, 214, 150, 100) +
                        label(5, 320, 300, "Parts switched together") +
                        control("list", "addobj_submeshmult", 5, 338, 300, 70, "", "multiselect=\"yes\"") +
                        label(5, 414, 300, "Variables") + control("list", "addobj_variables", 5, 432, 300, 80) +
                        control("text", "addobj_variable", 5, 516, 300, 20) +
                        fields({{"addobj_px", "X"},
                                {"addobj_rx", "Pitch"},
                                {"addobj_py", "Y"},
                                {"addobj_ry", "Heading"},
                                {"addobj_pz", "Z"},
                                {"addobj_rz", "Roll"}},
                               544));

    // Editing the selected object: parts, variables, position, cant and triggers.
    layout += frame(
        "editobj", "Edit object", x, y, w, 900,
        label(5, 22, 145, "Parts") + label(155, 22, 150, "Variant") +
            control("list", "editobj_submesh", 5, 40, 145, 100) +
            control("list", "editobj_submeshpart", 155, 40, 150, 100) + label(5, 146, 300, "Parts switched together") +
            control("list", "editobj_submeshmult", 5, 164, 300, 70, "", "multiselect=\"yes\"") +
            label(5, 240, 300, "Variables") + control("list", "editobj_variables", 5, 258, 300, 80) +
            control("text", "editobj_variable", 5, 342, 300, 20) +
            fields({{"editobj_px", "X"},
                    {"editobj_rx", "Pitch"},
                    {"editobj_py", "Y"},
                    {"editobj_ry", "Heading"},
                    {"editobj_pz", "Z"},
                    {"editobj_rz", "Roll"},
                    {"editobj_cant1", "Cant start"},
                    {"editobj_cant2", "Cant end"}},
                   370) +
            label(5, 470, 300, "Triggers") + control("list", "editobj_triggers", 5, 488, 300, 120) +
            fields({{"editobj_trigtimeout", "Timeout"},
                    {"editobj_trigtime", "Time"},
                    {"editobj_trigdelay", "Delay"},
                    {"editobj_trigtarget", "Target"}},
                   614) +
            control("button", "editobj_addtrig", 5, 666, 95, 20, "Add") +
            control("button", "editobj_addantitrig", 105, 666, 95, 20, "Add inverse") +
            control("button", "editobj_removetrig", 205, 666, 100, 20, "Remove") +
            control("button", "editobj_selecttrig", 5, 690, 95, 20, "Select") +
            control("button", "editobj_inverttrig", 105, 690, 95, 20, "Invert") +
            control("button", "editobj_link", 205, 690, 100, 20, "Link") +
            control("button", "editobj_soundtoggle", 5, 720, 95, 20, "Sound") +
            control("label", "editobj_sound", 105, 722, 200, 16));

    // Overhead wire of the selected track.
    layout += frame("editwire", "Overhead wire", x, y, w, 110,
                    label(5, 27, 70, "Height") + control("text", "editwire_height", 77, 25, 70, 20) +
                        control("button", "editwire_get", 155, 25, 70, 20, "Read") +
                        control("button", "editwire_apply", 230, 25, 75, 20, "Apply") +
                        control("button", "editwire_remove", 5, 55, 145, 20, "Remove wire") +
                        control("button", "editwire_toggletr", 155, 55, 150, 20, "Toggle both ends"));

    // Traffic-control files of the map: the loaded ones, and packs and files to add.
    layout += frame("controls", "Traffic-control files", x, y, w, 450,
                    label(5, 22, 300, "Loaded") + control("list", "controls_list", 5, 40, 300, 120) +
                        control("button", "controls_del", 5, 165, 300, 20, "Remove") + label(5, 192, 145, "Packs") +
                        label(155, 192, 150, "Files") + control("list", "controls_packs", 5, 210, 145, 200) +
                        control("list", "controls_files", 155, 210, 150, 200) +
                        control("button", "controls_add", 155, 418, 150, 20, "Add"));

    // The map dialogs.
    layout += frame("loader", "Load map", 250, 150, 330, 260,
                    control("list", "loader_pack", 5, 25, 150, 200) + control("list", "loader_file", 170, 25, 150, 200) +
                        control("button", "loader_load", 170, 232, 150, 20, "Load"));
    layout += frame("saver", "Save map as", 250, 150, 330, 285,
                    control("list", "saver_pack", 5, 25, 150, 200) + control("list", "saver_file", 170, 25, 150, 200) +
                        label(5, 234, 60, "File") + control("text", "saver_name", 65, 232, 255, 20) +
                        control("button", "saver_save", 170, 258, 150, 20, "Save"));
    layout += frame("settings", "Map settings", 250, 150, 400, 200,
                    label(5, 27, 90, "Name") + control("text", "setname", 100, 25, 290, 20) +
                        label(5, 52, 90, "Creator") + control("text", "setcreator", 100, 50, 290, 20) +
                        label(5, 77, 90, "Version") + control("text", "setversion0", 100, 75, 40, 20) +
                        control("text", "setversion1", 145, 75, 40, 20) + label(195, 77, 60, "Revision") +
                        control("label", "setversion2", 260, 77, 60, 16) + label(5, 102, 90, "Description") +
                        control("text", "setdescription", 100, 100, 290, 20));
    return layout + addVehicleFrame() + loadOverlayFrame() + "</control>\n";
}

// One binding: a virtual-key code (hexadecimal in the file) and a control name.
struct Binding {
    const char* key;
    const char* name;
    const char* shift;
    bool always = false;  // also while the set is switched off (a cab's switch)
};

std::string bindingFile(const std::vector<Binding>& bindings) {
    std::string text = "<controls>\n";
    for (const Binding& b : bindings) {
        text += std::string("  <event key=\"") + b.key + "\" name=\"" + b.name + "\"";
        if (b.shift) text += std::string(" shift=\"") + b.shift + "\"";
        if (b.always) text += " alwaysavailable=\"true\"";
        text += "/>\n";
    }
    return text + "</controls>\n";
}

// Default key bindings in "<out>/Config/", unless the user has their own there.
bool writeBindings(const std::string& out) {
    const std::vector<Binding> camera = {
        {"25", "CONTROL_LEFT", nullptr},          {"26", "CONTROL_FORWARD", nullptr},
        {"27", "CONTROL_RIGHT", nullptr},         {"28", "CONTROL_BACK", nullptr},
        {"21", "CONTROL_UP", nullptr},            {"22", "CONTROL_DOWN", nullptr},
        {"31", "CONTROL_CAM1", nullptr},          {"32", "CONTROL_CAM2", nullptr},
        {"33", "CONTROL_CAM3", nullptr},          {"34", "CONTROL_CAM4", nullptr},
        {"35", "CONTROL_CAM5", nullptr},          {"36", "CONTROL_CAM6", nullptr},
        {"37", "CONTROL_CAM7", nullptr},          {"38", "CONTROL_CAM8", nullptr},
        {"39", "CONTROL_CAM9", nullptr},          {"09", "CONTROL_CYCLE_VEHICLES_UP", "off"},
        {"09", "CONTROL_CYCLE_VEHICLES_DOWN", "on"}, {"6B", "CONTROL_SPEED_UP", nullptr},
        {"6D", "CONTROL_SPEED_DOWN", nullptr},    {"72", "CONTROL_DEBUG", nullptr},
        {"77", "CONTROL_CONTROL_VIEW", nullptr},  {"78", "CONTROL_CONTROL_CONSOLE", nullptr}};
    const std::vector<Binding> player = {
        {"57", "CONTROL_PLAYER_FORWARD", nullptr}, {"53", "CONTROL_PLAYER_BACKWARD", nullptr},
        {"41", "CONTROL_PLAYER_LEFT", nullptr},    {"44", "CONTROL_PLAYER_RIGHT", nullptr},
        {"20", "CONTROL_PLAYER_JUMP", nullptr}};
    // The driver's cab: E switches the cab on (Shift+E off), P raises the
    // pantographs (Shift+P lowers them), F and R move the reverser towards
    // forward and reverse, Q and Z move the combined power/brake handle up
    // and down a notch, Backspace is the emergency brake, H the horn and C
    // uncouples at the cab's end.
    const std::vector<Binding> train = {
        {"45", "CONTROL_TRAIN_SWITCHON", "off", true}, {"45", "CONTROL_TRAIN_SWITCHOFF", "on", true},
        {"50", "CONTROL_TRAIN_PANTO1UP", "off"},     {"50", "CONTROL_TRAIN_PANTO1DOWN", "on"},
        {"46", "CONTROL_TRAIN_LEVER1UP", nullptr},   {"52", "CONTROL_TRAIN_LEVER1DOWN", nullptr},
        {"51", "CONTROL_TRAIN_POWERUP", nullptr},    {"5A", "CONTROL_TRAIN_POWERDOWN", nullptr},
        {"08", "CONTROL_TRAIN_BRAKINGEMG", nullptr}, {"48", "CONTROL_TRAIN_HORN1", nullptr},
        {"43", "CONTROL_TRAIN_DECOUPLE", nullptr}};
    const std::string folder = out + "/Config/";
    std::error_code error;
    fs::create_directories(folder, error);
    const std::pair<const char*, std::string> files[] = {
        {"Explore.control", bindingFile(camera)},
        {"Editor.control", bindingFile(camera)},
        {"Player.control", bindingFile(player)},
        {"Train.control", bindingFile(train)}};
    for (const auto& [name, text] : files) {
        const std::string path = folder + name;
        if (fs::exists(path)) continue;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
            std::fprintf(stderr, "Cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return false;
        }
        std::fclose(f);
    }
    return true;
}

// The signalman's panel style: 20 pixels per grid unit, all signals drawn.
std::string trafficControlStyle() {
    return "<style><skindefault><view grid=\"20,20\" background=\"FF15191E\" gridcolor=\"FF1F252C\"/>"
           "<blockcolor block=\"FFC8C8C8\" switch=\"FFE6E6E6\" locked=\"FF3CC83C\" full=\"FFE03232\""
           " start=\"FFFFFF80\" highlight=\"FF4080FF\"/>"
           "<blockline block=\"3\" locked=\"4\" full=\"4\"/><style buffers=\"yes\" signals=\"yes\"/>"
           "<station color1=\"FF808080\" color2=\"FF5A5A5A\" color3=\"FF3C3C3C\" width=\"1\"/>"
           "</skindefault></style>\n";
}

// A signal that shows green ("Proceed") while the next section is free and
// locked in a set route, else red ("Stop").
void addSignal(TrafficControl::BlockElement* element, const char* name, int8_t direction) {
    String signalName(name);
    TrafficControl::Signal* signal = element->createSignal(signalName, direction);
    signal->addState("Proceed", 1, 1, 6, 1, 1);
    signal->addState("Stop", 0, 0, 2, 0, 0);
}

// The line's traffic-control system on the panel's grid: the platform block
// "P1" with its exit signal "S1", the points "W1" in their own block inside
// the interlocking "G1", then "T1" straight on and "T2" on the diverging
// track, each with a signal "S2"/"S3" back towards the points and one at
// its far end ("S4"/"S5"), which the signals behind look ahead to.
void buildSignalling(Control& system) {
    using namespace TrafficControl;
    auto block = [&system](const char* name, int16_t x, int16_t y, int16_t length) {
        String blockName(name);
        Block* b = system.createBlock(blockName, makePoint(x, y));
        b->addElement(length, 0);
        b->nameLabelPoint = makePoint(int16_t(x + length / 2 - 1), int16_t(y - 1));
        b->trainLabelPoint = makePoint(int16_t(x + length / 2 - 1), int16_t(y + 1));
        return b;
    };
    Block* platform = block("P1", 2, 4, 12);
    platform->stationName = "Sample Line";
    platform->platformName = "1";
    Block* points = block("W1", 14, 4, 4);
    points->nameLabelPoint = points->trainLabelPoint = unsetPoint;  // the group's label names it
    Block* main = block("T1", 18, 4, 16);
    Block* siding = block("T2", 18, 6, 16);
    siding->nameLabelPoint = makePoint(25, 7);
    siding->trainLabelPoint = unsetPoint;
    String junctionName("W1");
    points->elements[0]->createJunction(junctionName, 1, 1, 4, 2);
    String groupName("G1");
    JunctionGroup* group = system.createJunctionGroup(groupName);
    group->labelPoint = makePoint(15, 2);
    points->setGroup(group);
    addSignal(platform->elements[0], "S1", 1);
    addSignal(main->elements[0], "S2", -1);
    addSignal(siding->elements[0], "S3", -1);
    addSignal(main->elements[0], "S4", 1);
    addSignal(siding->elements[0], "S5", 1);
    system.linkBlocks();
}

// Writes the system file; false when it cannot be written.
bool writeSignalling(const std::string& path) {
    Control system;
    buildSignalling(system);
    fs::create_directories(fs::path(path).parent_path());
    try {
        FileStream stream(path.c_str(), 2);
        system.save(stream);
        return std::fflush(stream.file) == 0 && !std::ferror(stream.file);
    } catch (const StreamError&) {
        return false;
    }
}

// Two sample cars at the start marker "Platform", the first 35 m from it so
// that both stand along the platform, the camera on the platform's end, and
// the route from the platform onto the straight track set at the start.
std::string sampleActivity() {
    ActivityWriter writer(Pack, std::string(MapBase) + ".map", ActivityName);
    writer.setCamera(59.0f, 3.5f, 8.0f, 0.12f, 0.2f, 0.0f);
    ActivityWriter::Consist consist;
    consist.start = "Platform";
    consist.position = 35.0f;
    for (int number : {1, 2}) {
        ActivityWriter::Vehicle car;
        car.pack = Pack;
        car.file = "cars.xml";
        car.number = number;
        // Pantographs up; the player drives from the first car's cab facing
        // the points, switched off until the player switches it on.
        car.cabs = "<pantographs raised=\"true\"/>";
        if (number == 1) car.cabs += "<cab id=\"0\" enabled=\"false\" mycontrol=\"Player\"/>";
        consist.vehicles.push_back(car);
    }
    writer.addConsist(consist);
    ActivityWriter::ControlData control;
    control.id = 0;
    control.children = "<pathbb start=\"P1\" end=\"T1\"/>";
    writer.addControlData(control);
    return writer.text();
}

// Builds the map in the world from the pack's meshes, loaded by the engine.
bool furnish(Scene::World& world, Render::RenderEngine& engine) {
    Render::Mesh* bed = engine.getMesh(hashPackFile(Pack, "/Meshes/trackbed.msh"));
    Render::Mesh* platform = engine.getMesh(hashPackFile(Pack, "/Meshes/platform.msh"));
    Render::Mesh* building = engine.getMesh(hashPackFile(Pack, "/Meshes/building.msh"));
    if (!bed || !platform || !building) {
        std::fprintf(stderr, "The sample meshes do not load\n");
        return false;
    }
    for (int16_t x = 0; x < 2; ++x)
        for (int16_t z = 0; z < 2; ++z) {
            const int16_t grid[2] = {x, z};
            world.getTile(grid);
        }

    // A piece of track carried by a track-bed object stretched along it.
    auto piece = [&](float x0, float z0, float x1, float z1) {
        TrackFrame start, end;
        start.position = Vector3D(x0, 0, z0);
        end.position = Vector3D(x1, 0, z1);
        start.angles.y = end.angles.y = std::atan2(x1 - x0, z1 - z0);
        Scene::Track probe(nullptr, Scene::Track::StraightChord, &start, &end, 0);
        Vector3D middle, angles;
        probe.getPose(0.5f, &middle, &angles);
        const Vector3D scale(1, 1, probe.length);
        Scene::TerrainTile* tile = world.tileAt(middle);
        auto* carrier = static_cast<Scene::TerrainSingleObject*>(
            tile->createSingleObject(world.newObjectId(), bed, &middle, &angles, &scale).get());
        const Scene::ObjectHandle owner = carrier->handle();
        auto* track = new Scene::Track(&owner, Scene::Track::StraightChord, &start, &end, world.newTrackId());
        track->bedType = 0;
        // An overhead wire 5.5 m above the rails along the whole line (the
        // constructor takes only the frames' positions and angles).
        track->setStartWireHeight(5.5f);
        track->setEndWireHeight(5.5f);
        carrier->addTrack(track);
        world.addTrack(track);
        return std::make_pair(carrier, track);
    };
    // Two partnered joints between piece ends; the second may take more
    // branches (a switch). Both belong to the first piece's carrier.
    auto joint = [&](Scene::TerrainSingleObject* carrier, Scene::Track* a, uint8_t endA,
                     std::vector<std::pair<Scene::Track*, uint8_t>> others) {
        auto* ja = new Scene::TrackJoint(world.newJointId(), 0);
        auto* jb = new Scene::TrackJoint(world.newJointId(), 0);
        ja->addBranch(a, endA);
        for (const auto& o : others) jb->addBranch(o.first, o.second);
        ja->partner = jb;
        ja->partnerId = jb->id;
        jb->partner = ja;
        jb->partnerId = ja->id;
        for (Scene::TrackJoint* j : {ja, jb}) {
            carrier->addJoint(j);
            world.addJoint(j);
        }
    };
    const float x = 64.0f;
    auto first = piece(x, 20, x, 60);
    auto second = piece(x, 60, x, 100);
    auto straightOn = piece(x, 100, x, 150);
    auto diverging = piece(x, 100, x + 5, 150);
    joint(first.first, first.second, 1, {{second.second, 0}});
    joint(second.first, second.second, 1, {{straightOn.second, 0}, {diverging.second, 0}});

    const Vector3D none(0, 0, 0), one(1, 1, 1);
    const Vector3D platformAt(x + 4.0f, 0, 40), buildingAt(x + 16.0f, 0, 40);
    world.tileAt(platformAt)->createSingleObject(world.newObjectId(), platform, &platformAt, &none, &one);
    world.tileAt(buildingAt)->createSingleObject(world.newObjectId(), building, &buildingAt, &none, &one);

    // A start marker "Platform" 30 m into the second piece, a post beside
    // the track: the explore mode places new consists there, growing back
    // towards the line's open end.
    Render::Mesh* post = engine.getMesh(hashPackFile(Pack, "/Meshes/marker.msh"));
    if (!post) {
        std::fprintf(stderr, "The sample meshes do not load\n");
        return false;
    }
    const TrackPosition markerAt = TrackPosition::fromDistance(second.second, 30.0f, 1);
    const Vector3D beside(2.2f, 0, 0);
    Vector3D markerPoint, markerAngles;
    markerAt.getPose(&markerPoint, &markerAngles, false);
    auto* marker = static_cast<Scene::TerrainTrackObject*>(
        world.tileAt(markerPoint)->createTrackObject(world.newObjectId(), post, &markerAt, &beside, &none, &one).get());
    if (!marker) return false;
    marker->setKind(Scene::TrackObjectKinds::StartPosition);
    marker->variable("code") = VariableValue(String("Platform"));

    // The traffic-control system (the map lists its file) and what ties it
    // to the track: axle counters where the blocks meet, facing the way from
    // the platform to the points, and a post for each signal.
    world.addControlFile(Pack, ControlName);
    const std::shared_ptr<Control> system = TrackObjectControl::firstSystem(&world);
    Render::Mesh* counter = engine.getMesh(hashPackFile(Pack, "/Meshes/axlecounter.msh"));
    Render::Mesh* signalPost = engine.getMesh(hashPackFile(Pack, "/Meshes/signal.msh"));
    if (!system || system->blocks.size() != 4 || !counter || !signalPost) {
        std::fprintf(stderr, "The sample traffic-control system does not load\n");
        return false;
    }
    // The switch's joints belong to the second piece's carrier: its state,
    // and with it the branch the switch leads into, follows the points "W1".
    TrafficControl::Junction* points = system->findJunction("W1");
    if (!points) return false;
    second.first->linkJunction(points, Scene::TerrainObject::LinkDirect);
    auto place = [&](Scene::Track* track, float distance, int direction, float side, Render::Mesh* mesh,
                     Scene::TrackObjectKind kind) {
        const TrackPosition at = TrackPosition::fromDistance(track, distance, direction);
        const Vector3D offset(side, 0, 0);
        Vector3D point, angles;
        at.getPose(&point, &angles, false);
        auto* object = static_cast<Scene::TerrainTrackObject*>(
            world.tileAt(point)->createTrackObject(world.newObjectId(), mesh, &at, &offset, &none, &one).get());
        if (object) {
            object->setKind(kind);
            object->controlSystem = system;
        }
        return object;
    };
    // A counter where two blocks meet; its cursor names the platform block's
    // end, or the start of the track beyond the points.
    const struct {
        Scene::Track* track;
        float distance;
        const char* block;
    } counters[] = {{second.second, 20.0f, "P1"}, {straightOn.second, 10.0f, "T1"}, {diverging.second, 10.0f, "T2"}};
    for (const auto& c : counters) {
        Scene::TerrainTrackObject* object =
            place(c.track, c.distance, 1, 0.9f, counter, Scene::TrackObjectKinds::AxleCounter);
        if (!object) return false;
        const bool platformEnd = std::strcmp(c.block, "P1") == 0;
        TrackObjectControl::placeCursor(system.get(), object->controlCursor, c.block, 0, platformEnd ? 1 : 0,
                                        platformEnd ? 0 : 1);
        if (!object->controlCursor.isValid()) return false;
    }
    const struct {
        Scene::Track* track;
        float distance;
        int direction;
        const char* name;
    } posts[] = {{second.second, 18.0f, 1, "S1"},     {straightOn.second, 12.0f, -1, "S2"},
                 {diverging.second, 12.0f, -1, "S3"}, {straightOn.second, 48.0f, 1, "S4"},
                 {diverging.second, 48.0f, 1, "S5"}};
    for (const auto& p : posts) {
        Scene::TerrainTrackObject* object = place(p.track, p.distance, p.direction, -2.0f, signalPost,
                                                  Scene::TrackObjectKinds::Signal);
        if (!object) return false;
        // The variable binds the post again when the map is loaded.
        object->variable("signal") = VariableValue(String(p.name));
        object->signal = system->findSignal(p.name);
        if (!object->signal) return false;
    }
    return true;
}

// The pack's editor catalogue: the track bed as a track item carrying a
// 10 m straight, and the platform, the building and the line-side items as
// objects (start marker, signal post and axle counter with their track kinds).
EditorCatalog sampleCatalog() {
    EditorCatalog catalog;
    auto item = [&](const char* mesh, uint32_t flags, uint16_t kind, const char* name) -> CatalogItem& {
        CatalogItem entry;
        entry.id = hashPackFile(Pack, (std::string("/Meshes/") + mesh).c_str());
        entry.flags = flags;
        entry.kind = kind;
        entry.names[0] = name;
        catalog.items.push_back(entry);
        return catalog.items.back();
    };
    CatalogItem& straight = item("trackbed.msh", CatalogTrackItem, 0, "Straight track");
    const float length = 10.0f;
    std::memcpy(&straight.value, &length, sizeof length);
    TrackSegmentDef piece;
    piece.trackType = Scene::Track::StraightChord;
    piece.endPosition = Vector3D(0, 0, length);
    straight.segments.push_back(piece);

    item("platform.msh", CatalogObjectItem, 0, "Platform");
    item("building.msh", CatalogObjectItem, 0, "Building");
    // A start marker; its code names it in the list of start points.
    CatalogItem& marker = item("marker.msh", CatalogObjectItem, Scene::TrackObjectKinds::StartPosition, "Start marker");
    marker.variables.push_back(CatalogVariable{"code", hashName("code"), VariableValue(String(""))});
    item("axlecounter.msh", CatalogObjectItem, Scene::TrackObjectKinds::AxleCounter, "Axle counter");
    CatalogItem& signal = item("signal.msh", CatalogObjectItem, Scene::TrackObjectKinds::Signal, "Signal post");
    // The name of the signal of the line's traffic control the post shows.
    signal.variables.push_back(CatalogVariable{"signal", hashName("signal"), VariableValue(String(""))});
    return catalog;
}

bool writeCatalog(const std::string& path) {
    try {
        FileStream stream(path.c_str(), 2);
        if (!sampleCatalog().write(stream)) return false;
        return std::fflush(stream.file) == 0 && !std::ferror(stream.file);
    } catch (const StreamError&) {
        return false;
    }
}

// Writes the pack; the working directory is changed to out while the
// engine loads the meshes back, and restored. 0 on success.
int makeSampleData(const std::string& out) {
    Files files;
    files.pack = Pack;
    files.root = out + "/Data/" + Pack + "/";
    std::error_code error;
    fs::create_directories(files.root + "Maps", error);
    if (error) {
        std::fprintf(stderr, "Cannot create %sMaps: %s\n", files.root.c_str(), error.message().c_str());
        return 1;
    }
    files.save("Meshes/trackbed.msh", [] {
        auto b = MeshWriter::write(box(1.6f, 0.15f, 0.5f, -0.15f, "ballast", 0xFF6B5A48), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/platform.msh", [] {
        auto b = MeshWriter::write(box(2.0f, 0.5f, 15.0f, 0.5f, "concrete", 0xFFB4B4AA), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/building.msh", [] {
        auto b = MeshWriter::write(box(6.0f, 5.0f, 6.0f, 5.0f, "brick", 0xFFA04632), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/car.msh", [] {
        auto b = MeshWriter::write(box(1.3f, 1.6f, 8.0f, 2.5f, "carbody", 0xFF2F6FB0), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Textures/ballast.png", texture(0xFF6B5A48));
    files.save("Meshes/marker.msh", [] {
        auto b = MeshWriter::write(box(0.08f, 0.6f, 0.08f, 0.6f, "marker", 0xFFE0C020), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/wheelset.msh", [] {
        auto b = MeshWriter::write(box(0.75f, 0.4f, 0.4f, 0.4f, "steel", 0xFF3A3A3A), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Textures/carbody.png", texture(0xFF2F6FB0));
    files.save("Textures/steel.png", texture(0xFF3A3A3A));
    files.save("Textures/marker.png", texture(0xFFE0C020));
    files.save("Trains/car.xml", vehicleDefinition());
    files.save("Vehicles/cars.xml", vehicleSeries());
    files.save("Meshes/axlecounter.msh", [] {
        auto b = MeshWriter::write(box(0.25f, 0.1f, 0.2f, 0.1f, "steel", 0xFF3A3A3A), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/signal.msh", [] {
        auto b = MeshWriter::write(box(0.15f, 1.8f, 0.15f, 1.8f, "signal", 0xFF202020), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Textures/signal.png", texture(0xFF202020));
    files.save("Textures/concrete.png", texture(0xFFB4B4AA));
    files.save("Textures/brick.png", texture(0xFFA04632));
    files.save(std::string("Maps/") + MapBase + ".png", preview());
    files.add(std::string("Maps/") + MapBase + ".map");
    if (!writeSignalling(files.root + "Control/" + ControlName)) {
        std::fprintf(stderr, "Cannot write %sControl/%s\n", files.root.c_str(), ControlName);
        return 1;
    }
    files.add(std::string("Control/") + ControlName);
    files.save(std::string("Activities/") + ActivityName + ".act", sampleActivity());
    if (!writeCatalog(files.root + "editor.dat")) {
        std::fprintf(stderr, "Cannot write %seditor.dat\n", files.root.c_str());
        return 1;
    }
    files.add("editor.dat");
    const std::string listPath = files.root + "files.dat";
    files.list.save(listPath);
    if (!files.ok) return 1;
    // The ground textures every terrain tile asks the pack "Global" for,
    // unless a "Global" pack is there already.
    Files global;
    global.pack = "Global";
    global.root = out + "/Data/Global/";
    if (!fs::exists(global.root + "files.dat")) {
        global.save("Textures/Gras.png", ground(0xFF4F7F32, 1));
        global.save("Textures/Grind11.png", ground(0xFF8A8278, 2));
        global.save("Style/ExploreMenu.xml", exploreMenu());
        global.save("Style/EditorMenu.xml", editorMenu());
        global.save("Style/ActivityMenu.xml", ActivityWriter::menuLayout());
        global.save("Textures/BufferIcon.png", texture(0xFF505050));
        global.save("Textures/ConsistListIcons.png", stateIcons());
        global.list.save(global.root + "files.dat");
        if (!global.ok) return 1;
    } else if (!fs::exists(global.root + "Style/ActivityMenu.xml")) {
        std::fprintf(stderr, "%s has no Style/ActivityMenu.xml: the sample activity will not start\n",
                     global.root.c_str());
    }

    // The signalman's panel style, unless a "KVO" pack is there already.
    Files style;
    style.pack = "KVO";
    style.root = out + "/Data/KVO/";
    if (!fs::exists(style.root + "files.dat")) {
        style.save("Style/TrafficControl.xml", trafficControlStyle());
        style.list.save(style.root + "files.dat");
        if (!style.ok) return 1;
    }

    // The explore mode's tool-dock icons, unless a "Custom" pack is there already.
    Files custom;
    custom.pack = "Custom";
    custom.root = out + "/Data/Custom/";
    if (!fs::exists(custom.root + "files.dat")) {
        custom.save("Textures/AddTrain.png", texture(0xFF2F6FB0));
        custom.save("Textures/TrafficControl.png", texture(0xFF30A050));
        custom.save("Textures/Communicator.png", texture(0xFFB08030));
        custom.save("Textures/CommunicatorBack.png", texture(0xFF303838));
        custom.list.save(custom.root + "files.dat");
        if (!custom.ok) return 1;
    }

    if (!writeBindings(out)) return 1;

    const fs::path oldCwd = fs::current_path();
    fs::current_path(out, error);
    if (error) {
        std::fprintf(stderr, "Cannot enter %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    resetPackIndex();
    int result = 1;
    {
        gpu::selectBackend(gpu::Backend::Recording);
        RenderSettings settings;
        settings.fullscreen = 0;
        std::unique_ptr<Render::DXRenderEngine> engine(
            Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
        engine->cameraPosition = Vector3D(58.0f, 4.0f, 4.0f);
        engine->pitch = 0.1f;
        engine->yaw = 0.25f;
        Scene::World world(engine.get(), nullptr);
        if (furnish(world, *engine)) {
            MapFile map(&world, nullptr);
            map.header.name = MapBase;
            map.header.creator = "Orvane";
            map.header.description = "A short line with a switch beside a platform: a map to try the program with.";
            map.header.majorVersion = 1;
            map.header.minorVersion = 0;
            const std::string mapPath = std::string("Data/") + Pack + "/Maps/" + MapBase + ".map";
            try {
                FileStream stream(mapPath.c_str(), 2);
                map.save(stream, Pack, MapBase);
                if (std::fflush(stream.file) == 0 && !std::ferror(stream.file)) result = 0;
            } catch (const StreamError&) {
            }
            if (result != 0) std::fprintf(stderr, "Cannot write %s\n", mapPath.c_str());
        }
        world.clear();
    }
    resetPackIndex();
    fs::current_path(oldCwd, error);
    return result;
}

}  // namespace sample

#ifndef SAMPLE_DATA_NO_MAIN
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const int result = sample::makeSampleData(argv[1]);
    if (result == 0) std::printf("Sample pack written to %s/Data/Sample\n", argv[1]);
    return result;
}
#endif
