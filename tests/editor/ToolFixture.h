#pragma once
// The editor mode of EditorModeFixture with a menu layout that also holds the
// frames of the terrain, track, wire and traffic-control tools, and meshes
// made in code for the track tool's previews.
#include <string>
#include <vector>

#include "EditorModeFixture.h"
#include "fixtures/MouseRay.h"
#include "render/Mesh.h"
#include "render/MeshLevel.h"
#include "render/SubMesh.h"
#include "scene/World.h"

namespace editortest {

// The tools' frames; a name listed in `without` is left out.
inline std::string toolLayout(const std::vector<std::string>& without = {}) {
    auto element = [&](const std::string& kind, const std::string& name, const std::string& rest = "") {
        for (const std::string& w : without)
            if (w == name) return std::string();
        return "<" + kind + " name=\"" + name + "\" " + rest + "/>";
    };
    auto frame = [&](const std::string& name, const std::string& body) {
        for (const std::string& w : without)
            if (w == name) return std::string();
        return "<frame name=\"" + name + "\" title=\"" + name + "\" visible=\"false\" width=\"300\" height=\"300\">" +
               body + "</frame>";
    };
    return "<?xml version=\"1.0\"?>\n<control name=\"editor\">" +
           frame("terrain", "") +
           frame("addtrk", element("list", "addtrk_packlist") + element("list", "addtrk_objlist") +
                               element("list", "addtrk_submesh") +
                               element("list", "addtrk_submeshmult", "multiselect=\"yes\"") +
                               element("list", "addtrk_submeshpart") + element("text", "addtrk_len") +
                               element("text", "addtrk_cur") + element("text", "addtrk_hgt") +
                               element("text", "addtrk_dir") + element("text", "addtrk_slp")) +
           frame("editwire", element("text", "editwire_height") + element("button", "editwire_get") +
                                 element("button", "editwire_apply") + element("button", "editwire_remove") +
                                 element("button", "editwire_toggletr")) +
           frame("controls", element("list", "controls_list") + element("list", "controls_packs") +
                                 element("list", "controls_files") + element("button", "controls_add") +
                                 element("button", "controls_del")) +
           "</control>";
}

class ToolFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        dir.writeFile("Data/Global/Style/EditorMenu.xml", toolLayout());
    }
    // Opens the editor with a layout that lacks the named controls.
    void openWithout(const std::vector<std::string>& without) {
        dir.writeFile("Data/Global/Style/EditorMenu.xml", toolLayout(without));
        open();
    }
    Scene::World* world() { return editor->getWorld(); }
    // Puts the camera at (x, 10, 0) looking down at 45 degrees along +z with
    // the mouse in the middle: its ray meets flat ground at (x, 0, 10).
    void aimAtGround(float x) {
        fixtures::mouseDownAlongZ(engine, Vector3D(x, 10, 0));
    }
    Scene::TerrainTile* tile(int16_t x, int16_t z) {
        const int16_t grid[2] = {x, z};
        return world()->getTile(grid);
    }
    // A mesh owned by the engine's cache under the key.
    Render::Mesh* mesh(FileKey key) {
        auto* m = new Render::Mesh;
        m->engine = &engine;
        m->key = key;
        m->radius = 1.0f;
        auto* level = new Render::MeshLevel;
        level->maxDistance = 500.0f;
        level->vertexSize = 72;
        m->levels.push_back(level);
        engine.meshCache[key] = m;
        return m;
    }
    static Render::SubMesh* subMesh(Render::Mesh* m, const char* name, uint8_t key, std::vector<uint8_t> variants,
                                    uint8_t defaultVariant) {
        auto* sub = new Render::SubMesh;
        sub->name = name;
        sub->setKey(key);
        sub->setDefaultVariant(defaultVariant);
        for (uint8_t id : variants) {
            Render::SubMeshVariant v;
            v.id = id;
            v.name = String::format("v%d", id);
            sub->variants.push_back(std::move(v));
        }
        m->subMeshes.push_back(sub);
        return sub;
    }
};

}  // namespace editortest
