// Vehicle definitions (cars, bogies, couplers, doors, cabs and their files)
// as the definition cache reads them, and vehicle series files as the
// vehicle catalogue reads them.
#include <memory>

#include "foundation/DataFiles.h"
#include "foundation/FileKey.h"
#include "fuzz/FuzzSupport.h"
#include "game/VehicleCatalog.h"
#include "train/TrainXML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    // The first byte chooses: even a definition, odd a series file.
    const bool series = size > 0 && (data[0] & 1);
    const uint8_t* file = size > 0 ? data + 1 : data;
    const size_t fileSize = size > 0 ? size - 1 : 0;
    if (series) {
        fuzz::putDataFile("Vehicles/fuzz.xml", file, fileSize);
        VehicleCatalog catalog;
        return 0;
    }
    fuzz::putDataFile("Trains/fuzz.xml", file, fileSize);
    const FileKey key = hashPackFile(fuzz::kPack, "/Trains/fuzz.xml");
    std::unique_ptr<FileStream> stream(openDataFile(key));
    if (!stream) return 0;
    try {
        std::unique_ptr<TrainXML> definition(TrainXML::load(key, *stream, String()));
    } catch (const StreamError&) {
    }
    return 0;
}
