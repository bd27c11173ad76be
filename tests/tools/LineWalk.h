#pragma once
// Where the line leads: a walk along the selected places from every track
// end of a reference network, with every switch at rest and every switch
// thrown, to where it stops. Compared with the same walks on the reference,
// a walk must end where it ended there, or stop at a place kept vacant (or
// a free end) on the course of a piece of the reference that was deleted and
// not laid again (a piece laid there whose end is left free where that one
// was joined has not mended the line), or at the free end of a piece laid
// there that runs on past its end (laid too long, over the next piece);
// every piece it passes lies along the reference's line (it never runs onto
// a stray). Wherever a walk now stops short of where it stopped on the
// reference, the user was told the place.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "JointGraph.h"
#include "scene/TerrainObject.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace fixtures {

// The places "x, z" (to one decimal) a text names.
inline std::vector<std::pair<float, float>> placesNamed(const std::string& text) {
    std::vector<std::pair<float, float>> places;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const float x = std::strtof(p, &end);
        if (end != p && end[0] == ',' && end[1] == ' ' && std::string(p, static_cast<const char*>(end)).find('.') != std::string::npos) {
            char* after = nullptr;
            const float z = std::strtof(end + 2, &after);
            if (after != end + 2) {
                places.push_back({x, z});
                p = after;
                continue;
            }
        }
        p = end != p ? end : p + 1;
    }
    return places;
}

// The places a text names as where the line is cut: those in its sentences
// that say a cut ("The line is cut at ...", "... with the line cut at ...",
// a place kept vacant for a deleted piece), not those it names for another
// reason ("leads onto the track towards ...").
inline std::vector<std::pair<float, float>> cutPlacesNamed(const std::string& text) {
    static const char* const cutWords[] = {"line is cut", "line cut ", "keeps the deleted leg's place",
                                           "keeps the deleted track's place", "leads into the place of"};
    std::vector<std::pair<float, float>> places;
    size_t from = 0;
    while (from < text.size()) {
        // A sentence ends at ". " or ".\n" (a place's decimal point is
        // followed by a digit) or at the end.
        size_t end = from;
        while (end < text.size() && !(text[end] == '.' && (end + 1 == text.size() || text[end + 1] == ' ' ||
                                                          text[end + 1] == '\n')))
            ++end;
        const std::string sentence = text.substr(from, end - from);
        for (const char* words : cutWords)
            if (sentence.find(words) != std::string::npos) {
                const auto named = placesNamed(sentence);
                places.insert(places.end(), named.begin(), named.end());
                break;
            }
        from = end + 1;
    }
    return places;
}

// Whether a text says a cut of the line anywhere.
inline bool saysACut(const std::string& text) {
    for (const char* words : {"line is cut", "line cut ", "keeps the deleted leg's place",
                              "keeps the deleted track's place", "leads into the place of"})
        if (text.find(words) != std::string::npos) return true;
    return false;
}

class LineWalks {
public:
    // The walks of the reference network, by the names of `names`.
    LineWalks(const Scene::World& reference, const PieceNames& names_) : names(names_) {
        Walker walker(*this);
        std::map<const Scene::Track*, int> indexOf;
        for (const auto& entry : reference.tracks) indexOf[entry.second] = int(indexOf.size());
        for (const auto& entry : reference.tracks) {
            const Scene::Track* t = entry.second;
            courses.push_back(t->outline());
            joinedEnds.push_back({joined(*t, 0), joined(*t, 1)});
            // Where a train goes on from each end, with the switches at rest
            // and thrown.
            std::array<Next, 4> next;
            for (uint8_t out = 0; out < 2; ++out)
                for (int thrown = 0; thrown < 2; ++thrown) {
                    Next& n = next[size_t(out * 2 + thrown)];
                    const Scene::TrackJoint* j = out ? t->endJoint : t->startJoint;
                    if (!j || !j->partner) continue;  // the line's end
                    const size_t place = placeOf(*j->partner, thrown != 0);
                    const TrackBranch* b =
                        place < j->partner->branches.size() ? &j->partner->branches[place] : nullptr;
                    n.piece = b && b->track ? indexOf[b->track] : -2;
                    n.entered = b ? b->end : 0;
                }
            nextOf.push_back(next);
            for (uint8_t which = 0; which < 2; ++which) {
                Start s;
                s.at = which ? t->end.position : t->start.position;
                s.far = which ? t->start.position : t->end.position;
                t->getPoseAtDistance(t->length * 0.5f, &s.inside, nullptr);
                for (int thrown = 0; thrown < 2; ++thrown) s.ends[thrown] = walker.walk(*t, which, thrown != 0);
                starts.push_back(s);
            }
        }
    }

    // Every walk on `world` that stops elsewhere than it stopped on the
    // reference (at a free end or a vacant place) where `said` does not name
    // the place (within 0.2 m): one line each; "" when every such stop was
    // said. A walk that runs onto a piece off the line is a fault (below),
    // not a stop short.
    std::string stopsUnsaid(const Scene::World& world, const std::string& said) const {
        const EndIndex index(world);
        return unsaidOf(index, walkAll(index), said);
    }
    // Whether every walk on `world` runs as on the reference: each ends where
    // it ended, or at the line's end shortened (below).
    bool runsAsMade(const Scene::World& world) const {
        const EndIndex index(world);
        return asMadeOf(index, walkAll(index));
    }

    // Every walk on `world` that ends elsewhere than on the reference, and
    // not where a piece of the reference is gone: one line each (the first
    // eight); "" when the line leads where it led.
    std::string faults(const Scene::World& world) const {
        const EndIndex index(world);
        return faultsOf(index, walkAll(index));
    }

    // The three above at once, the walks walked once.
    struct Verdict {
        std::string faults, unsaid;
        bool asMade = true;
    };
    Verdict check(const Scene::World& world, const std::string& said) const {
        const EndIndex index(world);
        const std::vector<Walked> walked = walkAll(index);
        return {faultsOf(index, walked), unsaidOf(index, walked, said), asMadeOf(index, walked)};
    }

private:
    struct Stop {
        std::string where;
        Vector3D at;           // where the walk stopped
        bool stopped = false;  // at a free end or a vacant place
        std::string off;       // the first piece passed off the line, or ""
        const Scene::Track* last = nullptr;  // the piece it stopped on
    };
    struct Start {
        Vector3D at, far, inside;  // the end walked from, the other, the middle
        Stop ends[2];
    };
    // Where a train goes on from a piece's end on the reference: into the
    // piece of that index at its end `entered`; -1 the line's end, -2 no
    // piece.
    struct Next {
        int piece = -1;
        uint8_t entered = 0;
    };
    const PieceNames& names;
    std::vector<std::array<Next, 4>> nextOf;  // by piece, then end * 2 + thrown
    std::vector<std::shared_ptr<const Scene::Track>> courses;
    std::vector<std::pair<bool, bool>> joinedEnds;  // each course's start and end had a partner
    std::vector<Start> starts;


    // The walks of one network. Walks that enter a piece through the same
    // end with the switches alike go on alike: each is walked once.
    class Walker {
    public:
        explicit Walker(const LineWalks& walks_) : walks(walks_) {}
        // The walk into `from` through its end `which` and on.
        const Stop& walk(const Scene::Track& from, uint8_t which, bool thrown) {
            using Key = std::tuple<const Scene::Track*, uint8_t, bool>;
            std::vector<Key> chain;
            std::set<Key> inChain;
            const Scene::Track* t = &from;
            uint8_t entered = which;
            Stop end;
            const Stop* known = nullptr;
            for (int step = 0;; ++step) {
                const Key key{t, entered, thrown};
                auto memo = done.find(key);
                if (memo != done.end()) {
                    known = &memo->second;
                    break;
                }
                if (step == 2000 || !inChain.insert(key).second) {
                    end = Stop();
                    end.where = step == 2000 ? "too far" : "a loop";
                    break;
                }
                chain.push_back(key);
                const uint8_t out = uint8_t(1 - entered);
                const Scene::TrackJoint* j = out ? t->endJoint : t->startJoint;
                const Vector3D at = out ? t->end.position : t->start.position;
                end.at = at;
                end.last = t;
                end.stopped = true;
                if (!j || !j->partner) {
                    end.where = "the end " + walks.names.end(t, out);
                    break;
                }
                const Scene::TrackJoint* k = j->partner;
                const size_t place = placeOf(*k, thrown);
                if (place >= k->branches.size()) {
                    end.where = "past the places at " + walks.names.end(t, out);
                    break;
                }
                const TrackBranch& b = k->branches[place];
                if (b.vacant()) {
                    end.where = "a vacant place beyond " + walks.names.end(t, out);
                    break;
                }
                if (!b.track) {
                    end.where = "a place on no piece beyond " + walks.names.end(t, out);
                    end.stopped = false;
                    break;
                }
                t = b.track;
                entered = b.end;
            }
            if (known) end = *known;
            if (chain.empty()) return *known;
            // Back along the chain: each walk in it stops where this one does,
            // off the line from the first piece off it on.
            for (size_t k = chain.size(); k-- > 0;) {
                const Scene::Track* piece = std::get<0>(chain[k]);
                if (!isAlong(*piece)) end.off = walks.names.end(piece, 0);
                done[chain[k]] = end;
            }
            return done[chain.front()];
        }

    private:
        const LineWalks& walks;
        std::map<std::tuple<const Scene::Track*, uint8_t, bool>, Stop> done;
        std::map<const Scene::Track*, bool> along;

        bool isAlong(const Scene::Track& piece) {
            auto it = along.find(&piece);
            if (it == along.end()) it = along.emplace(&piece, walks.alongTheLine(piece)).first;
            return it->second;
        }
    };

    // The ends of a network's pieces by where they lie (cells of 0.5 m).
    class EndIndex {
    public:
        explicit EndIndex(const Scene::World& world) {
            for (const auto& entry : world.tracks) cells[cell(entry.second->start.position)].push_back(entry.second);
        }
        // The pieces that start within 0.15 m of the point.
        std::vector<const Scene::Track*> startingAt(const Vector3D& p) const {
            std::vector<const Scene::Track*> found;
            const auto c = cell(p);
            for (long dx = -1; dx <= 1; ++dx)
                for (long dz = -1; dz <= 1; ++dz) {
                    auto it = cells.find({c.first + dx, c.second + dz});
                    if (it == cells.end()) continue;
                    for (const Scene::Track* t : it->second)
                        if ((t->start.position - p).length() < 0.15f) found.push_back(t);
                }
            return found;
        }

    private:
        std::map<std::pair<long, long>, std::vector<const Scene::Track*>> cells;
        static std::pair<long, long> cell(const Vector3D& p) {
            return {long(std::floor(p.x / 0.5f)), long(std::floor(p.z / 0.5f))};
        }
    };

    // One walk of the reference on a network: from where, and where it
    // stops now and stopped on the reference.
    struct Walked {
        const Scene::Track* from;
        uint8_t which;
        bool thrown;
        Stop now, was;
    };
    std::vector<Walked> walkAll(const EndIndex& index) const {
        std::vector<Walked> walked;
        eachWalk(index, [&](const Scene::Track* from, uint8_t which, bool thrown, const Stop& now, const Stop& was) {
            walked.push_back({from, which, thrown, now, was});
        });
        return walked;
    }
    std::string unsaidOf(const EndIndex& index, const std::vector<Walked>& walked, const std::string& said) const {
        const std::vector<std::pair<float, float>> named = cutPlacesNamed(said);
        std::string text;
        std::set<std::string> told;
        for (const Walked& w : walked) {
            const Stop& now = w.now;
            if (!now.stopped || now.where == w.was.where || !now.off.empty() || shortened(index, now, w.thrown))
                continue;
            bool named_ = false;
            for (const auto& place : named)
                named_ |= std::hypot(place.first - now.at.x, place.second - now.at.z) <= 0.2f;
            if (named_) continue;
            char at[64];
            std::snprintf(at, sizeof at, "%.1f, %.1f", now.at.x, now.at.z);
            if (told.insert(at).second)
                text += "from " + names.end(w.from, w.which) + (w.thrown ? " thrown" : " at rest") + ": stops at " +
                        at + " (" + now.where + "), unsaid\n";
        }
        return text;
    }
    bool asMadeOf(const EndIndex& index, const std::vector<Walked>& walked) const {
        for (const Walked& w : walked)
            if (!w.now.off.empty() || (w.now.where != w.was.where && !shortened(index, w.now, w.thrown))) return false;
        return true;
    }
    std::string faultsOf(const EndIndex& index, const std::vector<Walked>& walked) const {
        std::vector<std::shared_ptr<const Scene::Track>> gone;
        for (size_t k = 0; k < courses.size(); ++k)
            if (!laidWhereItLay(index, *courses[k], joinedEnds[k])) gone.push_back(courses[k]);
        std::string text;
        int wrong = 0;
        for (const Walked& w : walked) {
            const Scene::Track* from = w.from;
            const uint8_t which = w.which;
            const bool thrown = w.thrown;
            const Stop &now = w.now, &was = w.was;
            if (!now.off.empty()) {
                if (++wrong <= 8)
                    text += "from " + names.end(from, which) + (thrown ? " thrown" : " at rest") + ": passes " +
                            now.off + " off the line\n";
                continue;
            }
            if (now.where == was.where) continue;
            // Stopped where a deleted piece lay, or at the free end of a
            // piece laid there that runs on past its end.
            bool atGone = false;
            Vector3D middle;
            if (now.last) now.last->getPose(0.5f, &middle, nullptr);
            const bool lastIsNew = now.last && isNew(*now.last);
            for (const auto& course : gone)
                atGone |= course->distanceTo(now.at) < 0.15f || (lastIsNew && course->distanceTo(middle) < 0.15f);
            if (atGone && now.stopped) continue;
            if (++wrong <= 8)
                text += "from " + names.end(from, which) + (thrown ? " thrown" : " at rest") + ": " + now.where +
                        ", was " + was.where + "\n";
        }
        if (wrong > 8) text += "and " + std::to_string(wrong - 8) + " more\n";
        return text;
    }


    // The place a switch's joint selects with every switch at rest or
    // thrown; any other joint's selection.
    static size_t placeOf(const Scene::TrackJoint& j, bool thrown) {
        const Scene::TerrainObject* carrier = j.carrier;
        if (!carrier || !carrier->drivesSwitches()) return j.selected;
        uint8_t state = thrown ? 1 : 0;
        if (carrier->hasJunctionLink() && carrier->linkMode == Scene::TerrainObject::LinkInverted)
            state = uint8_t(1 - state);
        return j.branches.size() > state ? state : j.selected;
    }
    bool isNew(const Scene::Track& piece) const { return names.end(&piece, 0).compare(0, 3, "new") == 0; }
    // Whether a piece lies along the reference's courses (its ends and
    // middle within 0.3 m of them: a chord of a curve laid again with S
    // ends a little beside where it ended).
    bool alongTheLine(const Scene::Track& piece) const {
        if (!isNew(piece)) return true;
        for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            Vector3D p;
            piece.getPose(u, &p, nullptr);
            bool near = false;
            for (const auto& course : courses)
                if (course->distanceTo(p) < 0.3f) {
                    near = true;
                    break;
                }
            if (!near) return false;
        }
        return true;
    }
    // The piece of the network that lies where the reference piece lay, from
    // end to end.
    static const Scene::Track* pieceFrom(const EndIndex& index, const Start& s) {
        for (int turned = 0; turned < 2; ++turned)
            for (const Scene::Track* t : index.startingAt(turned ? s.far : s.at))
                if ((t->end.position - (turned ? s.at : s.far)).length() < 0.15f && t->distanceTo(s.inside) < 0.15f)
                    return t;
        return nullptr;
    }
    static bool joined(const Scene::Track& t, uint8_t which) {
        const Scene::TrackJoint* j = which ? t.endJoint : t.startJoint;
        return j && j->partner;
    }
    // Whether a piece of the network lies where the reference piece lay,
    // from end to end, joined at each end where that one was (a piece laid
    // there whose end was left free has not mended the line).
    static bool laidWhereItLay(const EndIndex& index, const Scene::Track& course, std::pair<bool, bool> wasJoined) {
        for (int turned = 0; turned < 2; ++turned)
            for (const Scene::Track* t : index.startingAt(turned ? course.end.position : course.start.position))
                if ((t->end.position - (turned ? course.start.position : course.end.position)).length() < 0.15f &&
                    (!(turned ? wasJoined.second : wasJoined.first) || joined(*t, 0)) &&
                    (!(turned ? wasJoined.first : wasJoined.second) || joined(*t, 1)))
                    return true;
        return false;
    }

    // Whether a walk stops at the line's end shortened: at a free end of a
    // piece of the reference, where on the reference the line went on only
    // over pieces that are gone now to one of its own ends (a siding whose
    // last pieces were deleted).
    bool shortened(const EndIndex& index, const Stop& now, bool thrown) const {
        if (!now.last || isNew(*now.last) || now.where.compare(0, 8, "the end ") != 0) return false;
        int k = -1;
        uint8_t out = 0;
        for (size_t c = 0; c < courses.size() && k < 0; ++c)
            for (uint8_t e = 0; e < 2; ++e) {
                const Scene::Track& course = *courses[c];
                const Vector3D& at = e ? course.end.position : course.start.position;
                const Vector3D& other = e ? course.start.position : course.end.position;
                const Vector3D& lastOther =
                    (now.last->end.position - now.at).length() < 0.15f ? now.last->start.position : now.last->end.position;
                if ((at - now.at).length() < 0.15f && (other - lastOther).length() < 0.15f) {
                    k = int(c), out = e;
                    break;
                }
            }
        if (k < 0) return false;
        for (int step = 0; step < 2000; ++step) {
            const Next& n = nextOf[size_t(k)][size_t(out * 2 + (thrown ? 1 : 0))];
            if (n.piece == -1) return step > 0;
            if (n.piece < 0) return false;
            const Scene::Track& course = *courses[size_t(n.piece)];
            if (laidWhereItLay(index, course, {false, false})) return false;
            k = n.piece;
            out = uint8_t(1 - n.entered);
        }
        return false;
    }

    // Each walk of the reference from a piece `world` still has where it
    // lay, with where it stops now and where it stopped on the reference.
    template <class Visit>
    void eachWalk(const EndIndex& index, Visit visit) const;
};

template <class Visit>
void LineWalks::eachWalk(const EndIndex& index, Visit visit) const {
    Walker walker(*this);
    for (const Start& s : starts) {
        const Scene::Track* from = pieceFrom(index, s);
        if (!from) continue;
        const uint8_t which = (from->end.position - s.at).length() < 0.15f ? 1 : 0;
        for (int thrown = 0; thrown < 2; ++thrown)
            visit(from, which, thrown != 0, walker.walk(*from, which, thrown != 0), s.ends[thrown]);
    }
}

}  // namespace fixtures
