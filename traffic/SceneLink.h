#pragma once
// What the scene world uses of traffic control, in one place: it loads the
// systems attached to a map, advances them every frame, and links switch
// objects to junctions by name. The scene includes no other traffic header.
#include <cstdint>
#include <memory>
#include "foundation/String.h"

class Control;
class Stream;
namespace TrafficControl {
class Junction;
}

namespace SceneLink {

// A system read from the stream; an empty system without a stream.
std::shared_ptr<Control> loadControl(Stream* stream);
void updateControl(Control& system, float dt);
// The junction of that name; null when the system has none.
TrafficControl::Junction* findJunction(Control& system, const String& name);
String junctionName(const TrafficControl::Junction& junction);
// 0 straight on, 1 or 2 diverging to that branch.
uint8_t junctionPosition(const TrafficControl::Junction& junction);

}  // namespace SceneLink
