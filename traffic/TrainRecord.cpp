#include "traffic/TrainRecord.h"
#include <cstdio>
#include <cstdlib>
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Platform.h"
#include "traffic/TimetableEntry.h"

namespace TrafficControl {

uint16_t TrainRecord::serial = 0;

TrainRecord::TrainRecord(Control* control_, Block* block_, const String& code_, uint16_t, const String& destination)
    : control(control_), block(block_) {
    if (code_.empty()) {
        ++serial;
        code = String::format("F1%.4d", (int)serial);
        generatedCode = 1;
    } else if (code_.length == 6 && std::strtoul(code_.substr(0, 3).c_str(), nullptr, 10) >= 100) {
        code = code_;
        length = (uint16_t)std::strtoul(code_.substr(3, 1).c_str(), nullptr, 10);
        destinationCode = code_.substr(5, 1);
        destinationId = control->destinationId(destinationCode);
    } else {
        code = code_;
        destinationCode = destination;
        destinationId = control->destinationId(destinationCode);
    }
    control->trainRecords.push_back(this);
}

void TrainRecord::release() {
    std::printf("Releasing train\n");
    if (block && block->platform) block->platform->trainLeft(this, true);
    if (entry && entry->train == this) entry->train = nullptr;
    control->trainRecords.remove(this);
    std::printf("Deleting train %p\n", (void*)this);
    delete this;
}

void TrainRecord::update(float dt) { age += dt; }

} // namespace TrafficControl
