// What a cab shows: its mesh, the scroll-sign overlay, the status line and
// the "@" variables read by its mesh.
#include <cmath>
#include <set>

#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/World.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCar.h"
#include "train/TrainXML.h"

// Draws a cab and turns its state into texts and values for the player and the mesh. render()
// refreshes the cab's placement from its car before it queues the mesh, and drawOverlay() shows a
// scroll sign for as long as that sign's timer runs. getStatusText() builds the status line and
// lets bufferNotice() add why a unit stands at a buffer stop; both take their wording for other
// cabs from the local helpers. getSystemVariable() answers queries by name from the vehicle, its
// consist and the door and pantograph summaries that the cab update computes.
void TrainCab::render() {
    if (auto* body = dynamic_cast<Scene::DynamicObject*>(car)) {
        position = body->position;
        worldMatrix = body->worldMatrix;
    }
    // The cab view needs both focus and a cabViewMesh; a focused cab without one falls back to
    // cabMesh.
    Render::Mesh* m = isFocused() && cabViewMesh ? cabViewMesh : cabMesh;
    if (!m) return;
    m->queueDraw(meshState, 0, position, 1, &worldMatrix.m[0][0], false, this);
}

void TrainCab::drawOverlay() {
    if (focus != FocusOwnCab || !definition || !world || !world->engine) return;
    Render::RenderEngine* engine = world->engine;
    float W = engine->settings.width, H = engine->settings.height;
    for (int i = 0; i < 3; ++i) {
        // updateSigns() keeps this timer up while a sign key is held and runs it down afterwards,
        // at most half a second from 4 to 0.
        if (signOverlayTimers[i] <= 0) continue;
        const TrainScrollSignDef& s = definition->scrollSigns[i];
        float x = W / 2 - s.sizeX / 2, y = H - s.sizeY - 32;
        // Size of one grid cell in texture coordinates: 4 columns give 0.25. A grid size of 0
        // gives 0 here, which avoids a division by zero.
        float c = s.gridX ? 1.0f / s.gridX : 0.0f, r = s.gridY ? 1.0f / s.gridY : 0.0f;
        float value = car ? car->scrollSigns[i] : 0.0f;
        float u = 0, v = 0;
        if (s.integer) {
            int n = int(value);
            // Order 0 fills a row before the next one starts: with gridX 4, cell 6 is column 2 of
            // row 1.
            if (s.order == 0 && s.gridX) {
                u = c * float(n % s.gridX);
                v = r * float(n / s.gridX);
            } else if (s.order != 0 && s.gridY) {
                // Other orders fill a column first: with gridY 4, cell 6 is row 2 of column 1.
                u = c * float(n / s.gridY);
                v = r * float(n % s.gridY);
            }
        } else {
            // A sign without whole steps scrolls smoothly: value 2.5 shows the lower half of row 2
            // and the upper half of row 3.
            v = value * r;
        }
        engine->drawRect(Vector2D(x, y), Vector2D(x + s.sizeX, y + s.sizeY), Color32(0xFFFFFFFF, signOverlayTimers[i]),
                         Color32(0), signTextures[i], Vector2D(u, v), Vector2D(u + c, v + r));
    }
}

namespace {

// Where `other` sits, seen from `cab`: at the train's other end, or in a
// car between (cars counted as the consist list shows them).
String cabPlace(const TrainCab& cab, const TrainCab* other) {
    const Consist* consist = cab.vehicle ? cab.vehicle->getConsist() : nullptr;
    if (!consist || !other) return String("another cab");
    // The car number counts from 1 along the members and stays 0 if none of them is the other
    // cab's vehicle.
    int car = 0, k = 0;
    for (const ConsistMember* m : consist->members) {
        ++k;
        if (m->vehicle == other->vehicle) car = k;
    }
    // front() and back() need a non-empty cab list, so `other` has to be a cab of a consist that
    // has its cabs listed.
    const TrainCab* front = consist->cabs.front();
    const TrainCab* back = consist->cabs.back();
    const bool sameCar = other->vehicle == cab.vehicle;
    // "The other end" holds only if these two cabs are the first and last of the list; a cab in
    // between is named by its car.
    if ((front == &cab && back == other) || (back == &cab && front == other))
        return sameCar ? String("the cab at the other end") : String::format("the cab at the other end (car %d)", car);
    return sameCar ? String("the other cab of this car") : String::format("the cab in car %d", car);
}

// Where the cab whose automatic driver drives the train sits, seen from `cab`.
String drivingCabPlace(const TrainCab& cab) {
    const Consist* consist = cab.vehicle ? cab.vehicle->getConsist() : nullptr;
    // Stays null if no other cab has an active driver, and cabPlace() then answers "another cab".
    const TrainCab* driving = nullptr;
    if (consist)
        for (const TrainCab* c : consist->cabs)
            if (c != &cab && c->isDriverActive()) {
                driving = c;
                break;
            }
    return cabPlace(cab, driving);
}

}  // namespace

// A cab that is off reports only why it stays off, testing the stored refusal against the present
// state where that may have passed. A cab that is on lists lever positions, handles, speed and
// acceleration, then the driver mark or the buffer notice.
String TrainCab::getStatusText() {
    if (!enabled || !definition || !vehicle) {
        if (refusal == OtherCabDriven && otherCabDriven())
            return String("Controls off: the automatic driver drives this train from ") + drivingCabPlace(*this);
        if (refusal == AiWhileOff)
            return String("Controls off: switch the cab on before handing it to the automatic driver");
        if (refusal == DecoupleWhileOff && vehicle && vehicle->member && vehicle->member->consist->heldAtBuffer)
            return String("Controls off: switch the cab on, then C lets go of the buffer stop");
        return String("Controls off");
    }
    String text;
    for (const auto& lever : definition->levers) {
        // Skipping empty levers also protects the clamp below, where size() - 1 would wrap around.
        if (lever.first >= 3 || lever.second.options.empty()) continue;
        size_t at = leverPositions[lever.first];
        if (at >= lever.second.options.size()) at = lever.second.options.size() - 1;
        text += String::format(String("%s "), lever.second.options[at].name.c_str());
    }
    // The vehicle's own signed speed, whichever way the cab faces.
    double speed = double(vehicle->speed) * 3.6, accel = vehicle->acceleration;
    if (std::fabs(speed) < 0.5) speed = 0.0;  // no "-0" at a standstill
    if (definition->throttleCombined)
        text += String::format(String("Throttle: %.2f, speed: %.0fkm/u, accel: %.2f m/s/s"),
                                     double(powerHandle()), speed, accel);
    else
        text += String::format(String("Power: %.2f, brake: %.2f, speed: %.0fkm/u, accel: %.2f m/s/s"),
                                     double(powerHandle()), double(brakeHandle()), speed, accel);
    // bufferNotice() uses vehicle without testing it and relies on the check at the top of this
    // method.
    if (isDriverActive()) text += String(" <AI>");
    else text += bufferNotice();
    return text;
}

// Returns an empty text when there is nothing to explain. The cases run from a stop that has let
// go, through a release already asked for, to a unit still held.
String TrainCab::bufferNotice() const {
    const Consist* consist = vehicle->member ? vehicle->member->consist : nullptr;
    if (!consist) return String();
    if (!consist->heldAtBuffer)
        return consist->bufferLetGo > 0.0f ? String(" - C: the buffer stop let go") : String();
    const TrainCoupler* asked = consist->bufferRelease;
    // A coupler whose release is already asked for goes before the one the consist reports as
    // held.
    const TrainCoupler* held = asked ? asked : consist->heldCoupler();
    if (!held) return String();
    // The release waits for the traction that drives the unit against the
    // buffer stop, not for this cab's handle: a trip of the protection cuts
    // it with the handle at power, and another group's cab may give it.
    const int group = consist->groupDrivingTowards(held);
    String handle("the handle");
    // A negative group means that no group drives towards the stop. If it is another group than
    // this one, the first of its active cabs is named, since this cab's handle would not help.
    if (group >= 0 && group != vehicle->member->group) {
        const std::set<TrainCab*>& cabs = consist->groups[size_t(group)].activeCabs;
        handle = String("the handle of ") + cabPlace(*this, cabs.empty() ? nullptr : *cabs.begin());
    }
    if (asked) {
        if (group >= 0) return String(" - C: the buffer stop lets go once ") + handle + String(" is at 0");
        // No group gives power any more, but force still pushes against the stop, so the release
        // has to wait for it to fade.
        if (consist->drivenTowards(held)) return String(" - C: the buffer stop lets go as the motors' force fades");
        return String();
    }
    // Standing driven against it, or with the handle at power: why the unit does not move.
    if (consist->impactState != 0) return String();
    if (group >= 0) return String(" - Held at the buffer stop: bring ") + handle + String(" to 0, then C lets it go");
    if (!handleAtPower()) return String();
    return String(" - Held at the buffer stop: C lets it go");
}

// Unknown names, and a cab without definition or vehicle, give a default VariableValue.
VariableValue TrainCab::getSystemVariable(const String& name) {
    if (!definition || !vehicle) return VariableValue();
    // Looks only at cars in this vehicle's group, so another group in the same consist has no
    // influence. A vehicle outside a consist answers for itself, and then `any` and `every` are
    // equal.
    auto groupSupply = [&](bool all) {
        bool any = false, every = true;
        if (vehicle->member) {
            for (ConsistMember* m : vehicle->member->consist->members) {
                if (m->group != vehicle->member->group) continue;
                if (m->vehicle->supplyAvailable) any = true;
                else every = false;
            }
        } else {
            any = vehicle->supplyAvailable != 0;
            every = any;
        }
        return all ? every : any;
    };
    float sign[3] = {0, 0, 0};
    if (car)
        for (int i = 0; i < 3; ++i) sign[i] = car->scrollSigns[i];
    if (name == "@scrollsign1") return VariableValue(sign[0]);
    if (name == "@scrollsign2") return VariableValue(sign[1]);
    if (name == "@scrollsign3") return VariableValue(sign[2]);
    if (name == "@enabled") return VariableValue(enabled != 0);
    if (name == "@numcars")
        return VariableValue(uint32_t(vehicle->member ? vehicle->member->consist->members.size() : 1));
    // Covers the cabs of this vehicle, not those of the whole consist.
    if (name == "@trainenabled") {
        for (TrainCab* cab : vehicle->cabs)
            if (cab && cab->isSwitchedOn()) return VariableValue(true);
        return VariableValue(false);
    }
    if (name == "@speed") return VariableValue(std::fabs(vehicle->speed));
    if (name == "@atpspeed") return VariableValue(atp.speed);
    if (name == "@atpsystem") return VariableValue(uint32_t(atp.system));
    if (name == "@atptargetspeed") return VariableValue(atp.targetSpeed);
    if (name == "@accel") return VariableValue(vehicle->acceleration);
    if (name == "@current") {
        float power = vehicle->definition ? vehicle->definition->enginePower : 0.0f;
        // Scales with force over engine power: a ratio of 0.5 gives 400. Zero power gives 0
        // instead of a division by zero.
        return VariableValue(power != 0 ? 800.0f * vehicle->tractionForce / power : 0.0f);
    }
    // Bit 0 is set by released and by open doors, so doors that are only closing (summary 2) do
    // not count as unlocked.
    if (name == "@dlunlock") return VariableValue((doorSummaryLeft & 1) != 0);
    if (name == "@drunlock") return VariableValue((doorSummaryRight & 1) != 0);
    if (name == "@dlock") return VariableValue(doorSummaryLeft == 0 && doorSummaryRight == 0);
    if (name == "@plocked") return VariableValue(pantographSummary == 0);
    if (name == "@punlocked") return VariableValue(pantographSummary != 0);
    if (name == "@powerlocal") return VariableValue(vehicle->supplyAvailable != 0);
    if (name == "@powerglobalany") return VariableValue(groupSupply(false));
    if (name == "@powerglobalall") return VariableValue(groupSupply(true));
    // A cab that is off shows the code of the first switched-on cab in its vehicle, and false if
    // there is none.
    if (name == "@atpsignal") {
        if (enabled) return VariableValue(int32_t(atp.currentCode));
        for (TrainCab* cab : vehicle->cabs)
            if (cab && cab->isSwitchedOn()) return VariableValue(int32_t(cab->atp.currentCode));
        return VariableValue(false);
    }
    return VariableValue();
}
