#pragma once
// The records of the editor catalogue ("editor.dat"): one item per mesh that
// the route editor can place, with the track pieces it carries, its pick
// boxes, its default variables and its display names.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/PickBox.h"
#include "foundation/String.h"
#include "foundation/VariableValue.h"
#include "foundation/Vector3D.h"

// Item flag bits.
enum : uint32_t {
    CatalogTrackItem = 0x01,   // kept by the track tool
    CatalogObjectItem = 0x02,  // kept by the object tools
    CatalogDummyItem = 0x20,   // placed objects of the mesh are dummies
};

// A piece of track that an item carries, in the item's own space.
struct TrackSegmentDef {
    uint8_t trackType = 0;
    uint8_t attachOnly = 0;  // non-zero: gives attach points only, never laid
    Vector3D startPosition;
    Vector3D startAngles;    // pitch, heading, roll
    Vector3D endPosition;
    Vector3D endAngles;
};

// A default variable of the objects of an item; hash is the stored key
// (hashName of the name when the file was made), never recomputed.
struct CatalogVariable {
    String name;
    uint32_t hash = 0;
    VariableValue value;
};

struct CatalogItem {
    FileKey id = 0;       // key of the item's mesh file
    uint32_t flags = 0;
    uint16_t kind = 0;    // track-object kind; 0 none
    uint32_t value = 0;   // 4 raw bytes; the track tool reads a float (straight length)
    std::vector<TrackSegmentDef> segments;
    std::vector<PickBox> boxes;
    std::vector<CatalogVariable> variables;  // file order
    std::map<uint32_t, String> names;        // name code -> name

    float valueAsFloat() const;
};
