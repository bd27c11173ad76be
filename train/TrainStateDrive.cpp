#include "train/TrainStateDrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/ServiceOrder.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/TrackCursor.h"
#include "train/BlockAt.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainAtpSystemDef.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainDriver.h"
#include "train/TrainStateStop.h"
#include "train/TrainXML.h"

namespace Kinds = Scene::TrackObjectKinds;

namespace {
// How far past the place a platform stop was last seen ahead the train may
// be and still count as having run past it (rather than lost it from view).
const float OverrunReach = 0.5f;
// How far ahead a train standing short of a platform's stop marker looks
// for it when its driver starts.
const float PlatformReach = 300.0f;
// Seconds a train may stand with power demanded while nothing pulls it
// before the stop state takes over.
const float UnpoweredGrace = 3.0f;

// Whether the order's own entry for a platform hands the train over there,
// ending its run (not the units a split leaves or a yard arrival's rule).
bool handsOverAt(uint32_t action, const TrafficControl::ServiceOrder* entry) {
    return entry && action == entry->actionFlags && (action & TrafficControl::StopAction::Finish) && entry->count >= 0;
}

// The platform stop markers ahead of the front within PlatformReach, nearest
// first, in the block the train stands in (up to the first block joint).
std::vector<std::pair<Scene::TerrainTrackObject*, float>> markersInBlockAhead(const TrackPosition& lead, int8_t side) {
    TrackSearchFilter ahead;
    ahead.insert(TrackSearchQuery::objects(Kinds::PlatformStop, PlatformReach, 1, 1));
    ahead.insert(TrackSearchQuery::objects(Kinds::BlockJoint, PlatformReach));
    std::vector<TrackSearchResult> results;
    lead.search(side, ahead, results);
    std::sort(results.begin(), results.end());
    std::vector<std::pair<Scene::TerrainTrackObject*, float>> markers;
    for (const TrackSearchResult& r : results) {
        if (r.distance > PlatformReach) break;
        auto* object = dynamic_cast<Scene::TerrainTrackObject*>(r.trackObject.get());
        if (!object || object->kind == Kinds::BlockJoint) break;
        markers.push_back({object, r.distance});
    }
    return markers;
}

// What the signal at the end of the block the front stands in shows, or null.
const TrafficControl::SignalState* aspectAhead(const TrackPosition& lead, int8_t side) {
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::objects(Kinds::BlockJoint, PlatformReach));
    std::vector<TrackSearchResult> results;
    lead.search(side, filter, results);
    if (results.empty()) return nullptr;
    auto* joint = dynamic_cast<Scene::TerrainTrackObject*>(results.front().trackObject.get());
    if (!joint || !joint->controlCursor.isValid()) return nullptr;
    const TrafficControl::Signal* signal = joint->controlCursor.nextSignal(results.front().facing);
    return signal ? signal->currentState : nullptr;
}

// Metres from end to end.
float trainLength(const Consist* consist) {
    float length = 0.0f;
    if (consist)
        for (const ConsistMember* m : consist->members)
            if (m->vehicle->definition) length += m->vehicle->definition->length;
    return length;
}

// How far the platform of a stop marker `ahead` metres before the front
// reaches behind the front: to its farthest marker behind it (the
// platform's other end), looked for within the platform's blocks; where it
// has no other, as far behind the marker as the cars it admits reach, each
// as long as one of this train's.
float platformBehind(const TrackPosition& lead, int8_t side, Scene::TerrainTrackObject* marker, float ahead,
                     const Consist* train, const TrafficControl::Platform* platform) {
    const String name = marker->findVariable("platform").toString();
    TrackSearchFilter behind;
    behind.insert(TrackSearchQuery::objects(Kinds::PlatformStop, PlatformReach, 0, 1));
    behind.insert(TrackSearchQuery::objects(Kinds::BlockJoint, PlatformReach, 0, 1));
    behind.insert(TrackSearchQuery::objects(Kinds::AxleCounter, PlatformReach, 0, 1));
    std::vector<TrackSearchResult> results;
    lead.search(int8_t(-side), behind, results);
    std::sort(results.begin(), results.end());
    float farthest = -1.0f;
    for (const TrackSearchResult& r : results) {
        if (r.distance > PlatformReach) break;
        auto* object = dynamic_cast<Scene::TerrainTrackObject*>(r.trackObject.get());
        if (!object) continue;
        if (object->kind != Kinds::PlatformStop) {
            // A boundary between two blocks of the platform lies within it.
            const TrafficControl::TrackCursor& c = object->controlCursor;
            if (!c.isValid() || !c.block || !c.nextBlock || c.block->platform != platform ||
                c.nextBlock->platform != platform)
                break;
        } else if (object->findVariable("platform").toString() == name) {
            farthest = r.distance;
        }
    }
    if (farthest >= 0.0f) return farthest;
    const size_t cars = train->members.size();
    if (!cars) return 0.0f;
    const float carLength = trainLength(train) / float(cars);
    return float(marker->findVariable("length").toUInt()) * carLength - ahead;
}

bool anyTraction(const Consist* consist) {
    if (!consist) return false;
    for (const ConsistMember* m : consist->members)
        if (m->vehicle->tractionForce != 0.0f) return true;
    return false;
}
}  // namespace

const BrakingCurve TrainStateDrive::curveStop = {0.0f, 1.0f, 1.0f, 2.0f, 0.3f};
const BrakingCurve TrainStateDrive::curveVehicle = {0.0f, 0.6f, 2.0f, 2.0f, 0.3f};
const BrakingCurve TrainStateDrive::curveApproach = {0.9f, 0.6f, 4.0f, 0.9f, 0.3f};
const BrakingCurve TrainStateDrive::curvePlatform = {0.0f, 0.92f, 1.5f, 1.0f, 0.45f};

namespace {
// Standing nearer than this to a platform stop's marker, the train has arrived.
const float ArrivalReach = 2.5f * TrainStateDrive::curveStop.offset;
}  // namespace

TrainStateDrive* TrainStateDrive::standingAtPlatform(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead,
                                                     bool shortOfIt) {
    TrainStateDrive* state = new TrainStateDrive(cab, driver, lead);
    const int8_t side = cab->definition && cab->definition->dir == -1 ? -1 : 1;
    const float length = trainLength(state->consist());
    uint32_t action = 0;
    TrafficControl::ServiceOrder* entry = nullptr;
    // A train that stops at the marker and changes ends there; short of it
    // (`ahead` metres), also one whose run's entry hands it over there (a
    // train at the marker with that entry has arrived and handed over).
    auto stopsAt = [&](Scene::TerrainTrackObject* marker, float ahead) {
        if (!marker || !state->stopsAt(marker, action, entry)) return (Scene::TerrainTrackObject*)nullptr;
        return (action & TrafficControl::StopAction::Reverse) || (ahead >= ArrivalReach && handsOverAt(action, entry)) ? marker : nullptr;
    };

    // Run past: a marker facing the train's way lies behind its front.
    TrackSearchFilter behind;
    behind.insert(TrackSearchQuery::objects(Kinds::PlatformStop, length, -1, 1));
    std::vector<TrackSearchResult> results;
    lead.search(int8_t(-side), behind, results);
    std::sort(results.begin(), results.end());
    for (const TrackSearchResult& r : results) {
        if (r.distance > length) break;
        if (Scene::TerrainTrackObject* marker =
                stopsAt(dynamic_cast<Scene::TerrainTrackObject*>(r.trackObject.get()), 0.0f)) {
            state->overrun = marker->handle();
            return state;
        }
    }

    // Short of it: the marker lies ahead in the block the train stands in.
    if (!shortOfIt) {
        delete state;
        return nullptr;
    }
    for (const auto& marker : markersInBlockAhead(lead, side))
        if (stopsAt(marker.first, marker.second)) {
            state->drawsUp = marker.second >= ArrivalReach;
            return state;
        }
    delete state;
    return nullptr;
}

Scene::TerrainTrackObject* TrainStateDrive::heldInPlatform(TrainCab* cab, TrainDriver* driver,
                                                           const TrackPosition& lead) {
    // The signal ahead, as the protection reads it, shows stop.
    if (!cab->currentAtpCode() || cab->atpSignalCode() > 0) return nullptr;
    TrainStateDrive probe(cab, driver, lead);
    const Consist* train = probe.consist();
    if (!train) return nullptr;
    // Both ends of the train in blocks of one platform.
    const TrafficControl::Platform* platform = nullptr;
    for (const ConsistMember* m : train->members)
        for (const TrainCoupler* c : m->vehicle->couplers) {
            if (!c || c->coupledVehicle) continue;
            const TrafficControl::Block* block = blockAt(c->trackPosition);
            if (!block || !block->platform || (platform && block->platform != platform)) return nullptr;
            platform = block->platform;
        }
    if (!platform) return nullptr;
    // The signal ahead shows the platform's departure hold (the timetable's
    // wait for a run's time, or the signalman's).
    const int8_t side = cab->definition && cab->definition->dir == -1 ? -1 : 1;
    const TrafficControl::SignalState* aspect = aspectAhead(lead, side);
    if (!aspect || aspect->platform != platform || aspect->signalCode > 0) return nullptr;
    // The first marker the train stops at ahead in the block its front
    // stands in, with the whole train within that platform behind it.
    for (const auto& marker : markersInBlockAhead(lead, side)) {
        uint32_t action = 0;
        TrafficControl::ServiceOrder* entry = nullptr;
        if (!probe.stopsAt(marker.first, action, entry)) continue;
        const float room = platformBehind(lead, side, marker.first, marker.second, train, platform);
        return trainLength(train) <= room ? marker.first : nullptr;
    }
    return nullptr;
}

TrainState* TrainStateDrive::standing(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead) {
    TrainStateDrive* drive = standingAtPlatform(cab, driver, lead, true);
    if (!drive) {
        Scene::TerrainTrackObject* marker = heldInPlatform(cab, driver, lead);
        if (!marker) return new TrainStateStop(cab, driver, lead);
        drive = new TrainStateDrive(cab, driver, lead);
        drive->arrivesHere = marker->handle();
        return drive;
    }
    if (!drive->drawsUp) return drive;
    delete drive;
    return new TrainStateStop(cab, driver, lead, TrainStateStop::DrawUp{});
}

TrainStateDrive* TrainStateDrive::running(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead) {
    if (TrainStateDrive* past = standingAtPlatform(cab, driver, lead, false)) return past;
    return new TrainStateDrive(cab, driver, lead);
}

void TrainStateDrive::enter() { driver->selectLeverOptions(1, 1); }

TrainState* TrainStateDrive::update(float dt, int16_t& code) {
    const Train* vehicle = cab->vehicle;
    const TrainXML* def = vehicle ? vehicle->definition : nullptr;
    const float v = speed();
    const float w = std::fabs(v);
    // Standing: at 0 and not in a collision's bounce (a buffer stop struck).
    const Consist* train = consist();
    const bool stands = v == 0.0f && (!train || train->impactState == 0);

    // Taken on held in a platform: it arrives where it stands.
    if (auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(arrivesHere.get())) {
        arrivesHere = Scene::ObjectHandle();
        uint32_t action = 0;
        TrafficControl::ServiceOrder* entry = nullptr;
        if (stands && stopsAt(marker, action, entry)) return arrive(marker, action, entry, code, true);
    }

    // 1-2: demand, limit and whether stops are expected, from the protection.
    float demand = def ? def->engineMaxAccel : 0.0f;
    float limit = 14.0f;
    bool stopsExpected = false;
    bool held = false;
    if (const TrainAtpCodeDef* atpCode = cab->currentAtpCode()) {
        limit = cab->atp.speed > 0.0f ? cab->atp.speed + atpCode->speed : atpCode->speed;
        stopsExpected = cab->atpSignalCode() < 1 || (atpCode->stop && atpCode->usepointdata);
        if (((atpCode->flags & TRAINATP_AUTOBRAKE) && cab->atp.autobrakeLatched) ||
            ((atpCode->flags & TRAINATP_AUTOSTOP) && cab->atp.autostopLatched)) {
            held = true;
            demand = 0.0f;
        }
        if ((atpCode->flags & TRAINATP_BUZZER) && cab->atp.buzzerTime > 1.0f) driver->press(CONTROL_TRAIN_CONFIRM);
    }

    // 3: what lies ahead.
    const BrakingCurve& vehicleCurve = driver->approach ? curveApproach : curveVehicle;
    const float stopReach = curveStop.distance(v);
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::objects(Kinds::EndStop, 500.0f));
    filter.insert(TrackSearchQuery::objects(Kinds::BlockJoint, stopReach));
    filter.insert(TrackSearchQuery::objects(Kinds::HaltMarker, stopReach));
    filter.insert(TrackSearchQuery::objects(Kinds::Signal, stopReach));
    filter.insert(TrackSearchQuery::objects(Kinds::Gate, stopReach > 75.0f ? stopReach : 75.0f));
    filter.insert(TrackSearchQuery::objects(Kinds::PlatformStop, curvePlatform.distance(v), 1, 1));
    filter.insert(TrackSearchQuery::vehicleEnds(vehicleCurve.distance(v)));
    filter.insert(TrackSearchQuery::endOfTrack(500.0f));
    std::vector<TrackSearchResult> results;
    searchAhead(filter, results);
    Scene::TerrainTrackObject* nearestStop = nullptr;
    float nearestStopDistance = 0.0f;
    bool stopTargetAhead = false;

    // 4: the braking curves of every target.
    float allowed = limit, need = 0.0f, targetDistance = 0.0f;
    bool applies = false, gateNear = false;
    for (const TrackSearchResult& r : results) {
        const float d = r.distance;
        if (r.vehiclePart.isAlive()) {
            if (dynamic_cast<TrainCoupler*>(r.vehiclePart.get()))
                vehicleCurve.speedAt(w, allowed, need, targetDistance, applies, d);
            continue;
        }
        auto* object = dynamic_cast<Scene::TerrainTrackObject*>(r.trackObject.get());
        if (!object) continue;
        const uint16_t kind = object->kind;

        if (kind == Kinds::BlockJoint || ((kind == Kinds::Signal || kind == Kinds::HaltMarker) && r.facing == 1)) {
            if (!stopsExpected || driver->permission) continue;
            if (object->findVariable("nostop").toUInt() != 0) continue;
            if (kind == Kinds::Signal && object->signal && object->signal->signalCode() > 0) continue;
            permissionTimer -= dt;
            if (permissionTimer <= 0.0f && cab->atp.signalControl && driver->order) {
                int answer = cab->atp.signalControl->permissionToPass(driver->order->code);
                permissionTimer = 10.0f;
                if (answer != 0) {
                    std::printf("Train %s has permission (%i) to pass signal\n", driver->order->code.c_str(), answer);
                    driver->permission = 1;
                    if (answer == 1) driver->approach = 1;
                    continue;
                }
            }
            curveStop.speedAt(w, allowed, need, targetDistance, applies, d);
        } else if (kind == Kinds::Gate) {
            if (r.facing != 1) continue;
            if (d < 75.0f) gateNear = true;
            if (object->animationState() == 1)
                driver->crossingSpeed = 0.0f;
            else
                curveStop.speedAt(w, allowed, need, targetDistance, applies, d);
        } else if (kind == Kinds::PlatformStop) {
            if (stopTarget.get() == object) stopTargetAhead = true;
            uint32_t action = 0;
            TrafficControl::ServiceOrder* entry = nullptr;
            if (!stopsAt(object, action, entry)) continue;
            curvePlatform.speedAt(w, allowed, need, targetDistance, applies, d);
            if (!nearestStop) {
                nearestStop = object;
                nearestStopDistance = d;
            }
            if (stands && d < ArrivalReach) return arrive(object, action, entry, code);
        }
    }

    // 5: a platform stop braked for in the last update that the front has
    // now reached or passed was run past; the train stops at once and arrives
    // there. One still ahead that no longer counts (approach flag, arrival
    // rule, units) is not. Every marker facing the train within curve C's
    // reach is among the results, and it lay nearer than that.
    if (!overrun.isAlive() && stopTarget.isAlive() && !stopTargetAhead &&
        stopTargetDistance <= w * dt + OverrunReach)
        overrun = stopTarget;
    stopTarget = nearestStop ? nearestStop->handle() : Scene::ObjectHandle();
    stopTargetDistance = nearestStopDistance;
    if (overrun.isAlive()) {
        allowed = 0.0f;
        need = -3.0f;
        applies = true;
    }

    // 6: crossing speed near gates.
    if (driver->crossingSpeed > 0.0f) {
        if (!gateNear) {
            driver->crossingSpeed = 0.0f;
        } else if (driver->crossingSpeed < allowed) {
            allowed = driver->crossingSpeed;
            need = 0.0f;
            applies = false;
        }
    }

    // 7: control law; a train rolling back (no current on a climb, say)
    // brakes at once.
    float out;
    if (rollingBack())
        out = RollBackDemand;
    else if (allowed > w + 0.75f)
        out = demand;
    else if (allowed > w + 0.25f)
        out = applies ? 0.0f : demand;
    else if (allowed >= w - 0.1f && !applies)
        out = 0.0f;
    else
        out = need < 0.0f ? need : 0.0f;
    driver->setDemand(out);

    // The cars' collectors stay on the wire and the third rail wherever
    // they can take current (a key may have lowered or lifted them).
    collectorTimer -= dt;
    if (collectorTimer <= 0.0f) {
        collectorTimer = 1.0f;
        raiseCollectors(collectors());
    }

    // Standing with power demanded while nothing pulls (no current, doors
    // open) or a buffer stop holds the train (struck by a unit handed over
    // rolling, which has no stop marker ahead to brake for): the stop state
    // puts that right and drives on, or at a terminus it arrives.
    if (stands && out > 0.0f && !held && (!anyTraction(train) || (train && train->heldAtBuffer)))
        standingUnpowered += dt;
    else
        standingUnpowered = 0.0f;
    if (standingUnpowered > UnpoweredGrace) return standing(cab, driver, lead);

    // 8: standing without demand.
    if (stands && out <= 0.0f && !held) {
        if (auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(overrun.get())) {
            uint32_t action = 0;
            TrafficControl::ServiceOrder* entry = nullptr;
            if (stopsAt(marker, action, entry)) return arrive(marker, action, entry, code);
        }
        if (driver->order && driver->order->stopRule == 254 && driver->signMarker) {
            code = ResultHandOver;
            return nullptr;
        }
        // Started past a terminus's stop marker (the hand-over to the
        // automatic driver came too late for it to be seen): it arrives there.
        if (TrainStateDrive* arrival = standingAtPlatform(cab, driver, lead, false)) return arrival;
        return new TrainStateStop(cab, driver, lead);
    }
    return nullptr;
}

bool TrainStateDrive::stopsAt(Scene::TerrainTrackObject* object, uint32_t& action,
                              TrafficControl::ServiceOrder*& entry) const {
    if (driver->approach) return false;
    const TrainXML* def = cab->vehicle ? cab->vehicle->definition : nullptr;
    const String type = object->findVariable("type").toString();
    const String platform = object->findVariable("platform").toString();
    if (driver->remainingUnits == 0 && platform == driver->stopName) return false;
    if (!def || type != def->stopMarker) return false;
    int32_t units = vehicleCount();
    action = object->findVariable("defaultaction").toUInt();
    entry = driver->order ? driver->order->findOrder(platform) : nullptr;
    if (entry) {
        action = entry->actionFlags;
        if (entry->count > 0) units = entry->count;
    }
    if (driver->remainingUnits) {
        units = driver->remainingUnits;
        action = TrafficControl::StopAction::Stop | TrafficControl::StopAction::Finish;
    }
    if (driver->order) {
        uint8_t rule = driver->order->stopRule;
        if (rule != 0 && rule < 254) {
            units = rule;
            action = TrafficControl::StopAction::Stop | TrafficControl::StopAction::Finish;
        } else if (rule >= 254 && driver->signMarker) {
            action = TrafficControl::StopAction::Pass;
        }
    }
    return int64_t(object->findVariable("length").toUInt()) >= units && (action & TrafficControl::StopAction::Stop);
}

TrainState* TrainStateDrive::arrive(Scene::TerrainTrackObject* marker, uint32_t action,
                                    TrafficControl::ServiceOrder* entry, int16_t& code, bool waited) {
    if (action & TrafficControl::StopAction::PantographUp) {
        driver->press(CONTROL_TRAIN_PANTO1UP);
        driver->pantographsLowered = 0;
    }
    if (action & TrafficControl::StopAction::PantographDown) {
        driver->press(CONTROL_TRAIN_PANTO1DOWN);
        driver->pantographsLowered = 1;
    }
    int32_t units = 0;
    if (action & TrafficControl::StopAction::Finish) {
        if (entry && entry->count < 0) {
            units = -entry->count;
        } else {
            code = ResultHandOver;
            return nullptr;
        }
    }
    uint32_t doors = marker->findVariable("doors").toUInt();
    if (doors & 1) driver->hold(CONTROL_TRAIN_DOORSLEFT);
    if (doors & 2) driver->hold(CONTROL_TRAIN_DOORSRIGHT);
    if (entry) {
        TrafficControl::AiService* order = driver->order;
        String text = entry->signText;
        order->removeOrder(entry);
        delete entry;
        if (!text.empty()) {
            if (text == "#") text = order->scrollSign;
            float value = 0.0f;
            int sign = TrainDriver::findSign(cab, TRAINSIGN_DESTINATION, &text, &value);
            if (sign >= 0) driver->moveSign(sign, value);
        }
    }
    // The units left after a split stop carry on to the next marker.
    driver->remainingUnits = units;
    if (action & TrafficControl::StopAction::Reverse) {
        code = ResultReverse;
        return nullptr;
    }
    if (waited) return new TrainStateStop(cab, driver, lead, marker->handle(), TrainStateStop::Waited{});
    return new TrainStateStop(cab, driver, lead, marker->handle());
}
