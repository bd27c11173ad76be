// Timetables ("train" elements) and yards ("yard" elements with their yard
// files) of an activity's control data, entered into the sample system as
// the activity mode does; then services are made and the system ticks.
#include <memory>

#include "activity/ActivityFile.h"
#include "foundation/DataFiles.h"
#include "fuzz/FuzzSupport.h"
#include "traffic/AiService.h"
#include "traffic/Control.h"
#include "traffic/Timetable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    // The input is the activity; the same bytes serve as the yard file
    // "Fuzz/Activities/fuzz.act" its yard elements may name.
    fuzz::putDataFile("Activities/fuzz.act", data, size);
    std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "Activities/fuzz.act"));
    if (!stream) return 0;
    ActivityFile activity;
    if (!activity.load(*stream)) return 0;
    std::shared_ptr<Control> system = std::make_shared<Control>();
    try {
        std::unique_ptr<FileStream> base(openDataFile("Sample", "Control/Sample Line.ctr"));
        if (base) system->loadData(base.get());
    } catch (const StreamError&) {
    }
    const uint8_t aiMode = size > 0 ? data[size - 1] & 1 : 0;
    for (const ActivityControlData& controlData : activity.controlData) {
        for (const ControlDataItem& item : controlData.items) {
            if (item.kind == ControlDataItem::Timetable) {
                if (TrafficControl::Timetable* timetable = system->addTimetable(item.element, aiMode))
                    delete timetable->createService();
            } else if (item.kind == ControlDataItem::Yard) {
                system->addYard(item.element, aiMode);
            }
        }
    }
    for (int i = 0; i < 3; ++i) system->update(1.0f);
    return 0;
}
