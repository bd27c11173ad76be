// The sample-data tool: the pack it writes is found by the pack index, its
// map is listed with its header and loads into a world with the tiles, the
// track network, the objects (their meshes loading from the pack) and the
// traffic-control system; its activity plays on that map.
#include "tools/sample/SampleData.h"
#include "tools/sample/SamplePlan.h"
#include "foundation/XMLNode.h"
#include "traffic/Junction.h"
#include "track/TrackBranch.h"
#include "fixtures/FilesDatWriter.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "foundation/Stream.h"
#include "foundation/VariableValue.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/TerrainTile.h"
#include "scene/TerrainSingleObject.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Signal.h"
#include <cmath>
#include <cstring>
#include <memory>
#include <map>

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <set>

#include "activity/Activity.h"
#include "editor/Editor.h"
#include "editor/EditorCatalog.h"
#include "editor/EditorFeature.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/DirectoryEntry.h"
#include "game/Game.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"
#include "hud/HUDList.h"
#include "hud/HUDMenu.h"
#include "hud/HUDMenuBar.h"
#include "hud/HUDText.h"
#include "render/Mesh.h"
#include "render/MeshLevel.h"
#include "render/MeshMaterial.h"
#include "traffic/SignalState.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCarDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

namespace {

// Writes a fresh copy of the sample data into a temporary directory before each test, then lets
// the test read it back through the same loaders that the game, the activity and the editor use.
// The generator must succeed silently in SetUp before a test body runs. The pack index is shared
// by the whole process, so it is reset once the files are written and again at the end. Expected
// counts come mostly from sample::samplePlan(), so they follow the plan when it changes. Tests
// that need an engine draw on a recording device and need no graphics card.
class SampleDataTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string work;

    void SetUp() override {
        // OpenAL Soft reads this variable when it picks its output, so it has to be set before a
        // sound device is opened. The null driver lets the tests run on a machine without audio;
        // the 1 replaces a value already in the environment.
        setenv("ALSOFT_DRIVERS", "null", 1);
        work = dir.path() + "/work";
        // The generator's output is caught so that it can be checked below: a complaint that still
        // ends with result 0 fails the test too.
        testing::internal::CaptureStdout();
        const int result = sample::makeSampleData(work);
        const std::string printed = testing::internal::GetCapturedStdout();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // half-written data.
        ASSERT_EQ(result, 0) << printed;
        EXPECT_EQ(printed, "") << "no file was missing or refused";
        // An index built before this point could not know the packs just written; after the reset,
        // the next lookup starts from the files now on disk.
        resetPackIndex();
    }
    // Keeps the following test, which has a directory of its own, from resolving names through
    // this one's index.
    void TearDown() override { resetPackIndex(); }
};

// Follows the route of the map menu: find the pack, list its maps, read the header, then open the
// preview by the key that the header stores.
TEST_F(SampleDataTest, PackListsTheMapWithItsHeader) {
    std::vector<String> packs;
    listPacks(packs);
    bool found = false;
    // Either spelling of the pack's name counts as found, so the test does not depend on the
    // letter case that the listing returns.
    for (const String& p : packs) found = found || p == "sample" || p == "Sample";
    EXPECT_TRUE(found);

    std::list<DirectoryEntry> maps;
    ASSERT_TRUE(listDataFiles("Sample", "Maps", maps, "*.map"));
    // Fatal because front() on an empty list is undefined. A second map in the pack would fail
    // here as well.
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps.front().name, "Sample Line.map");

    std::unique_ptr<FileStream> stream(openDataFile("Sample", "Maps/Sample Line.map"));
    ASSERT_TRUE(stream);
    const MapHeader header = readMapHeader(stream.get());
    EXPECT_TRUE(header.valid());
    // The key is a hash of the pack name and the path with its leading slash, unlike the path
    // given to openDataFile above. Dropping the slash here would hash another string.
    EXPECT_EQ(header.name, "Sample Line");
    // The preview the menu shows opens by the key in the header.
    EXPECT_EQ(header.previewKey, hashPackFile("Sample", "/Maps/Sample Line.png"));
    // Opening by key alone shows that the header is enough to reach the picture, with no name at
    // hand.
    std::unique_ptr<FileStream> preview(openDataFile(header.previewKey));
    EXPECT_TRUE(preview);
}

// Loads the map into a bare world without a Game and compares what arrives with the plan: first
// meshes and textures, then the traffic-control system and its track objects, last the joints of
// the track network.
TEST_F(SampleDataTest, MapLoadsWithTilesTrackAndObjects) {
    const sample::LinePlan plan = sample::samplePlan();
    // The backend is chosen before the engine is created, to match the recording device that the
    // engine is given.
    gpu::selectBackend(gpu::Backend::Recording);
    RenderSettings settings;
    settings.fullscreen = 0;
    std::unique_ptr<Render::DXRenderEngine> engine(
        Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
    // Declared after the engine and so destroyed before it: the world's objects refer to meshes
    // and textures obtained through the engine.
    Scene::World world(engine.get(), nullptr);
    {
        std::unique_ptr<FileStream> stream(openDataFile("Sample", "Maps/Sample Line.map"));
        ASSERT_TRUE(stream);
        MapFile map(&world, nullptr);
        // The loader reports problems on standard output, so an empty capture means that it had
        // nothing to report.
        testing::internal::CaptureStdout();
        map.load(*stream);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_GT(engine->cameraPosition.z, 0.0f) << "camera read from the file";

        // Every object has its mesh and every material its texture from the pack.
        for (Scene::TerrainTile* tile : world.tiles)
            for (Scene::TerrainObject* object : tile->objects) {
                // Fatal, since the loops below go through the mesh's levels.
                ASSERT_NE(object->mesh, nullptr) << "mesh of object " << object->id;
                for (Render::MeshLevel* level : object->mesh->levels)
                    for (Render::MeshMaterial* material : level->materials)
                        EXPECT_NE(material->colourTexture, nullptr);
            }

        // The map brings the traffic-control system of the plan, and the
        // track objects are bound to it.
        const std::vector<std::shared_ptr<Control>> systems = world.controls();
        // Exactly one system is expected, and the reference below takes the first, so an empty
        // list must stop the test here.
        ASSERT_EQ(systems.size(), 1u);
        Control& system = *systems[0];
        EXPECT_EQ(system.blocks.size(), plan.blocks.size());
        for (const sample::SwitchPlan& s : plan.switches) EXPECT_NE(system.findJunction(s.name.c_str()), nullptr) << s.name;
        for (const char* platform : {"WG1", "WG2", "MK1", "MK2", "RS1", "RS2", "EG1", "EG2"})
            EXPECT_NE(system.findPlatform(platform), nullptr) << platform;
        int joints = 0, signals = 0, stops = 0, buffers = 0;
        // Collects the distinct signals that the posts point to. Together with the plain count it
        // shows a one-to-one match: two posts bound to the same signal would keep the count right
        // but leave this set one short.
        std::set<TrafficControl::Signal*> posts;
        for (Scene::TerrainTile* tile : world.tiles)
            for (Scene::TerrainObject* object : tile->objects) {
                auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object);
                if (!o) continue;
                if (o->kind == Scene::TrackObjectKinds::BlockJoint) {
                    ++joints;
                    EXPECT_TRUE(o->controlCursor.isValid());
                    // A block joint separates two blocks; the same block on both sides would mean
                    // that the joint was bound at the wrong place.
                    EXPECT_NE(o->controlCursor.block, o->controlCursor.nextBlock);
                }
                if (o->kind == Scene::TrackObjectKinds::Signal) {
                    ++signals;
                    EXPECT_NE(o->signal, nullptr);
                    posts.insert(o->signal);
                }
                if (o->kind == Scene::TrackObjectKinds::PlatformStop) ++stops;
                if (o->kind == Scene::TrackObjectKinds::BufferStop) ++buffers;
            }
        // A joint where two blocks meet along a track and on every diagonal.
        int boundaries = 0, crossoverEnds = 0;
        // A block that starts beyond the beginning of its row meets a neighbour there; the row's
        // first block does not count. Blocks starting at 0, 100 and 250 on a row from 0 give two
        // boundaries.
        for (const sample::BlockPlan& b : plan.blocks) boundaries += b.s0 > plan.rows[size_t(b.row)].from ? 1 : 0;
        // The conditional picks which counter to raise. A switch without a partner has a diagonal
        // of its own and adds one joint. Partnered switches are the two ends of one crossover, so
        // they are counted apart and halved below: four of them give two joints.
        for (const sample::SwitchPlan& w : plan.switches) (w.partner.empty() ? boundaries : crossoverEnds) += 1;
        EXPECT_EQ(joints, boundaries + crossoverEnds / 2);
        EXPECT_EQ(size_t(signals), system.signals.size()) << "a post for every signal";
        EXPECT_EQ(posts.size(), system.signals.size());
        // The fixed 9 covers the platforms, the rest grows with the depot. With five depot tracks
        // the sum is 14.
        EXPECT_EQ(stops, 9 + plan.depotTracks) << "one per platform and direction served, one per depot track";
        // With five depot tracks this is 2 + 2 + 5 - 1 = 8. The same number is used again below,
        // where the open track ends must equal the buffer stops.
        EXPECT_EQ(buffers, 2 + 2 + plan.depotTracks - 1) << "at every end of the network";

        // The switches' beds follow the points.
        int linked = 0;
        // Counts track pieces and not carriers, so a carrier that owns two tracks counts twice.
        // That is why the check below is a lower bound and not an equality.
        for (const auto& entry : world.tracks)
            if (auto* carrier = dynamic_cast<Scene::TerrainObject*>(entry.second->owner.get()))
                if (carrier->junction) ++linked;
        EXPECT_GE(linked, int(plan.switches.size())) << "every switch's carrier";

        // Every piece is joined at both ends but at the buffer stops, and
        // runs above the ground.
        int open = 0, switches = 0;
        for (const auto& entry : world.tracks) {
            Scene::Track* track = entry.second;
            // Adds one for each end without a joint, so a piece lying alone would add two. The
            // total is compared with the buffer stops after the loops: a gap in the line raises it
            // above that number.
            open += (track->startJoint ? 0 : 1) + (track->endJoint ? 0 : 1);
            // Only the two ends are measured, by the lower of them; a dip in the middle of a piece
            // would not show here.
            EXPECT_GE(std::min(track->start.position.y, track->end.position.y), 0.4f) << "piece " << track->id;
            EXPECT_NE(track->owner.get(), nullptr);
        }
        for (const auto& entry : world.joints) {
            Scene::TrackJoint* joint = entry.second;
            ASSERT_NE(joint->partner, nullptr);
            // Joints come in facing pairs, and the link must lead back to where it started. A
            // one-sided link would let a train pass in one direction only to find another joint on
            // its way back.
            EXPECT_EQ(joint->partner->partner, joint);
            for (const TrackBranch& branch : joint->branches) {
                ASSERT_NE(branch.track, nullptr);
                // The reference is checked from the track's side as well: end 0 means the track's
                // start, any other value its end, and that end must name this very joint.
                EXPECT_EQ(branch.end == 0 ? branch.track->startJoint : branch.track->endJoint, joint);
            }
            // Two branches on one joint make a switch. An extra or a lost branch anywhere in the
            // network changes this count against the plan's.
            if (joint->branches.size() == 2) ++switches;
        }
        EXPECT_EQ(open, buffers);
        EXPECT_EQ(switches, int(plan.switches.size()));
    }
    // Empties the world after the MapFile has gone out of scope and while the engine still exists.
    world.clear();
}

// Every mesh of the sample, and the editor's marker meshes in "Global", can
// be picked: a ray onto one of its pick triangles hits the mesh. The
// traffic-control system file is where the editor's control tool lists it.
TEST_F(SampleDataTest, MeshesCanBePickedAndTheControlFileIsListed) {
    // For each mesh the test builds a ray that is certain to meet one known pick triangle, then
    // asks the mesh for the hit. After that it loads the control file by the name the listing
    // gives.
    gpu::selectBackend(gpu::Backend::Recording);
    RenderSettings settings;
    settings.fullscreen = 0;
    std::unique_ptr<Render::DXRenderEngine> engine(
        Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
    // Pack name and path inside the pack; the path starts with a slash because the pair is hashed
    // into the mesh's key below.
    std::vector<std::pair<std::string, std::string>> meshes;
    std::list<DirectoryEntry> entries;
    ASSERT_TRUE(listDataFiles("Sample", "Meshes", entries, "*.msh"));
    for (const DirectoryEntry& e : entries) meshes.push_back({"Sample", std::string("/Meshes/") + e.name.c_str()});
    EXPECT_GE(meshes.size(), 10u);
    for (const char* marker : {"DummyWire", "DummyTR0", "DummyTRL", "DummyTRR", "DummyTC"})
        meshes.push_back({"Global", std::string("/Meshes/System/") + marker + ".msh"});
    for (const auto& m : meshes) {
        // Adds the mesh's pack and path to any failure in this pass of the loop, as the checks
        // themselves do not name it.
        SCOPED_TRACE(m.first + m.second);
        Render::Mesh* mesh = engine->getMesh(hashPackFile(m.first.c_str(), m.second.c_str()));
        ASSERT_NE(mesh, nullptr);
        // Fatal because front() is taken from this list below; a mesh without pick triangles could
        // not be selected with the mouse.
        ASSERT_FALSE(mesh->pickTriangles.empty());
        for (Render::MeshLevel* level : mesh->levels)
            for (Render::MeshMaterial* material : level->materials) EXPECT_NE(material->colourTexture, nullptr);
        const MeshTriangle& t = mesh->pickTriangles.front();
        // The centroid lies well inside the triangle, so rounding cannot push the ray past an
        // edge.
        const Vector3D centre = (t.vertices[0] + t.vertices[1] + t.vertices[2]) * (1.0f / 3.0f);
        // The cross product of two edges is perpendicular to the triangle, and its direction
        // follows the order of the vertices. The ray therefore comes from the side that this order
        // marks as the front.
        Vector3D normal = (t.vertices[1] - t.vertices[0]).cross(t.vertices[2] - t.vertices[0]);
        // Scaled to length 1 so that the ray's start below lies exactly 20 units away. A triangle
        // without area has length 0 here and gives no usable ray.
        normal = normal * (1.0f / normal.length());
        const Vector3D from = centre + normal * 20.0f;
        // Two points, not a point and a direction: the start above the triangle, then the centroid
        // it passes through.
        const float ray[6] = {from.x, from.y, from.z, centre.x, centre.y, centre.z};
        Vector3D hit;
        ASSERT_TRUE(mesh->intersectRay(ray, &hit));
        // Another part of the mesh may stand in front and be hit sooner, so only an upper limit is
        // checked. The extra 0.01 allows for rounding; a hit behind the chosen triangle would
        // exceed it.
        EXPECT_LT((hit - from).length(), 20.01f);
    }

    // The list still holds the meshes found above; emptied, its size below speaks for the control
    // files alone.
    entries.clear();
    ASSERT_TRUE(listDataFiles("Sample", "Control", entries, "*.ctr"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().name, "Sample Line.ctr");
    Scene::World world(engine.get(), nullptr);
    // Takes the bare file name, just as the listing returned it, without the Control folder. A
    // result of 0 would mean that nothing was added.
    EXPECT_NE(world.addControlFile("Sample", "Sample Line.ctr"), 0u);
    ASSERT_EQ(world.controls().size(), 1u);
    EXPECT_FALSE(world.controls()[0]->blocks.empty());
    world.clear();
}

// Starting "Sample Run" as the main menu does: the two cars stand along
// platform WG1 at Westgate in its block, and the route the activity sets
// towards Market clears the exit signal.
TEST_F(SampleDataTest, ActivityPlacesTheCarsAtThePlatformWithTheRouteSet) {
    std::list<DirectoryEntry> activities;
    ASSERT_TRUE(listDataFiles("Sample", "Activities", activities, "*.act"));
    ASSERT_EQ(activities.size(), 2u);
    // The header is read first because it names the map pack and the map file that the Activity's
    // constructor is given below.
    std::unique_ptr<FileStream> headerStream(openDataFile("Sample", "Activities/Sample Run.act"));
    const ActivityHeader header = Activity::readHeader(headerStream.get());
    EXPECT_TRUE(header.valid);
    EXPECT_EQ(header.mappack, "Sample");
    EXPECT_EQ(header.mapfile, "Sample Line.map");

    gpu::selectBackend(gpu::Backend::Recording);
    RenderSettings settings;
    settings.fullscreen = 0;
    std::unique_ptr<Render::DXRenderEngine> engine(
        Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
    Game game;
    game.engine = engine.get();
    game.world = new Scene::World(engine.get(), &game);
    testing::internal::CaptureStdout();
    std::unique_ptr<Activity> mode(new Activity(&game, "Sample", "Sample Run.act", header.mappack, header.mapfile, 0));
    // Covers the whole construction. Other output is allowed; only the two wordings of a failed
    // load are looked for.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("Cannot"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Could not"), std::string::npos) << printed;

    std::vector<Train*> cars;
    // The cars come in the order in which the container yields them, and the checks below rely on
    // it: cars[0] is the leading car and the one that is followed.
    for (const auto& entry : mode->mapFile->trains) cars.push_back(entry.second);
    ASSERT_EQ(cars.size(), 2u);
    const sample::LinePlan plan = sample::samplePlan();
    const sample::StationPlan& westgate = plan.stations.front();
    for (size_t i = 0; i < cars.size(); i++)
        for (TrainCoupler* coupler : cars[i]->couplers) {
            // Fatal, as the track position is read from the coupler next. The couplers mark both
            // ends of a car, so testing them shows that the full length stands at the platform.
            ASSERT_NE(coupler, nullptr);
            ASSERT_NE(coupler->trackPosition.track, nullptr);
            Vector3D at, angles;
            coupler->trackPosition.getPose(&at, &angles, false);
            // Turns distances along row A into world positions. The row runs along z here, so x
            // must stay the same while z lies between the platform's two ends, with 0.1 to spare.
            const Vector3D start = plan.rowPoint(sample::RowA, westgate.start), end = plan.rowPoint(sample::RowA, westgate.end);
            EXPECT_NEAR(at.x, start.x, 0.1f) << "on track A";
            EXPECT_GE(at.z, start.z - 0.1f) << "car " << i;
            EXPECT_LE(at.z, end.z + 0.1f) << "car " << i;
        }
    // Coupler 1 of the first car holds the second car, so the two form one train and do not merely
    // stand close together.
    EXPECT_EQ(cars[0]->couplers[1]->coupledVehicle, cars[1]);
    EXPECT_EQ(mode->followedTrain, cars[0]);

    ASSERT_EQ(mode->controls.size(), 1u);
    Control* system = mode->controls[0];
    EXPECT_GE(system->clock, 8u * 3600u) << "the activity's start time";
    // The clock counts seconds since midnight: 8 * 3600 = 28800. Values up to 28804 pass, which
    // leaves room for time that goes by while the activity starts.
    EXPECT_LT(system->clock, 8u * 3600u + 5u);
    // Two cars with four wheelsets give 8. A car that stood partly in the next block would leave
    // fewer here.
    EXPECT_EQ(system->findBlock("WG1")->axleCount, 8u) << "four wheelsets on each car counted";
    EXPECT_NE(system->findBlock("WGA")->setRoute, nullptr) << "route WG1 to A1 set";
    // Twenty steps of one second give the points and the signal time to react to the route before
    // the signal is read.
    for (int second = 0; second < 20; second++) game.world->update(1.0f);
    TrafficControl::Signal* exit = system->findSignal("WG1E");
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(exit->currentState, nullptr);
    EXPECT_GT(exit->currentState->signalCode, 0) << exit->currentState->name.c_str();
    ASSERT_NE(mode->panel, nullptr) << "the signalman's panel";

    // The crossover follows the points: straight on for WG1, onto the
    // diagonal for a departure from WG2.
    TrafficControl::Junction* x1 = system->findJunction("X1B");
    ASSERT_NE(x1, nullptr);
    const Scene::TrackJoint* switchJoint = nullptr;
    // The joint is found through its carrier: from a track to the object that owns it, from there
    // to the junction it is bound to, then to the one of its joints that has two branches.
    for (const auto& entry : game.world->tracks)
        if (auto* carrier = dynamic_cast<Scene::TerrainObject*>(entry.second->owner.get()))
            if (carrier->junction == x1)
                for (Scene::TrackJoint* j : carrier->ownJoints)
                    if (j->branches.size() == 2) switchJoint = j;
    ASSERT_NE(switchJoint, nullptr);
    // The value is an index into the joint's branches: 0 is the straight one and 1 the diagonal.
    EXPECT_EQ(switchJoint->selected, 0u);
    // Both routes lead to A1, so the first is given up before the second is asked for. The call
    // returns 0 on success, as setRoute does.
    EXPECT_EQ(system->cancelRoute("WG1", "A1"), 0);
    EXPECT_EQ(system->setRoute("WG2", "A1"), 0);
    for (int second = 0; second < 20; second++) game.world->update(1.0f);
    EXPECT_EQ(switchJoint->selected, 1u);
    EXPECT_GT(system->findSignal("WG2E")->currentState->signalCode, 0);

    // Ends the activity while the game, its world and the engine that it was built on still exist.
    mode.reset();
}

// The car's definition, read by the trains subsystem: a cab at each end
// with a reverser and a combined power/brake handle, electric traction fed
// by a pantograph, blended brakes, and couplers that carry power and brakes.
TEST_F(SampleDataTest, VehicleDefinitionLoadsWithCabsAndTraction) {
    testing::internal::CaptureStdout();
    // The definition is fetched by file key without a world or an engine, so a failure here points
    // to the XML or its reader and not to the placing of vehicles.
    const TrainXML* car = Train::getDefinition(hashPackFile("Sample", "/Trains/car.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no element missing or misread";
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->engineType, TRAINENGINE_ELECTRIC);
    EXPECT_GT(car->enginePower, 0.0f);
    EXPECT_GT(car->engineMaxAccel, 0.0f);
    ASSERT_EQ(car->powerSupplies.size(), 1u);
    EXPECT_EQ(car->powerSupplies[0].type, TRAINPOWER_ELECTRIC);
    EXPECT_EQ(car->powerSupplies[0].pantographs, 0xFF);
    EXPECT_EQ(car->primaryBraking, TRAINBRAKING_BLENDED);
    EXPECT_GT(car->airBrakeForce, 0.0f);
    EXPECT_GT(car->dynBrakePower, 0.0f);

    ASSERT_EQ(car->cars.size(), 1u);
    const TrainCarDef& body = car->cars[0];
    ASSERT_EQ(body.pantographs.size(), 1u);
    // The second value of the range is the upper reach; below the wire's height the car would
    // stand without power.
    EXPECT_GE(body.pantographs[0].range[1], 5.5f) << "reaches the sample line's wire";
    ASSERT_EQ(body.couplers.size(), 2u);
    for (const TrainCouplerDef& c : body.couplers) {
        // A coupler must list its own electric type as compatible, or two of these cars could not
        // be joined to each other.
        EXPECT_EQ(c.compatible.count(c.electricType), 1u);
        // Compared with the whole mask and not with zero: a coupler that carried only power or
        // only the brakes would otherwise pass.
        EXPECT_EQ(c.signals & (TRAINCOUPLER_POWER | TRAINCOUPLER_BRAKES), TRAINCOUPLER_POWER | TRAINCOUPLER_BRAKES);
    }
    ASSERT_EQ(body.cabs.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        const TrainCabDef& cab = body.cabs[i];
        // The two cabs face opposite ways, the first with -1 and the second with 1, so the order
        // of the cabs in the file matters.
        EXPECT_EQ(cab.dir, i == 0 ? -1 : 1);
        EXPECT_TRUE(cab.throttleCombined);
        EXPECT_GT(cab.throttleMax, 0.0f);
        // One handle serves both purposes, so its range has to cross zero: positive notches take
        // power, negative ones brake.
        EXPECT_LT(cab.throttleMin, 0.0f);
        ASSERT_EQ(cab.levers.count(0), 1u);
        EXPECT_EQ(cab.levers.at(0).options.size(), 3u);
        // Camera i + 1 looks out of cab i.
        EXPECT_EQ(car->cameras[i].cab, i);
        EXPECT_TRUE(car->cameras[i].cabview);
    }
}

// Driving from the activity with the keys of "Train.control": the cab
// starts switched off with the brakes on; E switches it on, F sets the
// reverser forward, Q takes power, and the train runs off towards the
// points; Z back into the brake notches stops it again.
TEST_F(SampleDataTest, KeysOfTheCabDriveTheActivitysTrain) {
    // Steps through a short drive in a fixed order, each stage building on the state the last one
    // left: cab off, cab on, forward, power, then brakes. Moving a key press changes what the
    // later checks measure.
    gpu::selectBackend(gpu::Backend::Recording);
    RenderSettings settings;
    settings.fullscreen = 0;
    std::unique_ptr<Render::DXRenderEngine> engine(
        Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
    Game game;
    game.engine = engine.get();
    game.world = new Scene::World(engine.get(), &game);
    testing::internal::CaptureStdout();
    std::unique_ptr<Activity> mode(new Activity(&game, "Sample", "Sample Run.act", "Sample", "Sample Line.map", 0));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("has no cab"), std::string::npos) << printed;

    std::vector<Train*> cars;
    for (const auto& entry : mode->mapFile->trains) cars.push_back(entry.second);
    ASSERT_EQ(cars.size(), 2u);
    TrainCab* cab = cars[0]->cabs.empty() ? nullptr : cars[0]->cabs[0];
    ASSERT_NE(cab, nullptr);
    // The cast gives both sides the same pointer type, so the comparison shows that the keys sent
    // below reach this very cab.
    ASSERT_EQ(mode->cabInput, static_cast<InputControl*>(cab)) << "the player's cab";
    EXPECT_EQ(cab->focus, FocusOwnCab);
    EXPECT_EQ(cab->getStatusText(), "Controls off");

    // The signalman's system ticks too: the cab's protection reads its signals.
    auto run = [&](float seconds) {
        // Steps of 0.05 s, so three seconds take about 60 of them. The activity is updated before
        // the world in each step.
        for (float t = 0; t < seconds; t += 0.05f) {
            mode->update(0.05f);
            game.world->update(0.05f);
        }
    };
    auto press = [&](uint16_t key, float seconds) {
        // The key stays down for the given time, since the handle moves on while it is held. The
        // 0.2 s after the release let the cab settle before the next key.
        mode->cabInput->keyDown(key);
        run(seconds);
        mode->cabInput->keyUp(key);
        run(0.2f);
    };
    // Time for the pantographs to rise to the wire before they are checked.
    run(3.0f);
    for (Train* car : cars) {
        ASSERT_EQ(car->pantographs.size(), 1u);
        EXPECT_TRUE(car->pantographs[0]->inContact()) << "raised to the wire by the activity";
        EXPECT_GT(car->airBrakeLevel, 0.5f) << "braked while no cab is on";
    }
    // Where the front stands, eastwards along the line.
    auto frontZ = [&cars] {
        // Measured at the first car's coupler 0; z grows towards the east, so a larger value means
        // further from Westgate's end of the line.
        Vector3D at, angles;
        cars[0]->couplers[0]->trackPosition.getPose(&at, &angles, false);
        return at.z;
    };
    const float start = frontZ();
    // 0x51 is the code of Q. It is pressed before E on purpose, so that the cab's refusal is seen
    // while nothing else has changed.
    press(0x51, 2.0f);  // power without a switched-on cab does nothing
    EXPECT_EQ(cars[0]->speed, 0.0f);

    press(0x45, 0.1f);  // switch on
    EXPECT_TRUE(cab->isSwitchedOn());
    press(0x46, 0.1f);  // reverser from neutral to forward
    EXPECT_NE(std::string(cab->getStatusText().c_str()).find("Forward"), std::string::npos);
    press(0x51, 2.0f);  // power up through the notches
    // Two seconds on the key bring the handle to notch 4; the speed checked below depends on that
    // notch.
    EXPECT_EQ(cab->powerHandle(), 4.0f);
    run(3.0f);
    // The sign of a speed depends on which way the vehicle faces, so the sizes are compared here
    // and in the loop below.
    const float speed = std::fabs(cars[0]->speed);
    EXPECT_GT(speed, 3.0f) << "running after 5 s of power";
    for (Train* car : cars) {
        EXPECT_EQ(car->airBrakeLevel, 0.0f);
        EXPECT_NEAR(std::fabs(car->speed), speed, 1e-3f) << "both cars run together";
    }
    EXPECT_NE(std::string(cab->getStatusText().c_str()).find("speed:"), std::string::npos);
    // Eastwards out of Westgate.
    EXPECT_GT(frontZ(), start + 5.0f);

    // Held longer than Q was, because the handle has to come down from 4 to zero first and only
    // then reaches the braking side.
    press(0x5A, 3.5f);  // down through neutral into the brake notches
    EXPECT_LT(cab->powerHandle(), 0.0f);
    run(20.0f);
    EXPECT_EQ(cars[0]->speed, 0.0f) << "stopped by the brakes";
    const sample::LinePlan plan = sample::samplePlan();
    // A second limit besides the speed of zero: a train with weak brakes might also stop in the
    // end, but beyond this point on row A.
    EXPECT_LT(frontZ(), plan.rowPoint(sample::RowA, 250.0f).z) << "still at Westgate, far short of Market";

    mode.reset();
}

// SetUp has already run the generator once. This test puts a different index in the Global pack's
// place, runs the generator again and expects that index back byte for byte.
TEST_F(SampleDataTest, RunAgainKeepsAGlobalPackOfItsOwn) {
    const std::string list = FilesDatWriter().add("/Textures/Own.png", "Global/Textures/Own.png").bytes();
    dir.writeFile("Data/Global/files.dat", list);
    testing::internal::CaptureStdout();
    EXPECT_EQ(sample::makeSampleData(work), 0);
    // The output is dropped, as a second run may have something to say; only its result and the
    // kept index matter here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(dir.readFile("Data/Global/files.dat"), list);
}

}  // namespace

namespace {

// The editor's layout of the sample data: every control a tool or dialog looks
// up is there with its kind, and every tool command starts its tool with its
// frame shown and nothing missing reported.
TEST_F(SampleDataTest, EditorLayoutHoldsTheToolsControls) {
    // Three passes over one editor: the menu's commands, then the named controls with their kinds,
    // then the start of each tool. The frames have to be checked as hidden before the last pass
    // begins to show them.
    gpu::selectBackend(gpu::Backend::Recording);
    RenderSettings settings;
    settings.fullscreen = 0;
    std::unique_ptr<Render::DXRenderEngine> engine(
        Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
    Game game;
    game.engine = engine.get();
    game.world = new Scene::World(engine.get(), &game);
    testing::internal::CaptureStdout();
    std::unique_ptr<Editor> editor(new Editor(&game, "Sample", "Sample Line.map"));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("Cannot"), std::string::npos) << printed;
    ASSERT_TRUE(editor->hudRoot);
    EXPECT_FALSE(game.world->tracks.empty()) << "the sample map is open";

    // The menus offer every tool and dialog command.
    auto* bar = dynamic_cast<Scene::HUDMenuBar*>(editor->hudRoot->findByName("menu"));
    ASSERT_TRUE(bar);
    // The item ids of all menus together, so a command may move to another menu without failing
    // the test. Further items are allowed.
    std::set<int32_t> offered;
    for (HUDMenuBarEntry* entry : bar->entries)
        for (HUDMenuItem* item : entry->menu->items) offered.insert(item->id);
    for (int32_t id : {101, 102, 103, 104, 105, 106, 107, 201, 203, 204, 205, 206, 301, 302, 401, 403, 501, 601,
                       602, 603, 604, 605, 606, 608})
        EXPECT_TRUE(offered.count(id)) << "menu item " << id;

    const struct {
        const char* kind;
        std::vector<const char*> names;
    } controls[] = {
        {"frame", {"terrain", "addtrk", "addobj", "editobj", "editwire", "controls", "addveh", "loader", "saver",
                   "settings", "loadctd"}},
        {"list", {"addtrk_packlist", "addtrk_objlist", "addtrk_submesh", "addtrk_submeshmult", "addtrk_submeshpart",
                  "addobj_packlist", "addobj_catlist", "addobj_objlist", "addobj_submesh", "addobj_submeshmult",
                  "addobj_submeshpart", "addobj_variables", "editobj_submesh", "editobj_submeshpart",
                  "editobj_submeshmult", "editobj_variables", "editobj_triggers", "controls_list", "controls_packs",
                  "controls_files", "addveh_packlist", "addveh_vehlist", "addveh_conlist", "addveh_spawnlist",
                  "loader_pack", "loader_file", "saver_pack", "saver_file", "loadctd_pack", "loadctd_file"}},
        {"text", {"addtrk_len", "addtrk_cur", "addtrk_hgt", "addtrk_dir", "addtrk_slp", "addobj_variable",
                  "addobj_px", "addobj_py", "addobj_pz", "addobj_rx", "addobj_ry", "addobj_rz", "editobj_variable",
                  "editobj_px", "editobj_py", "editobj_pz", "editobj_rx", "editobj_ry", "editobj_rz",
                  "editobj_cant1", "editobj_cant2", "editobj_trigtimeout", "editobj_trigtime", "editobj_trigdelay",
                  "editobj_trigtarget", "editwire_height", "addveh_number", "saver_name", "setname", "setcreator",
                  "setversion0", "setversion1", "setdescription"}},
        {"button", {"editobj_addtrig", "editobj_addantitrig", "editobj_removetrig", "editobj_selecttrig",
                    "editobj_inverttrig", "editobj_soundtoggle", "editobj_link", "editwire_get", "editwire_apply",
                    "editwire_remove", "editwire_toggletr", "controls_add", "controls_del", "addveh_addcon",
                    "addveh_addconrev", "addveh_remcon", "addveh_ok", "loader_load", "saver_save", "loadctd_load"}},
        {"label", {"editobj_sound", "setversion2"}},
    };
    for (const auto& group : controls)
        for (const char* name : group.names) {
            // Null when no control has this name. A dynamic_cast of null is null again, so a lost
            // control and one of the wrong kind both end as a failure below.
            Scene::HUDControl* c = editor->hudRoot->findByName(name);
            const std::string kind = group.kind;
            // The last branch takes whatever kind is left, which in this table is the label; a new
            // kind needs a branch of its own here.
            const bool right = kind == "frame"    ? dynamic_cast<Scene::HUDFrame*>(c) != nullptr
                               : kind == "list"   ? dynamic_cast<Scene::HUDList*>(c) != nullptr
                               : kind == "text"   ? dynamic_cast<Scene::HUDText*>(c) != nullptr
                               : kind == "button" ? dynamic_cast<Scene::HUDButton*>(c) != nullptr
                                                  : dynamic_cast<Scene::HUDLabel*>(c) != nullptr;
            EXPECT_TRUE(right) << kind << " " << name;
            if (kind == "frame" && c) { EXPECT_FALSE(c->visible) << name << " starts hidden"; }
        }
    for (const char* name : {"addtrk_submeshmult", "addobj_submeshmult", "editobj_submeshmult"}) {
        // Null if the name belongs to something other than a list, which the condition below tests
        // before it reads the flags.
        auto* list = dynamic_cast<Scene::HUDList*>(editor->hudRoot->findByName(name));
        EXPECT_TRUE(list && (list->flags & 0x20000u)) << name << " takes several rows";
    }

    // Each tool command starts its tool, which shows its frame; the track and
    // object tools list the sample pack's items.
    const struct {
        int command;
        const char* frame;  // "" when the tool shows none
    } tools[] = {{201, "terrain"}, {203, ""},         {204, ""},        {206, ""},        {301, "addobj"},
                 {302, ""},        {401, "addtrk"},   {403, ""},        {501, "addveh"},  {601, "controls"}};
    // The commands follow each other in the same editor, so the later ones also show that a tool
    // starts while another one was active.
    for (const auto& t : tools) {
        testing::internal::CaptureStdout();
        editor->onCommand(t.command);
        printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("not available"), std::string::npos) << t.command << ": " << printed;
        EXPECT_EQ(printed.find("lacks"), std::string::npos) << t.command << ": " << printed;
        EXPECT_EQ(printed.find("wrong kind"), std::string::npos) << t.command << ": " << printed;
        EditorFeature* tool = editor->activeTool();
        ASSERT_TRUE(tool) << t.command;
        // A tool that gave up during its start would already be marked as done, even if it had
        // printed nothing.
        EXPECT_FALSE(tool->done) << t.command;
        if (*t.frame) { EXPECT_TRUE(editor->hudRoot->findByName(t.frame)->visible) << t.command; }
        if (t.command == 401) {
            auto* pieces = dynamic_cast<Scene::HUDList*>(editor->hudRoot->findByName("addtrk_objlist"));
            ASSERT_TRUE(pieces);
            bool straight = false;
            // The flag stays true once a row matches, so the piece may stand anywhere in the list.
            for (uint32_t i = 0; i < pieces->size(); ++i) straight = straight || pieces->item(i).text == "Straight track";
            EXPECT_TRUE(straight);
        }
        if (t.command == 301) {
            auto* objects = dynamic_cast<Scene::HUDList*>(editor->hudRoot->findByName("addobj_objlist"));
            ASSERT_TRUE(objects);
            // Gathered in a set so that the order of the rows and further objects do not matter.
            std::set<std::string> names;
            for (uint32_t i = 0; i < objects->size(); ++i) names.insert(objects->item(i).text.c_str());
            for (const char* n : {"Platform", "Building", "Signal post", "Axle counter", "Start marker"})
                EXPECT_TRUE(names.count(n)) << n;
        }
    }
    // The editor goes first, while the world it works on still has its contents; only then is the
    // world emptied.
    editor.reset();
    game.world->clear();
}

// The catalogue reads back with the track piece and the objects, their meshes
// in the pack.
TEST_F(SampleDataTest, EditorCatalogueReadsBackWithTheSampleItems) {
    std::unique_ptr<FileStream> file(openDataFile("Sample", "editor.dat"));
    ASSERT_TRUE(file);
    EditorCatalog catalog;
    ASSERT_TRUE(catalog.read(*file));
    // Holds pointers into catalog.items, so the catalogue must stay alive and unchanged while they
    // are used.
    std::map<std::string, const CatalogItem*> byName;
    for (const CatalogItem& item : catalog.items) {
        ASSERT_FALSE(item.names.empty());
        // Filed under the first of the item's names. Of two items with the same name, the later
        // one would replace the earlier.
        byName[item.names.begin()->second.c_str()] = &item;
        // An item's id is also the file key of its mesh, so opening it shows that the mesh is in a
        // pack.
        std::unique_ptr<FileStream> mesh(openDataFile(item.id));
        EXPECT_TRUE(mesh) << item.names.begin()->second.c_str();
    }
    // Checked first because operator[] on a map adds a null pointer for an unknown name, which the
    // next line would then follow.
    ASSERT_TRUE(byName.count("Straight track"));
    const CatalogItem& straight = *byName["Straight track"];
    EXPECT_EQ(straight.flags & CatalogTrackItem, CatalogTrackItem);
    // The item's value and the end of its single segment must agree: both say that the piece is 10
    // long and runs along z.
    EXPECT_FLOAT_EQ(straight.valueAsFloat(), 10.0f);
    ASSERT_EQ(straight.segments.size(), 1u);
    EXPECT_FLOAT_EQ(straight.segments[0].endPosition.z, 10.0f);
    const struct {
        const char* name;
        uint16_t kind;
    } objects[] = {{"Platform", 0},
                   {"Building", 0},
                   {"Start marker", Scene::TrackObjectKinds::StartPosition},
                   {"Signal post", Scene::TrackObjectKinds::Signal},
                   {"Axle counter", Scene::TrackObjectKinds::AxleCounter}};
    for (const auto& o : objects) {
        ASSERT_TRUE(byName.count(o.name)) << o.name;
        // Compared as a whole, unlike the masked test of the track piece: an object must carry no
        // other flag.
        EXPECT_EQ(byName[o.name]->flags, uint32_t(CatalogObjectItem)) << o.name;
        EXPECT_EQ(byName[o.name]->kind, o.kind) << o.name;
    }
    ASSERT_EQ(byName["Signal post"]->variables.size(), 1u);
    // The variable is stored by the hash of its name, so the hash of the expected name is what can
    // be compared.
    EXPECT_EQ(byName["Signal post"]->variables[0].hash, hashName("signal"));
}

}  // namespace

namespace {

// The editor's binding file binds every control its tools read, each to a
// key (with its shift state) of its own.
TEST_F(SampleDataTest, EditorBindingsReachEveryToolControl) {
    // Reads the binding file as text and parses it here, so the test judges the file itself and
    // not what a reader of key bindings makes of it.
    const std::string text = dir.readFile("Config/Editor.control");
    std::unique_ptr<XMLNode> document(XMLNode::fromText(text.c_str(), false, 0));
    // Guards children[0] below, the document's outer element, which holds the events.
    ASSERT_TRUE(document && !document->children.empty()) << text;
    const XMLNode* controls = document->children[0];
    std::set<std::string> names;
    // The key and its shift state form one entry: the same key with and without shift counts as
    // two bindings, while the same pair used twice is a clash.
    std::set<std::pair<std::string, std::string>> keys;
    for (const XMLNode* event : controls->getChildren("event", "*", true)) {
        names.insert(event->getAttribute("name").c_str());
        const std::pair<std::string, std::string> key(event->getAttribute("key").c_str(),
                                                      event->getAttribute("shift").c_str());
        // insert() reports false in second when the pair is already there, which names the clash
        // at its second use.
        EXPECT_TRUE(keys.insert(key).second) << "key " << key.first << " shift " << key.second << " bound twice";
    }
    // Only the presence of these names is required. The file may bind further controls, and a
    // control may have more than one key.
    for (const char* control :
         {"CONTROL_OBJ_MOVELEFT", "CONTROL_OBJ_MOVERIGHT", "CONTROL_OBJ_TURNLEFT", "CONTROL_OBJ_TURNRIGHT",
          "CONTROL_OBJ_SCALEUP", "CONTROL_OBJ_SCALEDOWN", "CONTROL_OBJ_MOVEUP", "CONTROL_OBJ_MOVEDOWN",
          "CONTROL_OBJ_TURNUP", "CONTROL_OBJ_TURNDOWN", "CONTROL_CANCEL", "CONTROL_DELETE", "CONTROL_TRACK_ADD",
          "CONTROL_TRACK_ATTACH", "CONTROL_TRACK_AUTO", "CONTROL_TRACK_DYNAMIC", "CONTROL_TRACK_STRAIGHT",
          "CONTROL_TRACK_CURVE", "CONTROL_TRACK_SBEND", "CONTROL_TRACK_JOIN", "CONTROL_TRACK_NOSLOPE",
          "CONTROL_TOGGLE_CANT", "CONTROL_SHOWDUMMIES", "CONTROL_SHOWWIREHEIGHT", "CONTROL_SHOWTHIRDRAIL",
          "CONTROL_FORWARD", "CONTROL_BACK", "CONTROL_LEFT", "CONTROL_RIGHT", "CONTROL_UP", "CONTROL_DOWN"})
        EXPECT_TRUE(names.count(control)) << control;
}

}  // namespace
