#pragma once
// One piece of track between two end frames. The type and the frames give
// its segments, length and box; trains and track objects stand on it at a
// parameter t in [0, 1].
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/BoundingBox.h"
#include "foundation/Vector3D.h"
#include "scene/ObjectHandle.h"
#include "track/TrackFrame.h"
#include "track/TrackSegment.h"

class Stream;
class TrackPosition;
struct TrackEvent;

namespace Scene {

class World;
class TrackJoint;

class Track {
public:
    enum Type : uint8_t { Blend = 2, SBend = 3, Curve = 4, Auto = 5, StraightChord = 6 };
    // Longest piece the automatic construction builds, metres.
    static constexpr float kMaxAutoLength = 10000.0f;

    std::vector<ObjectHandle> objects;       // track objects bound to the piece
    std::vector<ObjectHandle> vehicleParts;  // wheelsets and couplers on it, by arrival
    uint8_t type = 0;
    TrackFrame start;
    TrackFrame end;
    float length = 0.0f;
    ObjectHandle owner;
    uint32_t ownerGroupId = 0;
    TrackJoint* startJoint = nullptr;  // not owned
    TrackJoint* endJoint = nullptr;    // not owned
    // The joint at end 0 (start) or 1 (end); other values change nothing.
    void setJoint(uint8_t which, TrackJoint* joint) {
        if (which == 0) startJoint = joint;
        else if (which == 1) endJoint = joint;
    }
    BoundingBox bounds;
    uint32_t id = 0;
    std::vector<TrackSegment> segments;
    float verticalCurveRadius = 0.0f;
    uint8_t thirdRailSide = 0;  // 0 none, 1 left, 2 right
    uint8_t bedType = 0;        // 0 ballast, 1 concrete, 2 steel

    // A piece between the position and angles of two frames (their extra
    // factors and wire heights are not taken). Does not register itself.
    Track(const ObjectHandle* owner, uint8_t trackType, const TrackFrame* start, const TrackFrame* end,
          uint32_t id);
    // Reads one map record; joint ids are looked up in the world (null world:
    // no joints). Stream errors propagate. Does not register itself.
    Track(Stream& stream, uint32_t version, const ObjectHandle* owner, World* world);
    // The same with joint ids looked up in the given id-to-joint map.
    Track(Stream& stream, uint32_t version, const ObjectHandle* owner,
          const std::map<uint32_t, TrackJoint*>& joints);
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;
    virtual ~Track();

    // Rebuilds segments, length and box from the type and the frames.
    virtual void rebuild();

    // Writes the map record that the stream constructor reads.
    void write(Stream& stream) const;

    void setFrames(uint8_t type, const TrackFrame& start, const TrackFrame& end);
    void getFrames(uint8_t* type, TrackFrame* start, TrackFrame* end) const;
    // A copy of the piece's course, owned by nothing and in no world.
    std::shared_ptr<const Track> outline() const;
    // The distance from a point to the piece's course (sampled every half
    // metre); with `direction`, the unit direction of the half-metre chord
    // nearest the point (unchanged for a piece without length).
    float distanceTo(const Vector3D& point, Vector3D* direction = nullptr) const;
    void setStartWireHeight(float h) { start.wireHeight = h; }
    void setEndWireHeight(float h) { end.wireHeight = h; }
    float wireHeight(float t, bool requireBoth) const;
    float wireHeightAtDistance(float d) const;
    float tToDistance(float t) const { return t * length; }
    // Not clamped; a piece of length 0 has only t = 0.
    float distanceToT(float d) const { return length != 0.0f ? d / length : 0.0f; }

    void addVehicle(const ObjectHandle& part);
    void removeVehicle(const ObjectHandle& part);
    // Lists a vehicle part that moved from `from` onto `to` there instead.
    static void moveVehicle(const ObjectHandle& part, Track* from, Track* to);
    ObjectHandle getOwner() const { return owner; }

    // Pose at t; either output may be null. Outside [0, 1] x, z and the
    // angles keep the values passed in.
    void getPose(float t, Vector3D* position, Vector3D* angles) const;
    void getPoseAtDistance(float d, Vector3D* position, Vector3D* angles) const;
    // |radius| of the arc covering t, 0 elsewhere.
    float curveRadius(float t) const;
    float curveRadiusAtDistance(float d) const;

    // The ray from ray[0..2] through ray[3..5] against the 2 m running strip;
    // on a hit the position nearest the piece's start, direction +1.
    bool pick(const float ray[6], TrackPosition* position);

    // Appends what a move from tFrom to tTo on this piece passes and tells
    // the passed track objects; sorts the events, first passed first
    // (TrackPassing.cpp).
    void collectPassedObjects(float tFrom, float tTo, const ObjectHandle& mover, bool includeStart,
                              std::vector<TrackEvent>& events);

private:
    void initDefaults();
    void read(Stream& stream, uint32_t version, const ObjectHandle* owner,
              const std::function<TrackJoint*(uint32_t)>& findJoint);
    void buildSegments();
    void buildSBend(const TrackFrame& from, float* length);
    void buildAuto();
    void buildBounds();
};

}  // namespace Scene
