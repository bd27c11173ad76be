#pragma once
// The sample data: packs, map, signalling, vehicles, activities and key
// bindings written under an output folder by our own writers.
#include <string>

namespace sample {

extern const char* const Pack;
extern const char* const MapBase;
extern const char* const ControlName;
extern const char* const ActivityName;

// Writes the sample under out ("Data/<pack>/" and "Config/"); 0 on success,
// a message on the standard error otherwise.
int makeSampleData(const std::string& out);

}  // namespace sample
