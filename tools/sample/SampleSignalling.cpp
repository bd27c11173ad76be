#include "tools/sample/SampleSignalling.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "foundation/FileStream.h"
#include "foundation/Stream.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

namespace sample {

namespace fs = std::filesystem;

// The signalman's panel style: 20 pixels per grid unit along, 18 across
// (the line's rows and labels fit the panel's 300 pixels), all signals drawn.
std::string trafficControlStyle() {
    return "<style><skindefault><view grid=\"20,18\" background=\"FF15191E\" gridcolor=\"FF1F252C\"/>"
           "<blockcolor block=\"FFC8C8C8\" switch=\"FFE6E6E6\" locked=\"FF3CC83C\" full=\"FFE03232\""
           " start=\"FFFFFF80\" highlight=\"FF4080FF\"/>"
           "<blockline block=\"3\" locked=\"4\" full=\"4\"/><style buffers=\"yes\" signals=\"yes\"/>"
           "<station color1=\"FF808080\" color2=\"FF5A5A5A\" color3=\"FF3C3C3C\" width=\"1\"/>"
           "</skindefault></style>\n";
}

std::string signalName(const BlockPlan& block, bool forward) { return block.name + (forward ? "E" : "W"); }

bool isStopBoard(const LinePlan& plan, const BlockPlan& block, bool forward) {
    const RowPlan& row = plan.rows[size_t(block.row)];
    return forward ? row.bufferAtTo && block.s1 >= row.to : row.bufferAtFrom && block.s0 <= row.from;
}

std::string exitSignalName(const LinePlan& plan, const BlockPlan& block) {
    // Only the termini's: a train arriving early at a station between would
    // put that station's exit signal to stop in front of itself as it ran
    // in, and one not stopping there (driven through by hand, or handed to
    // the automatic driver too late to stop) would pass it at danger. At the
    // termini trains start their runs, and only the signalman holds them.
    const bool west = block.station == plan.stations.front().name, east = block.station == plan.stations.back().name;
    if (block.platform.empty() || (!west && !east)) return std::string();
    return (west ? block.forwardSignal : block.backwardSignal) ? signalName(block, west) : std::string();
}

std::vector<CrossingPlan> crossingPlans(const LinePlan& plan) {
    std::vector<CrossingPlan> out;
    for (size_t k = 0; k < plan.crossings.size(); ++k) {
        const float c = plan.crossings[k];
        const BlockPlan* a = plan.blockAt(RowA, c);
        const BlockPlan* b = plan.blockAt(RowB, c);
        if (!a || !b) continue;
        // Eastbound trains approach through the two blocks west of the
        // crossing on track A, westbound ones through the two east of it on
        // track B: a train at line speed finds the crossing closed and the
        // signal in front of it clear.
        std::vector<std::string> blocks = {a->name, b->name};
        const BlockPlan* west = a;
        const BlockPlan* east = b;
        for (int n = 0; n < 2; ++n) {
            if (west && (west = plan.blockAt(RowA, west->s0 - 1.0f))) blocks.push_back(west->name);
            if (east && (east = plan.blockAt(RowB, east->s1 + 1.0f))) blocks.push_back(east->name);
        }
        for (const BlockPlan* own : {a, b}) {
            CrossingPlan crossing;
            crossing.index = k;
            crossing.name = "LC" + std::to_string(k + 1) + (own == a ? "A" : "B");
            crossing.block = own;
            for (const std::string& name : blocks)
                if (name != own->name) crossing.watched.push_back(name);
            out.push_back(crossing);
        }
    }
    return out;
}

namespace {

// Aspects: "Proceed" (code 2, protection code 3: line speed) with two
// sections free ahead, "Caution" (code 1, protection code 2: 40 km/h) with
// one, else "Stop" (code 0, protection code 1). A signal in front of a
// buffer stop shows "Stop" only. The sections counted must also lie short
// of any level crossing that is not closed, so the signal in front of a
// crossing stays at "Stop" until it has closed and the one before it shows
// "Caution". The stop board at the end of a depot track gives the
// protection no code, so that trains run into the track on sight. A
// terminus platform's exit signal shows, before all of them, a stop bound
// to the platform ("Departure held"), which holds while the platform holds
// its departures, and after them a "Stop" that holds also while the
// platform runs against the signal, as a stop board's does.
void addAspects(TrafficControl::Signal* signal, bool stopBoard, bool onSight, const std::string& heldBy) {
    using TrafficControl::SignalState;
    if (!heldBy.empty()) signal->addState(HeldAspect, 0, 1, 2, 0, 0)->platformName = heldBy.c_str();
    if (!stopBoard) {
        signal->addState("Proceed", 2, 3, 6, 2, 2)->flags |= SignalState::crossingsClosed;
        signal->addState("Caution", 1, 2, 4, 1, 1)->flags |= SignalState::crossingsClosed;
    }
    SignalState* stop = signal->addState("Stop", 0, int16_t(onSight ? -1 : 1), 2, 0, 0);
    // An exit signal's platform runs the way trains come in until a route
    // out of it is set: its stop holds whichever way the block runs, so that
    // a unit standing before it reads the stop code, not "no signal". A stop
    // board is red whichever way its track runs.
    if (!heldBy.empty() || stopBoard) stop->flags &= uint16_t(~SignalState::sameDirection);
}

}  // namespace

void buildSignalling(const LinePlan& plan, Control& system) {
    using namespace TrafficControl;
    std::map<std::string, JunctionGroup*> groups;
    std::map<std::string, Block*> blocks;
    // Blocks first, element by element, so that block ends meeting at a
    // grid point are joined; then the junctions, whose strokes meet block
    // ends or each other.
    for (const BlockPlan& p : plan.blocks) {
        const int16_t y = plan.rows[size_t(p.row)].y;
        String name(p.name.c_str());
        Block* b = system.createBlock(name, makePoint(gridX(p.s0), y));
        int16_t x = gridX(p.s0);
        std::vector<float> ends = p.cuts;
        ends.push_back(p.s1);
        for (float e : ends) {
            const int16_t to = gridX(e);
            b->addElement(int16_t(to - x), 0);
            x = to;
        }
        const int16_t middle = int16_t((gridX(p.s0) + gridX(p.s1)) / 2);
        const bool below = p.row == RowB;
        if (p.s1 <= plan.depotFan) {
            // The depot's tracks lie two units apart: both labels go in the
            // gap above the track, the name at its western end and the train
            // in the middle, clear of the labels of the track below.
            b->nameLabelPoint = makePoint(int16_t(gridX(p.s0) + 1), int16_t(y - 1));
            b->trainLabelPoint = makePoint(middle, int16_t(y - 1));
        } else {
            b->nameLabelPoint = makePoint(int16_t(middle - 1), int16_t(below ? y + 1 : y - 1));
            b->trainLabelPoint = makePoint(int16_t(middle - 1), int16_t(below ? y - 1 : y + 1));
        }
        b->setDirection(p.direction);
        if (!p.station.empty()) {
            // Stations are known to the signalling by their short codes.
            for (const StationPlan& s : plan.stations)
                if (s.name == p.station) b->stationName = s.code.c_str();
            b->platformName = p.platform.c_str();
        }
        if (!p.group.empty()) {
            JunctionGroup*& group = groups[p.group];
            if (!group) {
                String groupName(p.group.c_str());
                group = system.createJunctionGroup(groupName);
                // Above track A; the depot's ladder has the depot's tracks
                // above it, so its label goes below, where track B has not
                // begun yet.
                const int16_t rowA = plan.rows[RowA].y;
                group->labelPoint = makePoint(middle, int16_t(p.s0 < 0.0f ? rowA + 2 : rowA - 3));
            }
            b->setGroup(group);
            b->nameLabelPoint = b->trainLabelPoint = unsetPoint;
        }
        blocks[p.name] = b;
    }
    for (const SwitchPlan& s : plan.switches) {
        const BlockPlan* p = plan.findBlock(s.block);
        Block* b = blocks[s.block];
        if (!p || !b) continue;
        const int8_t direction = s.otherS > s.s ? 1 : -1;
        // The element that starts (direction +1) or ends (-1) at the switch.
        std::vector<float> starts = {p->s0};
        starts.insert(starts.end(), p->cuts.begin(), p->cuts.end());
        size_t index = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            const float end = i + 1 < starts.size() ? starts[i + 1] : p->s1;
            if ((direction == 1 && starts[i] == s.s) || (direction == -1 && end == s.s)) index = i;
        }
        // A crossover's two strokes meet half-way between the rows; a ladder's
        // stroke ends at the end of the other row.
        const int16_t y = plan.rows[size_t(s.row)].y, otherY = plan.rows[size_t(s.otherRow)].y;
        int16_t dx, dy;
        if (!s.partner.empty()) {
            dx = int16_t(gridX((s.s + s.otherS) / 2) - gridX(s.s));
            dy = int16_t((otherY - y) / 2);
        } else {
            dx = int16_t(gridX(s.otherS) - gridX(s.s));
            dy = int16_t(otherY - y);
        }
        String name(s.name.c_str());
        b->elements[index]->createJunction(name, direction, 0, dx, dy);
    }
    for (const BlockPlan& p : plan.blocks) {
        Block* b = blocks[p.name];
        const std::string exit = exitSignalName(plan, p);
        if (p.forwardSignal) {
            const std::string text = signalName(p, true);
            String name(text.c_str());
            addAspects(b->elements.back()->createSignal(name, 1), isStopBoard(plan, p, true), false,
                       text == exit ? p.platform : std::string());
        }
        if (p.backwardSignal) {
            const std::string text = signalName(p, false);
            String name(text.c_str());
            const bool board = isStopBoard(plan, p, false);
            addAspects(b->elements.front()->createSignal(name, -1), board, board && p.s1 <= plan.depotFan,
                       text == exit ? p.platform : std::string());
        }
    }
    // Both crossings of a road watch both tracks' blocks whichever way
    // their blocks run.
    for (const CrossingPlan& c : crossingPlans(plan)) {
        String name(c.name.c_str());
        TrafficControl::Crossing* crossing = blocks[c.block->name]->createCrossing(name);
        if (!crossing) continue;
        crossing->warningTime = kCrossingWarning;
        for (const std::string& watched : c.watched) {
            crossing->approachNamesUp.push_back(String(watched.c_str()));
            crossing->approachNamesDown.push_back(String(watched.c_str()));
        }
    }
    system.linkBlocks();
}

bool writeSignalling(const LinePlan& plan, const std::string& path) {
    Control system;
    buildSignalling(plan, system);
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    try {
        FileStream stream(path.c_str(), 2);
        system.save(stream);
        return std::fflush(stream.file) == 0 && !std::ferror(stream.file);
    } catch (const StreamError&) {
        return false;
    }
}

}  // namespace sample
