/*
 * Works through the split as a numbered sequence, running at most one case per update while the
 * driver's countdown spaces them out. Steps that wait for supply, doors, movement or a turning
 * sign leave the step number alone until their condition holds. Supply or doors that fail for too
 * long end in the down state. After the signs, the order decides whether this cab hands over, the
 * other end takes the train, or a stop state follows here.
 */
#include "train/TrainStateDecouple.h"

#include <cmath>

#include "traffic/AiService.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainDriver.h"
#include "train/TrainStateDown.h"
#include "train/TrainStateStop.h"

TrainStateDecouple::TrainStateDecouple(TrainCab* cab_, TrainDriver* driver_, const TrackPosition& lead_,
                                       TrainCab* partner_)
    : TrainState(cab_, driver_, lead_), partner(partner_) {
    // The wait starts on construction, not in enter(), so creating this state already holds the
    // driver.
    driver->countdown = 15.0f;
}

// The first call starts the sign and later calls poll it until its move is no longer pending. The
// target's driver moves the sign, but the step and countdown belong to this state's own driver.
void TrainStateDecouple::destinationStep(TrainCab* target, const String& given) {
    TrainDriver& d = target->driver;
    if (signInProgress) {
        if (!d.signMoves[signInProgress - 1].pending) {
            signInProgress = 0;
            ++step;
            driver->countdown = 0.5f;
        }
        return;
    }
    const TrafficControl::AiService* order = driver->order;
    String text = given;
    if (text == "#" && order) text = order->scrollSign;
    float value = 0.0f;
    // An empty text skips the lookup, leaving the sign as it is and advancing without a pause.
    int sign = text.empty() ? -1 : TrainDriver::findSign(target, TRAINSIGN_DESTINATION, &text, &value);
    if (sign < 0) {
        ++step;
        return;
    }
    d.moveSign(sign, value);
    // Stored one higher than the index so that sign 0 differs from no move: sign 0 is kept as 1
    // and polled as signMoves[0].
    signInProgress = uint8_t(sign + 1);
}

TrainState* TrainStateDecouple::update(float dt, int16_t& code) {
    confirmBuzzer();
    // Compared with exactly 0, so whatever runs the countdown down must stop it there. The buzzer
    // is handled above this line so that it is still confirmed during a wait.
    if (driver->countdown != 0.0f) return nullptr;
    TrafficControl::AiService* order = driver->order;
    switch (step) {
    case 0:
        cab->triggerControl(CONTROL_TRAIN_SWITCHON, true, true, false, 0.0f);
        driver->selectLeverOptions(-1, 1);
        ++step;
        driver->countdown = 2.0f;
        break;
    case 1:
        driver->hold(CONTROL_TRAIN_DECOUPLE);
        ++step;
        driver->countdown = 2.0f;
        break;
    case 2: {
        // As in the stop state: collectors down where they could take
        // current are put back first.
        const Collectors found = collectors();
        powerSeen = everyCarFed(found) ? 1 : 0;
        if (powerSeen) {
            ++step;
            // The half second of settling applies only if supply had to be waited for; a train
            // already fed goes straight on.
            driver->countdown = powerTimer > 0.0f ? 0.5f : 0.0f;
        } else if (powerTimer > 0.0f) {
            // Tested before the branches that press anything, so collectors are raised once and
            // then given 15 s, not pressed again on each update.
            powerTimer -= dt;
            if (powerTimer <= 0.0f) return new TrainStateDown(cab, driver, lead);
        } else if (found.wrong()) {
            raiseCollectors(found);
            driver->countdown = 1.0f;
            powerTimer = 15.0f;
        } else if (thirdRailAtLead() || found.reachable) {
            // Nothing is down but current is within reach, so the supply is simply given time to
            // appear.
            powerTimer = 15.0f;
        } else if (wireAtLead()) {
            driver->press(CONTROL_TRAIN_PANTO1UP);
            driver->countdown = 1.0f;
            powerTimer = 15.0f;
        } else {
            return new TrainStateDown(cab, driver, lead);
        }
        break;
    }
    case 3:
        if (doorsLocked()) {
            doorsClosed = 1;
            ++step;
            driver->countdown = doorAttempts > 0 ? 0.5f : 0.0f;
        } else if (doorsFailed(dt, doorTimer, doorAttempts)) {
            return new TrainStateDown(cab, driver, lead);
        }
        break;
    case 4: {
        distanceMoved += std::fabs(speed()) * dt;
        driver->countdown = 0.1f;
        if (distanceMoved < 0.25f) {
            // A latched autobrake gets zero demand, and the step waits here until it releases.
            driver->setDemand(cab->atp.autobrakeLatched ? 0.0f : 1.0f);
        } else {
            driver->setDemand(-0.5f);
            // The step ends at a full stop. The -0.5 demand is not changed by the later steps, so
            // it stays set while the signs are worked.
            if (speed() == 0.0f) {
                ++step;
                driver->countdown = 1.0f;
            }
        }
        break;
    }
    case 5:
        // A number of 0 leaves the sign untouched.
        if (order && order->signNumbers[0]) {
            int sign = TrainDriver::findSign(cab, TRAINSIGN_TRAINNUMBER, nullptr, nullptr);
            if (sign >= 0) driver->setSign(sign, float(order->signNumbers[0]));
        }
        ++step;
        driver->countdown = 0.5f;
        break;
    case 6:
        destinationStep(cab, order ? order->signDestinations[0] : String());
        break;
    case 7:
        if (order && order->signNumbers[1] && partner) {
            int sign = TrainDriver::findSign(partner, TRAINSIGN_TRAINNUMBER, nullptr, nullptr);
            if (sign >= 0) partner->driver.setSign(sign, float(order->signNumbers[1]));
        }
        ++step;
        driver->countdown = 0.5f;
        break;
    case 8:
        if (partner)
            destinationStep(partner, order ? order->signDestinations[1] : String());
        else
            ++step;
        break;
    default:
        // The step does not advance here, so a result code is given again on each update until the
        // driver leaves this state.
        driver->selectLeverOptions(1, 1);
        if (!order) {
            code = ResultHandOver;
        } else if (order->kind == TrafficControl::AiService::yardDeparture) {
            code = ResultReverse;
        } else if (order->splitMove > 0) {
            code = ResultReverse;
            // The sign of splitMove picks the end that drives on and its size the units: 3 sends
            // the other end off with 3, while -2 keeps this cab, with 2, in a stop state. It is
            // read before the order is cleared.
            driver->remainingUnits = order->splitMove;
            driver->setOrder(nullptr);
        } else if (order->splitMove < 0) {
            driver->remainingUnits = -order->splitMove;
            driver->setOrder(nullptr);
            return new TrainStateStop(cab, driver, lead);
        } else {
            code = ResultHandOver;
        }
        break;
    }
    return nullptr;
}
