#pragma once
// The type byte in front of each terrain object's record in a map file.
#include <cstdint>

namespace Scene {

enum TerrainObjectType : uint8_t {
    TerrainSingleObjectType = 1,
    TerrainSplineObjectType = 2,
    TerrainTrackObjectType = 3,
    TerrainSpecialJunctionType = 16,
    TerrainSpecialCrossingType = 17,
};

} // namespace Scene
