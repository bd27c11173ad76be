// Playing animations: advancing, follow-on animations, state changes, and
// the per-node pose.
#include "AnimationFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "foundation/Matrix4x4.h"
#include "scene/Animation.h"
#include "scene/AnimationPlayer.h"

using namespace animfix;
using Scene::AnimationPlayer;
using Scene::MeshTree;

namespace {

// Only the number of keys matters to most callers: n keys give the frames 0 to n - 1, so keys(5)
// plays up to frame 4.
std::string keys(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "<key/>";
    return out;
}

// Builds one animation element, with the inner text placed before the keys. The single quotes are
// legal only because treeFromXml and readError pass the text through quoted().
std::string animation(int id, int state, int keyCount, float framerate, int next, int nextKey,
                      const std::string& inner = "") {
    return "<animation id='" + std::to_string(id) + "' state='" + std::to_string(state) + "' framerate='" +
           std::to_string(framerate) + "' nextanimation='" + std::to_string(next) + "' nextkey='" +
           std::to_string(nextKey) + "'>" + inner + keys(keyCount) + "</animation>";
}

void expectNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << r << "," << c;
}

// Holds both a rotation and a translation, so a product taken in the wrong order gives a visibly
// different matrix.
const Matrix4x4 kWorld = Matrix4x4::rotation(0.2f, 1.1f, -0.3f) * Matrix4x4::translation(10, 2, -5);

TEST(AnimationPlayerTest, StartsInTheStateAnimation) {
    auto tree = treeFromXml(document("<mesh/><mesh/>", "<state id='0' animation='1'/><state id='2' animation='8'/>" +
                                                           animation(1, 0, 3, 10, 1, 0)));
    const struct {
        uint16_t state, animation;
        float rate;
    } cases[] = {
        {0, 1, 10.0f},
        {2, 8, 0.0f},       // the state's animation does not exist
        {5, 0xFFFF, 0.0f},  // undeclared state
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        AnimationPlayer player(tree.get(), c.state);
        EXPECT_EQ(player.requestedState, c.state);
        // A declared state keeps the id of its animation even when that animation does not exist
        // (8 here). An undeclared state gives 0xFFFF. The rate is 0 in both cases.
        EXPECT_EQ(player.currentAnimation, c.animation);
        EXPECT_EQ(player.rate, c.rate);
        EXPECT_EQ(player.frame, 0.0f);
        ASSERT_EQ(player.nodeCount, 2u);
        ASSERT_EQ(player.nodeMatrices.size(), 2u);
        // The constructor only sizes the matrices, one per node. They stay all zero until
        // computePose fills them, so they must not be used before that.
        for (const Matrix4x4& m : player.nodeMatrices)
            for (int i = 0; i < 16; ++i) EXPECT_EQ((&m.m[0][0])[i], 0.0f);
    }
}

TEST(AnimationPlayerTest, AdvancesAndContinuesIntoTheSuccessor) {
    // Animation 1 has 5 keys, so its last frame is 4, and it continues in animation 2 at key 3. In
    // the third row 3.8 + 0.1 x 10 = 4.8 passes the end by 0.8, which gives 3 + 0.8 = 3.8. With 3
    // successor keys the same sum is held at frame 2. The overshoot is carried in frames and is
    // not rescaled to the successor's rate of 4. Landing exactly on 4, as in the second row, does
    // not count as passing the end.
    const struct {
        const char* name;
        int successorKeys;
        float frame, dt;
        uint16_t animation;
        float expectedFrame, rate;
    } cases[] = {
        {"advances by rate x dt", 8, 1.0f, 0.05f, 1, 1.5f, 10.0f},
        {"reaching the last key stays", 8, 3.5f, 0.05f, 1, 4.0f, 10.0f},
        {"overshoot carried into the successor", 8, 3.8f, 0.1f, 2, 3.8f, 4.0f},
        {"clamped to the successor's last key", 3, 3.8f, 0.1f, 2, 2.0f, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tree = treeFromXml(document("", "<state id='0' animation='1'/>" + animation(1, 0, 5, 10, 2, 3) +
                                                 animation(2, 0, c.successorKeys, 4, 2, 0)));
        // The player gets a plain pointer to the tree, so the unique_ptr has to outlive it.
        // Declared earlier in the same scope, it is destroyed later.
        AnimationPlayer player(tree.get(), 0);
        player.setAnimation(1, c.frame);
        player.update(c.dt);
        EXPECT_EQ(player.currentAnimation, c.animation);
        EXPECT_NEAR(player.frame, c.expectedFrame, 1e-5f);
        EXPECT_EQ(player.rate, c.rate);
    }
}

TEST(AnimationPlayerTest, LoopsAndStopsOnAMissingSuccessor) {
    auto tree = treeFromXml(document("<mesh px='1'/>", "<state id='0' animation='1'/><state id='3' animation='2'/>" +
                                                           animation(1, 0, 5, 10, 1, 1) + animation(2, 3, 2, 10, 9, 0)));
    AnimationPlayer looping(tree.get(), 0);
    looping.setAnimation(1, 3.9f);
    looping.update(0.02f);  // g = 4.1: continues at 4.1 + 1 - 4
    EXPECT_EQ(looping.currentAnimation, 1);
    EXPECT_NEAR(looping.frame, 1.1f, 1e-5f);

    AnimationPlayer stopping(tree.get(), 3);
    EXPECT_EQ(stopping.currentState(), 3);
    stopping.update(0.15f);  // g = 1.5 > 1: on to animation 9 at 1.5 + 0 - 1, which does not exist
    // The missing successor still becomes the current animation, with the frame it would have
    // started at.
    EXPECT_EQ(stopping.currentAnimation, 9);
    EXPECT_NEAR(stopping.frame, 0.5f, 1e-6f);
    // currentState() follows the animation being played and not the state the player was created
    // with, so it drops from 3 to 0 once the animation cannot be found.
    EXPECT_EQ(stopping.currentState(), 0);
    // With no animation to play, a whole second of update leaves the frame where it was.
    stopping.update(1.0f);
    EXPECT_NEAR(stopping.frame, 0.5f, 1e-6f);
    stopping.computePose(kWorld);  // posed as without animation
    expectNear(stopping.nodeMatrices[0], kWorld * Matrix4x4::translation(1, 0, 0));
    stopping.setAnimation(1, 7.0f);  // clamped to the last key
    EXPECT_EQ(stopping.currentAnimation, 1);
    EXPECT_EQ(stopping.frame, 4.0f);
    EXPECT_EQ(stopping.rate, 10.0f);
    // An unknown id has no keys to clamp the frame against, and the rate of the animation set
    // before, 10, stays in place.
    stopping.setAnimation(12, 7.0f);  // unknown: kept as given
    EXPECT_EQ(stopping.currentAnimation, 12);
    EXPECT_EQ(stopping.frame, 7.0f);
    EXPECT_EQ(stopping.rate, 10.0f);
}

TEST(AnimationPlayerTest, StateChangeCutsInWithinItsWindow) {
    // The changes are tried in list order and the first that fits wins: at frame 12 both of the
    // first two windows fit, and the first is taken. The third change targets the state already
    // playing, so the row that requests state 0 shows that such a request is ignored even when a
    // matching change exists.
    const std::string changes = "<statechange state='1' start='10' end='20' nextanimation='4' nextkey='0'/>"
                                "<statechange state='1' start='0' end='30' nextanimation='5' nextkey='9'/>"
                                "<statechange state='0' start='0' end='30' nextanimation='4' nextkey='0'/>";
    auto tree = treeFromXml(document("", "<state id='0' animation='1'/><state id='1' animation='4'/>" +
                                             animation(1, 0, 30, 10, 1, 0, changes) + animation(4, 1, 5, 7, 4, 0) +
                                             animation(5, 1, 5, 8, 5, 0)));
    // The position after the step is what meets the window: 9.5 + 0.1 x 10 = 10.5 has crossed the
    // start at 10, while 21 + 0.5 = 21.5 is past the end at 20. A cut starts at the change's
    // nextkey with no overshoot added, so the first rows end at exactly 0. The nextkey 9 of the
    // second change is held at 4, the last of the five keys in animation 5.
    const struct {
        const char* name;
        uint16_t requested;
        float frame, dt;
        uint16_t animation;
        float expectedFrame, rate;
    } cases[] = {
        {"start crossed", 1, 9.5f, 0.1f, 4, 0.0f, 7.0f},
        {"inside the window", 1, 12.0f, 0.04f, 4, 0.0f, 7.0f},
        {"past the end: the next change in the list", 1, 21.0f, 0.05f, 5, 4.0f, 8.0f},
        {"before the start: the next change", 1, 5.0f, 0.049f, 5, 4.0f, 8.0f},
        {"requested state is the playing one", 0, 12.0f, 0.04f, 1, 12.4f, 10.0f},
        {"no change for the state", 2, 12.0f, 0.04f, 1, 12.4f, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationPlayer player(tree.get(), 0);
        player.setAnimation(1, c.frame);
        // Setting the field does nothing by itself; the next update looks for a fitting change.
        player.requestedState = c.requested;
        player.update(c.dt);
        EXPECT_EQ(player.currentAnimation, c.animation);
        EXPECT_NEAR(player.frame, c.expectedFrame, 1e-4f);
        EXPECT_EQ(player.rate, c.rate);
    }

    // Without the second change, positions before or past the window keep playing.
    auto single = treeFromXml(document("", "<state id='0' animation='1'/><state id='1'/>" +
                                               animation(1, 0, 30, 10, 1, 0, changes.substr(0, changes.find("/>") + 2))));
    // The substr above stops after the first "/>", which leaves only the change with the window 10
    // to 20. At rate 10 a step of 0.049 adds 0.49 frames, so 5.49 is still before that window and
    // 21.49 is already past it.
    for (float from : {5.0f, 21.0f}) {
        AnimationPlayer player(single.get(), 0);
        player.requestedState = 1;
        player.setAnimation(1, from);
        player.update(0.049f);
        EXPECT_EQ(player.currentAnimation, 1);
        EXPECT_NEAR(player.frame, from + 0.49f, 1e-4f);
    }
}

// Key matrix of a node: its rotation then its position.
Matrix4x4 keyMatrix(const Vector3D& position, const Vector3D& rotation) {
    // The left factor acts first, so the position is not turned by the key's own rotation.
    return Matrix4x4::rotation(rotation) * Matrix4x4::translation(position);
}

TEST(AnimationPlayerTest, PoseBlendsKeysAndFollowsTheNodeStack) {
    // Documents give angles in degrees, while the matrices take radians.
    const float d = 3.1415927f / 180.0f;
    auto tree = treeFromXml(document(
        "<mesh push='1' px='1'/><mesh py='2'/><mesh pop='1' pz='3'/>",
        "<state id='0' animation='1'/><animation id='1' state='0' framerate='10'>"
        "<key><mesh id='0'><position x='4'/><rotation y='40'/></mesh><mesh id='2'><rotation x='-20'/></mesh></key>"
        "<key><mesh id='0'><position x='8' z='2'/><rotation y='80' z='10'/></mesh><mesh id='1'><position y='1'/></mesh>"
        "<mesh id='2'><rotation x='20'/></mesh></key></animation>"));
    // The px, py and pz offsets of the three nodes. Node 0 pushes a copy of the world matrix and
    // makes it its own, so node 1 hangs below node 0. Node 2 pops that copy and hangs directly
    // below the world.
    const Vector3D offsets[] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    // For frame 0.25, node 0 gets x = 0.75 x 4 + 0.25 x 8 = 5 and a y angle of 0.75 x 40 + 0.25 x
    // 80 = 50 degrees. A node that a key does not mention counts as zero there: node 1 appears
    // only in key 1, so its y is 0.25 x 1. Frame 1 has no following key to blend with.
    const struct {
        float frame;
        Vector3D p[3], r[3];
    } cases[] = {
        // Blend 0.75 x key 0 + 0.25 x key 1, angle by angle.
        {0.25f, {{5, 0, 0.5f}, {0, 0.25f, 0}, {}}, {{0, 50 * d, 2.5f * d}, {}, {-10 * d, 0, 0}}},
        // The last key alone.
        {1.0f, {{8, 0, 2}, {0, 1, 0}, {}}, {{0, 80 * d, 10 * d}, {}, {20 * d, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        AnimationPlayer player(tree.get(), 0);
        player.setAnimation(1, c.frame);
        player.computePose(kWorld);
        Matrix4x4 k[3];
        // The key's rotation and position act first, then the node's fixed offset, and the
        // parent's matrix comes last as the right factor.
        for (int i = 0; i < 3; ++i) k[i] = keyMatrix(c.p[i], c.r[i]) * Matrix4x4::translation(offsets[i]);
        Matrix4x4 node0 = k[0] * kWorld;
        expectNear(player.nodeMatrices[0], node0);
        expectNear(player.nodeMatrices[1], k[1] * node0);
        expectNear(player.nodeMatrices[2], k[2] * kWorld);
    }

    // Without an animation the offsets follow the parents in world axes.
    AnimationPlayer still(tree.get(), 7);
    // State 7 is not declared, so there is no animation to find. currentState() then reports 0 and
    // update leaves the frame at 0.
    EXPECT_EQ(still.currentAnimation, 0xFFFF);
    EXPECT_EQ(still.currentState(), 0);
    still.update(1.0f);
    EXPECT_EQ(still.frame, 0.0f);
    still.computePose(kWorld);
    // The order is the reverse of the animated case: the offset is the right factor here, so the
    // rotation in kWorld does not turn it.
    Matrix4x4 node0 = kWorld * Matrix4x4::translation(offsets[0]);
    expectNear(still.nodeMatrices[0], node0);
    expectNear(still.nodeMatrices[1], node0 * Matrix4x4::translation(offsets[1]));
    expectNear(still.nodeMatrices[2], kWorld * Matrix4x4::translation(offsets[2]));
}

TEST(AnimationPlayerTest, PosesWhatTheFileCannotDescribe) {
    // An animation without keys is posed as no animation.
    auto keyless = treeFromXml(document("<mesh px='2'/>", "<state id='0' animation='1'/>" + animation(1, 0, 0, 10, 1, 0)));
    AnimationPlayer player(keyless.get(), 0);
    // Half a second at rate 10 gives frame 5. The last frame is the key count minus one in
    // unsigned arithmetic, which wraps for zero keys, so the frame never passes the end.
    player.update(0.5f);
    EXPECT_EQ(player.frame, 5.0f);  // last is 4294967295: nothing follows
    player.computePose(kWorld);
    expectNear(player.nodeMatrices[0], kWorld * Matrix4x4::translation(2, 0, 0));

    // A frame outside the keys (negative, NaN, beyond) is held inside them.
    auto two = treeFromXml(document("<mesh/>", "<state/><animation framerate='1'><key><mesh id='0'><position x='1'/>"
                                               "</mesh></key><key><mesh id='0'><position x='3'/></mesh></key></animation>"));
    const struct {
        float frame, x;
    } frames[] = {{-2.0f, 1.0f}, {NAN, 1.0f}, {9.0f, 3.0f}};
    for (const auto& f : frames) {
        AnimationPlayer p(two.get(), 0);
        // Written straight to the field because setAnimation would clamp the frame first.
        // computePose has to hold it by itself, and NaN, which fails every ordered comparison,
        // must end at the first key.
        p.frame = f.frame;
        p.computePose(Matrix4x4::identity());
        expectNear(p.nodeMatrices[0], Matrix4x4::translation(f.x, 0, 0));
    }

    // A tree left by a rejected file: the node pops more than was pushed.
    std::unique_ptr<MeshTree> broken;
    // Node 0 pushes one copy and node 1 asks for three pops, so the document is rejected with code
    // 2. The tree read up to then is still handed back for posing.
    ASSERT_EQ(readError(document("<mesh push='1' px='1'/><mesh pop='3' py='1'/><mesh pz='1'/>", ""), &broken), 2);
    // Makes node 2 a second node that pops more than the stack holds.
    broken->nodes[2] = broken->nodes[1];
    AnimationPlayer q(broken.get(), 0);
    q.computePose(kWorld);
    // Popping stops at the bottom matrix, so node 1 starts from kWorld and shows nothing of node
    // 0's px offset.
    expectNear(q.nodeMatrices[1], kWorld * Matrix4x4::translation(0, 1, 0));
    // Node 1 turned the remaining (bottom) matrix into its own; node 2 can
    // only pop down to it.
    expectNear(q.nodeMatrices[2], kWorld * Matrix4x4::translation(0, 2, 0));
}

TEST(AnimationPlayerTest, PoseStackMatchesAPlainStack) {
    // Random pops and pushes (within what was pushed) against a stack that
    // holds every copy.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::string nodes;
        std::vector<std::pair<int, int>> ops;
        int depth = 0;
        for (int i = 0; i < 40; ++i) {
            // Never pops more than was pushed, and at most 255, so every generated document is one
            // the reader accepts.
            int pop = int(random() % (std::min(depth, 255) + 1));
            // About one node in four pushes up to 255 copies and the others push 0 to 2, which
            // mixes deep stacks with shallow ones.
            int push = int(random() % 4 == 0 ? random() % 256 : random() % 3);
            depth = depth - pop + push;
            ops.push_back({pop, push});
            nodes += "<mesh pop='" + std::to_string(pop) + "' push='" + std::to_string(push) + "' px='" +
                     std::to_string(i + 1) + "' py='" + std::to_string(i % 3) + "'/>";
        }
        auto tree = treeFromXml(document(nodes, ""));
        AnimationPlayer player(tree.get(), 0);
        player.computePose(kWorld);
        // The world matrix is the bottom entry and is not counted in depth. The stack thus holds
        // depth + 1 matrices and is never emptied by the pops.
        std::vector<Matrix4x4> stack{kWorld};
        for (size_t i = 0; i < ops.size(); ++i) {
            stack.resize(stack.size() - ops[i].first);
            // The copies are pushed before the offset is applied, so only the top one changes and
            // the ones below keep the parent's matrix. With push 0 the node changes the parent's
            // matrix in place. Pushing back() of the same vector is allowed even when the vector
            // has to grow.
            for (int p = 0; p < ops[i].second; ++p) stack.push_back(stack.back());
            stack.back() = stack.back() * Matrix4x4::translation(float(i + 1), float(i % 3), 0);
            // Compared exactly, without a tolerance: the pose has to come from the same products
            // in the same order as here.
            ASSERT_EQ(player.nodeMatrices[i], stack.back()) << "round " << round << " node " << i;
        }
    }
}

TEST(AnimationPlayerTest, CreateFindsTheTreeByKey) {
    AnimationPack pack;
    FileKey key = pack.add(document("<mesh/><mesh/><mesh/>", "<state id='2' animation='6'/>" + animation(6, 2, 4, 25, 6, 0)));
    std::unique_ptr<AnimationPlayer> player(AnimationPlayer::create(key, 2));
    ASSERT_NE(player, nullptr);
    // The player points at the shared tree that find returns and has no copy of its own.
    EXPECT_EQ(player->tree, MeshTree::find(key));
    EXPECT_EQ(player->nodeCount, 3u);
    EXPECT_EQ(player->currentAnimation, 6);
    EXPECT_EQ(player->rate, 25.0f);
    EXPECT_EQ(player->currentState(), 2);
}

} // namespace
