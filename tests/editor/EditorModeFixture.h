#pragma once
// An editor mode on a windowless engine in a temporary working folder: the
// menu layout of the pack "global", tools and a signalman's panel that record
// what the editor asks of them, and vehicles that exist only as map entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "editor/EditorFeature.h"
#include "editor/EditorPanel.h"
#include "editor/EditorTools.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "editor/EditorInputControl.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "hud/HUDControl.h"
#include "hud/HUDList.h"
#include "platform/window/MessageBox.h"
#include "train/VehicleViews.h"
#include "render/RenderEngine.h"
#include "scene/World.h"

namespace editortest {

class OverlayEngine : public Render::RenderEngine {
public:
    // One drawing call, kept in call order. The corners are stored as passed, unsorted, and the
    // colour is ARGB, so 0x40000000 is black at about a quarter opacity.
    struct Item {
        char kind;  // 'r' rectangle, 't' text
        float l, t, r, b;
        uint32_t colour;
        std::string text;
    };
    std::vector<Item> items;

    // Tests rely on this size: a bar 16 pixels high at the bottom edge starts at 600 - 16 = 584.
    OverlayEngine() : RenderEngine(NoWindow{}, nullptr) {
        settings.width = 800;
        settings.height = 600;
    }
    void drawRect(const Vector2D& a, const Vector2D& b, const Color32& fill, const Color32&, Render::Texture*,
                  const Vector2D&, const Vector2D&) override {
        items.push_back({'r', a.x, a.y, b.x, b.y, fill.toARGB(), ""});
    }
    void drawText(const Vector2D& a, const Vector2D& b, const String& text, unsigned, const Color32& colour,
                  int8_t) override {
        items.push_back({'t', a.x, a.y, b.x, b.y, colour.toARGB(), text.c_str()});
    }
};

// Lives outside the tool so that "delete" can still be read once the tool is gone.
struct ToolLog {
    std::vector<std::string> events;  // "new <kind> <mode>", "update", "control <id>", "mouse", "delete"
};

class RecordingTool : public EditorFeature {
public:
    ToolLog* log;
    RecordingTool(Editor* e, Scene::HUDControl* root, ToolLog* log) : EditorFeature(e, root), log(log) {}
    ~RecordingTool() override { log->events.push_back("delete"); }
    void update(float) override { log->events.push_back("update"); }
    // Releases are ignored, so a press with its release leaves one entry. Setting done does not
    // delete the tool here; that waits for the editor's next update.
    void onControl(int id, bool pressed) override {
        if (!pressed) return;
        log->events.push_back("control " + std::to_string(id));
        if (id == EditorCancel) done = true;
    }
    void onMouseDown(const ScreenPoint&, uint16_t, bool, bool, uint8_t) override { log->events.push_back("mouse"); }
};

class RecordingPanel : public EditorPanel {
public:
    int tool = 0;
    // The answer of all three mouse handlers: true claims the event for the panel.
    bool takesMouse = false;
    std::string typed;
    int updates = 0, renders = 0;
    void setTool(int t) override { tool = t; }
    // Follows from the last setTool call, so a test opens the console through the editor's own
    // commands.
    bool consoleActive() const override { return tool == 32; }
    void update(float) override { updates++; }
    void render(int) override { renders++; }
    bool onChar(char c) override {
        typed += c;
        return true;
    }
    bool onMouseDown(const ScreenPoint&, uint16_t, bool, bool, uint8_t) override { return takesMouse; }
    bool onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) override {
        return takesMouse;
    }
    bool onMouseUp(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) override {
        return takesMouse;
    }
};

// The dialogs of the menu layout; a name listed in `without` is left out.
inline std::string editorLayout(const std::vector<std::string>& without = {}) {
    // Yields an empty string for a name in `without`. Frames and the menu bar are literal text, so
    // naming "saver" there removes nothing.
    auto element = [&](const std::string& kind, const std::string& name, const std::string& rest = "") {
        for (const std::string& w : without)
            if (w == name) return std::string();
        return "<" + kind + " name=\"" + name + "\" " + rest + "/>";
    };
    return "<?xml version=\"1.0\"?>\n<control name=\"editor\">"
           "<menubar name=\"menu\"><menu title=\"File\"><item id=\"103\" title=\"Save\"/></menu></menubar>"
           "<frame name=\"loader\" title=\"Load\" visible=\"false\" width=\"300\" height=\"300\">" +
           element("list", "loader_pack") + element("list", "loader_file") + element("button", "loader_load") +
           "</frame><frame name=\"saver\" title=\"Save\" visible=\"false\" width=\"300\" height=\"300\">" +
           element("list", "saver_pack") + element("list", "saver_file") + element("text", "saver_name") +
           element("button", "saver_save") +
           "</frame><frame name=\"settings\" title=\"Settings\" visible=\"false\" width=\"300\" height=\"300\">" +
           element("text", "setname") + element("text", "setcreator") + element("text", "setversion0") +
           element("text", "setversion1") + element("text", "setdescription") + element("label", "setversion2") +
           "</frame><frame name=\"loadctd\" title=\"Overlay\" visible=\"false\" width=\"300\" height=\"300\">" +
           element("list", "loadctd_pack") + element("list", "loadctd_file") + element("button", "loadctd_load") +
           "</frame></control>";
}

class EditorFixture : public ::testing::Test {
protected:
    TempDir dir;
    OverlayEngine engine;
    Game game;
    ToolLog tools;
    EditorFeature* (*defaultTool)(EditorTool, Editor*, Scene::HUDControl*, int) = nullptr;
    // Declared last and therefore destroyed first, before the log, game and engine it uses.
    std::unique_ptr<Editor> editor;

    // Static because makeTool is installed as a plain function pointer and has no fixture to
    // reach.
    static ToolLog* currentLog;
    static EditorFeature* makeTool(EditorTool kind, Editor* e, Scene::HUDControl* root, int mode) {
        currentLog->events.push_back("new " + std::string(editorToolName(kind)) + " " + std::to_string(mode));
        return new RecordingTool(e, root, currentLog);
    }

    void SetUp() override {
        // Makes OpenAL Soft use its null output, so no sound device is needed. It has to be set
        // before a device is opened.
        setenv("ALSOFT_DRIVERS", "null", 1);
        Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
        Platform::clearShownMessages();
        // Done before and after each test, so that no index of one temporary folder carries over
        // to the next.
        resetPackIndex();
        currentLog = &tools;
        defaultTool = makeEditorTool;
        makeEditorTool = makeTool;
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
        dir.writeFile("Data/Global/Style/EditorMenu.xml", editorLayout());
        // The empty file only makes the pack's Maps folder exist. Line.map itself is not written,
        // so open() starts without a map file.
        dir.writeFile("Data/metro/Maps/.keep", "");
    }
    void TearDown() override {
        // Has to come first: deleting an active tool still writes to the log.
        editor.reset();
        makeEditorTool = defaultTool;
        VehicleViews::cabControl = nullptr;
        VehicleViews::cameraCab = nullptr;
        VehicleViews::cameraPose = nullptr;
        resetPackIndex();
    }

    // Output is captured because the map is missing. The new editor is built before an earlier one
    // is destroyed, so a test that opens twice resets editor first.
    void open(const char* pack = "metro", const char* map = "Line.map") {
        testing::internal::CaptureStdout();
        editor.reset(new Editor(&game, pack, map));
        testing::internal::GetCapturedStdout();
    }
    template <class T>
    T* control(const char* name) {
        // Null both for an unknown name and for a control of another type.
        return dynamic_cast<T*>(editor->hudRoot->findByName(name));
    }
    // The row of a dialog's list showing the text, or -1.
    static int rowOf(Scene::HUDList* list, const char* text) {
        for (uint32_t i = 0; i < list->size(); i++)
            if (list->item(i).text == text) return int(i);
        return -1;
    }
};

// Inline lets several test files include this header and still share one variable.
inline ToolLog* EditorFixture::currentLog = nullptr;

}  // namespace editortest
