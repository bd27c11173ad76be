// Vehicle definition: bogies, wheelsets, shoes, car bodies and their equipment.
#include <gtest/gtest.h>

#include "DefinitionText.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"

TEST(TrainXMLCars, BogieWheelsAndShoes) {
    TrainXML d = definitionFrom(inVehicle(R"(
      <bogie name="front" reversed="true" powered="true" thirdrailshoe="both">
        <position x="1" y="2" z="3"/>
        <mesh>P/bogie.msh</mesh>
        <wheel name="w0" trackmagnet="-2">
          <position x="0" y="0.5" z="1.2"/><rotation y="90"/><mesh>P/wheel.msh</mesh>
          <shoe side="left" type="posx" down="10" uprail="20" upfree="30">
            <position x="-1"/><rotation z="180"/><mesh>P/shoe.msh</mesh>
          </shoe>
          <shoe side="Right" type="posy"/>
          <shoe side="right"/>
        </wheel>
        <wheel/>
      </bogie>
      <bogie thirdrailshoe="Left"/>)"));
    ASSERT_EQ(d.bogies.size(), 2u);
    const TrainBogieDef& b = d.bogies[0];
    EXPECT_STREQ(b.name.c_str(), "front");
    EXPECT_EQ(b.reversed, 1);
    EXPECT_EQ(b.powered, 1);
    // The value is matched by case: "both" is recognised here, while "Left" on the second bogie
    // ends as none.
    EXPECT_EQ(b.thirdRailShoe, TRAINTHIRDRAIL_BOTH);
    EXPECT_EQ(b.position.z, 3.0f);
    // The path is split at its first slash, and the slash stays with the file part: "P/bogie.msh"
    // gives pack "P" and file "/bogie.msh".
    EXPECT_EQ(b.mesh, hashPackFile("P", "/bogie.msh"));
    // The empty wheel element still makes an entry, so later wheels keep their index.
    ASSERT_EQ(b.wheels.size(), 2u);
    const TrainWheelDef& w = b.wheels[0];
    EXPECT_EQ(w.trackMagnet, -2);
    EXPECT_EQ(w.position.z, 1.2f);
    EXPECT_EQ(w.rotation.y, 1.5707964f);
    EXPECT_EQ(w.mesh, hashPackFile("P", "/wheel.msh"));
    ASSERT_EQ(w.shoes.size(), 3u);
    // A side is stored as a sign: left is -1, right is 1, and a word that is not recognised gives
    // 0.
    EXPECT_EQ(w.shoes[0].side, -1);
    EXPECT_EQ(w.shoes[0].type, TRAINSHOE_POSX);
    // Shoe angles are converted from degrees as well, so 10 is stored as 10 / 180 of pi.
    EXPECT_EQ(w.shoes[0].down, 10.0f / 180.0f * 3.1415927f);
    EXPECT_EQ(w.shoes[0].upFree, 30.0f / 180.0f * 3.1415927f);
    EXPECT_EQ(w.shoes[0].position.x, -1.0f);
    EXPECT_EQ(w.shoes[0].rotation.z, 3.1415927f);
    EXPECT_EQ(w.shoes[1].side, 0);  // names are case-sensitive
    EXPECT_EQ(w.shoes[1].type, TRAINSHOE_POSY);
    EXPECT_EQ(w.shoes[2].side, 1);
    EXPECT_EQ(d.bogies[1].thirdRailShoe, TRAINTHIRDRAIL_NONE);
}

TEST(TrainXMLCars, CarMeshesInOrder) {
    TrainCarDef car = carFrom(R"(<mesh mesh="P/a.msh" type="inside" position="1,2,3"/>
        <mesh position="9,9,9">P/b.msh</mesh>
        <mesh mesh="P/c.msh" rotation="0,90"/>
        <mesh mesh="P/d.msh"/>)");
    ASSERT_EQ(car.meshes.size(), 4u);
    EXPECT_EQ(car.meshes[0].inside, 1);
    // Giving either position or rotation is enough to set the flag; the one left out stays at
    // zero, as the rotation does here.
    EXPECT_EQ(car.meshes[0].hasTransform, 1);
    EXPECT_EQ(car.meshes[0].position.z, 3.0f);
    EXPECT_EQ(car.meshes[0].rotation.y, 0.0f);
    EXPECT_EQ(car.meshes[1].mesh, hashPackFile("P", "/b.msh"));  // the text, never a transform
    EXPECT_EQ(car.meshes[1].hasTransform, 0);
    EXPECT_EQ(car.meshes[1].position.x, 0.0f);
    EXPECT_EQ(car.meshes[2].hasTransform, 1);
    // A list may be shorter than three numbers. "0,90" fills x and y, and the 90 degrees become
    // 1.5707964.
    EXPECT_EQ(car.meshes[2].rotation.y, 1.5707964f);
    EXPECT_EQ(car.meshes[3].hasTransform, 0);

    TrainXML d = definitionFrom(inVehicle(R"(<car mesh="P/out.msh" meshin="P/in.msh" name="A" reversed="true"
        start="1.5" end="16.5"><mesh>P/x.msh</mesh><mesh>P/y.msh</mesh></car>)"));
    const TrainCarDef& c = d.cars[0];
    // The car's own mesh and meshin attributes come first, as outside and inside mesh, followed by
    // the child elements in document order. That makes y.msh number 3.
    ASSERT_EQ(c.meshes.size(), 4u);
    EXPECT_EQ(c.meshes[0].mesh, hashPackFile("P", "/out.msh"));
    EXPECT_EQ(c.meshes[0].inside, 0);
    EXPECT_EQ(c.meshes[1].mesh, hashPackFile("P", "/in.msh"));
    EXPECT_EQ(c.meshes[1].inside, 1);
    EXPECT_EQ(c.meshes[3].mesh, hashPackFile("P", "/y.msh"));
    EXPECT_STREQ(c.name.c_str(), "A");
    EXPECT_EQ(c.reversed, 1);
    EXPECT_EQ(c.start, 1.5f);
    EXPECT_EQ(c.end, 16.5f);
}

TEST(TrainXMLCars, JointsNameExistingBogiesAndEarlierCars) {
    std::string printed;
    TrainXML d = definitionFrom(inVehicle(R"(<bogie/><bogie/>
        <car><joint1 type="bogie" id="1"/><joint2 type="bogie" id="2"/></car>
        <car><joint1 type="carend" id="0"/><joint2 type="carstart" id="1"/></car>
        <car><joint1 type="hinge" id="7"/></car>)"),
                                &printed);
    ASSERT_EQ(d.cars.size(), 3u);
    // Two bogies exist, so ids 0 and 1 are valid. Id 2 loses its joint and prints a message, while
    // joint1 of the same car is kept.
    EXPECT_EQ(d.cars[0].joint1Type, (uint32_t)TRAINJOINT_BOGIE);
    EXPECT_EQ(d.cars[0].joint1Id, 1);
    EXPECT_EQ(d.cars[0].joint2Type, (uint32_t)TRAINJOINT_NONE);  // no third bogie
    // A car may be joined only to one listed before it. Car 1 can therefore name car 0, but not
    // itself.
    EXPECT_EQ(d.cars[1].joint1Type, (uint32_t)TRAINJOINT_CAREND);
    EXPECT_EQ(d.cars[1].joint2Type, (uint32_t)TRAINJOINT_NONE);  // itself, not an earlier car
    EXPECT_EQ(d.cars[2].joint1Type, (uint32_t)TRAINJOINT_NONE);  // unknown type keeps its id
    EXPECT_EQ(d.cars[2].joint1Id, 7);
    // The unknown type "hinge" prints nothing; only joints of a known type with a bad target are
    // reported.
    EXPECT_EQ(printed,
              "[TrainXML] car 0: joint2 names no bogie 2, joint not carried\n"
              "[TrainXML] car 1: joint2 names no earlier car 1, joint not carried\n");
}

TEST(TrainXMLCars, Couplers) {
    std::string printed;
    TrainCarDef car = carFrom(R"(
      <coupler id="1" minforce="100" maxforce="900" distance="0.4">
        <group><position x="0" y="0.8" z="9.1"/><rotation y="180"/></group>
        <meshClosed> P/closed.msh </meshClosed><meshOpen>P/open.msh</meshOpen>
        <mechanic type="Scharf" mode="auto"/>
        <electric type="E1" detecttype="true" mode="semi" compatible="E1,E2,E1,,E3"
                  signals="doors,brakes" atp="all"/>
      </coupler>
      <coupler><mechanic mode="Auto"/></coupler>
      <coupler id="2"/>)",
                              &printed);
    EXPECT_EQ(printed, "[TrainXML] coupler id 2 is not a vehicle end (0 or 1), coupler skipped\n");
    // Id 2 is dropped because a vehicle has only ends 0 and 1. The coupler that gives no id at all
    // is accepted.
    ASSERT_EQ(car.couplers.size(), 2u);
    const TrainCouplerDef& c = car.couplers[0];
    EXPECT_EQ(c.id, 1u);
    EXPECT_EQ(c.position.z, 9.1f);
    EXPECT_EQ(c.rotation.y, 3.1415927f);
    EXPECT_EQ(c.minForce, 100.0f);
    EXPECT_EQ(c.maxForce, 900.0f);
    EXPECT_EQ(c.distance, 0.4f);
    // The spaces around this text are trimmed before the path is split, which does not happen to
    // texts from a coupler sub-file.
    EXPECT_EQ(c.meshClosed, hashPackFile("P", "/closed.msh"));
    EXPECT_EQ(c.meshOpen, hashPackFile("P", "/open.msh"));
    EXPECT_EQ(c.mechanicType, hashTypeName("Scharf"));
    EXPECT_EQ(c.mechanicMode, (uint32_t)TRAINCOUPLER_AUTO);
    EXPECT_EQ(c.electricType, hashTypeName("E1"));
    EXPECT_EQ(c.detectType, 1);
    EXPECT_EQ(c.electricMode, (uint32_t)TRAINCOUPLER_SEMI);
    // Five items give four entries: the repeated E1 collapses in the set, and the gap between the
    // two commas counts as an empty name.
    EXPECT_EQ(c.compatible, (std::set<uint32_t>{hashTypeName("E1"), hashTypeName("E2"), hashTypeName(""),
                                                 hashTypeName("E3")}));
    // The signal words add up as bits: doors is 4 and brakes is 16.
    EXPECT_EQ(c.signals, 20u);
    EXPECT_EQ(c.atp, 0xFFFF);
    // "Auto" with a capital is not recognised and leaves the mechanic on manual. Without an
    // electric element the electric mode is none.
    EXPECT_EQ(car.couplers[1].mechanicMode, (uint32_t)TRAINCOUPLER_MANUAL);
    EXPECT_EQ(car.couplers[1].electricMode, (uint32_t)TRAINCOUPLER_NONE);
    EXPECT_TRUE(car.couplers[1].compatible.empty());

    // Signal words are found anywhere in the text, so "nodoors" still gives the doors bit, 4, and
    // any separator will do. Case matters, so "Doors" gives 0. The atp number is read as
    // hexadecimal: "10" means 0x10, and "1ffff" ends at 0xFFFF.
    struct Case {
        const char* attributes;
        uint32_t signals;
        uint16_t atp;
    } cases[] = {{"signals=\"nodoors\" atp=\"3\"", 4, 0x3},
                 {"signals=\"power;shoes pantographs\" atp=\"10\"", 11, 0x10},
                 {"signals=\"Doors\" atp=\"1ffff\"", 0, 0xFFFF},
                 {"compatible=\"\"", 0, 0}};
    for (const Case& k : cases) {
        TrainCarDef one = carFrom(std::string("<coupler><electric ") + k.attributes + "/></coupler>");
        EXPECT_EQ(one.couplers[0].signals, k.signals) << k.attributes;
        EXPECT_EQ(one.couplers[0].atp, k.atp) << k.attributes;
        // An entirely empty attribute gives an empty set, unlike the gap between commas above,
        // which adds an empty name.
        if (std::string(k.attributes) == "compatible=\"\"") {
            EXPECT_TRUE(one.couplers[0].compatible.empty());
        }
    }
}

TEST(TrainXMLCars, PantographsDoorsAndLights) {
    TrainCarDef car = carFrom(R"(
      <pantograph bogie="1" wheel="2" position="0,3.9,4" rotation="0,0,90" range="0.5,2.3" speed="1.5">
        <meshbottom size="1.2">P/b.msh</meshbottom><meshmiddle size="1.1">P/m.msh</meshmiddle>
        <meshtop size="0.4">P/t.msh</meshtop><meshbroken size="9">P/x.msh</meshbroken>
      </pantograph>
      <pantograph range="2"/>
      <door name="d1" side="left" mesh="P/door.msh" meshin="P/doorin.msh"><rotation y="90"/><position x="1.4"/></door>
      <door side="Left"/>
      <door/>
      <light id="3" tail="1" head="2" braking="1" turnleft="2" turnright="1" alarm="2"/>)");
    ASSERT_EQ(car.pantographs.size(), 2u);
    const TrainPantographDef& p = car.pantographs[0];
    EXPECT_EQ(p.bogie, 1);
    EXPECT_EQ(p.wheel, 2);
    EXPECT_EQ(p.position.y, 3.9f);
    EXPECT_EQ(p.rotation.z, 90.0f);  // radians as written
    EXPECT_EQ(p.range[0], 0.5f);
    EXPECT_EQ(p.range[1], 2.3f);
    EXPECT_EQ(p.speed, 1.5f);
    EXPECT_EQ(p.meshBottom, hashPackFile("P", "/b.msh"));
    EXPECT_EQ(p.meshBroken, hashPackFile("P", "/x.msh"));
    // There are sizes for three meshes only; the 9 written on the broken mesh turns up in none of
    // them.
    EXPECT_EQ(p.bottomSize, 1.2f);
    EXPECT_EQ(p.middleSize, 1.1f);
    EXPECT_EQ(p.topSize, 0.4f);
    EXPECT_EQ(car.pantographs[1].range[0], 2.0f);
    // A range with a single number fills the first value and leaves the second at 0.
    EXPECT_EQ(car.pantographs[1].range[1], 0.0f);

    ASSERT_EQ(car.doors.size(), 3u);
    // Only the exact word "left" puts a door on the left. "Left" and a missing side both count as
    // right.
    EXPECT_EQ(car.doors[0].right, 0);
    EXPECT_EQ(car.doors[0].mesh, hashPackFile("P", "/door.msh"));
    EXPECT_EQ(car.doors[0].meshIn, hashPackFile("P", "/doorin.msh"));
    // Door rotations are converted from degrees, unlike the pantograph's above. The rotation may
    // also stand before the position.
    EXPECT_EQ(car.doors[0].rotation.y, 1.5707964f);
    EXPECT_EQ(car.doors[0].position.x, 1.4f);
    EXPECT_EQ(car.doors[1].right, 1);
    EXPECT_EQ(car.doors[2].right, 1);

    ASSERT_EQ(car.lights.size(), 1u);
    const TrainLightDef& l = car.lights[0];
    EXPECT_EQ(l.id, 3);
    EXPECT_EQ(l.tail, 1);
    EXPECT_EQ(l.head, 2);
    EXPECT_EQ(l.braking, 1);
    EXPECT_EQ(l.turnLeft, 2);
    EXPECT_EQ(l.turnRight, 1);
    EXPECT_EQ(l.alarm, 2);
}

// Coupler sub-files live in a loose pack of the working folder.
class CouplerFile : public testing::Test {
protected:
    TempDir dir;
    // Packs are looked up through an index that outlives a single test, so it is reset on both
    // sides of each one. TearDown runs before gtest destroys the fixture, while the folder still
    // exists.
    void SetUp() override { resetPackIndex(); }
    void TearDown() override { resetPackIndex(); }
};

TEST_F(CouplerFile, SubFileReplacesAllButIdAndPose) {
    dir.writeFile("Data/Cpl/Couplers/std.xml", R"(<couplers><coupler id="0" minforce="5" distance="0.7">
        <position z="99"/><meshClosed>P/sub.msh</meshClosed><meshOpen> P/o.msh</meshOpen>
        <mechanic type="Sub"/></coupler></couplers>)");
    TrainCarDef car = carFrom(R"(
      <coupler id="1" pack="Cpl" file="Couplers/std.xml" minforce="1" maxforce="2">
        <position z="9"/><meshClosed>P/main.msh</meshClosed></coupler>
      <coupler id="0" pack="Cpl" file="Couplers/none.xml" minforce="3"><meshClosed>P/main.msh</meshClosed></coupler>)");
    ASSERT_EQ(car.couplers.size(), 2u);
    const TrainCouplerDef& sub = car.couplers[0];
    // The sub-file says id 0 and z 99, but both are ignored: the end and the pose belong to the
    // vehicle that uses the coupler.
    EXPECT_EQ(sub.id, 1u);
    EXPECT_EQ(sub.position.z, 9.0f);
    EXPECT_EQ(sub.minForce, 5.0f);
    // The values are replaced as a whole, not merged. The main file's maxforce of 2 is lost
    // because the sub-file gives none, leaving 0.
    EXPECT_EQ(sub.maxForce, 0.0f);
    EXPECT_EQ(sub.distance, 0.7f);
    EXPECT_EQ(sub.meshClosed, hashPackFile("P", "/sub.msh"));
    EXPECT_EQ(sub.meshOpen, hashPackFile(" P", "/o.msh"));  // sub-file texts are kept as written
    EXPECT_EQ(sub.mechanicType, hashTypeName("Sub"));
    // none.xml does not exist, so this coupler keeps what the main file says.
    const TrainCouplerDef& kept = car.couplers[1];
    EXPECT_EQ(kept.minForce, 3.0f);
    EXPECT_EQ(kept.meshClosed, hashPackFile("P", "/main.msh"));
}

TEST_F(CouplerFile, BrokenSubFileEndsTheReading) {
    dir.writeFile("Data/Cpl/bad.xml", "<coupler>\n > </coupler>");
    std::string printed;
    TrainXML d = definitionFrom(inVehicle(R"(<car name="first"/>
        <car name="second"><coupler pack="Cpl" file="bad.xml"/></car>
        <camera id="1" name="never"/>)"),
                                &printed);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the character number open.
    EXPECT_EQ(printed.rfind("XML parse error at line 2, character ", 0), 0u) << printed;
    // The first car was complete before the error and stays. The car being read is not stored, and
    // the camera after it is never reached.
    ASSERT_EQ(d.cars.size(), 1u);
    EXPECT_STREQ(d.cars[0].name.c_str(), "first");
    EXPECT_STREQ(d.cameras[0].name.c_str(), "");
}
