/*
 * Places an object relative to a point on a track piece, reads and writes its map record, and ties
 * it to a signal or a cursor in traffic control. Loading takes two steps: the stream constructor
 * keeps ids and names, and resolveLinks later looks up the piece and the trigger targets and
 * computes the matrix. The control link is either bound, through signal or controlCursor, or waits
 * by name in keptLink; bindKeptLink and unbindControl turn one form into the other.
 * updatePlacement derives worldMatrix and worldPosition from the track position and offsets, so it
 * has to follow a change to these.
 */
#include "track/TerrainTrackObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/DataStream.h"
#include "foundation/FileKey.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/AnimationError.h"
#include "scene/AnimationPlayer.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackRecord.h"

namespace Scene {

namespace Kinds = TrackObjectKinds;
using TrackRecord::readExact;

namespace {

const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;

Matrix4x4 zeroMatrix() {
    Matrix4x4 m;
    std::memset(m.m, 0, sizeof m.m);
    return m;
}

// Vectors are multiplied from the left of a matrix here, so the translation stands in the fourth
// row.
Vector3D fourthRow(const Matrix4x4& m) { return Vector3D(m.m[3][0], m.m[3][1], m.m[3][2]); }

void writeVector(Stream& stream, const Vector3D& v) {
    stream.writeValue<float>(v.x);
    stream.writeValue<float>(v.y);
    stream.writeValue<float>(v.z);
}

// Reads one component per statement, which fixes the order x, y, z that writeVector uses; as
// arguments of one call they could be read in any order.
Vector3D readVector(Stream& stream) {
    Vector3D v;
    v.x = readExact<float>(stream);
    v.y = readExact<float>(stream);
    v.z = readExact<float>(stream);
    return v;
}

// A zero-terminated string; the end of the stream before the zero byte is a
// truncated record.
String readString(Stream& stream) {
    String text;
    for (;;) {
        char c = readExact<char>(stream);
        if (c == 0) return text;
        text += c;
    }
}

// The extra byte is the terminating zero that readString stops at: "AB" takes three bytes.
void writeString(Stream& stream, const String& text) { stream.write(text.c_str(), 1, text.length + 1); }

// Lift and tilt of a barrier at height c of full height h: Rx(a) x T(0, c, 0).
Matrix4x4 barrierTilt(float h, float c) {
    if (!std::isfinite(c)) c = 0.0f;
    float a = 0.0f;
    // With h = 2, height c = 0 gives no tilt, c = 1 gives acos(0.5), or 60 degrees, and c = 2
    // gives 90 degrees. The clamp keeps acos in its domain when c lies outside 0 to 2h, where it
    // would return NaN and spoil the whole matrix.
    if (h > 0.0f && std::isfinite(h)) a = std::acos(std::max(-1.0f, std::min(1.0f, (h - c) / h)));
    return Matrix4x4::rotationX(a) * Matrix4x4::translation(0.0f, c, 0.0f);
}

}  // namespace

// ----- construction ---------------------------------------------------------

void TerrainTrackObject::initFields() {
    offsetPosition = offsetRotation = scale = Vector3D();
    // Zero means no piece: resolveLinks then leaves the track position as it is.
    pendingTrackId = 0;
    pendingT = 0.0f;
    pendingDirection = 1;
    trackPosition = TrackPosition();
    controlCursor = TrafficControl::TrackCursor();
    worldPosition = Vector3D();
    reserved = 0.0f;
    worldMatrix = zeroMatrix();
    triggers.clear();
    activeTrigger = nullptr;
    activeTriggerTime = 0.0f;
    holdTime = 0.0f;
    signal = nullptr;
    crossing = nullptr;
    keptLink = TrackObjectLink();
}

// Chooses between animated and still drawing and registers the object for updates where its mesh,
// kind or variables call for it. The kind counts for objects read from a map; a newly placed one
// still has kind 0 here and is registered by setKind instead.
void TerrainTrackObject::applyUpdateListRule(bool fromStream) {
    if (!mesh) return;
    if (mesh->animationKey != 0) {
        try {
            animationPlayer = AnimationPlayer::create(mesh->animationKey, 0);
        } catch (const AnimationError&) {
            // Without a player the object is drawn as a still mesh by its worldMatrix, and this
            // rule does not register it for updates.
            animationPlayer = nullptr;
            return;
        }
        if (animationPlayer) meshState.drawMode = 1;
        if (world) world->addToUpdateList(this);
        return;
    }
    bool wanted = !meshState.parts.empty() || (fromStream && kindNeedsUpdate(kind)) || hasVariable(String("#frametime"));
    if (wanted && world) world->addToUpdateList(this);
}

TerrainTrackObject::TerrainTrackObject(uint32_t id, World* world, TerrainTile* tile, Render::Mesh* mesh,
                                       const TrackPosition* position, const Vector3D* offsetPosition,
                                       const Vector3D* offsetRotation, const Vector3D* scale)
    : TerrainObject(id, world, tile, mesh) {
    kind = 0;
    initFields();
    applyUpdateListRule(false);
    // The parameters hide members of the same name, hence `this->`. These assignments have to
    // follow initFields, which would reset them.
    if (offsetPosition) this->offsetPosition = *offsetPosition;
    if (offsetRotation) this->offsetRotation = *offsetRotation;
    if (scale) this->scale = *scale;
    if (position) trackPosition = *position;
    followCant = 1;
    linkedId = 0;
    updatePlacement();
}

TerrainTrackObject::TerrainTrackObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile)
    : TerrainObject(stream, version, world, tile) {
    initFields();
    // Members are destroyed by the language if reading fails; the kind set
    // entry must go too.
    try {
        readRecord(stream, version);
    } catch (...) {
        // The destructor, which otherwise erases the entry, does not run for an object whose
        // constructor throws.
        if (kind != 0 && world) world->kindSet.erase(handle());
        throw;
    }
}

// Reads the fields in exactly the order writeRecord writes them; there are no field marks, so a
// change to one needs the same change in the other. The kind comes first because the update rule
// below depends on it.
void TerrainTrackObject::readRecord(Stream& stream, uint32_t version) {
    kind = readExact<uint16_t>(stream);
    if (kind != 0 && world) world->kindSet.insert(handle());
    applyUpdateListRule(true);
    offsetPosition = readVector(stream);
    offsetRotation = readVector(stream);
    scale = readVector(stream);
    // A stored value for the time being: updatePlacement computes it anew when resolveLinks runs.
    worldPosition = readVector(stream);
    reserved = readExact<float>(stream);
    // The piece may not be loaded yet, so its id, parameter and direction wait here for
    // resolveLinks.
    pendingTrackId = readExact<uint32_t>(stream);
    pendingT = readExact<float>(stream);
    pendingDirection = readExact<int8_t>(stream);
    // Anything but -1 is taken as +1, so a position never gets direction 0.
    if (pendingDirection != -1) pendingDirection = 1;
    followCant = readExact<uint8_t>(stream) != 0 ? 1 : 0;
    signal = nullptr;
    crossing = nullptr;

    // 255 none, 254 a signal by name, 0..2 a cursor point; anything else is damage.
    TrackObjectLink read;
    read.tag = readExact<uint8_t>(stream);
    if (read.tag > 2 && read.tag < TrackObjectLink::SignalTag) throw StreamError{257};
    // The tag decides how many bytes follow: a name for a signal; index, orientation and name for
    // a cursor; nothing for no link. A misread tag would shift every later field.
    if (read.isSignal()) {
        read.name = readString(stream);
    } else if (read.isCursor()) {
        read.elementIndex = readExact<uint8_t>(stream);
        read.orientation = readExact<uint8_t>(stream);
        read.name = readString(stream);
    }
    keptLink = read;
    // Binds at once if the world already has a control system; otherwise the names stay in
    // keptLink until bindControl.
    bindKeptLink(TrackObjectControl::firstSystem(world));

    uint16_t count = readExact<uint16_t>(stream);
    for (uint16_t i = 0; i < count; ++i) {
        TrackObjectTrigger trigger;
        trigger.isAnti = readExact<uint8_t>(stream) == 1 ? 1 : 0;
        trigger.timeout = readExact<float>(stream);
        trigger.time = readExact<float>(stream);
        trigger.delay = readExact<float>(stream);
        trigger.target = readString(stream);
        uint16_t ids = readExact<uint16_t>(stream);
        // The ids go into a set, so a repeated id counts once; resolveLinks turns them into
        // handles.
        for (uint16_t k = 0; k < ids; ++k) trigger.objectIds.insert(readExact<uint32_t>(stream));
        triggers.push_back(std::move(trigger));
    }
    // The trailer's content is dropped, but its eight bytes must be consumed so that the stream
    // stands at the end of the record.
    if (version >= 2) {
        uint8_t trailer[8];
        if (stream.read(trailer, 1, 8) != 8) throw StreamError{257};
    }
    // The triggers are known only now, too late for the update rule applied at the start of the
    // record.
    if ((kind == Kinds::Gate || !triggers.empty()) && world) world->addToUpdateList(this);
    activeTrigger = nullptr;
    holdTime = 0.0f;
}

TerrainTrackObject::~TerrainTrackObject() {
    // Also after setKind(0): a stale entry keyed by this address would hide
    // a later object allocated at the same place.
    if (world) world->kindSet.erase(handle());
    activeTrigger = nullptr;
    triggers.clear();
}

// ----- map record -------------------------------------------------------------

void TerrainTrackObject::save(Stream& stream) {
    stream.writeValue<uint8_t>(kRecordType);
    // The base part precedes this class's own, as the stream constructor reads them.
    TerrainObject::save(stream);
    writeRecord(stream);
}

void TerrainTrackObject::writeRecord(Stream& stream) const {
    stream.writeValue<uint16_t>(kind);
    writeVector(stream, offsetPosition);
    writeVector(stream, offsetRotation);
    writeVector(stream, scale);
    writeVector(stream, worldPosition);
    stream.writeValue<float>(reserved);
    // Written from trackPosition and not from the pending values, so after loading resolveLinks
    // has to run before a save. Id 0 stands for no piece.
    stream.writeValue<uint32_t>(trackPosition.track ? trackPosition.track->id : 0u);
    stream.writeValue<float>(trackPosition.t);
    stream.writeValue<int8_t>(trackPosition.direction);
    stream.writeValue<uint8_t>(followCant ? 1 : 0);

    // A link bound or kept by its names is written alike.
    const TrackObjectLink written = link();
    stream.writeValue<uint8_t>(written.tag);
    if (written.isSignal()) {
        writeString(stream, written.name);
    } else if (written.isCursor()) {
        stream.writeValue<uint8_t>(written.elementIndex);
        stream.writeValue<uint8_t>(written.orientation);
        writeString(stream, written.name);
    }

    // The counts are 16 bits wide: what does not fit is not written, so the
    // record stays readable.
    size_t count = std::min<size_t>(triggers.size(), 0xFFFF);
    stream.writeValue<uint16_t>(uint16_t(count));
    for (size_t i = 0; i < count; ++i) {
        const TrackObjectTrigger& trigger = triggers[i];
        stream.writeValue<uint8_t>(trigger.isAnti ? 1 : 0);
        stream.writeValue<float>(trigger.timeout);
        stream.writeValue<float>(trigger.time);
        stream.writeValue<float>(trigger.delay);
        writeString(stream, trigger.target);
        // The set is ordered by address; the file lists the ids in their own
        // order, so that the same map is always written the same way.
        std::vector<uint32_t> ids;
        // Dead targets are left out. The ids come from the resolved handles, not from the list
        // read with the map.
        for (const ObjectHandle& h : trigger.objects)
            if (h.isAlive()) ids.push_back(h.object->id);
        std::sort(ids.begin(), ids.end());
        // Cut after sorting, so the lowest ids are the ones kept.
        if (ids.size() > 0xFFFF) ids.resize(0xFFFF);
        stream.writeValue<uint16_t>(uint16_t(ids.size()));
        for (uint32_t id : ids) stream.writeValue<uint32_t>(id);
    }
    // These two zeros are the eight-byte trailer that readRecord expects from version 2 on.
    stream.writeValue<uint32_t>(0);
    stream.writeValue<uint32_t>(0);
}

// ----- link to traffic control -------------------------------------------------

TrackObjectLink TerrainTrackObject::link() const {
    if (signal) return TrackObjectLink::signalNamed(TrackObjectControl::signalName(signal));
    if (keptLink.isSignal()) return keptLink;
    TrackObjectLink cursor;
    if (TrackObjectControl::cursorLink(controlCursor, &cursor.tag, &cursor.elementIndex, &cursor.orientation,
                                       &cursor.name))
        return cursor;
    return keptLink;
}

// Tries to turn the kept names into a signal or cursor of `system`. On failure keptLink stays, so
// the names are still saved and can be tried again later; on success it is emptied and link()
// reads the names back from what is bound.
void TerrainTrackObject::bindKeptLink(const std::shared_ptr<Control>& system) {
    if (!system || keptLink.empty()) return;
    if (keptLink.isSignal()) {
        signal = TrackObjectControl::findSignal(system.get(), keptLink.name);
        if (!signal) return;
    } else {
        TrackObjectControl::placeCursor(system.get(), controlCursor, keptLink.name, keptLink.elementIndex,
                                        keptLink.tag, keptLink.orientation);
        if (!controlCursor.isValid()) return;
    }
    // Held as a shared pointer, so the system outlives the plain signal pointer taken from it.
    controlSystem = system;
    keptLink = TrackObjectLink();
}

void TerrainTrackObject::setSignal(TrafficControl::Signal* chosen, const std::shared_ptr<Control>& system) {
    signal = chosen;
    // Only a kept signal gives way to the choice; a kept cursor stays. Passing null clears the
    // signal and leaves the system held.
    if (keptLink.isSignal()) keptLink = TrackObjectLink();
    if (!signal) return;
    controlSystem = system;
    if (kindBindsSignal(kind)) variable(String("signal")) = VariableValue(TrackObjectControl::signalName(signal));
}

void TerrainTrackObject::setCursor(const TrafficControl::TrackCursor& cursor, const std::shared_ptr<Control>& system) {
    controlCursor = cursor;
    if (keptLink.isCursor()) keptLink = TrackObjectLink();
    // An invalid cursor replaces the old one but leaves the system as it was.
    if (controlCursor.isValid()) controlSystem = system;
}

// Binds the signal of that name in the world's first system. A name not found there is kept for a
// later bindControl, in place of any link kept before; an empty name clears both the bound signal
// and a kept signal name. Unlike setSignal, it does not write the "signal" variable.
void TerrainTrackObject::followSignalName(const String& name) {
    std::shared_ptr<Control> system = TrackObjectControl::firstSystem(world);
    signal = name.empty() ? nullptr : TrackObjectControl::findSignal(system.get(), name);
    if (signal) {
        controlSystem = system;
        if (keptLink.isSignal()) keptLink = TrackObjectLink();
    } else if (!name.empty()) {
        keptLink = TrackObjectLink::signalNamed(name);
    } else if (keptLink.isSignal()) {
        keptLink = TrackObjectLink();
    }
}

uint8_t TerrainTrackObject::unbindControl(const Control* system) {
    uint8_t bits = TerrainObject::unbindControl(system);
    if (!system || controlSystem.get() != system) return bits;
    // Taken before anything is cleared, because the names are read from the bound signal or cursor
    // while the system is still held.
    const TrackObjectLink bound = link();
    if (signal)
        bits |= BoundSignal;
    else if (controlCursor.isValid())
        bits |= kindCountsAxles(kind) ? BoundBlockJoint : BoundOther;
    keptLink = bound;
    signal = nullptr;
    crossing = nullptr;
    controlCursor = TrafficControl::TrackCursor();
    // Released last, after the pointer and cursor into the system are gone, since this may be its
    // last reference.
    controlSystem.reset();
    return bits;
}

void TerrainTrackObject::bindControl() {
    TerrainObject::bindControl();
    std::shared_ptr<Control> system = TrackObjectControl::firstSystem(world);
    if (!system) return;
    // A link bound into a system still attached stays; one kept by name binds
    // as it does when the map is read with the system.
    if (!signal && !controlCursor.isValid()) {
        bindKeptLink(system);
        if (kindBindsSignal(kind)) bindSignalVariable(system);
    }
    if (kind == Kinds::LevelCrossing && !crossing) connectControl();
}

void TerrainTrackObject::setKind(TrackObjectKind newKind) {
    kind = newKind;
    if (!world) return;
    // Entries are added here and not taken away: after a change to kind 0 the object stays in
    // kindSet until its destructor erases it.
    if (kindNeedsUpdate(kind)) world->addToUpdateList(this);
    if (kind != 0) world->kindSet.insert(handle());
}

// ----- placement and drawing --------------------------------------------------

int8_t TerrainTrackObject::headingSign() const {
    float h = offsetRotation.y;
    if (!std::isfinite(h)) return 1;
    h = std::fmod(h, kTwoPi);
    // fmod keeps the sign, so a negative angle gets a full turn added: -0.5 becomes about 5.78 and
    // counts as forward (+1), while 3.5 lies in the rear half and gives -1. An exact quarter turn
    // still counts as forward.
    if (h < 0.0f) h += kTwoPi;
    return (h > kPi / 2.0f && h < 3.0f * kPi / 2.0f) ? -1 : 1;
}

Matrix4x4 TerrainTrackObject::placement(const Vector3D& point, Vector3D angles, const Vector3D& offsetPosition,
                                        const Vector3D& offsetRotation, const Vector3D& scale, bool followCant) {
    // The angles are passed by value, so dropping the cant does not reach the caller.
    if (!followCant) angles.z = 0.0f;
    // Factors apply from left to right: the mesh is scaled and turned about its own origin,
    // shifted by the offset, then turned and moved with the track. The offset is therefore
    // measured along the track's axes, not the world's.
    return Matrix4x4::scaling(scale) * Matrix4x4::rotation(offsetRotation) * Matrix4x4::translation(offsetPosition) *
           Matrix4x4::rotation(angles) * Matrix4x4::translation(point);
}

void TerrainTrackObject::updatePlacement() {
    Vector3D point, angles;
    trackPosition.getPose(&point, &angles, false);
    // Rebuilds the matrix from nothing, so a tilt applied by tiltBarrier is lost and has to be
    // applied again.
    worldMatrix = placement(point, angles, offsetPosition, offsetRotation, scale, followCant != 0);
    worldPosition = fourthRow(worldMatrix);
}

void TerrainTrackObject::tiltBarrier() {
    float h = findVariable(String("height")).toFloat();
    float c = findVariable(String("curheight")).toFloat();
    // Multiplied in front, so the tilt acts in the mesh's own coordinates before scale and
    // placement. It adds to whatever the matrix holds: two calls without updatePlacement between
    // them would tilt twice.
    worldMatrix = barrierTilt(h, c) * worldMatrix;
}

Vector3D TerrainTrackObject::getWorldPosition() const {
    Vector3D point, angles;
    trackPosition.getPose(&point, &angles, false);
    if (!followCant) angles.z = 0.0f;
    // Scale and own rotation leave the origin where it is, so the offset turned with the track
    // plus the track point gives the same place as the matrix, taken from the current track
    // position.
    return point + offsetPosition * Matrix4x4::rotation(angles);
}

Vector3D TerrainTrackObject::getWorldRotation() const {
    Vector3D point, angles;
    trackPosition.getPose(&point, &angles, false);
    if (!followCant) angles.z = 0.0f;
    return offsetRotation + angles;
}

// Needs the track and the target objects to be loaded, since it finds them by id. A piece that is
// not found leaves an empty track position, and a trigger target that is not found is skipped.
void TerrainTrackObject::resolveLinks() {
    TerrainObject::resolveLinks();
    if (pendingTrackId != 0) {
        Track* piece = world ? world->findTrack(pendingTrackId) : nullptr;
        trackPosition = piece ? TrackPosition::fromParameter(piece, pendingT, pendingDirection) : TrackPosition();
        // Each call adds an entry to the piece's list, so it should run once per load.
        if (piece) piece->objects.push_back(handle());
    }
    // Comes before the barrier tilt, which builds on a fresh matrix.
    updatePlacement();
    if (kind == Kinds::Barrier) {
        // Created empty when missing, as the mesh's conditions expect.
        variable(String("height"));
        variable(String("curheight"));
        tiltBarrier();
    }
    if (world) {
        for (TrackObjectTrigger& trigger : triggers)
            for (uint32_t id : trigger.objectIds) {
                ObjectHandle h = world->findObject(id);
                if (h.isAlive() && dynamic_cast<TerrainObject*>(h.object)) trigger.objects.insert(h);
            }
    }
    connectControl();
}

void TerrainTrackObject::render() {
    if (selected)
        meshState.flags |= MeshState::FlagUnbatched;
    else
        meshState.flags &= ~uint32_t(MeshState::FlagUnbatched);
    // A dummy is drawn only while the world shows dummies; the selection marker further down does
    // not depend on this.
    if (mesh && !(dummy && !(world && world->showDummies))) {
        if (animationPlayer) {
            // The player derives one matrix per node from the object's placement. The count passed
            // on below is a byte, hence the cap at 255.
            animationPlayer->computePose(worldMatrix);
            if (!animationPlayer->nodeMatrices.empty())
                mesh->queueDraw(meshState, 0, worldPosition, uint8_t(std::min<size_t>(animationPlayer->nodeMatrices.size(), 255)),
                                &animationPlayer->nodeMatrices[0].m[0][0], false, this);
        } else {
            mesh->queueDraw(meshState, 0, worldPosition, 1, &worldMatrix.m[0][0], false, this);
        }
    }
    if (selected && world && world->engine) {
        Render::Mesh* marker = world->engine->getMesh(hashPackFile(String("Global"), String("/Meshes/System/DummyTC.msh")));
        if (marker) {
            Vector3D point, angles;
            trackPosition.getPose(&point, &angles, true);
            Matrix4x4 m = Matrix4x4::rotation(angles) * Matrix4x4::translation(point);
            // The local matrix ends with this block, so the marker gets a heap copy and passes
            // true, where the draws above pass false for storage the object itself holds.
            float* owned = new float[16];
            std::memcpy(owned, &m.m[0][0], sizeof(float) * 16);
            MeshState fresh;
            marker->queueDraw(fresh, 0, point, 1, owned, true, nullptr);
        }
    }
}

bool TerrainTrackObject::pickPoint(Vector3D* hit) {
    if (!mesh || !world || !world->engine) return false;
    Vector3D origin, direction;
    world->engine->pickRay(*world->engine->getMousePosition(), worldMatrix, &origin, &direction);
    // The mesh test takes two points, so the direction is added to the origin to give the second.
    Vector3D to = origin + direction;
    float ray[6] = {origin.x, origin.y, origin.z, to.x, to.y, to.z};
    Vector3D local;
    if (!mesh->intersectRay(ray, &local)) return false;
    // The ray was put into mesh coordinates through worldMatrix, so the hit is taken back to the
    // world the same way.
    if (hit) *hit = local * worldMatrix;
    return true;
}

bool TerrainTrackObject::intersectSegment(const Vector3D* from, const Vector3D* to, Vector3D* hit) {
    if (!mesh || !from || !to) return false;
    Vector3D centre = mesh->centre * worldMatrix;
    float length = (*to - *from).length();
    // A cheap test that spares the mesh test: with a 10 m segment and a radius of 2 m, a centre 13
    // m from the start is dropped and one at 11 m goes on.
    if ((centre - *from).length() > length + mesh->radius) return false;
    Vector3D at;
    if (!mesh->intersectSegment(meshState, 0, *from, *to, worldMatrix, &at)) return false;
    // A hit beyond the segment's end does not count; `hit` is written only when the result is
    // true.
    if ((at - *from).length() > length) return false;
    if (hit) *hit = at;
    return true;
}

// ----- editing ----------------------------------------------------------------

void TerrainTrackObject::setOffset(const Vector3D* position, const Vector3D* rotation) {
    // Null leaves that part unchanged; the matrix is rebuilt either way.
    if (position) offsetPosition = *position;
    if (rotation) offsetRotation = *rotation;
    updatePlacement();
}

void TerrainTrackObject::toggleFollowCant() {
    followCant = uint8_t(1 - (followCant ? 1 : 0));
    updatePlacement();
}

int32_t TerrainTrackObject::addTrigger(bool anti) {
    // A pending trigger is kept by index across the reallocation.
    ptrdiff_t pending = activeTrigger ? activeTrigger - triggers.data() : -1;
    TrackObjectTrigger trigger;
    trigger.isAnti = anti ? 1 : 0;
    triggers.push_back(std::move(trigger));
    if (pending >= 0) activeTrigger = &triggers[size_t(pending)];
    // The new trigger's index, good until removeTrigger takes out an earlier one and shifts it
    // down.
    return int32_t(triggers.size()) - 1;
}

void TerrainTrackObject::removeTrigger(int32_t index) {
    if (index < 0 || size_t(index) >= triggers.size()) return;
    ptrdiff_t pending = activeTrigger ? activeTrigger - triggers.data() : -1;
    triggers.erase(triggers.begin() + index);
    // With trigger 3 pending, removing 3 clears it, removing 1 moves it to 2, and removing 5
    // leaves it at 3. Without a pending one the value is -1, which matches none of the cases as
    // index is at least 0.
    if (pending == index)
        activeTrigger = nullptr;
    else if (pending > index)
        activeTrigger = &triggers[size_t(pending - 1)];
    else if (pending >= 0)
        activeTrigger = &triggers[size_t(pending)];
}

}  // namespace Scene
