// Vehicle definition: cameras and sounds.
#include <gtest/gtest.h>

#include "DefinitionText.h"

// Camera ids run from 1 to 7 and id n fills slot n - 1, so id 3 is found in cameras[2].
TEST(TrainXMLCameras, SlotsById) {
    std::string printed;
    TrainXML d = definitionFrom(inVehicle(R"(
      <camera id="1" name="front" car="1" cab="0" bogie="" cabview="true" type="zoom">
        <position px="1" py="2.5" pz="-3" rx="10" ry="180" rz="0"/>
        <look xmin="-90" ymin="-45" xmax="90" ymax="45"/>
      </camera>
      <camera id="3" name="old" type="Zoom" cab=""/>
      <camera id="3" name="new" type="Zoom"/>
      <camera id="0" name="zero"/>
      <camera id="8" name="eight"/>
      <camera name="none"/>)"),
                                &printed);
    const TrainCameraDef& c = d.cameras[0];
    EXPECT_STREQ(c.name.c_str(), "front");
    EXPECT_EQ(c.car, 1);
    EXPECT_EQ(c.cab, 0);
    // An empty attribute counts as not given: bogie="" yields the same 255 as the untouched slot
    // below.
    EXPECT_EQ(c.bogie, 255);
    EXPECT_EQ(c.cabview, 1);
    EXPECT_EQ(c.type, (uint32_t)TRAINCAMERA_ZOOM);
    EXPECT_EQ(c.position.y, 2.5f);
    EXPECT_EQ(c.position.z, -3.0f);
    // Angles are written in degrees and stored in radians: 180 becomes 3.1415927, and -90 becomes
    // -1.5707964.
    EXPECT_EQ(c.rotation.y, 3.1415927f);
    EXPECT_EQ(c.lookMinX, -1.5707964f);
    EXPECT_EQ(c.lookMaxY, 45.0f / 180.0f * 3.1415927f);

    // Id 2 is named by no camera; the later id 3 wins whole.
    EXPECT_STREQ(d.cameras[1].name.c_str(), "");
    EXPECT_EQ(d.cameras[1].defined, 0);
    EXPECT_EQ(d.cameras[0].defined, 1);
    EXPECT_EQ(d.cameras[2].defined, 1);
    for (size_t i = 3; i < d.cameras.size(); i++) EXPECT_EQ(d.cameras[i].defined, 0) << i;
    // The defaults differ: car falls back to 0, while cab and bogie use 255 for none given.
    EXPECT_EQ(d.cameras[1].car, 0);
    EXPECT_EQ(d.cameras[1].cab, 255);
    EXPECT_EQ(d.cameras[1].bogie, 255);
    EXPECT_EQ(d.cameras[1].type, (uint32_t)TRAINCAMERA_FIXED);
    EXPECT_STREQ(d.cameras[2].name.c_str(), "new");
    // The first id 3 asked for another type. Finding the default here shows that the later camera
    // starts afresh and inherits nothing from the earlier one.
    EXPECT_EQ(d.cameras[2].type, (uint32_t)TRAINCAMERA_FIXED);
    EXPECT_EQ(d.cameras[2].cab, 255);
    for (const TrainCameraDef& camera : d.cameras) {
        EXPECT_NE(camera.name, "zero");
        EXPECT_NE(camera.name, "eight");
    }
    // The camera without an id is reported with an empty number, hence the two spaces in the last
    // message.
    EXPECT_EQ(printed,
              "[TrainXML] camera id 0 out of range 1 to 7, camera skipped\n"
              "[TrainXML] camera id 8 out of range 1 to 7, camera skipped\n"
              "[TrainXML] camera id  out of range 1 to 7, camera skipped\n");
}

TEST(TrainXMLSounds, ListedInDocumentOrder) {
    std::string printed;
    TrainXML d = definitionFrom(inVehicle(R"(
      <sound id="TRAINSOUND_HORN1" pack="S" file="Sounds/horn.wav" speed="1" min="2" max="3" range="150"/>
      <car><cab><sound id="TRAINSOUND_CAB_LEVER1" file="lever.wav"/></cab></car>
      <sound id="TRAINSOUND_ENGINE1A" pack="S" file="Sounds/missing.wav"/>
      <sound id="TRAINSOUND_HORN1" pack="S" file="Sounds/horn2.wav"/>
      <sound id="trainsound_horn1" pack="S" file="x.wav"/>
      <sound id="TRAINSOUND_PANTOLOCK"/>)"),
                                &printed);
    // Of six sound elements four are kept. Unlike cameras, a repeated id adds a second entry
    // instead of replacing the first. The test creates none of the named sound files, and the
    // entries are listed all the same.
    ASSERT_EQ(d.sounds.size(), 4u);
    EXPECT_EQ(d.sounds[0].id, TRAINSOUND_HORN1);
    EXPECT_STREQ(d.sounds[0].pack.c_str(), "S");
    EXPECT_STREQ(d.sounds[0].file.c_str(), "Sounds/horn.wav");
    EXPECT_EQ(d.sounds[0].speed, 1.0f);
    EXPECT_EQ(d.sounds[0].min, 2.0f);
    EXPECT_EQ(d.sounds[0].max, 3.0f);
    EXPECT_EQ(d.sounds[0].range, 150.0f);
    EXPECT_EQ(d.sounds[1].id, TRAINSOUND_ENGINE1A);
    EXPECT_EQ(d.sounds[2].id, TRAINSOUND_HORN1);
    EXPECT_STREQ(d.sounds[2].file.c_str(), "Sounds/horn2.wav");
    // An entry with neither pack nor file is still kept, since its id is known.
    EXPECT_EQ(d.sounds[3].id, TRAINSOUND_PANTOLOCK);
    // The cab's own sound is skipped quietly, a misspelt id with a message.
    EXPECT_EQ(printed, "[TrainXML] unknown sound id (trainsound_horn1), sound skipped\n");
}

TEST(TrainXMLSounds, NameTableRoundTrips) {
    // Going from code to name and back also catches two codes that share a name, because one of
    // them would come back as the other.
    for (int code = 0; code < TRAINSOUND_COUNT; ++code) EXPECT_EQ(trainSoundCode(trainSoundName(code)), code);
    EXPECT_STREQ(trainSoundName(TRAINSOUND_JUNCTIONFROG), "TRAINSOUND_JUNCTIONFROG");
    EXPECT_STREQ(trainSoundName(TRAINSOUND_AIRBRAKERELEASE), "TRAINSOUND_AIRBRAKERELEASE");
    EXPECT_EQ(trainSoundCode(""), -1);
}
