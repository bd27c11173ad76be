#pragma once
// The train describer's record of one train in a system.
#include <cstdint>
#include "foundation/String.h"

class Control;

namespace TrafficControl {

class Block;
class TimetableEntry;

class TrainRecord {
public:
    String code;
    uint16_t length = 0;          // train length digit of the code
    String destinationCode;
    int32_t destinationId = -1;
    uint32_t earliestDeparture = 0;
    uint8_t generatedCode = 0;
    Control* control;
    Block* block;                 // front block
    TimetableEntry* entry = nullptr;
    float age = 0.0f;             // seconds in the current block

    // Appends itself to the system's train list. An empty code gives a
    // generated code "F1" and a serial number.
    TrainRecord(Control* control, Block* block, const String& code, uint16_t number, const String& destination);
    TrainRecord(const TrainRecord&) = delete;
    TrainRecord& operator=(const TrainRecord&) = delete;

    // The train left the network: it leaves its platform and the system's
    // train list and is deleted. The caller removes it from its block's list.
    void release();
    void update(float dt);

    // Program-wide serial of generated codes.
    static uint16_t serial;
};

} // namespace TrafficControl
