/*
 * Supplies createTexture with plain textures that only record their key.
 */
#include "render/Texture.h"

#include "render/RenderEngine.h"

namespace Render {

Texture::Texture() {}

Texture::~Texture() {}

void Texture::load(FileKey k) { key = k; }

Texture* RenderEngine::createTexture() { return new Texture(); }

}  // namespace Render
