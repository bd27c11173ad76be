// A switch's leg deleted with Objects > Edit object and laid again with the
// track tool beside the switch: the turnout is whole again, with its legs in
// their places and its partner kept, saved and loaded; the relaid leg
// deleted leaves the switch as the first delete left it. A map saved while
// laying took a switch's partner away is mended by laying the leg again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LineWalk.h"
#include "RelayEditor.h"
#include "RelaySteps.h"
#include "editor/ObjectEditorEdit.h"
#include "fixtures/LinesideHands.h"
#include "fixtures/TrackHands.h"
#include "platform/window/MessageBox.h"
#include "fixtures/SeedRange.h"
#include "foundation/Matrix4x4.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "track/LineCuts.h"
#include "track/SwitchJoint.h"
#include "tools/sample/SamplePlan.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/SceneLink.h"

namespace {


using fixtures::Across;
using fixtures::DivergingLeg;
using fixtures::endAcross;
using fixtures::isFree;
using fixtures::SingleSide;
using fixtures::StraightLeg;
using fixtures::SwitchPiece;
using fixtures::switchPiece;

class RelaidSwitchLeg : public RelaySteps {
protected:
    // The ends across a piece, `a` read when a step runs (it lives as long
    // as the relay).
    Now<End> acrossStart(const Across& a) {
        return [this, &a] { return a.from(world()); };
    }
    Now<End> acrossEnd(const Across& a) {
        return [this, &a] { return a.to(world()); };
    }
    // No message box was shown.
    RelayStep noMessageBox() {
        return checking("no message box", [] { EXPECT_TRUE(Platform::shownMessages().empty()); });
    }
    // The mode that lays a piece from one end to another where the piece lay:
    // straight mode where the two ends are in line, else join mode.
    static int modeBetween(const End& from, const End& to) {
        Vector3D out;
        from.track->getPose(float(from.which), nullptr, &out);
        if (!from.which) out.y += 3.14159265f;
        const Vector3D ahead = Vector3D(0, 0, 1) * Matrix4x4::rotation(out), span = to.position() - from.position();
        const float along = span.x * ahead.x + span.y * ahead.y + span.z * ahead.z;
        return (span - ahead * along).length() < 0.05f ? EditorTrackStraight : EditorTrackJoin;
    }

    // A siding laid in curve mode (C) at the far end of a switch's leg, the
    // switch's single side deleted before it and laid back before or after
    // it, or not deleted, as drawn. The siding names no switch, no junction
    // throws it, and a position along the leg passes it with the switch
    // thrown either way; the siding deleted again (and the single side laid
    // back), the network saved and loaded is the original. `*laid` false
    // where no ground beside is open.
    void sidingAtTheFarEndOfALeg(Scene::Track* leg, std::mt19937& random, bool* laid) {
        const uint8_t far = leg->startJoint && leg->startJoint->branches.size() > 1 ? 1 : 0;
        Scene::TrackJoint* turnout = far ? leg->startJoint : leg->endJoint;
        ASSERT_TRUE(turnout && turnout->carrier && turnout->carrier->junction);
        Vector3D target;
        *laid = fixtures::sidingTarget(*this, End{leg, far}, &target);
        if (!*laid) return;
        const std::string junction = SceneLink::junctionName(*turnout->carrier->junction).c_str();
        uint32_t beyondId = 0;
        uint8_t beyondEnd = 0;
        ASSERT_TRUE(fixtures::endAcross(leg, far, &beyondId, &beyondEnd));
        Across single;
        ASSERT_TRUE(single.read(switchPiece(turnout, SingleSide)));
        const int singleSide = int(random() % 3);  // kept, laid back before, laid back after
        SCOPED_TRACE(std::string("siding at the far end of a leg of ") + junction +
                     (singleSide == 0 ? "" : singleSide == 1 ? ", single side laid back before" : ", single side laid back after"));
        const RelayStep singleBack =
            laying("the single side laid back", nullptr, acrossStart(single), acrossEnd(single), EditorTrackStraight);
        Scene::Track* siding = nullptr;
        Steps steps = {
            // Where the single side cannot be clicked the relay ends, and
            // counts.
            deleting("the single side deleted", switchPiece(turnout, SingleSide)).onlyIf(singleSide != 0).orNotRun(),
            singleBack.onlyIf(singleSide == 1),
            layingASiding("the siding laid", &siding, End{leg, far}),
            checking("the siding names no switch",
                     [this] { EXPECT_EQ(message().find("switch"), std::string::npos) << message(); }),
        };
        for (uint8_t position : {1, 0}) {
            steps.push_back(throwing(junction, position));
            steps.push_back(checking("on past the siding", [this, leg, far, beyondId, position] {
                EXPECT_EQ(fixtures::pieceAhead(leg, far ? leg->length - 3.0f : 3.0f, far ? 1 : -1, 6.0f),
                          world().tracks[beyondId])
                    << "on past the siding, thrown " << int(position);
            }));
        }
        append(steps, {deleting("the siding deleted", [&] { return siding; }), singleBack.onlyIf(singleSide == 2),
                       saving()});
        relay(steps, TheNetworkAsSaved);
    }

    // The end of the piece across the end of another, by id, found again
    // after pieces were deleted and laid again.
    End across(const Scene::Track* piece, uint8_t which) {
        uint32_t id = 0;
        uint8_t at = 0;
        return fixtures::endAcross(piece, which, &id, &at) ? end(id, at) : End();
    }
    // A position on the piece at `from`, 1 m inside it, running out through
    // that end: the piece it stands on `ahead` metres on.
    static const Scene::Track* onFrom(const End& from, float ahead) {
        return fixtures::pieceAhead(from.track, from.which ? from.track->length - 1.0f : 1.0f, from.which ? 1 : -1,
                                    ahead);
    }
    // Metres from the point to the nearest track.
    float clearance(const Vector3D& p) {
        float nearest = 1e9f;
        for (const auto& entry : world().tracks) nearest = std::min(nearest, entry.second->distanceTo(p));
        return nearest;
    }

    // The mode that lays a piece again where `piece` lies: straight mode
    // where it meets the track at both ends in line and runs straight on
    // from `from` to `to`, else join mode.
    static int relayMode(const Scene::Track* piece, const End& from, const End& to) {
        for (uint8_t which = 0; which < 2; ++which) {
            const Scene::TrackJoint* j = which ? piece->endJoint : piece->startJoint;
            Vector3D out;
            piece->getPose(float(which), nullptr, &out);
            if (!which) out.y += 3.14159265f;
            if (j && j->partner && !j->partner->matches(which ? piece->end.position : piece->start.position, out, false))
                return EditorTrackJoin;
        }
        return modeBetween(from, to);
    }

    // Open ground `reach` metres from the end `at`, `degrees` off the line
    // out of its piece (`onThePiece`: back over the piece's side), on the
    // side farther from other track; false where neither side is open.
    bool strayStart(const End& at, float degrees, bool onThePiece, float reach, Vector3D* start) {
        Vector3D out;
        at.track->getPose(float(at.which), nullptr, &out);
        if (!at.which) out.y += 3.14159265f;
        const float base = onThePiece ? out.y + 3.14159265f : out.y;
        Vector3D from[2];
        for (int sign : {0, 1}) {
            const float h = base + (sign ? 1.0f : -1.0f) * degrees * 3.14159265f / 180.0f;
            from[sign] = at.position() + Vector3D(std::sin(h), 0, std::cos(h)) * reach;
            from[sign].y = 0.0f;
        }
        *start = clearance(from[0]) > clearance(from[1]) ? from[0] : from[1];
        return clearance(*start) >= 4.0f && fixtures::openGround(*this, *start);
    }

    // A piece laid in join mode (G) from the ground, 5 to 35 degrees off
    // line, to a joined end of a plain piece (pointed at that end or the one
    // across it, the stray on either side of the meeting point): within 20
    // degrees it takes a place of the joint on its side, beyond it stays
    // free, and the message line says so. The plain piece deleted and laid
    // again: a train runs from the track before onto it. The stray deleted,
    // the network saved and loaded is the original. False when the ground
    // there is not open.
    bool strayAtAJoinedEnd(Scene::Track* piece, std::mt19937& random, int only = -1) {
        const uint8_t which = only >= 0 ? uint8_t(only) : uint8_t(random() % 2);
        const End at{piece, which}, beside = across(piece, which);
        if (!beside.track) return false;
        const bool onThePiece = random() % 2, pointAtThePiece = random() % 2;
        const float drawn = 5.0f + float(random() % 31);
        Vector3D start;
        if (!strayStart(at, drawn, onThePiece, 25.0f, &start)) return false;
        SCOPED_TRACE(std::string("stray ") + std::to_string(int(drawn)) + " degrees " +
                     (onThePiece ? "on the piece's side" : "beside the track across") + " at " + names->end(piece, which));
        Scene::Track *stray = nullptr, *laid = nullptr;
        Across a;
        return relay({
            laying("stray laid", &stray, start, (pointAtThePiece ? at : beside).inward(1.5f), EditorTrackJoin),
            checking("the stray joins within 20 degrees", [&] {
                // How far it turns off the track on its side of the meeting
                // point (the track end's direction out of its piece against
                // the stray's).
                const Scene::TrackJoint* side = onThePiece ? at.joint() : beside.joint();
                Vector3D P, A, B;
                stray->getPose(1.0f, nullptr, &B);
                if (side && side->pose(&P, &A)) {
                    const Vector3D u = Vector3D(0, 0, 1) * Matrix4x4::rotation(A),
                                   v = Vector3D(0, 0, 1) * Matrix4x4::rotation(B);
                    const float cosine = std::max(-1.0f, std::min(1.0f, u.x * v.x + u.y * v.y + u.z * v.z));
                    const float degrees = std::acos(cosine) * 180.0f / 3.14159265f;
                    if (std::fabs(degrees - 20.0f) > 1.0f) {
                        EXPECT_EQ(isFree(stray->endJoint), degrees > 20.0f) << degrees << " degrees: " << message();
                    }
                }
                if (isFree(stray->endJoint)) {
                    EXPECT_NE(message().find("piece's end"), std::string::npos) << message();
                }
            }),
            given("the piece's ends", [&] { return a.read(piece); }),
            deleting("the piece deleted", piece).orNotRun(),
            laying("the piece laid again", &laid, acrossStart(a), acrossEnd(a),
                   [&] { return modeBetween(a.from(world()), a.to(world())); }),
            checking("a train runs onto the piece laid again", [&] { EXPECT_EQ(onFrom(a.from(world()), 3.0f), laid); }),
            deleting("the stray deleted", [&] { return stray; }),
        });
    }

    // A siding laid in curve mode (C) from the end of the piece before a
    // switch's single side, where the two meet at a plain joint; then that
    // piece, the single side or both deleted and laid again in an order
    // drawn. After every step the network is sound, and at the end a train
    // from the piece before runs on into the single side with the switch
    // thrown either way. The siding deleted, the original.
    bool sidingBesideASwitch(Scene::Track* single, std::mt19937& random) {
        uint8_t far = 0;
        Scene::TrackJoint* turnoutAcross = nullptr;
        for (uint8_t which = 0; which < 2; ++which) {
            Scene::TrackJoint* j = which ? single->endJoint : single->startJoint;
            if (j && j->partner && j->partner->branches.size() > 1) turnoutAcross = j->partner, far = uint8_t(1 - which);
        }
        Scene::TrackJoint* plain = far ? single->endJoint : single->startJoint;
        if (!turnoutAcross || !plain || !plain->partner || plain->branches.size() != 1 ||
            plain->partner->branches.size() != 1)
            return false;
        const End before = across(single, far);
        const End legEnd = across(single, uint8_t(1 - far));
        const End beforeFrom = before.track ? across(before.track, uint8_t(1 - before.which)) : End();
        if (!before.track || !legEnd.track || !beforeFrom.track || !turnoutAcross->carrier ||
            !turnoutAcross->carrier->junction)
            return false;
        const std::string junction = SceneLink::junctionName(*turnoutAcross->carrier->junction).c_str();
        const Vector3D beforeFar = beforeFrom.position();
        const uint32_t legId = legEnd.track->id;
        const uint8_t legWhich = legEnd.which;
        const int plan = int(random() % 4);  // before; single side; both, before first; both, single side first
        SCOPED_TRACE("siding beside " + junction + ", plan " + std::to_string(plan));
        std::vector<int> going;  // 1: the single side
        if (plan != 1) going.push_back(0);
        if (plan != 0) going.push_back(1);
        if (plan == 3) std::reverse(going.begin(), going.end());
        std::vector<int> back = going;
        if (random() % 2) std::reverse(back.begin(), back.end());
        Scene::Track *siding = nullptr, *beforeNow = before.track, *singleNow = single;
        const Vector3D joint = before.position();
        const auto endAt = [joint](Scene::Track* t) {
            return End{t, uint8_t((t->end.position - joint).length() < 0.15f)};
        };
        Steps steps = {layingASiding("siding laid", &siding, before).orNotRun()};  // no open ground beside
        for (int isSingle : going)
            steps.push_back(deleting(isSingle ? "the single side deleted" : "the piece before deleted",
                                     isSingle ? singleNow : beforeNow)
                                .orNotRun());
        steps.push_back(saving());
        for (size_t k = 0; k < back.size(); ++k) {
            const bool isSingle = back[k];
            // Each from the end that stays to the end across the plain joint
            // (the siding's start while the other piece is away).
            const bool otherBack = back.size() == 1 || k == 1;
            Scene::Track* const* other = isSingle ? &beforeNow : &singleNow;
            const std::function<End()> to = [&siding, other, otherBack, endAt] {
                return !otherBack ? End{siding, 0} : endAt(*other);
            };
            const std::function<End()> from = [this, isSingle, legId, legWhich, beforeFar] {
                return isSingle ? end(legId, legWhich) : fixtures::endAt(world(), beforeFar, nullptr);
            };
            steps.push_back(laying(isSingle ? "the single side laid again" : "the piece before laid again",
                                   isSingle ? &singleNow : &beforeNow, from, to,
                                   [from, to] { return modeBetween(from(), to()); }));
        }
        for (uint8_t position : {1, 0}) {
            steps.push_back(throwing(junction, position));
            steps.push_back(checking("on into the single side", [&, position] {
                EXPECT_EQ(onFrom(endAt(beforeNow), 2.0f), singleNow) << "on into the single side, thrown "
                                                                         << int(position);
            }));
        }
        steps.push_back(deleting("the siding deleted", [&] { return siding; }));
        return relay(steps);
    }

    // A piece laid over the whole of another, from the track before it to
    // the track after it (S where they meet in line, else G): a plain piece,
    // a switch's leg, its single side or a crossover's diagonal. A train from
    // the track before keeps to the old piece. Then the old piece or the new
    // one deleted: the original, the new piece in the old one's places.
    bool laidOverTheWhole(Scene::Track* piece, std::mt19937& random) {
        Across a;
        if (!a.read(piece)) return false;
        const End from = a.from(world()), to = a.to(world());
        const Scene::Track* before = onFrom(from, 3.0f);
        const bool old = random() % 2;
        Scene::Track* over = nullptr;
        return relay({
            laying("laid over the whole", &over, from, to, relayMode(piece, from, to)),
            checking("a train keeps to the line", [&] { EXPECT_EQ(onFrom(a.from(world()), 3.0f), before); }),
            deleting(old ? "the old piece deleted" : "the new piece deleted", [&] { return old ? piece : over; })
                .orNotRun(),
        });
    }

    // A point on open ground `aside` metres beside the point `along` metres
    // from the end of a piece, on the side farther from other track; false
    // when neither side is open.
    bool besidePiece(const End& e, float along, float aside, Vector3D* point) {
        Vector3D at, angles;
        e.track->getPoseAtDistance(e.which ? e.track->length - along : along, &at, &angles);
        const Vector3D side(std::cos(angles.y), 0.0f, -std::sin(angles.y));
        Vector3D sides[2] = {at + side * aside, at - side * aside};
        if (clearance(sides[1]) > clearance(sides[0])) std::swap(sides[0], sides[1]);
        for (const Vector3D& p : sides)
            if (clearance(p) > 3.0f && fixtures::openGround(*this, p)) {
                *point = Vector3D(p.x, 0.0f, p.z);
                return true;
            }
        return false;
    }

    // The piece deleted and laid again in the mode (found before the
    // delete) from the track before it to the track after it, kept in
    // `*into`: not run where the piece cannot be clicked.
    Steps layingAgain(const std::string& what, Scene::Track* piece, Now<int> mode, Scene::Track** into) {
        struct Again {
            Across a;
            int key = 0;
        };
        const auto again = std::make_shared<Again>();
        return {
            given(what + "'s ends",
                  [again, piece, mode] {
                      again->key = mode();
                      return again->a.read(piece);
                  }),
            deleting(what + " deleted", piece).orNotRun(),
            laying(what + " laid again", into, [this, again] { return again->a.from(world()); },
                   [this, again] { return again->a.to(world()); }, [again] { return again->key; }),
        };
    }

    // S or C pressed at a joined end instead of G: a piece laid from the end
    // of the track across a plain piece's joint back over that piece (S: in
    // line over 20 to 90 per cent of it; C: a curve leaving it). It takes a
    // further place, not the line. The plain piece deleted (the line stops
    // where it lay, or at the end of the part of it laid back with S, which
    // takes its place) and laid again: the line runs over it; the piece laid
    // back deleted, the original.
    bool laidBackAtAJoinedEnd(Scene::Track* piece, std::mt19937& random) {
        const uint8_t which = uint8_t(random() % 2);
        const End across_ = across(piece, which);
        Across a;
        if (!across_.track || !a.read(piece)) return false;
        const bool curve = random() % 2;
        const float part = 0.2f + 0.7f * float(random() % 1000) / 1000.0f;
        const int mode = relayMode(piece, a.from(world()), a.to(world()));
        Vector3D pointer;
        if (!besidePiece(End{piece, which}, part * piece->length, curve ? 4.0f : 5.0f, &pointer)) return false;
        SCOPED_TRACE(std::string(curve ? "C" : "S") + " pressed at " + names->end(piece, which) + ", back over " +
                     std::to_string(int(part * 100)) + " per cent");
        Scene::Track *back = nullptr, *laid = nullptr;
        // Not run where the pointer met something else there.
        Steps steps = {laying("laid back over the piece", &back, across_, pointer, part * piece->length,
                              curve ? EditorTrackCurve : EditorTrackStraight)
                           .orNotRun()};
        append(steps, layingAgain("the piece", piece, mode, &laid));
        append(steps, {checking("a train runs onto the piece laid again",
                                [&] { EXPECT_EQ(onFrom(a.from(world()), 3.0f), laid); }),
                       deleting("the piece laid back deleted", [&] { return back; })});
        return relay(steps);
    }

    // Where a stray laid with G goes: from open ground 25 m off, 5 to 15
    // degrees off the piece's course on its side, to the end `at` (pointed
    // at that end or the one across it); false where the ground there is
    // not open.
    bool strayTowards(const End& at, std::mt19937& random, Vector3D* start, Vector3D* to) {
        const float drawn = 5.0f + float(random() % 11);
        const bool pointAtThePiece = random() % 2;
        if (!strayStart(at, drawn, true, 25.0f, start)) return false;
        const End beside = across(at.track, at.which);
        if (!pointAtThePiece && !beside.track) return false;
        *to = (pointAtThePiece ? at : beside).inward(1.5f);
        return true;
    }

    // A straight plain piece deleted and laid back with S in two parts, from
    // either end first, split 30 to 70 per cent along; before it, perhaps a
    // stray laid with G at one of its joined ends (the delete then keeps the
    // piece's place, vacant, and says so), and perhaps the map saved and
    // opened again after the delete. The first part takes the place: after
    // the second a train runs through both ways; the stray deleted, the
    // original.
    bool laidBackInParts(Scene::Track* piece, std::mt19937& random) {
        Across a;
        if (!a.read(piece)) return false;
        const std::shared_ptr<const Scene::Track> course = piece->outline();
        const bool withStray = random() % 2, reopened = random() % 2, fromTheEnd = random() % 2;
        // S lays each part along the piece: the track it is laid from runs
        // straight on over the whole piece.
        if (modeBetween(fromTheEnd ? a.to(world()) : a.from(world()), fromTheEnd ? a.from(world()) : a.to(world())) !=
            EditorTrackStraight)
            return false;
        const float part = 0.3f + 0.4f * float(random() % 1000) / 1000.0f;
        SCOPED_TRACE(std::string("laid back in parts at ") + std::to_string(int(part * 100)) + " per cent" +
                     (fromTheEnd ? ", from its end first" : ", from its start first") +
                     (withStray ? ", a stray beside" : "") + (reopened ? ", opened again after the delete" : ""));
        Vector3D strayFrom, strayTo;
        if (withStray && !strayTowards(End{piece, uint8_t(random() % 2)}, random, &strayFrom, &strayTo)) return false;
        Vector3D split;
        course->getPose(fromTheEnd ? 1.0f - part : part, &split, nullptr);
        const auto first = [&] { return fromTheEnd ? a.to(world()) : a.from(world()); };
        const auto last = [&] { return fromTheEnd ? a.from(world()) : a.to(world()); };
        Scene::Track *stray = nullptr, *one = nullptr, *two = nullptr;
        uint32_t strayId = 0;
        // The first part's free end: the one away from the track it was
        // laid from.
        const auto onesEnd = [&] {
            return (one->start.position - first().position()).length() < 0.15f ? End{one, 1} : End{one, 0};
        };
        Steps steps = {
            laying("stray laid", &stray, strayFrom, strayTo, EditorTrackJoin).onlyIf(withStray).orNotRun(),
            // Found by its id after the map was opened again.
            checking("the stray's id", [&] { strayId = stray->id; }).onlyIf(withStray),
            deleting("the piece deleted", piece).orNotRun(),
        };
        if (reopened) append(steps, reopening());
        append(steps, {
            given("open ground where the parts meet", [&] { return fixtures::openGround(*this, split); }),
            laying("the first part laid", &one, first, split, part * course->length, EditorTrackStraight),
            checking("the first part ends where it was pointed",
                     [&] { EXPECT_LT((onesEnd().position() - split).length(), 0.5f); }),
            laying("the second part laid", &two, onesEnd, last, EditorTrackStraight),
            checking("a train runs onto both parts",
                     [&] {
                         EXPECT_EQ(onFrom(first(), 3.0f), one) << "onto the first part";
                         EXPECT_EQ(onFrom(last(), 3.0f), two) << "onto the second part";
                     }),
            deleting("the stray deleted", [&] { return world().tracks[strayId]; })
                .when([&] { return strayId && world().tracks.count(strayId); }),
            saving(),
        });
        return relay(steps, TheNetworkAsSaved);
    }

    // A plain piece deleted, a short piece laid by mistake with S from the
    // track at one of its ends (where that track runs on in line over the
    // piece) back along its way (30 to 80 per cent, 3 m short of the far
    // end at least), the piece laid again from end to end, the mistake
    // deleted: the piece laid again takes the line from the mistake, which
    // ends free; the original.
    bool mistakeFirst(Scene::Track* piece, std::mt19937& random) {
        Across a;
        if (!a.read(piece)) return false;
        const std::shared_ptr<const Scene::Track> course = piece->outline();
        const int mode = relayMode(piece, a.from(world()), a.to(world()));
        bool atTheEnd = random() % 2;
        // Pointed 3 m short of the track end across the gap at least: nearer,
        // the pointer finds that free end, and the mistake closes the gap.
        const float part =
            std::min(0.3f + 0.5f * float(random() % 1000) / 1000.0f, 1.0f - 3.0f / course->length);
        // S lays the mistake along the piece's way from an end where the
        // track there runs on in line over the piece; where the line bends
        // there it keeps the bent heading: a stray, not a mistake.
        auto inLineFrom = [&](bool theEnd) {
            return modeBetween(theEnd ? a.to(world()) : a.from(world()), theEnd ? a.from(world()) : a.to(world())) ==
                   EditorTrackStraight;
        };
        if (!inLineFrom(atTheEnd)) atTheEnd = !atTheEnd;
        if (!inLineFrom(atTheEnd)) return false;
        SCOPED_TRACE(std::string("a mistake first at the piece's ") + (atTheEnd ? "end, " : "start, ") +
                     std::to_string(int(part * 100)) + " per cent");
        Vector3D pointer;
        course->getPose(atTheEnd ? 1.0f - part : part, &pointer, nullptr);
        const auto at = [&] { return atTheEnd ? a.to(world()) : a.from(world()); };
        Scene::Track *mistake = nullptr, *laid = nullptr;
        return relay({
            deleting("the piece deleted", piece).orNotRun(),
            given("open ground where the mistake ends", [&] { return fixtures::openGround(*this, pointer); }),
            laying("a mistake laid", &mistake, at, pointer, part * course->length, EditorTrackStraight),
            laying("the piece laid again", &laid, acrossStart(a), acrossEnd(a), mode),
            checking("onto the piece laid again", [&] { EXPECT_EQ(onFrom(at(), 3.0f), laid); }),
            deleting("the mistake deleted", [&] { return mistake; }),
        });
    }

    // A plain piece deleted, a stray laid with G from the ground to the
    // track at one of its ends (it joins that end), the piece laid again
    // from end to end: it takes the line from the stray, which ends free;
    // the stray deleted, the original.
    bool strayFirst(Scene::Track* piece, std::mt19937& random) {
        Across a;
        if (!a.read(piece)) return false;
        const int mode = relayMode(piece, a.from(world()), a.to(world()));
        const bool atTheEnd = random() % 2;
        SCOPED_TRACE(std::string("a stray first at the piece's ") + (atTheEnd ? "end" : "start"));
        // From the side the piece lay on, 5 to 15 degrees off the track's
        // line there.
        const float degrees = 5.0f + float(random() % 11);
        const auto at = [&] { return atTheEnd ? a.to(world()) : a.from(world()); };
        Vector3D start;
        Scene::Track *stray = nullptr, *laid = nullptr;
        return relay({
            deleting("the piece deleted", piece).orNotRun(),
            given("open ground for the stray", [&] { return strayStart(at(), degrees, false, 20.0f, &start); }),
            // Joined to the free end, the stray takes the line from it, as
            // the message line says: a walk runs onto it until the piece is
            // back.
            laying("the stray laid", &stray, [&] { return start; }, [&] { return at().inward(1.5f); }, EditorTrackJoin)
                .orNotRun()
                .ontoAStray(),
            checking("the stray takes the line, as said",
                     [&] {
                         EXPECT_NE(message().find("a train off that track runs onto this piece"), std::string::npos)
                             << message();
                     }),
            laying("the piece laid again", &laid, acrossStart(a), acrossEnd(a), mode),
            checking("onto the piece laid again, not the stray", [&] { EXPECT_EQ(onFrom(at(), 3.0f), laid); }),
            deleting("the stray deleted", [&] { return stray; }),
        });
    }

    // At a joined end of a plain piece, where the line runs on into the next
    // piece: a curve laid on from that end with C, then a straight with S
    // from the same end. Neither takes the line; the next piece deleted and
    // laid again takes it back; both deleted, the original.
    bool curveThenStraight(Scene::Track* piece, std::mt19937& random) {
        const uint8_t which = uint8_t(random() % 2);
        const End at{piece, which}, next = across(piece, which);
        Across a;
        if (!next.track || !a.read(next.track)) return false;
        const float along = std::min(15.0f, next.track->length * 0.8f);
        Vector3D pointer;
        Scene::Track *curve = nullptr, *straight = nullptr, *laid = nullptr;
        Steps steps = {
            layingASiding("a curve laid on from the end", &curve, at).orNotRun(),  // no open ground beside
            laying("a straight laid on from the same end", &straight, at, [&] { return pointer; }, along,
                   EditorTrackStraight)
                .when([&] { return besidePiece(next, along, 5.0f, &pointer); })
                .orLeftOut(),
            checking("the line runs on into the next piece", [&] { EXPECT_EQ(onFrom(at, 3.0f), next.track); }),
        };
        append(steps, layingAgain("the next piece", next.track,
                                  [&] { return relayMode(next.track, a.from(world()), a.to(world())); }, &laid));
        append(steps, {
            checking("the line runs on into the piece laid again", [&] { EXPECT_EQ(onFrom(at, 3.0f), laid); }),
            deleting("the curve deleted", [&] { return curve; }),
            deleting("the straight deleted", [&] { return straight; }).when([&] { return straight != nullptr; }),
        });
        return relay(steps);
    }

    // The end of the piece away from the point.
    static End farEnd(Scene::Track* piece, const Vector3D& from) {
        return End{piece, uint8_t((piece->start.position - from).length() < (piece->end.position - from).length())};
    }
    // Whether the pointer aimed at the point meets track there.
    bool pointsAtTrack(const Vector3D& point) {
        aim(point);
        Vector3D at, pose;
        Scene::TerrainTile* tile = nullptr;
        TrackPosition on;
        if (!world().pick(&at, &pose, &tile, &on) || !on.track) return false;
        on.track->getPose(on.t, &at, nullptr);
        return std::hypot(at.x - point.x, at.z - point.z) < 0.5f;
    }
    // Where to aim for the pointer to meet the ground or track at the point
    // (within 5 cm across the ground), moved as a user moves the mouse:
    // where the ground lies below the track, a point beyond it. `*met`
    // false where no aim meets it.
    Vector3D pointerFor(const Vector3D& wanted, bool* met) {
        Vector3D aimAt = wanted;
        *met = false;
        for (int move = 0; move < 6 && !*met; ++move) {
            aim(aimAt);
            Vector3D at, pose;
            Scene::TerrainTile* tile = nullptr;
            TrackPosition on;
            if (!world().pick(&at, &pose, &tile, &on)) {
                // Past the track the ray met no ground (no tile there): aimed
                // at the ground's level instead.
                if (aimAt.y == 0.0f) break;
                aimAt.y = 0.0f;
                continue;
            }
            if (on.track) on.track->getPose(on.t, &at, nullptr);
            *met = std::hypot(at.x - wanted.x, at.z - wanted.z) < 0.05f && std::fabs(at.y - wanted.y) < 1.0f;
            aimAt.x += wanted.x - at.x;
            aimAt.z += wanted.z - at.z;
        }
        return aimAt;
    }
    // Whether the line runs straight on out of the end `first` over the
    // piece and `ahead` metres into the piece at `other`, 10 m long at least:
    // each point within 2 cm of the line out of `first`.
    static bool straightThrough(const End& first, const Scene::Track* piece, const End& other, float ahead) {
        if (!first.track || !other.track || other.track->length < 10.0f) return false;
        const Vector3D p0 = first.position(), u = (p0 - first.inward(1.0f)).normalized();
        std::vector<Vector3D> points = {other.position(), other.inward(ahead * 0.5f), other.inward(ahead)};
        for (float t : {0.25f, 0.5f, 0.75f}) {
            Vector3D p;
            piece->getPose(t, &p, nullptr);
            points.push_back(p);
        }
        for (const Vector3D& p : points) {
            const Vector3D d = p - p0;
            if ((d - u * d.dot(u)).length() > 0.02f) return false;
        }
        return true;
    }
    // The point on a piece's course `along` metres from the end at `from`.
    static Vector3D onCourse(const Scene::Track& course, const Vector3D& from, float along) {
        const bool fromItsStart = (course.start.position - from).length() < (course.end.position - from).length();
        Vector3D p;
        course.getPoseAtDistance(fromItsStart ? along : course.length - along, &p, nullptr);
        return p;
    }
    // The ends across a piece where the line runs straight through it:
    // `first` drawn, `other` across; false where the line does not run
    // straight `ahead` metres on into the next piece.
    bool straightEnds(Scene::Track* piece, std::mt19937& random, float ahead, End* first, End* other) {
        Across a;
        if (!a.read(piece)) return false;
        const bool fromTheEnd = random() % 2;
        *first = fromTheEnd ? a.to(world()) : a.from(world());
        *other = fromTheEnd ? a.from(world()) : a.to(world());
        return straightThrough(*first, piece, *other, ahead);
    }

    // A piece laid too long: a plain piece where the line runs straight
    // deleted, then S from the track at one of its ends to 3 to 4 m past
    // where it ended, over the next piece, where its end lies free (said).
    // Then the line laid back with S in two parts, from the same end (the
    // first part ending where pointed, over the piece too long) and from the
    // first part's end to 0.7 m short of the next piece's free end (the
    // pointer there finds it); the piece too long deleted before the parts
    // or after them. A train runs over both parts; the original.
    bool tooLongThenInParts(Scene::Track* piece, std::mt19937& random) {
        const float past = 3.0f + float(random() % 1000) / 1000.0f;
        const float part = 0.3f + 0.4f * float(random() % 1000) / 1000.0f;
        const bool partsFirst = random() % 2;
        End first, other;
        if (!straightEnds(piece, random, past + 2.0f, &first, &other)) return false;
        const std::shared_ptr<const Scene::Track> course = piece->outline();
        const float length = piece->length;
        const Vector3D pastPoint = other.inward(past);
        if (!pointsAtTrack(pastPoint)) return false;  // an object stands there
        SCOPED_TRACE("laid " + std::to_string(past).substr(0, 4) + " m too long from " +
                     names->end(first.track, first.which) + ", parts at " + std::to_string(int(part * 100)) +
                     " per cent" + (partsFirst ? ", laid before the piece too long is deleted" : ""));
        const Vector3D split = onCourse(*course, first.position(), part * length);
        Vector3D splitAim, shortOf;
        Scene::Track *tooLong = nullptr, *one = nullptr, *two = nullptr;
        const auto onesEnd = [&] { return farEnd(one, first.position()); };
        const RelayStep tooLongGoes = deleting("the piece too long deleted", [&] { return tooLong; });
        return relay({
            deleting("the piece deleted", piece).orNotRun(),
            laying("laid too long", &tooLong, first, pastPoint, length + past, EditorTrackStraight),
            checking("its end lies free over the next piece, said",
                     [&] {
                         const End longEnd = farEnd(tooLong, first.position());
                         EXPECT_LT((longEnd.position() - pastPoint).length(), 0.3f) << "the piece ends where pointed";
                         EXPECT_TRUE(isFree(longEnd.joint()));
                         EXPECT_NE(message().find("where track ends free on other track, not joined to it"),
                                   std::string::npos)
                             << message();
                     }),
            tooLongGoes.onlyIf(!partsFirst),
            // Where the ground there lies far below the track, or is not
            // there, the pointer cannot be put on it.
            given("the pointer meets the course where the parts end",
                  [&] {
                      bool met = false, metToo = false;
                      splitAim = pointerFor(split, &met);
                      shortOf = pointerFor(onCourse(*course, other.position(), 0.7f), &metToo);
                      return met && metToo;
                  }),
            laying("the first part laid", &one, first, [&] { return splitAim; }, part * length, EditorTrackStraight),
            checking("the first part ends where pointed",
                     [&] { EXPECT_LT((onesEnd().position() - split).length(), 0.3f); }),
            laying("the second part laid", &two, [&] { return onesEnd().inward(1.0f); }, [&] { return shortOf; },
                   EditorTrackStraight),
            checking("the second part joins the next piece's end",
                     [&] {
                         const End twosEnd = farEnd(two, onesEnd().position());
                         EXPECT_LT((two->start.position - onesEnd().position()).length(), 0.01f)
                             << "from the first part's end";
                         EXPECT_LT((twosEnd.position() - other.position()).length(), 0.01f)
                             << "to the next piece's end";
                         EXPECT_FALSE(isFree(twosEnd.joint())) << "joined there: " << message();
                     }),
            tooLongGoes.onlyIf(partsFirst),
            checking("a train runs over both parts",
                     [&] {
                         EXPECT_EQ(onFrom(first, 3.0f), one) << "onto the first part";
                         EXPECT_EQ(onFrom(other, 3.0f), two) << "onto the second part";
                     }),
        });
    }

    // Two pieces that overlap: a plain piece 20 m long at least where the
    // line runs straight deleted, S from the track at one of its ends to 50
    // to 65 per cent along, then S from the track at its other end back over
    // the first piece, 3 to 5 m past its end: both ends lie free over the
    // other piece (said). Mended: either piece deleted, the gap laid with S
    // from the free end of the one left to the track. The original.
    bool overlapThenMended(Scene::Track* piece, std::mt19937& random) {
        const float part = 0.5f + 0.15f * float(random() % 1000) / 1000.0f;
        const float overlap = 3.0f + 2.0f * float(random() % 1000) / 1000.0f;
        const bool secondGoes = random() % 2;
        End first, other;
        if (!straightEnds(piece, random, 0.0f, &first, &other)) return false;
        const std::shared_ptr<const Scene::Track> course = piece->outline();
        const float length = piece->length;
        SCOPED_TRACE("overlapping from " + names->end(first.track, first.which) + " at " +
                     std::to_string(int(part * 100)) + " per cent by " + std::to_string(overlap).substr(0, 4) +
                     " m, the " + (secondGoes ? "second" : "first") + " deleted");
        const Vector3D split = onCourse(*course, first.position(), part * length);
        const Vector3D back = onCourse(*course, first.position(), part * length - overlap);
        Vector3D splitAim;
        Scene::Track *one = nullptr, *two = nullptr, *gap = nullptr;
        const auto onesEnd = [&] { return farEnd(one, first.position()); };
        const auto twosEnd = [&] { return farEnd(two, other.position()); };
        const End to = secondGoes ? other : first;
        return relay({
            deleting("the piece deleted", piece).orNotRun(),
            // Where the ground there lies far below the track, or is not
            // there, the pointer cannot be put on it.
            given("the pointer meets the course where the first piece ends",
                  [&] {
                      bool met = false;
                      splitAim = pointerFor(split, &met);
                      return met;
                  }),
            laying("the first piece laid", &one, first, [&] { return splitAim; }, part * length, EditorTrackStraight),
            laying("the second piece laid over it", &two, other, back, (1.0f - part) * length + overlap,
                   EditorTrackStraight),
            checking("both ends lie free over the other piece, said",
                     [&] {
                         EXPECT_LT((twosEnd().position() - back).length(), 0.3f)
                             << "the second piece ends where pointed";
                         EXPECT_TRUE(isFree(onesEnd().joint()) && isFree(twosEnd().joint()));
                         EXPECT_NE(message().find("where track ends free on other track, not joined to it"),
                                   std::string::npos)
                             << message();
                     }),
            deleting(secondGoes ? "the second piece deleted" : "the first piece deleted",
                     [&] { return secondGoes ? two : one; }),
            laying("the gap laid", &gap, [&] { return secondGoes ? onesEnd() : twosEnd(); }, to, EditorTrackStraight),
            checking("a train runs over the gap",
                     [&] {
                         const End keptEnd = secondGoes ? onesEnd() : twosEnd();
                         EXPECT_LT((farEnd(gap, keptEnd.position()).position() - to.position()).length(), 0.01f);
                         EXPECT_EQ(onFrom(to, 3.0f), gap) << "onto the gap";
                         EXPECT_EQ(onFrom(secondGoes ? first : other, 3.0f), secondGoes ? one : two)
                             << "onto the piece kept";
                     }),
        });
    }

    // A lay pointed inside another piece near a free end: a plain piece
    // where the line runs straight deleted, S from the track at one of its
    // ends 3 to 4 m past where it ended (over the next piece's free end);
    // then the piece laid again with S from that end to the next piece, the
    // end (or, laid the other way, the start) pointed 0.5 to 2 m short of
    // the free end, on the piece too long. It ends (starts) at the free end
    // and joins it. The piece too long deleted: a train runs over the piece
    // laid again; the original.
    bool pointedInside(Scene::Track* piece, std::mt19937& random) {
        const float past = 3.0f + float(random() % 1000) / 1000.0f;
        const float inside = 0.5f + 1.5f * float(random() % 1000) / 1000.0f;
        const bool theStart = random() % 2;
        End first, other;
        if (!straightEnds(piece, random, past + 2.0f, &first, &other)) return false;
        const std::shared_ptr<const Scene::Track> course = piece->outline();
        const float length = piece->length;
        const Vector3D pastPoint = other.inward(past);
        if (!pointsAtTrack(pastPoint)) return false;  // an object stands there
        SCOPED_TRACE(std::string("the ") + (theStart ? "start" : "end") + " pointed " +
                     std::to_string(inside).substr(0, 4) + " m short of " + names->end(other.track, other.which) +
                     ", on a piece " + std::to_string(past).substr(0, 4) + " m too long");
        Vector3D pointer;
        const auto pointed = [&] { return pointer; };
        Scene::Track *tooLong = nullptr, *laid = nullptr;
        return relay({
            deleting("the piece deleted", piece).orNotRun(),
            laying("laid too long", &tooLong, first, pastPoint, length + past, EditorTrackStraight),
            given("the pointer meets the piece too long there",  // else something else stands there
                  [&] {
                      bool met = false;
                      pointer = pointerFor(onCourse(*course, other.position(), inside), &met);
                      return met;
                  }),
            theStart ? laying("laid again from the free end", &laid, pointed, first.inward(1.5f), EditorTrackStraight)
                     : laying("laid again to the free end", &laid, first.inward(1.5f), pointed, EditorTrackStraight),
            checking("it joins the free end",
                     [&] {
                         const End atOther = farEnd(laid, first.position());
                         EXPECT_LT((atOther.position() - other.position()).length(), 0.01f) << "at the free end";
                         EXPECT_TRUE(atOther.joint() && atOther.joint()->partner == other.joint())
                             << "joined to it: " << message();
                         EXPECT_LT((farEnd(laid, other.position()).position() - first.position()).length(), 0.01f);
                     }),
            deleting("the piece too long deleted", [&] { return tooLong; }),
            checking("a train runs over the piece laid again",
                     [&] {
                         EXPECT_EQ(onFrom(first, 3.0f), laid) << "onto the piece laid again";
                         EXPECT_EQ(onFrom(other, 3.0f), laid) << "and from the other side";
                     }),
        });
    }

    // A chord of a curve deleted and laid back from end to end with C, S or
    // G, a stray laid with G at one of its joints first or not. C and G lay
    // it where it lay, and it takes the line; S runs on in the heading of
    // the track it starts at and takes the place where it ends within
    // 0.15 m of where the chord ended, else its end is left free: either
    // way, where its end does not join the track there, the message line
    // says so, and the piece is deleted and laid again with G. The stray
    // deleted, the original.
    bool chordRelaid(Scene::Track* piece, std::mt19937& random) {
        Across a;
        if (!a.read(piece)) return false;
        const bool withStray = random() % 2, fromTheEnd = random() % 2;
        const int modeKeys[] = {EditorTrackCurve, EditorTrackStraight, EditorTrackJoin};
        const char* modeNames[] = {"C", "S", "G"};
        const int mode = int(random() % 3);
        SCOPED_TRACE(std::string("chord ") + names->end(piece, 0) + " laid back with " + modeNames[mode] +
                     (fromTheEnd ? " from its end" : " from its start") + (withStray ? ", a stray beside" : ""));
        Vector3D strayFrom, strayTo;
        if (withStray && !strayTowards(End{piece, uint8_t(random() % 2)}, random, &strayFrom, &strayTo)) return false;
        const auto from = [&] { return fromTheEnd ? a.to(world()) : a.from(world()); };
        const auto to = [&] { return fromTheEnd ? a.from(world()) : a.to(world()); };
        Scene::Track *stray = nullptr, *laid = nullptr;
        uint32_t strayId = 0;
        bool joined = true;
        const auto leftFree = [&] { return !joined; };
        return relay({
            laying("stray laid", &stray, strayFrom, strayTo, EditorTrackJoin).onlyIf(withStray).orNotRun(),
            checking("the stray's id", [&] { strayId = stray->id; }).onlyIf(withStray),
            deleting("the chord deleted", piece).orNotRun(),
            laying("the chord laid again", &laid, from, to, modeKeys[mode]),
            checking("the chord laid again joins the track, or says it does not",
                     [&] {
                         const End atTo = farEnd(laid, from().position());
                         joined = (atTo.position() - to().position()).length() < 0.15f && !isFree(atTo.joint());
                         if (modeKeys[mode] != EditorTrackStraight) {
                             EXPECT_TRUE(joined) << message();
                         }
                         EXPECT_EQ(onFrom(from(), 3.0f), laid) << "onto the chord laid again: " << message();
                         if (!joined) {
                             EXPECT_NE(message().find("free"), std::string::npos) << message();
                         }
                     }),
            deleting("the chord laid with S deleted", [&] { return laid; }).when(leftFree),
            laying("the chord laid again with G", &laid, from, to, EditorTrackJoin).when(leftFree),
            checking("onto the chord from the other side", [&] { EXPECT_EQ(onFrom(to(), 3.0f), laid); }),
            deleting("the stray deleted", [&] { return world().tracks[strayId]; })
                .when([&] { return strayId && world().tracks.count(strayId); }),
        });
    }

    // The line's end shortened: the piece at a free end deleted, and where
    // the line runs straight on into it, the piece before it too. Nothing
    // is cut: no delete, save or start of a mode says a cut. Laid back in
    // dynamic mode, each with its length, the original.
    bool shortenedAtItsEnd(Scene::Track* piece, std::mt19937& random) {
        const uint8_t joined = isFree(piece->startJoint) ? 1 : 0;
        if (!isFree(joined ? piece->startJoint : piece->endJoint)) return false;
        std::vector<Scene::Track*> going = {piece};
        // Each piece to lay back: from the end before it, to the point
        // where it ended, with its length.
        struct Back {
            uint32_t fromId;
            uint8_t fromEnd;
            Vector3D to;
            float length;
        };
        std::vector<Back> backs;
        auto backOf = [&](Scene::Track* t, uint8_t joinedEnd, Back* back) {
            if (!fixtures::endAcross(t, joinedEnd, &back->fromId, &back->fromEnd)) return false;
            back->to = joinedEnd ? t->start.position : t->end.position;
            back->length = t->length;
            const End from = end(back->fromId, back->fromEnd);
            return modeBetween(from, End{t, uint8_t(1 - joinedEnd)}) == EditorTrackStraight;
        };
        Back first;
        if (!backOf(piece, joined, &first)) return false;
        backs.push_back(first);
        const End before = across(piece, joined);
        Back second;
        const bool plainBefore = before.track && before.track->startJoint && before.track->endJoint &&
                                 before.track->startJoint->branches.size() == 1 &&
                                 before.track->endJoint->branches.size() == 1 &&
                                 backOf(before.track, uint8_t(1 - before.which), &second);
        if (plainBefore && random() % 2) {
            going.push_back(before.track);
            backs.insert(backs.begin(), second);
        }
        SCOPED_TRACE("the line's end shortened at " + names->end(piece, uint8_t(1 - joined)) + " by " +
                     std::to_string(going.size()) + " pieces");
        Steps steps;
        for (Scene::Track* t : going) {
            steps.push_back(deleting("deleted", t).orNotRun());
            steps.push_back(
                checking("no cut said", [this] { EXPECT_FALSE(fixtures::saysACut(message())) << message(); }));
        }
        append(steps, reopening());
        steps.push_back(
            checking("no cut said at a start", [this] { EXPECT_EQ(Scene::cutsSaidAtStart(world()), ""); }));
        // Each from the end of the one laid back before it.
        std::vector<Scene::Track*> laid(backs.size());
        for (size_t k = 0; k < backs.size(); ++k) {
            const Now<End> from = k == 0 ? Now<End>([this, b = backs[0]] { return end(b.fromId, b.fromEnd); })
                                         : Now<End>([&laid, k, to = backs[k - 1].to] {
                                               Scene::Track* last = laid[k - 1];
                                               return (last->end.position - to).length() < 0.15f ? End{last, 1}
                                                                                                  : End{last, 0};
                                           });
            steps.push_back(laying("laid back", &laid[k], from, backs[k].to, backs[k].length, EditorTrackDynamic));
        }
        return relay(steps);
    }

    // A piece laid in join mode (G) in open ground across the way 1.5 to 2.4
    // m beyond a free end of the line, or beside it 1.5 to 2.5 m to its
    // side: the end is no cut, and nothing says one. Deleted, the original.
    bool acrossAFreeEnd(Scene::Track* piece, std::mt19937& random) {
        const uint8_t which = isFree(piece->endJoint) ? 1 : 0;
        if (!isFree(which ? piece->endJoint : piece->startJoint)) return false;
        const End at{piece, which};
        Vector3D out;
        piece->getPose(float(which), nullptr, &out);
        if (!which) out.y += 3.14159265f;
        const Vector3D ahead(std::sin(out.y), 0, std::cos(out.y)), side(ahead.z, 0, -ahead.x);
        const bool acrossTheWay = random() % 2;
        const float sign = random() % 2 ? 1.0f : -1.0f;
        Vector3D from, to;
        if (acrossTheWay) {
            const float beyond = 1.5f + 0.9f * float(random() % 1000) / 1000.0f;
            from = at.position() + ahead * beyond + side * (6.0f * sign);
            to = at.position() + ahead * beyond - side * (6.0f * sign);
        } else {
            const float off = 1.5f + float(random() % 1000) / 1000.0f;
            from = at.position() - ahead * 6.0f + side * (off * sign);
            to = at.position() + ahead * 6.0f + side * (off * sign);
        }
        from.y = to.y = 0.0f;
        // Open ground at both ends, away from other track's ends.
        for (const Vector3D& p : {from, to})
            if (clearance(p) < 1.0f || !fixtures::openGround(*this, p)) return false;
        SCOPED_TRACE(std::string(acrossTheWay ? "across the way beyond " : "beside ") + names->end(piece, which));
        Scene::Track* laid = nullptr;
        return relay({
            laying("laid", &laid, from, to, EditorTrackJoin),
            checking("no cut said",
                     [this] {
                         EXPECT_FALSE(fixtures::saysACut(message())) << message();
                         EXPECT_EQ(std::string(Scene::describeCuts(Scene::lineCuts(world())).c_str()), "");
                     }),
            saving(),
            checking("no cut said at the save", [this] { EXPECT_FALSE(fixtures::saysACut(message())) << message(); }),
            deleting("deleted", [&] { return laid; }),
        });
    }

    // A plain piece of the line deleted: the delete by itself names each
    // place where the line now stops, and so does Map > Save after it; laid
    // again from end to end, the original.
    bool plainDelete(Scene::Track* piece, std::mt19937& random) {
        Across a;
        if (!a.read(piece)) return false;
        const bool fromTheEnd = random() % 2;
        const End from = fromTheEnd ? a.to(world()) : a.from(world());
        const End to = fromTheEnd ? a.from(world()) : a.to(world());
        const int mode = relayMode(piece, from, to);
        SCOPED_TRACE("plain delete of " + names->end(piece, 0));
        Scene::Track* laid = nullptr;
        return relay({
            deleting("the piece deleted", piece).orNotRun(),
            checking("the delete says the cut",
                     [this] {
                         EXPECT_NE(message().find("The line is cut at "), std::string::npos) << message();
                         EXPECT_EQ(walks->stopsUnsaid(world(), message()), "") << "the delete said " << message();
                     }),
            saving(),
            checking("the save says the cut",
                     [this] { EXPECT_NE(message().find(" with the line cut at "), std::string::npos) << message(); }),
            laying("laid again", &laid, from, to, mode),
            checking("a train runs over the piece laid again",
                     [&] {
                         EXPECT_EQ(onFrom(from, 3.0f), laid) << "onto the piece laid again";
                         EXPECT_EQ(onFrom(to, 3.0f), laid) << "and from the other side";
                     }),
        });
    }

    // Objects > Edit object, a click on a piece at a switch a third of the
    // way from the switch, F8, a click on the line of another switch's
    // junction, which asks first: "Cancel" binds nothing; "Bind" binds the
    // switch to that junction (which then throws two switches, and the line
    // leads where it led with every junction at rest and every one thrown),
    // and a click on its own junction binds it back. The original.
    bool bindElsewhere(Scene::Track* piece, std::mt19937& random) {
        Scene::TrackJoint* turnout = nullptr;
        for (Scene::TrackJoint* j : {piece->startJoint, piece->endJoint}) {
            if (j && j->branches.size() > 1) turnout = j;
            if (j && j->partner && j->partner->branches.size() > 1) turnout = j->partner;
        }
        if (!turnout || !turnout->carrier || !turnout->carrier->junction) return false;
        Scene::TerrainObject* carrier = turnout->carrier;
        const std::string own = SceneLink::junctionName(*carrier->junction).c_str();
        std::vector<std::string> others;
        for (const sample::SwitchPlan& sw : sample::samplePlan().switches)
            if (sw.name != own) others.push_back(sw.name);
        const std::string other = others[random() % others.size()];
        TrafficControl::Junction* theirs = editor->controls.front()->findJunction(other.c_str());
        TrafficControl::Junction* ours = editor->controls.front()->findJunction(own.c_str());
        if (!theirs || !ours) return false;
        const bool bind = random() % 2;
        SCOPED_TRACE("switch " + own + " bound to " + other + (bind ? ", then back" : ", cancelled"));

        Vector3D at, point, start, end;
        turnout->pose(&point, nullptr);
        piece->getPose(0.0f, &start, nullptr);
        piece->getPose(1.0f, &end, nullptr);
        piece->getPose((start - point).length() < (end - point).length() ? 0.35f : 0.65f, &at, nullptr);
        return relay({
            acting("the piece selected",
                   [&] {
                       if (editor->panelShown) editor->onCommand(602);
                       editor->onCommand(302);
                       auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
                       if (!tool) return false;
                       aim(at);
                       click();
                       frame();
                       if (tool->selection.get() != piece->owner.get()) {
                           key(EditorCancel);
                           return false;  // something else under the mouse there
                       }
                       return true;
                   },
                   RelayStep::Nothing)
                .orNotRun(),
            // Bound elsewhere, that junction throws two switches.
            acting("bound",
                   [&] {
                       editor->onCommand(602);
                       frame();
                       Platform::clearShownMessages();
                       Platform::queueAnswer(bind ? 0 : 1);
                       EXPECT_TRUE(fixtures::clickJunction(*this, *theirs));
                       tick();
                       EXPECT_EQ(Platform::shownMessages().size(), 1u) << "the bind asks first";
                       EXPECT_EQ(turnout->carrier->junction, bind ? theirs : ours) << message();
                       return true;
                   },
                   RelayStep::TheWalks),
            acting("bound back",
                   [&] {
                       EXPECT_TRUE(fixtures::clickJunction(*this, *ours));
                       tick();
                       EXPECT_EQ(turnout->carrier->junction, ours) << message();
                       return true;
                   })
                .onlyIf(bind),
            acting("closed",
                   [&] {
                       Platform::clearShownMessages();
                       key(EditorCancel);
                       editor->onCommand(602);
                       frame();
                       return true;
                   },
                   RelayStep::Nothing),
        });
    }

    // Terrain > Remove, a click on the tile, "Remove" to the question what
    // goes with it, Escape.
    void removeTile(const Scene::TerrainTile& tile) {
        editor->onCommand(204);
        aim(Vector3D(tile.centre.x, 0.0f, tile.centre.z));
        Platform::queueAnswer(0);
        click();
        key(EditorCancel);
        frame();
    }
    // Terrain > Remove on the tile under a piece, answered "Remove": what
    // stays is sound, in the editor and saved.
    void removeTheTileOf(Scene::Track* piece) {
        Vector3D middle;
        piece->getPose(0.5f, &middle, nullptr);
        Scene::TerrainTile* tile = world().tileAt(middle);
        ASSERT_TRUE(tile);
        SCOPED_TRACE("tile " + std::to_string(tile->x) + ", " + std::to_string(tile->z) + " removed");
        relay({acting("the tile removed",
                      [&] {
                          removeTile(*tile);
                          EXPECT_EQ(world().tileAt(middle), nullptr);
                          return true;
                      }),
               saving()},
              ASoundSave);
    }

    // How a piece is laid again: from the end across its end `fromWhich` to
    // the end across its other end, or, towards the line's end, to the point
    // where it ended with its length, in the mode drawn.
    struct Relay {
        uint8_t fromWhich;
        Across across;
        bool toTheLinesEnd;
        float length;
        Vector3D toPoint;
        int key;
        std::string mode;
    };
    // The pieces deleted, the map saved, and each laid again as drawn, in an
    // order drawn; or, `laidOver`, S from the track before the piece to 30
    // to 70 per cent along it, the piece deleted where only it lies, the
    // rest laid with S. Saved, the network as made, and no message box.
    bool relaidAsDrawn(const std::vector<Scene::Track*>& pieces, const std::vector<Relay>& relays, bool laidOver,
                       std::mt19937& random) {
        Steps steps;
        Scene::Track* first = nullptr;
        Vector3D point;
        if (laidOver) {
            const Relay& r = relays[0];
            const float part = 0.3f + 0.4f * float(random() % 1000) / 1000.0f;
            pieces[0]->getPose(r.fromWhich ? 1.0f - part : part, &point, nullptr);
            steps = {
                laying("laid over the first part", &first, acrossStart(r.across), point, part * r.length, r.key),
                deleting("the old piece deleted", pieces[0]).orNotRun(),
                laying("the rest laid", nullptr,
                       [&] { return (first->end.position - point).length() < 0.15f ? End{first, 1} : End{first, 0}; },
                       acrossEnd(r.across), r.key),
                // The first part took the old piece's place: the line runs on
                // over both parts.
                checking("onto the first part",
                         [this, &relays, &first] { EXPECT_EQ(onFrom(relays[0].across.from(world()), 3.0f), first); }),
            };
        } else {
            // A piece under another object (a level crossing's deck) cannot
            // be clicked.
            for (Scene::Track* p : pieces) steps.push_back(deleting("deleted", p).orNotRun());
            steps.push_back(saving());
            std::vector<size_t> order(pieces.size());
            for (size_t k = 0; k < order.size(); ++k) order[k] = k;
            if (random() % 2) std::reverse(order.begin(), order.end());
            for (size_t k : order) {
                const Relay& r = relays[k];
                // Towards the line's end: dynamic mode to the point where the
                // piece ended, with its length.
                steps.push_back(r.toTheLinesEnd ? laying("laid again", nullptr, acrossStart(r.across), r.toPoint,
                                                         r.length, EditorTrackDynamic)
                                                : laying("laid again", nullptr, acrossStart(r.across),
                                                         acrossEnd(r.across), r.key));
            }
        }
        append(steps, {saving(), noMessageBox()});
        return relay(steps, TheNetworkAsSaved);
    }
};

// A switch's piece deleted with Objects > Edit object, the map saved, a
// piece laid from the track before it to the track after it (S, or G),
// Escape, saved: at X1B and at the depot ladder's YW1 the leg straight on
// and the single side, the Westgate crossover's diagonal, and the diverging
// legs of the ladder's YW2 and YW3, whose far ends meet the next depot track
// at an angle (G either way, and B). The network is
// the original one by joints, selections and the junction each switch
// follows. Then the relaid piece deleted, saved: as the first delete left
// it; laid once more, saved: the original again.
TEST_F(RelaidSwitchLeg, LaidAgainTheTurnoutIsWholeAndDeletedAgainAsTheFirstDeleteLeftIt) {
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D x1b = plan.rowPoint(sample::RowB, 110.0f), yw1 = plan.rowPoint(sample::RowA, -10.0f);
    const Vector3D yw2 = plan.rowPoint(sample::RowDepot, -40.0f), yw3 = plan.rowPoint(sample::RowDepot + 1, -70.0f);
    const struct {
        const char* name;
        Vector3D at;
        SwitchPiece piece;
        int key;
        bool fromTheFarEnd = false;  // laid towards the switch
    } rows[] = {
        {"X1B leg, S", x1b, StraightLeg, EditorTrackStraight},
        {"X1B leg, G", x1b, StraightLeg, EditorTrackJoin},
        {"YW1 leg, S", yw1, StraightLeg, EditorTrackStraight},
        {"YW1 leg, G", yw1, StraightLeg, EditorTrackJoin},
        {"X1B single side, S", x1b, SingleSide, EditorTrackStraight},
        {"X1B single side, G", x1b, SingleSide, EditorTrackJoin},
        {"YW1 single side, S", yw1, SingleSide, EditorTrackStraight},
        {"YW1 single side, G", yw1, SingleSide, EditorTrackJoin},
        {"X1 diagonal, G", x1b, DivergingLeg, EditorTrackJoin},
        // The ladder's diverging legs meet the next depot track 12.7 degrees
        // off line: join mode joins the ends it is pointed at.
        {"YW2 diverging leg, G", yw2, DivergingLeg, EditorTrackJoin},
        {"YW3 diverging leg, G", yw3, DivergingLeg, EditorTrackJoin},
        {"YW2 diverging leg, G towards the switch", yw2, DivergingLeg, EditorTrackJoin, true},
        {"YW2 diverging leg, B", yw2, DivergingLeg, EditorTrackSBend},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Platform::clearShownMessages();
        const std::string opened = openPristine();
        ASSERT_EQ(opened.find("Cannot"), std::string::npos) << opened;
        startRelay();
        ASSERT_EQ(lines(fixtures::jointFaults(world())), "");

        Scene::Track* piece = switchPiece(fixtures::switchJointAt(world(), row.at), row.piece);
        ASSERT_TRUE(piece);
        Across across;
        ASSERT_TRUE(across.read(piece));

        std::vector<std::string> deleted;
        Scene::Track* laid = nullptr;
        const auto layingIt = [&](const std::string& name) {
            return row.fromTheFarEnd ? laying(name, &laid, acrossEnd(across), acrossStart(across), row.key)
                                     : laying(name, &laid, acrossStart(across), acrossEnd(across), row.key);
        };
        relay(
            {
                deleting("deleted", piece),
                saving(),
                checking("the network as deleted",
                         [&] {
                             deleted = fixtures::jointGraph(world(), *names);
                             EXPECT_NE(deleted, original);
                         }),
                layingIt("laid again"),
                checkingTheNetwork("as made", &original),
                saving(),
                noMessageBox(),
                checkingTheSaved("saved as made", &original),
                deleting("the relaid piece deleted", [&] { return laid; }),
                saving(),
                checkingTheNetwork("as the first delete left it", &deleted),
                checkingTheSaved("saved as the first delete left it", &deleted),
                layingIt("laid a third time"),
                checkingTheNetwork("as made", &original),
                saving(),
                noMessageBox(),
            },
            TheNetworkAsSaved);
    }
}

// Both legs of X1B deleted, in either order, the map saved and opened again,
// then laid again in either order (the leg straight on with S, the diagonal
// with G): each leg takes its own place by where it lies, and the switch
// follows X1B as before.
TEST_F(RelaidSwitchLeg, BothLegsDeletedAndLaidAgainInEitherOrder) {
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D x1b = plan.rowPoint(sample::RowB, 110.0f);
    const struct {
        const char* name;
        SwitchPiece deletedFirst, laidFirst;
    } rows[] = {
        {"straight deleted first, laid first", StraightLeg, StraightLeg},
        {"straight deleted first, diagonal laid first", StraightLeg, DivergingLeg},
        {"diagonal deleted first, straight laid first", DivergingLeg, StraightLeg},
        {"diagonal deleted first, laid first", DivergingLeg, DivergingLeg},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Platform::clearShownMessages();
        openPristine();
        startRelay();
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1b);
        Across across[2];
        Scene::Track* legs[2] = {switchPiece(turnout, StraightLeg), switchPiece(turnout, DivergingLeg)};
        ASSERT_TRUE(across[0].read(legs[0]) && across[1].read(legs[1]));
        Steps steps;
        for (SwitchPiece leg : {row.deletedFirst, SwitchPiece(1 - row.deletedFirst)})
            steps.push_back(deleting("deleted", legs[leg]));
        append(steps, reopening());
        for (SwitchPiece leg : {row.laidFirst, SwitchPiece(1 - row.laidFirst)})
            steps.push_back(laying(leg == StraightLeg ? "straight laid" : "diagonal laid", nullptr,
                                   acrossStart(across[leg]), acrossEnd(across[leg]),
                                   leg == StraightLeg ? EditorTrackStraight : EditorTrackJoin));
        append(steps, {checkingTheNetwork("as made", &original), saving(), noMessageBox()});
        relay(steps, TheNetworkAsSaved);
    }
}

// Around the Westgate crossover every piece but the diagonal deleted: X1B's
// single side and leg straight on, then X1A's. The diagonal can follow one
// switch only: the other's joint keeps its junction on a carrier of its own.
// Saved, opened again, laid again in the other order: the original network,
// every switch's joint on a drawn piece again.
TEST_F(RelaidSwitchLeg, EachSwitchOfACrossoverKeepsItsJunctionWhenOnlyTheDiagonalIsLeft) {
    const sample::LinePlan plan = sample::samplePlan();
    openPristine();
    startRelay();
    const struct {
        Vector3D at;
        SwitchPiece piece;
    } steps[] = {{plan.rowPoint(sample::RowB, 110.0f), SingleSide},
                 {plan.rowPoint(sample::RowB, 110.0f), StraightLeg},
                 {plan.rowPoint(sample::RowA, 130.0f), SingleSide},
                 {plan.rowPoint(sample::RowA, 130.0f), StraightLeg}};
    Across across[4];
    Scene::Track* pieces[4];
    for (int k = 0; k < 4; ++k) {
        pieces[k] = switchPiece(fixtures::switchJointAt(world(), steps[k].at), steps[k].piece);
        ASSERT_TRUE(across[k].read(pieces[k])) << k;
    }
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(fixtures::deletePiece(*this, pieces[k])) << k;
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "") << k;
    }
    save();
    const std::string reopened = openSampleLine();
    ASSERT_EQ(reopened.find("Cannot"), std::string::npos) << reopened;
    const std::string left = lines(fixtures::jointGraph(world(), *names));
    EXPECT_NE(left.find("follows X1A direct"), std::string::npos) << left;
    EXPECT_NE(left.find("follows X1B direct"), std::string::npos) << left;
    // Each switch's single side from the track beyond it to the switch (its
    // leg is not there), then the leg from the track before it into the new
    // single side.
    for (int k : {2, 0}) {
        const End from = across[k].from(world()), to = across[k].to(world());
        const End beyond = from.track ? from : to;
        ASSERT_TRUE(beyond.track) << k;
        Scene::Track* single = fixtures::lay(*this, beyond, steps[k].at, 5.0f, {EditorTrackDynamic});
        ASSERT_TRUE(single) << k;
        const End legFrom = across[k + 1].from(world()).track ? across[k + 1].from(world()) : across[k + 1].to(world());
        ASSERT_TRUE(fixtures::lay(*this, legFrom, End{single, 1}, {EditorTrackStraight})) << k + 1;
    }
    EXPECT_EQ(difference(original, fixtures::jointGraph(world(), *names)), "") << "in the editor";
    // The switch's joint went back to a drawn piece, and its carrier of its
    // own with it.
    for (const Scene::TerrainTile* tile : world().tiles)
        for (const Scene::TerrainObject* object : tile->objects)
            EXPECT_FALSE(Scene::isOwnCarrier(*object)) << "object " << object->id;
    save();
    std::string faults;
    EXPECT_EQ(difference(original, savedGraph(*names, &faults)), "") << "saved and loaded";
    EXPECT_EQ(faults, "");
}

// Terrain > Remove on the tile that holds X1B's single side (and Westgate's
// platforms): the switch's joint with its junction goes to its leg straight
// on, on the next tile; saved and loaded, the switch still follows X1B.
TEST_F(RelaidSwitchLeg, RemovingTheTileOfASwitchsSingleSideKeepsItsJunction) {
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D x1bAt = plan.rowPoint(sample::RowB, 110.0f);
    openPristine();
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1bAt);
    Scene::Track* single = switchPiece(turnout, SingleSide);
    ASSERT_TRUE(single);
    auto* singleCarrier = dynamic_cast<Scene::TerrainObject*>(single->owner.get());
    ASSERT_TRUE(singleCarrier && singleCarrier->junction);
    Scene::TerrainTile* tile = singleCarrier->tile;
    const Scene::ObjectHandle gone = singleCarrier->handle();

    removeTile(*tile);
    ASSERT_FALSE(gone.isAlive());
    turnout = fixtures::switchJointAt(world(), x1bAt);
    ASSERT_TRUE(turnout);
    EXPECT_EQ(fixtures::follows(fixtures::jointCarriers(world())[turnout].front()), "follows X1B direct state 0");
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    save();
    openSampleLine();
    turnout = fixtures::switchJointAt(world(), x1bAt);
    ASSERT_TRUE(turnout);
    EXPECT_EQ(fixtures::follows(fixtures::jointCarriers(world())[turnout].front()), "follows X1B direct state 0");
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
}

// Maps saved before a deleted leg kept its place: the switch's joint has
// only the other leg, and where a piece was laid there and deleted again,
// neither it nor the joint across had a partner any more. Laying the leg
// again gives back the turnout as it was, the leg straight on first.
TEST_F(RelaidSwitchLeg, AMapSavedWithoutTheLegsPlaceIsMendedByLayingItAgain) {
    const sample::LinePlan plan = sample::samplePlan();
    const struct {
        const char* name;
        bool partnersParted;
    } rows[] = {{"switch kept its partner", false}, {"switch and partner parted", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        startRelay();
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), plan.rowPoint(sample::RowB, 110.0f));
        ASSERT_TRUE(turnout);
        const uint32_t turnoutId = turnout->id;
        Scene::Track* leg = turnout->branches[0].track;
        Across across;
        ASSERT_TRUE(across.read(leg));
        relay({deleting("the leg deleted", leg),
               // What such a map holds: no vacant place, and maybe no
               // partners (no walk is checked on it: it is no map this
               // editor saves).
               acting("saved without the leg's place, opened again",
                      [&] {
                          if (!turnout->branches[0].vacant()) return false;
                          turnout->branches.erase(turnout->branches.begin());
                          turnout->selected = 0;
                          if (row.partnersParted) turnout->unlink();
                          save();
                          const std::string reopened = openSampleLine();
                          EXPECT_EQ(reopened.find("Cannot"), std::string::npos) << reopened;
                          if (!world().joints.count(turnoutId)) return false;
                          EXPECT_EQ(world().joints[turnoutId]->branches.size(), 1u);
                          EXPECT_EQ(world().joints[turnoutId]->partner == nullptr, row.partnersParted);
                          return true;
                      },
                      RelayStep::Nothing),
               laying("the leg laid again", nullptr, acrossStart(across), acrossEnd(across), EditorTrackStraight),
               saving()},
              TheNetworkAsSaved);
    }
}

// From seeds: pieces of the sample line drawn at random and laid again in a
// track mode drawn from those that fit, the map saved and loaded: the network
// is the one it was, by joints, open track ends, selections and the junction
// each switch follows, and no junction throws more than its own switch's
// joint. What is drawn: a switch's leg (the depot ladder's diverging legs
// among them), a crossover's diagonal, the piece on a switch's single side, a
// platform's track, a piece that ends the line, a plain piece, a piece that
// meets a neighbour out of line (the chords of a curve); both legs of a
// switch (deleted and laid again each in an order drawn); a piece replaced by
// one laid over its first part, the old one deleted (the first part takes
// its place), the rest laid up to the next piece; a siding laid in
// curve mode at the far end of a switch's leg, the switch's single side
// deleted before (and laid back before or after, or not deleted), the switch
// thrown, the siding deleted again; a stray piece laid with G from the
// ground to a joined end (also where the line bends: the chords of a curve,
// the far ends of switches' legs), the piece there deleted and laid again; a
// siding at the plain joint beside a switch's single side, the pieces on
// either side of it deleted and laid again; a piece laid over the whole of
// another (a plain piece, a switch's leg, its single side, a diagonal),
// either deleted; Terrain > Remove on the tile under a piece; S or C pressed
// at a joined end, a piece laid back over the track there, the piece under
// it deleted and laid again; a curve and a straight laid on from one end,
// the next piece deleted and laid again; a switch bound on the panel to
// another switch's junction (the question answered either way) and bound
// back; a piece laid too long, over the next piece, then the line laid back
// in parts; two pieces that overlap, mended; a lay pointed inside a piece
// that lies over a free end; a chord of a curve laid back with C, S or G; a
// plain piece deleted (the delete and the save each name where the line
// stops), laid again; the line's end shortened by one piece or two, laid
// back; a piece laid across the way beyond a free end of the line or beside
// it, deleted. After every step (Map > Save among them) the network
// is sound (every junction throws its switch's joint alone, every joint's
// carrier lists it), a walk along the selected places from every track end
// of the map as made, with every switch at rest and thrown, ends where it
// ended or where a piece was deleted and not laid again (never on a piece
// the map lacked), every place where such a walk now stops short was named
// on the message line by that step or one before in words that say a cut
// (a save names every one by itself), where every walk runs as on the map
// as made (or to the line's end shortened) nothing says a cut, and an end
// of the piece laid that lies free on a track end was named. A mode
// fits when the piece it lays lies where the deleted one lay and meets its
// neighbours (any mode along a straight stretch where both meet in line; join
// mode, a straight from end to end, everywhere, as it joins the ends it is
// pointed at also at an angle; dynamic mode, with the deleted piece's
// length, towards an end of the line). A piece that another object covers (a
// level crossing's deck) cannot be clicked. Seeds from ORVANE_RELAY_SEEDS
// ("1-500"), else 1-80; at least three in four of them lay track again.
TEST_F(RelaidSwitchLeg, PiecesDeletedAndLaidAgainFromSeedsGiveTheNetworkBack) {
    const fixtures::SeedRange seeds = fixtures::seedRange("ORVANE_RELAY_SEEDS", 1, 80);
    const sample::LinePlan plan = sample::samplePlan();
    const float Pi = 3.14159265f;
    // The direction out of a piece's end, as the track runs there.
    auto outward = [&](const Scene::Track* t, uint8_t which) {
        Vector3D angles;
        t->getPose(float(which), nullptr, &angles);
        if (!which) angles.y += Pi;
        return angles;
    };
    enum Kind {
        Leg, Diagonal, Single, Platform, LinesEnd, Plain, Kinked, BothLegs, LaidOver, FarEnd,
        Stray, SidingBeside, OverTheWhole, RemoveTile, LaidBack, CurveThenStraight, BindElsewhere, InParts,
        MistakeFirst, StrayFirst, TooLong, Overlap, PointedInside, Chord, PlainDelete, Shortened, AcrossAnEnd, Kinds
    };
    const char* kinds[Kinds] = {"leg",        "diagonal",         "single side",      "platform",
                                "line's end", "plain",            "off line",         "both legs",
                                "laid over",  "far end of a leg", "stray at a joint", "siding beside a switch",
                                "laid over the whole", "tile removed", "laid back at a joined end",
                                "curve then straight", "bound to another junction", "laid back in parts",
                                "a mistake first", "a stray first", "laid too long", "two pieces that overlap",
                                "pointed inside a piece at a free end", "a chord of a curve", "a plain delete",
                                "the line's end shortened", "a piece across or beside a free end"};
    const struct {
        const char* name;
        int key;
    } modes[] = {{"join", EditorTrackJoin},     {"straight", EditorTrackStraight}, {"curve", EditorTrackCurve},
                 {"s-bend", EditorTrackSBend},  {"auto", EditorTrackAuto},         {"dynamic", EditorTrackDynamic}};
    int ran = 0, byKindRan[Kinds] = {};
    for (uint32_t seed = seeds.first; seed <= seeds.last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Platform::clearShownMessages();
        openPristine();
        startRelay();

        // The pieces that can be laid again, by kind, and those that meet a
        // neighbour out of line.
        std::vector<Scene::Track*> byKind[Kinds];
        std::set<const Scene::Track*> offLine;
        for (const auto& entry : world().tracks) {
            Scene::Track* t = entry.second;
            const auto* carrier = dynamic_cast<const Scene::TerrainObject*>(t->owner.get());
            if (!carrier || carrier->ownTracks.size() != 1) continue;
            bool inLine = true, single = false, bare = false;
            int legEnds = 0;
            for (uint8_t which = 0; which < 2; ++which) {
                const Scene::TrackJoint* j = which ? t->endJoint : t->startJoint;
                if (!j || !j->partner) {
                    bare |= !j || j->branches.size() == 1;
                    continue;
                }
                if (j->branches.size() > 1) {
                    ++legEnds;
                    continue;
                }
                single |= j->partner->branches.size() > 1;
                inLine &= j->partner->matches(which ? t->end.position : t->start.position, outward(t, which), false);
            }
            // Towards the line's end a piece is laid in line with its one
            // neighbour.
            if ((bare && !inLine) || (bare && !t->startJoint && !t->endJoint)) continue;
            if (!inLine) offLine.insert(t);
            Vector3D middle;
            t->getPose(0.5f, &middle, nullptr);
            bool platform = false;
            for (const sample::StationPlan& station : plan.stations)
                for (int r : {sample::RowA, sample::RowB})
                    for (float s = station.start; s <= station.end; s += 5.0f)
                        platform |= (plan.rowPoint(r, s) - middle).length() < 3.0f;
            byKind[legEnds == 2 ? Diagonal
                   : legEnds    ? Leg
                   : single     ? Single
                   : platform   ? Platform
                   : bare       ? LinesEnd
                   : !inLine    ? Kinked
                                : Plain]
                .push_back(t);
        }
        // A leg whose far end meets the next piece at a plain joint: a siding
        // is laid there.
        for (Scene::Track* leg : byKind[Leg]) {
            const uint8_t far = leg->startJoint && leg->startJoint->branches.size() > 1 ? 1 : 0;
            const Scene::TrackJoint* j = far ? leg->endJoint : leg->startJoint;
            if (j && j->partner && j->branches.size() == 1 && j->partner->branches.size() == 1)
                byKind[FarEnd].push_back(leg);
        }
        // Both legs of a switch whose legs can both be laid again; a piece
        // laid over where the stretch is straight.
        for (Scene::Track* leg : byKind[Leg]) {
            Scene::TrackJoint* j = leg->startJoint && leg->startJoint->branches.size() > 1 ? leg->startJoint : leg->endJoint;
            Scene::Track* other = j->branches[0].track == leg ? j->branches[1].track : j->branches[0].track;
            if (j->branches[0].track == leg &&
                std::find(byKind[Diagonal].begin(), byKind[Diagonal].end(), other) != byKind[Diagonal].end())
                byKind[BothLegs].push_back(leg);
        }
        // Laid over along the straight and level track out of Westgate, from
        // the end of the piece before, where the piece is long enough for
        // its part to be pointed at.
        for (Kind k : {Platform, Plain})
            for (Scene::Track* t : byKind[k]) {
                Vector3D middle;
                t->getPose(0.5f, &middle, nullptr);
                bool straight = false;
                for (int r : {sample::RowA, sample::RowB})
                    for (float s = 0.0f; s <= 480.0f; s += 1.0f) straight |= (plan.rowPoint(r, s) - middle).length() < 0.6f;
                uint32_t id = 0;
                uint8_t which = 0;
                if (straight && t->length >= 20.0f && endAcross(t, 0, &id, &which) && which == 1)
                    byKind[LaidOver].push_back(t);
            }
        // A stray piece at a joined end of a plain piece, also where the line
        // bends there (the chords of a curve, the far ends of switches' legs,
        // the depot ladder's among them); a siding beside a switch's single
        // side; a piece over the whole of a straight one or of a switch's
        // piece; a tile removed under any piece; S or C pressed at a joined
        // end of a plain piece; a curve and a straight laid on from one end.
        for (Kind k : {Platform, Plain, Kinked, FarEnd})
            byKind[Stray].insert(byKind[Stray].end(), byKind[k].begin(), byKind[k].end());
        const std::set<const Scene::Track*> legsAtTheirFarEnd(byKind[FarEnd].begin(), byKind[FarEnd].end());
        byKind[SidingBeside] = byKind[Single];
        for (Kind k : {LaidOver, Leg, Diagonal, Single})
            byKind[OverTheWhole].insert(byKind[OverTheWhole].end(), byKind[k].begin(), byKind[k].end());
        for (const auto& entry : world().tracks) byKind[RemoveTile].push_back(entry.second);
        for (Kind k : {Platform, Plain, Kinked})
            for (Scene::Track* t : byKind[k])
                if (t->length >= 10.0f) byKind[LaidBack].push_back(t);
        for (Kind k : {Leg, Single})
            byKind[BindElsewhere].insert(byKind[BindElsewhere].end(), byKind[k].begin(), byKind[k].end());
        // Laid back in parts where the track runs straight; a mistake or a
        // stray laid first where a plain piece was deleted.
        byKind[InParts] = byKind[LaidOver];
        byKind[MistakeFirst] = byKind[LaidBack];
        byKind[StrayFirst] = byKind[LaidBack];
        for (Scene::Track* t : byKind[Plain])
            for (uint8_t which = 0; which < 2; ++which) {
                const End next = across(t, which);
                if (next.track && std::find(byKind[Plain].begin(), byKind[Plain].end(), next.track) != byKind[Plain].end())
                    byKind[CurveThenStraight].push_back(t);
            }
        // Where the line runs straight through a plain piece 10 m long at
        // least: laid too long, pointed inside; 20 m: two pieces that overlap.
        // The chords of the curves, between chords; plain pieces.
        for (Kind k : {Platform, Plain})
            for (Scene::Track* t : byKind[k]) {
                const End before = across(t, 0), after = across(t, 1);
                if (t->length < 10.0f || !straightThrough(before, t, after, 6.0f) ||
                    !straightThrough(after, t, before, 6.0f))
                    continue;
                byKind[TooLong].push_back(t);
                byKind[PointedInside].push_back(t);
                if (t->length >= 20.0f) byKind[Overlap].push_back(t);
            }
        for (Scene::Track* t : byKind[Kinked]) {
            const End before = across(t, 0), after = across(t, 1);
            if (t->length < 9.0f && before.track && after.track && before.track->length < 9.0f &&
                after.track->length < 9.0f)
                byKind[Chord].push_back(t);
        }
        byKind[PlainDelete] = byKind[Plain];
        byKind[Shortened] = byKind[LinesEnd];
        byKind[AcrossAnEnd] = byKind[LinesEnd];
        std::vector<int> kindsLeft;
        for (int k = 0; k < Kinds; ++k)
            if (!byKind[k].empty()) kindsLeft.push_back(k);
        ASSERT_EQ(kindsLeft.size(), size_t(Kinds)) << "every kind is on the line";
        const int kind = kindsLeft[random() % kindsLeft.size()];
        Scene::Track* piece = byKind[kind][random() % byKind[kind].size()];

        if (kind == FarEnd) {
            bool laid = false;
            ASSERT_NO_FATAL_FAILURE(sidingAtTheFarEndOfALeg(piece, random, &laid));
            if (laid) ++ran, ++byKindRan[kind];
            continue;
        }
        if (kind == RemoveTile) {
            ASSERT_NO_FATAL_FAILURE(removeTheTileOf(piece));
            ++ran;
            ++byKindRan[kind];
            continue;
        }
        if (kind == Stray || kind == SidingBeside || kind == OverTheWhole || kind == LaidBack ||
            kind == CurveThenStraight || kind == BindElsewhere || kind == InParts || kind == MistakeFirst ||
            kind == StrayFirst || kind >= TooLong) {
            // A leg's stray goes at its far end, where a plain joint is.
            const int farEnd = piece->startJoint && piece->startJoint->branches.size() > 1 ? 1 : 0;
            const bool done =
                kind == Stray ? strayAtAJoinedEnd(piece, random, legsAtTheirFarEnd.count(piece) ? farEnd : -1)
                : kind == SidingBeside      ? sidingBesideASwitch(piece, random)
                : kind == LaidBack          ? laidBackAtAJoinedEnd(piece, random)
                : kind == CurveThenStraight ? curveThenStraight(piece, random)
                : kind == BindElsewhere     ? bindElsewhere(piece, random)
                : kind == InParts           ? laidBackInParts(piece, random)
                : kind == MistakeFirst      ? mistakeFirst(piece, random)
                : kind == StrayFirst        ? strayFirst(piece, random)
                : kind == TooLong           ? tooLongThenInParts(piece, random)
                : kind == Overlap           ? overlapThenMended(piece, random)
                : kind == PointedInside     ? pointedInside(piece, random)
                : kind == Chord             ? chordRelaid(piece, random)
                : kind == PlainDelete       ? plainDelete(piece, random)
                : kind == Shortened         ? shortenedAtItsEnd(piece, random)
                : kind == AcrossAnEnd       ? acrossAFreeEnd(piece, random)
                                            : laidOverTheWhole(piece, random);
            if (HasFatalFailure()) return;
            if (done) ++ran, ++byKindRan[kind];
            continue;
        }
        // The pieces to delete and lay again: with both legs, the diagonal
        // too, each in an order drawn.
        std::vector<Scene::Track*> pieces = {piece};
        if (kind == BothLegs) {
            Scene::TrackJoint* j = piece->startJoint && piece->startJoint->branches.size() > 1 ? piece->startJoint
                                                                                               : piece->endJoint;
            pieces.push_back(j->branches[1].track);
            if (random() % 2) std::swap(pieces[0], pieces[1]);
        }
        std::vector<Relay> relays;
        for (Scene::Track* p : pieces) {
            // From a neighbour's end to the other end; from the line's end never.
            Relay r;
            r.fromWhich = kind == LaidOver ? 0 : uint8_t(random() % 2);
            uint32_t id = 0;
            uint8_t which = 0;
            if (!endAcross(p, r.fromWhich, &id, &which)) r.fromWhich = uint8_t(1 - r.fromWhich);
            ASSERT_TRUE(endAcross(p, r.fromWhich, &r.across.fromId, &r.across.fromEnd));
            r.toTheLinesEnd = !endAcross(p, uint8_t(1 - r.fromWhich), &r.across.toId, &r.across.toEnd);
            r.length = p->length;
            r.toPoint = r.fromWhich ? p->start.position : p->end.position;
            // Straight on from the neighbour's end: along its direction (pitch
            // and heading) the piece's far end lies within 5 cm.
            const Scene::Track* neighbour = world().tracks[r.across.fromId];
            const Vector3D ahead = Vector3D(0, 0, 1) * Matrix4x4::rotation(outward(neighbour, r.across.fromEnd));
            const Vector3D span = r.toPoint - (r.fromWhich ? p->end.position : p->start.position);
            const float along = span.x * ahead.x + span.y * ahead.y + span.z * ahead.z;
            const bool straightOn = (span - ahead * along).length() < 0.05f;
            // Where the far neighbour meets the piece out of line, only join
            // mode lays it (from end to end).
            std::vector<int> fitting;
            for (int m = 0; m < 6; ++m) {
                const bool join = modes[m].key == EditorTrackJoin, dynamic = modes[m].key == EditorTrackDynamic;
                if (kind == LaidOver ? modes[m].key == EditorTrackStraight
                                     : r.toTheLinesEnd ? dynamic && straightOn : join || (straightOn && !offLine.count(p)))
                    fitting.push_back(m);
            }
            if (fitting.empty()) break;
            const auto& mode = modes[fitting[random() % fitting.size()]];
            r.key = mode.key;
            r.mode = mode.name;
            relays.push_back(r);
        }
        if (relays.size() != pieces.size()) continue;
        std::string drawn = kinds[kind];
        for (size_t k = 0; k < pieces.size(); ++k) drawn += " " + names->end(pieces[k], 0) + " " + relays[k].mode;
        SCOPED_TRACE(drawn);

        if (relaidAsDrawn(pieces, relays, kind == LaidOver, random)) ++ran, ++byKindRan[kind];
    }
    std::string counts;
    for (int k = 0; k < Kinds; ++k) counts += std::string(k ? ", " : "") + kinds[k] + " " + std::to_string(byKindRan[k]);
    std::printf("%d of seeds %u-%u laid track again (%s)\n", ran, seeds.first, seeds.last, counts.c_str());
    EXPECT_GE(ran * 4, int(seeds.last - seeds.first + 1) * 3) << "too few seeds laid track again";
}

}  // namespace
