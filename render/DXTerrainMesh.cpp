/*
 * Keeps the geometry of a terrain tile in device buffers and draws it with the technique that
 * suits the current settings. Building is put off: rebuild merely stores the cut points until
 * prepare, which draw calls, has made the buffers; from then on each rebuild refills them through
 * fill. draw picks a technique, sets its values and textures, and then draws either the runs
 * sorted by ground texture or a single range. The engine functions at the end create the tile
 * meshes and draw the queued ones by distance from the camera.
 */
#include "render/DXTerrainMesh.h"
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include "render/TerrainBrush.h"
#include "foundation/FileKey.h"
#include "render/DXRenderEngine.h"
#include "render/DXTexture.h"
#include "scene/RenderLink.h"

namespace Render {

namespace {
const char* const PlainTechnique = "RenderTerrainDiffuse";
// By ground-texture set 1 to 6 (set 7 is the plain technique).
const char* const GroundTechniques[6] = {"RenderTerrainDiffuse_g1", "RenderTerrainDiffuse_g2",
                                         "RenderTerrainDiffuse_g3", "RenderTerrainDiffuse_g4",
                                         "RenderTerrainDiffuse_g5", "RenderTerrainDiffuse_g6"};

// Gives null for a null texture, for one that is not a device texture and for one whose image did
// not load, so the caller needs one test only.
gpu::Texture* imageOf(Texture* texture) {
    DXTexture* dx = dynamic_cast<DXTexture*>(texture);
    return dx ? dx->image : nullptr;
}
} // namespace

DXTerrainMesh::DXTerrainMesh(gpu::Effect* effect_, gpu::Device* device_, RenderEngine* engine,
                             const int16_t tile[2], TerrainMesh* const neighbours[4])
    : TerrainMesh(engine, tile, neighbours), device(device_), effect(effect_) {
    // Without an engine there is no cache to ask; the slots stay null and draw passes over them.
    if (engine) {
        groundTextures[0] = engine->getTexture(hashPackFile("Global", "/Textures/Gras.png"));
        groundTextures[1] = engine->getTexture(hashPackFile("Global", "/Textures/Grind11.png"));
    }
}

DXTerrainMesh::~DXTerrainMesh() {
    if (indexBuffer) indexBuffer->release();
    if (vertexBuffer) vertexBuffer->release();
}

void DXTerrainMesh::rebuild(const std::vector<TerrainPoint>& cutPoints) {
    // A caller may pass the mesh's own list to build again with the same cuts; the copy is then
    // skipped.
    if (&cutPoints != &cuts) cuts = cutPoints;
    // Before the first prepare the points are just kept, and prepare builds with the latest ones.
    if (prepared) fill();
}

bool DXTerrainMesh::prepare() {
    if (!prepared) {
        // Set before the buffers are requested, so a device that gives none is not asked again at
        // each draw; prepare then keeps returning false.
        prepared = true;
        if (device) {
            indexBuffer = device->createIndexBuffer(indexCount * sizeof(uint16_t), gpu::UsageWriteOnly,
                                                    gpu::Format::Index16, gpu::Pool::Managed);
            vertexBuffer = device->createVertexBuffer(PointCount * sizeof(TerrainVertex), gpu::UsageWriteOnly, 0,
                                                      gpu::Pool::Managed);
        }
        fill();
    }
    return indexBuffer && vertexBuffer;
}

// Writes both buffers anew from the kept cut points. Both are locked before building because
// buildGeometry fills vertices and indices together.
void DXTerrainMesh::fill() {
    if (!indexBuffer || !vertexBuffer) return;
    void* indices = indexBuffer->lock(0, 0, gpu::LockDiscard);
    void* vertices = vertexBuffer->lock(0, 0, gpu::LockDiscard);
    if (indices && vertices)
        buildGeometry(cuts, static_cast<TerrainVertex*>(vertices), static_cast<uint16_t*>(indices));
    // If just one lock succeeded nothing is built, but that buffer must still be unlocked.
    if (vertices) vertexBuffer->unlock();
    if (indices) indexBuffer->unlock();
}

const char* DXTerrainMesh::techniqueName() const {
    const char* name = PlainTechnique;
    // The brush is tested first, so it wins over the shadow setting. If the effect lacks the
    // editor technique the result is the plain one, even with shadows on.
    if (terrainBrushVisible)
        name = "RenderTerrainDiffuseEditor";
    else if (engine && engine->settings.shadow)
        name = "RenderTerrainDiffuseShadow";
    if (effect && !effect->hasTechnique(name)) name = PlainTechnique;
    return name;
}

void DXTerrainMesh::draw() {
    if (!device || !prepare()) return;
    device->setIndices(indexBuffer);
    device->setVertexDeclaration(DXRenderEngine::terrainDeclaration);
    device->setStreamSourceFreq(0, gpu::IndexedData | 1);
    device->setStreamSource(0, vertexBuffer, 0, sizeof(TerrainVertex));

    // Ranges count from the start of the shared index buffer, and an empty one makes no device
    // call.
    auto drawRange = [&](const TerrainIndexRange& range) {
        if (range.triangles == 0) return;
        device->drawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, 0, PointCount, range.start,
                                     range.triangles);
    };

    if (!effect) {
        drawRange(levels[0].interior);
        for (int e = 0; e < 4; ++e) drawRange(levels[0].edges[e][0]);
        return;
    }
    const char* technique = techniqueName();
    if (!effect->setTechnique(technique)) return;
    if (terrainBrushVisible) {
        const float position[4] = {terrainBrushPosition.x, terrainBrushPosition.y, terrainBrushPosition.z, 1.0f};
        effect->setVector("terrainEditorPosition", position);
        effect->setFloat("terrainEditorSize", terrainBrushSize);
    }
    static const char* const samplers[3] = {"terrain_tex0", "terrain_tex1", "terrain_tex2"};
    for (int t = 0; t < 3; ++t) {
        gpu::Texture* image = imageOf(groundTextures[t]);
        // A slot without an image is skipped, which leaves its sampler as it was.
        if (image) effect->setTexture(samplers[t], image);
    }
    // Draws the range once per pass of the technique selected at that moment, so setTechnique must
    // come before this call.
    auto drawWith = [&](const TerrainIndexRange& range) {
        uint32_t passes = effect->begin();
        for (uint32_t pass = 0; pass < passes; ++pass) {
            effect->beginPass(pass);
            drawRange(range);
            effect->endPass();
        }
        effect->end();
    };
    // The plain technique draws each run of triangles with the variant that
    // reads only the ground textures their corners use.
    if (std::strcmp(technique, PlainTechnique) == 0) {
        // Sets count from 1 but the arrays from 0: set 3 uses groundRuns[2] and
        // GroundTechniques[2].
        for (int set = 1; set <= 7; ++set) {
            const TerrainIndexRange& run = groundRuns[set - 1];
            if (run.triangles == 0) continue;
            // The plain technique has to be selected again here, since an earlier run may have
            // left its own variant set. It also serves a run whose variant cannot be selected.
            if (set == 7 || !effect->setTechnique(GroundTechniques[set - 1])) effect->setTechnique(PlainTechnique);
            drawWith(run);
        }
        return;
    }
    drawWith(levels[2].interior);
}

// The engine's factory: a device mesh on the device engine, a plain grid on
// any other engine. neighbours are the tiles north, east, south and west.
TerrainMesh* RenderEngine::createTerrainMesh(const int16_t tile[2], Scene::TerrainTile** neighbours) {
    TerrainMesh* meshes[4] = {nullptr, nullptr, nullptr, nullptr};
    // Without a neighbour array all four meshes stay null.
    for (int k = 0; neighbours && k < 4; ++k)
        meshes[k] = Scene::tileTerrainMesh(neighbours[k]);
    // Being the device engine is not enough: while it has no device, the tile gets the plain grid.
    if (DXRenderEngine* dx = dynamic_cast<DXRenderEngine*>(this))
        if (dx->device) return new DXTerrainMesh(dx->effect, dx->device, this, tile, meshes);
    return new TerrainMesh(this, tile, meshes);
}

// Reads the queue without emptying it.
void RenderEngine::drawTerrainQueue() {
    // Nearest tile first, so the depth test spares the ground hidden behind nearer ground.
    std::vector<std::pair<float, TerrainMesh*>> order;
    order.reserve(terrainQueue.size());
    for (const TerrainDrawItem& item : terrainQueue) {
        if (!item.mesh) continue;
        // Half a tile is added to measure from the tile's centre: tile -1 has its centre at -0.5
        // tile sizes.
        float dx = (float(item.mesh->tileX) + 0.5f) * TerrainMesh::TileSize - cameraPosition.x;
        float dz = (float(item.mesh->tileZ) + 0.5f) * TerrainMesh::TileSize - cameraPosition.z;
        // Squared distances sort the same way as distances and need no root. Height is left out.
        order.push_back({dx * dx + dz * dz, item.mesh});
    }
    // Stable, so tiles equally far away, such as the four around a corner under the camera, keep
    // their queue order.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<float, TerrainMesh*>& a, const std::pair<float, TerrainMesh*>& b) {
                         return a.first < b.first;
                     });
    for (const auto& entry : order) entry.second->draw();
}

} // namespace Render
