// "Morning Service" in AI mode on "Sample Line" with pieces of the Westgate
// crossover's switch X1B and of the depot ladder's switch YW1 deleted and
// laid again in the route editor: the line runs its service over them and
// every unit comes home.
#include <gtest/gtest.h>

#include "MorningService.h"
#include "RelaidLegs.h"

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

}  // namespace
