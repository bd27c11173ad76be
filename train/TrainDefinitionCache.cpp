// The program-wide cache of vehicle definitions.
#include <cstdio>
#include <map>
#include <memory>

#include "foundation/DataFiles.h"
#include "foundation/FileKeyName.h"
#include "train/Train.h"
#include "train/TrainXML.h"

namespace {

// Entries are never removed; an entry without a record is tried again.
std::map<FileKey, std::unique_ptr<TrainXML>>& definitions() {
    static std::map<FileKey, std::unique_ptr<TrainXML>> cache;
    return cache;
}

}  // namespace

const TrainXML* Train::getDefinition(FileKey key) {
    std::unique_ptr<TrainXML>& entry = definitions()[key];
    if (entry) return entry.get();
    std::unique_ptr<FileStream> stream(openDataFile(key));
    if (!stream) {
        std::printf("Could not open TrainXML %s\n", fileKeyName(key).c_str());
        std::fflush(stdout);
        throw 1;
    }
    entry.reset(TrainXML::load(key, *stream, String()));
    return entry.get();
}

float Train::getDefinitionLength(FileKey key) { return getDefinition(key)->length; }
