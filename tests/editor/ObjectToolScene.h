/*
 * Builds the surroundings in which the editor's tools can be tested without a window, a sound
 * device or game data. SetUp writes a layout and two packs into a temporary folder and starts
 * engine and game. A test then adds catalogues and meshes, opens the editor and places objects
 * along one known mouse ray. The control helpers set a control's state and call its callback, so
 * the tool reacts as it would to the user. Catalogues must be written before a tool is made, and
 * TearDown takes things apart in the reverse order of their dependence.
 */
#pragma once
// An editor mode on the recording device with the frames of the object and
// vehicle tools in its layout, a camera whose mouse ray is known, meshes and
// track pieces made in code, and hand-made catalogue files for two packs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CatalogBytes.h"
#include "editor/Editor.h"
#include "editor/EditorTools.h"
#include "fixtures/HeadlessGame.h"
#include "fixtures/MouseRay.h"
#include "fixtures/TempDir.h"
#include "foundation/FileKey.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshLevel.h"
#include "render/RenderSettings.h"
#include "render/SubMesh.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackFrame.h"

namespace editortest {

// Returns the XML of the editor's layout with three hidden frames. The control names are the ones
// looked up by the tools and the tests. A missing mandatory control ends the program, so a control
// that a tool newly needs has to be added here too.
inline std::string objectToolLayout() {
    // multiselect changes what a click means: rows are switched on and off one by one instead of
    // one row being chosen.
    auto list = [](const char* name, bool multiple = false) {
        return std::string("<list name=\"") + name + "\"" + (multiple ? " multiselect=\"yes\"" : "") + "/>";
    };
    auto text = [](const char* name) { return std::string("<text name=\"") + name + "\"/>"; };
    auto button = [](const char* name) { return std::string("<button name=\"") + name + "\" title=\"b\"/>"; };
    std::string add = "<frame name=\"addobj\" title=\"Add\" visible=\"false\" width=\"300\" height=\"300\">" +
                      list("addobj_packlist") + list("addobj_catlist") + list("addobj_objlist") +
                      list("addobj_submesh") + list("addobj_submeshmult", true) + list("addobj_submeshpart") +
                      list("addobj_variables") + text("addobj_variable");
    for (const char* f : {"addobj_px", "addobj_py", "addobj_pz", "addobj_rx", "addobj_ry", "addobj_rz"}) add += text(f);
    add += "</frame>";
    std::string edit = "<frame name=\"editobj\" title=\"Edit\" visible=\"false\" width=\"300\" height=\"300\">" +
                       list("editobj_submesh") + list("editobj_submeshpart") + list("editobj_submeshmult", true) +
                       list("editobj_variables") + text("editobj_variable") + list("editobj_triggers");
    for (const char* f : {"editobj_px", "editobj_py", "editobj_pz", "editobj_rx", "editobj_ry", "editobj_rz",
                          "editobj_cant1", "editobj_cant2", "editobj_trigtimeout", "editobj_trigtime",
                          "editobj_trigdelay", "editobj_trigtarget"})
        edit += text(f);
    // The tests reach these through press(), which calls the click callback set on the button.
    for (const char* b : {"editobj_addtrig", "editobj_addantitrig", "editobj_removetrig", "editobj_selecttrig",
                          "editobj_inverttrig", "editobj_soundtoggle", "editobj_link"})
        edit += button(b);
    edit += "<label name=\"editobj_sound\" title=\"\"/></frame>";
    std::string vehicles = "<frame name=\"addveh\" title=\"Vehicles\" visible=\"false\" width=\"300\" height=\"300\">" +
                           list("addveh_packlist") + list("addveh_vehlist") + list("addveh_conlist") +
                           list("addveh_spawnlist") + text("addveh_number");
    for (const char* b : {"addveh_addcon", "addveh_addconrev", "addveh_remcon", "addveh_ok"}) vehicles += button(b);
    vehicles += "</frame>";
    return "<?xml version=\"1.0\"?>\n<control name=\"editor\">" + add + edit + vehicles + "</control>";
}

// Fixture with the engine, the game and, once openEditor has run, the editor. The members are
// declared in the order in which they depend on each other, but TearDown releases them explicitly
// because the world has to be emptied in between.
class ObjectToolScene : public ::testing::Test {
protected:
    TempDir dir;
    RenderSettings settings;
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::unique_ptr<Game> game;
    std::unique_ptr<Editor> editor;
    // Owns the pieces made by piece(); the world gets plain pointers to them.
    std::vector<std::unique_ptr<Scene::Track>> pieces;
    std::vector<String> order;  // the packs "alpha" and "beta" in listPacks order (besides "Global")

    void SetUp() override {
        // Tells OpenAL Soft to use its silent output, so no sound device is needed. It has to be
        // set before the game starts.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The pack index outlives a single test, so it is reset before the folders of this test
        // are listed and again at the end.
        resetPackIndex();
        engine = fixtures::headlessEngine(settings);
        // The mouse ray runs through (64, 10 - s, s).
        fixtures::mouseDownAlongZ(*engine, Vector3D(64, 10, 0));

        dir.writeFile("Data/Global/Style/EditorMenu.xml", objectToolLayout());
        // One small file makes the pack's folder exist. A pack without a catalogue is thus the
        // normal case until catalogue() is called.
        dir.writeFile("Data/alpha/readme.txt", "a");
        dir.writeFile("Data/beta/readme.txt", "b");
        std::vector<String> all;
        // Takes the order from the listing instead of assuming it, because the later pack wins
        // when two catalogues offer the same key.
        listPacks(all);
        for (const String& p : all)
            if (p == "alpha" || p == "beta") order.push_back(p);
        game = fixtures::gameWithWorld(engine.get());
    }
    void TearDown() override {
        // The editor goes first, as it works on the game and the engine.
        editor.reset();
        // The world still points to the track pieces, so it is cleared before they are freed. The
        // null checks cover a SetUp that stopped early.
        if (game && game->world) game->world->clear();
        pieces.clear();
        game.reset();
        // The batch is flushed while the engine that holds it still exists.
        if (engine && engine->getBatch(0)) engine->getBatch(0)->flush(0, nullptr, nullptr);
        engine.reset();
        resetPackIndex();
    }

    // s is the z coordinate, not the length along the ray: onRay(3) is (64, 7, 3). A smaller s is
    // nearer to the start of the ray.
    static Vector3D onRay(float s) { return Vector3D(64, 10 - s, s); }

    // Writes the catalogue of "alpha" (0) or "beta" (1).
    void catalogue(int pack, const Bytes& records, uint32_t count) {
        Bytes file;
        // The count is passed separately and not taken from the records. pack is an index into
        // order, so 1 is the pack listed later.
        file.u32(count);
        file.data += records.data;
        dir.writeFile("Data/" + std::string(order[pack].c_str()) + "/editor.dat", file.data);
    }
    // A record with one name, the given boxes and variable entries.
    static Bytes record(FileKey id, uint32_t flags, uint16_t kind, const char* name,
                        const std::vector<PickBox>& boxes = {}, const Bytes& variables = Bytes(),
                        uint16_t variableCount = 0) {
        Bytes b;
        // Writes a single name with the code 1, then a count of 0 track segments.
        b.head(id, flags, kind).u16(1).u32(1).text(name).u16(0);
        b.u16((uint16_t)boxes.size());
        for (const PickBox& box : boxes)
            b.vec(box.position.x, box.position.y, box.position.z).vec(box.angles.x, box.angles.y, box.angles.z);
        // Number of entries and size in bytes are both stored. The caller has to pass a
        // variableCount that fits the bytes.
        b.u16(variableCount).u32((uint32_t)variables.data.size());
        b.data += variables.data;
        return b;
    }

    void openEditor() {
        // Keeps the output of the editor's start out of the test log.
        testing::internal::CaptureStdout();
        editor.reset(new Editor(game.get(), "alpha", "Line.map"));
        testing::internal::GetCapturedStdout();
    }
    Scene::World* world() { return game->world; }
    Scene::TerrainTile* tile() {
        // The tile at grid position 0, 0 holds the mouse ray and the objects of these tests.
        const int16_t grid[2] = {0, 0};
        return world()->getTile(grid);
    }
    // Gives null when the name is missing or the control is of a different type. The helpers below
    // use the result unchecked, so a wrong name crashes the test.
    template <class T>
    T* control(const char* name) {
        return dynamic_cast<T*>(editor->hudRoot->findByName(name));
    }
    // Clicks a list row the way the list does: selection first, then the callback.
    void click(const char* listName, int row) {
        auto* list = control<Scene::HUDList>(listName);
        // A list with multiple selection flips the row, so clicking twice restores it; in other
        // lists the clicked row becomes the selected one.
        if (list->flags & Scene::HUDList::MultiSelect)
            list->setSelected(row, !list->isSelected(row));
        else
            list->setSelected(row, true);
        list->selectCallback(list->id, row);
    }
    // Finds the first row with exactly this text, or gives -1, which must not be passed on to
    // click().
    int rowOf(const char* listName, const char* text) {
        auto* list = control<Scene::HUDList>(listName);
        for (uint32_t i = 0; i < list->size(); i++)
            if (list->item(i).text == text) return int(i);
        return -1;
    }
    std::vector<std::string> rows(const char* listName) {
        std::vector<std::string> out;
        auto* list = control<Scene::HUDList>(listName);
        for (uint32_t i = 0; i < list->size(); i++) out.push_back(list->item(i).text.c_str());
        return out;
    }
    // Types into a field: its whole text, then the change callback.
    void type(const char* fieldName, const char* text) {
        auto* field = control<Scene::HUDText>(fieldName);
        field->value = text;
        // The callback runs once for the whole text, so typing character by character takes one
        // call for each stage.
        field->changeCallback(field->id);
    }
    void press(const char* buttonName) {
        auto* button = control<Scene::HUDButton>(buttonName);
        button->clickCallback(button->id);
    }

    // A mesh owned by the engine's cache; pickable: a 2 m square in its x-y plane.
    Render::Mesh* mesh(FileKey key, bool pickable = false) {
        auto* m = new Render::Mesh;
        m->engine = engine.get();
        m->key = key;
        m->radius = 1.0f;
        auto* level = new Render::MeshLevel;
        level->maxDistance = 500.0f;
        level->vertexSize = 72;
        m->levels.push_back(level);
        // Without these triangles the mesh has nothing for the mouse ray to hit. The two share the
        // diagonal from (-1, -1) to (1, 1) and fill the square at z = 0.
        if (pickable) {
            MeshTriangle a, b;
            a.vertices[0] = {-1, -1, 0}, a.vertices[1] = {-1, 1, 0}, a.vertices[2] = {1, 1, 0};
            b.vertices[0] = {-1, -1, 0}, b.vertices[1] = {1, 1, 0}, b.vertices[2] = {1, -1, 0};
            m->pickTriangles = {a, b};
        }
        // Use a key once per test: a second mesh with the same key would replace the pointer to
        // the first.
        engine->meshCache[key] = m;
        return m;
    }
    static void addSubMesh(Render::Mesh* m, const char* name, uint8_t key, uint8_t defaultVariant,
                           std::vector<std::pair<uint8_t, const char*>> variants) {
        auto* sub = new Render::SubMesh;
        sub->name = name;
        sub->setKey(key);
        // A default of 255 means that no variant is shown; otherwise it is an index into variants,
        // not an id.
        sub->setDefaultVariant(defaultVariant);
        for (const auto& v : variants) {
            Render::SubMeshVariant variant;
            variant.id = v.first;
            variant.name = v.second;
            sub->variants.push_back(variant);
        }
        m->subMeshes.push_back(sub);
    }
    // A straight piece from `from` to `to`, registered with the world.
    Scene::Track* piece(Vector3D from, Vector3D to, const Scene::ObjectHandle* owner = nullptr) {
        TrackFrame start, end;
        start.position = from;
        end.position = to;
        pieces.emplace_back(
            new Scene::Track(owner, Scene::Track::StraightChord, &start, &end, world()->newTrackId()));
        // The world is told of the piece only after pieces owns it, and TearDown undoes this in
        // the opposite order.
        world()->addTrack(pieces.back().get());
        return pieces.back().get();
    }
    Scene::TerrainSingleObject* single(Render::Mesh* m, Vector3D position, Vector3D angles = {}) {
        Vector3D scale(1, 1, 1);
        // The tile makes the object and hands back a handle. The plain pointer is valid only until
        // the object is destroyed or the world cleared.
        return dynamic_cast<Scene::TerrainSingleObject*>(
            tile()->createSingleObject(world()->newObjectId(), m, &position, &angles, &scale).get());
    }
    Scene::TerrainTrackObject* onTrack(Render::Mesh* m, Scene::Track* piece, float distance) {
        // The distance counts from the start of the piece, and the object faces along it
        // (direction 1). Both offsets start at zero.
        TrackPosition p = TrackPosition::fromDistance(piece, distance, 1);
        Vector3D zero, scale(1, 1, 1);
        return dynamic_cast<Scene::TerrainTrackObject*>(
            tile()->createTrackObject(world()->newObjectId(), m, &p, &zero, &zero, &scale).get());
    }
};

}  // namespace editortest
