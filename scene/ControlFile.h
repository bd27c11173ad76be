#pragma once
// A traffic-control file attached to the world, with its loaded system.
#include <memory>
#include "foundation/String.h"

class Control;

namespace Scene {

struct ControlFile {
    // Shared with whoever keeps pointers into the system (terrain objects
    // linked to its junctions); the system is deleted with the last owner.
    std::shared_ptr<Control> system;
    String package;
    String fileName;

    // Creates an empty system and loads "Control/<file>" of the package into
    // it when the file opens. Stream errors reach the caller.
    ControlFile(const String& package, const String& file);
};

} // namespace Scene
