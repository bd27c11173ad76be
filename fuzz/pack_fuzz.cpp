// Package archives ("*.000") and the "files.dat" list of loose packs, as the
// pack index reads them; then every file they list is opened and read.
#include <memory>
#include <vector>

#include "foundation/DataFiles.h"
#include "foundation/FileKey.h"
#include "foundation/PackIndex.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    // The first byte chooses the reader; the rest is the file.
    const bool archive = size > 0 && (data[0] & 1);
    const uint8_t* file = size > 0 ? data + 1 : data;
    const size_t fileSize = size > 0 ? size - 1 : 0;
    if (archive) {
        fuzz::putFile("fuzzpack.000", file, fileSize);
        fuzz::removeFile("Data/Fuzzlist/files.dat");
    } else {
        fuzz::putFile("Data/Fuzzlist/files.dat", file, fileSize);
        fuzz::removeFile("fuzzpack.000");
    }
    resetPackIndex();
    buildPackIndex();
    std::vector<FileKey> keys;
    for (const auto& entry : packageEntries)
        if (entry.second.packageName == "fuzzpack") keys.push_back(entry.first);
    for (const String& name : {String("fuzzpack"), String("Fuzzlist")}) {
        packMapList(name);
        packVehicleList(name);
        packActivityList(name);
    }
    for (const auto& entry : getPackInfo(hashName("fuzzlist")).files)
        keys.push_back(FileKey(uint64_t(hashName("fuzzlist")) << 32 | entry.first));
    for (size_t i = 0; i < keys.size() && i < 64; ++i) {
        std::unique_ptr<FileStream> stream(openDataFile(keys[i]));
        if (!stream) continue;
        uint8_t buffer[256];
        try {
            stream->size();
            while (stream->read(buffer, 1, sizeof buffer) == sizeof buffer) {
            }
        } catch (const StreamError&) {
        }
    }
    return 0;
}
