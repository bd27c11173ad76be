#include "train/TrainDriver.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "foundation/Stats.h"
#include "scene/ObjectHandle.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/AiService.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCar.h"
#include "train/TrainCoupler.h"
#include "train/TrainStateDecouple.h"
#include "train/TrainStateDrive.h"
#include "train/TrainStateStop.h"
#include "train/TrainXML.h"

namespace {

Consist* consistOf(const TrainCab* cab) { return cab && cab->vehicle ? cab->vehicle->getConsist() : nullptr; }

// The coupler at the cab's autoCoupler end, or null.
TrainCoupler* autoCouplerOf(const TrainCab* cab) {
    int end = cab ? cab->autoCoupler() : -1;
    if (end < 0 || end > 1 || !cab->vehicle) return nullptr;
    return cab->vehicle->couplers[end];
}

// Every switched-on cab of the consist but `except` is run by its automatic
// driver, which stands in its stop state.
bool automaticAndStanding(const Consist* consist, const TrainCab* except) {
    for (const TrainCab* c : consist->cabs)
        if (c != except && c->isSwitchedOn() && !dynamic_cast<const TrainStateStop*>(c->driver.state)) return false;
    return true;
}

// A train held at a buffer stop by a coupler other than the cab's own (run
// into it by hand, say, and then taken on from its other end) lets go of it,
// as the decouple key at that end does: it is to leave the other way, and
// held it could not move at all.
void releaseBufferBehind(const TrainCab* cab, const TrainCoupler* own) {
    Consist* consist = consistOf(cab);
    if (!consist || !consist->heldAtBuffer) return;
    for (ConsistMember* m : consist->members)
        for (TrainCoupler* c : m->vehicle->couplers)
            if (c && c != own && !c->coupledVehicle && c->attachedObject.isAlive()) c->decouple();
}

float signValue(const TrainCab* cab, int sign) { return cab->car ? cab->car->scrollSigns[sign] : 0.0f; }

const int signUp[3] = {CONTROL_TRAIN_SCROLLSIGN1UP, CONTROL_TRAIN_SCROLLSIGN2UP, CONTROL_TRAIN_SCROLLSIGN3UP};
const int signDown[3] = {CONTROL_TRAIN_SCROLLSIGN1DOWN, CONTROL_TRAIN_SCROLLSIGN2DOWN,
                         CONTROL_TRAIN_SCROLLSIGN3DOWN};

}  // namespace

TrainDriver::TrainDriver(TrainCab* cab_) : cab(cab_) {}

TrainDriver::~TrainDriver() {
    if (state) state->exit();
    delete state;
    setOrder(nullptr);
}

void TrainDriver::setOrder(TrafficControl::AiService* newOrder) {
    if (newOrder == order) return;
    TrafficControl::AiService::hold(newOrder);
    TrafficControl::AiService* old = order;
    order = newOrder;
    TrafficControl::AiService::release(old);
}

void TrainDriver::press(int control) { cab->onControl(control, true); }

void TrainDriver::hold(int control) { cab->triggerControl(uint16_t(control), true, false, true, 0.0f); }

void TrainDriver::release(int control) { cab->triggerControl(uint16_t(control), false, false, false, 0.0f); }

void TrainDriver::replaceState(TrainState* next) {
    if (state) {
        state->exit();
        delete state;
    }
    state = next;
    if (state) state->enter();
}

void TrainDriver::start() {
    TrainCoupler* coupler = autoCouplerOf(cab);
    if (!coupler || !cab->isSwitchedOn()) return;
    releaseBufferBehind(cab, coupler);
    const TrackPosition& lead = coupler->trackPosition;
    // Starting again replaces a running state instead of leaking it.
    if (cab->vehicle->speed != 0.0f)
        replaceState(TrainStateDrive::running(cab, this, lead));
    else
        replaceState(TrainStateDrive::standing(cab, this, lead));
}

void TrainDriver::stop() {
    delete state;
    state = nullptr;
}

int TrainDriver::findSign(const TrainCab* cab, uint8_t function, const String* text, float* value) {
    if (!cab || !cab->definition) return -1;
    for (int i = 0; i < int(trainCabScrollSignCount); ++i) {
        const TrainScrollSignDef& sign = cab->definition->scrollSigns[i];
        if (sign.function != function) continue;
        if (!text) return i;
        auto it = sign.indices.find(*text);
        if (it == sign.indices.end()) continue;
        if (value) *value = it->second;
        return i;
    }
    return -1;
}

bool TrainDriver::takeOrder(TrafficControl::AiService* newOrder) {
    if (!cab->vehicle || cab->vehicle->speed != 0.0f) return false;
    // A running train (also one the protection holds at a stand short of
    // its stop) finishes its run before it takes the next order.
    if (dynamic_cast<TrainStateDrive*>(state)) return false;
    Consist* consist = consistOf(cab);

    if (newOrder && newOrder->kind == TrafficControl::AiService::yardDeparture && newOrder->units > 0 && consist) {
        const int n = newOrder->units;
        const int count = int(consist->members.size());
        const std::vector<TrainCab*>& cabs = consist->cabs;
        if (count > n || consist->heldAtBuffer) {
            TrainCab* receiving = nullptr;
            bool whole = consist->heldAtBuffer && n == count;
            if (!cabs.empty() && cabs.front() == cab) {
                if (whole) {
                    receiving = cabs.back();
                } else {
                    int changes = 0;
                    for (size_t i = 1; i < cabs.size() && !receiving; ++i)
                        if (cabs[i]->vehicle != cabs[i - 1]->vehicle && ++changes == n) receiving = cabs[i - 1];
                }
            } else if (!cabs.empty()) {
                if (whole) {
                    receiving = cabs.front();
                } else {
                    int changes = 0;
                    for (size_t i = cabs.size() - 1; i > 0 && !receiving; --i)
                        if (cabs[i - 1]->vehicle != cabs[i]->vehicle && ++changes == n) receiving = cabs[i];
                }
            }
            if (receiving) {
                TrainCoupler* coupler = autoCouplerOf(receiving);
                if (!coupler) return false;
                TrainDriver& d = receiving->driver;
                d.setOrder(newOrder);
                d.replaceState(new TrainStateDecouple(receiving, &d, coupler->trackPosition, receiving->getCoupledCab()));
                return true;
            }
        }
    }

    if (!cab->isSwitchedOn() && consist && consist->countActiveCabs() > 0) {
        // A cab someone drives keeps the train. A train whose automatic
        // driver stands at another cab (one handed over by the A key, with no
        // order or the order of a run that is over) is taken on by an order
        // at any of its cabs: that cab hands over.
        if (!automaticAndStanding(consist, cab)) return false;
        for (TrainCab* other : consist->cabs)
            if (other != cab && other->isSwitchedOn()) other->driver.handOver(nullptr);
    }
    // The order is in place before the start, which looks at where the
    // train stands with it.
    signMarker = approach = permission = 0;
    setOrder(newOrder);
    remainingUnits = 0;
    cab->triggerControl(CONTROL_TRAIN_SWITCHON, true, true, false, 0.0f);
    start();
    if (newOrder) {
        const bool departure = newOrder->kind == TrafficControl::AiService::yardDeparture;
        const String& text = departure ? newOrder->signDestinations[0] : newOrder->scrollSign;
        float value = 0.0f;
        int sign = findSign(cab, TRAINSIGN_DESTINATION, &text, &value);
        if (sign >= 0) moveSign(sign, value);
        // A yard departure's train number, which the split would have set:
        // a unit the A key let go of its buffer stop before the order came
        // leaves without one.
        if (departure && newOrder->signNumbers[0]) {
            int number = findSign(cab, TRAINSIGN_TRAINNUMBER, nullptr, nullptr);
            if (number >= 0) setSign(number, float(newOrder->signNumbers[0]));
        }
    }
    return true;
}

void TrainDriver::handOver(TrainCab* other) {
    press(CONTROL_TRAIN_SWITCHOFF);
    stop();
    if (!order || !other || !order->splitFlag || order->splitCab == 0) return;
    Consist* consist = consistOf(other);
    if (!consist) return;
    const std::vector<TrainCab*>& cabs = consist->cabs;
    const int count = int(cabs.size());
    int a = order->splitCab;
    if (std::abs(a) >= count - 1) return;
    if (cabs.back() == other) a = -a;
    int index = a > 0 ? a : a + count - 1;
    if (index < 0 || index >= count) return;
    TrainCab* target = cabs[size_t(index)];
    TrainCoupler* coupler = autoCouplerOf(target);
    if (!coupler) return;
    TrainDriver& d = target->driver;
    d.replaceState(new TrainStateDecouple(target, &d, coupler->trackPosition, target->getCoupledCab()));
    d.setOrder(order);
    order->splitFlag = 0;
}

void TrainDriver::onCoupled(TrainCab* other) {
    approach = 0;
    permission = 0;
    handOver(other);
}

void TrainDriver::onBufferStop() {
    if (order) {
        onCoupled(nullptr);
        return;
    }
    approach = 0;
    permission = 0;
}

void TrainDriver::afterCoupling(TrainCoupler* moving, TrainCoupler* struck) {
    Train* tA = moving ? moving->owner : nullptr;
    Train* tB = struck ? struck->owner : nullptr;
    if (!tA || !tB || !tA->member || !tB->member || tA->member->consist != tB->member->consist) return;
    if (tA->member->group != tB->member->group) return;
    Consist* joined = tA->member->consist;
    const std::set<TrainCab*>& on = joined->groups[tA->member->group].activeCabs;
    if (on.size() < 2) return;
    // The struck unit: the vehicles reached from its coupler's vehicle
    // without crossing the new coupling.
    std::set<const Train*> struckUnit{tB};
    std::vector<const Train*> open{tB};
    while (!open.empty()) {
        const Train* t = open.back();
        open.pop_back();
        for (const TrainCoupler* c : t->couplers)
            if (c && c != struck && c->coupledVehicle && struckUnit.insert(c->coupledVehicle).second)
                open.push_back(c->coupledVehicle);
    }
    TrainCab* keeper = nullptr;
    for (TrainCab* c : on)
        if (!c->isDriverActive() && (!keeper || c == joined->focusedCab)) keeper = c;
    for (TrainCab* c : on)
        if (!keeper && struckUnit.count(c->vehicle)) keeper = c;
    if (!keeper) keeper = *on.begin();
    std::vector<TrainCab*> handing;
    for (TrainCab* c : on)
        if (c != keeper && c->isDriverActive()) handing.push_back(c);
    for (TrainCab* c : handing) {
        TrainDriver& d = c->driver;
        d.approach = d.permission = 0;
        d.handOver(nullptr);
        // A yard's order stays: the joined train is no unit it could take
        // out or in, and a departure's unit count would split it again. A
        // timetable run goes to the keeping cab, so that the joined train
        // runs it as the train describer follows it, as the struck unit: a
        // run the keeping cab held (taken back from the automatic driver)
        // gives way, and goes with its unit's record as a run nobody ran.
        // A keeping driver on its way runs its own.
        if (!d.order || d.order->kind != TrafficControl::AiService::timetableRun) continue;
        if (keeper->driver.order && keeper->isDriverActive()) continue;
        keeper->driver.setOrder(d.order);
        d.setOrder(nullptr);
    }
}

void TrainDriver::update(float dt) {
    statsBegin(2, 1);
    if (countdown > 0.0f) countdown = countdown > dt ? countdown - dt : 0.0f;
    demandTimer += dt;
    if (state) {
        int16_t code = TrainState::ResultNone;
        TrainState* next = state->update(dt, code);
        if (code == TrainState::ResultHandOver) {
            delete next;
            handOver(cab);
        } else if (code == TrainState::ResultReverse) {
            delete next;
            stop();
            press(CONTROL_TRAIN_SWITCHOFF);
            Consist* consist = consistOf(cab);
            if (consist && !consist->cabs.empty()) {
                TrainCab* other = consist->cabs.front() == cab ? consist->cabs.back() : consist->cabs.front();
                other->driver.pantographsLowered = pantographsLowered;
                other->driver.takeOrder(order);
                other->driver.remainingUnits = remainingUnits;
                other->driver.stopName = String();
            }
        } else if (next) {
            replaceState(next);
        }
    }
    for (int i = 0; i < 3; ++i) {
        SignMove& m = signMoves[i];
        if (!m.pending) continue;
        float value = signValue(cab, i);
        if ((m.direction < 0 && m.target >= value) || (m.direction > 0 && value >= m.target)) endSignMove(i);
    }
    statsEnd(2, 1);
}

void TrainDriver::onTrackObject(const Scene::ObjectHandle& object, int8_t facing, float) {
    if (!state) return;
    auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object.get());
    if (!o) return;
    switch (o->kind) {
    case Scene::TrackObjectKinds::PantographUpMarker:
        if (facing == 1) {
            press(CONTROL_TRAIN_PANTO1UP);
            pantographsLowered = 0;
        }
        break;
    case Scene::TrackObjectKinds::PantographDownMarker:
        if (facing == 1) {
            press(CONTROL_TRAIN_PANTO1DOWN);
            pantographsLowered = 1;
        }
        break;
    case Scene::TrackObjectKinds::SignMarker:
        signMarker = facing == 1 ? 1 : 0;
        if (facing == 1 && order && order->stopRule == 255) approach = 1;
        break;
    default: break;
    }
}

void TrainDriver::setDemand(float a) {
    if (!cab->vehicle || !cab->definition) return;
    const TrainCabDef& d = *cab->definition;
    const TrainXML* def = cab->vehicle->definition;
    const float maxAccel = def ? def->engineMaxAccel : 0.0f;
    const float maxDecel = def ? def->dynBrakeMaxDecel : 0.0f;
    if (a < 0.0f && cab->vehicle->gradeAcceleration > 0.0f) a -= cab->vehicle->gradeAcceleration;
    if (!d.throttleCombined) return;

    if (d.throttleType == 0) {
        // A zero divisor (no engine or dynamic brake figure) leaves the handle at 0.
        float p;
        if (a >= 0.0f) {
            p = maxAccel != 0.0f ? a / maxAccel : 0.0f;
            if (p > 1.0f) p = 1.0f;
        } else {
            p = maxDecel != 0.0f ? a / maxDecel : 0.0f;
            if (p < -1.0f) p = -1.0f;
        }
        cab->powerPosition = p;
        return;
    }

    const int lo = int(d.throttleMin), hi = int(d.throttleMax);
    auto acc = [&](int i) -> float {
        if (d.throttleType == 2) {
            auto it = d.throttleValues.find(i);
            float v = it == d.throttleValues.end() ? 0.0f : it->second;
            return v < 0.0f ? v * maxDecel : v > 0.0f ? v * maxAccel : 0.0f;
        }
        if (i < 0) return d.throttleMin != 0.0f ? float(i) / d.throttleMin * -maxDecel : 0.0f;
        if (i > 0) return d.throttleMax != 0.0f ? float(i) / d.throttleMax * maxAccel : 0.0f;
        return 0.0f;
    };
    const bool stands = cab->vehicle->speed == 0.0f;
    bool chosen = false;
    int notch = 0;
    float previous = 0.0f;
    for (int i = lo; i <= hi && !chosen; ++i) {
        float here = acc(i);
        if (i == lo) {
            if (here >= a) {
                notch = i;
                chosen = true;
            }
        } else if (previous < a && a <= here) {
            if (here - a > a - previous || (here >= 0.0f && (a < 0.0f || (a == 0.0f && stands))))
                notch = i - 1;
            else
                notch = i;
            chosen = true;
        }
        if (!chosen && i == hi && a >= here) {
            notch = i;
            chosen = true;
        }
        previous = here;
    }
    if (!chosen) return;
    if (std::fabs(a - lastDemand) > 0.35f || demandTimer > 1.0f) {
        cab->setThrottleNotch(notch);
        lastDemand = a;
        demandTimer = 0.0f;
    }
}

void TrainDriver::endSignMove(int i) {
    SignMove& m = signMoves[i];
    if (!m.pending) return;
    release(m.direction > 0 ? signUp[i] : signDown[i]);
    m.pending = 0;
}

void TrainDriver::moveSign(int i, float target) {
    if (i < 0 || i > 2) return;
    endSignMove(i);
    float value = signValue(cab, i);
    if (target == value) return;
    SignMove& m = signMoves[i];
    m.direction = target < value ? -1 : 1;
    hold(m.direction > 0 ? signUp[i] : signDown[i]);
    m.pending = 1;
    m.target = target;
}

void TrainDriver::setSign(int i, float value) {
    if (i < 0 || i > 2) return;
    endSignMove(i);
    cab->setScrollSign(i, value);
}

void TrainDriver::selectLeverOptions(int8_t dir, uint8_t aitype) {
    if (!cab->definition) return;
    for (const auto& lever : cab->definition->levers) {
        if (lever.first >= trainCabLeverCount) continue;
        int both = -1, direction = -1;
        const std::vector<TrainLeverOptionDef>& options = lever.second.options;
        for (size_t j = 0; j < options.size(); ++j) {
            if (options[j].dir != dir) continue;
            direction = int(j);
            if (options[j].aitype == aitype) both = int(j);
        }
        int chosen = both >= 0 ? both : direction;
        if (chosen >= 0) cab->leverPositions[lever.first] = uint8_t(chosen);
    }
}
