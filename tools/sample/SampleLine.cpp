#include "tools/sample/SampleLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/VariableValue.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "tools/sample/SampleActivities.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SampleSignalling.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "traffic/TrackObjectControl.h"
#include "track/TrackObjectKind.h"
#include "track/TrackObjectTrigger.h"
#include "track/TrackPosition.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/Junction.h"

namespace sample {

namespace {

namespace Kinds = Scene::TrackObjectKinds;

constexpr float kWireHeight = 5.5f;
constexpr float kHalfTurn = 3.14159265f;
// Where the wire gives way to the third rail, both run side by side for so
// many metres, so a car changes its collector without losing power.
constexpr float kChangeover = 20.0f;
// The platform edge is 1.45 m from the track's centre, its top 0.9 m above
// the rails; platforms are 4 m wide.
constexpr float kPlatformSide = 1.45f + 2.0f;

struct Piece {
    float s0, s1;
    Scene::Track* track;
    Scene::TerrainSingleObject* carrier;
};

class Builder {
public:
    Builder(const LinePlan& plan, Scene::World& world, Render::RenderEngine& engine, const std::string& pack)
        : plan(plan), world(world), engine(engine), pack(pack) {}

    bool run(const std::string& controlFile);

private:
    const LinePlan& plan;
    Scene::World& world;
    Render::RenderEngine& engine;
    std::string pack;
    std::shared_ptr<Control> system;
    std::map<std::string, Render::Mesh*> meshes;
    std::vector<std::vector<Piece>> rows;  // pieces of each row in chainage order
    std::map<std::string, Piece> diagonals; // by the name of the switch at its lower end
    uint32_t seed = 12345;

    Render::Mesh* mesh(const char* name);
    float random() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    }
    void tiles();
    // The tile holding the point, made when there is none yet.
    Scene::TerrainTile* tileFor(const Vector3D& at);
    Piece piece(const Vector3D& a, const Vector3D& b, bool wire, bool thirdRail);
    void layRows();
    void joint(Scene::TerrainSingleObject* owner, std::vector<std::pair<Scene::Track*, uint8_t>> sideA,
               std::vector<std::pair<Scene::Track*, uint8_t>> sideB);
    void joinPieces();
    const Piece* pieceAt(int row, float s, bool starting) const;
    Scene::TerrainTrackObject* trackObject(const Piece& p, float distance, int direction, float side,
                                           Render::Mesh* m, uint16_t kind, float turn = 0.0f);
    Scene::TerrainTrackObject* rowObject(int row, float s, int direction, float side, Render::Mesh* m,
                                         uint16_t kind, float turn = 0.0f);
    // An AI marker whose search for trains runs west (-1) or east (+1).
    void aiMarker(int row, float s, int searchDirection, const std::string& code, float range);
    Scene::TerrainSingleObject* single(Render::Mesh* m, const Vector3D& at, float heading,
                                       const Vector3D& scale = Vector3D(1, 1, 1));
    bool signalling();
    void stations();
    void depot();
    void scenery();
    void crossings();
};

Render::Mesh* Builder::mesh(const char* name) {
    Render::Mesh*& m = meshes[name];
    // Every line takes its meshes from the sample pack.
    if (!m) m = engine.getMesh(hashPackFile(Pack, (std::string("/Meshes/") + name + ".msh").c_str()));
    return m;
}

// Ground tiles under every part of the line and 120 m around it.
void Builder::tiles() {
    std::set<std::pair<int16_t, int16_t>> grid;
    for (float s = plan.rows[RowA].from - 40.0f; s <= plan.length + 60.0f; s += 20.0f) {
        Vector3D centre;
        float h;
        plan.pose(s, &centre, &h);
        for (float side = -120.0f; side <= 120.0f; side += 20.0f) {
            const float x = centre.x + std::cos(h) * side, z = centre.z - std::sin(h) * side;
            grid.insert({int16_t(std::floor(x / 128.0f)), int16_t(std::floor(z / 128.0f))});
        }
    }
    for (const auto& g : grid) {
        const int16_t at[2] = {g.first, g.second};
        world.getTile(at);
    }
}

Scene::TerrainTile* Builder::tileFor(const Vector3D& at) {
    if (Scene::TerrainTile* tile = world.tileAt(at)) return tile;
    const int16_t grid[2] = {int16_t(std::floor(at.x / 128.0f)), int16_t(std::floor(at.z / 128.0f))};
    return world.getTile(grid);
}

// A straight piece of track from a to b carried by a track bed stretched
// along it.
Piece Builder::piece(const Vector3D& a, const Vector3D& b, bool wire, bool thirdRail) {
    TrackFrame start, end;
    start.position = a;
    end.position = b;
    start.angles.y = end.angles.y = std::atan2(b.x - a.x, b.z - a.z);
    Scene::Track probe(nullptr, Scene::Track::StraightChord, &start, &end, 0);
    Vector3D middle, angles;
    probe.getPose(0.5f, &middle, &angles);
    const Vector3D scale(1, 1, probe.length);
    auto* carrier = static_cast<Scene::TerrainSingleObject*>(
        tileFor(middle)->createSingleObject(world.newObjectId(), mesh("trackbed"), &middle, &angles, &scale)
            .get());
    const Scene::ObjectHandle owner = carrier->handle();
    auto* track = new Scene::Track(&owner, Scene::Track::StraightChord, &start, &end, world.newTrackId());
    track->bedType = 0;
    // The constructor takes only the frames' positions and angles.
    if (wire) {
        track->setStartWireHeight(kWireHeight);
        track->setEndWireHeight(kWireHeight);
    }
    // The third rail on the left of the piece's direction, a rail of its
    // own stretched along the piece like the bed.
    if (thirdRail) {
        track->thirdRailSide = 1;
        tileFor(middle)->createSingleObject(world.newObjectId(), mesh("thirdrail"), &middle, &angles, &scale);
    }
    carrier->addTrack(track);
    world.addTrack(track);
    // An embankment under track that runs above the ground.
    const float lift = std::min(a.y, b.y) - 0.75f;
    if (lift > 0.3f) {
        const Vector3D base(middle.x, 0.0f, middle.z), size(1, std::max(a.y, b.y) - 0.7f, probe.length);
        single(mesh("embankment"), base, angles.y, size);
    }
    return {0, 0, track, carrier};
}

// The pieces of every row, cut at the blocks, switches, gradients and
// curves; at most 8 m long in curves.
void Builder::layRows() {
    rows.resize(plan.rows.size());
    for (size_t r = 0; r < plan.rows.size(); ++r) {
        const RowPlan& row = plan.rows[r];
        std::set<float> cuts = {row.from, row.to};
        for (const BlockPlan& b : plan.blocks)
            if (size_t(b.row) == r) {
                cuts.insert(b.s0);
                cuts.insert(b.s1);
                cuts.insert(b.cuts.begin(), b.cuts.end());
            }
        for (const SwitchPlan& s : plan.switches)
            if (size_t(s.row) == r) {
                cuts.insert(s.s);
                // A short piece of its own on the switch's single side, whose
                // bed carries the switch's joints.
                cuts.insert(s.otherS > s.s ? s.s - 5.0f : s.s + 5.0f);
            }
        for (const auto& knot : plan.profile) cuts.insert(knot.first);
        float at = 0;
        for (const AlignmentSection& section : plan.alignment) {
            cuts.insert(at);
            at += section.length;
        }
        for (float c : plan.crossings) {
            cuts.insert(c - 6.0f);
            cuts.insert(c + 6.0f);
        }
        const bool thirdRail = plan.thirdRailTo > plan.thirdRailFrom && r <= RowB;
        if (thirdRail)
            for (float c : {plan.thirdRailFrom - kChangeover, plan.thirdRailFrom, plan.thirdRailTo,
                            plan.thirdRailTo + kChangeover})
                cuts.insert(c);
        std::vector<float> points;
        for (float c : cuts)
            if (c >= row.from && c <= row.to) points.push_back(c);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const float s0 = points[i], s1 = points[i + 1];
            const bool curved = plan.curvature(0.5f * (s0 + s1)) != 0.0f;
            const int n = std::max(1, int(std::ceil((s1 - s0) / (curved ? 8.0f : 50.0f))));
            for (int k = 0; k < n; ++k) {
                const float a = s0 + (s1 - s0) * float(k) / float(n), b = s0 + (s1 - s0) * float(k + 1) / float(n);
                const bool third = thirdRail && a >= plan.thirdRailFrom - kChangeover &&
                                   b <= plan.thirdRailTo + kChangeover;
                const bool wire = !(thirdRail && a >= plan.thirdRailFrom && b <= plan.thirdRailTo);
                Piece p = piece(plan.rowPoint(int(r), a), plan.rowPoint(int(r), b), wire, third);
                p.s0 = a;
                p.s1 = b;
                rows[r].push_back(p);
            }
        }
    }
    // The diagonals of the crossovers and the depot's ladder, from their
    // lower end to their higher one.
    for (const SwitchPlan& s : plan.switches) {
        if (!s.partner.empty() && s.otherS < s.s) continue;
        const Vector3D a = plan.rowPoint(s.row, s.s), b = plan.rowPoint(s.otherRow, s.otherS);
        Piece d = s.otherS > s.s ? piece(a, b, true, false) : piece(b, a, true, false);
        d.s0 = std::min(s.s, s.otherS);
        d.s1 = std::max(s.s, s.otherS);
        diagonals[s.name] = d;
    }
}

const Piece* Builder::pieceAt(int row, float s, bool starting) const {
    for (const Piece& p : rows[size_t(row)])
        if (std::fabs((starting ? p.s0 : p.s1) - s) < 0.01f) return &p;
    return nullptr;
}

// Two partnered joints: sideA's pieces on one side, sideB's on the other;
// the owner's state selects among sideB's branches.
void Builder::joint(Scene::TerrainSingleObject* owner, std::vector<std::pair<Scene::Track*, uint8_t>> sideA,
                    std::vector<std::pair<Scene::Track*, uint8_t>> sideB) {
    auto* ja = new Scene::TrackJoint(world.newJointId(), 0);
    auto* jb = new Scene::TrackJoint(world.newJointId(), 0);
    for (const auto& a : sideA) ja->addBranch(a.first, a.second);
    for (const auto& b : sideB) jb->addBranch(b.first, b.second);
    ja->partner = jb;
    ja->partnerId = jb->id;
    jb->partner = ja;
    jb->partnerId = ja->id;
    for (Scene::TrackJoint* j : {ja, jb}) {
        owner->addJoint(j);
        world.addJoint(j);
    }
}

void Builder::joinPieces() {
    // Where a switch or a diagonal's end stands, the plain joint is left out.
    std::set<std::pair<int, float>> special;
    for (const SwitchPlan& s : plan.switches) {
        special.insert({s.row, s.s});
        if (s.partner.empty()) special.insert({s.otherRow, s.otherS});
    }
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t i = 0; i + 1 < rows[r].size(); ++i) {
            const Piece& a = rows[r][i];
            if (special.count({int(r), a.s1})) continue;
            joint(a.carrier, {{a.track, 1}}, {{rows[r][i + 1].track, 0}});
        }
    for (const SwitchPlan& s : plan.switches) {
        const Piece& d = diagonals[s.partner.empty() || s.otherS > s.s ? s.name : s.partner];
        const uint8_t diagonalEnd = s.otherS > s.s ? 0 : 1;  // the diagonal's end at this switch
        const Piece* before = pieceAt(s.row, s.s, false);
        const Piece* after = pieceAt(s.row, s.s, true);
        if (!before || !after) continue;
        // Branch order: straight on first, so that the points' position 1
        // selects the diagonal.
        Scene::TerrainSingleObject* owner;
        if (s.otherS > s.s) {
            owner = before->carrier;
            joint(owner, {{before->track, 1}}, {{after->track, 0}, {d.track, diagonalEnd}});
        } else {
            owner = after->carrier;
            joint(owner, {{after->track, 0}}, {{before->track, 1}, {d.track, diagonalEnd}});
        }
        if (TrafficControl::Junction* j = system->findJunction(s.name.c_str()))
            owner->linkJunction(j, Scene::TerrainObject::LinkDirect);
        // A ladder's diagonal ends where the other row ends.
        if (s.partner.empty()) {
            const Piece* end = pieceAt(s.otherRow, s.otherS, false);
            if (end) joint(end->carrier, {{end->track, 1}}, {{d.track, uint8_t(1 - diagonalEnd)}});
        }
    }
}

Scene::TerrainTrackObject* Builder::trackObject(const Piece& p, float distance, int direction, float side,
                                                Render::Mesh* m, uint16_t kind, float turn) {
    static const Vector3D one(1, 1, 1);
    const Vector3D rotation(0, turn, 0);
    const TrackPosition at = TrackPosition::fromDistance(p.track, distance, direction);
    const Vector3D offset(side, 0, 0);
    Vector3D point, angles;
    at.getPose(&point, &angles, false);
    auto* object = static_cast<Scene::TerrainTrackObject*>(
        tileFor(point)->createTrackObject(world.newObjectId(), m, &at, &offset, &rotation, &one).get());
    if (object) {
        object->setKind(kind);
        object->controlSystem = system;
    }
    return object;
}

Scene::TerrainTrackObject* Builder::rowObject(int row, float s, int direction, float side, Render::Mesh* m,
                                              uint16_t kind, float turn) {
    // The piece that holds s, the one starting there at a cut; s maps onto
    // the piece's own length (a chord is shorter than its arc), so that the
    // position stays on the piece, which poses only 0 <= t <= 1.
    const std::vector<Piece>& pieces = rows[size_t(row)];
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const bool last = i + 1 == pieces.size();
        if (s < p.s0 || s > p.s1 || (s == p.s1 && !last)) continue;
        const float share = p.s1 > p.s0 ? (s - p.s0) / (p.s1 - p.s0) : 0.0f;
        const float distance = std::min(std::max(share, 0.0f), 1.0f) * p.track->length;
        return trackObject(p, distance, direction, side, m, kind, turn);
    }
    std::fprintf(stderr, "No track at %.1f m on row %d\n", s, row);
    return nullptr;
}

// The activity searches from an AI marker along its track position's
// direction, turned back by an offset heading of half a turn or more; the
// marker stands facing east and is turned round to search west.
void Builder::aiMarker(int row, float s, int searchDirection, const std::string& code, float range) {
    Scene::TerrainTrackObject* ai = rowObject(row, s, 1, 0.0f, mesh("aimarker"), Kinds::AutoTrainMarker,
                                              searchDirection < 0 ? 3.14159265f : 0.0f);
    if (!ai) return;
    ai->variable("code") = VariableValue(String(code.c_str()));
    ai->variable("range").setFloat(range);
}

Scene::TerrainSingleObject* Builder::single(Render::Mesh* m, const Vector3D& at, float heading,
                                            const Vector3D& scale) {
    const Vector3D angles(0, heading, 0);
    return static_cast<Scene::TerrainSingleObject*>(
        tileFor(at)->createSingleObject(world.newObjectId(), m, &at, &angles, &scale).get());
}

// What ties the track to the traffic-control system: a block joint where
// two blocks meet (its cursor names both), one on every diagonal that joins
// two blocks, and a post for every signal.
bool Builder::signalling() {
    Render::Mesh* joint = mesh("blockjoint");
    Render::Mesh* post = mesh("signal");
    for (const BlockPlan& b : plan.blocks) {
        const RowPlan& row = plan.rows[size_t(b.row)];
        if (b.s0 > row.from) {
            Scene::TerrainTrackObject* o = rowObject(b.row, b.s0 + 0.5f, 1, 0.9f, joint, Kinds::BlockJoint);
            if (!o) return false;
            TrackObjectControl::placeCursor(system.get(), o->controlCursor, b.name.c_str(), 0, 0, 1);
            if (!o->controlCursor.isValid()) {
                std::fprintf(stderr, "No block boundary at the start of %s\n", b.name.c_str());
                return false;
            }
            // On the way into the depot a train runs on sight to the stop
            // board at the end of its track, without stopping at the joints.
            if (b.row >= RowDepot || b.s0 <= 0.0f) o->variable("nostop").setUInt(1);
        }
        // The post stands 1.5 m short of the boundary it guards, on the right.
        if (b.forwardSignal) {
            Scene::TerrainTrackObject* o = rowObject(b.row, b.s1 - 1.5f, 1, 2.2f, post, Kinds::Signal);
            if (!o) return false;
            const std::string name = signalName(b, true);
            o->variable("signal") = VariableValue(String(name.c_str()));
            o->signal = system->findSignal(name.c_str());
        }
        // A post for trains running -1 is turned round (the pose follows the
        // track, whatever the direction), which also makes its effective
        // direction -1, and stands on their right.
        if (b.backwardSignal) {
            Scene::TerrainTrackObject* o = rowObject(b.row, b.s0 + 1.5f, 1, -2.2f, post, Kinds::Signal, kHalfTurn);
            if (!o) return false;
            const std::string name = signalName(b, false);
            o->variable("signal") = VariableValue(String(name.c_str()));
            o->signal = system->findSignal(name.c_str());
        }
    }
    for (const auto& entry : diagonals) {
        const SwitchPlan* low = nullptr;
        for (const SwitchPlan& s : plan.switches)
            if (s.name == entry.first) low = &s;
        if (!low) continue;
        const Piece& d = entry.second;
        Scene::TerrainTrackObject* o = trackObject(d, d.track->length * 0.5f, 1, 0.9f, joint, Kinds::BlockJoint);
        if (!o) return false;
        if (low->partner.empty()) {
            o->variable("nostop").setUInt(1);
            // From the end of the other row's block into the switch's block.
            const BlockPlan* end = plan.blockAt(low->otherRow, low->otherS - 1.0f);
            if (!end) return false;
            TrackObjectControl::placeCursor(system.get(), o->controlCursor, end->name.c_str(),
                                            uint8_t(end->cuts.size()), 1, 0);
        } else {
            const BlockPlan* b = plan.findBlock(low->block);
            TrafficControl::Junction* j = system->findJunction(low->name.c_str());
            if (!b || !j || !j->element) return false;
            TrackObjectControl::placeCursor(system.get(), o->controlCursor, b->name.c_str(),
                                            uint8_t(j->element->index), 2, 0);
        }
        if (!o->controlCursor.isValid()) {
            std::fprintf(stderr, "No block boundary on the diagonal of %s\n", entry.first.c_str());
            return false;
        }
    }
    return true;
}

// Platforms, their stop markers (the front of a train stops 1 m short of the
// platform's end), departure boards, station buildings and the AI markers
// at which the terminus platforms hand out timetable runs.
void Builder::stations() {
    for (const BlockPlan& b : plan.blocks) {
        if (b.station.empty()) continue;
        const StationPlan* station = nullptr;
        for (const StationPlan& s : plan.stations)
            if (s.name == b.station) station = &s;
        if (!station) continue;
        const float side = plan.rows[size_t(b.row)].offset > 0 ? 1.0f : -1.0f;
        const float middle = 0.5f * (station->start + station->end);
        Vector3D centre;
        float h;
        plan.pose(middle, &centre, &h);
        const Vector3D edge = plan.rowPoint(b.row, middle);
        const float out = side * kPlatformSide;
        // The platform stands on the ground, its top 0.9 m above the rail
        // top also where the line runs on an embankment.
        const float top = edge.y + 0.9f;
        const float facing = side > 0 ? h : h + 3.14159265f;
        const Vector3D at(edge.x + std::cos(h) * out, 0.0f, edge.z - std::sin(h) * out);
        single(mesh("platform"), at, facing, Vector3D(1, top, (station->end - station->start) / 10.0f));
        // A shelter a quarter along the platform, so it shows from afar.
        Vector3D quarter;
        float qh;
        plan.pose(station->start + 0.3f * (station->end - station->start), &quarter, &qh);
        const Vector3D q = plan.rowPoint(b.row, station->start + 0.3f * (station->end - station->start));
        single(mesh("shelter"), Vector3D(q.x + std::cos(qh) * out, top, q.z - std::sin(qh) * out),
               side > 0 ? qh : qh + 3.14159265f);
        const float back = side * (kPlatformSide + 16.0f);
        const Vector3D house(edge.x + std::cos(h) * back, 0.0f, edge.z - std::sin(h) * back);
        if (b.row == RowA || plan.stations.front().name != b.station) single(mesh("station"), house, h);

        // Stop markers for each direction in which trains stop here.
        const bool terminusWest = station == &plan.stations.front();
        const bool terminusEast = station == &plan.stations.back();
        const float doorsSide = 2.0f;  // platforms lie right of the trains that stop at them
        auto marker = [&](float s, int direction, uint32_t action) {
            // A marker for trains running -1 is turned round, like a signal
            // post, so that its board stands beside them and faces them.
            Scene::TerrainTrackObject* o = rowObject(b.row, s, 1, 0.0f, mesh("stopmarker"), Kinds::PlatformStop,
                                                     direction < 0 ? kHalfTurn : 0.0f);
            if (!o) return;
            o->variable("platform") = VariableValue(String(b.platform.c_str()));
            o->variable("type") = VariableValue(String("M"));
            o->variable("length").setUInt(4);
            o->variable("defaultaction").setUInt(action);
            o->variable("doors").setUInt(uint32_t(doorsSide));
        };
        const bool eastbound = b.row == RowA, westbound = b.row == RowB;
        // Trains without orders stop at every station and change ends at the
        // termini (stop 2, reverse 8).
        if (eastbound || (terminusEast && b.row == RowB)) marker(station->end - 1.0f, 1, terminusEast ? 10 : 2);
        if ((westbound && !terminusEast) || (terminusWest && b.row == RowA))
            marker(station->start + 1.0f, -1, terminusWest ? 10 : 2);

        // A departure board at the middle of the platform, bound to its block
        // (offsets are taken in the track's own frame, whatever the direction).
        Scene::TerrainTrackObject* board =
            rowObject(b.row, middle, b.row == RowA ? 1 : -1, side * 3.2f, mesh("board"), Kinds::None);
        if (board) {
            TrackObjectControl::placeCursor(system.get(), board->controlCursor, b.name.c_str(), 0, 0, 1);
            board->variable("stoppositie").setUInt(0);
        }

        // At the termini the timetable hands its runs to the train whose end
        // towards the line stands at the platform's end.
        if (terminusWest) aiMarker(b.row, station->end + 3.0f, -1, b.platform, 100.0f);
        if (terminusEast) aiMarker(b.row, station->start - 3.0f, 1, b.platform, 100.0f);
        // The depot takes its trains in from WG1 at the end towards it.
        if (terminusWest && b.row == RowA)
            aiMarker(b.row, station->start - 10.0f, 1, depotArrivalMarker(b.platform), 100.0f);
    }
}

// Buffer stops at every track end, the depot's start markers and the AI
// markers from which the depot measures its tracks and sends trains out.
void Builder::depot() {
    for (size_t r = 0; r < plan.rows.size(); ++r) {
        const RowPlan& row = plan.rows[r];
        // The stop at a western end is turned round to face the trains that
        // run west into it.
        if (row.bufferAtFrom) rowObject(int(r), row.from + 1.0f, 1, 0.0f, mesh("buffer"), Kinds::BufferStop, kHalfTurn);
        if (row.bufferAtTo) rowObject(int(r), row.to - 1.0f, 1, 0.0f, mesh("buffer"), Kinds::BufferStop);
    }
    for (int k = 0; k < plan.depotTracks; ++k) {
        const int row = k == 0 ? RowA : RowDepot + k - 1;
        const std::string code = "Y" + std::to_string(k + 1);
        aiMarker(row, plan.depotFan - 2.0f, -1, code, depotMeasure);
        // Facing the trains that come in: an automatic train taken into the
        // depot stops here with its units, where the trains stood in the
        // morning, at the end the board is measured from.
        Scene::TerrainTrackObject* stop = rowObject(row, plan.depotFan - 45.0f, 1, 0.0f, mesh("stopmarker"),
                                                    Kinds::PlatformStop, kHalfTurn);
        if (stop) {
            stop->variable("platform") = VariableValue(String(code.c_str()));
            stop->variable("type") = VariableValue(String("M"));
            stop->variable("length").setUInt(4);
            stop->variable("defaultaction").setUInt(0);
        }
        // Consists start here facing east, their front 5 m short of the signal.
        Scene::TerrainTrackObject* start = rowObject(row, plan.depotFan - 10.0f, 1, -2.2f, mesh("marker"), Kinds::StartPosition);
        if (start) start->variable("code") = VariableValue(String(code.c_str()));
    }
    // The depot's workshop beside its last track.
    Vector3D centre;
    float h;
    plan.pose(plan.depotFan - 80.0f, &centre, &h);
    const float out = plan.rows.back().offset + 12.0f;
    single(mesh("shed"), Vector3D(centre.x + std::cos(h) * out, 0.0f, centre.z - std::sin(h) * out), h);
    // Start markers at the end of every block of the plain line, facing the
    // way its trains run.
    for (const BlockPlan& b : plan.blocks) {
        if (!plan.lineStartMarkers || !b.station.empty() || !b.group.empty() || (b.name[0] != 'A' && b.name[0] != 'B'))
            continue;
        const bool east = b.row == RowA;
        Scene::TerrainTrackObject* start = rowObject(b.row, east ? b.s1 - 8.0f : b.s0 + 8.0f, east ? 1 : -1, -2.2f,
                                                     mesh("marker"), Kinds::StartPosition);
        if (start) start->variable("code") = VariableValue(String(b.name.c_str()));
    }
    // Start markers at the platforms of the termini, facing east.
    for (const BlockPlan& b : plan.blocks) {
        if (b.station.empty()) continue;
        const StationPlan* station = nullptr;
        for (const StationPlan& s : plan.stations)
            if (s.name == b.station) station = &s;
        if (!station || (station != &plan.stations.front() && station != &plan.stations.back())) continue;
        Scene::TerrainTrackObject* start =
            rowObject(b.row, station->end - 1.0f, 1, -2.2f, mesh("marker"), Kinds::StartPosition);
        if (start) start->variable("code") = VariableValue(String(b.platform.c_str()));
    }
}

// Masts of the overhead wire and houses along the line.
void Builder::scenery() {
    for (float s = 20.0f; s < plan.length; s += 60.0f) {
        if (plan.thirdRailTo > plan.thirdRailFrom && s > plan.thirdRailFrom && s < plan.thirdRailTo) continue;
        for (int row : {RowA, RowB}) {
            const float side = plan.rows[size_t(row)].offset > 0 ? 1.0f : -1.0f;
            // Beside the platforms the masts stand between the tracks.
            bool platform = false;
            for (const StationPlan& st : plan.stations) platform = platform || (s > st.start - 5 && s < st.end + 5);
            const float out = platform ? -side * 2.0f : side * 2.6f;
            const Vector3D p = plan.rowPoint(row, s);
            Vector3D c;
            float h;
            plan.pose(s, &c, &h);
            single(mesh("mast"), Vector3D(p.x + std::cos(h) * out, p.y - 0.7f, p.z - std::sin(h) * out), h);
            if (platform) break;
        }
    }
    // Houses in pairs every 90 m, 25 to 60 m from the line, clear of the
    // stations, the depot and the crossings.
    for (float s = 250.0f; s < plan.length - 250.0f; s += 90.0f) {
        for (float side : {-1.0f, 1.0f}) {
            bool clear = true;
            for (const StationPlan& st : plan.stations) clear = clear && (s < st.start - 40 || s > st.end + 40);
            for (float c : plan.crossings) clear = clear && std::fabs(s - c) > 30.0f;
            const float distance = 25.0f + 35.0f * random();
            if (!clear) continue;
            Vector3D centre;
            float h;
            plan.pose(s, &centre, &h);
            const float out = side * distance;
            single(mesh(random() < 0.5f ? "building" : "house"),
                   Vector3D(centre.x + std::cos(h) * out, 0.0f, centre.z - std::sin(h) * out), h);
        }
    }
}

// The level crossings: the road, and on each side of the line a track
// object of the crossing in that track's block, with the warning lights,
// which lowers the two barriers on its side while the crossing warns or is
// closed. The barriers stand 1 m short of the road's edges, their booms
// reaching over the road towards its middle.
void Builder::crossings() {
    const std::vector<CrossingPlan> plans = crossingPlans(plan);
    for (size_t k = 0; k < plan.crossings.size(); ++k) {
        const float c = plan.crossings[k];
        Vector3D centre;
        float h;
        plan.pose(c, &centre, &h);
        single(mesh("road"), Vector3D(centre.x, centre.y - 0.5f, centre.z), h + 1.5707964f);
        for (const CrossingPlan& crossing : plans) {
            if (crossing.index != k) continue;
            const int row = crossing.block->row;
            const float side = plan.rows[size_t(row)].offset > 0 ? 1.0f : -1.0f;
            // Track A's lights stand west of the road, track B's east of it
            // and turned round; both on the outer side of the line, their
            // lamps facing the road beyond it.
            const bool east = row == RowA;
            Scene::TerrainTrackObject* lights =
                rowObject(row, east ? c - 6.0f : c + 6.0f, 1, 4.5f * side, mesh("crossinglights"),
                          Kinds::LevelCrossing, east ? 0.0f : kHalfTurn);
            if (!lights) continue;
            lights->variable("crossing") = VariableValue(String(crossing.name.c_str()));
            lights->crossing = system->findCrossing(crossing.name.c_str());
            TrackObjectTrigger barriers;
            for (float along : {-5.0f, 5.0f}) {
                const float out = side * 5.0f;
                const Vector3D p(centre.x + std::cos(h) * out + std::sin(h) * along, 0.0f,
                                 centre.z - std::sin(h) * out + std::cos(h) * along);
                Scene::TerrainSingleObject* barrier =
                    single(mesh("barrier"), p, h + (along > 0 ? 3.14159265f : 0.0f));
                if (barrier) barriers.objects.insert(barrier->handle());
            }
            lights->triggers.push_back(barriers);
        }
    }
}

bool Builder::run(const std::string& controlFile) {
    for (const char* name : {"trackbed", "embankment", "platform", "shelter", "building", "house", "station", "shed", "marker",
                             "signal", "blockjoint", "stopmarker", "aimarker", "buffer", "board", "mast", "road",
                             "barrier", "thirdrail", "crossinglights"})
        if (!mesh(name)) {
            std::fprintf(stderr, "The sample mesh %s does not load\n", name);
            return false;
        }
    // The traffic-control system first: the switches' beds follow its points.
    world.addControlFile(pack.c_str(), controlFile.c_str());
    system = TrackObjectControl::firstSystem(&world);
    if (!system || system->blocks.size() != plan.blocks.size()) {
        std::fprintf(stderr, "The traffic-control system %s does not load\n", controlFile.c_str());
        return false;
    }
    tiles();
    layRows();
    joinPieces();
    if (!signalling()) return false;
    stations();
    depot();
    scenery();
    crossings();
    return true;
}

}  // namespace

bool furnish(const LinePlan& plan, Scene::World& world, Render::RenderEngine& engine, const std::string& pack,
             const std::string& controlFile) {
    Builder builder(plan, world, engine, pack);
    return builder.run(controlFile);
}

}  // namespace sample
