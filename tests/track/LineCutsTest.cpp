// Which free track ends are cuts of the line: an end that stops short of a
// track end facing it (in line, or a little beside it) or lies on track in
// line with it; never an end at a buffer stop, one that track crosses before
// or passes beside, nor the end of a siding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/TerrainTile.h"
#include "fixtures/StraightPiece.h"
#include "scene/World.h"
#include "track/LineCuts.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"

namespace {

// A world of straight pieces laid on the ground plan, joints between them
// and buffer stops on them.
struct Plan {
    std::unique_ptr<Scene::World> world{new Scene::World(nullptr, nullptr)};
    Scene::TerrainTile* tile = nullptr;
    std::vector<std::unique_ptr<Scene::Track>> pieces;
    std::vector<std::unique_ptr<Scene::TrackJoint>> joints;
    uint32_t nextObject = 1;

    Plan() {
        const int16_t grid[2] = {0, 0};
        tile = world->getTile(grid);
    }
    ~Plan() {
        world->tracks.clear();
        world->joints.clear();
        world->clear();
    }
    Scene::Track* piece(float x0, float z0, float x1, float z1) {
        pieces.push_back(fixtures::straightPiece(uint32_t(pieces.size() + 1), x0, z0, x1, z1));
        world->addTrack(pieces.back().get());
        return pieces.back().get();
    }
    Scene::TrackJoint* joint(Scene::Track* t, uint8_t which) {
        joints.emplace_back(new Scene::TrackJoint(uint32_t(joints.size() + 1), 0));
        joints.back()->addBranch(t, which);
        world->addJoint(joints.back().get());
        return joints.back().get();
    }
    // The end `ea` of `a` joined to the end `eb` of `b`.
    void join(Scene::Track* a, uint8_t ea, Scene::Track* b, uint8_t eb) { joint(a, ea)->link(joint(b, eb)); }
    // A piece of the line from (x0, z0) to (x1, z1): trains run onto it
    // from the piece before its start, 20 m long.
    Scene::Track* onLine(float x0, float z0, float x1, float z1) {
        const float dx = x1 - x0, dz = z1 - z0, length = std::hypot(dx, dz);
        Scene::Track* before = piece(x0 - dx / length * 20.0f, z0 - dz / length * 20.0f, x0, z0);
        Scene::Track* t = piece(x0, z0, x1, z1);
        join(before, 1, t, 0);
        return t;
    }
    void bufferStop(Scene::Track* t, float at) {
        TrackPosition position = TrackPosition::fromParameter(t, at, 1);
        Vector3D zero, one(1, 1, 1);
        auto* o = new Scene::TerrainTrackObject(nextObject++, world.get(), tile, nullptr, &position, &zero, &zero, &one);
        tile->objects.push_back(o);
        t->objects.push_back(o->handle());
        o->setKind(Scene::TrackObjectKinds::BufferStop);
    }
    std::string cuts() const { return Scene::describeCuts(Scene::lineCuts(*world)).c_str(); }
};

TEST(LineCuts, AFreeEndIsACutOnlyWhereALayOrAJoinCouldMendTheLine) {
    const struct Row {
        const char* name;
        std::function<void(Plan&)> lay;
        const char* cuts;
    } rows[] = {
        {"two free ends facing in line, 2 m apart",
         [](Plan& p) {
             p.onLine(0, 0, 0, 100);
             p.onLine(0, 200, 0, 102);
         },
         "at 0.0, 100.0 and at 0.0, 102.0, where track ends free 2.0 m short of the track ahead"},
        {"a free end 0.2 m beside a track end facing it",
         [](Plan& p) {
             p.onLine(0, 0, 0, 100);
             p.onLine(0.2f, 200, 0.2f, 100);
         },
         "at 0.0, 100.0 and at 0.2, 100.0, where track ends free 0.2 m short of the track ahead"},
        {"a free end on track in line with it",
         [](Plan& p) {
             p.onLine(0, 0, 0, 100);
             p.onLine(0, 200, 0, 96);
         },
         "at 0.0, 96.0 and at 0.0, 100.0, where track ends free on other track, not joined to it"},
        {"a piece no train runs onto, laid over the line",
         [](Plan& p) {
             p.onLine(0, 0, 0, 100);
             p.piece(0, 40, 0, 90);
         },
         ""},
        {"two buffer stops back to back, 2 m apart",
         [](Plan& p) {
             p.bufferStop(p.onLine(0, 0, 0, 100), 0.99f);
             p.bufferStop(p.onLine(0, 200, 0, 102), 0.99f);
         },
         ""},
        {"a free end 2 m short of a buffer stop's end",
         [](Plan& p) {
             p.onLine(0, 0, 0, 100);
             p.bufferStop(p.onLine(0, 200, 0, 102), 0.99f);
         },
         ""},
        {"a free end 2.1 m before the side of track at a right angle",
         [](Plan& p) {
             p.onLine(0, 0, 0, 100);
             p.onLine(-50, 50, -2.1f, 50);
         },
         ""},
        {"a free end on the side of track at a right angle",
         [](Plan& p) {
             p.onLine(0, 0, 0, 100);
             p.onLine(-50, 50, 0, 50);
         },
         ""},
        {"track across the way 2.2 m beyond three siding ends",
         [](Plan& p) {
             for (float x : {406.5f, 411.0f, 415.5f}) p.onLine(x, 170, x, 70);
             p.onLine(405, 67.8f, 417, 67.8f);
         },
         ""},
        {"a short leg of a turnout 0.2 m beside the other leg",
         [](Plan& p) {
             Scene::Track* single = p.onLine(0, 0, 0, 100);
             Scene::Track* straight = p.piece(0, 100, 0, 150);
             const float theta = 2.0f * 3.14159265f / 180.0f;
             Scene::Track* leg = p.piece(0, 100, 5.73f * std::sin(theta), 100 + 5.73f * std::cos(theta));
             Scene::TrackJoint* legs = p.joint(straight, 0);
             legs->addBranch(leg, 0);
             legs->selected = 1;
             legs->link(p.joint(single, 1));
         },
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Plan plan;
        row.lay(plan);
        EXPECT_EQ(plan.cuts(), row.cuts);
    }
}

}  // namespace
