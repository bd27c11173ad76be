#pragma once
// The track network of a world as sorted lines that name pieces by where
// they lie, not by id, so that a network can be compared with itself after
// pieces were deleted and laid again; and every unsound link in it.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/SwitchJoint.h"
#include "traffic/SceneLink.h"

namespace fixtures {

// Names pieces after the pieces of a reference network: "p<k>" for the
// reference piece whose two ends lie within 0.15 m of the piece's (either
// way round), or along whose course the piece lies (a part of it laid in
// several pieces), else "new" with its ends. An end is "/s" or "/e" at the
// reference piece's start or end, "/in" between them.
class PieceNames {
public:
    explicit PieceNames(const Scene::World& reference) {
        for (const auto& entry : reference.tracks) courses.push_back(entry.second->outline());
    }
    std::string end(const Scene::Track* t, uint8_t which) const {
        if (!t) return "?";
        const Vector3D at = which ? t->end.position : t->start.position;
        const int k = find(t);
        if (k < 0) return "new" + place(at);
        const Scene::Track& course = *courses[size_t(k)];
        const std::string name = "p" + std::to_string(k);
        if ((at - course.start.position).length() < 0.15f) return name + "/s";
        if ((at - course.end.position).length() < 0.15f) return name + "/e";
        return name + "/in";
    }
    static bool inner(const std::string& end) { return end.size() > 3 && end.compare(end.size() - 3, 3, "/in") == 0; }

private:
    std::vector<std::shared_ptr<const Scene::Track>> courses;

    int find(const Scene::Track* t) const {
        for (size_t k = 0; k < courses.size(); ++k) {
            const Vector3D& a = courses[k]->start.position;
            const Vector3D& b = courses[k]->end.position;
            if (((t->start.position - a).length() < 0.15f && (t->end.position - b).length() < 0.15f) ||
                ((t->start.position - b).length() < 0.15f && (t->end.position - a).length() < 0.15f))
                return int(k);
        }
        for (size_t k = 0; k < courses.size(); ++k) {
            bool along = true;
            for (float u : {0.0f, 0.5f, 1.0f}) {
                Vector3D p;
                t->getPose(u, &p, nullptr);
                along &= courses[k]->distanceTo(p) < 0.15f;
            }
            if (along && t->length <= courses[k]->length + 0.15f) return int(k);
        }
        return -1;
    }
    static std::string place(const Vector3D& v) {
        char text[64];
        std::snprintf(text, sizeof text, "(%.1f %.1f)", v.x, v.z);
        return text;
    }
};

// The objects that carry each joint (one each in a sound network).
inline std::map<const Scene::TrackJoint*, std::vector<const Scene::TerrainObject*>> jointCarriers(
    const Scene::World& world) {
    std::map<const Scene::TrackJoint*, std::vector<const Scene::TerrainObject*>> carriers;
    for (const Scene::TerrainTile* tile : world.tiles)
        for (const Scene::TerrainObject* object : tile->objects)
            for (const Scene::TrackJoint* joint : object->ownJoints) carriers[joint].push_back(object);
    return carriers;
}

// What a switch's joint (two or more places) follows: its carrier's junction
// and link mode, or its carrier's states, and the carrier's state.
inline std::string follows(const Scene::TerrainObject* carrier) {
    if (!carrier) return "carried by nothing";
    std::string text;
    if (carrier->hasJunctionLink())
        text = "follows " +
               std::string((carrier->junction ? SceneLink::junctionName(*carrier->junction) : carrier->junctionName)
                               .c_str()) +
               (carrier->linkMode == Scene::TerrainObject::LinkInverted ? " inverted" : " direct") +
               (carrier->junction ? "" : " (not bound)");
    else
        text = carrier->hasStateSubMesh ? "follows its carrier's states" : "follows nothing";
    return text + " state " + std::to_string(carrier->state);
}

// One line per joint: its branches in order ("-" a vacant place), the
// selection, what a switch's joint follows, and the partner's branches; a
// joint with one piece, no vacant place and no partner, and a piece's end
// without a joint, are both "free".
inline std::vector<std::string> jointGraph(const Scene::World& world, const PieceNames& names) {
    std::vector<std::string> lines;
    const auto carriers = jointCarriers(world);
    auto branches = [&](const Scene::TrackJoint* j) {
        std::string text = "[";
        for (const TrackBranch& b : j->branches) text += " " + (b.vacant() ? std::string("-") : names.end(b.track, b.end));
        return text + " ]";
    };
    for (const auto& entry : world.joints) {
        const Scene::TrackJoint* j = entry.second;
        size_t pieces = 0;
        for (const TrackBranch& b : j->branches) pieces += !b.vacant();
        if (pieces == 0 && !j->partner) continue;
        // Where parts of one reference piece meet, the piece goes on.
        if (j->partner && j->branches.size() == 1 && j->partner->branches.size() == 1 &&
            PieceNames::inner(names.end(j->branches[0].track, j->branches[0].end)) &&
            PieceNames::inner(names.end(j->partner->branches[0].track, j->partner->branches[0].end)))
            continue;
        if (!j->partner && j->branches.size() == 1) {
            lines.push_back("free " + names.end(j->branches.front().track, j->branches.front().end));
            continue;
        }
        std::string line = "joint " + branches(j) + " selected " + std::to_string(j->selected);
        if (j->branches.size() > 1) {
            auto carrier = carriers.find(j);
            line += " " + follows(carrier == carriers.end() ? nullptr : carrier->second.front());
        }
        lines.push_back(line + " partner " + (j->partner ? branches(j->partner) : std::string("none")));
    }
    for (const auto& entry : world.tracks)
        for (uint8_t which = 0; which < 2; ++which)
            if (!(which ? entry.second->endJoint : entry.second->startJoint))
                lines.push_back("free " + names.end(entry.second, which));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What is unsound: a partner that does not name the joint back or is not
// registered, a branch without a registered piece, a piece's end whose joint
// is not registered or does not name it, a selection past the branches, a
// joint that not exactly one object carries or whose carrier is not the one
// that lists it, a junction that throws more than one joint.
inline std::vector<std::string> jointFaults(const Scene::World& world) {
    std::vector<std::string> faults;
    const auto carriers = jointCarriers(world);
    std::set<const Scene::TrackJoint*> joints;
    std::set<const Scene::Track*> tracks;
    for (const auto& entry : world.joints) joints.insert(entry.second);
    for (const auto& entry : world.tracks) tracks.insert(entry.second);
    for (const Scene::TrackJoint* j : joints) {
        const std::string name = "joint " + std::to_string(j->id);
        if (j->partner && (!joints.count(j->partner) || j->partner->partner != j))
            faults.push_back(name + ": partner " + std::to_string(j->partner->id) + " does not name it back");
        auto carrier = carriers.find(j);
        const size_t carried = carrier == carriers.end() ? 0 : carrier->second.size();
        if (carried != 1) faults.push_back(name + ": carried by " + std::to_string(carried) + " objects");
        else if (j->carrier != carrier->second.front())
            faults.push_back(name + ": its carrier is not the object that lists it");
        if (!j->branches.empty() && j->selected >= j->branches.size())
            faults.push_back(name + ": selection past its branches");
        for (const TrackBranch& b : j->branches) {
            if (b.vacant()) continue;
            if (!tracks.count(b.track)) {
                faults.push_back(name + ": branch on no piece (track " + std::to_string(b.trackId) + ")");
                continue;
            }
            if ((b.end ? b.track->endJoint : b.track->startJoint) != j)
                faults.push_back(name + ": its piece " + std::to_string(b.track->id) + " names another joint");
        }
    }
    // A junction throws one switch's joint: the turnouts of the objects
    // that follow it (a catalogue item with state sub-meshes throws its own).
    std::map<std::string, int> thrown;
    for (const auto& entry : carriers) {
        const Scene::TerrainObject* carrier = entry.second.front();
        if (carrier->hasJunctionLink() && !carrier->hasStateSubMesh && entry.first->branches.size() > 1)
            ++thrown[(carrier->junction ? SceneLink::junctionName(*carrier->junction) : carrier->junctionName).c_str()];
    }
    for (const auto& entry : thrown)
        if (entry.second > 1)
            faults.push_back("junction " + entry.first + " throws " + std::to_string(entry.second) + " joints");
    for (const Scene::Track* t : tracks)
        for (uint8_t which = 0; which < 2; ++which) {
            const Scene::TrackJoint* j = which ? t->endJoint : t->startJoint;
            if (!j) continue;
            bool named = false;
            if (joints.count(j))
                for (const TrackBranch& b : j->branches) named |= b.track == t && b.end == which;
            if (!named)
                faults.push_back("track " + std::to_string(t->id) + " end " + std::to_string(which) +
                                 ": its joint does not name it");
        }
    return faults;
}

}  // namespace fixtures
