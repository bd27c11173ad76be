// What an edit did to the line, worded after it: a new cut is said unless a
// sentence before said that very place kept vacant, whatever other words
// name its coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editor/LineChanges.h"
#include "fixtures/StraightPiece.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace {

struct Network {
    Scene::World world{nullptr, nullptr};
    std::vector<std::unique_ptr<Scene::Track>> pieces;
    std::vector<std::unique_ptr<Scene::TrackJoint>> joints;

    ~Network() {
        world.tracks.clear();
        world.joints.clear();
    }
    Scene::Track* piece(float x0, float z0, float x1, float z1) {
        pieces.push_back(fixtures::straightPiece(uint32_t(pieces.size() + 1), x0, z0, x1, z1));
        world.addTrack(pieces.back().get());
        return pieces.back().get();
    }
    Scene::TrackJoint* joint(std::initializer_list<std::pair<Scene::Track*, uint8_t>> ends) {
        joints.emplace_back(new Scene::TrackJoint(uint32_t(joints.size() + 1), 0));
        for (const auto& end : ends) joints.back()->addBranch(end.first, end.second);
        world.addJoint(joints.back().get());
        return joints.back().get();
    }
};

// A turnout that no junction throws at (0, 100) leads onto X; Y runs from
// it to (10, 150), where its end meets B's start. X and B deleted at once:
// the turnout now leads onto Y, "the track towards 10.0, 150.0", and B's
// joint keeps its place, vacant, at 10.0, 150.0: a cut of its own, said.
TEST(LineChanges, ACutIsSaidThoughOtherWordsNameItsPlace) {
    Network n;
    Scene::Track* a = n.piece(0, 0, 0, 100);
    Scene::Track* x = n.piece(0, 100, 0, 150);
    Scene::Track* y = n.piece(0, 100, 10, 150);
    Scene::Track* b = n.piece(10, 150, 10, 200);
    Scene::TrackJoint* turnout = n.joint({{x, 0}, {y, 0}});
    turnout->link(n.joint({{a, 1}}));
    Scene::TrackJoint* atB = n.joint({{b, 0}});
    atB->link(n.joint({{y, 1}}));

    const LineChanges before(&n.world);
    turnout->branches.erase(turnout->branches.begin());
    turnout->selected = 0;
    n.world.tracks.erase(x->id);
    atB->branches[0] = TrackBranch();
    n.world.tracks.erase(b->id);

    const std::string said = before.afterEdit(&n.world).c_str();
    EXPECT_NE(said.find("now leads onto the track towards 10.0, 150.0."), std::string::npos) << said;
    EXPECT_NE(said.find("The line is cut at 10.0, 150.0, where a turnout leads into the place of a deleted track: a "
                        "train stops there."),
              std::string::npos)
        << said;
}

}  // namespace
