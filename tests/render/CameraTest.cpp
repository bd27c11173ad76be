// The camera: move and turn formulas, the pitch clamp, the view matrix and
// the picking ray.
#include <gtest/gtest.h>

#include <cmath>

#include "render/RenderEngine.h"

namespace {

const float PI = 3.14159265f;

class CameraEngine : public Render::RenderEngine {
public:
    explicit CameraEngine(const RenderSettings* s) : RenderEngine(NoWindow{}, s) {}
};

struct CameraTest : ::testing::Test {
    RenderSettings settings;
    std::unique_ptr<CameraEngine> engine;

    void SetUp() override {
        settings.width = 800;
        settings.height = 600;
        engine.reset(new CameraEngine(&settings));
        engine->settings.width = 800;
        engine->settings.height = 600;
        // The device's projection: 55 degrees vertically, aspect of the client area.
        Matrix4x4 p;
        for (auto& row : p.m)
            for (float& v : row) v = 0.0f;
        p.m[1][1] = 1.9209821f;
        p.m[0][0] = 1.9209821f / (800.0f / 600.0f);
        p.m[2][2] = 1.0004169f;
        p.m[2][3] = 1.0f;
        p.m[3][2] = -0.50020844f;
        engine->projection = p;
    }
};

void expectNear(const Vector3D& a, const Vector3D& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST_F(CameraTest, StartsAtTwoMetresLookingAlongZ) {
    EXPECT_EQ(engine->cameraPosition, Vector3D(0, 2, 0));
    EXPECT_EQ(engine->pitch, 0.0f);
    EXPECT_EQ(engine->yaw, 0.0f);
    EXPECT_EQ(engine->roll, 0.0f);
}

TEST_F(CameraTest, MovesInItsHorizontalFrame) {
    const struct {
        float yaw;
        Vector3D d, expected;
    } cases[] = {
        {0.0f, {0, 0, 1}, {0, 2, 1}},
        {PI / 2, {0, 0, 1}, {1, 2, 0}},   // forward at a quarter turn is +x
        {PI / 2, {1, 0, 0}, {0, 2, -1}},  // right at a quarter turn is -z
        {PI, {2, 3, 0}, {-2, 5, 0}},      // up is unaffected by the heading
    };
    for (const auto& c : cases) {
        engine->cameraPosition = Vector3D(0, 2, 0);
        engine->yaw = c.yaw;
        engine->pitch = 1.0f;  // pitch does not tilt the movement
        engine->moveCamera(c.d);
        expectNear(engine->cameraPosition, c.expected);
    }
}

TEST_F(CameraTest, PitchIsClampedShortOfVerticalAndOtherAnglesAreNotWrapped) {
    const struct {
        float start, delta, expected;
    } cases[] = {
        {0.0f, 1.0f, 1.0f},
        {1.5f, 0.5f, 1.5607964f},
        {0.0f, 1.5707964f, 1.5607964f},
        {0.0f, -1.5707964f, -1.5607964f},
        {-1.0f, -5.0f, -1.5607964f},
        {0.0f, 1.5607964f, 1.5607964f},
    };
    for (const auto& c : cases) {
        engine->pitch = c.start;
        engine->rotateCamera(Vector3D(c.delta, 0, 0));
        EXPECT_FLOAT_EQ(engine->pitch, c.expected) << c.start << " + " << c.delta;
    }
    engine->yaw = 0.0f;
    engine->roll = 0.0f;
    engine->rotateCamera(Vector3D(0, 10.0f, -20.0f));
    engine->rotateCamera(Vector3D(0, 10.0f, -20.0f));
    EXPECT_FLOAT_EQ(engine->yaw, 20.0f);
    EXPECT_FLOAT_EQ(engine->roll, -40.0f);
}

TEST_F(CameraTest, ViewPutsTheEyeAtTheOriginLookingAlongZ) {
    engine->cameraPosition = Vector3D(3, 2, -1);
    engine->yaw = PI / 2;  // looking along +x
    engine->updateView();
    expectNear(Vector3D(3, 2, -1) * engine->view, Vector3D(0, 0, 0));
    expectNear(Vector3D(8, 2, -1) * engine->view, Vector3D(0, 0, 5));   // ahead
    expectNear(Vector3D(3, 2, -2) * engine->view, Vector3D(1, 0, 0));   // to the right
    expectNear(Vector3D(3, 3, -1) * engine->view, Vector3D(0, 1, 0));   // above

    engine->cameraPosition = Vector3D(0, 0, 0);
    engine->yaw = 0.0f;
    engine->pitch = 0.3f;
    engine->updateView();
    Vector3D ahead(0, std::sin(0.3f), std::cos(0.3f));
    expectNear(ahead * engine->view, Vector3D(0, 0, 1));

    // Roll turns the picture about the viewing direction.
    engine->pitch = 0.0f;
    engine->roll = PI / 2;
    engine->updateView();
    expectNear(Vector3D(1, 0, 5) * engine->view, Vector3D(0, -1, 5));
}

TEST_F(CameraTest, PickRayThroughCentreAndCorner) {
    engine->cameraPosition = Vector3D(0, 2, 0);
    engine->updateView();
    Vector3D origin, direction;
    engine->pickRay(ScreenPoint(400, 300), Matrix4x4::identity(), &origin, &direction);
    expectNear(origin, Vector3D(0, 2, 0));
    expectNear(direction, Vector3D(0, 0, 1));

    // The top-left corner: the ray's points project to the corner of the view.
    engine->pickRay(ScreenPoint(0, 0), Matrix4x4::identity(), &origin, &direction);
    Vector3D camera = (origin + direction * 10.0f) * engine->view;
    EXPECT_NEAR(camera.x * engine->projection.m[0][0] / camera.z, -1.0f, 1e-5f);
    EXPECT_NEAR(camera.y * engine->projection.m[1][1] / camera.z, 1.0f, 1e-5f);
    expectNear(direction, Vector3D(-(800.0f / 600.0f) / 1.9209821f, 1.0f / 1.9209821f, 1.0f));

    // In an object's own space: a turned, moved object sees the ray in its coordinates.
    engine->yaw = 0.7f;
    engine->pitch = -0.2f;
    engine->updateView();
    Matrix4x4 world = Matrix4x4::rotationY(0.7f) * Matrix4x4::translation(5, 0, 5);
    engine->pickRay(ScreenPoint(400, 300), world, &origin, &direction);
    Matrix4x4 back;
    ASSERT_TRUE(world.inverse(&back));
    expectNear(origin, Vector3D(0, 2, 0) * back, 1e-4f);
    Vector3D forward(std::sin(0.7f) * std::cos(-0.2f), std::sin(-0.2f), std::cos(0.7f) * std::cos(-0.2f));
    expectNear(direction.normalized(), back.transformNormal(forward).normalized(), 1e-4f);
}
