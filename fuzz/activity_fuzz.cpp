// Activity files as the main menu (header) and the activity mode read them.
#include <memory>

#include "activity/ActivityFile.h"
#include "foundation/DataFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::putDataFile("Activities/fuzz.act", data, size);
    std::unique_ptr<FileStream> headerStream(openDataFile(fuzz::kPack, "Activities/fuzz.act"));
    ActivityFile::readHeader(headerStream.get());  // the caller deletes the stream
    headerStream.reset();
    std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "Activities/fuzz.act"));
    if (!stream) return 0;
    ActivityFile activity;
    activity.load(*stream);
    return 0;
}
