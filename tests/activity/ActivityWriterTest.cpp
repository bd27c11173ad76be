// The activity fixture writer: what it writes reads back as the same activity,
// and its menu layout carries what the mode looks up.
#include <gtest/gtest.h>

#include <memory>

#include "activity/ActivityFile.h"
#include "fixtures/ActivityWriter.h"
#include "foundation/DataStream.h"
#include "foundation/XMLNode.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDMenuBar.h"

// Checks the activity fixtures from both ends: text produced by the writer is loaded through the
// real activity reader and layout loader, and the resulting objects are inspected. This first test
// sends distinct values through the camera, consist, vehicle and control data setters, so a field
// that is lost or swapped shows up as a mismatch. The second looks up the menu's controls by name
// and type.
TEST(ActivityWriter, WritesWhatTheActivityFileReads) {
    ActivityWriter writer("Sample", "Sample Line.map", "Morning run");
    writer.setCamera(64, 5, 10, 0, 1.5f, 0);
    ActivityWriter::Vehicle car{"Sample", "series.xml", 7, true, "<cab id=\"0\" enabled=\"true\" mycontrol=\"x\"/>"};
    writer.addConsist({"S1", 12.5f, {car}});
    writer.addControlData({1, "Sample", "overlay.xml", "<command>P1 VVI</command>"});
    // Kept in a named local because the stream is given a bare pointer to its characters, which
    // must stay valid while the file loads.
    const std::string text = writer.text();

    DataStream stream((uint8_t*)text.data(), (int)text.size(), false);
    ActivityFile file;
    ASSERT_TRUE(file.load(stream));
    EXPECT_STREQ(file.header.name.c_str(), "Morning run");
    EXPECT_EQ(file.header.mapfile, "Sample Line.map");
    // No time was passed to the writer, so this is a default and not a value making the round
    // trip.
    EXPECT_EQ(file.time, "08:00:00");
    EXPECT_TRUE(file.hasCamera);
    // The fifth argument of setCamera comes back as the y angle.
    EXPECT_FLOAT_EQ(file.cameraAngles.y, 1.5f);
    ASSERT_EQ(file.consists.size(), 1u);
    EXPECT_EQ(file.consists[0].start, "S1");
    EXPECT_FLOAT_EQ(file.consists[0].position, 12.5f);
    ASSERT_EQ(file.consists[0].vehicles.size(), 1u);
    const ActivityVehicle& v = file.consists[0].vehicles[0];
    EXPECT_EQ(v.number, 7);
    EXPECT_TRUE(v.reversed);
    ASSERT_EQ(v.states.size(), 1u);
    // The state comes from the raw cab element passed as the vehicle's last value.
    EXPECT_TRUE(v.states[0].isPlayerCab(false));
    ASSERT_EQ(file.controlData.size(), 1u);
    EXPECT_EQ(file.controlData[0].systemNumber, 1);
    EXPECT_TRUE(file.controlData[0].hasOverlay());
    ASSERT_EQ(file.controlData[0].items.size(), 1u);
    EXPECT_EQ(file.controlData[0].items[0].text, "P1 VVI");
}

TEST(ActivityWriter, MenuLayoutHasTheBarAndTheDebugWindow) {
    const std::string layout = ActivityWriter::menuLayout();
    DataStream stream((uint8_t*)layout.data(), (int)layout.size(), false);
    Scene::HUDControl root(nullptr, nullptr);
    Scene::HUDControl* menu = root.loadLayout(stream);
    // Stops here on a failed load, since the lines below dereference menu.
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(dynamic_cast<Scene::HUDMenuBar*>(menu->findByName("menu")), nullptr);
    auto* frame = menu->getControl<Scene::HUDFrame>("tcdbg");
    EXPECT_FALSE(frame->visible);
    // A lookup that throws fails with the name of the list concerned, and the loop goes on to the
    // next one.
    for (const char* name : {"tcdbg_systems", "tcdbg_timetables", "tcdbg_trains", "tcdbg_duties"})
        EXPECT_NO_THROW(menu->getControl<Scene::HUDList>(name)) << name;
}
