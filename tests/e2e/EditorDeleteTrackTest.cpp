// The real program in the editor on the sample map, as a user deletes
// track: Objects > Edit object, a click on the track between the Westgate
// platforms, Delete, Map > Save, Map > Quit. The map is written whole (no
// temporary file left), and opened again it says nothing about missing track.
#include <gtest/gtest.h>

#include <fstream>

#include "EditorSession.h"

namespace {

using namespace program;
using editorsession::near;

class EditorDeleteTrackTest : public editorsession::EditorSession {
protected:
    // Waits until the pixel is no longer the colour it had.
    bool waitForChange(int x, int y, const std::vector<unsigned char>& before) {
        return before.size() == 3 &&
               waitForPixel(x, y, [&](const unsigned char* c) { return !near(c, before[0], before[1], before[2]); });
    }
    // The box of pixels around (x, y), every third one, once the
    // screenshot has it.
    std::vector<unsigned char> box(int x, int y) {
        const Image image = screenshot(window, dir.path() + "/frame.ppm");
        std::vector<unsigned char> pixels;
        if (image.width <= x + 30 || image.height <= y + 15) return pixels;
        for (int v = y - 15; v < y + 15; v += 3)
            for (int u = x - 30; u < x + 30; u += 3) pixels.insert(pixels.end(), image.at(u, v), image.at(u, v) + 3);
        return pixels;
    }
    // Waits until the share of the box's pixels that passes the test is reached.
    template <class Test>
    bool waitForBox(int x, int y, Test test, double share) {
        for (int i = 0; i < 1200 && !ended(pid); i++) {
            const std::vector<unsigned char> pixels = box(x, y);
            int passing = 0;
            for (size_t k = 0; k + 2 < pixels.size(); k += 3) passing += test(&pixels[k], k);
            if (!pixels.empty() && passing >= share * double(pixels.size() / 3)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    static bool dark(const unsigned char* c, size_t) { return c[0] + c[1] + c[2] < 240; }
    // The track's dark ballast; the ground where it was differs from it
    // (green or greyish, lighter or darker as the terrain has it there).
    std::vector<unsigned char> ballast;
    bool ballastShows(int x, int y) {
        if (!waitForBox(x, y, dark, 0.8)) return false;
        ballast = box(x, y);
        return true;
    }
    bool groundShows(int x, int y) {
        return waitForBox(x, y, [&](const unsigned char* c, size_t k) {
            return k + 2 < ballast.size() &&
                   std::abs(c[0] - ballast[k]) + std::abs(c[1] - ballast[k + 1]) + std::abs(c[2] - ballast[k + 2]) > 40;
        }, 0.8);
    }
};

TEST_F(EditorDeleteTrackTest, TrackDeletedAndSavedLoadsWithoutMissingTrack) {
    const std::string original = mapBytes();
    ASSERT_FALSE(original.empty());
    openEditor();
    if (HasFatalFailure()) return;

    // The editor opens on the Westgate platforms looking east; the track
    // between them runs through (1100, 845).
    const int trackX = 1100, trackY = 845;
    ASSERT_TRUE(ballastShows(trackX, trackY)) << readAll(output);
    const std::vector<unsigned char> item = pixel(230, 50), title = pixel(800, 40);
    openMenu(190);  // "Objects"
    ASSERT_TRUE(waitForChange(230, 50, item));
    clickAt(205, 50);  // "Edit object"
    ASSERT_TRUE(waitForChange(800, 40, title)) << "the tool's frame shows";
    clickAt(trackX, trackY);
    // Selected: the frame names the bed of its track ("Ballast") in black.
    ASSERT_TRUE(waitForBox(805, 759, dark, 0.03)) << "the track is selected";
    xdo("key Delete");
    ASSERT_TRUE(groundShows(trackX, trackY)) << "the ground shows where the track was";

    openMapMenu();
    clickAt(20, 70);  // "Save"
    for (int i = 0; i < 1200 && mapBytes() == original && !ended(pid); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string saved = mapBytes();
    ASSERT_NE(saved, original) << readAll(output);
    ASSERT_LT(saved.size(), original.size());
    openMapMenu();
    clickAt(20, 149);  // "Quit": nothing left unsaved, nothing asked
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(output);
    pid = 0;
    std::string printed = readAll(output);
    EXPECT_EQ(printed.find("Cannot find"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Sanitizer"), std::string::npos) << printed;
    EXPECT_FALSE(std::ifstream(sample + "/Data/Sample/Maps/Sample Line.map.tmp").good());

    // Opened again: the line loads without a word about track or joints.
    openEditor();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(groundShows(trackX, trackY)) << readAll(output);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(output);
    pid = 0;
    printed = readAll(output);
    EXPECT_EQ(printed.find("Cannot find"), std::string::npos) << printed;
    EXPECT_EQ(mapBytes(), saved);
}

}  // namespace
