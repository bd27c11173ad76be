#pragma once
// What the track network asks of the vehicle parts standing on it: which of
// them are wheelsets and which are couplers. The track code includes no other
// train header.
namespace Scene {
class BaseObject;
class DynamicTrackObject;
}  // namespace Scene

namespace TrackLink {

// The object as a wheelset; null when it is none.
Scene::DynamicTrackObject* asWheel(Scene::BaseObject* object);
// The object as a coupler; null when it is none.
Scene::DynamicTrackObject* asCoupler(Scene::BaseObject* object);

}  // namespace TrackLink
