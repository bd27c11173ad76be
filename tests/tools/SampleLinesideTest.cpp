// The sample line's level crossing, signal heads and departure boards
// worked through the real loaders: "Morning Service" in AI mode runs until
// trains have passed the crossing both ways. The crossing warns, then
// closes and lowers its barriers; the signal in front of it clears only
// while it is closed; every signal post lights the lamp of its signal's
// code; the boards show the next train of their platform.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SampleMade.h"
#include "activity/Activity.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/TempDir.h"
#include "foundation/FileKey.h"
#include "foundation/Matrix4x4.h"
#include "foundation/Vector3D.h"
#include "foundation/PackIndex.h"
#include "foundation/VariableValue.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/AtlasTransform.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"
#include "render/MeshLevel.h"
#include "render/MeshMaterial.h"
#include "render/RenderSettings.h"
#include "scene/AnimationPlayer.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SampleLineside.h"
#include "tools/sample/SamplePlan.h"
#include "tools/sample/SampleSignalling.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/DepartureRow.h"
#include "traffic/Platform.h"
#include "traffic/Signal.h"
#include "train/Train.h"

namespace {

namespace Kinds = Scene::TrackObjectKinds;

int stateOf(Scene::TerrainTrackObject* o) { return o->findVariable(String("state")).toInt(); }

// One road's crossing as the map shows it: the track object with its
// barriers, and the signal that guards it.
struct CrossingWatch {
    Scene::TerrainTrackObject* object = nullptr;
    TrafficControl::Signal* guard = nullptr;
    std::vector<Scene::TerrainObject*> barriers;
    bool warned = false, closed = false, lowered = false, cleared = false, reopened = false;
    float closedFor = 0.0f;
    int before = 0;  // the crossing's state in the step before
};

class SampleLineside : public ::testing::Test {
protected:
    TempDir dir;
    ActivitySession session;
    Game& game = session.game;
    std::unique_ptr<Activity>& mode = session.mode;

    void SetUp() override {
        ASSERT_TRUE(makeSample(dir.path() + "/work"));
        const std::string printed = session.load(sample::Pack, "Morning Service.act", "Sample Line.map", 1);
        EXPECT_EQ(printed.find("Cannot"), std::string::npos) << printed;
    }
    void TearDown() override {
        session.unload();
        resetPackIndex();
    }
    void step(float dt) { session.step(dt); }
    std::vector<Scene::TerrainTrackObject*> objectsOfKind(uint16_t kind) {
        std::vector<Scene::TerrainTrackObject*> out;
        for (const Scene::ObjectHandle& h : game.world->kindSet) {
            auto* o = dynamic_cast<Scene::TerrainTrackObject*>(h.get());
            if (o && o->kind == kind) out.push_back(o);
        }
        return out;
    }
};

// The cell a one-material atlas of the board shows for the object.
std::pair<float, float> atlasOffset(Scene::TerrainTrackObject* board, const char* material) {
    for (Render::MeshLevel* level : board->mesh->levels)
        for (Render::MeshMaterial* m : level->materials)
            if (m->name == material && m->atlas) {
                const Render::AtlasTransform t = Render::computeAtlasTransform(*m->atlas, board, 0.0);
                return {t.textureMat.m[2][0], t.textureMat.m[2][1]};
            }
    ADD_FAILURE() << "the board has no display " << material;
    return {-1.0f, -1.0f};
}

TEST_F(SampleLineside, CrossingSignalsAndBoardsFollowTheTraffic) {
    const sample::LinePlan plan = sample::samplePlan();
    ASSERT_EQ(mode->controls.size(), 1u);
    Control* system = mode->controls[0];

    // Two crossing objects bound to the two crossings of the road, each
    // commanding the two barriers on its side, which are animated.
    std::vector<CrossingWatch> crossings;
    for (Scene::TerrainTrackObject* o : objectsOfKind(Kinds::LevelCrossing)) {
        ASSERT_NE(o->crossing, nullptr) << "bound by its variable \"crossing\"";
        ASSERT_EQ(o->triggers.size(), 1u);
        CrossingWatch w;
        w.object = o;
        for (const Scene::ObjectHandle& h : o->triggers[0].objects) {
            auto* barrier = dynamic_cast<Scene::TerrainObject*>(h.get());
            ASSERT_NE(barrier, nullptr);
            ASSERT_NE(barrier->animationPlayer, nullptr) << "a barrier lowers by its mesh tree";
            w.barriers.push_back(barrier);
        }
        EXPECT_EQ(w.barriers.size(), 2u);
        crossings.push_back(w);
    }
    ASSERT_EQ(crossings.size(), 2u);
    // The signal in front of each crossing: at the end of the block before
    // the crossing's block for the trains that run through it.
    for (CrossingWatch& w : crossings) {
        const std::string block = w.object->crossing->block->name.c_str();
        for (const sample::CrossingPlan& c : sample::crossingPlans(plan)) {
            if (c.block->name != block) continue;
            const bool east = c.block->row == sample::RowA;
            const sample::BlockPlan* before =
                east ? plan.blockAt(sample::RowA, c.block->s0 - 1.0f) : plan.blockAt(sample::RowB, c.block->s1 + 1.0f);
            ASSERT_NE(before, nullptr);
            w.guard = system->findSignal(sample::signalName(*before, east).c_str());
        }
        ASSERT_NE(w.guard, nullptr) << "the signal in front of " << block;
    }

    std::vector<Scene::TerrainTrackObject*> posts;
    for (Scene::TerrainTrackObject* o : objectsOfKind(Kinds::Signal))
        if (o->signal) posts.push_back(o);
    ASSERT_GT(posts.size(), 20u);

    // The eastbound board at Market.
    Scene::TerrainTrackObject* board = nullptr;
    const FileKey boardMesh = hashPackFile(sample::Pack, "/Meshes/board.msh");
    for (Scene::TerrainTile* tile : game.world->tiles)
        for (Scene::TerrainObject* object : tile->objects) {
            auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object);
            if (o && o->meshKey() == boardMesh && o->controlCursor.isValid() &&
                o->controlCursor.element->block->name == "MK1")
                board = o;
        }
    ASSERT_NE(board, nullptr);
    // Every line-side object stands on its piece of track (a piece poses only
    // 0 <= t <= 1; a board placed past its end stood at the map's origin).
    size_t placed = 0;
    for (Scene::TerrainTile* tile : game.world->tiles)
        for (Scene::TerrainObject* object : tile->objects)
            if (auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object)) {
                placed++;
                EXPECT_TRUE(o->trackPosition.track && o->trackPosition.t >= 0.0f && o->trackPosition.t <= 1.0f)
                    << "object " << o->id << " at t " << o->trackPosition.t;
            }
    EXPECT_GT(placed, 100u);

    // Signal posts face the trains of their signal and stand on their right;
    // boards stand on their platform, beyond their track from the line's middle.
    auto frame = [](Scene::TerrainTrackObject* o, float* lateral, float* along) {
        Vector3D point, angles;
        o->trackPosition.getPose(&point, &angles, false);
        const Vector3D d = o->worldPosition - point;
        *lateral = d.x * std::cos(angles.y) - d.z * std::sin(angles.y);
        // The mesh's +z against the track's heading.
        *along = o->worldMatrix.m[2][0] * std::sin(angles.y) + o->worldMatrix.m[2][2] * std::cos(angles.y);
    };
    for (Scene::TerrainTrackObject* o : posts) {
        float lateral, along;
        frame(o, &lateral, &along);
        const int direction = o->signal->direction;
        EXPECT_GT(along * float(direction), 0.0f) << o->signal->name.c_str() << " faces its trains";
        EXPECT_GT(lateral * float(direction), 1.0f) << o->signal->name.c_str() << " stands on their right";
    }
    for (Scene::TerrainTile* tile : game.world->tiles)
        for (Scene::TerrainObject* object : tile->objects) {
            auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object);
            if (!o || o->meshKey() != boardMesh || !o->controlCursor.isValid()) continue;
            const sample::BlockPlan* b = plan.findBlock(o->controlCursor.element->block->name.c_str());
            ASSERT_NE(b, nullptr);
            float lateral, along;
            frame(o, &lateral, &along);
            EXPECT_GT(lateral * plan.rows[size_t(b->row)].offset, 2.0f) << "the board of " << b->name;
        }
    TrafficControl::Platform* platform = system->findPlatform(String("MK1"));
    ASSERT_NE(platform, nullptr);
    bool boardShowedTime = false;

    std::vector<std::string> faults;
    auto fault = [&](const std::string& text) {
        if (faults.size() < 20) faults.push_back("at " + std::to_string(system->clock) + ": " + text);
    };
    const float dt = 0.2f;
    size_t steps = 0;
    auto done = [&] {
        for (const CrossingWatch& w : crossings)
            if (!w.reopened || !w.cleared || !w.lowered) return false;
        return boardShowedTime;
    };
    // At most an hour of game time.
    for (; steps < size_t(3600.0f / dt) && !done(); ++steps) {
        step(dt);
        for (CrossingWatch& w : crossings) {
            const TrafficControl::Crossing* c = w.object->crossing;
            // The object copies the crossing's state in its frame update,
            // which may run before the system's tick in the same step.
            const int shown = stateOf(w.object);
            if (shown != int(c->state) && shown != w.before)
                fault(std::string(c->name.c_str()) + " shows " + std::to_string(shown));
            w.before = int(c->state);
            if (c->state == 1) w.warned = true;
            if (c->state == 2) {
                if (!w.warned) fault(std::string(c->name.c_str()) + " closed without warning");
                w.closed = true;
                w.closedFor += dt;
            } else {
                w.closedFor = 0.0f;
            }
            if (c->state == 0 && w.closed) w.reopened = true;
            if (w.guard->signalCode() > 0) {
                if (c->state != 2) fault(std::string(w.guard->name.c_str()) + " clear while its crossing is open");
                else w.cleared = true;
            }
            for (Scene::TerrainObject* b : w.barriers) {
                const uint16_t wanted = shown != 0 ? 1 : 0;
                if (b->animationPlayer->requestedState != wanted)
                    fault(std::string("a barrier of ") + c->name.c_str() + " not asked to " +
                          (wanted ? "lower" : "rise"));
                // Down once the warning has run; the crossing warns longer
                // than a barrier takes to lower.
                if (c->state == 2 && w.closedFor > 1.0f) {
                    if (b->animationState() != 1) fault(std::string("a barrier of ") + c->name.c_str() + " is up");
                    else w.lowered = true;
                }
            }
        }
        if (steps % 25 != 0) continue;
        // Every post lights the lamp of its signal's code.
        for (Scene::TerrainTrackObject* o : posts) {
            const int code = o->signal->signalCode();
            if (stateOf(o) != code) fault(std::string("the post of ") + o->signal->name.c_str() + " shows " +
                                          std::to_string(stateOf(o)) + " for " + std::to_string(code));
            const std::pair<uint8_t, bool> lamps[] = {
                {sample::RedLamp, code <= 0}, {sample::YellowLamp, code == 1}, {sample::GreenLamp, code == 2}};
            for (const auto& lamp : lamps) {
                auto it = o->meshState.parts.find(lamp.first);
                if (it == o->meshState.parts.end()) {
                    fault("the signal mesh has no lamp " + std::to_string(lamp.first));
                    continue;
                }
                if (it->second.target != (lamp.second ? 1.0f : 0.0f))
                    fault(std::string("lamp ") + std::to_string(lamp.first) + " of " + o->signal->name.c_str() +
                          " is wrong for code " + std::to_string(code));
            }
        }
        // The board: the next train's minutes, and the digits showing them.
        const TrafficControl::DepartureRow next = platform->departureRow(1);
        const int minutes = board->getSystemVariable(String("@departmins1")).toInt();
        if (minutes != (next.minutes == -2 ? -1 : next.minutes))
            fault("the board shows " + std::to_string(minutes) + " minutes for " + std::to_string(next.minutes));
        if (board->getSystemVariable(String("@departdest1")).toInt() != next.destinationId) fault("wrong destination");
        const std::pair<float, float> units = atlasOffset(board, "units1");
        const std::pair<float, float> dest = atlasOffset(board, "dest1");
        if (minutes >= 0 && minutes < 100) {
            boardShowedTime = true;
            const int cell = minutes % 10 + 1;
            const float u = float(cell % sample::kDigitColumns) / float(sample::kDigitColumns);
            const float v = float(cell / sample::kDigitColumns) / float(sample::kDigitRows);
            if (std::fabs(units.first - u) > 1e-5f || std::fabs(units.second - v) > 1e-5f)
                fault("the units digit shows another cell than " + std::to_string(cell));
            // Trains at MK1 run to Eastgate, destination 1.
            if (next.destinationId != 1) fault("the next train's destination is " + std::to_string(next.destinationId));
            if (std::fabs(dest.second - float(next.destinationId) / float(sample::kDestinationRows)) > 1e-5f)
                fault("the destination sign shows another row than " + std::to_string(next.destinationId));
        } else if (units.first != 0.0f || units.second != 0.0f) {
            fault("the units digit is not blank without a time");
        }
    }
    std::ostringstream text;
    for (const std::string& f : faults) text << f << "\n";
    EXPECT_TRUE(faults.empty()) << text.str();
    for (const CrossingWatch& w : crossings) {
        const char* name = w.object->crossing->name.c_str();
        EXPECT_TRUE(w.warned && w.closed) << name << " warned then closed";
        EXPECT_TRUE(w.lowered) << name << "'s barriers lowered";
        EXPECT_TRUE(w.cleared) << w.guard->name.c_str() << " cleared for a train";
        EXPECT_TRUE(w.reopened) << name << " opened again";
    }
    EXPECT_TRUE(boardShowedTime) << "the board at Market showed a train";
    std::printf("ran %.0f game seconds\n", double(steps) * double(dt));
}

// The barrier's boom: raised (pointing up) at rest, lying along +z once
// lowered, and turned back part-way without a jump when the crossing opens
// while it is lowering.
TEST_F(SampleLineside, BarrierLowersRisesAndTurnsBackPartWay) {
    std::unique_ptr<Scene::AnimationPlayer> player(
        Scene::AnimationPlayer::create(hashPackFile(sample::Pack, "/Meshes/barrier.xml"), 0));
    ASSERT_TRUE(player);
    // The boom's own +z in the pose, and the angle between two of them.
    auto boom = [&] {
        player->computePose(Matrix4x4::identity());
        const Matrix4x4& m = player->nodeMatrices.at(1);
        return Vector3D(m.m[2][0], m.m[2][1], m.m[2][2]);
    };
    auto degrees = [](const Vector3D& a, const Vector3D& b) {
        return std::acos(std::fmax(-1.0f, std::fmin(1.0f, a.x * b.x + a.y * b.y + a.z * b.z))) * 57.29578f;
    };
    auto run = [&](float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) player->update(0.1f);
    };
    const Vector3D up(0, 1, 0), along(0, 0, 1);
    run(1.0f);
    EXPECT_LT(degrees(boom(), up), 1.0f) << "raised at rest";
    EXPECT_EQ(player->currentState(), 0);

    player->requestedState = 1;
    run(sample::kBarrierSeconds + 1.0f);
    EXPECT_EQ(player->currentState(), 1);
    EXPECT_LT(degrees(boom(), along), 1.0f) << "lowered";

    player->requestedState = 0;
    run(sample::kBarrierSeconds + 1.0f);
    EXPECT_EQ(player->currentState(), 0);
    EXPECT_LT(degrees(boom(), up), 1.0f) << "raised again";

    // Half-way down, asked to rise: it turns back from where it is.
    player->requestedState = 1;
    run(0.5f * sample::kBarrierSeconds);
    const Vector3D half = boom();
    EXPECT_GT(degrees(half, up), 30.0f);
    EXPECT_GT(degrees(half, along), 30.0f);
    player->requestedState = 0;
    player->update(0.1f);
    EXPECT_LT(degrees(boom(), half), 25.0f) << "no jump when turning back";
    run(sample::kBarrierSeconds);
    EXPECT_LT(degrees(boom(), up), 1.0f);
}

}  // namespace
