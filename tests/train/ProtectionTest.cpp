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
    ~Running() {
        for (Train* v : owners) v->bogies.clear();
    }
};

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

Outputs run(TrainCab* cab, float dt, int times = 1) {
    Outputs o;
    for (int i = 0; i < times; ++i) {
        o = Outputs();
        cab->updateAtp(dt, o.cut, o.brake);
    }
    return o;
}

}  // namespace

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
    run(cab, 0.25f);
    EXPECT_FALSE(run(cab, 0.25f).cut);

    CabScene::press(cab, CONTROL_TRAIN_BYPASS_ATP);  // cut out: latches still, no action
    cab->powerNotch = 1;
    v->speed = 12.0f;
    o = run(cab, 0.25f, 4);
    EXPECT_FALSE(o.cut);
    EXPECT_EQ(o.brake, 0.0f);
}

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
    const_cast<TrainCabDef*>(cab->definition)->atpSystems[0].defaultnull = 7;
    run(cab, 0.5f);
    EXPECT_EQ(cab->atp.currentCode, 9);
    EXPECT_EQ(cab->atp.speed, 0.0f);
    EXPECT_EQ(cab->currentAtpCode(), nullptr);
}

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
