#pragma once
// Small signalling layouts for the traffic-control tests, loaded through the
// system file reader.
#include <memory>
#include <string>
#include "fixtures/ControlFileWriter.h"
#include "foundation/DataStream.h"
#include "foundation/XMLNode.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"

using W = ControlFileWriter;

inline std::unique_ptr<Control> loadSystem(const std::string& bytes, int* result = nullptr) {
    std::unique_ptr<Control> control(new Control());
    DataStream stream((uint8_t*)bytes.data(), (int)bytes.size(), false);
    const int r = control->loadData(stream);
    if (result) *result = r;
    return control;
}

inline std::unique_ptr<Control> loadSystem(const W& writer, int* result = nullptr) {
    return loadSystem(writer.bytes(), result);
}

inline std::string saveSystem(const Control& control) {
    DataStream stream(true);
    stream.mode = 3;
    control.save(stream);
    return std::string((const char*)stream.buffer, (size_t)stream.size());
}

inline W::State state(const std::string& name, int16_t code, uint8_t minimumFree = 0, uint8_t minimumSet = 0,
                      uint16_t flags = 0) {
    W::State s;
    s.name = name;
    s.signalCode = code;
    s.trackCode = (int16_t)(code * 10);
    s.minimumFree = minimumFree;
    s.minimumSet = minimumSet;
    s.flags = flags;
    return s;
}

inline W::Signal signal(const std::string& name, int8_t direction, std::vector<W::State> states) {
    W::Signal s;
    s.name = name;
    s.direction = direction;
    s.states = std::move(states);
    return s;
}

inline void putForward(W::Block& b, int element, const W::Signal& s) {
    b.elements[(size_t)element].hasForward = true;
    b.elements[(size_t)element].forward = s;
}

inline void putJunction(W::Block& b, int element, const std::string& name, int8_t direction, W::Link branch1,
                        W::Link branch2 = {}) {
    W::Element& e = b.elements[(size_t)element];
    e.hasJunction = true;
    e.junction.name = name;
    e.junction.direction = direction;
    e.junction.branch1 = branch1;
    e.junction.branch2 = branch2;
}

// A line of plain blocks, each end joined to the next.
inline W plainLine(std::initializer_list<std::string> names, int elements = 2) {
    W w;
    for (const std::string& n : names) w.add(W::block(n, elements));
    for (size_t i = 0; i + 1 < w.blocks.size(); ++i) W::connect(w.blocks[i], w.blocks[i + 1]);
    return w;
}

// Runs the axles of a train from one block into the next, as the trains
// report them: the entered block first, then the block left.
inline void runAxles(TrafficControl::Block* from, TrafficControl::Block* to, int axles) {
    for (int i = 0; i < axles; ++i) {
        if (to) to->changeOccupancy(1, from, false);
        if (from) from->changeOccupancy(-1, nullptr, false);
    }
}

inline void lockAll(TrafficControl::Block* b) {
    for (TrafficControl::BlockElement* e : b->elements) e->lockState = 2;
}

// Applies an overlay document to the system.
inline void applyOverlay(Control& control, const std::string& xml) {
    DataStream stream((uint8_t*)xml.data(), (int)xml.size(), false);
    control.loadXmlData(&stream);
}

// Z -> A -> J -> B -> C, with J (6 elements) in the interlocking G. W1 on
// J's first element leads (facing +1) into the one-element interlocking
// block K, whose end comes back into J's last element through W2 (facing
// -1). D leaves W3 on J's element 2 as a siding.
inline W interlockingLayout() {
    W f = plainLine({"Z", "A"});
    W::Block j = W::block("J", 6), k = W::block("K", 1, 1), b = W::block("B", 2), c = W::block("C", 2), d = W::block("D", 1, 2);
    f.groups.push_back({"G", 0});
    j.group = k.group = "G";
    putJunction(j, 0, "W1", 1, {1, "K"});
    putJunction(j, 5, "W2", -1, {2, "K"});
    putJunction(j, 2, "W3", 1, {1, "D"});
    k.start = {3, "W1"};
    k.end = {3, "W2"};
    d.start = {3, "W3"};
    f.add(j);
    f.add(k);
    f.add(b);
    f.add(c);
    f.add(d);
    W::connect(f.find("A"), f.find("J"));
    W::connect(f.find("J"), f.find("B"));
    W::connect(f.find("B"), f.find("C"));
    return f;
}

// A parsed XML document.
inline std::unique_ptr<XMLNode> parseXml(const std::string& text) {
    return std::unique_ptr<XMLNode>(XMLNode::fromText(String(text.c_str()), true, 0));
}

// Adds the first "train" element of the text as a timetable.
inline TrafficControl::Timetable* addTimetable(Control& control, const std::string& xml, bool automatic = false) {
    std::unique_ptr<XMLNode> document = parseXml(xml);
    return control.addTimetable(document->getChild("train", "*", true), automatic);
}

// A -> B -> C -> D, A the platform N1 of North, C the platform S1 of South.
// Routes: R1 from North (A) to South, ending in C, with the AI marker MA in
// A; R2 back from South to North, ending in A, with the marker MC in C.
inline W timetableLayout() {
    W w = plainLine({"A", "B", "C", "D"});
    w.find("A").station = "North";
    w.find("A").platform = "N1";
    w.find("C").station = "South";
    w.find("C").platform = "S1";
    return w;
}

inline const char* timetableRoutes() {
    return "<r>"
           "<route code=\"R1\" end=\"C\" totaltime=\"600\" reversetime=\"90\" scrollsign=\"South\"><times>"
           "<depart station=\"North\" stops=\"N\" actions=\"stop\" stop=\"1\" platform=\"N1\" time=\"0\"/>"
           "<pass station=\"Mid\" stops=\"M\" actions=\"pass\" time=\"120\"/>"
           "<stop station=\"South\" stops=\"S\" actions=\"halt\" stop=\"1\" platform=\"S1\" time=\"540\"/>"
           "<arrive station=\"South\" stops=\"E\" actions=\"finish\" platform=\"S1\" time=\"600\"/>"
           "</times><aimarkers><m block=\"A\" marker=\"MA\"/></aimarkers></route>"
           "<route code=\"R2\" end=\"A\" totaltime=\"600\" scrollsign=\"North\"><times>"
           "<depart station=\"South\" stops=\"S\" platform=\"S1\" time=\"0\"/>"
           "<arrive station=\"North\" platform=\"N1\" time=\"600\"/>"
           "</times><aimarkers><m block=\"C\" marker=\"MC\"/></aimarkers></route>"
           "</r>";
}
