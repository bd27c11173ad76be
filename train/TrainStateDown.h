#pragma once
// Out of service: the train stays where it is until the driver is stopped or
// handed over.
#include "train/TrainState.h"

class TrainStateDown : public TrainState {
public:
    using TrainState::TrainState;
    TrainState* update(float, int16_t&) override { return nullptr; }
};
