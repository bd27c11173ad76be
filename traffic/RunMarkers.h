#pragma once
// Where a system's automatic runs take over their trains: the AI markers that
// their orders name. A run whose marker the map lacks is dropped when its
// order comes (the activity finds no train to give it to).
#include <set>

#include "foundation/String.h"

class Control;

namespace TrafficControl {

// The AI markers, by code, that the system's automatic runs may hand their
// orders to: a timetable's automatic runs those of their route (one for each
// block its train may wait in), a yard's automatic departures the marker at
// the end of the track they leave by, its automatic arrivals those of their
// target's ways in.
std::set<String> runMarkers(const Control& system);

}  // namespace TrafficControl
