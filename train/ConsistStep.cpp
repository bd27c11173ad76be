// One substep of all trains: controls, dynamics, decoupling, movement,
// contacts, then poses.
#include <cmath>
#include <vector>

#include "foundation/Stats.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "track/TrackSearch.h"
#include "train/TrainCoupler.h"
#include "train/TrainXML.h"

namespace {

// The set may change while a stage runs (a rebuild); walk a copy and skip
// consists that are gone.
std::vector<Consist*> snapshot() { return std::vector<Consist*>(Consist::all().begin(), Consist::all().end()); }

// Looks up the pointer without following it, so it may be asked about a consist that was deleted
// earlier in the stage.
bool stillExists(Consist* c) { return Consist::all().count(c) != 0; }

// v is counted along the consist, while a vehicle counts speed towards its own end 1. With v = 5,
// a member with direction -1 gets -5.
void setSpeeds(Consist& c, float v) {
    for (ConsistMember* m : c.members) m->vehicle->speed = v * m->direction;
}

// Metres a free leading coupler of the consist can still run this substep
// before the network ends ahead of it; travel when nothing ends that soon.
float roomBeforeTrackEnd(const Consist& c, float travel) {
    float room = travel;
    for (const ConsistMember* m : c.members) {
        const Train* t = m->vehicle;
        if (t->speed == 0.0f) continue;
        const TrainCoupler* lead = t->couplers[t->speed > 0.0f ? 1 : 0];  // positive speed runs towards end 1
        // A coupled leading end has another vehicle ahead of it, so only a free one can meet the
        // end of the track.
        if (!lead || lead->coupledVehicle) continue;
        if (!lead->trackPosition.track) return 0.0f;  // already standing over the end
        TrackSearchFilter filter;
        filter.insert(TrackSearchQuery::endOfTrack(travel));
        std::vector<TrackSearchResult> hits;
        lead->trackPosition.search(t->speed > 0.0f ? 1 : -1, filter, hits);
        for (const TrackSearchResult& hit : hits)
            if (hit.endOfTrack && hit.distance < room) room = std::fmax(hit.distance, 0.0f);
    }
    return room;
}

// A consist never runs off an open end of the network: it runs up to the
// end this substep and stands there (true); its speed is then 0 after the move.
bool limitToTrackEnd(Consist& c, float dt) {
    if (c.members.empty() || !(dt > 0.0f)) return false;
    const ConsistMember* first = c.members.front();
    // The first member stands for all of them, because the members share one speed up to the sign
    // of their direction.
    const float v = first->direction * first->vehicle->speed;
    const float travel = std::fabs(v) * dt;
    if (travel == 0.0f) return false;
    const float room = roomBeforeTrackEnd(c, travel);
    if (room >= travel) return false;
    // The speed is cut so that speed times dt is exactly the room left. With v = 10, dt = 0.1 and
    // room = 0.4, travel is 1 and the new speed 4, which moves the consist 0.4 m.
    setSpeeds(c, v * (room / travel));
    return true;
}

} // namespace

void updateAllConsists(float dt) {
    statsCount(3, 2);
    statsBegin(2, 0);
    statsBegin(2, 2);
    std::list<TrainCoupler*> decoupleRequests;
    for (Consist* c : snapshot()) {
        if (!stillExists(c)) continue;
        // The vehicle pointers are copied so that the loop does not depend on the consist or its
        // member list if a control call rebuilds it.
        std::vector<Train*> vehicles;
        for (ConsistMember* m : c->members) vehicles.push_back(m->vehicle);
        for (Train* t : vehicles) t->updateControls(dt, decoupleRequests);
    }
    statsEnd(2, 2);
    statsBegin(2, 3);
    for (Consist* c : snapshot())
        if (stillExists(c)) c->integrate(dt, decoupleRequests);
    statsEnd(2, 3);
    statsBegin(2, 4);
    // Requests gathered by the controls and by integrate are carried out here, outside the loops
    // over members and before anything moves.
    for (TrainCoupler* coupler : decoupleRequests) coupler->decouple();

    std::list<CouplerContact> contacts;
    std::vector<Consist*> atTrackEnd;
    // Every consist is limited before the first one moves, so the searches start from the
    // positions the move starts from.
    for (Consist* c : snapshot())
        if (limitToTrackEnd(*c, dt)) atTrackEnd.push_back(c);
    for (Consist* c : snapshot())
        for (ConsistMember* m : c->members) m->vehicle->moveAlongTrack(dt, contacts);
    // Only after the move, since the reduced speed is what carries the consist over its remaining
    // room.
    for (Consist* c : atTrackEnd)
        if (stillExists(c))
            for (ConsistMember* m : c->members) {
                m->vehicle->speed = 0.0f;
                m->vehicle->acceleration = 0.0f;
            }
    // Contacts wait until all vehicles have moved, so a new coupling cannot change a member list
    // that the movement loop is walking.
    for (CouplerContact& contact : contacts) {
        if (contact.other) TrainCoupler::couple(contact.coupler, contact.other, contact.overlap);
        else if (contact.object.isAlive()) TrainCoupler::hitObject(contact.coupler, contact.object, contact.overlap);
    }
    // Comes last so that bodies and sway see the speeds left by track ends and contacts.
    for (Consist* c : snapshot())
        for (ConsistMember* m : c->members) m->vehicle->updateParts(dt);
    statsEnd(2, 4);
    statsEnd(2, 0);
}

// Turns a pending buffer release into a decouple request. While the motors push towards the buffer
// the release stays pending and is tried again in the next substep.
void Consist::releaseBuffer(std::list<TrainCoupler*>& decoupleRequests) {
    if (!bufferRelease) return;
    // The coupler is matched by address among the members first, and is followed only when it was
    // found, because it may have left this consist.
    bool member = false;
    for (ConsistMember* m : members)
        for (TrainCoupler* c : m->vehicle->couplers) member = member || c == bufferRelease;
    if (!member || !bufferRelease->attachedObject.isAlive()) {
        bufferRelease = nullptr;
        return;
    }
    // Let go while the motors still push, the consist would run into the
    // buffer stop again at once and be held there anew.
    if (drivenTowards(bufferRelease)) return;
    decoupleRequests.push_back(bufferRelease);
    bufferRelease = nullptr;
    // Seconds, counted down to 0 by integrate.
    bufferLetGo = 5.0f;
}

// Computes the common speed for this substep in one of three ways, chosen by impactState: 0
// balances forces, a positive value slows the consist in an impact, and a negative value lets it
// rebound.
void Consist::integrate(float dt, std::list<TrainCoupler*>& decoupleRequests) {
    if (members.empty()) return;
    ConsistMember* first = members.front();
    float vc = first->direction * first->vehicle->speed;

    // A release request lapses once the consist is no longer held.
    if (!heldAtBuffer) bufferRelease = nullptr;
    bufferLetGo = std::fmax(bufferLetGo - dt, 0.0f);
    if (impactState == 0 && heldAtBuffer) {
        for (ConsistMember* m : members) {
            m->vehicle->speed = 0.0f;
            m->vehicle->acceleration = 0.0f;
        }
        releaseBuffer(decoupleRequests);
        return;
    }

    if (impactState == 0) {
        float M = 0, T = 0, D = 0, A = 0, R = 0, G = 0;
        float accelWeight = 0, accelSum = 0, decelWeight = 0, decelSum = 0;
        for (ConsistMember* m : members) {
            Train* t = m->vehicle;
            t->computeForces(dt);
            float w = t->definition->weight;
            M += w;
            // Traction and grade carry a sign and are turned into the consist's direction. Brake
            // and resistance forces are summed as magnitudes and work against the motion further
            // down.
            T += m->direction * t->tractionForce;
            D += t->dynamicBrakeForce;
            A += t->airBrakeForce;
            R += t->resistanceForce;
            G += m->direction * t->gradeForce;
            // The limits are averages by weight over the vehicles that have one, so an unpowered
            // car adds mass but does not lower the limit. Weights 40 and 20 with levels 1.0 and
            // 0.4 give 48 / 60 = 0.8.
            if (t->accelerationLevel > 0.0f) {
                accelSum += w * t->accelerationLevel;
                accelWeight += w;
            }
            if (t->dynamicDecelerationLimit > 0.0f) {
                decelSum += w * t->dynamicDecelerationLimit;
                decelWeight += w;
            }
        }
        // A consist without mass cannot be moved by forces: it keeps its speed.
        if (!(M > 0.0f)) {
            for (ConsistMember* m : members) m->vehicle->acceleration = m->vehicle->gradeAcceleration = 0.0f;
            return;
        }
        float La = accelWeight > 0.0f ? accelSum / accelWeight : 0.0f;
        float Ld = decelWeight > 0.0f ? decelSum / decelWeight : 0.0f;
        float aT = std::fmax(-La, std::fmin(T / M, La));
        float aB = A / M;
        // The dynamic brake only fills the gap between air brake and limit: 0.3 from air, 0.9
        // dynamic and a limit of 1.0 give 1.0. Air braking above the limit is not reduced, and
        // resistance is added outside it.
        if (aB < Ld) aB = std::fmin(aB + D / M, Ld);
        aB += R / M;
        float aD = aT + G / M;
        float v = vc + aD * dt;
        float g;
        // Braking stops at 0, so it can never push the consist backwards.
        if (v > 0.0f) {
            v = std::fmax(v - aB * dt, 0.0f);
            g = G;
        } else {
            v = std::fmin(v + aB * dt, 0.0f);
            g = -G;
        }
        for (ConsistMember* m : members) {
            m->vehicle->speed = v * m->direction;
            m->vehicle->acceleration = std::fabs(aD) - aB;
            m->vehicle->gradeAcceleration = g / M;
        }
        return;
    }

    if (impactState > 0) {
        float v, rebound;
        if (vc > 0.0f) {
            v = vc - impactDeceleration * dt;
            rebound = -0.2f;
            if (v < 0.0f) v = 0.0f;
        } else {
            v = vc + impactDeceleration * dt;
            rebound = 0.2f;
            if (v > 0.0f || vc == 0.0f) v = 0.0f;
        }
        impactDistance += std::fabs(v) * dt;
        // Once stopped, the state turns negative and the consist starts back at 0.2 m/s. The move
        // of this same substep already uses that speed, so its distance is taken off in advance.
        if (v == 0.0f) {
            impactState = int8_t(-impactState);
            impactDistance -= 0.2f * dt;
            v = rebound;
        }
        for (ConsistMember* m : members) {
            Train* t = m->vehicle;
            t->speed = v * m->direction;
            if (t->impactHeld || impactState == -1) t->acceleration = 0.0f;
            else t->acceleration = -impactDeceleration;
        }
        return;
    }

    // Rebound: run back until the distance of the impact is used up.
    if (impactDistance > 0.0f) impactDistance -= std::fabs(vc) * dt;
    if (impactDistance < 0.0f) {
        float sign = vc > 0.0f ? 1.0f : -1.0f;
        // The last step is shortened to end where the distance runs out. At 0.2 m/s, dt = 0.1 and
        // 0.005 m left, the distance becomes -0.015 and the speed (0.02 - 0.015) / 0.1 = 0.05.
        float v = dt > 0.0f ? sign * (std::fabs(vc) * dt + impactDistance) / dt : 0.0f;
        impactDistance = 0.0f;
        setSpeeds(*this, v);
    } else if (impactDistance == 0.0f) {
        // In state -2 only the held vehicles stop, and the couplers in contact are asked to let
        // go, so the others keep their speed. Otherwise the whole consist stops and stays coupled.
        if (impactState == -2) {
            for (ConsistMember* m : members) {
                if (m->vehicle->impactHeld) {
                    m->vehicle->speed = 0.0f;
                    m->vehicle->impactHeld = 0;
                }
            }
            for (ConsistMember* m : members) {
                for (TrainCoupler* c : m->vehicle->couplers) {
                    if (c && c->impactContact) {
                        c->impactContact = 0;
                        c->compression = 0.0f;
                        decoupleRequests.push_back(c);
                    }
                }
            }
        } else {
            for (ConsistMember* m : members) {
                m->vehicle->speed = 0.0f;
                m->vehicle->impactHeld = 0;
                for (TrainCoupler* c : m->vehicle->couplers) {
                    if (c) {
                        c->impactContact = 0;
                        c->compression = 0.0f;
                    }
                }
            }
        }
        impactState = 0;
    }
}
