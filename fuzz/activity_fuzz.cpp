// Activity files as the main menu (header) and the activity mode read them.
#include <memory>

#include "activity/ActivityFile.h"
#include "foundation/DataFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::putDataFile("Activities/fuzz.act", data, size);
    ActivityFile::readHeader(openDataFile(fuzz::kPack, "Activities/fuzz.act"));
    std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "Activities/fuzz.act"));
    if (!stream) return 0;
    ActivityFile activity;
    activity.load(*stream);
    return 0;
}
