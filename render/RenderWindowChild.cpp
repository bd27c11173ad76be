/*
 * Links a child to its window and keeps a second pointer to it when it is also an engine.
 */
#include "render/RenderWindowChild.h"
#include "render/RenderEngine.h"
#include "render/RenderWindow.h"

namespace Render {

void RenderWindowChild::setParent(RenderWindow* parent) {
    window = parent;
    engine = dynamic_cast<RenderEngine*>(parent);
}

void RenderWindowChild::setWindowFlag(uint8_t value) {
    if (window) window->setFlag(value);
}

}  // namespace Render
