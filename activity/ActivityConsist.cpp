/*
 * Lists a consist's vehicles for placing; the entries point into its vehicle vector and last only
 * while that stays unchanged.
 */
#include "activity/ActivityConsist.h"

std::vector<ActivityConsist::Placement> ActivityConsist::placementOrder(bool turned) const {
    std::vector<Placement> order;
    order.reserve(vehicles.size());
    for (size_t i = 0; i < vehicles.size(); i++) {
        // For a turned marker A, B (reversed), C becomes C reversed, B unreversed, A reversed.
        const ActivityVehicle& v = vehicles[turned ? vehicles.size() - 1 - i : i];
        order.push_back(Placement{&v, v.reversed != turned});
    }
    return order;
}
