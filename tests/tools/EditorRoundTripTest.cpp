// The route editor's whole round trip on a copy of the sample data whose pack
// folder ("Data/Sample") differs in case from the pack name the lists show
// ("sample"): the tools, driven through their menu commands, lists, fields,
// buttons, keys and mouse clicks, change the map; it is saved, loaded into a
// fresh world and compared, and saved again byte for byte the same. The
// catalogue's straight laid on open ground stands on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "SampleEditor.h"
#include "fixtures/TrackHands.h"
#include "editor/ObjectEditorEdit.h"
#include "editor/WireEditor.h"
#include "foundation/PackIndex.h"
#include "foundation/VariableValue.h"
#include "editor/EditorInputControl.h"
#include "render/Mesh.h"
#include "render/MeshRecords.h"
#include "render/SubMesh.h"
#include "scene/ControlFile.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"
#include "track/TrackPosition.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainWheel.h"
#include "tools/sample/SamplePlan.h"

namespace {

const float Pi = 3.14159265f;

// What the round trip compares, read from a world.
struct MapFacts {
    size_t tiles = 0, tracks = 0, joints = 0, objects = 0, trains = 0;
    std::vector<std::pair<int, int>> tileGrid;
    std::vector<size_t> holes;                   // terrain points per tile, in grid order
    std::vector<std::string> objectLines;        // one line per object, sorted
    std::vector<std::string> trackLines;         // one line per track, sorted
    std::vector<std::string> controlFiles;
};

std::string vec(const Vector3D& v) { return String::format("%.2f %.2f %.2f", v.x, v.y, v.z).c_str(); }

MapFacts factsOf(Scene::World& world) {
    MapFacts f;
    std::vector<Scene::TerrainTile*> tiles(world.tiles.begin(), world.tiles.end());
    std::sort(tiles.begin(), tiles.end(),
              [](Scene::TerrainTile* a, Scene::TerrainTile* b) { return a->x != b->x ? a->x < b->x : a->z < b->z; });
    for (Scene::TerrainTile* tile : tiles) {
        f.tileGrid.emplace_back(tile->x, tile->z);
        f.holes.push_back(tile->terrainPoints.size());
        for (Scene::TerrainObject* object : tile->objects) {
            std::string line = std::to_string(object->id);
            Vector3D point;
            if (object->pickPoint(&point)) line += " at " + vec(point);
            if (auto* single = dynamic_cast<Scene::TerrainSingleObject*>(object))
                line += " " + vec(single->position) + " " + vec(single->angles);
            if (auto* onTrack = dynamic_cast<Scene::TerrainTrackObject*>(object))
                line += String::format(" kind %d on %u at %.2f", int(onTrack->kind),
                                       onTrack->trackPosition.track ? onTrack->trackPosition.track->id : 0u,
                                       onTrack->trackPosition.distance)
                            .c_str();
            if (object->hasVariable(hashName("code")))
                line += std::string(" code ") + object->variable(hashName("code")).toString().c_str();
            for (const auto& selection : object->meshState.selections)
                line += " v" + std::to_string(selection.first) + "=" + std::to_string(selection.second.variant);
            f.objectLines.push_back(line);
        }
    }
    std::sort(f.objectLines.begin(), f.objectLines.end());
    for (const auto& entry : world.tracks) {
        const Scene::Track* t = entry.second;
        f.trackLines.push_back(std::to_string(entry.first) + " type " + std::to_string(t->type) + " " +
                               vec(t->start.position) + " " + vec(t->end.position) +
                               String::format(" wire %.2f %.2f rail %d", t->start.wireHeight, t->end.wireHeight,
                                              t->thirdRailSide)
                                   .c_str() +
                               " joints " + std::to_string(t->startJoint ? t->startJoint->id : 0) + " " +
                               std::to_string(t->endJoint ? t->endJoint->id : 0));
    }
    std::sort(f.trackLines.begin(), f.trackLines.end());
    for (const auto& entry : world.controlFiles) f.controlFiles.push_back(std::to_string(entry.first));
    f.tiles = world.tiles.size();
    f.tracks = world.tracks.size();
    f.joints = world.joints.size();
    f.objects = f.objectLines.size();
    return f;
}

class EditorRoundTrip : public SampleEditor {
protected:
    bool onMap(const Vector3D& point) {
        for (Scene::TerrainTile* tile : world().tiles)
            if (point.x >= tile->x * 128.0f && point.x < tile->x * 128.0f + 128 && point.z >= tile->z * 128.0f &&
                point.z < tile->z * 128.0f + 128)
                return true;
        return false;
    }
    // A free track end: the end of a piece without a joint, or whose joint
    // has no partner and no other piece; its pose points out of the piece.
    bool freeEnd(Scene::Track** track, uint8_t* which) {
        for (const auto& entry : world().tracks) {
            Scene::Track* t = entry.second;
            for (uint8_t e = 0; e < 2; ++e) {
                Scene::TrackJoint* joint = e ? t->endJoint : t->startJoint;
                if (joint && (joint->partner || joint->branches.size() != 1)) continue;
                Vector3D angles = e ? t->end.angles : t->start.angles;
                if (!e) angles.y += Pi;
                const Vector3D ahead =
                    (e ? t->end.position : t->start.position) + Vector3D(std::sin(angles.y), 0, std::cos(angles.y)) * 80;
                if (!onMap(ahead)) continue;  // room for three pieces
                *track = t;
                *which = e;
                return true;
            }
        }
        return false;
    }
    // Lays a piece of the chosen catalogue item from the end of a piece in a
    // track mode: point at the end, press the mode key, point at the target,
    // click.
    Scene::Track* layFrom(Scene::Track* from, uint8_t which, int modeKey, float ahead, float aside) {
        const Vector3D position = which ? from->end.position : from->start.position;
        Vector3D angles = which ? from->end.angles : from->start.angles;
        if (!which) angles.y += Pi;
        const Vector3D forward(std::sin(angles.y), 0, std::cos(angles.y));
        const Vector3D right(forward.z, 0, -forward.x);
        aim(position - forward * 1.0f);  // just inside the piece that ends there
        frame();
        key(modeKey);
        aim(position + forward * ahead + right * aside);
        frame();
        const size_t before = world().tracks.size();
        click();
        if (world().tracks.size() <= before) return nullptr;
        return world().tracks.rbegin()->second;
    }
    // The saved "Sample Line" loaded into a fresh world: its facts, and what
    // the load printed.
    MapFacts savedMapFacts(std::string* printed) {
        Scene::World fresh(engine.get(), game.get());
        MapFile map(&fresh, game.get());
        const SavedLoad load = loadSaved(map);
        EXPECT_TRUE(load.opened);
        EXPECT_TRUE(load.loaded);
        *printed = load.printed;
        const MapFacts facts = factsOf(fresh);
        fresh.clear();
        return facts;
    }
};

}  // namespace

TEST_F(EditorRoundTrip, EveryToolsChangeSurvivesSaveAndLoad) {
    // The pack folder is "Sample"; the lists show "sample".
    std::vector<String> packs;
    listPacks(packs);
    ASSERT_NE(std::find(packs.begin(), packs.end(), String("sample")), packs.end());
    openSampleLine();
    ASSERT_FALSE(editor->mapFile->damaged);
    const MapFacts original = factsOf(world());
    ASSERT_GT(original.tracks, 0u);

    // Objects > Add object: a building on open ground.
    Scene::TerrainTile* home = *world().tiles.begin();
    const Vector3D ground(home->x * 128.0f + 100.0f, 0, home->z * 128.0f + 100.0f);
    editor->onCommand(301);
    choose("addobj_packlist", "sample");
    choose("addobj_objlist", "Building");
    aim(ground);
    const size_t objectsBefore = factsOf(world()).objects;
    click();
    ASSERT_EQ(factsOf(world()).objects, objectsBefore + 1) << "the building is placed";
    auto* building = dynamic_cast<Scene::TerrainSingleObject*>(home->objects.back());
    ASSERT_TRUE(building);

    // Laying track: a straight, a curve and an s-bend, each from the free end
    // the last one left, joined to the existing line.
    editor->onCommand(401);
    choose("addtrk_packlist", "sample");
    choose("addtrk_objlist", "Straight track");
    Scene::Track* line = nullptr;
    uint8_t lineEnd = 0;
    ASSERT_TRUE(freeEnd(&line, &lineEnd)) << "the sample line has a free end";
    const uint32_t lineId = line->id;
    Scene::Track* straight = layFrom(line, lineEnd, EditorTrackStraight, 20, 0);
    ASSERT_TRUE(straight) << "straight";
    Scene::Track* curve = layFrom(straight, 1, EditorTrackCurve, 20, 5);
    ASSERT_TRUE(curve) << "curve";
    Scene::Track* bend = layFrom(curve, 1, EditorTrackSBend, 20, 3);
    ASSERT_TRUE(bend) << "s-bend";
    EXPECT_EQ(straight->type, 2);
    EXPECT_EQ(curve->type, 4);
    EXPECT_EQ(bend->type, 3);
    EXPECT_NEAR((straight->end.position - straight->start.position).length(), 20.0f, 1.0f) << "follows the mouse";
    Scene::TrackJoint* lineJoint = lineEnd ? line->endJoint : line->startJoint;
    ASSERT_TRUE(lineJoint && straight->startJoint)
        << "line end " << int(lineEnd) << " joint " << lineJoint << " at " << vec(lineEnd ? line->end.position : line->start.position)
        << "; straight " << vec(straight->start.position) << " -> " << vec(straight->end.position) << " joint "
        << straight->startJoint << " type " << int(straight->type);
    EXPECT_EQ(lineJoint->partner, straight->startJoint) << "joined to the existing line";
    EXPECT_EQ(straight->endJoint->partner, curve->startJoint);
    EXPECT_EQ(curve->endJoint->partner, bend->startJoint);
    const uint32_t joinedTo = lineJoint->id;
    (void)lineId;
    const uint32_t straightId = straight->id, curveId = curve->id, bendId = bend->id;

    // A start marker on the new straight, placed with the object tool near
    // its far end: a consist placed there stands towards the old line, whose
    // buffer stop a metre past the joint leaves it some 19 m.
    editor->onCommand(301);
    choose("addobj_packlist", "sample");
    choose("addobj_objlist", "Start marker");
    aim(straight->start.position + (straight->end.position - straight->start.position) * 0.9f);
    click();
    Scene::TerrainTrackObject* marker = nullptr;
    for (Scene::TerrainTile* tile : world().tiles)
        for (Scene::TerrainObject* object : tile->objects)
            if (auto* t = dynamic_cast<Scene::TerrainTrackObject*>(object))
                if (t->trackPosition.track == straight) marker = t;
    ASSERT_TRUE(marker) << "the marker sits on the straight";

    // Objects > Edit object: a click selects (marked, fields filled); the
    // building gets a variant of a part its mesh is given here, the marker
    // the code "Depot".
    ASSERT_TRUE(building->mesh);
    auto* roof = new Render::SubMesh;
    roof->name = "roof";
    roof->setKey(3);
    roof->setDefaultVariant(0);
    for (uint8_t id : {0, 1}) {
        Render::SubMeshVariant variant;
        variant.id = id;
        variant.name = id ? "gable" : "flat";
        roof->variants.push_back(std::move(variant));
    }
    building->mesh->subMeshes.push_back(roof);
    // The sample's meshes carry no pick triangles, which the mouse ray of the
    // selection needs: the building and the marker get a square 1 m up.
    for (Render::Mesh* m : {building->mesh, marker->mesh}) {
        ASSERT_TRUE(m);
        if (!m->pickTriangles.empty()) continue;
        for (int half = 0; half < 2; ++half) {
            MeshTriangle triangle;
            triangle.vertices[0] = Vector3D(-3, 1, -3);
            triangle.vertices[1] = half ? Vector3D(3, 1, 3) : Vector3D(3, 1, -3);
            triangle.vertices[2] = half ? Vector3D(-3, 1, 3) : Vector3D(3, 1, 3);
            m->pickTriangles.push_back(triangle);
        }
    }
    editor->onCommand(302);
    aim(ground);
    click();
    EXPECT_EQ(building->selected, 1);
    ASSERT_EQ(control<Scene::HUDList>("editobj_submesh")->size(), 1u);
    choose("editobj_submesh", "roof");
    choose("editobj_submeshpart", "gable");
    EXPECT_EQ(building->subMeshSelection(3).variant, 1);
    aim(marker->worldPosition);
    click();
    EXPECT_EQ(building->selected, 0) << "the mark follows the selection";
    EXPECT_EQ(marker->selected, 1);
    auto* variables = control<Scene::HUDList>("editobj_variables");
    ASSERT_TRUE(variables && variables->size() == 1u);
    choose("editobj_variables", variables->item(0).text.c_str());
    type("editobj_variable", "Depot");
    EXPECT_STREQ(marker->variable(hashName("code")).toString().c_str(), "Depot");
    key(EditorCancel);
    frame();
    EXPECT_EQ(marker->selected, 0) << "the mark goes with the tool";

    // Track > Wire: an overhead wire height at the straight's end and a
    // third rail on the curve. The markers' meshes are not in the sample, so
    // the tool's click is given the marker the mouse would have hit.
    editor->onCommand(403);
    auto* wire = dynamic_cast<WireEditor*>(editor->activeTool());
    ASSERT_TRUE(wire);
    press("editwire_apply");
    type("editwire_height", "5.80");
    wire->applyClick(straight, 1, nullptr);
    press("editwire_toggletr");
    wire->applyClick(nullptr, 0, curve);
    EXPECT_FLOAT_EQ(straight->end.wireHeight, 5.8f);
    EXPECT_EQ(curve->thirdRailSide, 1);

    // Terrain: add two neighbours by clicking near free edges, remove one,
    // cut a hole into the first.
    auto freeNorth = [&]() -> Scene::TerrainTile* {
        for (Scene::TerrainTile* tile : world().tiles)
            if (!tile->hasNeighbour(0)) return tile;
        return nullptr;
    };
    editor->onCommand(203);
    const size_t tilesBefore = world().tiles.size();
    Scene::TerrainTile* south = freeNorth();
    ASSERT_TRUE(south);
    testing::internal::CaptureStdout();
    aim(Vector3D(south->x * 128.0f + 64, 0, south->z * 128.0f + 125));
    click();
    ASSERT_EQ(world().tiles.size(), tilesBefore + 1) << testing::internal::GetCapturedStdout();
    Scene::TerrainTile* second = freeNorth();
    aim(Vector3D(second->x * 128.0f + 64, 0, second->z * 128.0f + 125));
    click();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(world().tiles.size(), tilesBefore + 2);
    Scene::TerrainTile* added = freeNorth();  // the last one added
    editor->onCommand(204);
    aim(Vector3D(added->x * 128.0f + 64, 0, added->z * 128.0f + 64));
    click();
    ASSERT_EQ(world().tiles.size(), tilesBefore + 1);
    editor->onCommand(206);
    aim(Vector3D(home->x * 128.0f + 30, 0, home->z * 128.0f + 30));
    click();

    // Traffic control > files: attach a ".ctr" file of the pack.
    std::ofstream(work + "/Data/Sample/Control/Extra.ctr", std::ios::binary)
        << readFile(work + "/Data/Sample/Control/Sample Line.ctr");
    const size_t filesBefore = world().controlFiles.size();
    editor->onCommand(601);
    choose("controls_packs", "sample");
    choose("controls_files", "Extra.ctr");
    press("controls_add");
    EXPECT_EQ(world().controlFiles.size(), filesBefore + 1);

    // Vehicles > Add vehicle: a consist of one sample car at the new marker.
    editor->onCommand(501);
    choose("addveh_packlist", "sample");
    choose("addveh_vehlist", "Sample car");
    press("addveh_addcon");
    choose("addveh_spawnlist", "Depot");
    press("addveh_ok");
    // Map files hold no vehicles (activities place them): the consist must
    // leave the saved map as it is.
    EXPECT_EQ(editor->mapFile->trains.size(), 1u) << "the consist stands at the marker";

    // The map is saved, loaded into a fresh world and compared.
    const MapFacts edited = factsOf(world());
    editor->onCommand(103);
    EXPECT_TRUE(Platform::shownMessages().empty());
    const std::string saved = readFile(mapPath("Sample Line.map"));
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(std::ifstream(mapPath("Sample Line.map.tmp")).good());
    EXPECT_FALSE(std::ifstream(work + "/Data/sample").good());
    editor.reset();
    EXPECT_TRUE(Consist::all().empty()) << "the placed consist goes with the editor, before the track";
    world().clear();

    Scene::World fresh(engine.get(), game.get());
    {
        MapFile map(&fresh, game.get());
        const SavedLoad load = loadSaved(map);
        ASSERT_TRUE(load.opened);
        EXPECT_TRUE(load.loaded);
        const MapFacts loaded = factsOf(fresh);
        EXPECT_EQ(loaded.tileGrid, edited.tileGrid);
        EXPECT_EQ(loaded.holes, edited.holes);
        EXPECT_EQ(loaded.objectLines, edited.objectLines);
        EXPECT_EQ(loaded.trackLines, edited.trackLines);
        EXPECT_EQ(loaded.controlFiles, edited.controlFiles);
        EXPECT_EQ(loaded.joints, edited.joints);
        auto holds = [&](const char* text) {
            for (const std::string& line : loaded.objectLines)
                if (line.find(text) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(holds(("kind 34 on " + std::to_string(straightId)).c_str()) && holds(" code Depot")) << "the marker";
        EXPECT_TRUE(holds(" v3=1")) << "the building's variant";
        EXPECT_EQ(loaded.tiles, original.tiles + 1);
        EXPECT_EQ(loaded.objects, original.objects + 5) << "building, marker and three pieces";
        size_t wired = 0;
        for (const std::string& line : loaded.trackLines) wired += line.find("wire 0.00 5.80 rail 0") != std::string::npos;
        EXPECT_EQ(wired, 1u);
        ASSERT_TRUE(fresh.tracks.count(straightId) && fresh.tracks.count(curveId) && fresh.tracks.count(bendId));
        EXPECT_EQ(fresh.tracks[straightId]->startJoint->partner->id, joinedTo);

        // Saved again, the file is the same byte for byte.
        {
            FileStream out((work + "/again.map").c_str(), 2);
            map.save(out, "sample", "Sample Line");
        }
        const std::string again = readFile(work + "/again.map");
        size_t differs = 0;
        while (differs < again.size() && differs < saved.size() && again[differs] == saved[differs]) ++differs;
        EXPECT_TRUE(again == saved) << "sizes " << again.size() << " and " << saved.size() << ", first difference at "
                                    << differs;
        fresh.clear();
    }
}

TEST_F(EditorRoundTrip, ANewMapGetsGroundTrackAndIsSavedAndReopened) {
    openSampleLine();
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "running the line changes nothing a save writes";

    // Map > New: one tile at (0, 0), shown from where the camera now stands.
    editor->onCommand(101);
    EXPECT_TRUE(Platform::shownMessages().empty()) << "nothing to ask about";
    ASSERT_EQ(factsOf(world()).tileGrid, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(world().tracks.size(), 0u);
    EXPECT_STREQ(editor->mapFile->header.name.c_str(), "New map");
    EXPECT_EQ(engine->cameraPosition, Vector3D(64, 40, -40)) << "the camera looks at the new ground";
    Scene::TerrainTile* first = world().tiles.front();
    engine->terrainQueue.clear();
    world().render();
    ASSERT_EQ(engine->terrainQueue.size(), 1u) << "the tile is drawn";
    EXPECT_EQ(engine->terrainQueue.front().mesh, first->mesh());
    engine->terrainQueue.clear();

    // Terrain > Add tile: a click near the north edge adds the tile beyond it.
    editor->onCommand(203);
    testing::internal::CaptureStdout();
    aim(Vector3D(64, 0, 124));
    click();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(factsOf(world()).tileGrid, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));

    // Track > Add track: a straight on the new ground.
    editor->onCommand(401);
    choose("addtrk_packlist", "sample");
    choose("addtrk_objlist", "Straight track");
    aim(Vector3D(64, 0, 40));
    frame();
    click();
    ASSERT_EQ(world().tracks.size(), 1u) << "a piece is laid";
    const MapFacts edited = factsOf(world());
    EXPECT_TRUE(editor->hasUnsavedEdits());

    // Map > Save as "Fresh" in the sample pack, then opened again.
    editor->onCommand(104);
    choose("saver_pack", "sample");
    type("saver_name", "Fresh");
    press("saver_save");
    EXPECT_FALSE(editor->hasUnsavedEdits());
    editor.reset();
    world().clear();
    testing::internal::CaptureStdout();
    editor.reset(new Editor(game.get(), "sample", "Fresh.map"));
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(editor->mapFile->damaged);
    const MapFacts reopened = factsOf(world());
    EXPECT_EQ(reopened.tileGrid, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    EXPECT_EQ(reopened.trackLines, edited.trackLines);
    EXPECT_EQ(reopened.objects, 1u) << "the piece's object";
    EXPECT_STREQ(editor->mapFile->header.name.c_str(), "New map");
    EXPECT_TRUE(Platform::shownMessages().empty());
}

// The catalogue's straight laid on open ground stands on it as the line's
// own track does: its bed shows above the ground, its rail top, where the
// track runs, half a metre up.
TEST_F(EditorRoundTrip, StraightLaidOnTheGroundStandsOnIt) {
    openSampleLine();
    Scene::TerrainTile* home = *world().tiles.begin();
    aim(Vector3D(home->x * 128.0f + 100.0f, 0, home->z * 128.0f + 100.0f));
    Vector3D ground, angles;
    Scene::TerrainTile* tile = nullptr;
    TrackPosition onTrack;
    ASSERT_TRUE(world().pick(&ground, &angles, &tile, &onTrack));
    ASSERT_EQ(onTrack.track, nullptr) << "open ground";

    editor->onCommand(401);
    choose("addtrk_packlist", "sample");
    choose("addtrk_objlist", "Straight track");
    const size_t before = world().tracks.size();
    frame();
    click();
    ASSERT_EQ(world().tracks.size(), before + 1);
    Scene::Track* laid = world().tracks.rbegin()->second;
    auto* piece = dynamic_cast<Scene::TerrainSingleObject*>(laid->owner.get());
    ASSERT_TRUE(piece && piece->mesh);
    EXPECT_NEAR(piece->position.y, ground.y, 0.01f) << "the piece stands on the picked ground";
    const float railTop = laid->start.position.y - piece->position.y;
    EXPECT_NEAR(railTop, 0.5f, 0.01f);
    EXPECT_NEAR(laid->end.position.y - piece->position.y, railTop, 0.01f);
    // The ballast (the mesh's outermost parts across) shows above the ground
    // and sinks into it no deeper than under the line's own track.
    float low = 1e9f, high = -1e9f, ballastTop = -1e9f;
    for (const MeshTriangle& t : piece->mesh->pickTriangles)
        for (const Vector3D& v : t.vertices) {
            low = std::min(low, v.y), high = std::max(high, v.y);
            if (std::fabs(v.x) > 1.5f) ballastTop = std::max(ballastTop, v.y);
        }
    EXPECT_GE(low, -0.3f);
    EXPECT_GT(ballastTop, 0.2f);
    EXPECT_NEAR(high, railTop, 0.01f) << "the rails' top where the track runs";
}

// Objects > Edit object on the sample line: a click on a track-carrying
// object, Delete, Map > Save. The saved map loads into a fresh world without
// a "Cannot find" line and gives back the network the editor had, and Map >
// Load and Map > New afterwards go on from there.
TEST_F(EditorRoundTrip, DeletingTrackSavesAMapThatLoadsTheSameNetwork) {
    const sample::LinePlan plan = sample::samplePlan();
    const sample::StationPlan& westgate = plan.stations.front();
    const Vector3D platforms = plan.rowPoint(sample::RowA, 0.5f * (westgate.start + westgate.end));
    const FileKey platformMesh = hashPackFile(sample::Pack, "/Meshes/platform.msh");
    auto liveObjectsOn = [](const Scene::Track* t) {
        size_t n = 0;
        for (const Scene::ObjectHandle& h : t->objects) n += h.isAlive();
        return n;
    };
    auto carriesATurnout = [](const Scene::TerrainObject* o) {
        for (const Scene::TrackJoint* j : o->ownJoints)
            if (j->branches.size() > 1) return true;
        return false;
    };
    // The object of each kind nearest the Westgate platforms, and where the
    // mouse points to select it.
    auto find = [&](const std::string& kind, Vector3D* at) -> Scene::TerrainObject* {
        Scene::TerrainObject* best = nullptr;
        float bestDistance = 1e9f;
        for (Scene::TerrainTile* tile : world().tiles)
            for (Scene::TerrainObject* object : tile->objects) {
                auto* single = dynamic_cast<Scene::TerrainSingleObject*>(object);
                if (!single) continue;
                Vector3D point = single->position;
                bool fits = false;
                if (kind == "platform") {
                    fits = object->meshKey() == platformMesh;
                    point.y = 0.5f;
                } else if (object->ownTracks.size() == 1) {
                    const Scene::Track* t = object->ownTracks.front();
                    t->getPose(0.5f, &point, nullptr);
                    fits = kind == "turnout" ? carriesATurnout(object)
                         : kind == "standing" ? liveObjectsOn(t) > 0 && !carriesATurnout(object)
                                              : liveObjectsOn(t) == 0 && !carriesATurnout(object);
                }
                const float d = (point - platforms).length();
                if (fits && d < bestDistance) {
                    best = object;
                    bestDistance = d;
                    *at = point;
                }
            }
        return best;
    };

    const char* kinds[] = {"plain", "turnout", "standing", "platform"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        Platform::clearShownMessages();
        const std::string opened = openPristine();
        ASSERT_FALSE(editor->mapFile->damaged);
        EXPECT_EQ(opened.find("Cannot find"), std::string::npos) << opened;

        Vector3D at;
        Scene::TerrainObject* target = find(kind, &at);
        ASSERT_TRUE(target);
        const size_t tracksBefore = world().tracks.size();
        const size_t carried = target->ownTracks.size();
        editor->onCommand(302);
        aim(at);
        click();
        auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
        ASSERT_TRUE(tool);
        ASSERT_EQ(tool->selection.get(), target) << "the click selects it";
        fixtures::pressDelete(*this, target);
        frame();
        EXPECT_EQ(world().tracks.size(), tracksBefore - carried);
        const MapFacts edited = factsOf(world());
        const std::string saving = save();
        EXPECT_TRUE(Platform::shownMessages().empty()) << saving;
        EXPECT_FALSE(editor->hasUnsavedEdits());
        EXPECT_FALSE(std::ifstream(mapPath("Sample Line.map.tmp")).good());

        {
            std::string loading;
            const MapFacts loaded = savedMapFacts(&loading);
            EXPECT_EQ(loading.find("Cannot find"), std::string::npos) << loading;
            EXPECT_EQ(loaded.trackLines, edited.trackLines);
            EXPECT_EQ(loaded.objectLines, edited.objectLines);
            EXPECT_EQ(loaded.joints, edited.joints);
        }

        // Map > Load of the saved map, then Map > New: nothing asked, nothing
        // printed about the network.
        editor->onCommand(102);
        choose("loader_pack", "sample");
        choose("loader_file", "Sample Line.map");
        testing::internal::CaptureStdout();
        press("loader_load");
        const std::string reloading = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reloading.find("Cannot find"), std::string::npos) << reloading;
        EXPECT_EQ(factsOf(world()).trackLines, edited.trackLines);
        for (int i = 0; i < 5; ++i) frame();
        editor->onCommand(101);
        EXPECT_EQ(world().tracks.size(), 0u);
        EXPECT_TRUE(Platform::shownMessages().empty());
        editor.reset();
        world().clear();
    }
}

// A consist placed in the editor stands on the track that Edit object
// deletes: it goes with the track, before the track is freed, and the map
// saves, runs on and starts afresh.
TEST_F(EditorRoundTrip, DeletingTrackUnderAPlacedConsistTakesTheConsistAlong) {
    openSampleLine();
    // A piece of the line beside the Westgate platforms, nothing on it.
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D at = plan.rowPoint(sample::RowA, 40.0f);
    Scene::Track* under = nullptr;
    for (const auto& entry : world().tracks) {
        Vector3D middle;
        entry.second->getPose(0.5f, &middle, nullptr);
        if (!under || (middle - at).length() < ((under->start.position + under->end.position) * 0.5f - at).length())
            under = entry.second;
    }
    ASSERT_TRUE(under);
    Vector3D middle;
    under->getPose(0.5f, &middle, nullptr);

    editor->onCommand(501);
    choose("addveh_packlist", "sample");
    choose("addveh_vehlist", "Sample car");
    press("addveh_addcon");
    aim(middle);
    click();
    ASSERT_EQ(editor->mapFile->trains.size(), 1u) << "the car stands on the piece";
    Train* car = editor->mapFile->trains.begin()->second;
    bool onPiece = false;
    for (TrainBogie* bogie : car->bogies)
        for (TrainWheel* wheel : bogie->wheels) onPiece |= wheel->trackPosition.track == under;
    ASSERT_TRUE(onPiece);
    const Scene::ObjectHandle carHandle = car->handle();
    editor->followFirstVehicle();

    auto* carrier = dynamic_cast<Scene::TerrainObject*>(under->owner.get());
    ASSERT_TRUE(carrier);
    editor->onCommand(302);
    aim(middle);
    click();
    auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
    ASSERT_TRUE(tool);
    ASSERT_EQ(tool->selection.get(), carrier);
    fixtures::pressDelete(*this, carrier);
    EXPECT_FALSE(carHandle.isAlive());
    EXPECT_TRUE(editor->mapFile->trains.empty());
    EXPECT_EQ(editor->followedTrain, nullptr);
    for (int i = 0; i < 20; ++i) frame();
    const std::string saving = save();
    EXPECT_TRUE(Platform::shownMessages().empty()) << saving;
    editor->onCommand(101);
    EXPECT_TRUE(Platform::shownMessages().empty());
    EXPECT_EQ(world().tracks.size(), 0u);
}

// Terrain > Remove tile on a tile that the line crosses: the map saved
// afterwards loads without a "Cannot find" line.
TEST_F(EditorRoundTrip, RemovingATileWithTrackSavesAMapThatLoads) {
    openSampleLine();
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D at = plan.rowPoint(sample::RowA, 40.0f);
    Scene::TerrainTile* crossed = world().tileAt(at);
    ASSERT_TRUE(crossed);
    editor->onCommand(204);
    aim(at);
    Platform::queueAnswer(0);  // "Remove" to the question what goes with it
    click();
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    Platform::clearShownMessages();
    ASSERT_EQ(world().tileAt(at), nullptr) << "the tile is removed";
    for (int i = 0; i < 5; ++i) frame();
    const MapFacts edited = factsOf(world());
    save();
    EXPECT_TRUE(Platform::shownMessages().empty());

    std::string loading;
    const MapFacts loaded = savedMapFacts(&loading);
    EXPECT_EQ(loading.find("Cannot find"), std::string::npos) << loading;
    EXPECT_EQ(loaded.trackLines, edited.trackLines);
}
