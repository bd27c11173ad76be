/*
 * Makes the texts that name joints and pieces of track by their x and z position. Joint names get
 * their point from switchPlace and fall back to a text without coordinates when it finds none.
 */
#include "editor/SwitchName.h"

#include "foundation/Vector3D.h"
#include "scene/TerrainObject.h"
#include "track/SwitchJoint.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "traffic/SceneLink.h"

bool switchPlace(const Scene::TrackJoint& joint, Vector3D* at) {
    return joint.pose(at, nullptr) || (joint.partner && joint.partner->pose(at, nullptr));
}

String trackTowards(const Scene::Track& piece, uint8_t end) {
    Vector3D far;
    // Ends are numbered 0 and 1, so 1 - end is the opposite one: for end 0 the pose is taken at 1.
    piece.getPose(float(1 - end), &far, nullptr);
    return String::format("the track towards %.1f, %.1f", far.x, far.z);
}

String linkedJunctionName(const Scene::TerrainObject& object) {
    return object.junction ? SceneLink::junctionName(*object.junction) : object.junctionName;
}

String switchName(const Scene::TrackJoint& joint) {
    Vector3D at;
    if (!switchPlace(joint, &at)) return "the switch";
    return String::format("the switch at %.1f, %.1f", at.x, at.z);
}

String bindableJointName(const Scene::TrackJoint& joint) {
    if (Scene::isSwitchJoint(joint)) return switchName(joint);
    Vector3D at;
    if (!switchPlace(joint, &at)) return "the turnout";
    return String::format("the turnout at %.1f, %.1f", at.x, at.z);
}
