/*
 * Opens a control file below the package's "Control/" folder, passes the stream to SceneLink and
 * keeps the resulting system; the stream closes when the constructor ends.
 */
#include "scene/ControlFile.h"
#include <memory>
#include "foundation/DataFiles.h"
#include "foundation/Stream.h"
#include "traffic/SceneLink.h"

namespace Scene {

ControlFile::ControlFile(const String& package_, const String& file)
    : package(package_), fileName(file) {
    std::unique_ptr<Stream> stream(openDataFile(package, String("Control/") + file));
    system = SceneLink::loadControl(stream.get());
}

} // namespace Scene
