// "Morning Service" in AI mode on "Sample Line" with the legs straight on of
// the Westgate crossover's switch X1B and of the depot ladder's switch YW1
// deleted and laid again in the route editor: the line runs its service
// over them and every unit comes home.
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

}  // namespace
