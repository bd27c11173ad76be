#pragma once
// The sample data: packs, map, signalling, vehicles, activities and key
// bindings written under an output folder by our own writers.
#include <string>

namespace sample {

extern const char* const Pack;          // "Sample"
extern const char* const MapBase;       // "Sample Line"
extern const char* const ControlName;   // "Sample Line.ctd"
extern const char* const ActivityName;  // "Sample Run"
extern const char* const BusyActivityName;  // "Morning Service"
extern const char* const LargePack;     // "Large"
extern const char* const LargeMapBase;  // "Large Line"
extern const char* const LargeActivityName;  // "Large Timetable"

// A second line for benchmarks: its length and the number of automatic
// trains of its timetable.
struct LargeLine {
    float kilometres = 0;
    int trains = 0;
};

// Writes the sample under out ("Data/<pack>/" and "Config/"); with a large
// line also the pack "Large" with the map "Large Line" and the activity
// "Large Timetable". 0 on success, a message on the standard error
// otherwise. The working directory is changed while the map is built and
// restored.
int makeSampleData(const std::string& out, const LargeLine* large = nullptr);

}  // namespace sample
