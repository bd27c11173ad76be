#pragma once
// The route editor on a fresh copy of the sample data (its pack folder
// "Data/Sample", listed as "sample"), on the recording device, and a user's
// hands on it: the mouse aimed at a point and clicked, keys to the active
// tool, rows, fields and buttons of its frames, Map > Save.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "SampleMade.h"
#include "editor/Editor.h"
#include "fixtures/HeadlessGame.h"
#include "fixtures/MouseRay.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "platform/window/MessageBox.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/World.h"

class SampleEditor : public ::testing::Test {
protected:
    TempDir dir;
    std::string work;      // the folder that holds "Data"
    std::string pristine;  // "Sample Line.map" as the sample data has it
    RenderSettings settings;
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::unique_ptr<Game> game;
    std::unique_ptr<Editor> editor;

    void SetUp() override {
        Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
        Platform::clearShownMessages();
        work = dir.path() + "/work";
        ASSERT_TRUE(makeSample(work));
        pristine = readFile(mapPath());
        ASSERT_FALSE(pristine.empty());
        engine = fixtures::headlessEngine(settings);
        game = fixtures::gameWithWorld(engine.get());
    }
    void TearDown() override {
        editor.reset();
        if (game && game->world) game->world->clear();
        game.reset();
        engine.reset();
        resetPackIndex();
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string mapPath(const char* file = "Sample Line.map") const { return work + "/Data/Sample/Maps/" + file; }
    Scene::World& world() { return *game->world; }

    // The editor on "Sample Line" as the main menu opens it, in a cleared
    // world; what it printed.
    std::string openSampleLine() {
        editor.reset();
        world().clear();
        testing::internal::CaptureStdout();
        editor.reset(new Editor(game.get(), "sample", "Sample Line.map"));
        return testing::internal::GetCapturedStdout();
    }
    // The same from the map as the sample data has it.
    std::string openPristine() {
        std::ofstream(mapPath(), std::ios::binary | std::ios::trunc) << pristine;
        return openSampleLine();
    }
    // Map > Save; what it printed.
    std::string save() {
        testing::internal::CaptureStdout();
        editor->onCommand(103);
        return testing::internal::GetCapturedStdout();
    }
    // The saved "Sample Line" loaded through `map` into its world.
    struct SavedLoad {
        bool opened = false, loaded = false;
        std::string printed;
    };
    static SavedLoad loadSaved(MapFile& map) {
        SavedLoad result;
        std::unique_ptr<FileStream> in(openDataFile("sample", "Maps/Sample Line.map"));
        result.opened = in != nullptr;
        if (!in) return result;
        testing::internal::CaptureStdout();
        result.loaded = map.load(*in);
        result.printed = testing::internal::GetCapturedStdout();
        return result;
    }

    template <class T>
    T* control(const char* name) {
        return dynamic_cast<T*>(editor->hudRoot->findByName(name));
    }
    // The camera 10 m above and 10 m before the point, looking down at 45
    // degrees along +z, the mouse in the middle of the window: its ray meets
    // the point.
    void aim(const Vector3D& target) { fixtures::mouseDownAlongZ(*engine, target + Vector3D(0, 10, -10)); }
    void frame() { editor->update(0.02f); }
    void click() {
        editor->onMouseMove(ScreenPoint{400, 300}, ScreenPoint{0, 0}, 0, false, false, 0);
        frame();
        editor->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
        editor->onMouseUp(ScreenPoint{400, 300}, ScreenPoint{0, 0}, 1, false, false, 0);
    }
    void key(int id) {
        ASSERT_TRUE(editor->activeTool());
        editor->activeTool()->onControl(id, true);
        editor->activeTool()->onControl(id, false);
    }
    // A list row clicked as the list does it: selection (a toggle in a list
    // that takes several), then the callback.
    void chooseRow(const char* listName, int row) {
        auto* list = control<Scene::HUDList>(listName);
        ASSERT_TRUE(list && row >= 0 && row < int(list->size())) << listName << " row " << row;
        if (list->flags & Scene::HUDList::MultiSelect) list->setSelected(row, !list->isSelected(row));
        else list->setSelected(row, true);
        list->selectCallback(list->id, row);
    }
    void choose(const char* listName, const char* text) {
        auto* list = control<Scene::HUDList>(listName);
        ASSERT_TRUE(list) << listName;
        for (uint32_t i = 0; i < list->size(); ++i)
            if (list->item(i).text == text) return chooseRow(listName, int(i));
        FAIL() << text << " not in " << listName;
    }
    void type(const char* fieldName, const char* text) {
        auto* field = control<Scene::HUDText>(fieldName);
        ASSERT_TRUE(field) << fieldName;
        field->value = text;
        field->changeCallback(field->id);
    }
    void press(const char* buttonName) {
        auto* button = control<Scene::HUDButton>(buttonName);
        ASSERT_TRUE(button) << buttonName;
        button->clickCallback(button->id);
    }
};
