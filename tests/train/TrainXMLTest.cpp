// Vehicle definition: document reading, conventions, body, physics and brakes.
#include <gtest/gtest.h>

#include "DefinitionText.h"

namespace {

// The parser reads the pantograph mask only under the spelling pantograhps, so that name has to
// stay as it is here: pantographs="3" is ignored in the mask test below. Neighbouring numbers of
// one kind differ, such as the volumes 100, 10, 50 and 400, so that a value stored in a
// neighbour's field fails where that field is compared.
const char* const fullVehicle = R"(<?xml version="1.0"?>
<train name="Class 7" icon="c7.dds" stopmarker="S7" iconsize="64,32">
  <vehicle weight="32000" maxload="12000" length="18.5">
    <friction static="0.3" dynamic="0.2" rain="0.15" snow="0.1" sand="0.4"/>
    <resistance roll="0.002" airfront="0.8" airback="0.3" surfacefront="9" surfaceback="8.5"/>
  </vehicle>
  <power type="diesel" voltagemin="0" voltagemax="0" power="100000"/>
  <power type="electric" voltagemin="600" voltagemax="900" power="400000" pantograhps="all" shoes="true"/>
  <engine type="electric" power="500000" timer="2.5" maxaccel="1.1"/>
  <air>
    <brakereservoir volume="100" speed="2"/>
    <brakecylinder volume="10" pressure="3.5"/>
    <brakepipe volume="50" speed="4" pressure="5"/>
    <mainreservoir volume="400" pressuremin="7" pressuremax="9" speed="1"/>
    <compressor speed="0.5"/>
  </air>
  <braking primary="blended" secondary="air" blendspeed="3" blenddecel="1.2">
    <airbrake type="pipe" force="60000" timer="1.5" maxforce="80000" stopforce="20000" stopspeed="0.5"/>
    <dynbrake power="300000" timer="1" maxforce="70000" maxdecel="1.3"/>
    <trackbrake force="40000" timer="0.3"/>
  </braking>
</train>)";

}  // namespace

// The second argument of definitionFrom collects what the reader prints and the third becomes the
// record's key. An empty text therefore shows that no element was reported missing and no type
// name was refused.
TEST(TrainXMLBody, ReadsEveryValueOfACompleteFile) {
    std::string printed;
    TrainXML d = definitionFrom(fullVehicle, &printed, 0x1234);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(d.key, 0x1234u);
    EXPECT_STREQ(d.name.c_str(), "Class 7");
    EXPECT_STREQ(d.icon.c_str(), "c7.dds");
    EXPECT_STREQ(d.stopMarker.c_str(), "S7");
    // The one attribute "64,32" is split at its comma into the two array entries.
    EXPECT_EQ(d.iconSize[0], 64);
    EXPECT_EQ(d.iconSize[1], 32);
    EXPECT_FLOAT_EQ(d.weight, 32000);
    EXPECT_FLOAT_EQ(d.maxLoad, 12000);
    EXPECT_FLOAT_EQ(d.length, 18.5f);
    EXPECT_FLOAT_EQ(d.frictionStatic, 0.3f);
    EXPECT_FLOAT_EQ(d.frictionSand, 0.4f);
    EXPECT_FLOAT_EQ(d.resistanceRoll, 0.002f);
    EXPECT_FLOAT_EQ(d.resistanceSurfaceBack, 8.5f);

    // This must be an ASSERT, because the lines after it index the list and would read past its
    // end if a supply were missing.
    ASSERT_EQ(d.powerSupplies.size(), 2u);
    EXPECT_EQ(d.powerSupplies[0].type, (uint32_t)TRAINPOWER_DIESEL);
    EXPECT_EQ(d.powerSupplies[1].type, (uint32_t)TRAINPOWER_ELECTRIC);
    EXPECT_FLOAT_EQ(d.powerSupplies[1].voltageMin, 600);
    EXPECT_FLOAT_EQ(d.powerSupplies[1].voltageMax, 900);
    EXPECT_FLOAT_EQ(d.powerSupplies[1].power, 400000);
    // The word "all" sets the eight bits of the mask, while a number would be read as hexadecimal
    // digits.
    EXPECT_EQ(d.powerSupplies[1].pantographs, 0xFF);
    EXPECT_EQ(d.powerSupplies[1].shoes, 1);
    // One electric supply is enough: the first one here is diesel and the flag is still set.
    EXPECT_EQ(d.hasElectricPower, 1);

    EXPECT_EQ(d.hasEngine, 1);
    EXPECT_EQ(d.engineType, (uint32_t)TRAINENGINE_ELECTRIC);
    EXPECT_FLOAT_EQ(d.enginePower, 500000);
    EXPECT_FLOAT_EQ(d.engineTimer, 2.5f);
    EXPECT_FLOAT_EQ(d.engineMaxAccel, 1.1f);

    EXPECT_FLOAT_EQ(d.brakeReservoirVolume, 100);
    EXPECT_FLOAT_EQ(d.brakeReservoirSpeed, 2);
    EXPECT_FLOAT_EQ(d.brakeCylinderPressure, 3.5f);
    EXPECT_FLOAT_EQ(d.brakePipeVolume, 50);
    EXPECT_FLOAT_EQ(d.brakePipePressure, 5);
    EXPECT_FLOAT_EQ(d.mainReservoirPressureMin, 7);
    EXPECT_FLOAT_EQ(d.mainReservoirPressureMax, 9);
    EXPECT_FLOAT_EQ(d.mainReservoirSpeed, 1);
    EXPECT_FLOAT_EQ(d.compressorSpeed, 0.5f);

    EXPECT_EQ(d.hasBraking, 1);
    EXPECT_EQ(d.primaryBraking, (uint32_t)TRAINBRAKING_BLENDED);
    EXPECT_EQ(d.secondaryBraking, (uint32_t)TRAINBRAKING_AIR);
    EXPECT_FLOAT_EQ(d.blendSpeed, 3);
    EXPECT_FLOAT_EQ(d.blendDecel, 1.2f);
    EXPECT_EQ(d.airBrakeType, (uint32_t)TRAINAIRBRAKE_PIPE);
    EXPECT_FLOAT_EQ(d.airBrakeForce, 60000);
    EXPECT_FLOAT_EQ(d.airBrakeStopSpeed, 0.5f);
    EXPECT_FLOAT_EQ(d.dynBrakePower, 300000);
    EXPECT_FLOAT_EQ(d.dynBrakeMaxDecel, 1.3f);
    EXPECT_FLOAT_EQ(d.trackBrakeForce, 40000);
    EXPECT_FLOAT_EQ(d.trackBrakeTimer, 0.3f);
}

// A root without children is still a valid document. The missing vehicle is reported once, and
// since friction and resistance belong inside it they bring no messages of their own. The codes,
// numbers and flags checked here stay 0.
TEST(TrainXMLBody, EmptyRootGivesAnEmptyVehicle) {
    std::string printed;
    TrainXML d = definitionFrom("<train/>", &printed);
    EXPECT_EQ(printed, "[TrainXML] missing <vehicle> element!\n");  // not friction or resistance
    EXPECT_TRUE(d.bogies.empty() && d.cars.empty() && d.sounds.empty() && d.powerSupplies.empty());
    EXPECT_EQ(d.engineType, 0u);
    EXPECT_EQ(d.primaryBraking, 0u);
    EXPECT_EQ(d.secondaryBraking, 0u);
    EXPECT_EQ(d.airBrakeType, 0u);
    EXPECT_EQ(d.brakePipePressure, 0.0f);
    // The flags are 0 or 1, so the sum is 0 only when none of them is set.
    EXPECT_EQ(d.hasEngine + d.hasBraking + d.hasDoors + d.hasPantographs + d.hasElectricPower, 0);
    EXPECT_EQ(d.length, 0.0f);
}

// A missing part is reported but does not stop the reading: the length of 3 arrives in each case.
// The texts are compared whole, so the order counts too, with friction reported before resistance.
TEST(TrainXMLBody, MissingPartsOfTheVehicleAreReported) {
    struct Case {
        const char* vehicle;
        const char* printed;
    } cases[] = {
        {"<vehicle length=\"3\"/>", "[TrainXML] missing <friction> element!\n[TrainXML] missing <resistance> element!\n"},
        {"<vehicle length=\"3\"><friction/></vehicle>", "[TrainXML] missing <resistance> element!\n"},
        {"<vehicle length=\"3\"><resistance/></vehicle>", "[TrainXML] missing <friction> element!\n"},
        {"<vehicle length=\"3\"><x><friction/><resistance/></x></vehicle>", ""},  // searched at any depth
    };
    for (const Case& c : cases) {
        std::string printed;
        // The document is put together by hand instead of with inVehicle, because the cases bring
        // their own vehicle element.
        TrainXML d = definitionFrom(std::string("<train>") + c.vehicle + "</train>", &printed);
        EXPECT_EQ(printed, c.printed) << c.vehicle;
        EXPECT_FLOAT_EQ(d.length, 3) << c.vehicle;
    }
}

// Names are matched with their case, so "Electric" and "Air" are refused and leave code 0. An
// absent or empty name is treated differently by element: the engine reports it with empty
// brackets, while braking takes it silently as 0. One refused attribute does not stop the next:
// with primary "Air" the secondary "dynamic" still gives 2.
TEST(TrainXMLBody, CodeNamesAndTheirMessages) {
    struct Case {
        const char* body;
        const char* printed;
        uint32_t engine, primary, secondary, airBrake, power;
    } cases[] = {
        {"<engine type=\"diesel\"/>", "", 2, 0, 0, 0, 99},
        {"<engine type=\"Electric\"/>", "[TrainXML] invalid engine type (Electric)\n", 0, 0, 0, 0, 99},
        {"<engine/>", "[TrainXML] invalid engine type ()\n", 0, 0, 0, 0, 99},
        {"<braking primary=\"Air\" secondary=\"dynamic\"/>", "[TrainXML] invalid primary braking type (Air)\n", 0, 0, 2,
         0, 99},
        {"<braking primary=\"\" secondary=\"x\"/>", "[TrainXML] invalid secondary braking type (x)\n", 0, 0, 0, 0, 99},
        {"<braking><airbrake type=\"electric\"/></braking>", "", 0, 0, 0, 1, 99},
        {"<braking><airbrake type=\"disc\"/></braking>", "[TrainXML] invalid air brake type (disc)\n", 0, 0, 0, 0, 99},
        {"<power type=\"dieselelectric\"/>", "", 0, 0, 0, 0, 1},
        {"<power type=\"steam\"/>", "[TrainXML] invalid power type (steam)\n", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string printed;
        TrainXML d = definitionFrom(inVehicle(c.body), &printed);
        EXPECT_EQ(printed, c.printed) << c.body;
        EXPECT_EQ(d.engineType, c.engine) << c.body;
        EXPECT_EQ(d.primaryBraking, c.primary) << c.body;
        EXPECT_EQ(d.secondaryBraking, c.secondary) << c.body;
        EXPECT_EQ(d.airBrakeType, c.airBrake) << c.body;
        // The value 99 marks the cases without a power element, where there is no record to look
        // at. An unknown name such as "steam" still adds a record, with type 0.
        if (c.power != 99) {
            ASSERT_EQ(d.powerSupplies.size(), 1u) << c.body;
            EXPECT_EQ(d.powerSupplies[0].type, c.power) << c.body;
        }
    }
    // An unrecognised engine still counts as an engine; braking without airbrake has none.
    EXPECT_EQ(definitionFrom(inVehicle("<engine type=\"x\"/>")).hasEngine, 1);
    // The braking element sets hasBraking by itself. Type and force of the air brake come from its
    // airbrake child and keep 0 without one.
    TrainXML braking = definitionFrom(inVehicle("<braking primary=\"air\"/>"));
    EXPECT_EQ(braking.hasBraking, 1);
    EXPECT_EQ(braking.airBrakeType, 0u);
    EXPECT_EQ(braking.airBrakeForce, 0.0f);
}

// The flag hasElectricPower describes the whole list, whereas the mask belongs to a single supply.
TEST(TrainXMLBody, PowerSuppliesAndTheirPantographMask) {
    TrainXML diesel = definitionFrom(inVehicle("<power type=\"diesel\"/>"));
    EXPECT_EQ(diesel.hasElectricPower, 0);
    EXPECT_EQ(definitionFrom(inVehicle("<power type=\"diesel\"/><power type=\"electric\"/>")).hasElectricPower, 1);

    // The digits are hexadecimal without a prefix: "1f" gives 0x1F, which is 31. "1ff" is 0x1FF
    // and needs nine bits; the byte ends as 0xFF, equal to its low eight bits. A missing attribute
    // gives 0, and so does the spelling pantographs.
    struct Case {
        const char* attribute;
        uint8_t mask;
    } cases[] = {{"pantograhps=\"all\"", 0xFF}, {"pantograhps=\"5\"", 0x05}, {"pantograhps=\"1f\"", 0x1F},
                 {"pantograhps=\"1ff\"", 0xFF}, {"pantographs=\"3\"", 0}, {"", 0}};
    for (const Case& c : cases) {
        TrainXML d = definitionFrom(inVehicle(std::string("<power type=\"electric\" ") + c.attribute + "/>"));
        ASSERT_EQ(d.powerSupplies.size(), 1u);
        EXPECT_EQ(d.powerSupplies[0].pantographs, c.mask) << c.attribute;
    }
}

// The size is read from the root element, and a root named t serves as well as train. With a
// single number the second entry stays 0.
TEST(TrainXMLBody, IconSize) {
    EXPECT_EQ(definitionFrom("<t iconsize=\"64\"/>").iconSize[0], 64);
    EXPECT_EQ(definitionFrom("<t iconsize=\"64\"/>").iconSize[1], 0);
    EXPECT_EQ(definitionFrom("<t iconsize=\"-3,70000\"/>").iconSize[0], -3);
    // The entries are 16 bits wide, so a larger number keeps its low 16 bits: 70000 - 65536 =
    // 4464.
    EXPECT_EQ(definitionFrom("<t iconsize=\"-3,70000\"/>").iconSize[1], (int16_t)(70000 & 0xFFFF));
}

// Searched elements count wherever they stand (any prefix); direct children
// only under their exact written name.
TEST(TrainXMLDocument, SearchedAndDirectElements) {
    std::string printed;
    TrainXML d = definitionFrom(inVehicle(R"(
        <car name="a"/>
        <group><car name="b"><cab><pantograph protection="unlocked"/>
          <lever id="0"><option name="n"><power>2</power></option></lever></cab></car></group>
        <car name="c"/>
        <x:bogie name="p"><x:position x="5"/><position y="2"/></x:bogie>
        <?door a?>)"),
                                 &printed);
    // The cars are listed in document order, not by depth: b stands inside a group and still takes
    // index 1, between a and c.
    ASSERT_EQ(d.cars.size(), 3u);
    EXPECT_STREQ(d.cars[1].name.c_str(), "b");
    EXPECT_STREQ(d.cars[2].name.c_str(), "c");
    ASSERT_EQ(d.bogies.size(), 1u);
    EXPECT_EQ(d.bogies[0].position.x, 0.0f);  // a prefixed position is not a direct child
    EXPECT_EQ(d.bogies[0].position.y, 2.0f);
    EXPECT_EQ(d.hasPantographs, 1);  // the cab's pantograph element counts
    EXPECT_EQ(d.hasDoors, 0);        // a processing instruction is no element
    // The lever option's power element is a power supply without a type.
    ASSERT_EQ(d.powerSupplies.size(), 1u);
    EXPECT_EQ(d.powerSupplies[0].type, (uint32_t)TRAINPOWER_ELECTRIC);
    // The missing type falls back to the electric code, so this one lever option is enough to set
    // the flag for the vehicle.
    EXPECT_EQ(d.hasElectricPower, 1);
    EXPECT_EQ(printed, "[TrainXML] invalid power type ()\n");
}

// A document that fails to parse must leave nothing half read: name and length are present in both
// texts, yet the record keeps its initial values. Only the key is filled in, since it comes from
// the caller. It also appears in the message as two groups of eight hexadecimal digits, 77 being
// 0x4d.
TEST(TrainXMLDocument, XMLErrorsKeepTheInitialRecord) {
    struct Case {
        const char* xml;
        const char* printedStart;
    } cases[] = {
        {"<train name=\"x\">\n<vehicle length=\"4\"/>\n > </train>", "XML parse error at line 3, character 1! (00000000 0000004d)\n"},
        {"<train name=\"x\"><xi:include href=\"gone://x.xml\"/><vehicle length=\"4\"/></train>",
         "XMLERROR_DOCUMENTNOTFOUND! (00000000 0000004d)\n"},
    };
    for (const Case& c : cases) {
        std::string printed;
        TrainXML d = definitionFrom(c.xml, &printed, 77);
        EXPECT_EQ(printed, c.printedStart);
        EXPECT_EQ(d.key, 77u);
        EXPECT_STREQ(d.name.c_str(), "");
        EXPECT_EQ(d.length, 0.0f);
        // 255 is the bogie number a camera slot starts with, so a slot that was filled or merely
        // zeroed would fail here.
        EXPECT_EQ(d.cameras[0].bogie, 255);
    }
}

// The text is cut at its first slash. The part before it names the pack and the rest, slash
// included, names the file: "Pack/Meshes/a.msh" becomes "Pack" and "/Meshes/a.msh". Without a
// slash the key is 0, but a leading slash only means an empty pack name and is still hashed.
TEST(TrainXMLValues, PackFileReferences) {
    struct Case {
        const char* text;
        FileKey key;
    } cases[] = {
        {"", 0},
        {"NoSlash.msh", 0},
        {"/file.msh", hashPackFile("", "/file.msh")},
        {"Pack/Meshes/a.msh", hashPackFile("Pack", "/Meshes/a.msh")},
    };
    for (const Case& c : cases) EXPECT_EQ(parsePackFileText(c.text), c.key) << c.text;
    // Texts of the main file are trimmed.
    TrainXML d = definitionFrom(inVehicle("<bogie><mesh>\n   Pack/Meshes/a.msh \n</mesh></bogie>"));
    // The list must hold the bogie before its first entry is read in the next line.
    ASSERT_EQ(d.bogies.size(), 1u);
    EXPECT_EQ(d.bogies[0].mesh, hashPackFile("Pack", "/Meshes/a.msh"));
}

// Only the exact text "true" sets a flag. Attribute values are not trimmed as element texts are,
// so " true" counts as false.
TEST(TrainXMLValues, FlagsAnglesAndTypeHashes) {
    struct Case {
        const char* text;
        uint8_t flag;
    } flags[] = {{"true", 1}, {"True", 0}, {"1", 0}, {" true", 0}, {"", 0}};
    for (const Case& c : flags) {
        TrainXML d = definitionFrom(inVehicle(std::string("<bogie reversed=\"") + c.text + "\"/>"));
        EXPECT_EQ(d.bogies[0].reversed, c.flag) << c.text;
    }
    // Angles are written in degrees and stored in radians: 90 becomes 1.5707964 and -180 becomes
    // -3.1415927. Text that is not a number gives 0 and leaves the other axes alone.
    TrainXML d = definitionFrom(
        inVehicle("<bogie><wheel><rotation x=\"90\" y=\"abc\" z=\"-180\"/></wheel></bogie>"));
    EXPECT_EQ(d.bogies[0].wheels[0].rotation.x, 1.5707964f);
    EXPECT_EQ(d.bogies[0].wheels[0].rotation.y, 0.0f);
    EXPECT_EQ(d.bogies[0].wheels[0].rotation.z, -3.1415927f);

    // The values are those of 32-bit FNV-1a, so the empty name returns the start value itself. For
    // other names each byte is combined by exclusive or, then multiplied by 0x01000193. Sign
    // extension changes the result for bytes from 0x80 on: 0xC9 enters as 0xFFFFFFC9, which turns
    // 0x811C9DC5 into 0x7EE3620C, and the product's low 32 bits are 0xCBF358E4.
    EXPECT_EQ(hashTypeName(""), 0x811C9DC5u);
    EXPECT_EQ(hashTypeName("a"), 0xE40C292Cu);
    EXPECT_EQ(hashTypeName("A"), 0xC40BF6CCu);       // case kept
    EXPECT_EQ(hashTypeName("\xC9"), 0xCBF358E4u);    // bytes sign-extended
}
