// SIGTERM, SIGINT and SIGHUP to the real program in the editor on the sample
// map: the program ends without a question and without saving, whether the
// map has unsaved edits or not, and whether a question box is up; with edits
// one line says they were dropped.
#include <gtest/gtest.h>
#include "EditorSession.h"

namespace {

using namespace program;
using editorsession::near;

std::string signalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP"; }

// The top-level windows of the program on the display: its own and the
// message box's (shown by another process, so found by its title).
int programWindows() {
    const std::string tree = run("xwininfo -root -children 2>/dev/null");
    int count = 0;
    for (size_t at = tree.find("\"Orvane\""); at != std::string::npos; at = tree.find("\"Orvane\"", at + 1)) count++;
    return count;
}

class EditorSignalTest : public editorsession::EditorSession {
protected:
    struct sigaction hangUp = {};  // the test run's own, restored at the end

    void SetUp() override {
        // The program inherits SIGHUP's disposition: caught, whatever the
        // test run was started with (a row ignores it on purpose).
        struct sigaction standard = {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(SIGHUP, &standard, &hangUp);
        EditorSession::SetUp();
    }
    void TearDown() override {
        EditorSession::TearDown();
        sigaction(SIGHUP, &hangUp, nullptr);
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
// without saving.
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

    // Left up, the box would keep the program from ending: waited for, not timed.
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(output);
    pid = 0;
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
