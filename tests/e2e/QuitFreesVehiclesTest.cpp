// Quitting frees what the mode placed: the consists built in the explore
// mode's add-vehicle frame (driven, decoupled or standing) and an activity's
// consists go with the mode, each vehicle once, before the world's track; the
// real program ends with exit code 0 and nothing for LeakSanitizer to report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ExploreSession.h"
#include "SampleTool.h"
#include "fixtures/ActivitySession.h"
#include "game/ConsistListPanel.h"
#include "scene/ObjectHandle.h"
#include "train/Consist.h"
#include "train/TrainCoupler.h"
// Last: Xlib's macros would clash with the game's names.
#include "EditorSession.h"

namespace {

std::vector<Scene::ObjectHandle> handlesOf(const std::vector<Train*>& vehicles) {
    std::vector<Scene::ObjectHandle> handles;
    for (Train* vehicle : vehicles) handles.push_back(vehicle->handle());
    return handles;
}

int alive(const std::vector<Scene::ObjectHandle>& handles) {
    int n = 0;
    for (const Scene::ObjectHandle& h : handles) n += h.isAlive() ? 1 : 0;
    return n;
}

// ----- headless: the explore mode's consists -----

class ExploreQuit : public explore::Session {};

TEST_F(ExploreQuit, PlacedDrivenAndDecoupledConsistsGoWithTheMode) {
    std::vector<Train*> unit = place("WG1", 3);
    std::vector<Train*> standing = place("Y2", 2);
    ASSERT_EQ(unit.size(), 3u);
    ASSERT_EQ(standing.size(), 2u);

    // Driven back towards the depot a little, then braked to a stand.
    TrainCab* cab = takeCab(unit[0], 0);
    ASSERT_NE(cab, nullptr);
    key(explore::SwitchOn);
    key(explore::Pantograph);
    key(explore::Reverse);
    run(3);
    handleTo(cab, 2);
    for (int i = 0; i < 400 && std::fabs(unit[0]->speed) < 1.0f; ++i) step(0.1f);
    ASSERT_GE(std::fabs(unit[0]->speed), 1.0f) << "the unit did not move";
    handleTo(cab, -4);
    for (int i = 0; i < 600 && unit[0]->speed != 0.0f; ++i) step(0.1f);
    ASSERT_EQ(unit[0]->speed, 0.0f);

    // The last car decoupled through the consist list's coupler menu: its
    // consist is replaced by two.
    TrainCoupler* coupling = nullptr;
    for (TrainCoupler* c : unit[2]->couplers)
        if (c && c->coupledVehicle == unit[1]) coupling = c;
    ASSERT_NE(coupling, nullptr);
    mode->consistList->onCouplerMenuItem(coupling, 0);
    run(1);
    EXPECT_NE(unit[2]->getConsist(), unit[0]->getConsist());
    EXPECT_EQ(Consist::all().size(), 3u);

    std::vector<Train*> placed = unit;
    placed.insert(placed.end(), standing.begin(), standing.end());
    const std::vector<Scene::ObjectHandle> handles = handlesOf(placed);

    // Game > Quit, then the game deletes its mode before its world.
    mode->onCommand(106);
    EXPECT_TRUE(game.quitting);
    delete game.mode;
    game.mode = mode = nullptr;
    EXPECT_EQ(alive(handles), 0) << "vehicles left after the mode";
    EXPECT_TRUE(Consist::all().empty());
}

// ----- headless: an activity's consists -----

class ActivityQuit : public ::testing::Test {
protected:
    TempDir dir;
    ActivitySession session;
};

TEST_F(ActivityQuit, ConsistsGoWithTheModeOnce) {
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
    ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", 1, &printed)) << printed;
    const std::vector<Train*> vehicles = session.vehicles();
    ASSERT_FALSE(vehicles.empty());
    // The automatic drivers take their orders and set off.
    bool moving = false;
    for (int i = 0; i < 7200 && !moving; ++i) {
        session.step(0.25f);
        for (const Train* vehicle : vehicles) moving = moving || vehicle->speed != 0.0f;
    }
    ASSERT_TRUE(moving);
    for (int i = 0; i < 40; ++i) session.step(0.25f);
    const std::vector<Scene::ObjectHandle> handles = handlesOf(vehicles);
    ASSERT_EQ(alive(handles), int(handles.size()));

    session.game.mode = nullptr;
    session.mode.reset();
    EXPECT_EQ(alive(handles), 0) << "vehicles left after the mode";
    EXPECT_TRUE(Consist::all().empty());
}

// ----- the real program -----

using editorsession::near;
using namespace program;

class ProgramQuit : public editorsession::EditorSession {
protected:
    static constexpr int TitleBarX = 300, TitleBarY = 128;  // the add-vehicle frame's title bar
    static bool titleBar(const unsigned char* c) { return near(c, 39, 129, 223); }
    static bool buttonYellow(const unsigned char* c) { return near(c, 238, 204, 34); }

    // The explore mode on "Sample Line" from the main menu, the program
    // started with leak checking on.
    void openExplore() {
        pid = start({"SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"},
                    output, sample);
        window = findWindow(pid);
        ASSERT_NE(window, 0u) << readAll(output);
        ASSERT_TRUE(waitForPixel(500, 125, buttonYellow)) << readAll(output);
        clickAt(500, 130);  // "Explore"
        ASSERT_TRUE(waitForPixel(500, 125, [](const unsigned char* c) { return !buttonYellow(c); }))
            << readAll(output);
    }
    Image frame() { return screenshot(window, dir.path() + "/frame.ppm"); }
    // The status line of a cab: white text in the bar at the bottom.
    bool statusShown() {
        const Image image = frame();
        if (image.height < 1024 || image.width < 400) return false;
        for (int y = image.height - 14; y < image.height - 2; ++y)
            for (int x = 0; x < 400; ++x) {
                const unsigned char* c = image.at(x, y);
                if (c[0] > 245 && c[1] > 245 && c[2] > 245) return true;
            }
        return false;
    }
    // Pixels above the status line that differ clearly between two pictures.
    static int changed(const Image& a, const Image& b) {
        if (a.width != b.width || a.height != b.height) return 0;
        int n = 0;
        for (int y = 40; y < a.height - 40; y += 2)
            for (int x = 0; x < a.width; x += 2) {
                const unsigned char *p = a.at(x, y), *q = b.at(x, y);
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) n++;
            }
        return n;
    }
    // The first word of the status line (the direction lever's position,
    // or "Controls" while the cab is off).
    std::vector<unsigned char> statusWord() {
        const Image image = frame();
        std::vector<unsigned char> pixels;
        if (image.height < 1024 || image.width < 400) return pixels;
        for (int y = image.height - 14; y < image.height - 2; ++y)
            for (int x = 0; x < 60; ++x) pixels.insert(pixels.end(), image.at(x, y), image.at(x, y) + 3);
        return pixels;
    }
    // A key held until the program shows it took it: a press and its
    // release that both fall between two frames of a loaded machine are
    // not seen.
    template <class Shown>
    bool holdUntil(const char* key, Shown shown) {
        xdo(std::string("keydown ") + key);
        const bool seen = waitUntil(shown);
        xdo(std::string("keyup ") + key);
        return seen;
    }
    template <class Test>
    bool waitUntil(Test test) {
        for (int i = 0; i < 1200 && !ended(pid); i++) {
            if (test()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

TEST_F(ProgramQuit, ExplorePlaceDriveAndQuitEndsWithoutLeaks) {
    openExplore();
    if (HasFatalFailure()) return;

    // Game > Add vehicle: two "Sample car"s placed at WG1, then one at Y2.
    openMenu(40);
    clickAt(38, 29);
    ASSERT_TRUE(waitForPixel(TitleBarX, TitleBarY, titleBar)) << readAll(output);
    clickAt(383, 167);  // the series "Sample car"
    clickAt(375, 380);  // "Add"
    clickAt(375, 380);
    clickAt(649, 195);  // the start marker "WG1"
    clickAt(697, 380);  // "Place": the frame closes
    ASSERT_TRUE(waitForPixel(TitleBarX, TitleBarY, [](const unsigned char* c) { return !titleBar(c); }))
        << readAll(output);
    openMenu(40);
    clickAt(38, 29);  // the frame again, with an empty consist
    ASSERT_TRUE(waitForPixel(TitleBarX, TitleBarY, titleBar)) << readAll(output);
    clickAt(375, 380);
    clickAt(649, 237);  // "Y2"
    clickAt(697, 380);
    ASSERT_TRUE(waitForPixel(TitleBarX, TitleBarY, [](const unsigned char* c) { return !titleBar(c); }))
        << readAll(output);

    // A car followed (Tab, held until its cab shows), seen from its cab (1,
    // pressed until the view and the cab's status line show), switched on
    // (E held until the status line shows the lever), the pantograph up (P
    // held while R puts the lever to reverse), and power held until the view
    // moves.
    xdo("mousemove --window " + std::to_string(window) + " 640 600");
    const Image outside = frame();
    ASSERT_TRUE(holdUntil("Tab", [&] {
        xdo("key 1");
        return statusShown() && changed(outside, frame()) > 2000;
    })) << readAll(output);
    const std::vector<unsigned char> off = statusWord();
    ASSERT_TRUE(holdUntil("e", [&] { return statusWord() != off; })) << "switched on\n" << readAll(output);
    const std::vector<unsigned char> neutral = statusWord();
    xdo("keydown p");
    const bool reversed = holdUntil("r", [&] { return statusWord() != neutral; });
    xdo("keyup p");
    ASSERT_TRUE(reversed) << readAll(output);
    const Image standing = frame();
    xdo("keydown q");
    const bool moved = waitUntil([&] { return changed(standing, frame()) > 2000; });
    xdo("keyup q");
    ASSERT_TRUE(moved) << readAll(output);

    // Game > Quit while the unit rolls.
    openMenu(40);
    clickAt(20, 69);  // "Quit"
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(output);
    pid = 0;
    const std::string printed = readAll(output);
    EXPECT_EQ(printed.find("LeakSanitizer"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("AddressSanitizer"), std::string::npos) << printed;
}

}  // namespace
