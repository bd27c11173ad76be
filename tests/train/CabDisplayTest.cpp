/*
 * Exercises what a driver's cab shows: its status line, the variables it answers and the sign
 * overlay drawn on screen. Most tests build a scene, press controls or write cab, vehicle and
 * consist fields directly, then compare the exact text or value. The status line depends on shared
 * state beyond the cab itself, such as which other cab the automatic driver has, how the consist
 * is coupled and what holds it at a buffer stop. Pointers to local objects must be taken out of
 * the scene before it is destroyed, so the order at the end of a test matters.
 */
#include <gtest/gtest.h>

#include "CabFixture.h"
#include "DriverScene.h"
#include "render/RenderEngine.h"
#include "render/RenderSettings.h"
#include "track/TrackObjectKind.h"
#include "train/TrainCar.h"
#include "train/TrainCarDef.h"

// Speeds are stored in m/s and shown as whole km/u: 10.0 gives 36 and -5.0 gives -18. The -0.1 row
// comes to -0.36 and must print "0", not "-0". A combined handle shows one throttle figure taken
// from powerNotch, while separate handles show power and brake.
TEST(CabDisplay, StatusLineFormats) {
    struct Case {
        bool combined;
        bool lever;
        int8_t dir;  // the cab's facing
        int32_t power, brake;
        float speed, accel;
        const char* text;
    } cases[] = {
        {false, false, 1, 0, -2, 0.0f, 0.0f, "Power: 0.00, brake: -2.00, speed: 0km/u, accel: 0.00 m/s/s"},
        {true, true, 1, 3, 0, 10.0f, 0.5f, "Forward Throttle: 3.00, speed: 36km/u, accel: 0.50 m/s/s"},
        {true, false, 1, 0, 0, -5.0f, -0.25f, "Throttle: 0.00, speed: -18km/u, accel: -0.25 m/s/s"},
        // The vehicle's speed, whichever way the cab faces.
        {true, false, -1, 0, 0, -5.0f, 0.25f, "Throttle: 0.00, speed: -18km/u, accel: 0.25 m/s/s"},
        {true, false, -1, 0, 0, 5.0f, 0.0f, "Throttle: 0.00, speed: 18km/u, accel: 0.00 m/s/s"},
        {true, false, 1, 0, 0, -0.1f, 0.0f, "Throttle: 0.00, speed: 0km/u, accel: 0.00 m/s/s"},
    };
    for (const Case& c : cases) {
        CabScene s;
        Train* v = s.vehicle();
        TrainCabDef d = notchedCombined(-7, 4, 0.5f);
        d.throttleCombined = c.combined;
        d.dir = c.dir;
        // The name of the lever's selected option goes in front of the throttle text, hence
        // "Forward Throttle" in the row that has a lever and plain "Throttle" in the others.
        if (c.lever) {
            TrainLeverDef lever;
            lever.options.resize(1);
            lever.options[0].name = "Forward";
            d.levers[0] = lever;
        }
        TrainCab* cab = s.cab(v, d);
        EXPECT_EQ(std::string(cab->getStatusText().c_str()), "Controls off");
        CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
        cab->powerNotch = c.power;
        cab->brakeNotch = c.brake;
        v->speed = c.speed;
        v->acceleration = c.accel;
        EXPECT_EQ(std::string(cab->getStatusText().c_str()), c.text);
        // The press is accepted because the cab is on and notchedCombined sets autoCoupler. The
        // driver adds only a suffix; the figures before it must stay as they were.
        CabScene::press(cab, CONTROL_TRAIN_AICONTROL);
        EXPECT_EQ(std::string(cab->getStatusText().c_str()), std::string(c.text) + " <AI>");
    }
}

// The automatic driver takes only a switched-on cab: the AI control on a cab
// that is off is refused, and the status line says why until it is on.
TEST(CabDisplay, AiControlWithTheCabOffIsRefusedAndSaysWhy) {
    CabScene s;
    Train* v = s.vehicle();
    TrainCab* cab = s.cab(v, notchedCombined(-7, 4, 0.5f));
    CabScene::press(cab, CONTROL_TRAIN_AICONTROL);
    EXPECT_FALSE(cab->isDriverActive());
    EXPECT_FALSE(cab->isSwitchedOn());
    EXPECT_EQ(std::string(cab->getStatusText().c_str()),
              "Controls off: switch the cab on before handing it to the automatic driver");
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    // Only the absence of the refusal is checked, since the figures that replace it belong to the
    // format test.
    EXPECT_EQ(std::string(cab->getStatusText().c_str()).find("Controls off"), std::string::npos);
    CabScene::press(cab, CONTROL_TRAIN_AICONTROL);
    EXPECT_TRUE(cab->isDriverActive());
    // A second press hands the cab back, so that the switch-off below happens with no automatic
    // driver active and must bring back the short text, without the earlier refusal's reason.
    CabScene::press(cab, CONTROL_TRAIN_AICONTROL);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHOFF);
    EXPECT_EQ(std::string(cab->getStatusText().c_str()), "Controls off") << "switched off plainly";
}

// E beside a cab that the automatic driver drives is refused; the status
// line says which cab drives: the one at the train's other end, when both
// cabs are end cabs (with the car's place in the consist when it is another
// car), else the one in that car.
TEST(CabDisplay, TheRefusalBesideADrivenCabSaysWhichCabDrives) {
    // The car is a zero-based place in the list of cars and the end is the vehicle end passed to
    // driverCab. The texts count cars from 1, so car index 1 reads "car 2".
    struct CabAt {
        int car, end;
    };
    // The three-car rows involve the cab of the middle car, once as the driving cab and once as
    // the player's. Either way the pair is not two end cabs, so the wording changes from "at the
    // other end" to "in car N". In the single-car row there is no other car to name, so the number
    // is left out.
    const struct {
        int cars;
        std::vector<CabAt> cabs;
        int player, driving;  // indexes into cabs
        const char* where;
    } cases[] = {
        {1, {{0, 1}, {0, 0}}, 0, 1, "the cab at the other end"},
        {2, {{0, 0}, {1, 1}}, 0, 1, "the cab at the other end (car 2)"},
        {2, {{0, 0}, {1, 1}}, 1, 0, "the cab at the other end (car 1)"},
        {3, {{0, 0}, {1, 1}, {2, 1}}, 0, 1, "the cab in car 2"},
        {3, {{0, 0}, {1, 1}, {2, 1}}, 1, 2, "the cab in car 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        DriverScene s;
        std::vector<Train*> cars;
        for (int k = 0; k < c.cars; ++k) cars.push_back(s.train(100.0f + 20.0f * float(k)));
        std::vector<RecordingCab*> cabs;
        for (const CabAt& at : c.cabs) cabs.push_back(s.cab(cars[size_t(at.car)], driverCab(at.end)));
        // End 1 of each car joins end 0 of the next, with the last argument true so that the cars
        // share a train line. With one car the loop does nothing.
        for (int k = 0; k + 1 < c.cars; ++k) cars[size_t(k)]->coupleTo(1, cars[size_t(k) + 1], 0, true);
        RecordingCab* driving = cabs[size_t(c.driving)];
        RecordingCab* player = cabs[size_t(c.player)];
        // The driving cab has to be on and under the automatic driver before the player tries,
        // because the refusal depends on that state already being there.
        DriverScene::switchOn(driving);
        CabScene::press(driving, CONTROL_TRAIN_AICONTROL);
        ASSERT_TRUE(driving->isDriverActive());
        player->keysReporting = 1;  // as the keys' own switch-on
        CabScene::press(player, CONTROL_TRAIN_SWITCHON);
        player->keysReporting = 0;
        EXPECT_FALSE(player->isSwitchedOn());
        EXPECT_EQ(std::string(player->getStatusText().c_str()),
                  std::string("Controls off: the automatic driver drives this train from ") + c.where);
        // The couplings made above are undone while all the cars still exist.
        for (int k = 0; k + 1 < c.cars; ++k) cars[size_t(k)]->couplers[1]->decouple();
    }
}

// Held at a buffer stop, the status line says what the let-go waits for:
// the traction that drives the unit against it, from whichever cab, not the
// handle of the cab the user is in; and, for a while, that C let go.
TEST(CabDisplay, TheBufferStopWordsSayWhatTheLetGoWaitsFor) {
    // Traction has two parts here: a demand, which is what a cab asks for, and a level, which is
    // the force still present. ThisCab and OtherGroup set a demand on the first or second car,
    // Fading sets a level with no demand, and Nothing leaves both alone.
    enum Drive { Nothing, ThisCab, OtherGroup, Fading };
    // The handle and the traction vary separately. In the second row the handle is at power but
    // nothing drives, so the text must not ask for the handle to be moved; in the fourth the
    // user's handle is at 0, yet another cab's handle is what the release waits for.
    const struct {
        const char* name;
        float handle;  // of the user's cab
        Drive drive;   // what drives the unit against the buffer stop
        bool c;        // C pressed
        float run;     // seconds of consist steps after
        const char* notice;
    } cases[] = {
        {"driven from this cab", 1.0f, ThisCab, false, 0.0f,
         " - Held at the buffer stop: bring the handle to 0, then C lets it go"},
        {"the handle at power, the traction cut", 1.0f, Nothing, false, 0.0f,
         " - Held at the buffer stop: C lets it go"},
        {"the handle at 0", 0.0f, Nothing, false, 0.0f, ""},
        {"driven from the other group's cab", 0.0f, OtherGroup, false, 0.0f,
         " - Held at the buffer stop: bring the handle of the cab at the other end (car 2) to 0, then C lets it go"},
        {"C, driven from this cab", 1.0f, ThisCab, true, 0.0f,
         " - C: the buffer stop lets go once the handle is at 0"},
        {"C, driven from the other group's cab", 1.0f, OtherGroup, true, 0.0f,
         " - C: the buffer stop lets go once the handle of the cab at the other end (car 2) is at 0"},
        {"C, the motors' force fading", 0.0f, Fading, true, 0.0f,
         " - C: the buffer stop lets go as the motors' force fades"},
        {"C, nothing driving", 0.0f, Nothing, true, 0.1f, " - C: the buffer stop let go"},
        {"C, nothing driving, 6 s on", 0.0f, Nothing, true, 6.0f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriverScene s;
        Train* a = s.train(100.0f);
        Train* b = s.train(120.0f);
        RecordingCab* user = s.cab(a, driverCab(0));
        RecordingCab* other = s.cab(b, driverCab(1));
        a->coupleTo(1, b, 0, false);  // no train line between them: two groups
        // The held coupler is the outer end of the second car, so the first car's traction reaches
        // the buffer stop through the coupling.
        TrainCoupler* held = b->couplers[1];
        b->attachBuffer(1, s.object(held->trackPosition.distance, Scene::TrackObjectKinds::BufferStop)->handle(), 1);
        Consist* consist = a->getConsist();
        ASSERT_EQ(consist->groups.size(), 2u);
        DriverScene::switchOn(user);
        DriverScene::switchOn(other);
        // The handle is written directly and the cab's controls are not stepped here, so the value
        // does not turn into a demand by itself. That keeps the handle independent of the traction
        // set below.
        user->powerPosition = c.handle;
        // Turns each vehicle's direction towards the held coupler, allowing for how the vehicle
        // stands in the consist. Without this a demand could pull away from the buffer stop, and
        // the notice would have nothing to wait for.
        for (ConsistMember* m : consist->members) m->vehicle->direction = int8_t(consist->towards(held) * m->direction);
        Train* driven = c.drive == OtherGroup ? b : a;
        if (c.drive == ThisCab || c.drive == OtherGroup) driven->powerDemand = driven->accelerationDemand = 1.0f;
        // A level without a demand is the moment after the handle has gone back to 0, while the
        // force has yet to die away.
        if (c.drive == Fading) driven->powerLevel = driven->accelerationLevel = 1.0f;
        // Stands in for the C key by writing the pending release straight into the consist, naming
        // the coupler to let go.
        if (c.c) consist->bufferRelease = held;
        // A run of 0 takes no step, so the text shows the state exactly as set up. A run of 0.1
        // takes two steps, enough for the release to happen, and 6 seconds outlasts the notice.
        for (float t = 0; t < c.run; t += 0.05f) updateAllConsists(0.05f);
        const std::string text = user->getStatusText().c_str();
        // The notice starts at the first " - " with a space on both sides. A negative figure such
        // as "-2.00" has no space after its sign, so it cannot be mistaken for the separator.
        const size_t notice = text.find(" - ");
        EXPECT_EQ(notice == std::string::npos ? std::string() : text.substr(notice), c.notice) << text;
    }
}

TEST(CabDisplay, CabVariables) {
    CabScene s;
    Train* v = s.vehicle();
    TrainCab* a = s.cab(v);
    TrainCabDef withAtp;
    withAtp.atpSystems.resize(1);
    // An unusual value, so that the 5 read back through the other cab can only have come from this
    // system.
    withAtp.atpSystems[0].defaultnull = 5;
    withAtp.atpDefault = 0;
    TrainCab* b = s.cab(v, withAtp);

    VariableValue system = a->getSystemVariable("@atpsystem");
    EXPECT_EQ(system.type, VARIABLE_UINT);
    // A cab without a protection system reports the index 0xFFFF, which is 65535 when read as
    // unsigned.
    EXPECT_EQ(system.payload.u, 65535u);
    VariableValue signal = a->getSystemVariable("@atpsignal");
    EXPECT_EQ(signal.type, VARIABLE_BOOL);  // no cab switched on
    EXPECT_EQ(signal.payload.i, 0);
    EXPECT_FALSE(a->getSystemVariable("@trainenabled").toBool());

    CabScene::press(b, CONTROL_TRAIN_SWITCHON);
    // Cab a is still off and has no system of its own, yet it now answers with b's signal. The
    // type changes as well, from bool to int, so a reader of this variable must cope with both.
    signal = a->getSystemVariable("@atpsignal");  // from the switched-on cab
    EXPECT_EQ(signal.type, VARIABLE_INT);
    EXPECT_EQ(signal.payload.i, 5);
    EXPECT_TRUE(a->getSystemVariable("@trainenabled").toBool());
    // "@enabled" is about the cab that is asked, whereas "@trainenabled" also counts another cab
    // that is on.
    EXPECT_FALSE(a->getSystemVariable("@enabled").toBool());

    // The variable gives the size of the speed, so -3 reads as 3, unlike the status line, which
    // keeps the sign.
    v->speed = -3.0f;
    EXPECT_EQ(a->getSystemVariable("@speed").payload.f, 3.0f);
    EXPECT_EQ(a->getSystemVariable("@numcars").payload.u, 1u);
    EXPECT_TRUE(a->getSystemVariable("@dlock").toBool());
    EXPECT_TRUE(a->getSystemVariable("@plocked").toBool());
    EXPECT_EQ(a->getSystemVariable("@nothing").type, VARIABLE_NONE);
}

namespace {
// An engine without a window that records rectangles instead of drawing them. Of the fill colour
// it keeps only the alpha, the top byte of the ARGB value; the second colour and the texture are
// dropped.
struct RectEngine : Render::RenderEngine {
    struct Rect {
        Vector2D topLeft, bottomRight, uv0, uv1;
        uint32_t alpha;
    };
    std::vector<Rect> rects;
    explicit RectEngine(const RenderSettings* s) : RenderEngine(NoWindow{}, s) {}
    void drawRect(const Vector2D& a, const Vector2D& b, const Color32& fill, const Color32&, Render::Texture*,
                  const Vector2D& uv0, const Vector2D& uv1) override {
        rects.push_back({a, b, uv0, uv1, fill.toARGB() >> 24});
    }
};
}  // namespace

TEST(CabDisplay, OverlayShowsTheSignCellOnlyFromTheOwnCab) {
    struct Case {
        bool integer;
        uint8_t order;
        float value;
        float u0, v0, u1, v1;
    } cases[] = {{true, 0, 6.0f, 0.5f, 0.25f, 0.75f, 0.5f},
                 {true, 1, 6.0f, 0.25f, 0.5f, 0.5f, 0.75f},
                 {false, 1, 2.5f, 0.0f, 0.25f, 0.25f, 0.35f}};
    for (const Case& c : cases) {
        CabScene s;
        Train* v = s.vehicle();
        TrainCarDef carDef;
        TrainCar body(s.world.get(), v, &carDef);
        TrainCabDef d;
        d.dir = 1;
        TrainScrollSignDef& sign = d.scrollSigns[0];
        sign.integer = c.integer;
        sign.order = c.order;
        sign.gridX = 4;
        sign.gridY = c.integer ? 4 : 10;
        sign.sizeX = 100;
        sign.sizeY = 50;
        s.cabDefs.emplace_back(new TrainCabDef(d));
        // Built by hand because the fixture's cab() passes no car body, and the body is what holds
        // the sign value.
        s.cabs.emplace_back(new TrainCab(s.world.get(), v, &body, s.cabDefs.back().get()));
        TrainCab* cab = s.cabs.back().get();
        RenderSettings settings;
        settings.width = 800;
        settings.height = 600;
        RectEngine engine(&settings);
        s.world->engine = &engine;
        // Setting the sign also starts the overlay's timer, without which there would be nothing
        // to show.
        cab->setScrollSign(0, c.value);
        cab->focus = FocusOtherView;
        cab->drawOverlay();
        EXPECT_TRUE(engine.rects.empty());
        cab->focus = FocusOwnCab;
        cab->drawOverlay();
        ASSERT_EQ(engine.rects.size(), 1u);
        const RectEngine::Rect& r = engine.rects[0];
        // The 100 by 50 sign is centred across the 800 wide screen, so x runs from 350 to 450. Its
        // lower edge lies 32 above the bottom, at 568, and its top at 518.
        EXPECT_FLOAT_EQ(r.topLeft.x, 350.0f);
        EXPECT_FLOAT_EQ(r.topLeft.y, 518.0f);
        EXPECT_FLOAT_EQ(r.bottomRight.x, 450.0f);
        EXPECT_FLOAT_EQ(r.bottomRight.y, 568.0f);
        EXPECT_FLOAT_EQ(r.uv0.x, c.u0);
        EXPECT_FLOAT_EQ(r.uv0.y, c.v0);
        EXPECT_FLOAT_EQ(r.uv1.x, c.u1);
        EXPECT_FLOAT_EQ(r.uv1.y, c.v1);
        EXPECT_EQ(r.alpha, 0xFFu);
        cab->focus = FocusNone;
        // The engine and the car body are locals declared after the scene, so they are destroyed
        // before it. The world must let go of the engine, and the cabs, which point at the body,
        // must go while the body still exists.
        s.world->engine = nullptr;
        s.cabs.clear();
    }
}
