#pragma once
// The numbered control signals passed between coupled vehicles.
enum TrainLine : int {
    TRAINLINE_POWER = 0,             // float power demand
    TRAINLINE_ACCELERATION = 1,      // float acceleration demand
    TRAINLINE_DIRECTION = 2,         // int8 +1, -1 or 0
    TRAINLINE_BRAKE_RELEASE = 3,     // bool, arcade mode only
    TRAINLINE_CAB_ACTIVE = 4,        // bool
    TRAINLINE_PIPE_BRAKE = 5,        // float
    TRAINLINE_PRIMARY_BRAKE = 6,     // float
    TRAINLINE_SECONDARY_BRAKE = 7,   // float
    TRAINLINE_EMERGENCY = 8,         // bool (track brake)
    TRAINLINE_UNLOCK_LEFT = 9,
    TRAINLINE_OPEN_LEFT = 10,
    TRAINLINE_UNLOCK_RIGHT = 11,
    TRAINLINE_OPEN_RIGHT = 12,
    TRAINLINE_LOCK_DOORS = 13,
    TRAINLINE_CLOSE_DOORS = 14,
    TRAINLINE_SHOES_RAISE = 15,
    TRAINLINE_SHOES_LOWER = 16,
    TRAINLINE_PANTOGRAPHS_RAISE = 17,
    TRAINLINE_PANTOGRAPHS_LOWER = 18,
    TRAINLINE_SCROLLSIGN1 = 19,      // float
    TRAINLINE_SCROLLSIGN2 = 20,      // float
    TRAINLINE_SCROLLSIGN3 = 21,      // float
    TRAINLINE_COUNT = 22
};
