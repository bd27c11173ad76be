#pragma once
// A rail vehicle. So far only the shared definition cache: each vehicle
// definition file is read once and kept for the rest of the run.
#include "foundation/FileKey.h"

class TrainXML;

class Train {
public:
    // The definition of file `key`, read on the first request. When the file
    // cannot be opened, prints "Could not open TrainXML" and throws the
    // integer 1 (which ends the program); a later request tries again.
    static const TrainXML* getDefinition(FileKey key);
    // length of getDefinition(key), metres.
    static float getDefinitionLength(FileKey key);
};
