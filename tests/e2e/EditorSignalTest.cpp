// SIGTERM, SIGINT and SIGHUP to the real program in the editor on the sample
// map: the program ends without a question and without saving, whether the
// map has unsaved edits or not, and whether a question box is up; with edits
// one line says they were dropped.
#include <gtest/gtest.h>
#include "fixtures/ProgramRun.h"
#include "SampleTool.h"
#include "fixtures/PrivateDisplay.h"
#include "fixtures/TempDir.h"

namespace {

using namespace program;

std::string signalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP"; }

// The top-level windows of the program on the display: its own and the
// message box's (shown by another process, so found by its title).
int programWindows() {
    const std::string tree = run("xwininfo -root -children 2>/dev/null");
    int count = 0;
    for (size_t at = tree.find("\"Orvane\""); at != std::string::npos; at = tree.find("\"Orvane\"", at + 1)) count++;
    return count;
}

bool near(const unsigned char* c, int r, int g, int b) {
    return std::abs(c[0] - r) <= 4 && std::abs(c[1] - g) <= 4 && std::abs(c[2] - b) <= 4;
}

class EditorSignalTest : public ::testing::Test {
protected:
    TempDir dir;
    PrivateDisplay screen;  // clicks and screenshots meet no other test's windows
    std::string sample, output;
    pid_t pid = 0;
    unsigned long window = 0;
    struct sigaction hangUp = {};  // the test run's own, restored at the end

    void SetUp() override {
        // The program inherits SIGHUP's disposition: caught, whatever the
        // test run was started with (a row ignores it on purpose).
        struct sigaction standard = {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(SIGHUP, &standard, &hangUp);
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
        sigaction(SIGHUP, &hangUp, nullptr);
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
    // The menu bar shows while the mouse is at the top edge; "Map" opens its menu.
    void openMapMenu() {
        const std::vector<unsigned char> bar = pixel(300, 8);
        ASSERT_EQ(bar.size(), 3u);
        xdo("mousemove --window " + std::to_string(window) + " 40 8");
        ASSERT_TRUE(waitForPixel(300, 8, [&](const unsigned char* c) { return !near(c, bar[0], bar[1], bar[2]); }));
        clickAt(40, 8);
    }
    // Map > Settings, a letter typed into "Creator", the frame closed: an edit.
    void editSettings() {
        const std::vector<unsigned char> before = pixel(450, 300);
        ASSERT_EQ(before.size(), 3u);
        openMapMenu();
        clickAt(30, 110);  // "Settings"
        ASSERT_TRUE(waitForPixel(450, 300, [&](const unsigned char* c) { return !near(c, before[0], before[1], before[2]); }));
        clickAt(500, 210);
        xdo("type x");
        clickAt(642, 158);  // the frame's close box
        ASSERT_TRUE(waitForPixel(450, 300, [&](const unsigned char* c) { return near(c, before[0], before[1], before[2]); }));
    }
};

TEST_F(EditorSignalTest, ASignalEndsTheEditorWithoutAQuestionOrASave) {
    const struct {
        int signal;
        bool edited;
    } rows[] = {{SIGTERM, false}, {SIGTERM, true}, {SIGINT, false}, {SIGINT, true},
                // The terminal closed (it ended the program at once, code 129, and said nothing).
                {SIGHUP, false}, {SIGHUP, true}};
    const std::string original = mapBytes();
    ASSERT_FALSE(original.empty());
    for (const auto& row : rows) {
        const std::string name = signalName(row.signal);
        SCOPED_TRACE(name + (row.edited ? ", edited" : ""));
        openEditor();
        if (row.edited) editSettings();
        kill(pid, row.signal);
        EXPECT_EQ(waitFor(pid, 120), 0) << readAll(output);
        pid = 0;
        const std::string printed = readAll(output);
        const std::string dropped = name +
                                    ": the program ends without saving; the changes to the map that were not saved "
                                    "are dropped (sample::Sample Line.map is unchanged).";
        EXPECT_EQ(printed.find(dropped) != std::string::npos, row.edited) << printed;
        EXPECT_EQ(printed.find("was not carried out"), std::string::npos) << printed;
        EXPECT_EQ(mapBytes(), original);
    }
}

// Started under nohup (SIGHUP ignored), the editor lives on when its
// terminal hangs up: it takes an edit after the hang-up, and only the
// SIGTERM that follows ends it.
TEST_F(EditorSignalTest, UnderNohupAHangUpLeavesTheEditorRunning) {
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, &before);  // inherited by the program, as nohup does
    openEditor();
    sigaction(SIGHUP, &before, nullptr);
    if (HasFatalFailure()) return;
    kill(pid, SIGHUP);
    editSettings();
    ASSERT_FALSE(ended(pid)) << readAll(output);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(output);
    pid = 0;
    const std::string printed = readAll(output);
    EXPECT_NE(printed.find("SIGTERM: the program ends without saving"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("SIGHUP"), std::string::npos) << printed;
}

// SIGTERM while the question about unsaved edits is up in a real message box
// (the display has the fonts it needs): the box closes and the program ends
// within two seconds, without saving.
TEST_F(EditorSignalTest, ASignalClosesTheQuestionBoxAndEndsTheEditor) {
    // A run without boxes first answers the display settings, as a user
    // would at the first start, so that the run with boxes opens the menu.
    pid = start({"SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null"}, output, sample);
    ASSERT_NE(findWindow(pid), 0u) << readAll(output);
    kill(pid, SIGTERM);
    ASSERT_EQ(waitFor(pid, 120), 0) << readAll(output);
    const std::string original = mapBytes();
    ASSERT_FALSE(original.empty());

    openEditor({"ORVANE_NO_MESSAGE_BOX"});
    if (HasFatalFailure()) return;
    editSettings();
    openMapMenu();
    clickAt(20, 149);  // "Quit": the question comes up in a box of its own
    bool boxUp = false;
    for (int i = 0; i < 1200 && !boxUp && !ended(pid); i++) {
        boxUp = programWindows() >= 2;
        if (!boxUp) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(boxUp) << readAll(output);

    const auto signalled = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(output);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    pid = 0;
    EXPECT_LT(seconds, 2.0);
    const std::string printed = readAll(output);
    EXPECT_NE(printed.find("SIGTERM: the program ends without saving; the changes to the map that were not saved "
                           "are dropped (sample::Sample Line.map is unchanged)."),
              std::string::npos)
        << printed;
    EXPECT_EQ(mapBytes(), original);
    // The box went with the program.
    for (int i = 0; i < 1200 && programWindows() > 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(programWindows(), 0);
}

}  // namespace
