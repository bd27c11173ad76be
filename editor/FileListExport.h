#pragma once
// The editor's file-list export: every mesh and texture in the render
// engine's caches, with the mesh-tree files the meshes name, written as
//   <script>
//   <hash pack="%.8x" file="%.8x">path</hash>   (one per file, by key)
//   </script>
// to name + ".xml" in the working directory.
#include <cstdint>
#include <set>

#include "foundation/FileKey.h"
#include "foundation/String.h"

class MapFile;
class Stream;
namespace Render {
class RenderEngine;
}

// Every key once, ascending as unsigned 64-bit numbers.
std::set<FileKey> loadedFileKeys(const Render::RenderEngine& engine);

// Writes the list for the keys (the lines above).
void writeFileList(Stream& out, const std::set<FileKey>& keys);

// Writes name + ".xml" for the world of the map file. The name must be a
// plain file name (no folder parts), so the list never lands outside the
// working directory. False, with a message, when the name is refused or the
// file cannot be created.
bool exportFileList(const String& name, MapFile* mapFile);
