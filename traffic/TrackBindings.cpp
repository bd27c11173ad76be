/*
 * Compares the block boundaries and signals of a traffic-control system with the track objects
 * that stand for them. Boundaries come from two sides: boundariesOf derives them from the block
 * elements, and boundaryAt reads them from the cursor of a joint or axle counter. Both yield
 * element pairs whose ordering ignores the side, so sets can match one against the other. What is
 * left unmatched is reported by name.
 */
#include "traffic/TrackBindings.h"

#include <algorithm>
#include <set>

#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Signal.h"
#include "traffic/TrackCursor.h"

namespace TrafficControl {

namespace {

namespace Kinds = Scene::TrackObjectKinds;

// The live track objects of the world's kinded set that the test picks.
template <class Test>
std::vector<Scene::TerrainTrackObject*> trackObjects(Scene::World& world, Test test) {
    std::vector<Scene::TerrainTrackObject*> found;
    // The cast yields null for an empty handle and for objects of another class, so both are
    // passed over before the test sees them.
    for (const Scene::ObjectHandle& handle : world.kindSet)
        if (auto* object = dynamic_cast<Scene::TerrainTrackObject*>(handle.get()))
            if (test(*object)) found.push_back(object);
    return found;
}

bool countsAxles(const Scene::TerrainTrackObject& object) {
    return object.kind == Kinds::BlockJoint || object.kind == Kinds::AxleCounter;
}

}  // namespace

bool Boundary::operator<(const Boundary& b) const {
    // Comparing the lower and then the higher address makes {a, b} and {b, a} equivalent, so a
    // std::set keeps only one of them.
    const auto low = [](const Boundary& x) { return std::min(x.one, x.other); };
    const auto high = [](const Boundary& x) { return std::max(x.one, x.other); };
    if (low(*this) != low(b)) return low(*this) < low(b);
    return high(*this) < high(b);
}

// On false the output is left untouched, so callers must test the result before using it.
bool boundaryAt(const TrackCursor& cursor, Boundary* boundary) {
    if (!cursor.isValid() || !cursor.nextElement || !cursor.block || !cursor.nextBlock ||
        cursor.block == cursor.nextBlock)
        return false;
    boundary->one = cursor.element;
    boundary->other = cursor.nextElement;
    return true;
}

String boundaryName(const Boundary& boundary) {
    // Both elements must be set and belong to a block, as they do after boundaryAt has returned
    // true.
    String a = boundary.one->block->name, b = boundary.other->block->name;
    if (b < a) std::swap(a, b);
    return a + " | " + b;
}

std::vector<Boundary> boundariesOf(const Control& system) {
    std::set<Boundary> seen;
    std::vector<Boundary> found;
    for (const auto& entry : system.blocks) {
        const std::vector<BlockElement*>& elements = entry.second->elements;
        for (BlockElement* element : elements) {
            // The points at which an element may meet another block: the
            // block's ends and the junction point.
            for (uint8_t point = 0; point < 3; ++point) {
                // Between two elements of one block the cursor would find the same block on both
                // sides, so point 0 is tried only on the first element and point 1 only on the
                // last. A block with a single element gets both.
                if ((point == 0 && element != elements.front()) || (point == 1 && element != elements.back()) ||
                    (point == 2 && !element->junction))
                    continue;
                TrackCursor cursor;
                cursor.place(element, point);
                Boundary boundary;
                // A boundary is normally met from both of its blocks; the set lets only the first
                // meeting through, while the vector keeps the order of discovery.
                if (boundaryAt(cursor, &boundary) && seen.insert(boundary).second) found.push_back(boundary);
            }
        }
    }
    return found;
}

void markPostedSignals(Control& system, Scene::World& world) {
    std::set<const Signal*> posted;
    for (Scene::TerrainTrackObject* post :
         trackObjects(world, [](const Scene::TerrainTrackObject& o) { return o.kind == Kinds::Signal && o.signal; }))
        posted.insert(post->signal);
    // Each signal is written, not just those with a post, so a flag from an earlier call is
    // cleared when its post has gone.
    for (const auto& entry : system.signals) entry.second->posted = posted.count(entry.second) ? 1 : 0;
}

MissingOnTrack missingOnTrack(const Control& system, Scene::World& world) {
    MissingOnTrack missing;
    std::set<const Signal*> posted;
    std::set<Boundary> counted;
    // One pass over the objects collects both posts and counting points. Signals are judged by the
    // posts found here, not by their posted flags, so markPostedSignals need not run first.
    for (Scene::TerrainTrackObject* object : trackObjects(world, [](const Scene::TerrainTrackObject&) { return true; })) {
        Boundary boundary;
        if (object->kind == Kinds::Signal && object->signal) posted.insert(object->signal);
        if (countsAxles(*object) && boundaryAt(object->controlCursor, &boundary)) counted.insert(boundary);
    }
    for (const auto& entry : system.signals)
        if (!posted.count(entry.second)) missing.signals.push_back(entry.first);
    for (const Boundary& boundary : boundariesOf(system))
        if (!counted.count(boundary)) missing.boundaries.push_back(boundaryName(boundary));
    // boundariesOf follows the order of the blocks and their elements, so the names still need
    // sorting. Two blocks that meet at two unmarked places appear twice.
    std::sort(missing.boundaries.begin(), missing.boundaries.end());
    return missing;
}

}  // namespace TrafficControl
