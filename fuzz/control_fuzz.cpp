// Traffic-control system files (binary) as a map attaches them, and XML
// overlays as an activity applies them to the sample system; then a tick of
// the system, commands and a save.
#include <memory>

#include "foundation/DataFiles.h"
#include "fuzz/FuzzSupport.h"
#include "traffic/Control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    // The first byte chooses: even a system file, odd an overlay.
    const bool overlay = size > 0 && (data[0] & 1);
    const uint8_t* file = size > 0 ? data + 1 : data;
    const size_t fileSize = size > 0 ? size - 1 : 0;
    std::shared_ptr<Control> system = std::make_shared<Control>();
    try {
        if (overlay) {
            std::unique_ptr<FileStream> base(openDataFile("Sample", "Control/Sample Line.ctr"));
            if (base) system->loadData(base.get());
            fuzz::putDataFile("Control/fuzz.xml", file, fileSize);
            std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "Control/fuzz.xml"));
            if (stream) system->loadXmlData(stream.get());
        } else {
            fuzz::putDataFile("Control/fuzz.ctd", file, fileSize);
            std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "Control/fuzz.ctd"));
            if (stream) system->loadData(stream.get());
        }
    } catch (const StreamError&) {
        return 0;  // the map's body reader reports these
    }
    system->update(0.0f);
    system->update(1.0f);
    system->executeCommand("help");
    DataStream out(true);
    out.mode = 3;
    system->save(out);
    return 0;
}
