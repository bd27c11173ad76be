#pragma once
// Performs a split: switches the cab on, decouples, checks power, closes the
// doors, draws the train clear, sets the signs of both parts and hands over.
#include "foundation/String.h"
#include "train/TrainState.h"

class TrainStateDecouple : public TrainState {
public:
    uint32_t step = 0;
    TrainCab* partner;         // the cab across the coupling when created
    float distanceMoved = 0.0f;
    uint8_t powerSeen = 0;
    float powerTimer = 0.0f;
    uint8_t doorsClosed = 0;
    float doorTimer = 0.0f;
    uint32_t doorAttempts = 0;
    uint8_t signInProgress = 0;  // sign index + 1; 0 none

    // Sets the driver's countdown to 15 s.
    TrainStateDecouple(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead, TrainCab* partner);
    TrainState* update(float dt, int16_t& code) override;

private:
    // Steps 6 and 8: move a destination sign of `target` through its driver.
    void destinationStep(TrainCab* target, const String& text);
};
