#pragma once
// One state of the automatic driver: drive, stop, decouple or down. The
// driver enters it, updates it every substep and applies its result code.
#include <cstdint>
#include <vector>

#include "track/TrackPosition.h"

class Consist;
class TrainCab;
class TrainDriver;
class TrackSearchFilter;
class TrackSearchResult;
namespace Scene {
class TerrainTrackObject;
}

class TrainState {
public:
    // Result codes of update.
    enum : int16_t {
        ResultNone = 0,
        ResultHandOver = 4,  // TrainDriver::handOver with the own cab
        ResultReverse = 8    // the cab at the other end of the consist takes the order
    };

    // `lead` is the track position of the cab's autoCoupler coupler, kept by reference.
    TrainState(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead);
    virtual ~TrainState() = default;
    TrainState(const TrainState&) = delete;
    TrainState& operator=(const TrainState&) = delete;

    virtual void enter() {}
    // The next state (owned by the caller) or null; may set `code`.
    virtual TrainState* update(float dt, int16_t& code) = 0;
    virtual void exit() {}

protected:
    TrainCab* cab;
    TrainDriver* driver;
    const TrackPosition& lead;

    float speed() const;
    Consist* consist() const;
    int vehicleCount() const;
    // Any vehicle of the consist has its supply.
    bool consistHasPower() const;
    // Searches on the cab's side from the lead position.
    void searchAhead(TrackSearchFilter& filter, std::vector<TrackSearchResult>& results) const;
    // The first live track object of `kind` within `reach` on the cab's side
    // for which `accept` holds; facing 0 any.
    Scene::TerrainTrackObject* findAhead(uint16_t kind, float reach, int8_t facing,
                                         bool (*accept)(Scene::TerrainTrackObject*, const void*),
                                         const void* context) const;
    // A closed gate (not open) facing +1 within 75 m.
    bool closedGateNear() const;
    // A third rail or an overhead wire at the lead position.
    bool thirdRailAtLead() const;
    bool wireAtLead() const;
    // The current collectors of the cars of the cab's electric group where
    // they stand.
    struct Collectors {
        bool pantographsDown = false;  // a pantograph is down under a wire it reaches
        bool shoesLifted = false;      // shoes are lifted over a third rail
        bool reachable = false;        // some car stands where it can take current
        bool allFed = true;            // every car that can take current has it
        bool wrong() const { return pantographsDown || shoesLifted; }
    };
    // Pantographs the line had lowered (a marker, an arrival's action) are
    // left down and do not count as a way to current.
    Collectors collectors() const;
    // Raises what `found` has down: the pantographs and the shoes.
    void raiseCollectors(const Collectors& found);
    // The consist has its supply, every car that can take current where it
    // stands has it, and none has a collector down where it could.
    bool everyCarFed(const Collectors& found) const;
    // Confirms an ATP buzzer that has sounded for more than 1 s.
    void confirmBuzzer();
    // Both door summaries of the cab are 0.
    bool doorsLocked() const;
    // One substep of closing the doors: every 10 s (the first at once) one
    // DOORSCLOSE press with a 1 s countdown; true once more than two tries
    // have failed.
    bool doorsFailed(float dt, float& timer, uint32_t& attempts);
    // +1 when the cab faces its vehicle's end 1, else -1: the sign of the
    // vehicle's speed when the train runs the cab's way.
    int8_t ahead() const;
    // The train moves against the cab's direction. The braking curves look
    // only ahead, so the states brake such a roll with `RollBackDemand`
    // (m/s^2, the handle's strongest service brake) at once.
    bool rollingBack() const;
    static constexpr float RollBackDemand = -3.0f;
};
