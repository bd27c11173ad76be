#pragma once
// Speed information of an aspect state for the cab's train protection.
#include <cstdint>

class Stream;

namespace TrafficControl {

struct SpeedSegment {
    float speed = 0.0f; // km/h
    float start = 0.0f;
    float end = 0.0f;
    uint16_t flags = 0;

    void clear() { speed = start = end = 0.0f, flags = 0; }
    void loadData(Stream& stream);
    void save(Stream& stream) const;
};

} // namespace TrafficControl
