#pragma once
// One piece end that meets at a joint.
#include <cstdint>
#include <memory>
#include <utility>

namespace Scene {
class Track;
}

struct TrackBranch {
    Scene::Track* track = nullptr;  // null until resolved after loading
    uint32_t trackId = 0;           // 0 for an editor branch until first written
    uint8_t end = 0;                // 0: the piece's start (t = 0), 1: its end
    // A vacant place's deleted piece, as it lay (unowned, not in the world;
    // not saved): a piece laid again takes the place where it lies along it.
    std::shared_ptr<const Scene::Track> was;

    TrackBranch() = default;
    TrackBranch(Scene::Track* track_, uint32_t trackId_, uint8_t end_,
                std::shared_ptr<const Scene::Track> was_ = nullptr)
        : track(track_), trackId(trackId_), end(end_), was(std::move(was_)) {}

    // The place of a deleted piece in a switch's joint: no piece and no id
    // (written as track id 0). A position entering it finds the end of the
    // network; a piece laid there again takes the place back.
    bool vacant() const { return !track && trackId == 0; }
};
