/*
 * Checks which code and speed the cab's train protection arrives at, and when it cuts traction or
 * brakes. A test builds a system definition, puts a wheel on the track, switches the system on and
 * calls run(), which passes time to updateAtp. Point systems take their data from the wheel; track
 * systems take it from joints and markers that TrackCab places ahead, with TrackSignals supplying
 * the signal behind a joint. Code, speed, timers and latches live in cab->atp and carry over
 * between calls, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "CabFixture.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainCarDef.h"
#include "train/TrainWheel.h"

namespace {

// Gives `v` one bogie with one wheelset at `at` metres; removed by the destructor.
struct Running {
    TrainBogieDef bogieDef;
    TrainWheelDef wheelDef;
    std::vector<std::unique_ptr<TrainBogie>> bogies;
    std::vector<Train*> owners;
    TrainWheel* add(CabScene& s, Train* v, float at) {
        bogies.emplace_back(new TrainBogie(s.world.get(), nullptr, v, TrackPosition::fromDistance(s.track, at, 1),
                                           &bogieDef));
        TrainBogie* b = bogies.back().get();
        b->wheels.push_back(new TrainWheel(s.world.get(), nullptr, b, TrackPosition::fromDistance(s.track, at, 1),
                                           &wheelDef));
        v->bogies.push_back(b);
        owners.push_back(v);
        return b->wheels.back();
    }
    // Empties the vehicles' lists before the unique_ptrs delete the bogies, so no vehicle keeps a
    // dangling pointer. The vehicles must still exist at this point: declare a Running after the
    // CabScene that holds them.
    ~Running() {
        for (Train* v : owners) v->bogies.clear();
    }
};

// Code 1 is the only code with an entry and also the default without point data, so a cab just
// switched on is held to 10 m/s. The error default 9 has no entry, which lets a test reach the
// case where even that lookup fails.
TrainAtpSystemDef pointSystem() {
    TrainAtpSystemDef sys;
    sys.name = "P";
    sys.type = TRAINATP_POINTSIGNAL;
    sys.defaultnull = 1;
    sys.defaulterror = 9;
    TrainAtpCodeDef open;
    open.code = 1;
    open.defaultspeed = 10.0f;
    sys.codes[1] = open;
    return sys;
}

TrainCabDef cabWith(const TrainAtpSystemDef& sys) {
    TrainCabDef d = notchedCombined(-7, 4, 0.5f);
    d.atpSystems.push_back(sys);
    d.atpDefault = 0;
    return d;
}

struct Outputs {
    bool cut = false;
    float brake = 0;
};

// Returns the outputs of the last call only. They are reset before each one because updateAtp
// takes them by reference, and a cut from an earlier call could otherwise pass for a new one.
Outputs run(TrainCab* cab, float dt, int times = 1) {
    Outputs o;
    for (int i = 0; i < times; ++i) {
        o = Outputs();
        cab->updateAtp(dt, o.cut, o.brake);
    }
    return o;
}

}  // namespace

// Each bit of the coupler mask stands for one system: 0x1 carries system 0, 0x2 only system 1, and
// system 16 lies outside the 16 bits, so even 0xFFFF does not carry it. Without the bit or the
// electric coupling the search ends at the vehicle's own wheel.
TEST(Protection, LeadWheelFollowsElectricCouplingsThatCarryTheSystem) {
    struct Case {
        uint16_t mask;
        bool electric;
        uint16_t system;
        bool farVehicle;
    } cases[] = {{0x1, true, 0, true}, {0x1, false, 0, false}, {0x2, true, 0, false}, {0xFFFF, true, 16, false}};
    for (const Case& c : cases) {
        CabScene s;
        auto def = vehicleDefinition();
        for (TrainCouplerDef& cd : def->cars[0].couplers) cd.atp = c.mask;
        const TrainXML* d = s.define(std::move(def));
        Train* a = s.vehicle(d, 100.0f);
        Train* b = s.vehicle(d, 120.0f);
        Running r;
        TrainWheel* own = r.add(s, a, 110.0f);
        TrainWheel* far = r.add(s, b, 130.0f);
        a->coupleTo(1, b, 0, c.electric);
        a->couplers[1]->electric = c.electric;
        int8_t direction = 0;
        TrainWheel* w = findAtpWheel(a->couplers[1], c.system, direction);
        EXPECT_EQ(w, c.farVehicle ? far : own) << c.mask << " " << c.electric << " " << c.system;
        EXPECT_EQ(direction, 1);
        int8_t back = 0;
        EXPECT_EQ(findAtpWheel(a->couplers[0], c.system, back), own);
        EXPECT_EQ(back, -1);
    }
}

// The limit is added to the code's speed: 10 + 1 = 11 m/s, so 10.5 passes and 12 does not. With a
// target of 0 the braking ends below 10 m/s, while the traction cut has its own condition and
// waits for the power notch to return to 0.
TEST(Protection, AutobrakeLatchesAfterDelayAndReleasesWithPowerOff) {
    TrainAtpSystemDef sys = pointSystem();
    TrainAtpCodeDef& code = sys.codes[1];
    code.flags = TRAINATP_AUTOBRAKE;
    code.autobrake.limit = 1.0f;
    code.autobrake.target = 0.0f;
    code.autobrake.throttle = 0.0f;
    code.autobrake.braking = 0.8f;
    code.autobrake.delay = 0.5f;
    CabScene s;
    Train* v = s.vehicle();
    Running r;
    r.add(s, v, 110.0f);
    TrainCab* cab = s.cab(v, cabWith(sys));
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    EXPECT_EQ(cab->atp.currentCode, 1);
    cab->powerNotch = 1;
    v->speed = 10.5f;  // within the limit
    EXPECT_FALSE(run(cab, 0.25f, 4).cut);
    v->speed = -12.0f;  // above it, either way
    Outputs o = run(cab, 0.25f, 3);  // latches when the timer passes 0.5 s
    EXPECT_FALSE(o.cut);
    o = run(cab, 0.25f);
    EXPECT_TRUE(o.cut);
    EXPECT_FLOAT_EQ(o.brake, 0.8f);
    EXPECT_FLOAT_EQ(cab->atp.speed, 10.0f);
    v->speed = 9.0f;  // below the target: braking stops, the cut stays until power is off
    o = run(cab, 0.25f);
    EXPECT_TRUE(o.cut);
    EXPECT_EQ(o.brake, 0.0f);
    cab->powerNotch = 0;
    // The release gets one call to take effect; the outputs checked are those of the next.
    run(cab, 0.25f);
    EXPECT_FALSE(run(cab, 0.25f).cut);

    CabScene::press(cab, CONTROL_TRAIN_BYPASS_ATP);  // cut out: latches still, no action
    cab->powerNotch = 1;
    v->speed = 12.0f;
    o = run(cab, 0.25f, 4);
    EXPECT_FALSE(o.cut);
    EXPECT_EQ(o.brake, 0.0f);
}

// Delay and buzzing time run on one timer: six calls of 0.5 s make 3.0 s, still without a cut, and
// the seventh brings the braking. Confirming sets the timer back to 0, so the delay starts over.
TEST(Protection, PassSignalUnknownCodeAndBuzzer) {
    TrainAtpSystemDef sys = pointSystem();
    sys.defaultpass = 3;
    sys.hasDefaultpass = 1;
    TrainAtpCodeDef pass;
    pass.code = 3;
    pass.defaultspeed = 4.0f;
    pass.flags = TRAINATP_BUZZER;
    pass.buzzer.delay = 1.0f;
    pass.buzzer.time = 2.0f;
    pass.buzzer.braking = 0.5f;
    sys.codes[3] = pass;
    CabScene s;
    Train* v = s.vehicle();
    Running r;
    r.add(s, v, 110.0f);
    TrainCab* cab = s.cab(v, cabWith(sys));
    CabScene::press(cab, CONTROL_TRAIN_PASSSIGNAL);  // switched off: ignored
    EXPECT_EQ(cab->atp.pass, 0);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    CabScene::press(cab, CONTROL_TRAIN_PASSSIGNAL);
    run(cab, 0.5f);
    EXPECT_EQ(cab->atp.currentCode, 3);
    EXPECT_FLOAT_EQ(cab->atp.speed, 4.0f);
    EXPECT_FALSE(run(cab, 0.5f, 5).cut);  // 1 s delay, then 2 s buzzing
    Outputs o = run(cab, 0.5f);
    EXPECT_TRUE(o.cut);
    EXPECT_FLOAT_EQ(o.brake, 0.5f);
    CabScene::press(cab, CONTROL_TRAIN_CONFIRM);
    EXPECT_EQ(cab->atp.buzzerTime, 0.0f);
    EXPECT_FALSE(run(cab, 0.5f).cut);

    // A code without an entry falls back to defaulterror; without one either, speeds 0.
    cab->atp.pass = 0;
    cab->atp.pointState = nullptr;
    // The cab reads its definition at each update, so a change in place takes effect at the next
    // run. Neither 7 nor 9 has an entry: the code shows 9 while the entry is null.
    const_cast<TrainCabDef*>(cab->definition)->atpSystems[0].defaultnull = 7;
    run(cab, 0.5f);
    EXPECT_EQ(cab->atp.currentCode, 9);
    EXPECT_EQ(cab->atp.speed, 0.0f);
    EXPECT_EQ(cab->currentAtpCode(), nullptr);
}

// Here the limit is a speed of its own, not added to the code's: 6 m/s cuts although the code
// allows 10. Dropping to 2 m/s clears the timer; otherwise the first 0.75 s would count towards
// the second stay and cut too early. From zero, three calls give 0.75 s and five give 1.25 s, past
// the delay of 1 s.
TEST(Protection, TractionBlockDelayCountsOneStayAboveTheLimit) {
    TrainAtpSystemDef sys = pointSystem();
    sys.codes[1].flags = TRAINATP_TRACTIONBLOCK;
    sys.codes[1].tractionblock.limit = 5.0f;
    sys.codes[1].tractionblock.delay = 1.0f;
    CabScene s;
    Train* v = s.vehicle();
    Running r;
    r.add(s, v, 110.0f);
    TrainCab* cab = s.cab(v, cabWith(sys));
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    v->speed = 6.0f;
    EXPECT_FALSE(run(cab, 0.25f, 3).cut);
    v->speed = 2.0f;
    EXPECT_FALSE(run(cab, 0.25f).cut);
    v->speed = 6.0f;
    EXPECT_FALSE(run(cab, 0.25f, 3).cut);
    EXPECT_TRUE(run(cab, 0.25f, 2).cut);
}

#include "scene/TerrainTile.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

namespace {

using namespace Scene::TrackObjectKinds;

// Codes 0 (null, 5 m/s), 2 (stop), 7, 10, 20 and 9 (error) of a tracksignal system.
TrainAtpSystemDef trackSystem() {
    TrainAtpSystemDef sys;
    sys.name = "T";
    sys.type = TRAINATP_TRACKSIGNAL;
    sys.defaultnull = 0;
    sys.defaultstop = 2;
    sys.defaulterror = 9;
    // Only the first pair names its type; the compiler takes the type of the whole list from it.
    for (auto [code, speed] : {std::pair<int16_t, float>{0, 5.0f}, {2, 0.0f}, {7, 7.0f}, {9, 1.0f}, {10, 10.0f},
                               {20, 20.0f}}) {
        TrainAtpCodeDef c;
        c.code = code;
        c.defaultspeed = speed;
        sys.codes[code] = c;
    }
    return sys;
}

// One block with one element whose end a block joint marks; the joint looks
// forward onto the element's forward signal (when there is one).
struct TrackSignals {
    // The order of these members matters: the block takes the control's address, and the element
    // takes the block's.
    Control control;
    TrafficControl::Block block{&control, "A"};
    TrafficControl::BlockElement* element = new TrafficControl::BlockElement(&block);
    TrafficControl::Signal* signal = nullptr;
    TrafficControl::SignalState* state = nullptr;

    TrackSignals() { block.elements.push_back(element); }
    // signalCode is what the cab reports as the signal ahead, trackCode is what the protection
    // obeys; -1 stands for no track code.
    void addSignal(int16_t signalCode, int16_t trackCode) {
        signal = element->forwardSignal = new TrafficControl::Signal(element, "S", 1);
        state = signal->addState("aspect", signalCode, trackCode, 6, 0, 0);
        signal->currentState = state;
    }
    // Puts the joint's cursor on the element. A joint that was never bound has no valid cursor and
    // leads to no signal.
    void bind(Scene::TerrainTrackObject* joint) {
        joint->controlCursor.place(element, 1);
        joint->controlCursor.orientation = 0;
    }
};

// A cab at the end of a vehicle whose lead wheel stands at 110 m, facing +1.
struct TrackCab {
    // Initialisers run in order of declaration: the vehicle needs s, and the wheel needs s, r and
    // the vehicle. On destruction r goes before s, as Running requires.
    CabScene s;
    Running r;
    Train* v = s.vehicle();
    TrainWheel* wheel = r.add(s, v, 110.0f);
    TrainCab* cab;

    explicit TrackCab(const TrainAtpSystemDef& sys = trackSystem()) {
        cab = s.cab(v, cabWith(sys));
        CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    }
    // The object is entered twice, as a pointer in the tile and as a handle in the track. The
    // heading is in radians; 0 faces away from the train here.
    Scene::TerrainTrackObject* object(float at, uint16_t kind, float heading = 0.0f) {
        const int16_t grid[2] = {0, 0};
        Scene::TerrainTile* tile = s.world->getTile(grid);
        TrackPosition position = TrackPosition::fromDistance(s.track, at, 1);
        Vector3D zero, rotation(0.0f, heading, 0.0f), one(1.0f, 1.0f, 1.0f);
        auto* o = new Scene::TerrainTrackObject(s.world->newObjectId(), s.world.get(), tile, nullptr, &position, &zero,
                                                &rotation, &one);
        tile->objects.push_back(o);
        s.track->objects.push_back(o->handle());
        o->setKind(kind);
        return o;
    }
    // A code marker facing the train (heading pi) giving `code`.
    Scene::TerrainTrackObject* marker(float at, int code, float heading = 3.1415927f) {
        Scene::TerrainTrackObject* m = object(at, CodeMarker, heading);
        m->variable("signal").setInt(code);
        return m;
    }
    int16_t code(float dt = 0.1f) {
        run(cab, dt);
        return cab->atp.currentCode;
    }
};

}  // namespace

// Two fallbacks are at work: an element without a signal gives defaultstop, while a missing joint,
// an unbound joint or a signal without a track code gives defaultnull. In the last case the signal
// is still reported as ahead, with its code 3 and its control.
TEST(Protection, TrackSignalCodeFromTheBlockJointAhead) {
    struct Case {
        bool joint, bound, signal;
        int16_t trackCode;
        int16_t expected, signalAhead;
    } cases[] = {
        {false, false, false, 0, 0, 0},   // nothing ahead: defaultnull
        {true, false, false, 0, 0, 0},    // joint without a valid cursor: defaultnull
        {true, true, false, 0, 2, 0},     // no signal beyond the joint: defaultstop
        {true, true, true, 20, 20, 3},    // the signal's track code
        {true, true, true, -1, 0, 0},     // a signal without track code: defaultnull
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.joint << c.bound << c.signal << " " << c.trackCode);
        TrackCab t;
        TrackSignals ts;
        if (c.signal) ts.addSignal(3, c.trackCode);
        if (c.joint) {
            Scene::TerrainTrackObject* joint = t.object(300.0f, BlockJoint);
            if (c.bound) ts.bind(joint);
        }
        EXPECT_EQ(t.code(), c.expected);
        EXPECT_EQ(t.cab->atpSignalCode(), c.signalAhead);
        EXPECT_EQ(t.cab->atp.signalControl, c.signalAhead ? &ts.control : nullptr);
        EXPECT_FLOAT_EQ(t.cab->atp.speed, t.cab->currentAtpCode()->defaultspeed);
    }
}

// Distances count from the wheel at 110 m: the joint is 190 m away, the marker at 200 m is 90 m
// away, and the one at 700 m is 590 m away and out of range.
TEST(Protection, CodeMarkerMustFaceTheTrainAndBeStrictlyNearer) {
    struct Case {
        float markerAt;
        float heading;
        int16_t expected;
    } cases[] = {
        {200.0f, 3.1415927f, 7},  // nearer, facing the train
        {300.0f, 3.1415927f, 20}, // as near as the joint: the joint wins
        {200.0f, 0.0f, 20},       // facing away: ignored
        {700.0f, 3.1415927f, 20}, // beyond 500 m
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markerAt);
        TrackCab t;
        TrackSignals ts;
        ts.addSignal(3, 20);
        ts.bind(t.object(300.0f, BlockJoint));
        t.marker(c.markerAt, 7, c.heading);
        EXPECT_EQ(t.code(), c.expected);
    }
    TrackCab alone;  // a marker without a joint
    alone.marker(400.0f, 10);
    EXPECT_EQ(alone.code(), 10);
    // It is nearer than the marker at 400 m and is chosen for that alone; the missing entry
    // matters only afterwards.
    alone.marker(150.0f, 77);  // a code without entry: defaulterror
    EXPECT_EQ(alone.code(), 9);
}

// The fallback looks at the code of the previous update, so it moves one step per call: 20 leads
// to 10, and 10 leads to defaultnull.
TEST(Protection, OnNullKeepsTheCodeWhenTheSignalGoesDark) {
    TrainAtpSystemDef sys = trackSystem();
    sys.codes[20].flags = TRAINATP_ONNULL;
    sys.codes[20].onnull = 10;
    TrackCab t(sys);
    TrackSignals ts;
    ts.addSignal(3, 20);
    ts.bind(t.object(300.0f, BlockJoint));
    EXPECT_EQ(t.code(), 20);
    ts.signal->currentState = nullptr;
    EXPECT_EQ(t.code(), 10);  // onnull of the previous code
    EXPECT_EQ(t.code(), 0);   // code 10 has no onnull
}

TEST(Protection, ReverseCodeRegardlessOfTheTrackAhead) {
    TrainAtpSystemDef sys = trackSystem();
    sys.defaultreverse = 7;
    sys.hasDefaultreverse = 1;
    TrainCabDef def = cabWith(sys);
    TrainLeverDef lever;
    lever.options.resize(3);
    lever.options[0].dir = -1;
    lever.options[1].dir = 0;
    lever.options[2].dir = 1;
    def.levers[0] = lever;
    CabScene s;
    Running r;
    Train* v = s.vehicle();
    r.add(s, v, 110.0f);
    TrainCab* cab = s.cab(v, def);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    // leverPositions holds an index into the options, not a direction: 0 selects dir -1 and with
    // it the reverse code, 2 selects dir 1 and, with nothing on the track, defaultnull.
    cab->leverPositions[0] = 0;
    run(cab, 0.1f);
    EXPECT_EQ(cab->atp.currentCode, 7);
    cab->leverPositions[0] = 2;
    run(cab, 0.1f);
    EXPECT_EQ(cab->atp.currentCode, 0);
}

TEST(Protection, BrakingCurveLowersTheSpeedAfterItsDelay) {
    TrainAtpSystemDef sys = trackSystem();
    // All codes get the same curve, so it makes no difference whether the old or the new code
    // supplies it.
    for (auto& entry : sys.codes) {
        entry.second.brakingCurveDelay = 3.0f;
        entry.second.brakingCurveRate = 0.5f;
    }
    TrackCab t(sys);
    Scene::TerrainTrackObject* m = t.marker(200.0f, 20);
    t.code(1.0f);
    EXPECT_FLOAT_EQ(t.cab->atp.speed, 20.0f);
    m->variable("signal").setInt(10);
    std::vector<float> speeds;
    for (int i = 0; i < 30; ++i) {
        t.code(1.0f);
        speeds.push_back(t.cab->atp.speed);
    }
    EXPECT_FLOAT_EQ(t.cab->atp.targetSpeed, 10.0f);
    EXPECT_FLOAT_EQ(speeds[2], 20.0f);  // 3 s at the old speed
    EXPECT_FLOAT_EQ(speeds[3], 19.5f);
    EXPECT_FLOAT_EQ(speeds[4], 19.0f);
    // The first reduction is at index 3. Going down 10 m/s at 0.5 per second takes 20 calls, so
    // index 22 is the first at the target, and the speed then holds.
    EXPECT_FLOAT_EQ(speeds[22], 10.0f);
    EXPECT_FLOAT_EQ(speeds[29], 10.0f);
    m->variable("signal").setInt(20);
    t.code(1.0f);
    EXPECT_FLOAT_EQ(t.cab->atp.speed, 20.0f);  // raised at once
}

// Autobrake stops braking below its target, but autostop brakes on until the train stands.
// Standing still does not release it while the power is on.
TEST(Protection, AutostopBrakesUntilStandstillWithPowerOff) {
    TrainAtpSystemDef sys = pointSystem();
    TrainAtpCodeDef& code = sys.codes[1];
    code.flags = TRAINATP_AUTOSTOP;
    code.autostop.limit = 0.0f;
    code.autostop.throttle = -1.0f;
    code.autostop.braking = 2.0f;
    code.autostop.delay = 0.0f;
    CabScene s;
    Train* v = s.vehicle();
    Running r;
    r.add(s, v, 110.0f);
    TrainCab* cab = s.cab(v, cabWith(sys));
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    v->speed = 12.0f;
    run(cab, 0.1f);
    EXPECT_EQ(cab->atp.autostopLatched, 1);
    v->speed = 0.01f;  // well below the ATP speed, still moving
    Outputs o = run(cab, 0.1f);
    EXPECT_TRUE(o.cut);
    EXPECT_FLOAT_EQ(o.brake, 2.0f);
    v->speed = 0.0f;
    cab->powerNotch = 1;  // power on at standstill: still held
    EXPECT_TRUE(run(cab, 0.1f).cut);
    cab->powerNotch = 0;
    run(cab, 0.1f);
    EXPECT_EQ(cab->atp.autostopLatched, 0);
    EXPECT_FALSE(run(cab, 0.1f).cut);
}

TEST(Protection, PointSegmentsGiveACurveBeforeTheirStart) {
    TrainAtpSystemDef sys = pointSystem();
    sys.codes[1].usepointdata = 1;
    sys.codes[1].defaultspeed = 30.0f;
    CabScene s;
    Train* v = s.vehicle();
    Running r;
    TrainWheel* wheel = r.add(s, v, 110.0f);
    TrainCab* cab = s.cab(v, cabWith(sys));
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    // The wheel and then the cab keep a pointer to this local, so it has to live through the
    // updates below.
    TrafficControl::SignalState state;
    state.signalCode = 1;
    // The segment runs from 100 m to 200 m. Its speed is in km/h, while the cab works in m/s: 36 /
    // 3.6 = 10.
    state.segments.push_back({36.0f, 100.0f, 200.0f, 0});
    wheel->pointState = &state;
    wheel->pointSystem = "P";
    run(cab, 0.1f);  // the wheel's state becomes the cab's
    EXPECT_EQ(cab->atp.pointState, &state);
    // The state is handed over once: with the wheel's pointer cleared, the next update cannot take
    // the same point again.
    EXPECT_EQ(wheel->pointState, nullptr);
    cab->atp.distanceSincePoint = 50.0f;
    run(cab, 0.1f);
    // The curve allows more speed ahead of the segment: 50 m before it, v * v = 10 * 10 + 2 * 0.65
    // * 50 = 165, about 12.8 m/s and below the code's 30.
    EXPECT_NEAR(cab->atp.speed, std::sqrt(100.0f + 65.0f), 1e-4f);
    EXPECT_FLOAT_EQ(cab->atp.targetSpeed, 10.0f);
    cab->atp.distanceSincePoint = 150.0f;  // inside
    run(cab, 0.1f);
    EXPECT_FLOAT_EQ(cab->atp.speed, 10.0f);
    cab->atp.distanceSincePoint = 250.0f;  // past every segment: the code's speed
    run(cab, 0.1f);
    EXPECT_FLOAT_EQ(cab->atp.speed, 30.0f);
}
