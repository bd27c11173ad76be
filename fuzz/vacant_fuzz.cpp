// The courses of deleted track kept after a map's body, read as the map
// loader reads them into a world whose joints keep vacant places and whose
// one piece, from 0, 0, 0 to 0, 0, 50, ends free at both ends; then each
// course read is laid against the piece as the track tool compares them,
// and the cuts they make are said.
#include <memory>

#include "foundation/DataStream.h"
#include "scene/World.h"
#include "track/LaidOver.h"
#include "track/LineAtTurnout.h"
#include "track/LineCuts.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/VacantCourses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scene::World world(nullptr, nullptr);
    TrackFrame a, b;
    b.position = Vector3D(0, 0, 50);
    std::unique_ptr<Scene::Track> piece(new Scene::Track(nullptr, Scene::Track::Blend, &a, &b, 1));
    for (uint32_t id = 1; id <= 3; ++id) {
        auto* joint = new Scene::TrackJoint(id, 0);
        joint->branches.resize(id);  // vacant places
        if (id == 3) joint->branches.push_back(TrackBranch(piece.get(), 1, 0));
        world.addJoint(joint);
    }
    world.tracks[1] = piece.get();
    DataStream stream(const_cast<uint8_t*>(data), int(size), false);
    Scene::readVacantCourses(stream, world, "fuzz.map");
    for (const auto& entry : world.joints)
        for (const TrackBranch& place : entry.second->branches)
            if (place.was) {
                Scene::liesOverAPartOf(*piece, *place.was);
                Scene::runsInLineAt(*place.was, 1, *piece);
            }
    // The track tool compares a piece with one course at a time: a few of
    // them, however many are kept.
    for (size_t i = 0; i < world.deletedCourses.size() && i < 8; ++i)
        Scene::alongMiss(*piece, *world.deletedCourses[i]);
    Scene::describeCuts(Scene::lineCuts(world));
    Scene::forgetMendedCourses(world);
    world.tracks.clear();
    for (const auto& entry : world.joints) delete entry.second;
    world.joints.clear();
    return 0;
}
