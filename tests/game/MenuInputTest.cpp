// The main menu driven through the window's own input: SDL events read by the
// engine's main loop, as a user's moves and clicks arrive.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "game/Game.h"
#include "GameTestHelpers.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"

namespace {

std::vector<std::string> startedActivities;
std::vector<std::string> modeCalls;

GameType* recordActivity(Game* game, const ActivityListEntry& activity, uint8_t aiMode) {
    startedActivities.push_back(std::string(activity.name.c_str()) + (aiMode ? " (AI)" : " (player)"));
    return new RecordingMode(game, &modeCalls);
}

struct MenuInput : ::testing::Test {
    std::unique_ptr<Render::DXRenderEngine> engine;
    Game game;
    GameType* (*savedActivity)(Game*, const ActivityListEntry&, uint8_t) = nullptr;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        gpu::selectBackend(gpu::Backend::Recording);
        Platform::clearMessages();
        startedActivities.clear();
        savedActivity = Game::makeActivity;
        Game::makeActivity = recordActivity;
        RenderSettings settings;
        settings.fullscreen = 0;
        engine.reset(new Render::DXRenderEngine(nullptr, 1, &settings));
        engine->addChild(&game);
        engine->setUpDevice();
        // One loose map with two activities.
        MapListEntry map;
        map.pack = "metro";
        map.file = "Line.map";
        map.name = "Line";
        for (const char* name : {"Early", "Late"}) {
            ActivityListEntry activity;
            activity.pack = "metro";
            activity.file = String(name) + ".act";
            activity.name = name;
            map.activities.push_back(activity);
        }
        game.mapList.push_back(map);
        passes(5);
    }
    void TearDown() override {
        engine.reset();  // before the game, as at the program's end
        Game::makeActivity = savedActivity;
        gpu::selectBackend(gpu::Backend::OpenGL);
        Platform::clearMessages();
    }

    void passes(int n) {
        int code = 0;
        for (int i = 0; i < n; i++) engine->loopPass(&code);
    }
    void pushButton(uint32_t type, int x, int y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.button.windowID = engine->window->id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // The mouse moves to (x, y) and clicks at once: the loop reads the move
    // and the click together, with no idle pass between them.
    void moveAndClick(int x, int y) {
        SDL_WarpMouseInWindow(engine->window->handle(), x, y);
        pushButton(SDL_MOUSEBUTTONDOWN, x, y);
        pushButton(SDL_MOUSEBUTTONUP, x, y);
        passes(8);
    }
};

}  // namespace

// Switching to "AI mode", choosing an activity and pressing "Activity", each
// click right after its move: every click acts where it was made, so one
// press of "Activity" starts the activity.
TEST_F(MenuInput, EachClickActsWhereItIsMadeRightAfterAMove) {
    const int W = engine->settings.width;
    ASSERT_GE(W, 1000) << "the menu's rows are laid out for 1000 pixels";
    moveAndClick(W - 300, 25);  // the AI button
    EXPECT_EQ(game.aiMode, 1);
    const int T = 50;  // top of the first row
    moveAndClick(650, T + 100);  // the second activity's cell
    EXPECT_EQ(game.selectedRow, 0u);
    EXPECT_EQ(game.selectedActivity, 1u);
    EXPECT_TRUE(startedActivities.empty());
    testing::internal::CaptureStdout();  // the stand-in mode finds no dock icons
    moveAndClick(900, T + 80);  // "Activity"
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(startedActivities, std::vector<std::string>{"Late (AI)"});
    EXPECT_NE(game.mode, nullptr);
}
