#pragma once
// The activities of the sample line.
#include <string>

namespace sample {

std::string sampleActivity();

}  // namespace sample
