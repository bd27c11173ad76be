/*
 * Free functions through which track objects query a traffic system, keeping no state of their
 * own. A caller gets the system from firstSystem, looks up signals and crossings by name or places
 * a cursor on a block element, then hands the result to the query functions. Null systems, signals
 * and crossings give a default answer, so look-ups can be chained without tests in between.
 */
#include "traffic/TrackObjectControl.h"

#include <cstdio>

#include "scene/World.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/Platform.h"
#include "traffic/Signal.h"

namespace TrackObjectControl {

std::shared_ptr<Control> firstSystem(Scene::World* world) {
    if (!world) return nullptr;
    // The list is a local copy; the returned shared pointer keeps the system alive for the caller,
    // which the raw pointers taken by the functions below do not.
    std::vector<std::shared_ptr<Control>> systems = world->controls();
    return systems.empty() ? nullptr : systems.front();
}

TrafficControl::Signal* findSignal(Control* system, const String& name) {
    return system ? system->findSignal(name) : nullptr;
}

TrafficControl::Crossing* findCrossing(Control* system, const String& name) {
    return system ? system->findCrossing(name) : nullptr;
}

int32_t signalCode(const TrafficControl::Signal* signal) { return signal ? signal->signalCode() : -1; }

String signalName(const TrafficControl::Signal* signal) { return signal ? signal->name : String(); }

// No crossing reads as 0, the same as an open one, so a caller that must tell them apart tests the
// pointer.
uint8_t crossingState(const TrafficControl::Crossing* crossing) { return crossing ? crossing->state : 0; }

bool cursorValid(const TrafficControl::TrackCursor& cursor) { return cursor.isValid(); }

// A block run against the orientation reads as free, whatever axles it holds. As a byte a
// direction of -1 is 255, so it matches only an orientation of 255.
bool blockOccupied(const TrafficControl::TrackCursor& cursor) {
    if (!cursor.element || !cursor.element->block) return false;
    const TrafficControl::Block* block = cursor.element->block;
    // The direction is compared as a byte with the orientation.
    if (uint8_t(block->direction) != cursor.orientation) return false;
    return block->axleCount != 0 || (block->linkedBlock && block->linkedBlock->axleCount != 0);
}

bool reaches(const TrafficControl::TrackCursor& cursor, const String& blockName) {
    return cursor.isValid() && cursor.reaches(1, blockName);
}

void placeCursor(Control* system, TrafficControl::TrackCursor& cursor, const String& blockName, uint8_t elementIndex,
                 uint8_t point, uint8_t orientation) {
    TrafficControl::Block* block = system ? system->findBlock(blockName) : nullptr;
    // With three elements only the indices 0 to 2 pass.
    if (!block || elementIndex >= block->elements.size()) return;
    cursor.place(block->elements[elementIndex], point);
    // Set after place, so the given orientation stands whatever place does to the cursor.
    cursor.orientation = orientation;
}

// The outputs are written only on success and must not be null. They are the values placeCursor
// takes to set the cursor again.
bool cursorLink(const TrafficControl::TrackCursor& cursor, uint8_t* point, uint8_t* elementIndex, uint8_t* orientation,
                String* blockName) {
    if (!cursor.isValid() || !cursor.element->block) return false;
    // Cut to a byte, index 256 would become 0 and the saved cursor would come back on the first
    // element.
    if (cursor.element->index > 255) {
        std::printf("Track cursor on element %u of block %s cannot be saved\n", unsigned(cursor.element->index),
                    cursor.element->block->name.c_str());
        return false;
    }
    *point = cursor.point;
    *elementIndex = uint8_t(cursor.element->index);
    *orientation = cursor.orientation;
    *blockName = cursor.element->block->name;
    return true;
}

bool departureLine(const TrafficControl::TrackCursor& cursor, int n, DepartureLine* line) {
    if (!cursor.element || !cursor.element->block || !cursor.element->block->platform) return false;
    TrafficControl::DepartureRow row = cursor.element->block->platform->departureRow(n);
    line->destination = uint32_t(row.destinationId);
    // The two structs name things differently: number takes the row's length, and showLength takes
    // its stops.
    line->number = uint16_t(row.length);
    line->minutes = row.minutes;
    line->time = row.time;
    line->inStation = row.present;
    line->showLength = row.stops;
    line->otherPlatform = row.changedPlatform;
    return true;
}

}  // namespace TrackObjectControl
