// "Morning Service" in player mode with a user's hands on unit 105's cab
// keys. The watcher leaves the unit to the user while a cab of it is on
// without its automatic driver.
#pragma once

#include <memory>

#include "MorningService.h"
#include "PlayerHands.h"

namespace hands {

class HandsFixture : public morning::PlayerBesideAi {
protected:
    std::unique_ptr<Hands> user;

    void SetUp() override {
        morning::PlayerBesideAi::SetUp();
        if (HasFatalFailure()) return;
        user.reset(new Hands(*mode, morning::Step, [this] { step(); }));
        watch->recordByHand = [this](const TrafficControl::TrainRecord* r) {
            return r->matchesCode("105") && linewatch::byHand(cab->vehicle);
        };
    }
};

}  // namespace hands
