// The real program on a display of its own, in the editor on the sample
// map made by the tool: screenshots, pixels waited for, clicks and keys.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SampleTool.h"
#include "fixtures/PrivateDisplay.h"
#include "fixtures/ProgramRun.h"
#include "fixtures/TempDir.h"

namespace editorsession {

using namespace program;

inline bool near(const unsigned char* c, int r, int g, int b) {
    return std::abs(c[0] - r) <= 4 && std::abs(c[1] - g) <= 4 && std::abs(c[2] - b) <= 4;
}

class EditorSession : public ::testing::Test {
protected:
    TempDir dir;
    PrivateDisplay screen;  // clicks and screenshots meet no other test's windows
    std::string sample, output;
    pid_t pid = 0;
    unsigned long window = 0;

    void SetUp() override {
        if (run("command -v Xvfb").empty()) GTEST_SKIP() << "needs Xvfb";
        ASSERT_TRUE(screen.start()) << "Xvfb did not start";
        setenv("DISPLAY", screen.name.c_str(), 1);
        sample = dir.path() + "/sample";
        std::string printed;
        ASSERT_TRUE(makeSampleWithTool(sample, &printed)) << printed;
        output = dir.path() + "/output.txt";
    }
    void TearDown() override {
        if (pid > 0 && !ended(pid)) waitFor(pid, 0);
    }
    std::string mapBytes() const { return readAll(sample + "/Data/Sample/Maps/Sample Line.map"); }
    // The pixel at (x, y) of the window, once the screenshot shows it.
    std::vector<unsigned char> pixel(int x, int y) {
        const Image image = screenshot(window, dir.path() + "/frame.ppm");
        if (image.width <= x || image.height <= y) return {};
        const unsigned char* c = image.at(x, y);
        return {c[0], c[1], c[2]};
    }
    // Looks until the pixel satisfies the test (at most two minutes).
    template <class Test>
    bool waitForPixel(int x, int y, Test test) {
        for (int i = 0; i < 1200 && !ended(pid); i++) {
            std::vector<unsigned char> c = pixel(x, y);
            if (c.size() == 3 && test(c.data())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void xdo(const std::string& arguments) {
        run("xdotool " + arguments + " 2>/dev/null");
    }
    void clickAt(int x, int y) {
        xdo("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) +
            " click 1");
    }
    // The editor on "Sample Line", as a user opens it from the main menu.
    void openEditor(std::vector<std::string> environment = {}) {
        environment.insert(environment.begin(), {"SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null"});
        pid = start(environment, output, sample);
        window = findWindow(pid);
        ASSERT_NE(window, 0u) << readAll(output);
        // The main menu with its "Editor" button (238, 204, 34) on the first map's row.
        ASSERT_TRUE(waitForPixel(700, 125, [](const unsigned char* c) { return near(c, 238, 204, 34); }))
            << readAll(output);
        clickAt(700, 130);
        ASSERT_TRUE(waitForPixel(700, 125, [](const unsigned char* c) { return !near(c, 238, 204, 34); }))
            << readAll(output);
    }
    // Looks until the menu bar shows (at most two minutes): a hidden bar
    // lets the sky through, so its pixel matches the sky just below it. The
    // bar fades out only once the mouse has left it, which a loaded machine
    // may not have drawn yet when the next menu is opened.
    bool waitForMenuBar() {
        for (int i = 0; i < 1200 && !ended(pid); i++) {
            const Image image = screenshot(window, dir.path() + "/frame.ppm");
            if (image.width > 300 && image.height > 24) {
                const unsigned char* sky = image.at(300, 24);
                if (!near(image.at(300, 8), sky[0], sky[1], sky[2])) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The menu bar shows while the mouse is at the top edge; a click on a
    // title opens its menu ("Map" at x 40, "Objects" at 190).
    void openMenu(int x) {
        xdo("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " 8");
        ASSERT_TRUE(waitForMenuBar()) << readAll(output);
        clickAt(x, 8);
    }
    void openMapMenu() { openMenu(40); }
};

}  // namespace editorsession
