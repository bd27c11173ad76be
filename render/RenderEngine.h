#pragma once
// What game code draws with. The engine is also the program's window, and its
// run() is the main loop. Render::DXRenderEngine is the implementation on the
// device layer (platform/gpu).
//
// The marked blocks below are defined in their own files: the camera in
// Camera.cpp, the mesh and texture caches in MeshCache.cpp and
// TextureCache.cpp, the batches and sorted draws in RenderEngineBatches.cpp.
#include <cstdint>
#include <list>
#include <map>
#include <vector>
#include "foundation/Matrix4x4.h"
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"
#include "foundation/Vector3D.h"
#include "foundation/Color32.h"
#include "render/RenderSettings.h"
#include "render/RenderWindow.h"
#include "render/SortedDraw.h"

#include "foundation/FileKey.h"

namespace Scene {
class TerrainTile;
}

namespace Render {

class Mesh;
class Texture;
class TerrainMesh;
class MeshBatch;
class MeshInstance;

// One queued terrain tile; the five words after the mesh are left unset by
// callers and not read.
struct TerrainDrawItem {
    TerrainMesh* mesh = nullptr;
    uint32_t unused[5];
};

class RenderEngine : public RenderWindow {
public:
    MeshBatch* batches[3] = {nullptr, nullptr, nullptr};
    std::list<TerrainDrawItem> terrainQueue;
    std::map<FileKey, Mesh*> meshCache;
    std::map<FileKey, Texture*> textureCache;
    RenderSettings settings;
    Matrix4x4 projection;
    Vector3D cameraPosition{0.0f, 2.0f, 0.0f};
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    Matrix4x4 view;

    RenderEngine(void* instance, int showCommand, const RenderSettings* settings);
    ~RenderEngine() override;

    int run() override { return 0; }
    void quit() override {}

    // --- 2D drawing (nothing here; DXRenderEngine draws) ---
    virtual void setClipRect(const ScreenPoint& topLeft, const ScreenPoint& bottomRight) {}
    virtual void clearClipRect() {}
    virtual void drawLine(const Vector2D& from, const Vector2D& to, const Color32& colour, float width) {}
    virtual void drawRect(const Vector2D& topLeft, const Vector2D& bottomRight, const Color32& fill,
                          const Color32& border, Texture* texture, const Vector2D& uvTopLeft,
                          const Vector2D& uvBottomRight) {}
    virtual void drawTriangle(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Color32& fill,
                              const Color32& outline) {}
    virtual void drawText(const Vector2D& topLeft, const Vector2D& bottomRight, const String& text,
                          unsigned height, const Color32& colour, int8_t align) {}
    // Width in pixels of one line of text drawn at the height; 0 when unknown.
    virtual float textWidth(const String& text, unsigned height) { return 0.0f; }

    // --- Factories: plain meshes and textures (MeshCache.cpp, Texture.cpp),
    // terrain meshes (DXTerrainMesh.cpp) ---
    virtual Mesh* createMesh();
    virtual Texture* createTexture();
    virtual TerrainMesh* createTerrainMesh(const int16_t tile[2], Scene::TerrainTile** neighbours);

    // --- Instanced batches and sorted draws (nothing here; DXRenderEngine draws) ---
    virtual void beginInstances(uint32_t flags) {}
    virtual void drawInstances(MeshInstance* group) {}
    virtual void addInstance(MeshInstance* instance) {}
    virtual void drawSingle(MeshInstance* instance) {}

    virtual void beginScene(int pass, bool clear) {}
    virtual void endScene(int pass) {}
    // After the opaque work of a pass, before the sorted draws: what stands
    // behind everything (the sky), drawn only where nothing else was.
    virtual void drawBackground(int pass) {}

    MeshBatch* getBatch(uint8_t index) { return index < 3 ? batches[index] : nullptr; }
    TerrainMesh* createTerrainMeshFor(const int16_t tile[2], Scene::TerrainTile** neighbours) {
        return createTerrainMesh(tile, neighbours);
    }
    void queueTerrain(const TerrainDrawItem& item) { terrainQueue.push_back(item); }
    // One 3D pass: beginScene, batches, terrain, sorted items farthest first, endScene.
    void renderPass(int pass, bool clear);

    // The steps of the frame that the batches (RenderEngineBatches.cpp), the
    // terrain meshes (DXTerrainMesh.cpp) and the caches (MeshCache.cpp) define.
    void createBatches();                               // constructor: the three batches
    void destroyBatches();                              // destructor
    void flushBatches(int pass, int* instances, int* draws);  // renderPass step 2
    void drawTerrainQueue();                            // renderPass step 3
    void drawSortedItems(int pass);                     // renderPass step 4, inside row "Alpha"
    void clearCaches();                                 // destructor: deletes cached meshes and textures and
                                                        // empties the maps (the engine calls it before its
                                                        // device goes, and again from this destructor)
    // (updateView, each frame: the view from the camera, is in the camera block)

    // ===== Camera (Camera.cpp) =====
    // Pitch is kept 0.01 short of straight up or down.
    static constexpr float PITCH_LIMIT = 1.5707964f;
    static constexpr float PITCH_CLAMPED = 1.5607964f;
    // Moves in the camera's horizontal frame: d.z along the heading, d.x to its right, d.y up.
    void moveCamera(const Vector3D& d);
    // Adds (pitch, yaw, roll) and clamps the pitch.
    void rotateCamera(const Vector3D& d);
    // The mouse ray in the local space of an object with the given world matrix;
    // the direction is not normalised. The viewport is settings.width x settings.height.
    void pickRay(const ScreenPoint& position, const Matrix4x4& world, Vector3D* origin, Vector3D* direction);
    // view = the left-handed look-at of the camera, rolled; once per frame.
    void updateView();
    // ===== end Camera =====

    // ===== Mesh and texture caches (MeshCache.cpp, TextureCache.cpp) =====
    // Cached or newly loaded mesh; null for key 0, a missing or broken file,
    // and a file that refers back to a mesh still being loaded.
    Mesh* getMesh(FileKey key);
    // Cached or new texture (kept even when its file is missing); null for key 0.
    Texture* getTexture(FileKey key);
    // Keys of the meshes being loaded right now (nested part meshes).
    std::vector<FileKey> meshesLoading;
    // ===== end caches =====

    // ===== Batches and sorted draws (RenderEngineBatches.cpp) =====
    // Transparent draws of pass 0, a max-heap on distance (top = farthest).
    std::vector<SortedDraw> sortedDraws;
    // Pushes onto the heap of the pass (only pass 0 has one).
    void pushSorted(int pass, const SortedDraw& item);
    // Removes the top of the heap: the last item moves up and sifts down.
    void popSorted(int pass);
    // Draws one sorted item; nothing here.
    virtual void drawSorted(int pass, const SortedDraw* item);
    // ===== end batches =====

protected:
    struct NoWindow {};
    // An engine without a window of its own (tests).
    RenderEngine(NoWindow, const RenderSettings* settings);
};

}  // namespace Render
