// The activity's frame: the common mode work, the triggered command
// sequences, the screens and the control set, then the traffic-control
// systems' messages to the game.
#include <cstdio>
#include <string>
#include <vector>

#include "activity/Activity.h"
#include "activity/ActivityMarkers.h"
#include "game/ActivityInputControl.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackSearch.h"
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Message.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/TrainRecord.h"
#include "train/BlockAt.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"

#include "activity/PlayerDutyScreen.h"
#include "activity/TimetablesScreen.h"
#include "activity/YardControlScreen.h"
#include "game/ToolDock.h"
#include "game/ConsistListPanel.h"

using TrafficControl::Message;

namespace {

// Blanks end tokens; two blanks in a row give an empty token; the text after
// the last blank is a token when it is not empty.
std::vector<String> tokens(const String& text) {
    std::vector<String> out;
    std::string current;
    for (uint32_t i = 0; i < text.length; i++) {
        if (text.data[i] == ' ') {
            out.push_back(String(current.c_str()));
            current.clear();
        } else {
            current += text.data[i];
        }
    }
    if (!current.empty()) out.push_back(String(current.c_str()));
    return out;
}

// The side a marker's searches walk, relative to its track position (the
// search already walks along that position's direction): the way the marker
// faces, behind its position for a marker turned back along its track.
int8_t searchSide(const Scene::TerrainTrackObject& marker) { return marker.headingSign(); }

TrainCoupler* couplerOf(const TrackSearchResult& result) {
    return dynamic_cast<TrainCoupler*>(result.vehiclePart.get());
}

bool heldByBuffer(const TrainCoupler* coupler) { return coupler && coupler->attachedObject.isAlive(); }

// The AI marker of that code, or null.
Scene::TerrainTrackObject* markerNamed(const std::map<String, Scene::ObjectHandle>& markers, const String& code) {
    auto found = markers.find(code);
    return found == markers.end() ? nullptr : dynamic_cast<Scene::TerrainTrackObject*>(found->second.get());
}

// The walk reports whole pieces; only what lies within range counts.
void keepWithin(std::vector<TrackSearchResult>& results, float range) {
    std::vector<TrackSearchResult> kept;
    for (TrackSearchResult& r : results)
        if (r.distance <= range) kept.push_back(std::move(r));
    results.swap(kept);
}

// The coupler of the train nearest the marker within its reach, where an
// order there finds it; null without one.
TrainCoupler* nearestAt(const Scene::TerrainTrackObject& marker) {
    const float range = ActivityMarkers::range(marker);
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::vehicleEnds(range, 0));
    std::vector<TrackSearchResult> results;
    marker.trackPosition.search(searchSide(marker), filter, results);
    keepWithin(results, range);
    return results.empty() ? nullptr : couplerOf(results.front());
}

// Whether an automatic driver drives the vehicle's train.
bool drivenAutomatically(const Train& vehicle) {
    if (!vehicle.member || !vehicle.member->consist) return false;
    for (const TrainCab* cab : vehicle.member->consist->cabs)
        if (cab && cab->driver.isActive()) return true;
    return false;
}

}  // namespace

void Activity::update(float dt) {
    GameType::update(dt);
    runSequences();
    if (panel) panel->alignToWindowBottom(PanelHeight);
    if (panelActive()) panel->update(dt);
    if (dutyScreen) dutyScreen->update(dt);
    if (toolDock) toolDock->update(dt);
    if (consistList) consistList->update(dt);
    if (shownTimetables) shownTimetables->update(dt);
    if (shownYardBoard) shownYardBoard->update(dt);
    if (inputControl) inputControl->update(dt);
    placeShownYardBoard();
    drainMessages();
}

bool Activity::conditionHolds(const Control& system, const String& condition) {
    std::vector<String> words = tokens(condition);
    if (words.empty()) return true;
    const String& keyword = words[0];
    if (keyword == "TrainInBlock") {
        if (words.size() != 3) return false;
        TrafficControl::Block* block = system.findBlock(words[2]);
        TrafficControl::TrainRecord* first = block ? block->firstTrain() : nullptr;
        return first && first->matchesCode(words[1]);
    }
    // Without an operand there is nothing to compare: the condition does not hold.
    if (words.size() < 2) return false;
    if (keyword == "TrainDoesNotExist") {
        for (const TrafficControl::TrainRecord* record : system.trainRecords)
            if (record->matchesCode(words[1])) return false;
        return true;
    }
    if (keyword == "BlockFull") {
        TrafficControl::Block* block = system.findBlock(words[1]);
        return block && block->axleCount != 0;
    }
    return false;
}

void Activity::runSequences() {
    for (ActivitySequence& sequence : sequences) {
        if (sequence.triggers.empty() || sequence.systemNumber >= controls.size()) continue;
        Control* system = controls[sequence.systemNumber];
        SequenceTrigger& trigger = sequence.triggers.front();
        if (!conditionHolds(*system, trigger.condition)) continue;
        for (auto command = trigger.commands.begin(); command != trigger.commands.end();) {
            if (system->executeCommand(*command)) command = trigger.commands.erase(command);
            else ++command;
        }
        if (trigger.commands.empty()) sequence.triggers.pop_front();
    }
}

void Activity::drainMessages() {
    for (Control* system : controls) {
        std::list<Message*>& queue = system->outgoing;
        for (auto it = queue.begin(); it != queue.end();) {
            Message* message = *it;
            bool usedUp = true;
            if (message->type == Message::aiOrder)
                usedUp = handleAIOrder(system, static_cast<TrafficControl::MessageAIOrder*>(message));
            else if (message->type == Message::yardTrackQuery)
                usedUp = handleYardTrackQuery(system, static_cast<TrafficControl::MessageYardTrackQuery*>(message));
            else if (message->type == Message::standQuery)
                usedUp = handleStandQuery(system, static_cast<TrafficControl::MessageStandQuery*>(message));
            else
                delete message;
            if (usedUp) it = queue.erase(it);
            else ++it;
        }
    }
}

bool Activity::handleAIOrder(Control* system, TrafficControl::MessageAIOrder* order) {
    Scene::TerrainTrackObject* marker = markerNamed(aiMarkers, order->marker);
    if (!marker) {
        std::printf("AI Marker %s not found\n", order->marker.c_str());
        // Nobody else will run the service.
        if (order->service && system && system->liveServices.count(order->service)) delete order->service;
        delete order;
        return true;
    }
    TrainCoupler* coupler = nearestAt(*marker);
    if (!coupler || !coupler->driver || coupler->coupledVehicle || heldByBuffer(coupler)) return false;
    if (!couplerTakesOrder || !couplerTakesOrder(coupler, order->service)) return false;
    delete order;
    return true;
}

bool Activity::handleStandQuery(Control* system, TrafficControl::MessageStandQuery* query) {
    Scene::TerrainTrackObject* marker = markerNamed(aiMarkers, query->marker);
    if (marker) {
        const TrainCoupler* coupler = nearestAt(*marker);
        if (!coupler || !coupler->owner) return false;
        // The automatic driver stops at the marker: it draws up under the
        // clear signal and is held once it stands. Driven by hand, a unit
        // may run on without a stop: it is held at once, while it has room
        // to stop for the signal.
        if (coupler->owner->speed != 0.0f && drivenAutomatically(*coupler->owner)) return false;
        // Another train may stand there while the one asked about still
        // runs in: only the block it was numbered in counts.
        const TrafficControl::Block* block = blockAt(coupler->trackPosition);
        if (!block || block->name != query->block) return false;
    }
    system->incoming.push_back(new TrafficControl::MessageStandReply(query->platform, query->train));
    delete query;
    return true;
}

bool Activity::handleYardTrackQuery(Control* system, TrafficControl::MessageYardTrackQuery* query) {
    Scene::TerrainTrackObject* marker = markerNamed(aiMarkers, query->marker);
    if (!marker) {
        delete query;
        return true;
    }
    const float range = ActivityMarkers::range(*marker);
    auto* reply = new TrafficControl::MessageYardTrackReply(query->yard, query->trackCode);
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::vehicleEnds(range, 1));
    std::vector<TrackSearchResult> results;
    marker->trackPosition.search(searchSide(*marker), filter, results);
    keepWithin(results, range);
    using Entry = TrafficControl::MessageYardTrackReply::Entry;
    if (results.empty()) {
        reply->contents.push_back(Entry{-1, range});
    } else {
        float reached = 0.0f;
        for (size_t a = 0; a < results.size(); a++) {
            TrainCoupler* near = couplerOf(results[a]);
            if (!near || !near->owner) continue;
            size_t b = a + 1;
            for (; b < results.size(); b++) {
                TrainCoupler* far = couplerOf(results[b]);
                if (far && far->owner && far->owner->number == near->owner->number) break;
            }
            if (b == results.size()) continue;  // the far coupler of a vehicle
            const float gap = results[a].distance - reached;
            if (gap > 0.0001f && !heldByBuffer(near)) reply->contents.push_back(Entry{-1, gap});
            reply->contents.push_back(
                Entry{int16_t(near->owner->number), results[b].distance - results[a].distance});
            reached = results[b].distance;
        }
        if (range - reached > 0.0001f) reply->contents.push_back(Entry{-1, range - reached});
    }
    system->incoming.push_back(reply);
    delete query;
    return true;
}
