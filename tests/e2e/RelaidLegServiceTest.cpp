// "Morning Service" in AI mode on "Sample Line" with pieces of the Westgate
// crossover's switch X1B and of the depot ladder's switch YW1 deleted and
// laid again in the route editor (and of the ladder's YW2 and YW3): the line
// runs its service over them and every unit comes home.
#include <gtest/gtest.h>

#include "MorningService.h"
#include "RelaidLegs.h"
#include "fixtures/LinesideHands.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/TrackCursor.h"

namespace {

class ServiceOverRelaidLegs : public morning::PlayerBesideAi {
protected:
    uint8_t aiMode() const override { return 1; }
    void editSample() override { ASSERT_EQ(relaid::relayLegs({"X1B", "YW1"}), ""); }
};

TEST_F(ServiceOverRelaidLegs, EveryUnitComesHome) { runToTheEnd(); }

// The same with the pieces on the single sides of X1B and YW1, which carry
// the switches' links, deleted and laid again (S).
class ServiceOverRelaidSingleSides : public ServiceOverRelaidLegs {
protected:
    void editSample() override {
        ASSERT_EQ(relaid::relay({{"X1B", {fixtures::SingleSide}, {fixtures::SingleSide}},
                                 {"YW1", {fixtures::SingleSide}, {fixtures::SingleSide}}}),
                  "");
    }
};

TEST_F(ServiceOverRelaidSingleSides, EveryUnitComesHome) { runToTheEnd(); }

// The same with the diverging legs of the depot ladder's YW2 and YW3, which
// meet the next depot track off line, deleted and laid again (G), the axle
// counters that stood on them put back: the units of Y3 to Y5 come home over
// them.
class ServiceOverRelaidLadderLegs : public ServiceOverRelaidLegs {
protected:
    void editSample() override {
        ASSERT_EQ(relaid::relay({{"YW2", {fixtures::DivergingLeg}, {fixtures::DivergingLeg}, true},
                                 {"YW3", {fixtures::DivergingLeg}, {fixtures::DivergingLeg}, true}}),
                  "");
    }
};

TEST_F(ServiceOverRelaidLadderLegs, EveryUnitComesHome) { runToTheEnd(); }

// The same with both legs of X1B deleted (the straight one first) and laid
// again (the diagonal first, G; then the straight one, S). The axle counter
// that stood on the diagonal, at the WGB | WGA boundary, went with it and is
// put back by the README's steps: Objects > Add object, "Axle counter", a
// click on the middle of the diagonal; Objects > Edit object on the counter,
// F8, the crossover's point on the panel with the side a train running the
// way the diagonal was laid enters green, a click.
class ServiceOverBothLegsRelaid : public ServiceOverRelaidLegs {
protected:
    void editSample() override { ASSERT_EQ(relayBothLegsOfX1B(), ""); }

    static std::string relayBothLegsOfX1B() {
        const sample::LinePlan plan = sample::samplePlan();
        const Vector3D x1bAt = plan.rowPoint(sample::RowB, 110.0f);
        Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
        fixtures::EditorHands hands;
        hands.startGame();
        std::string why;
        hands.openMap("sample", "Sample Line.map");
        Control& system = *hands.editor->controls.front();
        // The counter on the diagonal as the sample has it.
        Scene::Track* diagonal = fixtures::switchPiece(fixtures::switchJointAt(hands.world(), x1bAt),
                                                       fixtures::DivergingLeg);
        TrafficControl::TrackCursor was;
        for (const Scene::ObjectHandle& h : diagonal ? diagonal->objects : std::vector<Scene::ObjectHandle>())
            if (auto* o = dynamic_cast<Scene::TerrainTrackObject*>(h.get()))
                if (o->kind == Scene::TrackObjectKinds::BlockJoint) was = o->controlCursor;
        if (!was.isValid()) why = "no counter on the diagonal";
        if (why.empty())
            why = fixtures::relaySwitchPieces(hands, x1bAt, {fixtures::StraightLeg, fixtures::DivergingLeg},
                                              {fixtures::DivergingLeg, fixtures::StraightLeg}, EditorTrackStraight);
        diagonal = fixtures::switchPiece(fixtures::switchJointAt(hands.world(), x1bAt), fixtures::DivergingLeg);
        Scene::TerrainTrackObject* counter = nullptr;
        if (why.empty() && diagonal) {
            Vector3D middle;
            diagonal->getPose(0.5f, &middle, nullptr);
            counter = fixtures::addObject(hands, "Axle counter", middle, {});
        }
        if (why.empty() && !counter) why = "no axle counter placed";
        if (why.empty() && !fixtures::editObject(hands, counter)) why = "the counter cannot be selected";
        // Where points lie on top of each other the wheel steps to the
        // crossover's point of WGB; green is WGA, which a train running the
        // way the diagonal was laid (from X1B) enters.
        TrafficControl::Junction* x1b = system.findJunction("X1B");
        const ScreenPoint at{300, int16_t(hands.engine->settings.height - 90)};
        for (int wheel = 0; why.empty() && wheel < 6; ++wheel) {
            fixtures::clickPanelAt(hands, x1b->junctionPoint, at, 1, "WGA");
            if (counter->controlCursor.element == was.element && counter->controlCursor.point == was.point) break;
            fixtures::clickPanelAt(hands, x1b->junctionPoint, at, 8);
        }
        if (why.empty() &&
            !(counter->controlCursor.element == was.element && counter->controlCursor.point == was.point))
            why = "the counter is not bound as the sample's was: " +
                  (counter->controlCursor.element ? std::string(counter->controlCursor.element->block->name.c_str()) +
                                                        " " + std::to_string(counter->controlCursor.element->index)
                                                  : std::string("none")) +
                  " point " + std::to_string(counter->controlCursor.point) + " orientation " +
                  std::to_string(counter->controlCursor.orientation) + ", was " + was.element->block->name.c_str() +
                  " " + std::to_string(was.element->index) + " point " + std::to_string(was.point) +
                  " orientation " + std::to_string(was.orientation);
        if (why.empty()) {
            hands.key(EditorCancel);
            hands.frame();
            const std::string saving = hands.save();
            if (saving.find("Cannot") != std::string::npos || !Platform::shownMessages().empty())
                why = "saving: " + saving;
        }
        hands.endGame();
        return why;
    }
};

TEST_F(ServiceOverBothLegsRelaid, EveryUnitComesHome) { runToTheEnd(); }

}  // namespace
