#pragma once
// Requests and hits of searches along the track network from a position.
#include <cstdint>
#include <set>

#include "scene/ObjectHandle.h"

namespace Scene {
class BaseObject;
}

enum TrackSearchCategory : uint16_t {
    TrackSearchObjects = 0,      // track objects of one kind
    TrackSearchVehicleEnds = 1,  // couplers standing on the pieces
    TrackSearchEndOfTrack = 2,   // where the network ends
};

// One request. Ordered by category, then (track objects only) by kind.
struct TrackSearchQuery {
    uint16_t category = TrackSearchObjects;
    uint16_t kind = 0;
    uint8_t blockedByVehicles = 0;  // kind 1: a wheel lying nearer hides the object
    uint8_t collectAll = 0;         // 0: the nearest hit satisfies the request
    int8_t direction = 1;           // side of a findNext request
    int8_t facing = 0;              // required facing of a hit (search only), 0 any
    float maxDistance = 0.0f;       // metres

    bool operator<(const TrackSearchQuery& other) const {
        if (category != other.category) return category < other.category;
        return category == TrackSearchObjects && kind < other.kind;
    }
    bool operator>(const TrackSearchQuery& other) const { return other < *this; }
    bool operator==(const TrackSearchQuery& other) const { return !(*this < other) && !(other < *this); }

    static TrackSearchQuery objects(uint16_t kind, float maxDistance, int8_t facing = 0, uint8_t collectAll = 0) {
        TrackSearchQuery q;
        q.kind = kind;
        q.maxDistance = maxDistance;
        q.facing = facing;
        q.collectAll = collectAll;
        return q;
    }
    static TrackSearchQuery vehicleEnds(float maxDistance, uint8_t collectAll = 0) {
        TrackSearchQuery q;
        q.category = TrackSearchVehicleEnds;
        q.maxDistance = maxDistance;
        q.collectAll = collectAll;
        return q;
    }
    static TrackSearchQuery endOfTrack(float maxDistance) {
        TrackSearchQuery q;
        q.category = TrackSearchEndOfTrack;
        q.maxDistance = maxDistance;
        return q;
    }
};

// The requests one search answers: at most one per key. A search removes
// the requests it satisfies or walks past.
class TrackSearchFilter : public std::set<TrackSearchQuery> {};

// One hit. Keeps its objects' handle blocks alive.
class TrackSearchResult {
public:
    Scene::ObjectHandle vehiclePart;  // the coupler found, else empty
    Scene::ObjectHandle trackObject;  // the track object found, else empty
    uint8_t endOfTrack = 0;
    float distance = 0.0f;            // metres along the walk
    int8_t facing = 0;                // +1: points the way of the walk
    uint8_t valid = 0;                // the handle's alive flag when made

    TrackSearchResult() = default;

    static TrackSearchResult fromVehiclePart(Scene::BaseObject* part, float distance, int8_t facing);
    static TrackSearchResult fromTrackObject(Scene::BaseObject* object, float distance, int8_t facing);
    static TrackSearchResult atEndOfTrack(float distance);

    bool operator<(const TrackSearchResult& other) const { return distance < other.distance; }
};
