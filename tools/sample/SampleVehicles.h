#pragma once
// The sample's vehicles: the definition file and the series.
#include <string>

namespace sample {

std::string vehicleDefinition();
std::string vehicleSeries();

}  // namespace sample
