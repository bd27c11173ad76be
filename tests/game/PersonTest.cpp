// The person on foot: gravity, jumps, walking speeds, the head bob, the
// mouse look and the player's binding file.
#include <gtest/gtest.h>
#include <cmath>
#include "fixtures/TempDir.h"
#include "game/Player.h"

namespace {

const float Dt = 0.01f;

// Runs the player for seconds in steps of Dt.
void run(Player& player, float seconds) {
    // Rounding to the nearest step count keeps a quotient such as 0.3 / 0.01 from losing a step
    // when float division lands just below 30.
    for (int i = 0, n = int(std::lround(seconds / Dt)); i < n; i++) player.update(Dt);
}

}  // namespace

TEST(Person, JumpRisesAboutOnePointTwoEightMetresAndLandsAfterAboutOneSecond) {
    TempDir dir;
    Player player(7, nullptr);
    player.forwardSpeed = 3.0f;
    player.onControl(PlayerJump, true);
    float peak = 0, landed = -1;
    // Two seconds at most, about twice the expected flight. A jump that does not land leaves
    // landed at -1, and the check on it fails instead of the loop running on.
    for (int i = 1; i <= 200 && landed < 0; i++) {
        player.update(Dt);
        peak = std::max(peak, player.position.y);
        EXPECT_FLOAT_EQ(player.forwardSpeed, 3.0f) << "walking speed changed in the air at step " << i;
        if (!player.airborne) landed = i * Dt;
    }
    // The jump starts at 5 m/s, so the peak is v * v / 2g = 25 / 19.6, about 1.28 m, and the
    // flight lasts 2v / g = 10 / 9.8, about 1.02 s. The tolerances allow for the 0.01 s steps.
    EXPECT_NEAR(peak, 25.0f / (2 * 9.8f), 0.06f);
    EXPECT_NEAR(landed, 10.0f / 9.8f, 0.03f);
    // Exact, not near: landing puts the person on the plane and clears the fall speed, with no
    // small remainder left.
    EXPECT_EQ(player.position.y, 0.0f);
    EXPECT_EQ(player.verticalSpeed, 0.0f);
    EXPECT_NEAR(player.position.z, 3.0f * landed, 0.05f);  // heading 0 walks along +z
}

TEST(Person, JumpInTheAirRestartsTheClimbAndReleasesDoNothing) {
    TempDir dir;
    Player player(1, nullptr);
    player.onControl(PlayerJump, true);
    // After 0.3 s gravity has taken the climb from 5 to about 5 - 9.8 * 0.3 = 2.06 m/s, so a
    // restart is easy to tell.
    run(player, 0.3f);
    EXPECT_LT(player.verticalSpeed, 5.0f);
    player.onControl(PlayerJump, false);
    player.onControl(PlayerProne, true);
    EXPECT_LT(player.verticalSpeed, 5.0f);
    player.onControl(PlayerJump, true);
    EXPECT_EQ(player.verticalSpeed, 5.0f);
    EXPECT_EQ(player.airborne, 1);
}

TEST(Person, FallsToTheGroundPlaneAndWalksAlongItsHeading) {
    TempDir dir;
    Player player(1, nullptr);
    player.position = Vector3D(0, 3, 0);
    player.update(Dt);
    EXPECT_EQ(player.airborne, 1);
    // A fall of 3 m takes about 0.78 s, so one second is enough to land.
    run(player, 1.0f);
    EXPECT_EQ(player.position.y, 0.0f);
    EXPECT_EQ(player.airborne, 0);

    // Heading pi/2 turns forward to +x and right to -z.
    player.angles.y = 1.5707964f;
    player.forwardSpeed = 0;
    player.sidewaysSpeed = 0;
    Person& person = player;
    person.forwardSpeed = 2;
    person.sidewaysSpeed = 1;
    // The qualified call skips the player's own update, which would work the speeds out again from
    // the held controls. Half a second at 2 forward and 1 to the right gives x = 1 and z = -0.5.
    person.Person::update(0.5f);
    EXPECT_NEAR(player.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(player.position.z, -0.5f, 1e-5f);
}

TEST(Person, WalkingSpeedsFollowTheHeldControls) {
    TempDir dir;
    dir.writeFile("Config/Player.control",
                  "<controls><event key=\"57\" name=\"CONTROL_PLAYER_FORWARD\"/>"
                  "<event key=\"53\" name=\"CONTROL_PLAYER_BACKWARD\"/>"
                  "<event key=\"41\" name=\"CONTROL_PLAYER_LEFT\"/>"
                  "<event key=\"44\" name=\"CONTROL_PLAYER_RIGHT\"/>"
                  "<event key=\"5A\" name=\"CONTROL_PLAYER_PRONE\"/>"
                  "<event key=\"20\" name=\"CONTROL_PLAYER_JUMP\"/></controls>");
    // Created after the binding file is written, because no later call in this test asks for it to
    // be read.
    Player player(1, nullptr);
    // The same codes as the hexadecimal key values in the file.
    const uint16_t W = 0x57, S = 0x53, A = 0x41, D = 0x44, Z = 0x5A, Space = 0x20;

    player.keyDown(W);
    run(player, 0.25f);
    // Speed grows by 10 m/s each second, so 0.25 s gives half of the top speed of 5.
    EXPECT_NEAR(player.forwardSpeed, 2.5f, 1e-3f);
    run(player, 0.3f);
    EXPECT_FLOAT_EQ(player.forwardSpeed, 5.0f);  // top speed after 0.5 s
    player.keyDown(S);                            // forward wins over backward
    player.keyDown(Z);                            // the posture keys change nothing
    run(player, 0.1f);
    EXPECT_FLOAT_EQ(player.forwardSpeed, 5.0f);
    EXPECT_EQ(player.posture, 0);
    player.keyUp(W);
    player.keyUp(S);
    // One step more than 0.5 s, so that rounding over many steps cannot leave a trace of speed.
    run(player, 0.51f);
    EXPECT_EQ(player.forwardSpeed, 0.0f);  // stopped within 0.5 s

    player.keyDown(A);
    player.keyDown(D);  // left wins over right
    run(player, 0.5f);
    EXPECT_FLOAT_EQ(player.sidewaysSpeed, -2.0f);
    player.keyUp(A);
    // From -2 to 2 within half a second: the change of direction covers twice the range of a start
    // from rest.
    run(player, 0.5f);
    EXPECT_FLOAT_EQ(player.sidewaysSpeed, 2.0f);

    player.keyDown(Space);
    player.update(Dt);
    EXPECT_EQ(player.airborne, 1);
    // One step of gravity is already taken off: 5 - 0.098 = 4.902.
    EXPECT_GT(player.verticalSpeed, 4.8f);
}

TEST(Person, EyeBobsByAtMostOneCentimetreAtRestAndFiveAtFullSpeed) {
    TempDir dir;
    // The limits fit a hundredth of the speed but no less than 0.01: 0.4 m/s would give 0.004 and
    // stays at 0.01, while 5 m/s gives 0.05.
    struct Case {
        float forward, limit;
    } cases[] = {{0.0f, 0.01f}, {0.4f, 0.01f}, {5.0f, 0.05f}};
    for (const Case& c : cases) {
        Player player(1, nullptr);
        player.position = Vector3D(2, 0, 3);
        player.angles = Vector3D(0.1f, 0.2f, 0.0f);
        player.forwardSpeed = c.forward;
        float most = 0;
        for (int i = 0; i < 400; i++) {
            // The walking time is set by hand over about 5.2 s, so the bob is sampled through its
            // swing without moving the person.
            player.walkTime = i * 0.013f;
            Vector3D eye, angles;
            player.getEyePosition(eye, angles);
            most = std::max(most, std::fabs(eye.y - 1.65f));
            EXPECT_EQ(eye.x, 2.0f);
            EXPECT_EQ(angles.y, 0.2f);
        }
        EXPECT_LE(most, c.limit + 1e-5f) << c.forward;
        // The lower bound shows that the bob really reaches its limit; an eye held still at 1.65 m
        // would pass the upper bound alone.
        EXPECT_GT(most, c.limit * 0.9f) << c.forward;
    }
}

TEST(Person, MouseLookStopsShortOfStraightUpOrDown) {
    TempDir dir;
    // The pitch limit is a quarter turn less 0.01 rad, 1.5607964. So 1.5 + 0.2 = 1.7 is cut back
    // to it, and the last case, landing exactly on it, is kept.
    struct Case {
        float start, delta, pitch;
    } cases[] = {{0.0f, 0.5f, 0.5f}, {1.5f, 0.2f, 1.5607964f}, {-1.5f, -0.2f, -1.5607964f}, {0, 1.5607964f, 1.5607964f}};
    for (const Case& c : cases) {
        Player player(1, nullptr);
        player.angles.x = c.start;
        player.addRotation(Vector3D(c.delta, 7.0f, 1.0f));
        EXPECT_FLOAT_EQ(player.angles.x, c.pitch) << c.start << " + " << c.delta;
        EXPECT_FLOAT_EQ(player.angles.y, 7.0f);  // heading and roll are not limited
        EXPECT_FLOAT_EQ(player.angles.z, 1.0f);
    }
}
