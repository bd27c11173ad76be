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
    // Standing short of the marker of a terminus platform, where no signal
    // ahead will clear: it draws up to the marker once the doors are closed
    // and the cars have their current, with no dwell and no signal to wait for.
    uint8_t drawUp = 0;
    // What the last check found of the cars' current collectors.
    Collectors found;

    struct DrawUp {};
    struct Waited {};
    // Plain: takes the data of a platform marker within 10 m ahead.
    TrainStateStop(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead);
    // At the platform whose marker is given.
    TrainStateStop(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead, const Scene::ObjectHandle& marker);
    // Short of a terminus's marker, before drawing up to it: no platform's
    // data are taken (the platform would count as served).
    TrainStateStop(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead, DrawUp);
    // At the platform whose marker is given, arrived where the train stood
    // held for its departure: the wait was its dwell.
    TrainStateStop(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead, const Scene::ObjectHandle& marker,
                   Waited);

    void enter() override;
    TrainState* update(float dt, int16_t& code) override;

private:
    void readPlatform(Scene::TerrainTrackObject* marker);
    void check();
};
