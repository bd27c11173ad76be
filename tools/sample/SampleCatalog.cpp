#include <cstdio>
#include <cstring>
#include "tools/sample/SampleCatalog.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SampleMeshes.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/Stream.h"
#include "foundation/VariableValue.h"
#include "track/Track.h"
#include "track/TrackObjectKind.h"

namespace sample {

// The pack's editor catalogue: the track piece as a track item carrying a
// 10 m straight, and the platform, the building and the line-side items as
// objects (start marker, signal post and axle counter with their track kinds).
EditorCatalog sampleCatalog() {
    EditorCatalog catalog;
    auto item = [&](const char* mesh, uint32_t flags, uint16_t kind, const char* name) -> CatalogItem& {
        CatalogItem entry;
        entry.id = hashPackFile(Pack, (std::string("/Meshes/") + mesh).c_str());
        entry.flags = flags;
        entry.kind = kind;
        entry.names[0] = name;
        catalog.items.push_back(entry);
        return catalog.items.back();
    };
    // The piece's origin lies on the ground, its rails above it.
    CatalogItem& straight = item("trackpiece.msh", CatalogTrackItem, 0, "Straight track");
    const float length = kPieceLength;
    std::memcpy(&straight.value, &length, sizeof length);
    TrackSegmentDef piece;
    piece.trackType = Scene::Track::StraightChord;
    piece.startPosition = Vector3D(0, kPieceRailHeight, 0);
    piece.endPosition = Vector3D(0, kPieceRailHeight, length);
    straight.segments.push_back(piece);

    item("platform.msh", CatalogObjectItem, 0, "Platform");
    item("building.msh", CatalogObjectItem, 0, "Building");
    // A start marker; its code names it in the list of start points.
    CatalogItem& marker = item("marker.msh", CatalogObjectItem, Scene::TrackObjectKinds::StartPosition, "Start marker");
    marker.variables.push_back(CatalogVariable{"code", hashName("code"), VariableValue(String(""))});
    item("axlecounter.msh", CatalogObjectItem, Scene::TrackObjectKinds::AxleCounter, "Axle counter");
    CatalogItem& signal = item("signal.msh", CatalogObjectItem, Scene::TrackObjectKinds::Signal, "Signal post");
    // The name of the signal of the line's traffic control the post shows.
    signal.variables.push_back(CatalogVariable{"signal", hashName("signal"), VariableValue(String(""))});
    return catalog;
}

bool writeCatalog(const std::string& path) {
    try {
        FileStream stream(path.c_str(), 2);
        if (!sampleCatalog().write(stream)) return false;
        return std::fflush(stream.file) == 0 && !std::ferror(stream.file);
    } catch (const StreamError&) {
        return false;
    }
}

}  // namespace sample
