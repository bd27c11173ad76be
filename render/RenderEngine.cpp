/*
 * Sets up and tears down the engine's batches and caches, and fixes the order of a 3D pass.
 * Batches and terrain are drawn first, the background then fills what they left open, and the
 * sorted draws come last so that they blend over all of it.
 */
#include "render/RenderEngine.h"
#include <cstring>
#include "foundation/Stats.h"

namespace Render {

RenderEngine::RenderEngine(void* instance, int showCommand, const RenderSettings* s)
    : RenderWindow(instance, showCommand) {
    // Without settings from the caller, the defaults of RenderSettings stay.
    if (s) settings = *s;
    std::memset(projection.m, 0, sizeof(projection.m));
    std::memset(view.m, 0, sizeof(view.m));
    createBatches();
}

RenderEngine::RenderEngine(NoWindow, const RenderSettings* s) : RenderWindow(RenderWindow::NoWindow{}) {
    if (s) settings = *s;
    std::memset(projection.m, 0, sizeof(projection.m));
    std::memset(view.m, 0, sizeof(view.m));
    createBatches();
}

RenderEngine::~RenderEngine() {
    clearCaches();
    destroyBatches();
    terrainQueue.clear();
}

void RenderEngine::renderPass(int pass, bool clear) {
    beginScene(pass, clear);
    int instances = 0, draws = 0;
    flushBatches(pass, &instances, &draws);
    drawTerrainQueue();
    drawBackground(pass);
    statsBegin(0, 4);
    drawSortedItems(pass);
    statsEnd(0, 4);
    endScene(pass);
}

}  // namespace Render
