// The real program in the editor on the sample map, as a user deletes
// track: Objects > Edit object, a click on the track between the Westgate
// platforms, Delete, "Delete" in the question box that asks first (the
// track carries objects no catalogue offers), Map > Save, Map > Quit. The
// map is written whole (no temporary file left), and opened again it says
// nothing about missing track.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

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
    // The program's question box, a top-level window of its own with the
    // program's title (shown by another process): its first button
    // ("Delete") clicked, once the box is up. False when no box came up.
    bool pressFirstButtonOfTheBox() {
        for (int i = 0; i < 1200 && !ended(pid); i++) {
            // Lines such as '0x600002 "Orvane": ()  926x127+177+299  +177+299'.
            std::istringstream tree(run("xwininfo -root -children 2>/dev/null"));
            std::string line;
            while (std::getline(tree, line)) {
                unsigned long id = 0;
                int w = 0, h = 0, x = 0, y = 0;
                const size_t title = line.find("\"Orvane\":");
                const size_t size = line.find("  ", title == std::string::npos ? 0 : title + 10);
                if (title == std::string::npos || size == std::string::npos ||
                    std::sscanf(line.c_str(), " %lx", &id) != 1 || id == window ||
                    std::sscanf(line.c_str() + size, " %dx%d+%d+%d", &w, &h, &x, &y) != 4 || w < 100 || h < 50)
                    continue;
                // The buttons stand side by side in the middle of the box's
                // foot, the first one ending just left of the middle.
                xdo("mousemove " + std::to_string(x + w / 2 - 25) + " " + std::to_string(y + h - 24) + " click 1");
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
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
    // A run without boxes first answers the display settings, as a user
    // would at the first start, so that the run with boxes opens the menu.
    pid = start({"SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null"}, output, sample);
    ASSERT_NE(findWindow(pid), 0u) << readAll(output);
    kill(pid, SIGTERM);
    ASSERT_EQ(waitFor(pid, 120), 0) << readAll(output);
    // With message boxes: the track carries a platform's stop marker, which
    // no catalogue offers, so the delete asks first.
    openEditor({"ORVANE_NO_MESSAGE_BOX"});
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
    ASSERT_TRUE(pressFirstButtonOfTheBox()) << "the delete asks first: " << readAll(output);
    ASSERT_TRUE(groundShows(trackX, trackY)) << "the ground shows where the track was";

    openMapMenu();
    clickAt(20, 70);  // "Save"
    for (int i = 0; i < 1200 && mapBytes() == original && !ended(pid); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string saved = mapBytes();
    ASSERT_NE(saved, original) << readAll(output);
    // The deleted piece's course is kept after the body: the line ends
    // free where it lay.
    EXPECT_NE(saved.find("DELC"), std::string::npos);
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
