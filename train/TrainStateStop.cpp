/*
 * Holds the train at a stand and decides when it may leave. About once a second update runs check,
 * which refreshes the flags for signal, dwell, doors, pantographs and power; in between, update
 * acts on those flags. Recovery steps wait until driver->countdown is zero, so they don't pile up
 * on an action still under way. When all the conditions hold together a TrainStateDrive takes
 * over, when doors, pantographs or power cannot be restored a TrainStateDown does, and a null
 * return keeps this state.
 */
#include "train/TrainStateStop.h"

#include <cstdio>

#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/AiService.h"
#include "traffic/Control.h"
#include "traffic/Signal.h"
#include "train/TrainAtpSystemDef.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainDriver.h"
#include "train/TrainStateDown.h"
#include "train/TrainStateDrive.h"

namespace Kinds = Scene::TrackObjectKinds;

TrainStateStop::TrainStateStop(TrainCab* cab_, TrainDriver* driver_, const TrackPosition& lead_)
    : TrainState(cab_, driver_, lead_) {
    driver->crossingSpeed = 0.0f;
    if (Scene::TerrainTrackObject* marker = findAhead(Kinds::PlatformStop, 10.0f, 0, nullptr, nullptr)) {
        readPlatform(marker);
        // The limit of 11 keeps the unsigned value from wrapping and leaves at least one second:
        // 30 becomes 20, 11 becomes 1, while 10 stays 10.
        if (crossingSeconds >= 11) crossingSeconds -= 10;
    } else {
        // Standing away from any marker, the train has left the platform it
        // stopped at last behind: it stops there again when it comes back.
        driver->stopName = String();
    }
}

TrainStateStop::TrainStateStop(TrainCab* cab_, TrainDriver* driver_, const TrackPosition& lead_,
                               const Scene::ObjectHandle& marker)
    : TrainState(cab_, driver_, lead_) {
    driver->crossingSpeed = 0.0f;
    if (auto* object = dynamic_cast<Scene::TerrainTrackObject*>(marker.get())) readPlatform(object);
}

// The delegated constructor has readPlatform set the full dwell first, so the body can only clear
// it afterwards. The crossing time is kept, so a closed gate can still hold the train.
TrainStateStop::TrainStateStop(TrainCab* cab_, TrainDriver* driver_, const TrackPosition& lead_,
                               const Scene::ObjectHandle& marker, Waited)
    : TrainStateStop(cab_, driver_, lead_, marker) {
    dwellSeconds = 0;
}

TrainStateStop::TrainStateStop(TrainCab* cab_, TrainDriver* driver_, const TrackPosition& lead_, DrawUp)
    : TrainState(cab_, driver_, lead_), drawUp(1) {
    driver->crossingSpeed = 0.0f;
}

// The dwell is counted in runs of check. With 15, the first run comes in the first update and
// fifteen runs count down, so the sixteenth, about 15 seconds after arrival, ends the dwell.
void TrainStateStop::readPlatform(Scene::TerrainTrackObject* marker) {
    driver->stopName = marker->findVariable("platform").toString();
    dwellSeconds = 15;
    crossingSeconds = marker->findVariable("crossingtimer").toUInt();
    driver->crossingSpeed = marker->findVariable("crossingspeed").toFloat();
}

void TrainStateStop::enter() { driver->setDemand(-0.3f); }

namespace {
struct PointSearch {
    const String* system;
};
// Filter for findAhead. Markers without a signal are refused here, which lets check use
// marker->signal without testing it.
bool pointMarkerOf(Scene::TerrainTrackObject* marker, const void* context) {
    const auto* s = static_cast<const PointSearch*>(context);
    return marker->signal && marker->findVariable("system").toString() == *s->system;
}
}  // namespace

void TrainStateStop::check() {
    const int16_t ahead = cab->atpSignalCode();
    if (ahead < 1) driver->selectLeverOptions(1, 1);
    signalClear = ahead > 0 || driver->remainingUnits != 0;
    if (cab->definition) {
        const std::vector<TrainAtpSystemDef>& systems = cab->definition->atpSystems;
        bool active = cab->atp.system < systems.size();
        // An index within the list means a system is active. Its point marker, if one is found
        // within reach, then replaces the result taken from the signal ahead; without a marker
        // that result stands.
        if (active || (systems.size() >= 2 && !signalClear)) {
            for (const TrainAtpSystemDef& system : systems) {
                if (system.type != TRAINATP_POINTSIGNAL) continue;
                PointSearch context{&system.name};
                Scene::TerrainTrackObject* marker = findAhead(Kinds::PointMarker, 300.0f, 0, pointMarkerOf, &context);
                if (!marker) continue;
                signalClear = marker->signal->signalCode() > 0;
                if (marker->signal->fileValue & 1) driver->press(CONTROL_TRAIN_DEPART);
            }
        }
    }

    if (dwellSeconds > 0) {
        --dwellSeconds;
        dwellDone = 0;
    } else {
        dwellDone = 1;
        // crossingSeconds is the longest the train waits for a gate: with 3, three checks hold it
        // and the fourth lets it go even if the gate is still closed.
        if (crossingSeconds > 0 && closedGateNear()) {
            dwellDone = 0;
            --crossingSeconds;
        }
    }

    if (doorsLocked()) {
        doorsClosed = 1;
        doorTimer = 0.0f;
        doorAttempts = 0;
    } else {
        doorsClosed = 0;
    }

    // Has to follow the signal and point marker tests, which would otherwise overwrite it.
    if (drawUp) signalClear = 1;

    const uint8_t summary = cab->pantographSummary;
    const uint8_t protection = cab->definition ? cab->definition->pantographProtection : 0;
    // A protection value other than 1 or 2, or a cab without a definition, turns this test off.
    if (protection == 1)
        pantographsFine = summary == 0 || summary == 2 || summary == 3;
    else if (protection == 2)
        pantographsFine = summary == 0 || summary == 3;
    else
        pantographsFine = 1;
    pantographFaultSeconds = pantographsFine ? 0 : pantographFaultSeconds + 1;

    found = collectors();
    powerPresent = everyCarFed(found) ? 1 : 0;
}

TrainState* TrainStateStop::update(float dt, int16_t&) {
    // Rolling back against the cab's direction, it brakes at once.
    if (rollingBack()) driver->setDemand(RollBackDemand);
    checkTimer -= dt;
    if (checkTimer <= 0.0f) {
        // Adding the period instead of resetting it keeps the remainder: 0.2 less a dt of 0.5
        // gives -0.3, then 0.7. After a very long dt the missed checks are dropped, not made up.
        checkTimer += 1.0f;
        if (checkTimer <= 0.0f) checkTimer = 1.0f;
        check();
    }

    // The doors are left alone until dwell and signal allow departure. The timer and attempts
    // start afresh once check finds the doors locked.
    if (!doorsClosed && dwellDone && signalClear && driver->countdown == 0.0f) {
        if (doorsFailed(dt, doorTimer, doorAttempts)) {
            std::puts("Doors broken");
            return new TrainStateDown(cab, driver, lead);
        }
    }

    if (!pantographsFine && driver->countdown == 0.0f && pantographFaultSeconds > 10) {
        const float before = pantographTimer;
        pantographTimer -= dt;
        const float raiseAt = pantographAttempts < 4 ? 0.5f : 2.0f;
        // Comparing the timer before and after the step makes the raise fire once per cycle. Each
        // cycle lowers at 10 seconds and raises near its end; from the fourth lowering on, 2
        // seconds instead of 0.5 remain after the raise. After six lowerings the next expiry gives
        // up.
        if (before > raiseAt && pantographTimer <= raiseAt) {
            driver->press(CONTROL_TRAIN_PANTO1UP);
            driver->countdown = 1.0f;
        }
        if (pantographTimer <= 0.0f) {
            pantographTimer = 10.0f;
            if (pantographAttempts > 5) {
                std::puts("Pantograph broken");
                return new TrainStateDown(cab, driver, lead);
            }
            driver->press(CONTROL_TRAIN_PANTO1DOWN);
            driver->countdown = 1.0f;
            ++pantographAttempts;
        }
    }

    // A car's pantograph down under the wire or shoes lifted over the third
    // rail go back on, also while other cars have current; "Power failure"
    // only where no car can take any.
    if (!powerPresent && driver->countdown == 0.0f) {
        // A running powerTimer means a remedy was tried or a wait begun; if it expires without
        // power the train goes out of service.
        if (powerTimer > 0.0f) {
            powerTimer -= dt;
            if (powerTimer <= 0.0f) {
                std::puts("Power failure");
                return new TrainStateDown(cab, driver, lead);
            }
        } else if (found.wrong()) {
            raiseCollectors(found);
            driver->countdown = 1.0f;
            powerTimer = 15.0f;
        } else if (thirdRailAtLead() || found.reachable) {
            // Nothing needs raising here, so the train only waits out the 15 seconds for current
            // to return.
            powerTimer = 15.0f;
        } else if (!wireAtLead()) {
            std::puts("Power failure");
            return new TrainStateDown(cab, driver, lead);
        } else {
            driver->press(CONTROL_TRAIN_PANTO1UP);
            driver->countdown = 1.0f;
            powerTimer = 15.0f;
        }
    }

    if (!signalClear && driver->countdown == 0.0f) {
        permissionTimer -= dt;
        if (permissionTimer <= 0.0f) {
            // Set even when there is no signal control or order to ask. As the timer starts at 0,
            // the first request goes out without delay.
            permissionTimer = 15.0f;
            if (cab->atp.signalControl && driver->order &&
                cab->atp.signalControl->permissionToPass(driver->order->code) != 0)
                signalClear = 1;
        }
    }

    if (doorsClosed && pantographsFine && powerPresent && signalClear && dwellDone) {
        if (!drawUp) return new TrainStateDrive(cab, driver, lead);
        if (TrainStateDrive* next = TrainStateDrive::standingAtPlatform(cab, driver, lead, true)) return next;
        drawUp = 0;  // not short of a terminus marker any more: an ordinary stop
    }
    return nullptr;
}
