#include <cstdio>
#include <filesystem>
#include <vector>
#include "tools/sample/SampleBindings.h"

namespace sample {

namespace fs = std::filesystem;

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
    // uncouples at the cab's end. A hands the cab to the automatic driver
    // and takes it back; A and C also count while the cab is off, so that
    // the cab can say why it refuses.
    const std::vector<Binding> train = {
        {"45", "CONTROL_TRAIN_SWITCHON", "off", true}, {"45", "CONTROL_TRAIN_SWITCHOFF", "on", true},
        {"50", "CONTROL_TRAIN_PANTO1UP", "off"},     {"50", "CONTROL_TRAIN_PANTO1DOWN", "on"},
        {"46", "CONTROL_TRAIN_LEVER1UP", nullptr},   {"52", "CONTROL_TRAIN_LEVER1DOWN", nullptr},
        {"51", "CONTROL_TRAIN_POWERUP", nullptr},    {"5A", "CONTROL_TRAIN_POWERDOWN", nullptr},
        {"08", "CONTROL_TRAIN_BRAKINGEMG", nullptr}, {"48", "CONTROL_TRAIN_HORN1", nullptr},
        {"43", "CONTROL_TRAIN_DECOUPLE", nullptr, true}, {"41", "CONTROL_TRAIN_AICONTROL", nullptr, true},
        // Doors, on the driver's left (K) and right (L): the key opens them,
        // with Shift it only releases them for the passengers; J closes
        // both sides. T raises the third-rail shoes onto the rail (Shift+T
        // lifts them off).
        {"4B", "CONTROL_TRAIN_DOORSLEFTOPEN", "off"}, {"4B", "CONTROL_TRAIN_DOORSLEFT", "on"},
        {"4C", "CONTROL_TRAIN_DOORSRIGHTOPEN", "off"}, {"4C", "CONTROL_TRAIN_DOORSRIGHT", "on"},
        {"4A", "CONTROL_TRAIN_DOORSCLOSE", nullptr},
        {"54", "CONTROL_TRAIN_SHOESUP", "off"},       {"54", "CONTROL_TRAIN_SHOESDOWN", "on"}};
    // The editor: the free camera's keys, and for its tools: J and L move the
    // object or piece sideways, I and K up and down, U and O turn it, Y and H
    // tilt it, X scales it up (Shift+X down); A, D, S, C, B pick the track
    // modes auto, dynamic, straight, curve and s-bend, G joins, T attaches to
    // a track end, N levels the slope, V switches the cant; Insert opens the
    // track tool, Delete removes the selected object, Escape cancels or ends
    // the tool (the terrain tool too); F5, F6 and F7 show the dummies, the
    // wire heights and the third rails.
    std::vector<Binding> editor = camera;
    const std::vector<Binding> tools = {
        {"4A", "CONTROL_OBJ_MOVELEFT", nullptr},    {"4C", "CONTROL_OBJ_MOVERIGHT", nullptr},
        {"49", "CONTROL_OBJ_MOVEUP", nullptr},      {"4B", "CONTROL_OBJ_MOVEDOWN", nullptr},
        {"55", "CONTROL_OBJ_TURNLEFT", nullptr},    {"4F", "CONTROL_OBJ_TURNRIGHT", nullptr},
        {"59", "CONTROL_OBJ_TURNUP", nullptr},      {"48", "CONTROL_OBJ_TURNDOWN", nullptr},
        {"58", "CONTROL_OBJ_SCALEUP", "off"},       {"58", "CONTROL_OBJ_SCALEDOWN", "on"},
        {"41", "CONTROL_TRACK_AUTO", nullptr},      {"44", "CONTROL_TRACK_DYNAMIC", nullptr},
        {"53", "CONTROL_TRACK_STRAIGHT", nullptr},  {"43", "CONTROL_TRACK_CURVE", nullptr},
        {"42", "CONTROL_TRACK_SBEND", nullptr},     {"47", "CONTROL_TRACK_JOIN", nullptr},
        {"54", "CONTROL_TRACK_ATTACH", nullptr},    {"4E", "CONTROL_TRACK_NOSLOPE", nullptr},
        {"56", "CONTROL_TOGGLE_CANT", nullptr},     {"2D", "CONTROL_TRACK_ADD", nullptr},
        {"2E", "CONTROL_DELETE", nullptr},          {"1B", "CONTROL_CANCEL", nullptr},
        {"74", "CONTROL_SHOWDUMMIES", nullptr},     {"75", "CONTROL_SHOWWIREHEIGHT", nullptr},
        {"76", "CONTROL_SHOWTHIRDRAIL", nullptr}};
    editor.insert(editor.end(), tools.begin(), tools.end());
    const std::string folder = out + "/Config/";
    std::error_code error;
    fs::create_directories(folder, error);
    const std::pair<const char*, std::string> files[] = {
        {"Explore.control", bindingFile(camera)},
        {"Editor.control", bindingFile(editor)},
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

}  // namespace sample
