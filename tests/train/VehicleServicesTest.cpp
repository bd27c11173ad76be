// What the game modes ask of a vehicle: camera poses, camera cabs and the
// setters used to place a train.
#include <gtest/gtest.h>

#include <cmath>

#include "CabFixture.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainCameraDef.h"

namespace {

const float pi = 3.1415927f;

// A vehicle whose car body stands at (1, 2, 3) with angles (0.1, 0.5, 0.2).
struct CameraScene : CabScene {
    Train* v;
    // The given camera goes into slot 0, which callers address as camera 1. The car body is posed
    // by hand after the vehicle is built, so the expected poses follow from fixed numbers.
    explicit CameraScene(const TrainCameraDef& camera, int bogies = 0) {
        auto d = vehicleDefinition();
        d->cameras[0] = camera;
        // A slot that is not marked as defined counts as no camera, and the pose and view queries
        // would then refuse it.
        d->cameras[0].defined = 1;
        d->bogies.resize(size_t(bogies));
        v = vehicle(define(std::move(d)));
        TrainCar* body = v->cars[0];
        body->position = Vector3D(1.0f, 2.0f, 3.0f);
        body->angles = Vector3D(0.1f, 0.5f, 0.2f);
        // The matrix has to agree with the position and angles set above, since camera positions
        // are expected to pass through it. Vectors stand on the left of a product here, so the
        // rotation applies first and the translation second.
        body->worldMatrix = Matrix4x4::rotation(body->angles) * Matrix4x4::translation(body->position);
    }
};

void expectNear(const Vector3D& a, const Vector3D& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

TEST(VehicleServices, CameraPoseMirrorsPitchForwardAndRollBackwards) {
    struct Case {
        float heading;
        uint32_t type;
        Vector3D expected;  // pitch, heading, roll
    } cases[] = {
        {0.0f, TRAINCAMERA_FIXED, {-0.1f + 0.05f, 0.5f, 0.2f}},
        {pi, TRAINCAMERA_FIXED, {0.1f + 0.05f, 0.5f + pi, -0.2f}},
        {-pi, TRAINCAMERA_ZOOM, {0.1f + 0.05f, 0.5f - pi, 0.0f}},
        {pi / 2.0f, TRAINCAMERA_FIXED, {-0.1f + 0.05f, 0.5f + pi / 2.0f, 0.2f}},  // not beyond pi / 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        TrainCameraDef camera;
        camera.type = c.type;
        camera.position = Vector3D(0.5f, 1.5f, -2.0f);
        camera.rotation = Vector3D(0.05f, c.heading, 0.0f);
        CameraScene s(camera);
        Vector3D position;
        float angles[3];
        ASSERT_TRUE(s.v->getCameraPose(1, &position, angles));
        expectNear(Vector3D(angles[0], angles[1], angles[2]), c.expected);
        expectNear(position, camera.position * s.v->cars[0]->worldMatrix);
    }
    TrainCameraDef elsewhere;
    elsewhere.car = 3;  // no such car body
    CameraScene s(elsewhere);
    // The sevens show that a refused pose leaves the caller's position untouched.
    Vector3D position(7.0f, 7.0f, 7.0f);
    float angles[3];
    EXPECT_FALSE(s.v->getCameraPose(1, &position, angles));
    EXPECT_FALSE(s.v->getCameraPose(9, &position, angles));
    EXPECT_EQ(position.x, 7.0f);
}

TEST(VehicleServices, CameraPoseBouncesWithItsBogieAndNodsInTheCab) {
    TrainCameraDef camera;
    camera.bogie = 0;
    camera.cabview = 1;
    CameraScene s(camera, 1);
    TrainBogie* b = s.v->bogies[0];
    b->bouncePhase = pi / 2.0f + pi;  // sin(phase + pi) = 1
    // With the sine at 1 the bounce is the full amplitude, 0.5. It moves the camera sideways by
    // 0.5 / 2.5 = 0.2 and adds 0.5 / 10 = 0.05 to the roll, making it 0.25.
    b->bounceAmplitude = 0.5f;
    s.v->sway = 4.0f;
    s.v->swayTimer = 0.0f;
    Vector3D position;
    float angles[3];
    ASSERT_TRUE(s.v->getCameraPose(1, &position, angles));
    float bounce = 0.5f;
    float pitch = -0.1f, heading = 0.5f, roll = 0.2f;
    // The sideways axis is turned with the roll before the bounce is added to it; using the final
    // 0.25 would give a slightly different position.
    Vector3D side = Vector3D(1.0f, 0.0f, 0.0f) * Matrix4x4::rotation(pitch, heading, roll);
    expectNear(position, Vector3D(1.0f, 2.0f, 3.0f) + side * (bounce / 2.5f));
    EXPECT_NEAR(angles[2], roll + bounce / 10.0f, 1e-5f);
    // With the sway timer at 0 the bracket is 0.025 + 0.975 = 1, so a sway of 4 raises the pitch
    // by 4 * 0.0025 = 0.01, from -0.1 to -0.09.
    EXPECT_NEAR(angles[0], pitch + 4.0f * 0.0025f * (1.0f / 40.0f + 0.975f), 1e-6f);
}

// The vehicle has one cab, number 0. Both 255 and 1 find none, yet the cabview flag is still
// reported from the camera.
TEST(VehicleServices, CameraCabReportsCabviewAndFindsOnlyExistingCabs) {
    struct Case {
        uint8_t cab;
        uint8_t cabview;
        bool found;
    } cases[] = {{255, 1, false}, {0, 0, true}, {1, 1, false}};
    for (const Case& c : cases) {
        TrainCameraDef camera;
        camera.cab = c.cab;
        camera.cabview = c.cabview;
        CameraScene s(camera);
        TrainCab* cab = s.cab(s.v);
        // It starts as the opposite of the expected value, so the check passes only if the call
        // writes it.
        bool cabview = !c.cabview;
        TrainInputControl* control = s.v->getCameraCab(1, &cabview);
        EXPECT_EQ(cabview, c.cabview != 0);
        EXPECT_EQ(control, c.found ? static_cast<TrainInputControl*>(cab) : nullptr);
    }
    // The braces matter: with round brackets this line would declare a function instead of
    // creating a scene.
    CameraScene s{TrainCameraDef()};
    bool cabview = true;
    EXPECT_EQ(s.v->getCameraCab(0, &cabview), nullptr);  // no camera 0
    EXPECT_FALSE(cabview);
    EXPECT_EQ(s.v->getCameraView(8), nullptr);
    // The view is the definition's own record and not a copy, so the pointers are equal.
    EXPECT_EQ(s.v->getCameraView(1), &s.v->definition->cameras[0]);
    // Slots no camera element named are no cameras: no pose, no cab, no view.
    for (int n = 2; n <= 7; n++) {
        Vector3D position;
        float angles[3];
        EXPECT_EQ(s.v->getCameraView(n), nullptr) << n;
        EXPECT_FALSE(s.v->getCameraPose(n, &position, angles)) << n;
    }
}

TEST(VehicleServices, PantographSettersAndBrokenPantographs) {
    TrainScene s;
    Train* v = s.vehicle();
    FakePantograph a, b;
    v->pantographs = {&a, &b};
    // The number 255 addresses both pantographs, whereas 1 below reaches only the second. The
    // arguments after the raise flag set broken and damaged.
    v->setPantographs(255, false, 1, 0);
    EXPECT_EQ(a.raised + b.raised, 0);
    EXPECT_EQ(a.broken + b.broken, 2);
    a.locked = b.locked = 1;
    EXPECT_FALSE(v->hasBrokenPantograph());  // broken but locked
    v->setPantographs(1, true, 0, 1);
    EXPECT_EQ(a.raised, 0);
    EXPECT_EQ(b.raised, 1);
    EXPECT_EQ(b.broken, 0);
    EXPECT_EQ(b.damaged, 1);
    a.locked = 0;
    // The qualified name reaches the member declared in TrainPantograph itself, whatever the fake
    // keeps as raised. Only a is still broken by now, because the second call reset b.
    a.TrainPantograph::raised = 1;
    b.TrainPantograph::raised = 1;
    b.locked = 0;
    EXPECT_TRUE(v->hasBrokenPantograph());
    v->lowerBrokenPantographs();
    EXPECT_EQ(a.TrainPantograph::raised, 0);
    EXPECT_EQ(b.TrainPantograph::raised, 1);  // not broken
    // The scene outlives a and b, which are local objects, so the vehicle must let go of them
    // before they are destroyed.
    v->pantographs.clear();
}

// Side 254 means the left list and 253 the right one; 0 and 255 move neither door. Asking to open
// and asking to unlock are separate: the first case opens without unlocking, the third only
// unlocks.
TEST(VehicleServices, DoorsByListSide) {
    struct Case {
        uint8_t side;
        bool open, unlock;
        int leftOpened, leftUnlocked, rightOpened;
    } cases[] = {{254, true, false, 1, 0, 0}, {253, true, true, 0, 0, 1}, {254, false, true, 0, 1, 0},
                 {0, true, true, 0, 0, 0}, {255, true, true, 0, 0, 0}};
    for (const Case& c : cases) {
        TrainScene s;
        Train* v = s.vehicle();
        FakeDoor left, right;
        v->leftDoors.push_back(&left);
        v->rightDoors.push_back(&right);
        v->setDoors(c.side, c.open, c.unlock);
        EXPECT_EQ(left.opened, c.leftOpened) << int(c.side);
        EXPECT_EQ(left.unlocked, c.leftUnlocked) << int(c.side);
        EXPECT_EQ(right.opened, c.rightOpened) << int(c.side);
        v->leftDoors.clear();
        v->rightDoors.clear();
    }
}

// Both ways switch the cab on and pass their last argument to atp.enabled. A later call with false
// leaves the cab on but still passes that argument, so the value goes from 0 to 1.
TEST(VehicleServices, CabSwitchOnThroughTheControlOrDirectly) {
    for (bool direct : {false, true}) {
        CabScene s;
        Train* v = s.vehicle();
        TrainCab* cab = s.cab(v);
        if (direct) v->setCabSwitchedOn(0, true, 0);
        else v->setCabEnabled(0, true, 0);
        EXPECT_TRUE(cab->isSwitchedOn());
        EXPECT_EQ(cab->atp.enabled, 0);
        // Only the control registers the cab with its group.
        EXPECT_EQ(v->getConsist()->countActiveCabs(), direct ? 0 : 1);
        if (direct) v->setCabSwitchedOn(0, false, 1);
        else v->setCabEnabled(0, false, 1);
        EXPECT_TRUE(cab->isSwitchedOn());  // "off" does not switch off
        EXPECT_EQ(cab->atp.enabled, 1);
        v->setCabEnabled(5, true, 1);  // no such cab
    }
}

TEST(VehicleServices, ScrollSignsShoesAndLights) {
    TrainScene s;
    auto d = vehicleDefinition();
    // Without bogies the loop over their shoes would run zero times and pass without checking a
    // thing.
    d->bogies.resize(2);
    Train* v = s.vehicle(s.define(std::move(d)));
    Vector3D values(1.0f, 2.0f, 3.0f);
    v->setScrollSigns(0, &values);
    EXPECT_EQ(v->cars[0]->scrollSigns[2], 3.0f);
    v->setScrollSigns(4, &values);  // no such car body
    v->setShoes(0, 0, 1);
    for (TrainBogie* b : v->bogies) EXPECT_EQ(b->shoesRaised, 0);
    v->setLightMode(2);
    EXPECT_EQ(v->lightMode, 2);
}

#include "train/VehicleViews.h"

// The views are reached through a function pointer, which has to be set before it can be called.
// The camera's X limits arrive as pitch and its Y limits as heading. A null vehicle is refused
// with false.
TEST(VehicleServices, GameShellViewsReachTheVehicle) {
    TrainCameraDef camera;
    camera.type = TRAINCAMERA_ZOOM;
    camera.lookMinX = -0.1f;
    camera.lookMaxX = 0.2f;
    camera.lookMinY = -0.3f;
    camera.lookMaxY = 0.4f;
    camera.cab = 0;
    CameraScene s(camera);
    TrainCab* cab = s.cab(s.v);
    ASSERT_NE(VehicleViews::cameraPose, nullptr);
    Vector3D position, angles;
    VehicleCameraView view;
    ASSERT_TRUE(VehicleViews::cameraPose(s.v, 1, &position, &angles, &view));
    EXPECT_EQ(view.type, 1);
    EXPECT_EQ(view.minPitch, -0.1f);
    EXPECT_EQ(view.maxPitch, 0.2f);
    EXPECT_EQ(view.minHeading, -0.3f);
    EXPECT_EQ(view.maxHeading, 0.4f);
    // The body rolls by 0.2, but a zoom camera drops the roll.
    EXPECT_EQ(angles.z, 0.0f);
    EXPECT_FALSE(VehicleViews::cameraPose(nullptr, 1, &position, &angles, &view));
    bool cabView = true;
    EXPECT_EQ(VehicleViews::cameraCab(s.v, 1, &cabView), static_cast<InputControl*>(cab));
    EXPECT_FALSE(cabView);
    EXPECT_EQ(VehicleViews::cabControl(s.v, 0), static_cast<InputControl*>(cab));
    EXPECT_EQ(VehicleViews::cabControl(s.v, 1), nullptr);
}
