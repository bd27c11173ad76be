#include "render/MeshInstance.h"

namespace Render {

MeshInstance::~MeshInstance() {
    if (ownsMatrices) delete[] matrices;
}

} // namespace Render
