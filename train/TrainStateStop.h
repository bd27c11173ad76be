#pragma once
// Stands at a stop: dwells, waits for the signal, closes the doors, keeps
// pantographs and power in order, and goes out of service when one of them
// cannot be put right.
#include "scene/ObjectHandle.h"
#include "train/TrainState.h"

class TrainStateStop : public TrainState {
public:
    float checkTimer = 0.0f;
    uint8_t doorsClosed = 0;
    float doorTimer = 0.0f;
    uint32_t doorAttempts = 0;
    uint8_t pantographsFine = 0;
    uint32_t pantographFaultSeconds = 0;
    float pantographTimer = 0.0f;
    uint32_t pantographAttempts = 0;
    uint8_t powerPresent = 0;
    float powerTimer = 0.0f;
    uint8_t signalClear = 0;
    float permissionTimer = 0.0f;
    uint8_t dwellDone = 0;
    uint32_t dwellSeconds = 0;
    uint32_t crossingSeconds = 0;

    // Plain: takes the data of a platform marker within 10 m ahead.
    TrainStateStop(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead);
    // At the platform whose marker is given.
    TrainStateStop(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead, const Scene::ObjectHandle& marker);

    void enter() override;
    TrainState* update(float dt, int16_t& code) override;

private:
    void readPlatform(Scene::TerrainTrackObject* marker);
    void check();
};
