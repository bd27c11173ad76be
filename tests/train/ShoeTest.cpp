/*
 * Checks when a third-rail shoe touches the rail and where it is drawn. ShoeScene gives a bogie
 * one wheel and makes shoes from definitions with fixed values. The contact tests set the track's
 * rail side and the flags, call place() on the bogie and read its thirdRailContact; the pose test
 * calls updatePose on the shoe itself and reads its matrix.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrainScene.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainShoe.h"
#include "train/TrainWheel.h"

namespace {

// One bogie with a bare wheelset and shoes made from records of our own.
struct ShoeScene {
    TrainScene s;
    Train* t;
    TrainBogie* bogie;
    TrainWheel* wheel;
    // Held by pointer, so a definition keeps its address when the vector grows; each shoe is built
    // on that address.
    std::vector<std::unique_ptr<TrainShoeDef>> defs;

    explicit ShoeScene(int wheelDirection = 1) {
        auto d = vehicleDefinition();
        d->bogies.resize(1);
        t = s.vehicle(s.define(std::move(d)));
        bogie = t->bogies[0];
        // With the identity here, a shoe's world matrix equals its pose relative to the bogie.
        bogie->worldMatrix = Matrix4x4::identity();
        wheel = new TrainWheel(s.world.get(), s.track, 0.1f, int8_t(wheelDirection));
        bogie->wheels.push_back(wheel);
    }
    TrainShoe* shoe(int8_t side, uint8_t type = TRAINSHOE_NONE) {
        auto def = std::make_unique<TrainShoeDef>();
        def->side = side;
        def->type = type;
        def->position = Vector3D(0.1f, 0.2f, 0.3f);
        def->upRail = 0.25f;
        def->down = -0.1f;
        defs.push_back(std::move(def));
        auto* shoe = new TrainShoe(s.world.get(), nullptr, bogie, wheel, defs.back().get());
        bogie->shoes.push_back(shoe);
        return shoe;
    }
};

} // namespace

// The product of side and wheel direction picks the rail: -1 matches rail side 1 and +1 matches 2.
// A reversed wheel therefore swaps them, and side -1 with direction -1 meets rail side 2. A shoe
// with side 0 or a track with rail side 0 gives no contact.
TEST(Shoe, ContactDependsOnSideAndDirection) {
    struct Case {
        int wheelDirection;
        int8_t side;
        uint8_t railSide;
        bool contact;
    } cases[] = {
        {1, -1, 1, true},  {1, -1, 2, false}, {-1, -1, 2, true}, {-1, -1, 1, false},
        {1, 1, 2, true},   {1, 0, 1, false},  {1, 0, 2, false},  {1, -1, 0, false},
    };
    for (const Case& k : cases) {
        ShoeScene sc(k.wheelDirection);
        sc.s.track->thirdRailSide = k.railSide;
        sc.shoe(k.side);
        sc.bogie->place(0.0f, 0.0f);
        EXPECT_EQ(sc.bogie->thirdRailContact, k.contact ? 1 : 0)
            << k.wheelDirection << " " << int(k.side) << " " << int(k.railSide);
    }
}

// The rail is on the shoes' side throughout, so each missing contact comes from a flag. In
// setShoeFlags a second value of 0 lowers the shoe, and a third value of 1 breaks it.
TEST(Shoe, LoweredBrokenOrSectionedShoesDoNotTouch) {
    ShoeScene sc;
    sc.s.track->thirdRailSide = 1;
    TrainShoe* first = sc.shoe(-1);
    sc.bogie->setShoeFlags(0, 0, 0);
    sc.bogie->place(0.0f, 0.0f);
    EXPECT_EQ(sc.bogie->thirdRailContact, 0);

    sc.bogie->setShoeFlags(0, 1, 1);
    sc.bogie->place(0.0f, 0.0f);
    EXPECT_EQ(sc.bogie->thirdRailContact, 0);
    // A second intact shoe still makes contact.
    TrainShoe* second = sc.shoe(-1);
    sc.bogie->place(0.0f, 0.0f);
    EXPECT_EQ(sc.bogie->thirdRailContact, 1);
    EXPECT_EQ(first->broken, 1);
    EXPECT_EQ(second->broken, 0);

    second->broken = 1;
    first->broken = 0;
    // The first shoe is up and intact again, so only the wheel's flag can prevent the contact.
    sc.wheel->noShoeContact = 1;
    sc.bogie->place(0.0f, 0.0f);
    EXPECT_EQ(sc.bogie->thirdRailContact, 0);
}

// The type decides how the up value 0.25 is used: as an angle in radians about z for
// TRAINSHOE_NONE, as a shift in y for TRAINSHOE_POSY (0.2 + 0.25 = 0.45) and as a shift in x for
// TRAINSHOE_POSX. The translation sits in row 3 of the matrix.
TEST(Shoe, PoseByType) {
    struct Case {
        uint8_t type;
        float angle;
        Vector3D translation;
    } cases[] = {
        {TRAINSHOE_NONE, 0.25f, {0.1f, 0.2f, 0.3f}},
        {TRAINSHOE_POSY, 0.0f, {0.1f, 0.45f, 0.3f}},
        {TRAINSHOE_POSX, 0.0f, {0.35f, 0.2f, 0.3f}},
    };
    for (const Case& k : cases) {
        ShoeScene sc;
        TrainShoe* shoe = sc.shoe(-1, k.type);
        shoe->updatePose(0.0f, 0.0f);
        const auto& m = shoe->worldMatrix.m;
        float c = std::cos(k.angle), s = std::sin(k.angle);
        EXPECT_NEAR(m[0][0], c, 1e-6f);
        EXPECT_NEAR(m[0][1], s, 1e-6f);
        EXPECT_NEAR(m[1][0], -s, 1e-6f);
        EXPECT_NEAR(m[1][1], c, 1e-6f);
        EXPECT_NEAR(m[2][2], 1.0f, 1e-6f);
        EXPECT_NEAR(m[3][0], k.translation.x, 1e-6f);
        EXPECT_NEAR(m[3][1], k.translation.y, 1e-6f);
        EXPECT_NEAR(m[3][2], k.translation.z, 1e-6f);
    }
    // Lowered, the shoe stands at its down value.
    ShoeScene sc;
    TrainShoe* shoe = sc.shoe(-1, TRAINSHOE_POSY);
    sc.bogie->setShoeFlags(0, 0, 0);
    shoe->updatePose(0.0f, 0.0f);
    // The down value is added to the position in the same way: 0.2 - 0.1 = 0.1.
    EXPECT_NEAR(shoe->worldMatrix.m[3][1], 0.1f, 1e-6f);
}
