#include "render/RenderEngine.h"
#include "render/Texture.h"

namespace Render {

Texture* RenderEngine::getTexture(FileKey key) {
    if (key == 0) return nullptr;
    auto cached = textureCache.find(key);
    if (cached != textureCache.end()) return cached->second;
    // Entered before loading: a texture whose file is missing or unreadable
    // stays cached empty and is not tried again.
    Texture* texture = createTexture();
    textureCache[key] = texture;
    texture->load(key);
    return texture;
}

} // namespace Render
