#pragma once
// The train describer's record of one train in a system.
#include <cstdint>
#include "foundation/String.h"

class Control;

namespace TrafficControl {

class Block;
class ExpectedArrival;
class TimetableEntry;

class TrainRecord {
public:
    String code;
    uint16_t length = 0;          // train length digit of the code
    String destinationCode;
    int32_t destinationId = -1;
    uint32_t earliestDeparture = 0; // automatic routing waits for this time of day
    ExpectedArrival* expectedArrival = nullptr; // the call the train is matched to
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

    // The train left the network: it leaves its platform, its timetable entry
    // and the system's train list and is deleted. The caller removes it from
    // its block's list.
    void release();
    void update(float dt);

    // Equal codes, or six-character codes with the same service number (a
    // generated other code never matches by number).
    bool matchesCode(const String& other) const;
    // As matchesCode, the last two characters agreeing as well.
    bool matchesEntry(const String& trainCode) const;
    // Whether a record coded `code` would match `other` (lastTwo: as
    // matchesEntry, else as matchesCode).
    static bool codeMatches(const String& code, const String& other, bool lastTwo);
    // Whether a code numbers a service (six characters, a service number of
    // 100 or more): a record so coded takes its sixth character as its
    // destination code.
    static bool numbersService(const String& code);
    // The destination code a service number carries: its sixth character.
    static String destinationOf(const String& code) { return code.substr(5, 1); }
    // True when the timetable binding may stay. "#" in the fourth place keeps
    // the length.
    bool setCode(const String& newCode);
    // Binds the record and the entry both ways (null unbinds the record).
    void bind(TimetableEntry* entry);

    // Program-wide serial of generated codes.
    static uint16_t serial;

private:
    void generateCode();
};

} // namespace TrafficControl
