#pragma once
// A drawing line of the schematic display, kept in the system file.
#include <cstddef>
#include <cstdint>
#include <vector>

class Control;
class Stream;

namespace TrafficControl {

class SchematicLine {
public:
    Control* control;
    uint8_t style = 0;           // 0, 1 or 2
    std::vector<int32_t> points; // corners in order

    // The file keeps the point count in one byte.
    static constexpr size_t maxPoints = 255;

    explicit SchematicLine(Control* control) : control(control) {}

    // Appends the last point moved by the delta; a zero delta adds nothing.
    // Returns false, adding nothing, when the line already has maxPoints.
    bool addPoint(int16_t dx, int16_t dy);
    // 0 -> 1 -> 2 -> 0.
    void cycleStyle() { style = style == 0 ? 1 : style == 1 ? 2 : 0; }
    // Leaves the system's line list and deletes the line.
    void remove();

    void loadData(Stream& stream);
    // At most 255 points are written (the count is one byte).
    void save(Stream& stream) const;
};

} // namespace TrafficControl
