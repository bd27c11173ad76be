#include "scene/ControlFile.h"
#include <memory>
#include "foundation/DataFiles.h"
#include "foundation/Stream.h"
#include "traffic/Control.h"

namespace Scene {

ControlFile::ControlFile(const String& package_, const String& file)
    : system(std::make_shared<Control>()), package(package_), fileName(file) {
    std::unique_ptr<Stream> stream(openDataFile(package, String("Control/") + file));
    if (stream) system->loadData(stream.get());
}

} // namespace Scene
