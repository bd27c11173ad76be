#include "traffic/Junction.h"
#include "traffic/Control.h"

namespace TrafficControl {

Junction::Junction(Control* control_, const String& name_) : name(name_), control(control_) {
    control->junctions[name] = this;
}

Junction::~Junction() {
    auto found = control->junctions.find(name);
    if (found != control->junctions.end() && found->second == this) control->junctions.erase(found);
}

} // namespace TrafficControl
