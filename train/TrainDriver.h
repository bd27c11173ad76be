#pragma once
// The automatic driver embedded in every cab. Idle until started by the
// player or given an order by traffic control; while running it advances one
// TrainState at a time and acts through the cab's controls, its power handle,
// its lever options and its scroll signs.
#include <cstdint>

#include "foundation/String.h"

class TrainCab;
class TrainCoupler;
class TrainState;
namespace Scene {
class ObjectHandle;
}
namespace TrafficControl {
class AiService;
}

class TrainDriver {
public:
    // One pending scroll-sign move: the sign's UP or DOWN control is held
    // until the sign reaches the target.
    struct SignMove {
        uint8_t pending = 0;
        int8_t direction = 0;  // +1 up, -1 down
        float target = 0.0f;
    };

    TrafficControl::AiService* order = nullptr;  // not owned
    int32_t remainingUnits = 0;  // unit count carried between states and cabs; 0 none
    float countdown = 0.0f;      // seconds until the states may act again
    String stopName;             // "platform" of the last platform whose data were taken
    float crossingSpeed = 0.0f;  // m/s near level crossings; 0 none
    uint8_t signMarker = 0;      // the last sign marker was passed facing +1
    uint8_t approach = 0;        // may run onto the vehicle ahead; platform stops ignored
    uint8_t permission = 0;      // traffic control let the train pass a stop signal
    // The line lowered the pantographs (a marker, an arrival's action): the
    // driver leaves them down until the line raises them again.
    uint8_t pantographsLowered = 0;
    SignMove signMoves[3];
    TrainCab* cab;
    TrainState* state = nullptr;  // owned; null while idle
    float lastDemand = -10.0f;
    float demandTimer = 0.0f;     // seconds since the last notch change

    explicit TrainDriver(TrainCab* cab);
    ~TrainDriver();
    TrainDriver(const TrainDriver&) = delete;
    TrainDriver& operator=(const TrainDriver&) = delete;

    bool isActive() const { return state != nullptr; }
    // Needs a switched-on cab with a coupler at its autoCoupler end; stands
    // (speed exactly 0) or drives from there. Standing, it moves only once
    // the doors are closed and the cars have their current.
    void start();
    // Drops the state without exiting it; the order stays.
    void stop();
    // Refused (false, nothing changed) while moving, or while the cab is off
    // and another cab of the consist is on, unless every such cab is run by
    // its automatic driver standing in its stop state: those hand over. A yard
    // departure for fewer units than the consist has is given to the cab
    // that is to split it off.
    bool takeOrder(TrafficControl::AiService* order);
    // Replaces the order, holding the new service and dropping the old one.
    void setOrder(TrafficControl::AiService* newOrder);
    // Switches this cab off, stops, and may start a split on `other`'s consist.
    void handOver(TrainCab* other);
    // The consist coupled to `other`'s vehicle, or met a buffer (null).
    void onCoupled(TrainCab* other);
    // The consist ran into a buffer stop. A driver with an order ends there
    // as at a coupling; one started by the A key without an order keeps the
    // unit: its drive state, standing held there, goes on as after A at a
    // stand (at a terminus it changes ends).
    void onBufferStop();
    // After the coupler `moving` coupled to `struck`: a joined train left
    // with more than one cab on in one electric group (which would hold its
    // brakes for good) keeps one. A cab someone drives by hand keeps it,
    // else the struck train's; the other cabs' running drivers hand over,
    // and the timetable run of one goes to the keeping cab's driver, so
    // that the joined train runs the struck unit's run; a run the keeping
    // cab held (taken back from the automatic driver) gives way. Across a
    // coupling without the train line nothing is handed over.
    static void afterCoupling(TrainCoupler* moving, TrainCoupler* struck);
    // Every substep, for every cab whether switched on or not.
    void update(float dt);
    // A track object passed by the lead coupler.
    void onTrackObject(const Scene::ObjectHandle& object, int8_t facing, float distance);

    // Power handle setting for a demanded acceleration (m/s^2).
    void setDemand(float acceleration);
    // Holds sign i's UP or DOWN control until the sign reaches `target`.
    void moveSign(int sign, float target);
    // Sets sign i at once.
    void setSign(int sign, float value);
    // Per lever: the last option of direction `dir` with `aitype`, else the
    // last of direction `dir`; a lever without such an option stays.
    void selectLeverOptions(int8_t dir, uint8_t aitype);

    // The first scroll sign of `cab` with `function` whose index table holds
    // `text` (any text for text null); -1 when none. `value` gets the index.
    static int findSign(const TrainCab* cab, uint8_t function, const String* text, float* value);

    // A press of the cab's control handler: an event without held state.
    void press(int control);
    // The press held until released, and its release.
    void hold(int control);
    void release(int control);

private:
    // Exits and deletes the current state, then enters `next` (may be null).
    void replaceState(TrainState* next);
    void endSignMove(int sign);
};
