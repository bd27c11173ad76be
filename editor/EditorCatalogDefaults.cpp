/*
 * Gathers tables from the packs' catalogues and lays them onto the terrain objects of a world.
 * Records pass from a CatalogReader through addItem into tables keyed by mesh, where apply looks
 * up each object by its mesh key. All catalogues have to be added before apply runs, because a
 * later record can still change a mesh's entry.
 */
#include "editor/EditorCatalogDefaults.h"

#include <memory>

#include "editor/CatalogReader.h"
#include "foundation/DataFiles.h"
#include "foundation/Matrix4x4.h"
#include "foundation/PackIndex.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"

void EditorCatalogDefaults::collect() {
    std::vector<String> packNames;
    listPacks(packNames);
    for (const String& pack : packNames) {
        if (!dataFileExists(pack, "editor.dat")) continue;
        std::unique_ptr<FileStream> file(openDataFile(pack, "editor.dat"));
        if (!file) continue;
        // The result is not used: damage in one pack's catalogue does not keep the following packs
        // from being read.
        addFile(*file, pack + "/editor.dat");
    }
}

bool EditorCatalogDefaults::addFile(Stream& in, const String& source) {
    CatalogReader reader(in, source);
    uint32_t count = 0;
    if (reader.readCount(count)) {
        CatalogItem item;
        for (uint32_t i = 0; i < count && reader.readRecord(item); ++i) addItem(item);
    }
    reader.report();
    return reader.error().empty();
}

bool PlaceableObjects::offers(uint16_t kind, FileKey mesh) const {
    using namespace Scene::TrackObjectKinds;
    if (meshes.count(mesh)) return true;
    if (kind == None) return false;
    // The substitution runs one way: an axle counter in kinds offers a block joint, but a block
    // joint there does not offer an axle counter.
    return kinds.count(kind) || (kind == BlockJoint && kinds.count(AxleCounter));
}

void EditorCatalogDefaults::addItem(const CatalogItem& item) {
    // A zero kind leaves the kind stored by an earlier record in place.
    if (item.kind != 0) kinds[item.id] = item.kind;
    if (item.flags & CatalogObjectItem) {
        placeable.meshes.insert(item.id);
        if (item.kind != 0) placeable.kinds.insert(item.kind);
    }
    if (item.flags & CatalogDummyItem) dummies.insert(item.id);
    if (!item.boxes.empty()) {
        std::vector<PickBox>& list = boxes[item.id];
        list.insert(list.end(), item.boxes.begin(), item.boxes.end());
    }
    for (const CatalogVariable& variable : item.variables) {
        // Relies on the enum keeping the five types that setConverted copies between these two
        // bounds.
        if (variable.value.type < VARIABLE_INT || variable.value.type > VARIABLE_STRING) continue;
        defaults[item.id][variable.hash] = variable;
    }
}

namespace {

// Despite the name nothing is converted: the target takes the source's type and value.
void setConverted(VariableValue& target, const VariableValue& source) {
    switch (source.type) {
    case VARIABLE_INT:
        target.setInt(source.toInt());
        break;
    case VARIABLE_UINT:
        target.setUInt(source.toUInt());
        break;
    case VARIABLE_FLOAT:
        target.setFloat(source.toFloat());
        break;
    case VARIABLE_BOOL:
        target.setBool(source.toBool());
        break;
    case VARIABLE_STRING:
        target.setString(source.toString());
        break;
    default:
        break;
    }
}

}  // namespace

void EditorCatalogDefaults::apply(Scene::TerrainObject& object) const {
    if (!object.mesh) return;
    const FileKey id = object.meshKey();
    auto* trackObject = dynamic_cast<Scene::TerrainTrackObject*>(&object);
    auto* singleObject = dynamic_cast<Scene::TerrainSingleObject*>(&object);

    auto kind = kinds.find(id);
    if (kind != kinds.end() && trackObject) trackObject->setKind(kind->second);

    auto found = defaults.find(id);
    if (found != defaults.end()) {
        for (const auto& entry : found->second) {
            VariableValue& value = object.variable(entry.first);
            // Only an unset variable takes the default, so a value the object already has wins
            // over the catalogue.
            if (value.type == VARIABLE_NONE) setConverted(value, entry.second.value);
        }
    }

    // Written in both cases, so a flag set earlier is cleared when no catalogue lists the mesh as
    // a dummy.
    object.dummy = dummies.count(id) ? 1 : 0;

    auto list = boxes.find(id);
    if (list == boxes.end() || (!trackObject && !singleObject)) return;
    Vector3D position, angles;
    if (singleObject) {
        position = singleObject->position;
        angles = singleObject->angles;
    } else {
        position = trackObject->getWorldPosition();
        angles = trackObject->getWorldRotation();
    }
    const Matrix4x4 rotation = Matrix4x4::rotation(angles);
    // Boxes are appended, so applying the tables to the same object twice would add them twice.
    for (const PickBox& box : list->second) {
        PickBox placed;
        // The offset turns with the object before it is moved: an unrotated object at (100, 0, 50)
        // with a box at (0, 2, 0) gets it at (100, 2, 50).
        placed.position = position + box.position * rotation;
        placed.angles = angles + box.angles;
        object.pickBoxes.push_back(placed);
    }
}

void EditorCatalogDefaults::apply(Scene::World& world) const {
    for (Scene::TerrainTile* tile : world.tiles)
        for (Scene::TerrainObject* object : tile->objects)
            if (object) apply(*object);
}

// The tables last only for this call, so objects created afterwards get nothing from them.
PlaceableObjects applyEditorCatalog(Scene::World& world) {
    EditorCatalogDefaults tables;
    tables.collect();
    tables.apply(world);
    return tables.placeable;
}
