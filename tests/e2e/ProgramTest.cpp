// The real program: started as a user would, seen and closed from outside.
#include <gtest/gtest.h>
#include "fixtures/ProgramRun.h"
#include "fixtures/PrivateDisplay.h"
#include "fixtures/TempDir.h"

using namespace program;

TEST(Program, ShowsTheMainMenuAndClosesWithExitCodeZero) {
    if (run("command -v Xvfb").empty()) GTEST_SKIP() << "needs Xvfb";
    // A display of its own: screenshots meet no other test's windows.
    PrivateDisplay screen;
    ASSERT_TRUE(screen.start()) << "Xvfb did not start";
    setenv("DISPLAY", screen.name.c_str(), 1);
    TempDir dir;
    pid_t pid = start({"SDL_VIDEODRIVER=x11"}, dir.path() + "/output.txt");
    unsigned long window = findWindow(pid);
    ASSERT_NE(window, 0u) << readAll(dir.path() + "/output.txt");
    // The first frames can take a while on a loaded machine: look until the
    // frame shows up (at most two minutes).
    Image frame;
    for (int attempt = 0; attempt < 240; attempt++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        frame = screenshot(window, dir.path() + "/frame.ppm");
        if (frame.width > 100 && frame.height > 100) {
            const unsigned char* c = frame.at(frame.width / 2, frame.height / 2);
            if (std::abs(c[0] - 238) <= 4 && std::abs(c[1] - 238) <= 4 && std::abs(c[2] - 224) <= 4) break;
        }
    }
    ASSERT_GT(frame.width, 100);
    ASSERT_GT(frame.height, 100);
    // The program starts on the main menu, whose background (238, 238, 224)
    // covers the whole window; with no packs it lists no map.
    const unsigned char* c = frame.at(frame.width / 2, frame.height / 2);
    EXPECT_NEAR(c[0], 238, 4);
    EXPECT_NEAR(c[1], 238, 4);
    EXPECT_NEAR(c[2], 224, 4);
    // Nothing is left black: the whole client area was drawn.
    for (auto p : {std::make_pair(5, 5), std::make_pair(frame.width - 5, frame.height - 5)}) {
        const unsigned char* q = frame.at(p.first, p.second);
        EXPECT_GT(q[0] + q[1] + q[2], 100) << p.first << "," << p.second;
    }
    ASSERT_TRUE(sendClose(window));
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(dir.path() + "/output.txt");
}

TEST(Program, HeadlessRunEndsWithExitCodeZeroWhenAskedToQuit) {
    TempDir dir;
    pid_t pid = start({"SDL_VIDEODRIVER=offscreen"}, dir.path() + "/output.txt");
    // The settings are stored once the video system is up (the program
    // catches SIGTERM from its start on, so the signal is taken from then);
    // a loaded machine may take a while to get there.
    const std::string settings = dir.path() + "/home/.local/share/Orvane/render.cfg";
    for (int i = 0; i < 1200 && readAll(settings).empty() && waitpid(pid, nullptr, WNOHANG) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "ended early: " << readAll(dir.path() + "/output.txt");
    kill(pid, SIGTERM);  // ends the program from its main loop, asking nothing
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(dir.path() + "/output.txt");
}

TEST(Program, WithoutADisplayItSaysSoInOneLine) {
    TempDir dir;
    pid_t pid = start({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}, dir.path() + "/output.txt");
    EXPECT_EQ(waitFor(pid, 120), 1);
    std::string output = readAll(dir.path() + "/output.txt");
    EXPECT_NE(output.find("cannot open a display"), std::string::npos) << output;
    EXPECT_NE(output.find("xvfb-run"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}
