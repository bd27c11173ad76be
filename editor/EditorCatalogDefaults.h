#pragma once
// What the editor applies to the objects of the map it opens: the kind code,
// dummy flag, pick boxes and default variables of every mesh, gathered from
// the "editor.dat" of every pack and then laid onto every terrain object of
// the world that has a mesh.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "editor/CatalogItem.h"

class Stream;
namespace Scene {
class World;
class TerrainObject;
}

// What Objects > Add object can place: the kinds and meshes of the object
// items of every catalogue.
struct PlaceableObjects {
    std::set<uint16_t> kinds;  // non-zero kinds
    std::set<FileKey> meshes;

    // Whether an object of the kind (0 for none) and mesh can be placed
    // again: an item of its mesh, or of its kind (a block joint as an axle
    // counter, which counts as it does).
    bool offers(uint16_t kind, FileKey mesh) const;
};

class EditorCatalogDefaults {
public:
    std::map<FileKey, uint16_t> kinds;  // non-zero kinds; a later record replaces an earlier one
    std::set<FileKey> dummies;
    std::map<FileKey, std::vector<PickBox>> boxes;  // accumulated in reading order
    std::map<FileKey, std::map<uint32_t, CatalogVariable>> defaults;  // by stored hash
    PlaceableObjects placeable;

    // Reads "editor.dat" of every pack in listPacks order; a pack without
    // one adds nothing.
    void collect();
    // Adds the records of one catalogue file. A damaged file prints a message;
    // its records read completely before the damage still count.
    bool addFile(Stream& in, const String& source);
    void addItem(const CatalogItem& item);

    // Applies the tables to every terrain object with a mesh on every tile.
    void apply(Scene::World& world) const;
    void apply(Scene::TerrainObject& object) const;
};

// The editor's start-up step: collect the catalogues and apply them to the
// world; what Objects > Add object can place.
PlaceableObjects applyEditorCatalog(Scene::World& world);
