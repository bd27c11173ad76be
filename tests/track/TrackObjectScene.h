#pragma once
// A world with one tile, a track network and helpers that put track objects
// and vehicle parts on its pieces.
#include <memory>
#include <vector>

#include "fixtures/TrackNetwork.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "train/TrainCoupler.h"
#include "train/TrainWheel.h"

struct TrackObjectScene {
    TrackNetwork net;
    std::unique_ptr<Scene::World> world{new Scene::World(nullptr, nullptr)};
    Scene::TerrainTile* tile;
    std::vector<std::unique_ptr<Scene::DynamicTrackObject>> parts;
    uint32_t nextId = 1;

    TrackObjectScene() {
        const int16_t grid[2] = {0, 0};
        tile = world->getTile(grid);
    }
    ~TrackObjectScene() { world->clear(); }

    // What the tile's factory does: a new object on the tile and on its piece.
    Scene::TerrainTrackObject* object(Scene::Track* track, float t, int direction, uint16_t kind,
                                      float heading = 0.0f) {
        TrackPosition position = TrackPosition::fromParameter(track, t, direction);
        Vector3D zero, rotation(0.0f, heading, 0.0f), one(1.0f, 1.0f, 1.0f);
        auto* o = new Scene::TerrainTrackObject(nextId++, world.get(), tile, nullptr, &position, &zero, &rotation, &one);
        tile->objects.push_back(o);
        if (track) track->objects.push_back(o->handle());
        o->setKind(kind);
        return o;
    }
    // A plain object for trigger sets: a track object without kind or track.
    Scene::TerrainTrackObject* target() { return object(nullptr, 0.0f, 1, 0); }

    TrainWheel* wheel(Scene::Track* track, float t, int direction = 1) {
        auto* w = new TrainWheel(world.get(), track, t, int8_t(direction));
        parts.emplace_back(w);
        track->addVehicle(w->handle());
        return w;
    }
    TrainCoupler* coupler(Scene::Track* track, float t, int direction = 1) {
        auto* c = new TrainCoupler(world.get(), track, t, int8_t(direction));
        parts.emplace_back(c);
        track->addVehicle(c->handle());
        return c;
    }
};
