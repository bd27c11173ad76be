#include <gtest/gtest.h>

#include "fixtures/TrackNetwork.h"
#include "track/TrackPosition.h"

// Rays against the 2 m strip of a straight piece along +z from the origin.
TEST(TrackPickTest, RaysAgainstTheStrip) {
    struct Case {
        float length;
        float ray[6];
        bool hit;
        float t;
    } cases[] = {
        {20, {0, 10, 7.5f, 0, 9, 7.5f}, true, 0.375f},
        {20, {0.9f, 10, 7.5f, 0.9f, 9, 7.5f}, true, 0.375f},
        {20, {-0.9f, 10, 7.5f, -0.9f, 9, 7.5f}, true, 0.375f},
        {20, {1.1f, 10, 7.5f, 1.1f, 9, 7.5f}, false, 0},
        {20, {0, -10, 7.5f, 0, -11, 7.5f}, false, 0},          // strip behind the origin
        {20, {0, 0.00001f, 0, 0, 0.00001f, 1}, false, 0},      // grazing the plane
        {4, {0.5f, 5, 1, 0.5f, -5, 1}, true, 0.25f},           // one quad for a short piece
        {20, {0, 10, 3, 0, -10, 17}, true, 0.5f},              // slanted, through the middle
    };
    for (const Case& c : cases) {
        TrackNetwork net;
        Scene::Track* piece = net.straight(c.length);
        TrackPosition hit(nullptr, 0.9f, 1.0f, -1);
        ASSERT_EQ(piece->pick(c.ray, &hit), c.hit) << c.ray[0] << " " << c.ray[2];
        if (c.hit) {
            EXPECT_EQ(hit.track, piece);
            EXPECT_NEAR(hit.t, c.t, 1e-5f);
            EXPECT_EQ(hit.direction, 1);
        } else {
            EXPECT_EQ(hit.t, 0.9f);  // untouched
        }
    }
}
