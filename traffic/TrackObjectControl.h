#pragma once
// What track objects use of the traffic-control system, in one place: the
// look-ups by name in the world's first system, signal and crossing states,
// the track cursor and the departure boards of platforms. Track objects
// include no other traffic header.
#include <cstdint>
#include <memory>

#include "foundation/String.h"

#include "traffic/TrackCursor.h"

class Control;
namespace Scene {
class World;
}
namespace TrafficControl {
class Signal;
class Crossing;
}  // namespace TrafficControl

namespace TrackObjectControl {

// One line of a departure board.
struct DepartureLine {
    uint32_t destination = 0;
    uint16_t number = 0;     // train length, 1 to 4
    int32_t minutes = -1;    // -2 late, 0 departed, else minutes to go
    uint32_t time = 0xFFFFFFFFu;
    uint8_t inStation = 0;
    uint8_t showLength = 1;
    uint32_t otherPlatform = 0;
};

// The first system attached to the world; null without world or system.
std::shared_ptr<Control> firstSystem(Scene::World* world);
// Look-ups by name; null without system or name.
TrafficControl::Signal* findSignal(Control* system, const String& name);
TrafficControl::Crossing* findCrossing(Control* system, const String& name);

int32_t signalCode(const TrafficControl::Signal* signal);  // -1 without state
String signalName(const TrafficControl::Signal* signal);
uint8_t crossingState(const TrafficControl::Crossing* crossing);  // 0 open, 1 warning, 2 closed

bool cursorValid(const TrafficControl::TrackCursor& cursor);
// The cursor's block, run in the cursor's orientation, or its linked block holds axles.
bool blockOccupied(const TrafficControl::TrackCursor& cursor);
// The named block lies ahead of the cursor in direction +1.
bool reaches(const TrafficControl::TrackCursor& cursor, const String& blockName);
// Places the cursor on element elementIndex of the named block, then sets
// the orientation; unchanged when the block or element does not exist.
void placeCursor(Control* system, TrafficControl::TrackCursor& cursor, const String& blockName,
                 uint8_t elementIndex, uint8_t point, uint8_t orientation);
// The fields the map record stores of a valid cursor; false for an invalid
// one and for an element index that does not fit the record's byte.
bool cursorLink(const TrafficControl::TrackCursor& cursor, uint8_t* point, uint8_t* elementIndex,
                uint8_t* orientation, String* blockName);
// Line n (from 1) of the board of the platform of the cursor's block; false
// when the cursor's block has no platform.
bool departureLine(const TrafficControl::TrackCursor& cursor, int n, DepartureLine* line);

}  // namespace TrackObjectControl
