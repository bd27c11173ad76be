// The explore mode on "Sample Line" as a user works it: the sample data made
// by the tool, the real loaders, the recording device at 1280 x 1024, the
// add-vehicle frame, the signalman's command field, the consist list by the
// mouse and the cabs by their keys.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SampleTool.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "foundation/ScreenPoint.h"
#include "game/Explore.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "hud/HUDButton.h"
#include "hud/HUDList.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/World.h"
#include "traffic/SchematicDisplay.h"
#include "train/Train.h"
#include "train/TrainCab.h"

namespace explore {

// Virtual-key codes of the sample's bindings.
const uint16_t Shift = 0x10, SwitchOn = 0x45, Pantograph = 0x50, Forward = 0x46, Reverse = 0x52, PowerUp = 0x51,
               PowerDown = 0x5A, Ai = 0x41, DoorsLeft = 0x4B, DoorsRight = 0x4C, DoorsClose = 0x4A;

class Session : public ::testing::Test {
protected:
    static constexpr int Width = 1280, Height = 1024;
    TempDir dir;
    std::unique_ptr<Render::DXRenderEngine> engine;
    Game game;
    Explore* mode = nullptr;  // owned by the game

    void SetUp() override {
        std::string printed;
        ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
        editSample();
        if (HasFatalFailure()) return;
        gpu::selectBackend(gpu::Backend::Recording);
        RenderSettings settings;
        settings.fullscreen = 0;
        settings.width = Width;
        settings.height = Height;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(Width, Height)));
        game.engine = engine.get();
        engine->addChild(&game);
        game.world = new Scene::World(engine.get(), &game);
        testing::internal::CaptureStdout();
        mode = new Explore(&game, "Sample", "Sample Line.map");
        game.mode = mode;
        const std::string loading = testing::internal::GetCapturedStdout();
        ASSERT_EQ(loading.find("Cannot"), std::string::npos) << loading;
        ASSERT_NE(mode->addVehicleFrame, nullptr);
        ASSERT_NE(mode->panel, nullptr);
    }
    // What a fixture changes in the sample before the map is loaded.
    virtual void editSample() {}
    void TearDown() override {
        delete game.mode;
        game.mode = mode = nullptr;
        delete game.world;
        game.world = nullptr;
        engine.reset();
        resetPackIndex();
    }

    // One substep of the game, without drawing.
    void step(float dt = 0.05f) {
        mode->update(dt);
        game.world->update(dt);
        mode->postUpdate(dt);
    }
    void run(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds; t += dt) step(dt);
    }
    // A frame as the program draws it (the consist list chooses what it shows).
    void frame() { engine->frame(0.02f); }

    // Builds a consist of `count` sample cars (forward, or all reversed) in
    // the add-vehicle frame and presses "Place" at the marker; the vehicles
    // placed, in the order of placing.
    std::vector<Train*> place(const char* marker, int count, bool reversed = false) {
        std::vector<uint32_t> before;
        for (auto& entry : mode->mapFile->trains) before.push_back(entry.first);
        mode->onCommand(501);
        mode->vehicleList->selectCallback(0, 0);
        for (int i = 0; i < count; ++i) press(reversed ? "addveh_addconrev" : "addveh_addcon");
        for (uint32_t i = 0; i < mode->spawnList->size(); ++i)
            if (mode->spawnList->item(i).text == marker) mode->spawnList->selected = int32_t(i);
        press("addveh_ok");
        std::vector<Train*> placed;
        for (auto& entry : mode->mapFile->trains) {
            bool old = false;
            for (uint32_t id : before) old = old || id == entry.first;
            if (!old) placed.push_back(entry.second);
        }
        step();
        return placed;
    }
    void press(const char* button) { mode->menuRoot->getControl<Scene::HUDButton>(button)->clickCallback(0); }

    // A line typed into the signalman's command field (F9, the line, Enter, F9).
    void command(const std::string& line) {
        mode->onCommand(603);
        for (char c : line) game.onChar(c);
        game.onChar(13);
        mode->onCommand(603);
        mode->onCommand(602);  // the panel away again
        run(2.0f);
    }

    // A key pressed and released, a step after each.
    void key(uint16_t k, bool shift = false) {
        if (shift) game.onKeyDown(Shift, true, false);
        game.onKeyDown(k, shift, false);
        step();
        game.onKeyUp(k);
        if (shift) game.onKeyUp(Shift);
        step();
    }
    // Holds Q or Z until the handle of the cab stands at the notch.
    void handleTo(const TrainCab* cab, int32_t notch) {
        if (notch == cab->powerNotch) return;
        const uint16_t k = notch > cab->powerNotch ? PowerUp : PowerDown;
        game.onKeyDown(k, false, false);
        for (int i = 0; i < 200 && cab->powerNotch != notch; ++i) step();
        game.onKeyUp(k);
        step();
    }
    // Follows the vehicle from its cab at the end (camera 1 or 2): the cab
    // then takes the keys.
    TrainCab* takeCab(Train* vehicle, int end) {
        EXPECT_TRUE(mode->selectVehicleView(vehicle, uint8_t(end + 1)));
        step();
        for (TrainCab* cab : vehicle->cabs)
            if (cab && cab->autoCoupler() == end) return cab;
        return nullptr;
    }

    // Mouse events as the window delivers them.
    void mouseMove(int x, int y) {
        game.onMouseMove(ScreenPoint(int16_t(x), int16_t(y)), ScreenPoint(0, 0), 0, false, false, 0);
    }
    void click(int x, int y, uint16_t button = 1) {
        mouseMove(x, y);
        game.onMouseDown(ScreenPoint(int16_t(x), int16_t(y)), button, false, false, 0);
        game.onMouseUp(ScreenPoint(int16_t(x), int16_t(y)), ScreenPoint(0, 0), button, false, false, 0);
        frame();
    }
};

}  // namespace explore
