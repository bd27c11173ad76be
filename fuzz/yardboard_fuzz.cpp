// Yard board skins: the layout a yard file gives its board, read as the
// activity mode reads it and drawn over a yard that knows every track code
// the skin names (both ends free, vehicles and a planned train on each), with
// a departure and an arrival; then drawn again with each entry form open.
#include <memory>

#include "activity/YardBoardLayout.h"
#include "activity/YardControlScreen.h"
#include "foundation/XMLNode.h"
#include "fixtures/YardSlots.h"
#include "fuzz/FuzzSupport.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "traffic/Yard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Render::DXRenderEngine* engine = fuzz::engine();
    fuzz::putDataFile("Activities/fuzz.act", data, size);
    std::unique_ptr<XMLNode> element(XMLNode::fromText("<yard pack=\"Fuzz\" file=\"fuzz.act\"/>", false, 0));
    const XMLNode* yardElement = element->children[0];
    try {
        TrafficControl::Yard yard(nullptr);
        for (const YardBoardTrackLayout& t : YardBoardLayout::read(*yardElement).tracks) {
            if (yard.tracks.count(t.code)) continue;
            auto* track = new TrafficControl::YardTrack;
            track->code = t.code;
            track->frontFree = 25;
            track->backFree = 40;
            track->board = {fixtures::yardSlot(101, 0, "A7", 1), fixtures::yardSlot(102, 1), fixtures::yardSlot(0, 0, "B3", -1)};
            yard.tracks[t.code] = track;
        }
        auto* departure = new TrafficControl::YardDeparture;
        departure->code = "D1";
        departure->units = 2;
        departure->assignedTrack = yard.tracks.empty() ? nullptr : yard.tracks.begin()->second;
        yard.departures.push_back(departure);
        auto* arrival = new TrafficControl::YardArrival;
        arrival->code = "A1";
        arrival->units = 1;
        arrival->serviceStop = YardControlScreen::STOP_C;
        arrival->assignedTrack = departure->assignedTrack;
        yard.arrivals.push_back(arrival);

        YardControlScreen board(nullptr, engine, yardElement, &yard);
        board.drawOverlay();
        if (!board.tracks.empty()) {
            board.selectedTrack = board.tracks[0].track;
            board.trainNumber = "1052AE";
            board.lastSlot = 1;
            for (uint8_t entry : {YardControlScreen::FRONT_END, YardControlScreen::BACK_END, uint8_t(1)}) {
                board.entrySlot = entry;
                board.drawOverlay();
            }
        }
    } catch (const XMLError&) {
    }
    // The recording device keeps every call and the cache every picture
    // asked for: neither may grow from one input to the next.
    if (auto* recording = dynamic_cast<gpu::RecordingDevice*>(engine->device)) recording->clearCalls();
    engine->clearCaches();
    return 0;
}
