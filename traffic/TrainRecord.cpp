/*
 * Keeps the describer's record of a train: its code, the fields read out of the code, and its link
 * to a timetable entry. The constructor puts the record on the system's list, update watches how
 * long it stands in a block, and release takes it off the list and deletes it. A code that numbers
 * a service carries the number in its first three characters, the length in the fourth and the
 * destination in the sixth, and the matching rules rest on this layout.
 */
#include "traffic/TrainRecord.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Platform.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"

namespace TrafficControl {

// Raised before use, so the first generated code is F10001.
uint16_t TrainRecord::serial = 0;

namespace {

// Reading stops at the first character that is no digit: F10001 gives 0, so a generated code does
// not count as numbering a service.
uint32_t serviceNumber(const String& code) { return (uint32_t)std::strtoul(code.substr(0, 3).c_str(), nullptr, 10); }

uint16_t digit(const String& code, unsigned at) {
    if (code.length <= at) return 0;
    return (uint16_t)std::strtoul(code.substr(at, 1).c_str(), nullptr, 10);
}

} // namespace

// Code 101203 gives length 2 and destination code 3, and the destination argument is ignored; it
// counts only for codes that number no service. The system must not be null.
TrainRecord::TrainRecord(Control* control_, Block* block_, const String& code_, uint16_t, const String& destination)
    : control(control_), block(block_) {
    if (code_.empty()) {
        generateCode();
    } else if (numbersService(code_)) {
        code = code_;
        length = digit(code_, 3);
        destinationCode = destinationOf(code_);
        destinationId = control->destinationId(destinationCode);
    } else {
        code = code_;
        destinationCode = destination;
        destinationId = control->destinationId(destinationCode);
    }
    control->trainRecords.push_back(this);
}

void TrainRecord::generateCode() {
    ++serial;
    code = String::format("F1%.4d", (int)serial);
    destinationCode = String();
    destinationId = -1;
    generatedCode = 1;
}

void TrainRecord::release() {
    std::printf("Releasing train\n");
    if (block && block->platform) block->platform->trainLeft(this, true);
    if (entry) {
        if (entry->timetable) entry->timetable->withdrawArrivals(nullptr, nullptr);
        if (entry->train == this) entry->train = nullptr;
        entry = nullptr;
    }
    // Off the list before the delete, or the system would keep a dangling pointer. The record must
    // come from new, and the caller must not touch it afterwards.
    control->trainRecords.remove(this);
    std::printf("Deleting train %p\n", (void*)this);
    delete this;
}

void TrainRecord::update(float dt) {
    age += dt;
    if (!entry) return;
    const uint32_t clock = control->clock;
    // Both the stay in the block and the clock must be over the limit. With a call expected at
    // 36000, a train 200 seconds in its block is not marked at clock 36100 but is at 36120.
    // Without an expected call the stay alone decides.
    if (age > 120.0f && (!expectedArrival || clock >= expectedArrival->time + 120u)) entry->markLate();
    if (age > 300.0f && (!expectedArrival || clock >= expectedArrival->time + 300u) && entry->timetable)
        entry->timetable->withdrawArrivals(nullptr, nullptr);
}

// The fourth character, the length, is not compared: 101203 matches 101403 even with lastTwo,
// since both end in 03. The test is not symmetric: only code must have six characters, while 101
// is enough for other without lastTwo.
bool TrainRecord::codeMatches(const String& code, const String& other, bool lastTwo) {
    if (code == other) return true;
    if (code.length != 6) return false;
    if (other.length > 0 && (other[0] == 'F' || other[0] == 'f')) return false;
    if (other.length < 3 || std::strncmp(code.c_str(), other.c_str(), 3) != 0) return false;
    if (!lastTwo) return true;
    return other.length >= 2 && std::strcmp(code.c_str() + 4, other.c_str() + other.length - 2) == 0;
}

bool TrainRecord::matchesCode(const String& other) const { return codeMatches(code, other, false); }

bool TrainRecord::numbersService(const String& code) { return code.length == 6 && serviceNumber(code) >= 100; }

bool TrainRecord::matchesEntry(const String& trainCode) const { return codeMatches(code, trainCode, true); }

bool TrainRecord::setCode(const String& newCode) {
    if (newCode.empty()) {
        generateCode();
        return false;
    }
    if (!numbersService(newCode)) return true;
    bool keep = true;
    // Compared before code is overwritten below. A new length alone keeps the binding; another
    // service number or other last two characters do not.
    if (code.length == 6 && entry)
        keep = std::strncmp(code.c_str(), newCode.c_str(), 3) == 0 && std::strcmp(code.c_str() + 4, newCode.c_str() + 4) == 0;
    if (newCode[3] == '#') {
        length = digit(code, 3);
        destinationCode = destinationOf(newCode);
        destinationId = control->destinationId(destinationCode);
        // With 101203 as the present code, 101#03 becomes 101203.
        code = newCode.substr(0, 3) + String::format("%.1d", (int)length) + newCode.substr(4, 2);
    } else {
        length = digit(newCode, 3);
        if (length == 0) return true;
        destinationCode = destinationOf(newCode);
        destinationId = control->destinationId(destinationCode);
        code = newCode;
    }
    generatedCode = 0;
    return keep;
}

// Keeps the link one to one: the record lets go of its old entry, and the entry's former train
// loses its pointer to it, before the new pair is joined.
void TrainRecord::bind(TimetableEntry* e) {
    if (entry == e && (!e || e->train == this)) return;
    if (entry && entry->train == this) entry->train = nullptr;
    entry = e;
    if (!e) return;
    if (e->train && e->train != this && e->train->entry == e) e->train->entry = nullptr;
    e->train = this;
}

} // namespace TrafficControl
