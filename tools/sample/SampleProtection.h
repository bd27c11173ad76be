#pragma once
// The train protection of the sample car's cabs: the "atp" element of a cab.
#include <string>

namespace sample {

std::string protectionDefinition();

}  // namespace sample
