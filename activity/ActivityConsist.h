#pragma once
// The consists of an activity as read from its file: which vehicles stand at
// which start marker, and the state each vehicle starts in.
#include <cstdint>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"

// One state element of a vehicle, applied to the vehicle once it is built.
struct ActivityVehicleState {
    enum Kind : uint8_t { Pantographs, Shoes, DoorsLeft, DoorsRight, Car, Cab };
    // Train::setDoors side codes.
    static constexpr uint8_t LeftSide = 254, RightSide = 253;

    Kind kind = Pantographs;
    // Pantographs: raised, broken, damaged, unlocked. Shoes: raised, broken.
    // Doors: open, unlocked (in the first two).
    bool flags[4] = {false, false, false, false};
    uint8_t id = 0;         // car or cab index
    Vector3D scrollSigns;   // car: the three scroll-sign values
    // Cab:
    bool enabled = false;
    bool atp = true;        // protection stays on unless "disableatp" is "true"
    String ai;              // timetable code whose duty the automatic driver takes
    String mycontrol;       // non-empty: the player's cab

    // The cab's automatic-driver name: in AI mode the player's cab is driven
    // under the "mycontrol" name instead of its own.
    const String& driverName(bool aiMode) const { return aiMode && !mycontrol.empty() ? mycontrol : ai; }
    // The cab the player drives (only in player mode).
    bool isPlayerCab(bool aiMode) const { return !aiMode && !mycontrol.empty(); }
};

struct ActivityVehicle {
    String pack;
    String file;          // series file "/Vehicles/" + file in pack
    uint16_t number = 0;  // 0: pick a free number of the series
    bool reversed = false;
    bool electric = true;
    // Application order: pantographs, shoes and doors first, then cars and
    // cabs, each group in document order.
    std::vector<ActivityVehicleState> states;

    FileKey seriesKey() const { return hashPackFile(pack, "/Vehicles/" + file); }
};

struct ActivityConsist {
    String start;          // code of the start marker
    float position = 0.0f; // metres from the marker to the first vehicle
    std::vector<ActivityVehicle> vehicles;  // in document order

    // One vehicle in the order it is placed.
    struct Placement {
        const ActivityVehicle* vehicle;
        bool reversed;  // the vehicle's own flag, flipped for a turned marker
    };
    // A marker with "reverse" set lays the vehicles last first, each flipped.
    std::vector<Placement> placementOrder(bool turned) const;
};
