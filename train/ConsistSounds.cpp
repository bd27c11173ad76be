// The sounds of a consist: the compressor cycle of its powered vehicles, the
// running sounds with their wheel-flat and curve companions (at the focused
// cab or at the two bogies nearest to the camera) and the one-shot requests.
#include <cmath>
#include <cstdlib>

#include "foundation/Stats.h"
#include "render/RenderEngine.h"
#include "scene/Sound3D.h"
#include "scene/World.h"
#include "track/Track.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCar.h"
#include "train/TrainDoor.h"
#include "train/TrainSoundDef.h"
#include "train/TrainWheel.h"
#include "train/TrainXML.h"

void ConsistSoundChannel::clear() {
    // Each channel owns its clones, so they are destroyed before the record is reset; resetting it
    // first would lose the pointers.
    for (Sound::Sound3D* s : {running, wheelFlat, curve})
        if (s) s->destroy();
    *this = ConsistSoundChannel();
}

namespace {

float distanceBetween(const Vector3D& a, const Vector3D& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The running sound id of a bogie from the bed of the track under its first wheel.
int16_t runningSoundId(const TrainBogie* bogie) {
    bool powered = bogie->definition && bogie->definition->powered;
    const Scene::Track* track =
        bogie->wheels.empty() || !bogie->wheels.front() ? nullptr : bogie->wheels.front()->trackPosition.track;
    int16_t base = powered ? TRAINSOUND_ENGINE1A : TRAINSOUND_ENGINE2A;
    if (!track) return base;
    // Bed types 0 to 2 are added to the base id; a larger one gives 0 instead of running on into
    // other ids.
    if (track->bedType > 2) return 0;
    return int16_t(base + track->bedType);
}

const std::vector<TrainSoundDef>& records(const Train* v) {
    // The function returns a reference, so the empty list for a vehicle without definition has to
    // outlive the call.
    static const std::vector<TrainSoundDef> none;
    return v->definition ? v->definition->sounds : none;
}

// A vehicle's sounds are matched to its definition's records by index. The list may be shorter,
// which counts as no sound.
Sound::Sound3D* soundAt(const Train* v, size_t i) { return i < v->sounds.size() ? v->sounds[i] : nullptr; }

// The pitch of a running sound recorded at `reference` m/s; 1 without a reference speed.
float runningPitch(float speed, float reference) { return reference > 0.0f ? std::fabs(speed) / reference : 1.0f; }

Sound::Sound3D* cloneOf(Sound::Sound3D* s) { return s ? s->clone() : nullptr; }

// Keeps the wheel-flat (id 7) or curve (id 8) companion of a channel while
// its level reaches 0.1; a new one is started at `place` when the vehicle moves.
void updateCompanion(Sound::Sound3D*& companion, const Train* v, int16_t id, float level, float pitch,
                     const Vector3D& place) {
    if (level < 0.1f) {
        if (companion) companion->destroy();
        companion = nullptr;
        return;
    }
    // A companion that exists is left alone here; updateRunning brings its gain and position up to
    // date.
    if (companion) return;
    const auto& defs = records(v);
    Sound::Sound3D* source = nullptr;
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].id == id) source = soundAt(v, i);  // the last one
    companion = cloneOf(source);
    // On a standing vehicle the clone is made but stays silent until updateRunning starts it on
    // moving off.
    if (companion && v->speed != 0.0f) {
        companion->pitch = pitch;
        companion->gain = level;
        companion->position = place;
        companion->play(true);
    }
}

// Brings companions and running sound of a filled channel up to date for
// bogie `b` of vehicle `v`, heard at `place`. Inside, the running sound
// starts and stops with the companions.
void updateRunning(ConsistSoundChannel& ch, const TrainBogie* b, const Train* v, const TrainSoundDef& record,
                   const Vector3D& place, bool inside) {
    // At 30 m/s, a sound recorded at 20 m/s plays at pitch 1.5.
    float pitch = runningPitch(v->speed, record.speed);
    float flat = b->wheelFlat;
    // Both factors count towards the 0.1 threshold: 0.5 times 0.1 gives 0.05, and the curve sound
    // is removed.
    float curveLevel = b->curveNoise * b->curveNoiseLevel;
    updateCompanion(ch.wheelFlat, v, TRAINSOUND_WHEELFLAT, flat, pitch, place);
    updateCompanion(ch.curve, v, TRAINSOUND_WHEELCURVE, curveLevel, pitch, place);
    if (std::fabs(v->speed) > 0.0f) {
        if (ch.running) {
            ch.running->pitch = pitch;
            ch.running->position = place;
        }
        if (ch.wheelFlat) {
            ch.wheelFlat->pitch = pitch;
            ch.wheelFlat->gain = flat;
            ch.wheelFlat->position = place;
        }
        if (ch.curve) {
            ch.curve->gain = curveLevel;
            ch.curve->position = place;
        }
        // The flag limits this to the moment of moving off. Outside, the running sound was already
        // started when the channel was filled, so only the companions need it.
        if (!ch.playing) {
            if (inside && ch.running) ch.running->play(true);
            if (ch.wheelFlat) ch.wheelFlat->play(true);
            if (ch.curve) ch.curve->play(true);
            ch.playing = 1;
        }
        return;
    }
    // Outside, a standing vehicle's channel holds the stationary sound, played at its recorded
    // pitch and much more quietly without supply.
    if (!inside && ch.running) {
        ch.running->pitch = 1.0f;
        ch.running->gain = v->supplyAvailable ? 1.0f : 0.1f;
        ch.running->position = place;
    }
    // The sounds are stopped but their clones are kept, so moving off again needs no new ones.
    if (ch.playing) {
        if (inside && ch.running) ch.running->stop();
        if (ch.wheelFlat) ch.wheelFlat->stop();
        if (ch.curve) ch.curve->stop();
        ch.playing = 0;
    }
}

}  // namespace

void Consist::updateSounds(float dt) {
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    updateSounds(dt, engine ? engine->cameraPosition : Vector3D());
}

void Consist::updateSounds(float dt, const Vector3D& camera) {
    // The early returns lie inside the two helpers, so both measurements opened here are closed at
    // the end.
    statsBegin(2, 0);
    statsBegin(2, 5);

    // Compressor: 20 s of running every 45 to 90 s on the vehicles with supply.
    float& T = compressorSoundTimer;
    bool held = heldAtBuffer != 0;
    // Taken before the countdown: the substep that crosses zero only starts the sounds, and the
    // block that counts the running time and stops them begins with the next one.
    bool wasRunning = !held && T <= 0.0f;
    // While the consist is held, the timer is set back each time and cannot run out; about 60 s
    // remain once it is free.
    if (held) T = 60.0f - dt;
    else if (T > 0.0f) T -= dt;
    if (T <= 0.0f) {
        for (ConsistMember* m : members) {
            if (!m->vehicle->supplyAvailable) continue;
            const auto& defs = records(m->vehicle);
            for (size_t i = 0; i < defs.size(); ++i)
                if (defs[i].id == TRAINSOUND_COMPRESSOR)
                    if (Sound::Sound3D* s = soundAt(m->vehicle, i)) s->play(true);
        }
    }
    // Has to follow the start above, which repeats while the timer is at or below zero, so that a
    // stop in the same substep has the last word.
    if (wasRunning) {
        T -= dt;
        for (ConsistMember* m : members) {
            Train* v = m->vehicle;
            const auto& defs = records(v);
            for (size_t i = 0; i < defs.size(); ++i) {
                Sound::Sound3D* s = defs[i].id == TRAINSOUND_COMPRESSOR ? soundAt(v, i) : nullptr;
                if (!s) continue;
                // The compressor is heard from the vehicle's first car and moves along with it.
                if (!v->cars.empty() && v->cars.front()) s->position = v->cars.front()->position;
                // The timer counts on below zero, so -20 marks the end of the 20 s. A vehicle that
                // loses its supply falls silent at once.
                if (T < -20.0f || !v->supplyAvailable) s->stop();
            }
        }
        // The random part adds 0 to 45 s to a fixed 45 s. This comes after the loop so that every
        // vehicle is stopped before the timer turns positive.
        if (T < -20.0f) T = float(std::rand() & 0x7FFF) / 32767.0f * 45.0f + 45.0f;
    }

    if (focusedCab) updateSoundsInside(camera);
    else updateSoundsOutside(camera);

    statsEnd(2, 5);
    statsEnd(2, 0);
}

void Consist::updateSoundsInside(const Vector3D& camera) {
    TrainCab* cab = focusedCab;
    Train* v = cab->vehicle;
    if (!v) return;
    bool forward = cab->definition && cab->definition->dir == 1;
    // A cab with dir 1 listens to the vehicle's last bogie, others to the first.
    const TrainBogie* b = v->bogies.empty() ? nullptr : forward ? v->bogies.back() : v->bogies.front();
    int16_t n = b ? runningSoundId(b) : int16_t(-1);  // without a bogie only the one-shots
    ConsistSoundChannel& ch = soundChannels[0];
    const auto& defs = records(v);
    float speed = std::fabs(v->speed);
    for (size_t i = 0; i < defs.size(); ++i) {
        const TrainSoundDef& record = defs[i];
        if (record.id == n) {
            // Another cab or another track bed needs a different sound, so the channel is filled
            // afresh. Clearing it also resets the playing flag, which makes updateRunning start
            // the new clones.
            if (ch.empty() || ch.source != cab || ch.soundId != n) {
                ch.clear();
                ch.source = cab;
                ch.soundId = n;
                ch.running = cloneOf(soundAt(v, i));
                // Inside, one channel is enough; whatever the second still played from outside
                // ends here.
                soundChannels[1].clear();
            }
            updateRunning(ch, b, v, record, camera, true);
        } else if (record.id == TRAINSOUND_DOORALERT && doorAlertRequest) {
            // The request is used up by the first matching record, even if no sound is loaded for
            // it.
            doorAlertRequest = 0;
            if (Sound::Sound3D* s = soundAt(v, i)) s->playOnce();
        } else if (record.id == TRAINSOUND_AIRBRAKERELEASE && airReleaseRequest) {
            // Used up even when the vehicle is too fast for the sound; it is not saved until the
            // speed drops below the record's max.
            airReleaseRequest = 0;
            if (Sound::Sound3D* s = soundAt(v, i))
                if (record.max > speed) s->playOnce();
        }
    }
}

void Consist::updateSoundsOutside(const Vector3D& camera) {
    if (members.empty()) return;
    Train* first = members.front()->vehicle;
    // Distance is measured to the first bogie of the front vehicle alone. Beyond 1000 m both
    // channels give up their clones, and they are filled again once the camera is close enough.
    if (!first->bogies.empty() && first->bogies.front() &&
        distanceBetween(first->bogies.front()->position, camera) > 1000.0f) {
        soundChannels[0].clear();
        soundChannels[1].clear();
        return;
    }
    const Vector3D still;

    if (doorAlertRequest) {
        doorAlertRequest = 0;
        const TrainDoor* nearest = nullptr;
        Train* owner = nullptr;
        float best = 0.0f;
        for (ConsistMember* m : members) {
            for (const std::list<TrainDoor*>* side : {&m->vehicle->leftDoors, &m->vehicle->rightDoors}) {
                for (const TrainDoor* d : *side) {
                    if (!d) continue;
                    float dist = distanceBetween(d->position, camera);
                    // The owner is kept along with the door, because the sound and its range come
                    // from that vehicle's records. Of equally near doors the first stays.
                    if (!nearest || dist < best) nearest = d, owner = m->vehicle, best = dist;
                }
            }
        }
        if (nearest) {
            const auto& defs = records(owner);
            for (size_t i = 0; i < defs.size(); ++i)
                if (defs[i].id == TRAINSOUND_DOORALERT)
                    if (Sound::Sound3D* s = soundAt(owner, i)) s->playAt(&nearest->position, defs[i].range, &still, 1.0f);
        }
    }

    // The two bogies nearest to the camera; a tie keeps the earlier.
    TrainBogie* nearest[2] = {nullptr, nullptr};
    float dist[2] = {0.0f, 0.0f};
    for (ConsistMember* m : members) {
        for (TrainBogie* b : m->vehicle->bogies) {
            if (!b) continue;
            float d = distanceBetween(b->position, camera);
            if (!nearest[0] || d < dist[0]) {
                // The former nearest moves to second place before it is replaced. Distances 30,
                // 20, 25 give first 30, then 20 and 30, then 20 and 25.
                nearest[1] = nearest[0], dist[1] = dist[0];
                nearest[0] = b, dist[0] = d;
            } else if (!nearest[1] || d < dist[1]) {
                nearest[1] = b, dist[1] = d;
            }
        }
    }

    for (int k = 0; k < 2; ++k) {
        ConsistSoundChannel& ch = soundChannels[k];
        TrainBogie* b = nearest[k];
        // With fewer than two bogies the spare channel is emptied, so it cannot go on sounding for
        // a bogie chosen earlier.
        if (!b || !b->owner) {
            ch.clear();
            continue;
        }
        Train* v = b->owner;
        const auto& defs = records(v);
        float speed = std::fabs(v->speed);
        // Only the nearest bogie answers, so the release is not heard a second time from the other
        // channel.
        if (k == 0 && airReleaseRequest) {
            for (size_t i = 0; i < defs.size(); ++i)
                if (defs[i].id == TRAINSOUND_AIRBRAKERELEASE && defs[i].max > speed)
                    if (Sound::Sound3D* s = soundAt(v, i)) s->playAt(&b->position, defs[i].range, &still, 1.0f);
            airReleaseRequest = 0;
        }
        // Standing and moving use different records, so starting or stopping changes the wanted id
        // and leads to an exchange below.
        int16_t wanted = v->speed != 0.0f ? runningSoundId(b) : int16_t(TRAINSOUND_STATIONARY);
        size_t j = 0;
        while (j < defs.size() && defs[j].id != wanted) ++j;
        // The vehicle has no record for this state, so the channel falls silent.
        if (j == defs.size()) {
            ch.clear();
            continue;
        }
        const TrainSoundDef& record = defs[j];
        Sound::Sound3D* sound = soundAt(v, j);
        if (ch.source == b && ch.soundId == wanted) {
            // kept
        } else if (ch.running && sound && ch.running->buffer == sound->buffer) {
            // The clone already plays the right sample, for instance when the nearest place passes
            // to a like bogie on the same bed. It is handed over instead of rebuilt, and
            // updateRunning then moves the companions to the new bogie.
            ch.source = b;
            ch.soundId = wanted;
            ch.running->range = record.range;
            ch.running->position = b->position;
            ch.running->play(true);
        } else {
            ch.clear();
            ch.source = b;
            ch.soundId = wanted;
            ch.running = cloneOf(sound);
            if (ch.running) {
                ch.running->range = record.range;
                ch.running->position = b->position;
                ch.running->play(true);
            }
        }
        updateRunning(ch, b, v, record, b->position, false);
    }
}

void updateAllConsistSounds(float dt) {
    // Walks a copy, because an update that created or destroyed a consist would change the set
    // during the loop. Each pointer is looked up again before use, so a consist destroyed
    // meanwhile is skipped.
    std::vector<Consist*> consists(Consist::all().begin(), Consist::all().end());
    for (Consist* c : consists)
        if (Consist::all().count(c)) c->updateSounds(dt);
}
