#include <cstdio>
#include <filesystem>
#include "tools/sample/SampleSignalling.h"
#include "foundation/FileStream.h"
#include "foundation/Stream.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/GridPoint.h"
#include "traffic/JunctionGroup.h"
#include "traffic/Signal.h"

namespace sample {

namespace fs = std::filesystem;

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

}  // namespace sample
