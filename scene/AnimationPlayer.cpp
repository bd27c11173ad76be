/*
 * Advances an animation in time and turns its current place into one world matrix per node. The
 * owner writes requestedState; update moves frame on and uses enter to jump, either through a
 * matching state change or at the end of the animation. computePose only reads that position, so
 * it should follow update when the new frame is to show. An animation id the tree lacks stops
 * update, and computePose then uses the node positions alone.
 */
#include "scene/AnimationPlayer.h"

#include <algorithm>
#include <cstring>
#include "scene/Animation.h"
#include "scene/MeshTree.h"

namespace Scene {

namespace {
Matrix4x4 zeroMatrix() {
    Matrix4x4 m;
    std::memset(m.m, 0, sizeof m.m);
    return m;
}
} // namespace

// The caller owns the returned player.
AnimationPlayer* AnimationPlayer::create(FileKey key, uint16_t initialState) {
    MeshTree* tree = MeshTree::find(key);
    return tree ? new AnimationPlayer(tree, initialState) : nullptr;
}

// A state the tree does not know leaves NoAnimation and a rate of 0. The node matrices stay zero
// until the first computePose.
AnimationPlayer::AnimationPlayer(MeshTree* tree_, uint16_t initialState)
    : requestedState(initialState), tree(tree_), nodeCount(tree_->nodeCount),
      nodeMatrices(tree_->nodeCount, zeroMatrix()) {
    if (const AnimationState* state = tree->findState(initialState)) {
        currentAnimation = state->animation;
        if (const Animation* animation = tree->findAnimation(currentAnimation)) rate = animation->framerate;
    }
}

void AnimationPlayer::enter(uint16_t id, float at) {
    currentAnimation = id;
    frame = at;
    if (const Animation* animation = tree->findAnimation(id)) {
        rate = animation->framerate;
        // Without keys last() is 4294967295, so the frame is practically never clamped.
        if (double(frame) > double(animation->last())) frame = float(animation->last());
    }
}

void AnimationPlayer::setAnimation(uint16_t id, float at) { enter(id, at); }

uint16_t AnimationPlayer::currentState() const {
    const Animation* animation = tree->findAnimation(currentAnimation);
    return animation ? animation->state : 0;
}

void AnimationPlayer::update(float dt) {
    const Animation* animation = tree->findAnimation(currentAnimation);
    if (!animation) return;
    float g = frame + dt * rate;
    if (requestedState != animation->state) {
        for (const StateChange& change : animation->stateChanges) {
            // Also fires when one step jumps over the whole window: with a window of 10 to 12,
            // going from 9 to 14 counts, while going from 11 to 13 does not.
            if (change.state == requestedState && g >= change.start && (frame <= change.start || g <= change.end)) {
                enter(change.nextAnimation, change.nextKey);
                return;
            }
        }
    }
    frame = g;
    uint32_t last = animation->last();
    // Carries the overshoot into the next animation: with last 20, g 20.5 and nextKey 5 it enters
    // at 5.5.
    if (double(g) > double(last)) enter(animation->nextAnimation, g + float(animation->nextKey) - float(last));
}

void AnimationPlayer::computePose(const Matrix4x4& world) {
    const Animation* animation = tree->findAnimation(currentAnimation);
    if (animation && animation->keyCount == 0) animation = nullptr; // nothing to pose with

    // Keys to blend, with the frame held inside the animation.
    uint32_t i0 = 0, i1 = 0;
    float f = 0.0f;
    if (animation) {
        uint32_t last = animation->last();
        float at = frame >= 0.0f ? frame : 0.0f; // also NaN
        if (double(at) > double(last)) at = float(last);
        i0 = std::min<uint32_t>(uint32_t(at), last);
        // The last key blends with itself, so no key past the end is read. At frame 2.25 keys 2
        // and 3 are mixed with f = 0.25.
        i1 = i0 + 1 < animation->keyCount ? i0 + 1 : i0;
        f = at - float(i0);
    }

    // The stack holds runs of equal matrices; the bottom run starts with the
    // object's own matrix, which no node may remove.
    stack.clear();
    stack.push_back({world, 1});
    uint64_t total = 1;
    // nodeMatrices was sized when the player was made, so the loop must not go past that count or
    // the tree's own.
    uint32_t count = std::min<uint32_t>(nodeCount, tree->nodeCount);
    count = std::min<uint32_t>(count, uint32_t(tree->nodes.size()));
    for (uint32_t i = 0; i < count; ++i) {
        const MeshTreeNode& node = tree->nodes[i];
        // total is the sum of all copies; holding back one keeps stack.back() valid below.
        uint64_t pop = std::min<uint64_t>(node.pop, total - 1);
        total -= pop;
        while (pop > 0) {
            StackEntry& top = stack.back();
            uint64_t take = std::min<uint64_t>(pop, top.copies);
            top.copies -= take;
            pop -= take;
            if (top.copies == 0) stack.pop_back();
        }
        // Pushing repeats the top matrix, so raising the run's count is enough, however large push
        // is.
        stack.back().copies += node.push;
        total += node.push;

        // The topmost copy becomes the node's matrix.
        Matrix4x4 top = stack.back().matrix;
        if (animation) {
            const AnimationKeyNode& a = animation->key(i0, i);
            const AnimationKeyNode& b = animation->key(i1, i);
            Vector3D p = b.position * f + a.position * (1.0f - f);
            // Each angle is blended on its own, so going from 0 to 6.2 radians turns almost a full
            // circle.
            Vector3D r = b.rotation * f + a.rotation * (1.0f - f);
            top = Matrix4x4::rotation(r) * Matrix4x4::translation(p) * Matrix4x4::translation(node.position) * top;
        } else {
            top = top * Matrix4x4::translation(node.position);
        }
        // Swaps one copy of the top for the node's matrix, leaving total unchanged. A run of 3
        // becomes a run of 2 with the new matrix above it, which the next node builds on unless it
        // pops.
        if (--stack.back().copies == 0) stack.pop_back();
        stack.push_back({top, 1});
        nodeMatrices[i] = top;
    }
}

} // namespace Scene
