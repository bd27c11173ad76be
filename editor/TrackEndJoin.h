#pragma once
// What an end of a piece the track tool lays joins, and as what: the one
// joining rule of the laying tool (its cases are listed in
// TrackEndJoin.cpp). An end joins a joint of its own piece, takes a place in
// an existing joint, becomes the partner of a joint that faces it, or stays
// free; where the preview put it on a track end and it stays free, the user
// is told why.
#include <cstdint>
#include <vector>

#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "track/JoiningLimits.h"

namespace Scene {
class TerrainObject;
class Track;
class TrackJoint;
class World;
}  // namespace Scene

using Scene::JoinLimitDegrees;

class TrackEndJoin {
public:
    // One end of a piece being laid.
    struct End {
        Scene::Track* track = nullptr;
        uint8_t which = 0;   // 0 the piece's start, 1 its end
        Vector3D position;
        Vector3D outward;    // angles pointing away from the piece
        // The track end the preview put this end on when the user pointed
        // at it (null: none).
        Scene::Track* pointed = nullptr;
        uint8_t pointedWhich = 0;
    };

    // What an end's join tells the user: `text`, and where it made the end
    // a place of a turnout that no junction throws, which way that leads
    // once every end is joined (`subject` + the way + `tail`).
    struct Notice {
        String text;
        Scene::TrackJoint* line = nullptr;
        const Scene::Track* laid = nullptr;
        const Scene::Track* ledOnto = nullptr;  // the piece it led onto before
        String subject, tail;
        // The end took the vacant place the line leads into: worded by
        // whether a train runs on past the piece's far end.
        bool tookLine = false;
    };

    // `piece` carries the tracks laid; `joinMode` is the track tool's join
    // mode (G).
    TrackEndJoin(Scene::World* world, Scene::TerrainObject* piece, bool joinMode);

    // Joins the end by the rule.
    Notice join(const End& end);
    // After every end of the piece is joined: each turnout that no junction
    // throws at the piece's joints leads on by its rule
    // (track/LineAtTurnout.h), and the notices are worded by where it leads
    // then, in order, with a word for each other turnout whose line moved.
    // The texts that are not empty.
    std::vector<String> finish(const std::vector<Notice>& notices);

private:
    Scene::World* world;
    Scene::TerrainObject* piece;
    bool joinMode;
    std::vector<Scene::TrackJoint*> made;  // the joints made for this piece

    // The track end an end meets: the one pointed at when it lies there,
    // else the nearest end of another piece within 0.1 m; none (null track)
    // when there is no such end.
    struct Meeting {
        Scene::Track* track = nullptr;
        uint8_t which = 0;
        bool pointed = false;
    };
    Meeting meetingOf(const End& end) const;
    // A new joint of the end alone, registered and carried by the piece.
    Scene::TrackJoint* makeJoint(const End& end);
    // Cases 2 and 3 left the end free, for the reason given.
    String leaveFree(const End& end, const String& why);
    // Cases 2 and 4 to 7: the end takes a place of an existing joint.
    void takePlace(const End& end, Scene::TrackJoint& joint, size_t place);
    // Cases 8 to 12: a new joint, partnered or free.
    String partnerOrFree(const End& end, const Meeting& met);
};
