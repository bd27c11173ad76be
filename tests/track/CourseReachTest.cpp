// The distance of a point from a course, looking only at the parts of the
// course that can come within reach, is distanceTo's wherever that is
// within reach and beyond reach elsewhere: for courses of every kind, long
// and short, with grades and vertical curves, and a curve so flat that its
// samples wander in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "track/CourseReach.h"
#include "track/Track.h"

namespace {

// The angles are pitch, heading and roll in radians, and a vertical radius of 0 means no vertical
// curve.
struct Course {
    const char* name;
    uint8_t type;
    Vector3D from, fromAngles, to, toAngles;
    float verticalRadius;
};

// The constructor builds the course before the vertical radius is known, so rebuild() must come
// after the radius is set, or stored geometry could still describe the course without it.
std::unique_ptr<Scene::Track> make(const Course& c) {
    TrackFrame a, b;
    a.position = c.from;
    a.angles = c.fromAngles;
    b.position = c.to;
    b.angles = c.toAngles;
    std::unique_ptr<Scene::Track> t(new Scene::Track(nullptr, c.type, &a, &b, 0));
    t->verticalCurveRadius = c.verticalRadius;
    t->rebuild();
    return t;
}

TEST(CourseReach, AnswersAsDistanceToWithinReach) {
    using T = Scene::Track;
    // The ends of the 500 m curve are worked from its circle: turning 1 radian ends 229.8 m to the
    // side and 420.7 m ahead. The last course turns 0.001 radian over 9 km, a radius of about
    // 9,000,000 m, where neighbouring floats are a whole metre apart.
    const Course courses[] = {
        {"a straight of 10 km on a grade", T::Blend, {100, 5, -200}, {0.01f, 0.7f, 0}, {7000, 0, 7000}, {}, 0},
        {"a curve of 500 m radius", T::Curve, {0, 0, 0}, {}, {500 * (1 - std::cos(1.0f)), 0, 500 * std::sin(1.0f)},
         {0, 1.0f, 0}, 0},
        {"a long curve with a vertical curve", T::Curve, {-3000, 10, 400}, {-0.002f, -0.3f, 0},
         {-3000 - 9000 * std::sin(0.3f), 10, 400 + 9000 * std::cos(0.3f)}, {0.004f, -0.3f - 0.4f, 0}, 8000},
        {"an s-bend", T::SBend, {10, 0, 10}, {0, 0.2f, 0}, {60, 0, 400}, {0, 0.2f, 0}, 0},
        {"an automatic straight and arc", T::Auto, {0, 0, 0}, {}, {300, 0, 2000}, {0, 0.5f, 0}, 0},
        {"an automatic arc and s-bend", T::Auto, {0, 0, 0}, {0, 0, 0}, {-40, 2, 120}, {0.01f, 1.2f, 0}, 3000},
        {"a chord rising", T::StraightChord, {5, 1, 5}, {}, {900, 40, -3000}, {}, 0},
        {"no length", T::Blend, {20, 0, 20}, {}, {20, 0, 20}, {}, 0},
        {"a curve too flat for single precision", T::Curve, {1000, 0, 1000}, {0, 0.1f, 0},
         {1000 + 9000 * std::sin(0.1f), 0, 1000 + 9000 * std::cos(0.1f)}, {0, 0.1f + 1e-3f, 0}, 0},
    };
    const float reaches[] = {0.15f, 2.5f};
    // Pairs of offsets straddle each reach: 0.149 and 0.151 about 0.15, 2.4 and 2.6 about 2.5.
    const float offsets[] = {0.0f, 0.05f, 0.12f, 0.149f, 0.151f, 0.4f, 2.4f, 2.6f, 30.0f, 900.0f};
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), sign(-1.0f, 1.0f);
    for (const Course& c : courses) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Scene::Track> course = make(c);
        ASSERT_TRUE(std::isfinite(course->length));
        // With ten offsets, 60 rounds use each one six times per course.
        for (int i = 0; i < 60; ++i) {
            Vector3D on;
            course->getPose(unit(random), &on, nullptr);
            Vector3D way(sign(random), sign(random) * 0.3f, sign(random));
            // The lower bound keeps a direction of almost no length from dividing by zero.
            way = way * (1.0f / std::max(1e-3f, way.length()));
            const Vector3D point = on + way * offsets[size_t(i) % (sizeof offsets / sizeof *offsets)];
            // The offset is only an upper bound, since the random direction may run along the
            // course, so distanceTo decides which side of the reach the point is on.
            const float distance = course->distanceTo(point);
            for (float reach : reaches) {
                const float within = Scene::distanceWithin(*course, point, reach);
                // Beyond reach the exact value is left free; it only has to exceed the reach.
                if (distance <= reach)
                    EXPECT_NEAR(within, distance, 1e-5f) << "at " << point.x << ", " << point.y << ", " << point.z;
                else
                    EXPECT_GT(within, reach) << "at " << point.x << ", " << point.y << ", " << point.z;
            }
        }
    }
}

}  // namespace
