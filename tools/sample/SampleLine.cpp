#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "tools/sample/SampleLine.h"
#include "tools/sample/SampleData.h"
#include "foundation/FileKey.h"
#include "foundation/VariableValue.h"
#include "render/RenderEngine.h"
#include "render/Mesh.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectControl.h"
#include "track/TrackObjectKind.h"
#include "track/TrackPosition.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"

namespace sample {

// Builds the map in the world from the pack's meshes, loaded by the engine.
bool furnish(Scene::World& world, Render::RenderEngine& engine) {
    Render::Mesh* bed = engine.getMesh(hashPackFile(Pack, "/Meshes/trackbed.msh"));
    Render::Mesh* platform = engine.getMesh(hashPackFile(Pack, "/Meshes/platform.msh"));
    Render::Mesh* building = engine.getMesh(hashPackFile(Pack, "/Meshes/building.msh"));
    if (!bed || !platform || !building) {
        std::fprintf(stderr, "The sample meshes do not load\n");
        return false;
    }
    for (int16_t x = 0; x < 2; ++x)
        for (int16_t z = 0; z < 2; ++z) {
            const int16_t grid[2] = {x, z};
            world.getTile(grid);
        }

    // A piece of track carried by a track-bed object stretched along it.
    auto piece = [&](float x0, float z0, float x1, float z1) {
        TrackFrame start, end;
        start.position = Vector3D(x0, 0, z0);
        end.position = Vector3D(x1, 0, z1);
        start.angles.y = end.angles.y = std::atan2(x1 - x0, z1 - z0);
        Scene::Track probe(nullptr, Scene::Track::StraightChord, &start, &end, 0);
        Vector3D middle, angles;
        probe.getPose(0.5f, &middle, &angles);
        const Vector3D scale(1, 1, probe.length);
        Scene::TerrainTile* tile = world.tileAt(middle);
        auto* carrier = static_cast<Scene::TerrainSingleObject*>(
            tile->createSingleObject(world.newObjectId(), bed, &middle, &angles, &scale).get());
        const Scene::ObjectHandle owner = carrier->handle();
        auto* track = new Scene::Track(&owner, Scene::Track::StraightChord, &start, &end, world.newTrackId());
        track->bedType = 0;
        // An overhead wire 5.5 m above the rails along the whole line (the
        // constructor takes only the frames' positions and angles).
        track->setStartWireHeight(5.5f);
        track->setEndWireHeight(5.5f);
        carrier->addTrack(track);
        world.addTrack(track);
        return std::make_pair(carrier, track);
    };
    // Two partnered joints between piece ends; the second may take more
    // branches (a switch). Both belong to the first piece's carrier.
    auto joint = [&](Scene::TerrainSingleObject* carrier, Scene::Track* a, uint8_t endA,
                     std::vector<std::pair<Scene::Track*, uint8_t>> others) {
        auto* ja = new Scene::TrackJoint(world.newJointId(), 0);
        auto* jb = new Scene::TrackJoint(world.newJointId(), 0);
        ja->addBranch(a, endA);
        for (const auto& o : others) jb->addBranch(o.first, o.second);
        ja->partner = jb;
        ja->partnerId = jb->id;
        jb->partner = ja;
        jb->partnerId = ja->id;
        for (Scene::TrackJoint* j : {ja, jb}) {
            carrier->addJoint(j);
            world.addJoint(j);
        }
    };
    const float x = 64.0f;
    auto first = piece(x, 20, x, 60);
    auto second = piece(x, 60, x, 100);
    auto straightOn = piece(x, 100, x, 150);
    auto diverging = piece(x, 100, x + 5, 150);
    joint(first.first, first.second, 1, {{second.second, 0}});
    joint(second.first, second.second, 1, {{straightOn.second, 0}, {diverging.second, 0}});

    const Vector3D none(0, 0, 0), one(1, 1, 1);
    const Vector3D platformAt(x + 4.0f, 0, 40), buildingAt(x + 16.0f, 0, 40);
    world.tileAt(platformAt)->createSingleObject(world.newObjectId(), platform, &platformAt, &none, &one);
    world.tileAt(buildingAt)->createSingleObject(world.newObjectId(), building, &buildingAt, &none, &one);

    // A start marker "Platform" 30 m into the second piece, a post beside
    // the track: the explore mode places new consists there, growing back
    // towards the line's open end.
    Render::Mesh* post = engine.getMesh(hashPackFile(Pack, "/Meshes/marker.msh"));
    if (!post) {
        std::fprintf(stderr, "The sample meshes do not load\n");
        return false;
    }
    const TrackPosition markerAt = TrackPosition::fromDistance(second.second, 30.0f, 1);
    const Vector3D beside(2.2f, 0, 0);
    Vector3D markerPoint, markerAngles;
    markerAt.getPose(&markerPoint, &markerAngles, false);
    auto* marker = static_cast<Scene::TerrainTrackObject*>(
        world.tileAt(markerPoint)->createTrackObject(world.newObjectId(), post, &markerAt, &beside, &none, &one).get());
    if (!marker) return false;
    marker->setKind(Scene::TrackObjectKinds::StartPosition);
    marker->variable("code") = VariableValue(String("Platform"));

    // The traffic-control system (the map lists its file) and what ties it
    // to the track: axle counters where the blocks meet, facing the way from
    // the platform to the points, and a post for each signal.
    world.addControlFile(Pack, ControlName);
    const std::shared_ptr<Control> system = TrackObjectControl::firstSystem(&world);
    Render::Mesh* counter = engine.getMesh(hashPackFile(Pack, "/Meshes/axlecounter.msh"));
    Render::Mesh* signalPost = engine.getMesh(hashPackFile(Pack, "/Meshes/signal.msh"));
    if (!system || system->blocks.size() != 4 || !counter || !signalPost) {
        std::fprintf(stderr, "The sample traffic-control system does not load\n");
        return false;
    }
    // The switch's joints belong to the second piece's carrier: its state,
    // and with it the branch the switch leads into, follows the points "W1".
    TrafficControl::Junction* points = system->findJunction("W1");
    if (!points) return false;
    second.first->linkJunction(points, Scene::TerrainObject::LinkDirect);
    auto place = [&](Scene::Track* track, float distance, int direction, float side, Render::Mesh* mesh,
                     Scene::TrackObjectKind kind) {
        const TrackPosition at = TrackPosition::fromDistance(track, distance, direction);
        const Vector3D offset(side, 0, 0);
        Vector3D point, angles;
        at.getPose(&point, &angles, false);
        auto* object = static_cast<Scene::TerrainTrackObject*>(
            world.tileAt(point)->createTrackObject(world.newObjectId(), mesh, &at, &offset, &none, &one).get());
        if (object) {
            object->setKind(kind);
            object->controlSystem = system;
        }
        return object;
    };
    // A counter where two blocks meet; its cursor names the platform block's
    // end, or the start of the track beyond the points.
    const struct {
        Scene::Track* track;
        float distance;
        const char* block;
    } counters[] = {{second.second, 20.0f, "P1"}, {straightOn.second, 10.0f, "T1"}, {diverging.second, 10.0f, "T2"}};
    for (const auto& c : counters) {
        Scene::TerrainTrackObject* object =
            place(c.track, c.distance, 1, 0.9f, counter, Scene::TrackObjectKinds::AxleCounter);
        if (!object) return false;
        const bool platformEnd = std::strcmp(c.block, "P1") == 0;
        TrackObjectControl::placeCursor(system.get(), object->controlCursor, c.block, 0, platformEnd ? 1 : 0,
                                        platformEnd ? 0 : 1);
        if (!object->controlCursor.isValid()) return false;
    }
    const struct {
        Scene::Track* track;
        float distance;
        int direction;
        const char* name;
    } posts[] = {{second.second, 18.0f, 1, "S1"},     {straightOn.second, 12.0f, -1, "S2"},
                 {diverging.second, 12.0f, -1, "S3"}, {straightOn.second, 48.0f, 1, "S4"},
                 {diverging.second, 48.0f, 1, "S5"}};
    for (const auto& p : posts) {
        Scene::TerrainTrackObject* object = place(p.track, p.distance, p.direction, -2.0f, signalPost,
                                                  Scene::TrackObjectKinds::Signal);
        if (!object) return false;
        // The variable binds the post again when the map is loaded.
        object->variable("signal") = VariableValue(String(p.name));
        object->signal = system->findSignal(p.name);
        if (!object->signal) return false;
    }
    return true;
}

}  // namespace sample
