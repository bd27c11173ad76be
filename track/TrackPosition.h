#pragma once
// A place on the track network and the way it faces. Moving it follows the
// selected branches across joints.
#include <cstdint>
#include <vector>

#include "foundation/Vector3D.h"

namespace Scene {
class Track;
class ObjectHandle;
}
struct TrackEvent;
struct TrackSearchQuery;
class TrackSearchFilter;
class TrackSearchResult;

class TrackPosition {
public:
    // Most pieces one move may cross; a longer walk counts as the end of
    // the network.
    static constexpr int kMaxCrossings = 10000;

    Scene::Track* track = nullptr;  // null: off the network
    float t = 0.0f;
    float distance = 0.0f;          // metres from the piece's start
    int8_t direction = 1;           // +1 towards increasing t, -1 against

    TrackPosition() = default;
    TrackPosition(Scene::Track* track, float t, float distance, int8_t direction)
        : track(track), t(t), distance(distance), direction(direction) {}

    static TrackPosition fromParameter(Scene::Track* track, float t, int direction);
    static TrackPosition fromDistance(Scene::Track* track, float distance, int direction);
    // from moved by delta; its distance is first recomputed from t.
    static TrackPosition atOffset(const TrackPosition& from, float delta);

    // Nothing off the network. With orient on a position facing -1 the
    // pose is turned round (pitch and roll negated, pi added to heading).
    void getPose(Vector3D* position, Vector3D* angles, bool orient) const;
    float curveRadius() const;
    float wireHeight() const;

    // Moves by delta in the facing direction; false when off the network
    // afterwards (or before).
    bool move(float delta);
    bool move(float delta, const Scene::ObjectHandle& mover) { return move(delta); }
    void advance(float delta) { move(delta); }

    // Moves like move and appends what was passed, in passing order; each
    // passed track object is told (TrackPassing.cpp).
    bool moveCollect(float delta, const Scene::ObjectHandle& mover, std::vector<TrackEvent>& events);

    // Onto the piece joined at the end ahead on that side (TrackSearch.cpp).
    bool stepToNextTrack(int8_t side);
    // The nearest track object of the query's kind on its side.
    TrackSearchResult findNext(const TrackSearchQuery& query) const;
    // Answers the filter's requests on one side; appends the hits, sorts the
    // whole list by distance and returns its length.
    int search(int8_t side, TrackSearchFilter& filter, std::vector<TrackSearchResult>& results) const;
};
