/*
 * Forwards each call to the control system or junction, so that callers need only forward
 * declarations of both types.
 */
#include "traffic/SceneLink.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"

namespace SceneLink {

std::shared_ptr<Control> loadControl(Stream* stream) {
    auto system = std::make_shared<Control>();
    // A null stream only skips the loading; the returned pointer is still non-null.
    if (stream) system->loadData(stream);
    return system;
}

void updateControl(Control& system, float dt) { system.update(dt); }

TrafficControl::Junction* findJunction(Control& system, const String& name) { return system.findJunction(name); }

String junctionName(const TrafficControl::Junction& junction) { return junction.name; }

uint8_t junctionPosition(const TrafficControl::Junction& junction) { return junction.position; }

}  // namespace SceneLink
