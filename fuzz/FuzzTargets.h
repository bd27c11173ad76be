#pragma once
// The fuzz targets linked into the replay program, by reader name; the list
// ends with a null name.
#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[];
