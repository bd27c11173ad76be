// A map whose courses of deleted track, kept after its body, are damaged:
// the route editor says so on the message line when it opens the map, and
// Map > Save says that it leaves out what could not be read and where the
// free ends lie at which a lost course may have shown the line cut; the map
// saved then opens without a word.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "RelayEditor.h"
#include "fixtures/TrackHands.h"
#include "track/LineCuts.h"

namespace {

class KeptCoursesDamaged : public PristineRelayEditor {};

TEST_F(KeptCoursesDamaged, TheEditorSaysSoAtTheOpenAndTheSave) {
    ASSERT_TRUE(fixtures::deletePiece(*this, pieceBetween(402, 600, 402, 650)));
    save();
    std::string bytes = readFile(mapPath());
    ASSERT_NE(bytes.find("DELC"), std::string::npos);
    // Cut inside the last course.
    std::ofstream(mapPath(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 10);

    const std::string printed = openSampleLine();
    const std::string opened = message();
    EXPECT_NE(opened.find("Map sample::Sample Line.map: the courses of deleted track kept after its body are "
                          "damaged; what was read before the damage is kept."),
              std::string::npos)
        << opened;
    EXPECT_NE(printed.find("the courses of deleted track kept after its body are damaged"), std::string::npos)
        << printed;

    // The cuts at the deleted piece's ends went with its course: the save
    // says where they may lie.
    EXPECT_TRUE(Scene::lineCuts(world()).empty()) << Scene::describeCuts(Scene::lineCuts(world())).c_str();
    editor->message = String();
    save();
    EXPECT_NE(message().find("the courses of deleted track that were damaged when the map was opened are left "
                             "out; those read before the damage are kept. The places where a lost course showed "
                             "the line cut are no longer named; they are among the free ends of track, at no buffer "
                             "stop, that a train reaches at 402.0, 600.0 and at 402.0, 650.0."),
              std::string::npos)
        << message();

    editor->message = String();
    const std::string again = openSampleLine();
    EXPECT_EQ(again.find("damaged"), std::string::npos) << again;
    EXPECT_EQ(message().find("damaged"), std::string::npos) << message();
}

}  // namespace
