#pragma once
// A terrain object standing on a track position plus an offset: signals,
// markers, departure boards, gates, level crossings, barriers, buffer stops.
// Its kind tells trains, drivers and editors what it stands for; its
// triggers switch other objects as wheels pass; it can be bound to the
// traffic-control system.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Matrix4x4.h"
#include "foundation/Vector3D.h"
#include "scene/TerrainObject.h"
#include "traffic/TrackObjectControl.h"
#include "track/TrackObjectKind.h"
#include "track/TrackObjectLink.h"
#include "track/TrackObjectTrigger.h"
#include "track/TrackPosition.h"

class Control;

namespace TrafficControl {
class Signal;
class Crossing;
}  // namespace TrafficControl

namespace Scene {

class TerrainTrackObject : public TerrainObject {
public:
    // Type byte of the record in the world body of a map file.
    static constexpr uint8_t kRecordType = 3;

    TrackObjectKind kind = 0;
    Vector3D offsetPosition;   // in the track's frame at the point
    Vector3D offsetRotation;   // pitch, heading, roll in the mesh's own frame
    Vector3D scale;
    uint32_t pendingTrackId = 0;  // from the map record; read by resolveLinks
    float pendingT = 0.0f;
    int8_t pendingDirection = 1;
    TrackPosition trackPosition;
    uint8_t followCant = 1;       // 1: rolls with the track's cant
    // The link to traffic control is signal or controlCursor while it is
    // bound into an attached system (controlSystem keeps that system alive),
    // else keptLink: the link as the record held it, kept by its names until
    // a system that has them is attached. link() is the record's link.
    TrafficControl::TrackCursor controlCursor;
    TrafficControl::Signal* signal = nullptr;      // not owned
    TrafficControl::Crossing* crossing = nullptr;  // not owned; bound by the variable "crossing"
    std::shared_ptr<Control> controlSystem;
    TrackObjectLink keptLink;
    Vector3D worldPosition;
    float reserved = 0.0f;        // kept from the record, written back
    TrackObjectTrigger* activeTrigger = nullptr;   // pending delayed trigger
    float activeTriggerTime = 0.0f;
    float holdTime = 0.0f;        // gate: hold time of a timed activation
    Matrix4x4 worldMatrix;
    std::vector<TrackObjectTrigger> triggers;

    // Editor form: stands at the given position at once; the tile's factory
    // puts it on the piece's object list.
    TerrainTrackObject(uint32_t id, World* world, TerrainTile* tile, Render::Mesh* mesh,
                       const TrackPosition* position, const Vector3D* offsetPosition,
                       const Vector3D* offsetRotation, const Vector3D* scale);
    // Reads the record after type byte 3; the object reaches its track in
    // resolveLinks. Stream errors leave no object.
    TerrainTrackObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile);
    ~TerrainTrackObject() override;

    void update(float dt) override;
    void render() override;
    void save(Stream& stream) override;
    void resolveLinks() override;
    void connectControl() override;
    bool pickPoint(Vector3D* hit) override;
    VariableValue getSystemVariable(const String& name) override;
    bool intersectSegment(const Vector3D* from, const Vector3D* to, Vector3D* hit) override;
    void activate(bool release, float time) override;

    void setKind(TrackObjectKind kind);

    // The link as the map record holds it: a bound signal, a signal kept by
    // name, a bound cursor, a cursor kept by names, or none.
    TrackObjectLink link() const;
    // The link the user chose (none: unbound), bound into the system. A
    // signal also names itself in the variable "signal" of the kinds bound
    // by it, so that the two agree.
    void setSignal(TrafficControl::Signal* signal, const std::shared_ptr<Control>& system);
    void setCursor(const TrafficControl::TrackCursor& cursor, const std::shared_ptr<Control>& system);
    // The variable "signal" was set to the name: the link follows it, bound
    // when the first system has that signal, else kept by the name (none
    // for an empty name).
    void followSignalName(const String& name);
    uint8_t unbindControl(const Control* system) override;
    void bindControl() override;
    // A wheel or coupler passed the object; relativeDirection +1 when the
    // object's direction agrees with the motion.
    void onPassed(const ObjectHandle& mover, int8_t relativeDirection);
    bool isGateEngaged() const;

    // -1 when the offset heading points backwards, else +1.
    int8_t headingSign() const;
    // The position's direction with the heading rule.
    int8_t effectiveDirection() const { return int8_t(trackPosition.direction * headingSign()); }

    Vector3D getWorldPosition() const;
    Vector3D getWorldRotation() const;
    // Rebuilds worldMatrix and worldPosition from the track pose.
    void updatePlacement();
    // S(scale) x R(offsetRotation) x T(offsetPosition) x R(track angles) x
    // T(track point); the roll counts only with followCant.
    static Matrix4x4 placement(const Vector3D& point, Vector3D angles, const Vector3D& offsetPosition,
                               const Vector3D& offsetRotation, const Vector3D& scale, bool followCant);

    // Editing.
    void setOffset(const Vector3D* position, const Vector3D* rotation);
    void reverseDirection() { trackPosition.direction = int8_t(-trackPosition.direction); }
    void toggleFollowCant();
    uint32_t getTriggerCount() const { return uint32_t(triggers.size()); }
    // Raises std::out_of_range beyond the last trigger.
    TrackObjectTrigger& getTrigger(uint32_t index) { return triggers.at(index); }
    int32_t addTrigger(bool anti);
    // Ignores an index out of range.
    void removeTrigger(int32_t index);

    // The record after the terrain-object record; kept apart for tests.
    void writeRecord(Stream& stream) const;
    void readRecord(Stream& stream, uint32_t version);

private:
    void initFields();
    void applyUpdateListRule(bool fromStream);
    void tiltBarrier();
    void updateGate(float dt);
    void updateCrossing();
    void updateDelayedTrigger(float dt);
    void updateBarrier(float dt);
    VariableValue departureVariable(const String& name) const;
    // Binds keptLink in the system when it has what the link names.
    void bindKeptLink(const std::shared_ptr<Control>& system);
    // A non-empty variable "signal" names the signal: bound when the system
    // has it; else a bound signal goes back to being kept by its name.
    void bindSignalVariable(const std::shared_ptr<Control>& system);
};

}  // namespace Scene
