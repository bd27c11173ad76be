#pragma once
// What the main menu needs of an activity file: the map it plays on and the
// name it is listed under.
#include <cstdint>

#include "foundation/String.h"

struct ActivityHeader {
    String mappack;
    String mapfile;
    String name;
    uint8_t valid;

    ActivityHeader() : valid(0) {}
    ActivityHeader(const String& mappack, const String& mapfile, const String& name)
        : mappack(mappack), mapfile(mapfile), name(name), valid(1) {}
};
