/*
 * Pairs joints two ways, keeps the branch list of each and moves both to and from the map record.
 * A record holds only ids, so after read() the partner and track pointers stay null until
 * resolve() runs with the other joints and pieces findable by id. The selection is an index into
 * the branch list, so the edits that shift branches correct it as well. autoConnect() pairs by
 * geometry instead: pose() gives the place and heading, matches() compares them, and link() makes
 * the pair.
 */
#include "track/TrackJoint.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/Stream.h"
#include "scene/World.h"
#include "track/JoiningLimits.h"
#include "track/Track.h"
#include "track/TrackRecord.h"

namespace Scene {

namespace {
const float kPi = 3.1415927f;
const size_t kMaxBranches = 255;  // the record's count is one byte
}  // namespace

TrackJoint::TrackJoint(uint32_t id_, uint32_t partnerId_) : partnerId(partnerId_), id(id_) {}

TrackJoint::~TrackJoint() { unlink(); }

// partnerId keeps its old value here. write() derives the saved id from the pointer, so a parted
// joint is saved with 0.
void TrackJoint::unlink() {
    if (partner && partner->partner == this) partner->partner = nullptr;
    partner = nullptr;
}

// Both old pairs are parted before the new pointers are set; otherwise a third joint would go on
// pointing at one of these two. other must not be null.
void TrackJoint::link(TrackJoint* other) {
    if (partner != other) unlink();
    if (other->partner != this) other->unlink();
    partner = other;
    partnerId = other->id;
    other->partner = this;
    other->partnerId = id;
}

TrackJoint* TrackJoint::read(Stream& stream, uint32_t version) {
    // Held by a unique_ptr until the record is complete, so that an exception midway frees the
    // half-read joint. The caller owns the pointer returned.
    std::unique_ptr<TrackJoint> joint(new TrackJoint(0, 0));
    joint->selected = TrackRecord::readExact<uint8_t>(stream);
    joint->partnerId = TrackRecord::readExact<uint32_t>(stream);
    joint->id = TrackRecord::readExact<uint32_t>(stream);
    uint8_t n = TrackRecord::readExact<uint8_t>(stream);
    joint->branches.reserve(n);
    for (unsigned k = 0; k < n; ++k) {
        TrackBranch b;
        b.trackId = TrackRecord::readExact<uint32_t>(stream);
        b.end = TrackRecord::readExact<uint8_t>(stream);
        joint->branches.push_back(b);
    }
    return joint.release();
}

void TrackJoint::write(Stream& stream) {
    partnerId = partner ? partner->id : 0;
    size_t n = branches.size();
    // Without the cap, 300 branches would be counted as 44 in the byte but still written in full,
    // and whatever reads the stream next would start in the wrong place.
    if (n > kMaxBranches) {
        std::printf("Joint %u has %u branches; only %u are saved\n", id, unsigned(n), unsigned(kMaxBranches));
        n = kMaxBranches;
    }
    stream.writeValue<uint8_t>(selected);
    stream.writeValue<uint32_t>(partnerId);
    stream.writeValue<uint32_t>(id);
    stream.writeValue<uint8_t>(uint8_t(n));
    for (size_t k = 0; k < n; ++k) {
        TrackBranch& b = branches[k];
        // Branches added in the editor get their id here, at the first write. A vacant place has
        // no track and stays 0, which reads back as vacant.
        if (b.trackId == 0 && b.track) b.trackId = b.track->id;
        stream.writeValue<uint32_t>(b.trackId);
        stream.writeValue<uint8_t>(b.end);
    }
}

void TrackJoint::addBranch(Track* track, uint8_t end) {
    if (!track) return;
    branches.push_back(TrackBranch{track, 0, end});
    track->setJoint(end, this);
}

void TrackJoint::takeBranch(Track* track, uint8_t end, size_t index) {
    if (!track) return;
    if (index >= branches.size()) return addBranch(track, end);
    if (branches[index].vacant()) {
        branches[index] = TrackBranch{track, 0, end};
        track->setJoint(end, this);
        return;
    }
    branches.insert(branches.begin() + std::ptrdiff_t(index), TrackBranch{track, 0, end});
    // The insertion pushed the selected branch up by one: with 2 selected, inserting at 1 or 2
    // makes it 3, inserting at 3 leaves it.
    if (index <= selected && selected < kMaxBranches) ++selected;
    track->setJoint(end, this);
}

bool TrackJoint::vacateBranches(const std::function<bool(const TrackBranch&)>& gone) {
    bool went = false;
    for (TrackBranch& b : branches)
        if (!b.vacant() && gone(b)) {
            // A null track with id 0 is what vacant() tests for. The outline is taken from the old
            // track before the assignment replaces it. The piece's own pointer to this joint is
            // not changed.
            b = TrackBranch{nullptr, 0, b.end, b.track ? b.track->outline() : nullptr};
            went = true;
        }
    return went;
}

// Closes the gaps in place; vacant places are kept without asking gone(). With A, B, C and C
// selected, removing A leaves B, C and selection 1.
bool TrackJoint::removeBranches(const std::function<bool(const TrackBranch&)>& gone) {
    bool went = false;
    size_t kept = 0, selection = 0;
    for (size_t k = 0; k < branches.size(); ++k) {
        if (!branches[k].vacant() && gone(branches[k])) {
            went = true;
            continue;
        }
        if (k == selected) selection = kept;
        branches[kept++] = branches[k];
    }
    branches.resize(kept);
    selected = uint8_t(selection);
    return went;
}

void TrackJoint::empty() {
    branches.clear();
    selected = 0;
}

bool TrackJoint::hasVacancy() const {
    for (const TrackBranch& b : branches)
        if (b.vacant()) return true;
    return false;
}

bool TrackJoint::hasPiece() const {
    for (const TrackBranch& b : branches)
        if (!b.vacant()) return true;
    return false;
}

void TrackJoint::resolve(World* world) {
    if (!world) return;
    resolve([world](uint32_t jointId) { return world->findJoint(jointId); },
            [world](uint32_t trackId) { return world->findTrack(trackId); });
}

void TrackJoint::resolve(const std::function<TrackJoint*(uint32_t)>& findJoint,
                         const std::function<Track*(uint32_t)>& findTrack) {
    if (partnerId != 0) {
        TrackJoint* found = findJoint(partnerId);
        if (!found) {
            std::printf("Cannot find joint %d\n", int(partnerId));
            unlink();
        } else if (found == this || found->partnerId != id) {
            // Links are kept two-way only: the partner clears ours when it goes.
            std::printf("Joint %u names joint %u, which does not name it back\n", id, partnerId);
            unlink();
        } else {
            link(found);
        }
    }
    for (TrackBranch& b : branches) {
        if (b.vacant()) continue;
        if (!b.track) {
            b.track = findTrack(b.trackId);
            // The branch keeps its id, so it is not vacant and is saved again unchanged, but
            // selectedBranch() gives null for it.
            if (!b.track) std::printf("Cannot find track %d\n", int(b.trackId));
        }
        // A piece read before the carrier of this joint found no joint by id.
        if (b.track && b.end == 0 && !b.track->startJoint) b.track->startJoint = this;
        if (b.track && b.end == 1 && !b.track->endJoint) b.track->endJoint = this;
    }
}

bool TrackJoint::pose(Vector3D* position, Vector3D* angles) const {
    auto first = branches.begin();
    while (first != branches.end() && first->vacant()) ++first;
    if (first == branches.end() || !first->track) return false;
    const TrackBranch& b = *first;
    Vector3D p, a;
    b.track->getPose(float(b.end), &p, &a);
    // At end 0 the piece's heading leads into it; half a turn makes the pose lead out, as it
    // already does at end 1.
    if (b.end == 0) a.y += kPi;
    if (position) *position = p;
    if (angles) *angles = a;
    return true;
}

bool TrackJoint::matches(const Vector3D& Q, const Vector3D& B, bool outward) const {
    Vector3D P, A;
    if (!pose(&P, &A)) return false;
    if (!outward) A.y -= kPi;
    if ((Q - P).length() > MeetDistance) return false;
    A.z = B.z;
    // Ends that face each other see one slope with opposite signs, so -0.02 against 0.02 counts as
    // equal pitch.
    if ((B.x < 0.0f && A.x > 0.0f) || (B.x > 0.0f && A.x < 0.0f)) A.x = -A.x;
    float dp = wrapAngle(B.x - A.x);
    float dh = wrapAngle(B.y - A.y);
    // Pitch and heading errors share one limit: 0.012 rad in both gives about 0.017, which is over
    // 0.015.
    return std::sqrt(dp * dp + dh * dh) <= InLineAngle;
}

void TrackJoint::autoConnect(World* world) {
    if (world) autoConnect(world->joints);
}

void TrackJoint::autoConnect(const std::map<uint32_t, TrackJoint*>& joints) {
    Vector3D P, A;
    if (!pose(&P, &A)) return;
    for (const auto& entry : joints) {
        TrackJoint* j = entry.second;
        // A joint that has a partner keeps it: taking it would cut its
        // branches off the line.
        if (!j || j == this || j->partner) continue;
        // This joint's pose leads out of its piece and j's is turned into its own, so they agree
        // where the line runs straight on from one to the other.
        if (j->matches(P, A, false)) {
            link(j);
            return;
        }
    }
}

}  // namespace Scene
