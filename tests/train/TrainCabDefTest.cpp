// Cab definitions: the cab element, cab files, levers, throttle, scroll signs
// and the train-protection systems.
#include <gtest/gtest.h>

#include "DefinitionText.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"

namespace {

// Wraps the text in a car and returns a copy of its first cab, so the result outlives the car. If
// no cab was read, it returns a default one. Messages go to `printed` when it is given.
TrainCabDef cabFrom(const std::string& cab, std::string* printed = nullptr) {
    TrainCarDef car = carFrom(cab, printed);
    return car.cabs.empty() ? TrainCabDef() : car.cabs[0];
}

}  // namespace

// One text exercises nearly every element of a cab and repeats some on purpose. For a repeated
// dir, throttle value, sound or sign text the later one wins. Nesting is treated differently by
// element: an option inside a group is ignored, while an index inside a list is still found.
TEST(TrainCabDef, InlineCab) {
    std::string printed;
    TrainCabDef cab = cabFrom(R"(<cab dir="-1" autocoupler="0" headlight="4" taillight="5">
        <mesh default="P/cab.msh" cabview="P/view.msh"/>
        <controls>
          <lever id="1" name="direction" default="1">
            <option name="R" aitype="2"><dir>-1</dir><power>0.5</power><maxaccel>0.7</maxaccel><maxspeed>5</maxspeed></option>
            <option name="N"><dir>0</dir><dir>1</dir></option>
            <group><option name="hidden"/></group>
          </lever>
        </controls>
        <doors unlock="combined" open="side" close="both" protect="notraction" speed="1.5" closetime="4"/>
        <pantograph protection="anyraised"/>
        <throttle combined="true" type="2" max="4" min="-7" speed="0.3" delay="0.5" emergency="overhead"
                  emergencybutton="enable" emergencydelay="2">
          <value id="-2" value="-0.5"/><value id="1" value="0.25"/><value id="1" value="0.3"/>
        </throttle>
        <sound id="TRAINSOUND_CAB_EMERGENCY" file="emg.wav"/>
        <sound id="TRAINSOUND_CAB_STATIONARY" file="a.wav"/><sound id="TRAINSOUND_CAB_STATIONARY" file="b.wav"/>
        <sound id="TRAINSOUND_HORN1" file="horn.wav"/>
        <scrollsign id="2" func="destination" grid="4,16" order="x" type="int" size="128,32" coupler="true"
                    pack="Signs" file="dest.dds">
          <index id="3">Central</index><list><index id="5"> Harbour </index></list><index id="7">Central</index>
        </scrollsign>
      </cab>)",
                              &printed);
    EXPECT_EQ(cab.dir, -1);
    EXPECT_EQ(cab.autoCoupler, 0);
    EXPECT_EQ(cab.headLight, 4);
    EXPECT_EQ(cab.tailLight, 5);
    // The pack name ends at the first slash, and the slash stays with the file part.
    EXPECT_EQ(cab.mesh, hashPackFile("P", "/cab.msh"));
    EXPECT_EQ(cab.cabViewMesh, hashPackFile("P", "/view.msh"));
    // This value marks a cab without an atp element; 0 would name the first system.
    EXPECT_EQ(cab.atpDefault, 0xFFFF);
    EXPECT_TRUE(cab.atpSystems.empty());

    ASSERT_EQ(cab.levers.size(), 1u);
    const TrainLeverDef& lever = cab.levers.at(1);
    EXPECT_STREQ(lever.name.c_str(), "direction");
    EXPECT_EQ(lever.defaultPosition, 1u);
    ASSERT_EQ(lever.options.size(), 2u);  // options are direct children only
    EXPECT_STREQ(lever.options[0].name.c_str(), "R");
    EXPECT_EQ(lever.options[0].aitype, 2);
    EXPECT_EQ(lever.options[0].dir, -1);
    EXPECT_EQ(lever.options[0].power, 0.5f);
    EXPECT_EQ(lever.options[0].maxaccel, 0.7f);
    EXPECT_EQ(lever.options[0].maxspeed, 5.0f);
    EXPECT_EQ(lever.options[1].dir, 1);  // the later child wins

    // The words are numbered per attribute: "combined" is 2 and "side" is 1, while "both" is 3 for
    // close but is not accepted for open, where it gives 0.
    EXPECT_EQ(cab.doorUnlock, 2);
    EXPECT_EQ(cab.doorOpen, 1);
    EXPECT_EQ(cab.doorClose, 3);
    EXPECT_EQ(cab.doorProtect, 2);
    EXPECT_EQ(cab.doorSpeed, 1.5f);
    EXPECT_EQ(cab.doorCloseTime, 4.0f);
    EXPECT_EQ(cab.pantographProtection, 2);

    EXPECT_TRUE(cab.throttleCombined);
    EXPECT_EQ(cab.throttleType, 2);
    EXPECT_EQ(cab.throttleMax, 4.0f);
    EXPECT_EQ(cab.throttleMin, -7.0f);
    EXPECT_EQ(cab.throttleSpeed, 0.3f);
    EXPECT_EQ(cab.throttleDelay, 0.5f);
    EXPECT_EQ(cab.throttleEmergency, 2);
    EXPECT_EQ(cab.emergencyButton, 1);
    EXPECT_EQ(cab.throttleEmergencyDelay, 2.0f);
    // Notches may be negative, so the key is signed; notch 1 keeps its second value, 0.3.
    EXPECT_EQ(cab.throttleValues, (std::map<int32_t, float>{{-2, -0.5f}, {1, 0.3f}}));

    EXPECT_STREQ(cab.soundFiles[TRAINSOUND_CAB_EMERGENCY].c_str(), "emg.wav");
    EXPECT_STREQ(cab.soundFiles[TRAINSOUND_CAB_STATIONARY].c_str(), "b.wav");
    // The horn is not a cab sound, so its file must not land in any of the slots before the cab's
    // own.
    for (int slot = 0; slot < TRAINSOUND_CAB_EMERGENCY; ++slot) EXPECT_STREQ(cab.soundFiles[slot].c_str(), "");

    const TrainScrollSignDef& sign = cab.scrollSigns[2];
    EXPECT_EQ(sign.function, TRAINSIGN_DESTINATION);
    EXPECT_EQ(sign.gridX, 4);
    EXPECT_EQ(sign.gridY, 16);
    EXPECT_EQ(sign.order, 0);
    EXPECT_TRUE(sign.integer);
    EXPECT_EQ(sign.sizeX, 128.0f);
    EXPECT_EQ(sign.sizeY, 32.0f);
    EXPECT_TRUE(sign.coupler);
    // Unlike a mesh path, a sign's file is looked up under Textures in the pack named beside it.
    EXPECT_EQ(sign.texture, hashPackFile("Signs", "/Textures/dest.dds"));
    // The map goes from text to index, so "Central", given as 3 and then as 7, keeps 7. Blanks
    // around an inline text are trimmed, which turns " Harbour " into "Harbour".
    EXPECT_EQ(sign.indices, (std::map<String, float>{{"Central", 7.0f}, {"Harbour", 5.0f}}));
    EXPECT_EQ(cab.scrollSigns[0].texture, 0u);
    // A sign the text does not mention has no texture, and its order is 1, the same as for
    // order="y".
    EXPECT_EQ(cab.scrollSigns[0].order, 1);
    // The option's power element also counts as a power supply of the vehicle.
    EXPECT_EQ(printed, "[TrainXML] invalid power type ()\n");
}

// Pins down what a missing attribute means and which number each word gets. The words are
// case-sensitive: "Overhead", "Brake" and "Line" count as unknown and give 0.
TEST(TrainCabDef, DefaultsAndCodeNames) {
    TrainCabDef empty = cabFrom("<cab/>");
    EXPECT_EQ(empty.dir, 0);
    EXPECT_EQ(empty.autoCoupler, -1);
    EXPECT_EQ(empty.mesh, 0u);
    EXPECT_TRUE(empty.levers.empty());
    EXPECT_EQ(empty.throttleEmergency, 0);
    // An empty attribute counts as not set, which is -1; only an explicit "0" gives 0.
    EXPECT_EQ(cabFrom("<cab autocoupler=\"\"/>").autoCoupler, -1);

    // A lever directly under the cab is read as well; the controls element around it is optional.
    // An option without children drives forward with full power and acceleration.
    TrainCabDef option = cabFrom("<cab><lever id=\"0\"><option/></lever></cab>");
    const TrainLeverOptionDef& o = option.levers.at(0).options.at(0);
    EXPECT_EQ(o.dir, 1);
    EXPECT_EQ(o.power, 1.0f);
    EXPECT_EQ(o.maxaccel, 1.0f);
    EXPECT_EQ(o.maxspeed, 0.0f);

    struct Case {
        const char* element;
        // A pointer to member lets one table cover several fields; each row parses a cab holding
        // just that one element.
        uint8_t TrainCabDef::*field;
        uint8_t value;
    } cases[] = {
        {"<throttle emergency=\"true\"/>", &TrainCabDef::throttleEmergency, 1},
        {"<throttle emergency=\"Overhead\"/>", &TrainCabDef::throttleEmergency, 0},
        {"<throttle emergencybutton=\"true\"/>", &TrainCabDef::emergencyButton, 2},
        {"<doors unlock=\"side\"/>", &TrainCabDef::doorUnlock, 1},
        {"<doors open=\"both\"/>", &TrainCabDef::doorOpen, 0},
        {"<doors close=\"combined\"/>", &TrainCabDef::doorClose, 2},
        {"<doors protect=\"autolock\"/>", &TrainCabDef::doorProtect, 1},
        {"<doors protect=\"brake\"/>", &TrainCabDef::doorProtect, 3},
        {"<doors protect=\"Brake\"/>", &TrainCabDef::doorProtect, 0},
        {"<pantograph protection=\"unlocked\"/>", &TrainCabDef::pantographProtection, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(cabFrom(std::string("<cab>") + c.element + "</cab>").*c.field, c.value)
        << c.element;

    // Only order="x" gives 0; "y" and a missing order both give 1.
    struct Sign {
        const char* attributes;
        uint8_t function, order;
    } signs[] = {{"func=\"line\" order=\"y\"", TRAINSIGN_LINE, 1}, {"func=\"trainnumber\"", TRAINSIGN_TRAINNUMBER, 1},
                 {"func=\"Line\" order=\"x\"", TRAINSIGN_NONE, 0}};
    for (const Sign& s : signs) {
        TrainCabDef cab = cabFrom(std::string("<cab><scrollsign id=\"0\" ") + s.attributes + "/></cab>");
        EXPECT_EQ(cab.scrollSigns[0].function, s.function) << s.attributes;
        EXPECT_EQ(cab.scrollSigns[0].order, s.order) << s.attributes;
    }
}

// A cab has room for levers and signs 0 to 2. A second lever with the same id replaces the first,
// and a default outside its options becomes 0. Id 256 would turn into 0 if it were cut to 8 bits,
// so it has to be refused before that, or it would overwrite lever 0.
TEST(TrainCabDef, LeversAndSignsTheCabCannotHoldAreSkipped) {
    std::string printed;
    TrainCabDef cab = cabFrom(R"(<cab>
        <lever id="0" name="first"><option/></lever>
        <lever id="0" name="second" default="5"><option/><option/></lever>
        <lever id="3"><option/></lever>
        <lever id="256"><option/></lever>
        <lever id="2"/>
        <scrollsign id="3" func="line"/>
      </cab>)",
                              &printed);
    ASSERT_EQ(cab.levers.size(), 1u);
    EXPECT_STREQ(cab.levers.at(0).name.c_str(), "second");
    EXPECT_EQ(cab.levers.at(0).defaultPosition, 0u);
    for (const TrainScrollSignDef& sign : cab.scrollSigns) EXPECT_EQ(sign.function, 0);
    // The messages come in the order of the elements in the text, with the levers before the sign.
    // The first lever 0 prints nothing although it is replaced.
    EXPECT_EQ(printed,
              "[TrainXML] lever 0: default 5 is not one of its 2 options, using 0\n"
              "[TrainXML] lever id 3 is not 0, 1 or 2, lever skipped\n"
              "[TrainXML] lever id 256 is not 0, 1 or 2, lever skipped\n"
              "[TrainXML] lever 2 has no options, lever skipped\n"
              "[TrainXML] scroll sign id 3 is not 0, 1 or 2, sign skipped\n");
}

// Signals and their actions are found at any depth shown here: code 2 sits in a group and the
// buzzer in another element. For a repeated code the first element wins, the opposite of levers.
// The four signal elements therefore give three codes: 1, 2 and -3.
TEST(TrainCabDef, TrainProtectionSystems) {
    std::string printed;
    TrainCabDef cab = cabFrom(R"(<cab><atp default="1">
        <system name="LZB" type="tracksignal">
          <signals defaultnull="1" defaultstop="2" defaulterror="3" defaultreverse="9">
            <signal code="1" name="free" speed="2" defaultspeed="22.2" stop="true" usepointdata="true"
                    brakingcurve="3,0.5" onnull="4">
              <autobrake limit="1" target="0.5" throttle="0" braking="0.8" delay="2"/>
              <more><buzzer delay="1" time="5" braking="1.1" repeat="3" cancel="yes"/></more>
            </signal>
            <signal code="1" name="duplicate"/>
            <group><signal code="2"><autostop limit="0.5" throttle="0.1" braking="1.5" delay="1"/>
              <tractionblock limit="30" delay="3"/></signal></group>
            <signal code="-3" brakingcurve="4"/>
          </signals>
        </system>
        <system name="PZB" type="pointsignal"><signals defaultpass="0"/></system>
        <system name="Odd" type="Pointsignal"/>
      </atp></cab>)",
                              &printed);
    EXPECT_EQ(printed, "[TrainXML] invalid atp system type (Pointsignal)\n");
    EXPECT_EQ(cab.atpDefault, 1);
    ASSERT_EQ(cab.atpSystems.size(), 3u);
    const TrainAtpSystemDef& lzb = cab.atpSystems[0];
    EXPECT_STREQ(lzb.name.c_str(), "LZB");
    EXPECT_EQ(lzb.type, TRAINATP_TRACKSIGNAL);
    EXPECT_EQ(lzb.defaultnull, 1);
    EXPECT_EQ(lzb.defaultstop, 2);
    EXPECT_EQ(lzb.defaulterror, 3);
    EXPECT_EQ(lzb.defaultreverse, 9);
    EXPECT_EQ(lzb.hasDefaultreverse, 1);
    EXPECT_EQ(lzb.hasDefaultpass, 0);
    ASSERT_EQ(lzb.codes.size(), 3u);
    const TrainAtpCodeDef& free = lzb.codes.at(1);
    EXPECT_STREQ(free.name.c_str(), "free");  // the first element of a code wins
    // A flag is set for each action element present and for the onnull attribute. stop and
    // usepointdata have fields of their own and add no flag.
    EXPECT_EQ(free.flags, TRAINATP_AUTOBRAKE | TRAINATP_BUZZER | TRAINATP_ONNULL);
    EXPECT_EQ(free.onnull, 4);
    EXPECT_EQ(free.speed, 2.0f);
    EXPECT_EQ(free.defaultspeed, 22.2f);
    EXPECT_EQ(free.stop, 1);
    EXPECT_EQ(free.usepointdata, 1);
    EXPECT_EQ(free.brakingCurveDelay, 3.0f);
    EXPECT_EQ(free.brakingCurveRate, 0.5f);
    EXPECT_EQ(free.autobrake.target, 0.5f);
    EXPECT_EQ(free.autobrake.braking, 0.8f);
    EXPECT_EQ(free.buzzer.time, 5.0f);
    EXPECT_EQ(free.buzzer.repeat, 3.0f);
    EXPECT_EQ(free.buzzer.cancel, 1);
    const TrainAtpCodeDef& two = lzb.codes.at(2);
    EXPECT_EQ(two.flags, TRAINATP_AUTOSTOP | TRAINATP_TRACTIONBLOCK);
    EXPECT_EQ(two.autostop.braking, 1.5f);
    EXPECT_EQ(two.tractionblock.limit, 30.0f);
    EXPECT_EQ(lzb.codes.at(-3).brakingCurveDelay, 4.0f);
    // brakingcurve holds the delay and then the rate; with only "4" given, the rate stays 0.
    EXPECT_EQ(lzb.codes.at(-3).brakingCurveRate, 0.0f);
    EXPECT_EQ(lzb.codes.at(-3).flags, 0);
    EXPECT_EQ(cab.atpSystems[1].type, TRAINATP_POINTSIGNAL);
    // defaultpass is 0 here, which is also a valid code, so a separate field records that it was
    // given.
    EXPECT_EQ(cab.atpSystems[1].hasDefaultpass, 1);
    // An unknown type prints a message but the system stays in the list, so the positions that the
    // atp default refers to do not shift.
    EXPECT_TRUE(cab.atpSystems[2].codes.empty());

    std::string wrongDefault;
    TrainCabDef other = cabFrom("<cab><atp default=\"2\"><system name=\"A\" type=\"tracksignal\"/></atp></cab>",
                                &wrongDefault);
    // The default is an index counted from 0, so with a single system 2 is out of range, as 1
    // would be.
    EXPECT_EQ(other.atpDefault, 0);
    EXPECT_EQ(wrongDefault, "[TrainXML] atp default 2 names no system of the cab, using 0\n");
}

// The pack index is shared by the whole process, so it is reset before each test, to find the
// files just written, and after it, to leave nothing behind for others. `dir` exists before SetUp
// and is destroyed after TearDown, so both resets run while the directory is there.
class CabFiles : public testing::Test {
protected:
    TempDir dir;
    void SetUp() override { resetPackIndex(); }
    void TearDown() override { resetPackIndex(); }
};

// The first cab has a file that can be read: its mesh, levers and scroll signs replace the inline
// ones completely, so inline lever 0 is gone and only lever 2 remains. The facing, the headlight
// and the protection systems stay those of the vehicle's text, and the system "FromFile" is not
// taken over.
TEST_F(CabFiles, CabFileReplacesAllButFacingAndProtection) {
    dir.writeFile("Data/Cabs/cab.xml", R"(<cab dir="1" headlight="9"><mesh default="P/file.msh"/>
        <lever id="2"><option name="file"/></lever>
        <atp default="0"><system name="FromFile" type="tracksignal"/></atp>
        <scrollsign id="0"><index id="1"> Spaced </index></scrollsign></cab>)");
    dir.writeFile("Data/Atp/lzb.xml", R"(<atp><signals defaultnull="6"><signal code="6" defaultspeed="11"/></signals></atp>)");
    TrainXML d = definitionFrom(inVehicle(R"(<car>
        <cab dir="-1" headlight="3"><cabxml pack="Cabs" file="cab.xml"/><mesh default="P/own.msh"/>
          <lever id="0"><option name="own"/></lever>
          <atp default="0"><system name="Own" type="tracksignal"><atpxml pack="Atp" file="lzb.xml"/>
            <signals defaultnull="1"/></system></atp></cab>
        <cab dir="1"><cabxml pack="Cabs" file="missing.xml"/><lever id="1"><option/></lever></cab>
      </car>)"));
    ASSERT_EQ(d.cars.size(), 1u);
    ASSERT_EQ(d.cars[0].cabs.size(), 2u);
    const TrainCabDef& cab = d.cars[0].cabs[0];
    EXPECT_EQ(cab.dir, -1);
    EXPECT_EQ(cab.headLight, 3);
    EXPECT_EQ(cab.mesh, hashPackFile("P", "/file.msh"));
    ASSERT_EQ(cab.levers.size(), 1u);
    EXPECT_STREQ(cab.levers.at(2).options.at(0).name.c_str(), "file");
    ASSERT_EQ(cab.atpSystems.size(), 1u);
    EXPECT_STREQ(cab.atpSystems[0].name.c_str(), "Own");
    // The file sets 6 and the inline signals element sets 1; the file wins.
    EXPECT_EQ(cab.atpSystems[0].defaultnull, 6);  // from the protection file
    EXPECT_EQ(cab.atpSystems[0].codes.at(6).defaultspeed, 11.0f);
    EXPECT_EQ(cab.scrollSigns[0].indices.count(" Spaced "), 1u);  // cab-file texts are kept as written

    // Failing to open a cab file is not an error for the cab: it keeps what its inline elements
    // say.
    const TrainCabDef& own = d.cars[0].cabs[1];  // its cab file cannot be opened
    EXPECT_EQ(own.levers.count(1), 1u);
}

// A cab file that opens but is not well-formed stops the whole definition, unlike one that is
// missing. Car "a", finished before it, is kept; car "b", whose cab asked for the file, is not
// added, and the sound after it is never reached.
TEST_F(CabFiles, BrokenCabFileEndsTheReading) {
    dir.writeFile("Data/Cabs/bad.xml", "<cab><lever></cab>");
    std::string printed;
    TrainXML d = definitionFrom(inVehicle(R"(<car name="a"/><car name="b"><cab><cabxml pack="Cabs" file="bad.xml"/>
        </cab></car><sound id="TRAINSOUND_HORN1"/>)"),
                                &printed);
    // rfind with position 0 checks only that the text starts this way, which leaves the character
    // number and the parser's own wording open.
    EXPECT_EQ(printed.rfind("XML parse error at line 1, character ", 0), 0u) << printed;
    EXPECT_EQ(d.cars.size(), 1u);
    EXPECT_TRUE(d.sounds.empty());
}
